#include "dialogs/ocScreenFit.h"

#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>

namespace
{
// The height the window manager's frame adds above and below the dialog's client area; 0 until
// the toolkit has learnt it.
int FrameHeight(wxTopLevelWindow* dialog)
{
    return dialog->GetSize().y - dialog->GetClientSize().y;
}

wxRect WorkArea(wxTopLevelWindow* dialog)
{
    wxWindow* parent = dialog->GetParent();
    const int display = wxDisplay::GetFromWindow(parent ? parent : dialog);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

void FitToSizer(wxTopLevelWindow* dialog)
{
    dialog->GetSizer()->Fit(dialog);
    dialog->GetSizer()->SetSizeHints(dialog);
}
}  // namespace

void ocScreenFit::FitBody(wxTopLevelWindow* dialog, wxScrolledWindow* body, const wxRect& area)
{
    // A scrolled window asks for no height of its own: its controls' height is set as its minimum.
    const wxSize controls = body->GetSizer()->GetMinSize();
    body->SetMinSize(controls);
    FitToSizer(dialog);
    // Not the size fitted, which the toolkit has already cut to the screen with the buttons below.
    const int excess = dialog->GetSizer()->GetMinSize().y + FrameHeight(dialog) - area.height;
    if (excess > 0)
    {
        body->SetMinSize(wxSize(controls.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, dialog),
                                std::max(controls.y - excess, 3 * dialog->GetCharHeight())));
        FitToSizer(dialog);
    }
    body->FitInside();
}

void ocScreenFit::FitToScreen(wxTopLevelWindow* dialog, wxScrolledWindow* body)
{
    FitBody(dialog, body, WorkArea(dialog));
}

void ocScreenFit::KeepBodyOnScreen(wxTopLevelWindow* dialog, const std::function<wxScrolledWindow*()>& body)
{
    FitToScreen(dialog, body());
    auto fitted = std::make_shared<int>(FrameHeight(dialog));
    dialog->Bind(wxEVT_SIZE, [dialog, body, fitted](wxSizeEvent& event) {
        event.Skip();
        const int frame = FrameHeight(dialog);
        if (!dialog->IsShown() || frame == *fitted)
            return;
        *fitted = frame;
        // Not inside the toolkit's own resizing.
        dialog->CallAfter([dialog, body] {
            const wxRect area = WorkArea(dialog);
            FitBody(dialog, body(), area);
            const wxRect framed(dialog->GetPosition(), dialog->GetSize());
            if (!area.Contains(framed))
                dialog->Move(std::max(area.x, std::min(framed.x, area.GetRight() + 1 - framed.width)),
                             std::max(area.y, std::min(framed.y, area.GetBottom() + 1 - framed.height)));
        });
    });
}
