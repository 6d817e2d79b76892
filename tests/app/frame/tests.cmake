# The program's own application object; the image windows' fixture makes the commands' images.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app.cpp ${CMAKE_SOURCE_DIR}/tests/app/views/views_fixture.cpp)
