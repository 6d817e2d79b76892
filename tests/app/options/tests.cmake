# The program's own application object and main frame, with the image windows' fixture.
target_link_libraries(${target} PRIVATE octest_app)
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/views/views_fixture.cpp)
# The printout prints through the toolkit's own print operation, exported to a file.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OC_TEST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
target_link_libraries(${target} PRIVATE PkgConfig::OC_TEST_GTK3)

if(OC_SANITIZE)
  # The options pages make enough widget types for GLib to outgrow its first quark block, which it
  # then drops on purpose. That block comes from GLib's library constructor, and only the slow
  # unwinder follows its stack through GLib to the loader's constructor call that
  # tests/support/lsan.supp names. A later ASAN_OPTIONS entry overrides the common one.
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=${OC_SANITIZE_ASAN_OPTIONS}:fast_unwind_on_malloc=0")
endif()
