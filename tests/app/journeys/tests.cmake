# The program itself, started in the background and driven through the X display (XTest input,
# screenshots); the test program talks to it only through the display and files.
find_package(X11 REQUIRED)
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_program.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/app/octest_input.cpp)
target_link_libraries(${target} PRIVATE X11::X11 X11::Xtst)
add_dependencies(${target} oculith)
# The update check at start-up talks to a service the tests start on 127.0.0.1.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/services/LocalServers.cpp)
# The installed help read as its reader reads it.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/help_text.cpp)
