// The small-caption frame a floating pane lives in: it holds the pane's window as the centre
// pane of a docking manager of its own and reports its activation, resizing, moves and closing
// to the manager of the frame that owns the pane.
#pragma once

#include "frame/docking/wxFrameManager.h"

#include <wx/minifram.h>
#include <wx/timer.h>

class wxFloatingPane : public wxMiniFrame
{
public:
    wxFloatingPane(wxWindow* parent, wxFrameManager* ownerManager, wxWindowID id, const wxPoint& pos,
                   const wxSize& size, long style);
    ~wxFloatingPane() override;

    // Takes the pane's window in and sizes, titles and styles the frame for it.
    void SetPaneWindow(const wxPaneInfo& pane);
    wxWindow* GetPaneWindow() const { return m_paneWindow; }
    // Gives the pane window up before it is moved elsewhere: the own layout forgets it.
    void ReleasePaneWindow();
    wxFrameManager& GetManager() { return m_manager; }

private:
    void OnSize(wxSizeEvent& event);
    void OnMoveEvent(wxMoveEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnPlaceCheck(wxTimerEvent& event);

    wxWindow* m_paneWindow = nullptr;
    bool m_moving = false;
    wxRect m_lastRect;
    wxFrameManager* m_ownerManager;
    // Checks, a moment after each move report, that the report left the frame where it is.
    wxTimer m_placeCheck;
    wxFrameManager m_manager;

    wxDECLARE_EVENT_TABLE();
};
