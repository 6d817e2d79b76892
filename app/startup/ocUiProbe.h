// A window-system test hook. When OCULITH_UI_PROBE names a file, the program keeps that file
// describing what the user sees: every shown top-level window with its shown descendants (class,
// id, enabled state, screen rectangle, label and value; "modal" for a modal dialog), toolbar
// tools (as windows of class "tool", labelled by their tooltips), the strips' thumbnails (class
// "thumb", labelled by their image's type, "1" when selected, with a name of their image and
// whether it is the current one) and the main frames' menu items
// (enabled and checked states, id, path of labels, accelerator; the item selected last in an open
// menu), how many menus opened and closed so far, the left-button presses that reached a window
// and the class and id of the window the last one reached, the window that holds the mouse
// capture, and the text in the location field of
// each open file dialog. Programs that drive the real program through the X display find their
// buttons there. Without the variable nothing is made and nothing runs. While a file named as the
// probe's file with ".held" added exists, the probe describes and writes nothing: a driving program
// that watches how the program rests measures it as a user runs it, without the probe.
#pragma once

#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <vector>

class ocThumbWindow;
class ocToolBar;
class wxMenu;
class wxWindow;

class ocUiProbe : public wxTimer, public wxEventFilter, public wxModalDialogHook
{
public:
    // Starts the probe when the environment asks for one.
    static void StartIfRequested();

    // The description of the windows and menus shown now, one line each.
    wxString Describe() const;

private:
    explicit ocUiProbe(const wxString& path);
    // Rewrites the file, whole and atomically, when the description changed.
    void Notify() override;
    // Follows the menu item the keyboard or the pointer selects: the toolkit tells no one else.
    int FilterEvent(wxEvent& event) override;
    // The toolkit's file dialogs are no top-level windows of wx: they are known while modal.
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

    static void DescribeWindow(wxWindow* window, int depth, wxString* text);
    static void DescribeTools(ocToolBar* bar, int depth, wxString* text);
    static void DescribeThumbnails(ocThumbWindow* strip, int depth, wxString* text);
    static void DescribeMenu(wxMenu* menu, const wxString& path, wxString* text);
    // The text in the toolkit file dialog's location field; empty when the field is not shown.
    static wxString ChooserLocation(wxWindow* dialog);
    static wxString Receiver(const wxEvent& event);

    // A modal loop running, with its place in the count of loops begun: a dialog that closes
    // slowly is told from the next one shown in its place.
    struct ModalLoop
    {
        wxDialog* dialog;
        int serial;
    };

    wxString m_Path;
    std::vector<ModalLoop> m_Modal;
    int m_ModalsBegun = 0;
    wxString m_Written;
    // Counts the selections, so that a reader sees a new one even of the same item.
    int m_Highlights = 0;
    int m_Highlighted = wxID_NONE;
    // Tells a driving program whether its click reached the program at all, and which window the
    // last press reached: one aimed at a widget that moved from under the pointer reached another.
    int m_Presses = 0;
    wxString m_LastPress;
    // Tells a driving program whether a turn of the mouse wheel reached the program: a busy program
    // takes it late, and a page that has not moved yet may still move.
    int m_Wheels = 0;
    // Tell a driving program whether the key that should open a menu reached it, and whether a
    // menu it walks through is still open.
    int m_MenuOpens = 0;
    int m_MenuCloses = 0;
};
