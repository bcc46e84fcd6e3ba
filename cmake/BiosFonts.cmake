# The IBM PC BIOS character sets (8x8, 8x14, 8x16; code page 437), generated at
# build time from the VGA console fonts of Debian's console-setup-linux. No
# glyph data lives in the source tree: tools/fontgen writes
# ${CMAKE_BINARY_DIR}/generated/bios_fonts_data.cpp, which goes into pc_fonts
# together with pc/bios_fonts.cpp.
#
# Use from the top-level CMakeLists.txt: include(cmake/BiosFonts.cmake)

get_filename_component(_velmora_fonts_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(VELMORA_FONT_DIR "/usr/share/consolefonts" CACHE PATH
    "Directory holding the console-setup VGA fonts (Uni2-VGA16.psf.gz etc.)")

if(NOT EXISTS "${VELMORA_FONT_DIR}/Uni2-VGA16.psf.gz")
  message(FATAL_ERROR
    "BIOS fonts: ${VELMORA_FONT_DIR}/Uni2-VGA16.psf.gz not found. "
    "Install the Debian package console-setup-linux "
    "(apt-get install console-setup-linux) or point VELMORA_FONT_DIR at a "
    "directory holding its fonts.")
endif()

add_subdirectory("${_velmora_fonts_root}/tools/fontgen"
                 "${CMAKE_BINARY_DIR}/tools/fontgen")

# Regenerate when any of the fonts fontgen may take glyphs from changes.
file(GLOB _velmora_font_files CONFIGURE_DEPENDS
     "${VELMORA_FONT_DIR}/*-VGA8.psf*"
     "${VELMORA_FONT_DIR}/*-VGA14.psf*"
     "${VELMORA_FONT_DIR}/*-VGA16.psf*")

set(_velmora_fonts_data "${CMAKE_BINARY_DIR}/generated/bios_fonts_data.cpp")
add_custom_command(
  OUTPUT "${_velmora_fonts_data}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND fontgen "${_velmora_fonts_data}" "${VELMORA_FONT_DIR}"
  DEPENDS fontgen ${_velmora_font_files}
  COMMENT "Generating BIOS character sets from ${VELMORA_FONT_DIR}"
  VERBATIM)

add_library(pc_fonts STATIC
  "${_velmora_fonts_root}/pc/bios_fonts.cpp"
  "${_velmora_fonts_data}")
target_include_directories(pc_fonts PUBLIC "${_velmora_fonts_root}")
target_compile_features(pc_fonts PUBLIC cxx_std_20)
