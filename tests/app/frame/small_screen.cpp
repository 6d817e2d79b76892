#include "small_screen.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "support/app/octest_app.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace frametest
{
namespace
{
using Clock = std::chrono::steady_clock;

// A busy CI host takes its time to start a window manager and to map a window.
constexpr int kWaitSeconds = 30;
// How long a window keeps its place before it counts as at rest.
constexpr int kRestMilliseconds = 400;

::Display* X()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void RunLoopAWhile()
{
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The X window of a shown top-level window; 0 before it has one.
Window WindowOf(wxTopLevelWindow* window)
{
    GdkWindow* gdk = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

// The child of the root window that holds `window`: the window manager's frame around it, or
// the window itself when it is not framed.
Window Outermost(Window window)
{
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(X(), window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

wxRect RootRect(Window window)
{
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(X(), window, &root, &x, &y, &width, &height, &border, &depth))
        return wxRect();
    XTranslateCoordinates(X(), window, root, 0, 0, &x, &y, &child);
    return wxRect(x, y, static_cast<int>(width), static_cast<int>(height));
}

bool ManagerCheckSet()
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(X(), "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(X(), DefaultRootWindow(X()), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return found;
}

std::string Shown(const wxRect& rect)
{
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " + std::to_string(rect.x) + "," +
           std::to_string(rect.y);
}

std::string Shown(const wxSize& size)
{
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

// A control by its label, or by its window id where it has none, as a picture button.
std::string NameOf(wxWindow* control)
{
    const wxString label = wxStripMenuCodes(control->GetLabel());
    return label.empty() ? "#" + std::to_string(control->GetId()) : label.utf8_string();
}

// Every kind of button (labelled, picture and toggle buttons) as the toolkit shows it, against the
// natural size the toolkit asks for it, probed afresh: no size the framework cached or raised to its
// default button size stands in for it. The framework's class information knows no common kind
// of button, so the language's does.
void ButtonTooSmall(wxAnyButton* button, std::vector<std::string>* found)
{
    GtkWidget* widget = button->GetHandle();
    if (!widget)
        return;
    GtkRequisition needs{0, 0};
    gtk_widget_get_preferred_size(widget, nullptr, &needs);
    const wxSize has(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    if (has.x < needs.width || has.y < needs.height)
        found->push_back("button \"" + NameOf(button) + "\" " + Shown(has) + " of " +
                         Shown(wxSize(needs.width, needs.height)));
}

// A text, or the caption of a check box or radio button, shown in less room than it needs: cut
// off at its end or its last lines. A wrapping text is asked for the height it needs at the width
// it was given.
void TextCut(wxWindow* control, std::vector<std::string>* found)
{
    GtkWidget* widget = control->GetHandle();
    // An empty text has nothing to cut.
    if (!widget || control->GetLabel().empty())
        return;
    const wxSize has(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    int narrowest = 0, natural = 0, lowest = 0;
    gtk_widget_get_preferred_width(widget, &narrowest, &natural);
    gtk_widget_get_preferred_height_for_width(widget, std::max(has.x, narrowest), &lowest, &natural);
    if (has.x < narrowest || has.y < lowest)
        found->push_back("text \"" + NameOf(control) + "\" shown in " + Shown(has) + " of " +
                         Shown(wxSize(narrowest, lowest)));
}

// Whether the children of `parent` may lie beyond its visible area: the user scrolls them in.
bool Scrolls(wxWindow* parent)
{
    return dynamic_cast<wxScrollHelperBase*>(parent) != nullptr;
}

// A frame's bars are placed by the frame around its client area, not inside it.
bool FramesOwnBar(wxWindow* parent, wxWindow* child)
{
    return parent->IsTopLevel() && (dynamic_cast<wxToolBar*>(child) || dynamic_cast<wxStatusBar*>(child) ||
                                    dynamic_cast<wxMenuBar*>(child));
}

// What of the controls inside `window` a user cannot see whole: a control reaching beyond the
// visible area of the window that holds it, a button smaller than its label needs and a text cut.
void ControlsNotWhole(wxWindow* window, std::vector<std::string>* found)
{
    const wxRect inside(window->GetClientSize());
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShownOnScreen())
            continue;
        const wxRect where(child->GetPosition(), child->GetSize());
        if (!Scrolls(window) && !FramesOwnBar(window, child) && !inside.Contains(where))
            found->push_back(wxString(child->GetClassInfo()->GetClassName()).utf8_string() + " \"" + NameOf(child) + "\" " +
                             Shown(where) + " beyond the " + Shown(inside) + " of its window");
        if (wxAnyButton* button = dynamic_cast<wxAnyButton*>(child))
            ButtonTooSmall(button, found);
        else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                 dynamic_cast<wxRadioButton*>(child))
            TextCut(child, found);
        ControlsNotWhole(child, found);
    }
}
}  // namespace

bool WindowManagerRuns()
{
    const auto deadline = Clock::now() + std::chrono::seconds(kWaitSeconds);
    while (!ManagerCheckSet() && Clock::now() < deadline)
        RunLoopAWhile();
    return ManagerCheckSet();
}

bool ShownAndAtRest(wxTopLevelWindow* shown)
{
    const auto deadline = Clock::now() + std::chrono::seconds(kWaitSeconds);
    wxRect last;
    auto since = Clock::now();
    // Some windows go by themselves while the loop runs.
    const wxWeakRef<wxTopLevelWindow> window(shown);
    while (Clock::now() < deadline)
    {
        RunLoopAWhile();
        if (!window)
            return false;
        const Window own = window->IsShownOnScreen() ? WindowOf(window) : 0;
        const bool framed = own && Outermost(own) != own;
        const wxRect now = framed ? RootRect(Outermost(own)) : wxRect();
        if (!framed || now != last)
        {
            last = now;
            since = Clock::now();
            continue;
        }
        if (Clock::now() - since >= std::chrono::milliseconds(kRestMilliseconds))
            return true;
    }
    return false;
}

wxRect FramedRect(wxTopLevelWindow* window)
{
    const Window own = WindowOf(window);
    return own ? RootRect(Outermost(own)) : wxRect();
}

wxRect WorkArea(wxWindow* window)
{
    const int display = wxDisplay::GetFromWindow(window);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

std::vector<std::string> WhatDoesNotFit(wxTopLevelWindow* window)
{
    std::vector<std::string> found;
    const wxRect framed = FramedRect(window), area = WorkArea(window);
    if (!area.Contains(framed))
        found.push_back("the window " + Shown(framed) + " beyond the work area " + Shown(area));
    // The layout's own measure of the room its content needs, against the room the window got.
    // The main window's docking gives each of its panes its room, which the picture-room tests
    // judge.
    if (wxSizer* sizer = window->GetSizer(); sizer && !dynamic_cast<ocFrame*>(window))
    {
        const wxSize wants = sizer->GetMinSize(), gets = window->GetClientSize();
        if (gets.x < wants.x || gets.y < wants.y)
            found.push_back("its content wants " + Shown(wants) + ", gets " + Shown(gets));
    }
    ControlsNotWhole(window, &found);
    return found;
}

bool StackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower)
{
    const Window above = WindowOf(upper) ? Outermost(WindowOf(upper)) : 0;
    const Window below = WindowOf(lower) ? Outermost(WindowOf(lower)) : 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!above || !below || !XQueryTree(X(), DefaultRootWindow(X()), &root, &parent, &children, &count))
        return false;
    // The root's children come bottom first.
    int placeAbove = -1, placeBelow = -1;
    for (unsigned i = 0; i < count; ++i)
    {
        if (children[i] == above)
            placeAbove = static_cast<int>(i);
        if (children[i] == below)
            placeBelow = static_cast<int>(i);
    }
    if (children)
        XFree(children);
    return placeBelow >= 0 && placeAbove > placeBelow;
}

namespace
{
// The tools of a shown toolbar that are not shown whole inside it.
void ToolsNotWhole(ocToolBar* bar, const std::string& name, std::vector<std::string>* found)
{
    const wxRect inside(bar->GetClientSize());
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
    {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator())
            continue;
        const wxRect area = bar->ToolRect(tool);
        if (area.IsEmpty() || !inside.Contains(area))
            found->push_back(name + ": tool " + std::to_string(tool->GetId()) + " " + Shown(area) + " in " +
                             Shown(inside));
    }
}
}  // namespace

std::vector<std::string> ToolbarsAmiss(ocFrame* frame)
{
    // The frame tells what it left out in its idle time.
    octest::Idle();
    std::vector<std::string> found;
    for (size_t i = 0; i < ocToolBar::ToolBars.GetCount(); ++i)
    {
        ocToolBarState* state = ocToolBar::ToolBars[i];
        const std::string name = state->m_name.utf8_string();
        wxUpdateUIEvent tick(ocID_FIRST_TOOLBAR + static_cast<int>(i));
        frame->ProcessWindowEvent(tick);
        const bool ticked = tick.GetSetChecked() && tick.GetChecked();
        // One the user shows that the window has no room for is not ticked, and the status bar
        // names it.
        const bool told = frame->GetStatusBar() &&
                          frame->GetStatusBar()->GetStatusText().Contains("\"" + ocFrame::ToolbarCaption(state) + "\"");
        if (ticked != state->m_visible && (ticked || !told))
            found.push_back(name + (ticked ? " ticked, hidden by the user" : " not ticked"));
        if (!ticked)
            continue;
        ocToolBar* bar = state->m_window;
        if (!bar || !bar->IsShownOnScreen())
        {
            found.push_back(name + " not shown");
            continue;
        }
        wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(bar));
        const wxRect where(top->ScreenToClient(bar->GetScreenPosition()), bar->GetSize());
        if (!wxRect(top->GetClientSize()).Contains(where))
            found.push_back(name + " " + Shown(where) + " not inside its window's " +
                            Shown(wxRect(top->GetClientSize())));
        if (top != frame && !WorkArea(top).Contains(FramedRect(top)))
            found.push_back(name + " floating " + Shown(FramedRect(top)) + " beyond the work area");
        ToolsNotWhole(bar, name, &found);
    }
    return found;
}

wxRect PictureRect(ocFrame* frame)
{
    wxWindow* lower = frame->m_Splitter ? frame->m_Splitter->GetWindow2() : nullptr;
    if (!lower || !lower->IsShownOnScreen())
        return wxRect();
    return wxRect(lower->ClientToScreen(wxPoint(0, 0)), lower->GetClientSize());
}

namespace
{
ToolkitComplaints* s_listening = nullptr;

GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    std::string domain, message;
    for (gsize i = 0; i < count; ++i)
    {
        const std::string key = fields[i].key;
        const char* value = static_cast<const char*>(fields[i].value);
        if (key == "GLIB_DOMAIN" && value)
            domain = value;
        else if (key == "MESSAGE" && value)
            message = value;
    }
    if (s_listening && domain == "Gtk" && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
        s_listening->Hear(message);
    return g_log_writer_default(level, fields, count, data);
}
}  // namespace

ToolkitComplaints::ToolkitComplaints()
{
    static const bool installed = (g_log_set_writer_func(&WriteLog, nullptr, nullptr), true);
    (void)installed;
    s_listening = this;
}

ToolkitComplaints::~ToolkitComplaints()
{
    s_listening = nullptr;
}
}  // namespace frametest

// The X headers' macros must not reach the sources compiled after this one in the same batch:
// the test framework has names of these.
#undef None
#undef Bool
