# The colour profile tests write their own ICC profiles with LittleCMS.
target_link_libraries(test_image PRIVATE PkgConfig::LCMS2)
# The damaged-file tests recompute PNG chunk checksums with zlib.
target_link_libraries(test_image PRIVATE ZLIB::ZLIB)
# The readers' TIFF tests write files of any sample layout with libtiff.
target_link_libraries(test_image PRIVATE TIFF::TIFF)
