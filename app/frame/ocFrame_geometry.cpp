// The main window's place, size and maximised state, kept in "Settings/Main window" for the next
// start. While maximised, the last normal geometry stays stored.
#include "frame/ocFrame.h"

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

void ocFrame::OnMaximize(wxMaximizeEvent& event)
{
    if (MayStoreGeometry())
        app->WriteProfileInt(kMainWindow, "maximized", IsMaximized() ? 1 : 0);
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
    }
    event.Skip();
}

void ocFrame::OnSize(wxSizeEvent& event)
{
    if (MayStoreGeometry() && !IsMaximized())
        StoreGeometry(event.GetSize());
    event.Skip();
}
