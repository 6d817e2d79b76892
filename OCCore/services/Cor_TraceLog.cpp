// The debug log as a part of the runtime trace.
#include "services/Cor_Trace.h"

#include <wx/log.h>

namespace
{
// Sits in front of the log target it found: debug messages end here, the rest goes on to that
// target alone (the chain would also hand them to this target's own text output).
class TraceLog : public wxLogInterposer
{
public:
    // The toolkit deletes the active target on its way out; the chain behind ends with it rather
    // than coming back as the active target that nobody deletes.
    ~TraceLog() override
    {
        wxLog* before = GetOldLog();
        DetachOldLog();
        delete before;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level == wxLOG_Debug || level == wxLOG_Trace)
            Cor_Trace(kTraceDebugLog, "1", L"%s", message.wc_str());
        else if (wxLog* before = GetOldLog())
            before->LogRecord(level, message, info);
    }
};
}  // namespace

wxLog* Cor_TraceDebugLog()
{
    // A release build makes no debug messages at all (the toolkit lowers the level at start),
    // unless the trace asks for them.
    if ((aiTraceMask[0] & (1 << kTraceDebugLog)) && wxLog::GetLogLevel() < wxLOG_Trace)
        wxLog::SetLogLevel(wxLOG_Trace);
    return new TraceLog;
}
