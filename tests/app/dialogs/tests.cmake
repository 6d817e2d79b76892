# The program's own application object, so that the dialogs meet the application they run in.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app_main.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app.cpp)
# The colour-management tests make their own ICC profiles.
target_link_libraries(${target} PRIVATE PkgConfig::LCMS2)
