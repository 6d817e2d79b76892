// The stippled hints of the docking manager: where a dragged pane would land, and where a
// dragged sash would go. Each is a borderless popup window over the screen, painted with the
// checkerboard stipple and shaped to the pieces that should show.
#pragma once

#include <wx/bitmap.h>
#include <wx/popupwin.h>
#include <wx/region.h>

#include <vector>

// The 2 x 2 checkerboard of black and silver both hints are painted with.
wxBitmap wxPaneCreateStippleBitmap();

class wxDockHintWindow : public wxPopupWindow
{
public:
    explicit wxDockHintWindow(wxWindow* parent);

    // Shows the hint over the screen rectangle `rect`, limited to `shape` (screen coordinates).
    void ShowShape(const wxRect& rect, const wxRegion& shape);
    const wxRect& GetShownRect() const { return m_shown; }
    void HideHint();

private:
    void OnPaint(wxPaintEvent& event);

    wxRect m_shown;
};
