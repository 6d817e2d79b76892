# The options tests install an ICC profile of their own with LittleCMS; the multiple-TIFF tests
# read the written files back with libtiff.
target_link_libraries(test_exporters PRIVATE PkgConfig::LCMS2 TIFF::TIFF)
