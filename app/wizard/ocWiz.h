// The base of the stitching wizard's pages. The image windows tell the active page what the user
// did to the decorations and whether the temporary 5x zoom may be offered; the base page ignores
// each notification.
#pragma once

#include <wx/panel.h>

class ocDecoration;

class ocWiz : public wxPanel
{
public:
    ocWiz() = default;
    explicit ocWiz(wxWindow* parent) : wxPanel(parent) {}

    virtual void DecorationChanged(ocDecoration*) {}
    virtual void DecorationDeleted(ocDecoration*) {}
    virtual void SelectionChanged() {}
    virtual void ZoomMaximumAvailable(bool) {}
};
