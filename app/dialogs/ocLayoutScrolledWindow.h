// A scrolled panel that scrolls by laying its children out anew at the new position. The toolkit's
// own scrolling moves every child, hidden ones too, and warns about each hidden one it moves.
#pragma once

#include <wx/scrolwin.h>

class ocLayoutScrolledWindow : public wxScrolledWindow
{
public:
    using wxScrolledWindow::wxScrolledWindow;

    void ScrollWindow(int, int, const wxRect* = nullptr) override
    {
        wxScrolledWindow::Layout();
        Refresh();
    }
};
