/*
 * Forwards message boxes and progress calls to the global application object. Without one,
 * progress calls do nothing, no operation counts as cancelled or stopped, and messages go to
 * stderr, so callers need no null check. The message counter is the only state kept here.
 */
#include "image/ocImageServices.h"

#include "services/ocApp.h"

#include <cstdio>

namespace ocImageServices
{
namespace
{
unsigned long shown = 0;
}

unsigned long MessagesShown()
{
    return shown;
}

int MessageBox(const wxString& text, unsigned int style)
{
    // Counted before the branch, so a text printed without an application counts too.
    ++shown;
    if (!app)
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
        return wxID_OK;
    }
    return app->MessageBox(text, style, 0);
}

void ShowProgress(const wxString& text)
{
    if (app)
        app->ShowProgress(0.0, text.wc_str(), ProgressCannotCancel, wxString(), wxString());
}

void ShowProgress(const wxString& text, int option, const wxString& action)
{
    if (app)
        app->ShowProgress(0.0, text.wc_str(), option, action, wxString());
}

void UpdateProgress(double fraction)
{
    if (app)
        app->UpdateProgress(fraction);
}

void HideProgress()
{
    if (app)
        app->HideProgress();
}

bool Cancelled()
{
    return app && app->Progress() == ProgressCancel;
}

bool Stopped()
{
    return app && app->Progress() != ProgressCannotCancel;
}

int ColorProgressThreshold()
{
    return app ? app->m_v4ApplyColorThreshold : 0;
}
} // namespace ocImageServices
