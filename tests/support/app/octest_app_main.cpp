// The test main of the program's folders: the program's own application object, after the core's
// start-up (settings, folders, language, file types). A test folder takes it by linking its
// program with the octest_app library in its tests.cmake:
//     target_link_libraries(${target} PRIVATE octest_app)
// The start-up sequence itself (splash, document manager, main window) is left to the tests, which
// call its steps or run the program.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "startup/ocApplication.h"

int main(int argc, char** argv)
{
    return octest::RunAllTests(argc, argv, octest::NewApplication(), [] {
        app->OnInit(ocApplication::BuildText());
        // As during the program's start-up: no main frame is required yet, so the hang watchdog
        // stays quiet while tests run without one.
        app->m_initializing = true;
    });
}
