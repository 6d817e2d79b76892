// A window-system test hook. When OCULITH_UI_PROBE names a file, the program keeps that file
// describing what the user sees: every shown top-level window with its shown descendants (class,
// id, enabled state, screen rectangle, label and value; "modal" for a modal dialog) and the main
// frames' menu items (enabled and checked states, path of labels, accelerator). Programs that
// drive the real program through the X display find their buttons there. Without the variable
// nothing is made and nothing runs.
#pragma once

#include <wx/string.h>
#include <wx/timer.h>

class wxMenu;
class wxWindow;

class ocUiProbe : public wxTimer
{
public:
    // Starts the probe when the environment asks for one.
    static void StartIfRequested();

    // The description of the windows and menus shown now, one line each.
    static wxString Describe();

private:
    explicit ocUiProbe(const wxString& path);
    // Rewrites the file, whole and atomically, when the description changed.
    void Notify() override;

    static void DescribeWindow(wxWindow* window, int depth, wxString* text);
    static void DescribeMenu(wxMenu* menu, const wxString& path, wxString* text);

    wxString m_Path;
    wxString m_Written;
};
