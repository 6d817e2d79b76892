/*
 * Defines the manager's event types and the shared null records, and gives a pane record its
 * defaults and its sizes by side.
 */
#include "frame/docking/wxDockRecords.h"

wxDEFINE_EVENT(wxEVT_AUI_PANEBUTTON, wxFrameManagerEvent);
wxDEFINE_EVENT(wxEVT_AUI_LAYOUT, wxFrameManagerEvent);
wxDEFINE_EVENT(wxEVT_AUI_PERSPECTIVE, wxFrameManagerEvent);
wxDEFINE_EVENT(wxEVT_AUI_CLOSE, wxFrameManagerEvent);

wxPaneInfo wxNullPaneInfo;
wxDockInfo wxNullDockInfo;

wxPaneInfo::wxPaneInfo()
    : window(nullptr), frame(nullptr), state(PaneDefaultState), direction(DockLeft), layer(0), row(0), position(0),
      min_size(wxDefaultSize), max_size(wxDefaultSize), float_pos(wxDefaultPosition), float_size(wxDefaultSize),
      proportion(0), rect(0, 0, 0, 0)
{
    for (wxSize& size : best_sizes)
        size = wxDefaultSize;
    for (wxSize& size : least_sizes)
        size = wxDefaultSize;
}

wxPaneInfo& wxPaneInfo::CenterPane()
{
    direction = DockCenter;
    // Assigns the whole state, so bits set earlier, such as PaneHidden, are lost: call this before
    // adding others.
    state = PaneResizable | PaneBorder;
    return *this;
}

wxPaneInfo& wxPaneInfo::Dockable(bool dockable)
{
    if (dockable)
        state |= PaneDockable;
    else
        state &= ~static_cast<unsigned int>(PaneDockable);
    return *this;
}

wxSize wxPaneInfo::BestSize(int side) const
{
    return side >= 0 && side <= 4 ? best_sizes[side] : float_size;
}

wxSize wxPaneInfo::LeastSize(int side) const
{
    // The range test comes first, so the centre, 5, does not index past the five entries.
    return side >= 0 && side <= 4 && least_sizes[side] != wxDefaultSize ? least_sizes[side] : min_size;
}
