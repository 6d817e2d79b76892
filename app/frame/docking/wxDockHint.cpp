/*
 * Paints a popup with a black and silver stipple and cuts it to a region: ShowShape places, shapes
 * and paints the window at once, and HideHint clears the remembered rectangle as it hides it.
 */
#include "frame/docking/wxDockHint.h"

#include <wx/dcclient.h>
#include <wx/image.h>

wxBitmap wxPaneCreateStippleBitmap()
{
    wxImage image(2, 2);
    const unsigned char silver = 192;
    image.SetRGB(0, 0, 0, 0, 0);
    image.SetRGB(1, 0, silver, silver, silver);
    image.SetRGB(0, 1, silver, silver, silver);
    image.SetRGB(1, 1, 0, 0, 0);
    return wxBitmap(image);
}

wxDockHintWindow::wxDockHintWindow(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE | wxFRAME_SHAPED)
{
    Bind(wxEVT_PAINT, &wxDockHintWindow::OnPaint, this);
}

void wxDockHintWindow::ShowShape(const wxRect& rect, const wxRegion& shape)
{
    m_shown = rect;
    SetSize(rect);
    wxRegion local(shape);
    // A window's shape counts from its own corner: with rect.x at 300, a piece at screen x 320
    // lies at 20.
    local.Offset(-rect.x, -rect.y);
    SetShape(local);
    Show();
    Refresh();
    Update();
}

void wxDockHintWindow::HideHint()
{
    m_shown = wxRect();
    Hide();
}

void wxDockHintWindow::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxPaneCreateStippleBitmap()));
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}
