# The program's own application object, and the program itself run in the background on the
# test's X display.
find_package(X11 REQUIRED)
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_program.cpp)
target_link_libraries(${target} PRIVATE octest_app X11::X11 X11::Xtst)
add_dependencies(${target} oculith)
# The update check talks to a service the tests start on 127.0.0.1.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/services/LocalServers.cpp)
# The screen capture runs the save-image dialog's fixture on the image windows' fixture.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/options/save_fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/views/views_fixture.cpp)
# The file choosers' filters are asked of the toolkit's own file chooser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OC_TEST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${target} PRIVATE PkgConfig::OC_TEST_GTK3)
# The installed help read as its reader reads it.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/help_text.cpp)
