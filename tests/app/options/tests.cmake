# The program's own application object and main frame, with the image windows' fixture.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/views/views_fixture.cpp)
