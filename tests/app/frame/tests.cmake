# The program's own application object, with the save-image dialog's and the image windows'
# fixtures.
target_link_libraries(${target} PRIVATE octest_app)
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/options/save_fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/views/views_fixture.cpp)
# The import dialog's filters are asked of the toolkit's own file chooser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OC_TEST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${target} PRIVATE PkgConfig::OC_TEST_GTK3)
# A TIFF the readers refuse is written with libtiff.
target_link_libraries(${target} PRIVATE TIFF::TIFF)
