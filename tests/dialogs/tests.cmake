# Pictures compiled into the test program as run-length data, checked against their PNG sources.
file(GLOB OC_RLE_TEST_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/pictures/*.png)
oc_rle_sources(${target} ${OC_RLE_TEST_PICTURES})
# Which widget the toolkit gives the keyboard as a box appears is asked of the toolkit itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OC_TEST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${target} PRIVATE PkgConfig::OC_TEST_GTK3)
