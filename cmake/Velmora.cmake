# Helpers for the suite's own targets.

# A program of the suite: built into the program directory under its DOS
# name, its sources compiled against the machine's one header (pc/system.h),
# which makes the host's own console, file, time and process calls errors.
function(velmora_program name)
  add_executable(${name} ${ARGN})
  velmora_system_code(${name})
  target_link_libraries(${name} PRIVATE pc_host)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_DIST_DIR}")
endfunction()

# Marks a target's sources as the system's own code (see velmora_program).
function(velmora_system_code target)
  target_compile_options(${target} PRIVATE -include "${PROJECT_SOURCE_DIR}/pc/system.h")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()
