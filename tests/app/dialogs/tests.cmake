# The program's own application object, so that the dialogs meet the application they run in.
target_link_libraries(${target} PRIVATE octest_app)
# The colour-management tests make their own ICC profiles.
target_link_libraries(${target} PRIVATE PkgConfig::LCMS2)
