# The program's own application object and main frame.
target_link_libraries(${target} PRIVATE octest_app)
# The hotspot tests answer the toolkit's colour chooser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VIEWS_TEST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${target} PRIVATE PkgConfig::VIEWS_TEST_GTK3)
