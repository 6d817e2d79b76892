// A scrolled panel of controls that keeps the control with the keyboard focus in view: when Tab
// or Shift+Tab moves the focus to one of its children that is scrolled out of sight, the panel
// scrolls just far enough to show it. Its users set one pixel per scroll unit.
#pragma once

#include <wx/scrolwin.h>

class ocNavigatingScrolledWindow : public wxScrolledWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocNavigatingScrolledWindow);
    wxDECLARE_EVENT_TABLE();

public:
    ocNavigatingScrolledWindow() = default;
    ocNavigatingScrolledWindow(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
                               const wxString& name = wxPanelNameStr)
        : wxScrolledWindow(parent, id, pos, size, style, name)
    {
    }

    // Scrolls vertically so that `focused`, a child of this panel, shows.
    void ShowFocusedChild(wxWindow* focused);

protected:
    // The toolkit moves the focus itself on Tab and reports the child that took it.
    void OnChildFocus(wxChildFocusEvent& event);
    // Scrolling follows the rule above, not the scrolled window's own.
    bool ShouldScrollToChildOnFocus(wxWindow* child) override;
};
