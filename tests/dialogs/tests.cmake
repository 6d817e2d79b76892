# Pictures compiled into the test program as run-length data, checked against their PNG sources.
file(GLOB OC_RLE_TEST_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/pictures/*.png)
oc_rle_sources(${target} ${OC_RLE_TEST_PICTURES})
