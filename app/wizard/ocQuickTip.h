// A wizard page's quick tip. One that pops up by itself comes up off the pointer, without the
// keyboard, and takes no input at first: a click or keys the user meant for the page, made before
// the tip was in sight, still reach the page, and send the tip away until the user pauses again. Once the tip has been
// in sight for a moment with the user at rest, the pointer among it, it turns modal, as a tip the
// user asked for is at once.
#pragma once

#include "dialogs/ocTip.h"

#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/longlong.h>

#include <memory>

class ocQuickTip : public wxEventFilter
{
public:
    // `tip` is a page's tip list: its key, then the items shown; `page` is the tip's parent and
    // its help topic.
    ocQuickTip(const ArrayOfTipItem& tip, wxWindow* page);
    ~ocQuickTip() override;
    ocQuickTip(const ocQuickTip&) = delete;
    ocQuickTip& operator=(const ocQuickTip&) = delete;

    const wxString& Key() const { return m_key; }

    // Shows the tip modally now; a tip the user silenced shows nothing.
    void ShowModal();

    // Shows the tip without the keyboard; it takes no input until it turns modal.
    void ComeUp();
    // Takes a tip that came up off the screen again.
    void Withdraw();
    bool IsUp() const { return m_up; }

    enum Progress
    {
        ComingUp,     // up, and not yet in sight for long enough
        Interrupted,  // the user clicked or typed in another window since it came up
        Closed,       // the user closed it with the window's close box
        Seen,         // in sight for a moment with the user and the pointer at rest, or silenced: it
                      // may turn modal
    };
    // How a tip that came up is doing; asked again and again, it follows the pointer meanwhile.
    Progress GetProgress();

private:
    int FilterEvent(wxEvent& event) override;
    void StopWatching();
    // The id under which the user may silence the tip.
    wxString TipId() const;
    // The tip's dialog, made when first needed.
    ocTip& Dialog();
    // Moves the tip off the pointer, where the user's next click goes.
    void KeepOffPointer();

    wxString m_key;
    ArrayOfTipItem m_items;
    wxWindow* m_page;
    std::unique_ptr<ocTip> m_dialog;
    bool m_up = false;
    bool m_watching = false;
    bool m_interrupted = false;
    // When the tip last came up, and when it was first drawn on the screen since; 0 before.
    wxLongLong m_cameUp = 0;
    wxLongLong m_inSight = 0;
    // Where the pointer was when last asked, and since when it has been there.
    wxPoint m_pointer;
    wxLongLong m_pointerSince = 0;
};
