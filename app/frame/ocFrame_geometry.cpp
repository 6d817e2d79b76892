// The main window's place, size and maximised state, kept in "Settings/Main window" for the next
// start. While maximised, the last normal geometry stays stored.
#include "frame/ocFrame.h"

#include "views/ocPanoramaWindow.h"

#include "services/ocApp.h"

namespace
{
const wxString kMainWindow = "Settings/Main window";
}  // namespace

bool ocFrame::MayStoreGeometry() const
{
    return !m_Constructing && !IsIconized();
}

void ocFrame::StoreGeometry(const wxSize& size)
{
    const wxPoint position = GetPosition();
    app->WriteProfileInt(kMainWindow, "maximized", 0);
    app->WriteProfileInt(kMainWindow, "left", position.x);
    app->WriteProfileInt(kMainWindow, "top", position.y);
    app->WriteProfileInt(kMainWindow, "width", size.x);
    app->WriteProfileInt(kMainWindow, "height", size.y);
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
            StoreGeometry(GetSize());
        RescrollImage();
    }
    event.Skip();
}

void ocFrame::OnSize(wxSizeEvent& event)
{
    if (MayStoreGeometry())
    {
        if (!IsMaximized())
            StoreGeometry(event.GetSize());
        RescrollImage();
    }
    event.Skip();
}
