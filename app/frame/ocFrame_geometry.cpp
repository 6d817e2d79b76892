// The main window's place, size and maximised state, kept in "Settings/Main window" for the next
// start. While maximised, the last normal geometry stays stored. The program's other windows are
// kept on the screen.
#include "frame/ocFrame.h"

#include "views/ocPanoramaWindow.h"

#include "services/ocApp.h"

#include <wx/dialog.h>
#include <wx/display.h>

#include <algorithm>

namespace
{
const wxString kMainWindow = "Settings/Main window";
}  // namespace

wxRect WorkAreaOf(wxWindow* window)
{
    int display = wxDisplay::GetFromWindow(window);
    if (display == wxNOT_FOUND && window->GetParent())
        display = wxDisplay::GetFromWindow(window->GetParent());
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned int>(display)).GetClientArea();
}

wxPoint PlacedInside(const wxRect& area, const wxRect& rect)
{
    return wxPoint(std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width)),
                   std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height)));
}

bool KeepInWorkArea(wxWindow* window)
{
    const wxRect area = WorkAreaOf(window);
    const wxRect outer = window->GetRect();
    wxRect fitted = outer;
    fitted.width = std::min(fitted.width, area.width);
    fitted.height = std::min(fitted.height, area.height);
    fitted.SetPosition(PlacedInside(area, fitted));
    if (fitted == outer)
        return false;
    if (fitted.GetSize() != outer.GetSize())
        window->SetClientSize(window->GetClientSize() - (outer.GetSize() - fitted.GetSize()));
    window->Move(fitted.GetPosition());
    return true;
}

int ocDialogsOnScreen::Enter(wxDialog* dialog)
{
    if (!dialog->IsShown())
    {
        // Where the window manager would put it is unknown until it shows: over its parent, as
        // the toolkit asks, then inside the work area.
        if (dialog->GetParent() && dialog->GetPosition() == wxDefaultPosition)
            dialog->CentreOnParent();
        KeepInWorkArea(dialog);
    }
    return wxID_NONE;
}

bool ocFrame::MayStoreGeometry() const
{
    return !m_Constructing && !IsIconized();
}

void ocFrame::StoreGeometry()
{
    app->WriteProfileInt(kMainWindow, "maximized", 0);
    // Until the window manager has told the size of its frame, the toolkit's size leaves the frame
    // out: stored so, the window would gain or lose the frame's size at the next start. Until the
    // size the start-up restored is back, the window is on its way to it.
    if (KeepRestoredSize() || m_RestoredSize != wxSize())
        return;
    if (const wxSize size = FramedSize(); size != wxSize())
        StoreRect(wxRect(GetPosition(), size));
}

void ocFrame::StoreRect(const wxRect& rect)
{
    app->WriteProfileInt(kMainWindow, "left", rect.x);
    app->WriteProfileInt(kMainWindow, "top", rect.y);
    app->WriteProfileInt(kMainWindow, "width", rect.width);
    app->WriteProfileInt(kMainWindow, "height", rect.height);
}

bool ocFrame::KeepRestoredSize()
{
    const wxSize framed = FramedSize();
    if (m_RestoredSize == wxSize() || framed == wxSize())
        return false;
    const wxSize wanted = m_RestoredSize;
    m_RestoredSize = wxSize();
    if (IsMaximized() || framed == wanted)
        return false;
    SetFramedSize(wanted);
    // wx sees no change of size when it held that size already, and so sends nothing to store.
    StoreRect(wxRect(GetPosition(), wanted));
    return true;
}

void ocFrame::RescrollImage()
{
    // The image window keeps its scroll within the image for the size it has now.
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (window && window->GetCurrentImage())
        window->ScrollTo(window->GetScroll());
}

void ocFrame::OnMaximize(wxMaximizeEvent& event)
{
    if (MayStoreGeometry())
    {
        app->WriteProfileInt(kMainWindow, "maximized", IsMaximized() ? 1 : 0);
        RescrollImage();
    }
    event.Skip();
}

void ocFrame::OnMove(wxMoveEvent& event)
{
    if (MayStoreGeometry())
    {
        if (IsMaximized())
            app->WriteProfileInt(kMainWindow, "maximized", 1);
        else
            StoreGeometry();
        RescrollImage();
    }
    event.Skip();
}

void ocFrame::OnSize(wxSizeEvent& event)
{
    if (MayStoreGeometry())
    {
        if (!IsMaximized())
            StoreGeometry();
        RescrollImage();
    }
    event.Skip();
}
