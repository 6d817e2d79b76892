# The program's own application object.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app.cpp)
