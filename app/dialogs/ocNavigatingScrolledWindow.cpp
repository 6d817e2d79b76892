#include "dialogs/ocNavigatingScrolledWindow.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocNavigatingScrolledWindow, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(ocNavigatingScrolledWindow, wxScrolledWindow)
    EVT_CHILD_FOCUS(ocNavigatingScrolledWindow::OnChildFocus)
wxEND_EVENT_TABLE()

void ocNavigatingScrolledWindow::OnChildFocus(wxChildFocusEvent& event)
{
    // Windows further up may want to know too.
    event.Skip();
    ShowFocusedChild(event.GetWindow());
}

bool ocNavigatingScrolledWindow::ShouldScrollToChildOnFocus(wxWindow*)
{
    return false;
}

void ocNavigatingScrolledWindow::ShowFocusedChild(wxWindow* focused)
{
    if (!focused || focused->GetParent() != this)
        return;
    const wxRect rect = focused->GetRect();
    const int clientHeight = GetClientSize().y;
    int vx = 0, vy = 0;
    GetViewStart(&vx, &vy);
    if (rect.y < 0)
    {
        Scroll(vx, vy + rect.y);
        return;
    }
    // A control whose last pixel row reaches the client height counts as shown.
    const int bottom = rect.y + rect.height - 1;
    if (bottom > clientHeight)
        Scroll(vx, vy + bottom - clientHeight);
}
