// The test main of the program's folders: the program's own application object, after the core's
// start-up (settings, folders, language, file types). A test folder takes it by adding this file
// to its program in its tests.cmake:
//     target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/app/octest_app_main.cpp)
// The start-up sequence itself (splash, document manager, main window) is left to the tests, which
// call its steps or run the program.
#include "support/octest.h"

#include "startup/ocApplication.h"

int main(int argc, char** argv)
{
    return octest::RunAllTests(argc, argv, new ocApplication, [] {
        app->OnInit(ocApplication::BuildText());
        // As during the program's start-up: no main frame is required yet, so the hang watchdog
        // stays quiet while tests run without one.
        app->m_initializing = true;
    });
}
