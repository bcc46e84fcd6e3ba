# Tests of the generated BIOS character sets (pc_fonts, cmake/BiosFonts.cmake).
# Use from the top-level CMakeLists.txt after enable_testing() and
# include(cmake/BiosFonts.cmake): include(tests/pc/fonts_tests.cmake)
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(bios_fonts_test "${CMAKE_CURRENT_LIST_DIR}/bios_fonts_test.cpp")
target_link_libraries(bios_fonts_test PRIVATE pc_fonts GTest::gtest_main)
gtest_discover_tests(bios_fonts_test)
