// Notices a process whose main frame has gone while its event loop keeps running (a window left
// behind keeps it alive), so that the hang can be reported instead of lingering unseen.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <ctime>

class OCCORE_API ocHangWatchdog
{
public:
    // Seconds without a main frame after which the process counts as hung.
    static const time_t GraceSeconds = 3;

    // One idle pass; `watched` is false when there is no main frame and start-up has finished.
    // True once, on the pass at which the hang must be reported.
    bool Check(bool watched, time_t nowSeconds);

    // The report: the hang text followed by one line per remaining top-level window.
    static wxString ReportText();

    // Shows the report and ends the process with a failure status.
    [[noreturn]] static void ReportAndExit();

private:
    time_t m_tNoFrame = -1;
    bool m_fHung = false;
    bool m_fHaveFrame = true;
};
