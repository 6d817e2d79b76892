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
# Windows are judged on the screen through the X server: their window manager's frames.
find_package(X11 REQUIRED)
target_link_libraries(${target} PRIVATE X11::X11)
# The tests that judge windows as a user sees them run on an 800x600 screen with a window manager,
# and only there (tests/CMakeLists.txt leaves them out of the program's other tests).
oc_count_tests(count "${sources}" "${OC_TEST_ELSEWHERE_app_frame}")
oc_add_test_parts(app_frame_small_screen ${target} ${count} ${OC_TEST_SECONDS_app_frame_small_screen}
  "GDK_BACKEND=x11;NO_AT_BRIDGE=1;OC_TEST_SCREEN=800x600;OC_TEST_WINDOW_MANAGER=openbox;GTEST_FILTER=${OC_TEST_ELSEWHERE_app_frame}" 900)
# The picture's room is judged on larger screens too.
oc_count_tests(count "${sources}" "ScreenRoom.*")
foreach(screen 1024x768 1920x1080)
  oc_add_test_parts(app_frame_screen_${screen} ${target} ${count} ${OC_TEST_SECONDS_app_frame_screen}
    "GDK_BACKEND=x11;NO_AT_BRIDGE=1;OC_TEST_SCREEN=${screen};OC_TEST_WINDOW_MANAGER=openbox;GTEST_FILTER=ScreenRoom.*" 600)
endforeach()
# The installed help read as its reader reads it.
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/help_text.cpp)
