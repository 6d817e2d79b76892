# The colour profile tests write their own ICC profiles with LittleCMS.
target_link_libraries(test_image PRIVATE PkgConfig::LCMS2)
