// Drives real dialogs in tests: makes message boxes interactive for a while, and acts on the
// newest registered dialog from inside its modal loop, as a user would.
#pragma once

#include "services/ocApp.h"
#include "support/wx_print.h"

#include <wx/app.h>
#include <wx/dialog.h>

#include <functional>
#include <ostream>

namespace octest
{
class Interactive
{
public:
    Interactive() : m_was(app->IsInteractive()) { app->SetInteractive(true); }
    ~Interactive() { app->SetInteractive(m_was); }

private:
    bool m_was;
};

// Runs `action` with the newest registered dialog as soon as the next modal loop is running.
inline void WhenModal(std::function<void(wxDialog*)> action)
{
    wxTheApp->CallAfter([action] {
        wxListOfDialogsNode* newest = ocApp::AllDialogsGetFirst();
        action(newest ? dynamic_cast<wxDialog*>(newest->GetData()) : nullptr);
    });
}

// Clicks the button with `id` in `dialog`, the way the toolkit reports a click.
inline void Press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    if (!button)
    {
        // Leave the loop rather than hang: the caller's answer check then fails.
        wxStaticCast(dialog, wxDialog)->EndModal(-1);
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

inline void PressWhenModal(int id)
{
    WhenModal([id](wxDialog* dialog) { Press(dialog, id); });
}
}  // namespace octest
