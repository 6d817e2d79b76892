// A flat colour swatch; a click on it acts like a button press, and the owner opens whatever
// colour chooser it wants.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/colour.h>
#include <wx/control.h>

class OCCORE_API ocColorWell : public wxControl
{
    wxDECLARE_DYNAMIC_CLASS(ocColorWell);
    wxDECLARE_EVENT_TABLE();

public:
    ocColorWell();
    ocColorWell(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    void SetColor(wxColour colour);
    wxColour GetColor() const { return m_colour; }

    bool Enable(bool enable = true) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnLButtonDown(wxMouseEvent& event);

    wxColour m_colour;
};
