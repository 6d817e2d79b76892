/*
 * Shows one colour as the control's background, grey while disabled, and turns a left press into a
 * button event under the control's own id.
 */
#include "dialogs/ocColorWell.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocColorWell, wxControl);

wxBEGIN_EVENT_TABLE(ocColorWell, wxControl)
    EVT_LEFT_DOWN(ocColorWell::OnLButtonDown)
wxEND_EVENT_TABLE()

namespace
{
const wxColour kDisabledGrey(128, 128, 128);
}

ocColorWell::ocColorWell() : m_colour(kDisabledGrey)
{
}

ocColorWell::ocColorWell(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool ocColorWell::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, "colorwell"))
        return false;
    SetInitialSize(size);
    return true;
}

void ocColorWell::SetColor(wxColour colour)
{
    // Two invalid colours count as equal, and alpha is not compared: a change in opacity alone is
    // dropped and the old colour stays.
    if (colour.IsOk() == m_colour.IsOk() &&
        (!colour.IsOk() || (colour.Red() == m_colour.Red() && colour.Green() == m_colour.Green() &&
                            colour.Blue() == m_colour.Blue())))
        return;
    m_colour = colour;
    // While the well is disabled the new colour is only stored; Enable(true) paints it later.
    if (IsEnabled())
        SetBackgroundColour(m_colour);
    Refresh(true);
}

bool ocColorWell::Enable(bool enable)
{
    // Returns false when the state does not change, as wxWindow::Enable does.
    if (IsThisEnabled() == enable)
        return false;
    SetBackgroundColour(enable ? m_colour : kDisabledGrey);
    Refresh(true);
    return wxControl::Enable(enable);
}

wxSize ocColorWell::DoGetBestSize() const
{
    return wxSize(20, 20);
}

void ocColorWell::OnLButtonDown(wxMouseEvent& event)
{
    wxCommandEvent click(wxEVT_BUTTON, event.GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}
