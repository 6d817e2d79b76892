/*
 * Tracks the image windows from construction to destruction and moves the active state between
 * them. Constructors enter a window in the registry; Destroy and the destructor first give up its
 * active state and then take it out. Focus events and direct calls both end in the static
 * SetActive, which tells the old window before the new one. Broadcasts call a hook on each window
 * that is still registered and not waiting for deletion. Delayed repaints gather in a region per
 * window until DoDelayedInvalidateNow turns them into ordinary ones.
 */
#include "decorations/ocActivatedWindow.h"

#include "dialogs/ocScrollRoom.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/listimpl.cpp>
#include <wx/log.h>

#include <vector>

WX_DEFINE_LIST(ListOfWindows);

ListOfWindows* ocActivatedWindow::AllWindows = nullptr;
ocActivatedWindow* ocActivatedWindow::pActive = nullptr;

wxIMPLEMENT_CLASS(ocActivatedWindow, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(ocActivatedWindow, wxScrolledWindow)
    EVT_SET_FOCUS(ocActivatedWindow::OnSetFocus)
    EVT_KILL_FOCUS(ocActivatedWindow::OnKillFocus)
wxEND_EVENT_TABLE()

ocActivatedWindow::ocActivatedWindow()
{
    Register();
}

ocActivatedWindow::ocActivatedWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name)
    : wxScrolledWindow(parent, id, pos, size, style, name)
{
    Register();
}

void ocActivatedWindow::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    const wxSize now = GetSize();
    // A default coordinate stands for a dimension the caller left open, so the current one is
    // used: width 400 with an open height on a 300 by 200 window is fitted as 400 by 200.
    ocFitScrollBars(this, wxSize(width == wxDefaultCoord ? now.x : width, height == wxDefaultCoord ? now.y : height));
    wxScrolledWindow::DoSetSize(x, y, width, height, sizeFlags);
}

ocActivatedWindow::~ocActivatedWindow()
{
    // Virtual calls no longer reach derived classes here, so OnActivate(false) runs this class's
    // empty version. A derived window hears of its deactivation only if that happens earlier, as
    // in Destroy.
    if (pActive == this)
        SetActive(nullptr);
    Unregister();
}

void ocActivatedWindow::Register()
{
    // Made on first use, so a window can register at any time, even after ApplicationCleanup has
    // dropped the list.
    if (!AllWindows)
        AllWindows = new ListOfWindows;
    AllWindows->Append(this);
}

void ocActivatedWindow::Unregister()
{
    if (AllWindows)
        AllWindows->DeleteObject(this);
}

bool ocActivatedWindow::Destroy()
{
    Hide();
    // Destroy may be called twice; a second entry in the pending list would delete the window
    // twice.
    if (!wxPendingDelete.Member(this))
        wxPendingDelete.Append(this);
    if (pActive == this)
        SetActive(nullptr);
    Unregister();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Activation

void ocActivatedWindow::SetActive(ocActivatedWindow* window)
{
    // This also ends the recursion: SetFocus below can raise OnSetFocus, which calls back with the
    // same window. For that, pActive has to be set before SetFocus.
    if (window == pActive)
        return;
    wxLogDebug("%p set active", static_cast<void*>(window));
    if (pActive)
        pActive->OnActivate(false);
    pActive = window;
    // The registry is searched by address, so a window that has left it gets neither the focus nor
    // the hook.
    if (window && AllWindows && AllWindows->Member(window))
    {
        window->SetFocus();
        window->OnActivate(true);
    }
}

void ocActivatedWindow::SetActive()
{
    SetActive(this);
}

void ocActivatedWindow::DoOnActivate()
{
    OnActivate(this == pActive);
}

void ocActivatedWindow::OnActivate(bool) {}

void ocActivatedWindow::OnSetFocus(wxFocusEvent& event)
{
    SetActive(this);
    event.Skip();
}

void ocActivatedWindow::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
}

// ---------------------------------------------------------------------------------------------------
// Repaints

void ocActivatedWindow::Invalidate()
{
    Refresh(true);
}

void ocActivatedWindow::InvalidateRect(const ocRect& r)
{
    const wxRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    Refresh(true, &rect);
}

void ocActivatedWindow::InvalidateDelayed(wxRegion& rgn)
{
    m_pendingRegion.Union(rgn);
}

void ocActivatedWindow::DoDelayedInvalidateNow()
{
    for (wxRegionIterator it(m_pendingRegion); it; ++it)
    {
        // Going through the virtual InvalidateRect lets a derived window's override see the
        // delayed areas too. The edges are passed as left, right, top, bottom: x = 10 and width 30
        // become 10 and 40.
        const wxRect r = it.GetRect();
        InvalidateRect(ocRect(r.x, r.x + r.width, r.y, r.y + r.height));
    }
    m_pendingRegion.Clear();
}

void ocActivatedWindow::UpdateWindow()
{
    Update();
}

// ---------------------------------------------------------------------------------------------------
// Hooks

void ocActivatedWindow::OnUpdate(wxObject*, wxObject*) {}

ocImage* ocActivatedWindow::GetCurrentImage()
{
    return nullptr;
}

ocImage* ocActivatedWindow::GetResultImage()
{
    return nullptr;
}

void ocActivatedWindow::PreviewResultImage() {}

wxDocParentFrame* ocActivatedWindow::GetDocParentFrame()
{
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (wxDocParentFrame* frame = dynamic_cast<wxDocParentFrame*>(w))
            return frame;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Every window

bool ocActivatedWindow::IsPendingDelete() const
{
    for (const wxWindow* w = this; w; w = w->GetParent())
        if (wxPendingDelete.Member(const_cast<wxWindow*>(w)))
            return true;
    return false;
}

// A hook may destroy windows (its own included): the walk goes over a snapshot of the registry
// and skips a window that has left it meanwhile.
template <typename Call> static void ForEveryLiveWindow(Call call)
{
    if (!ocActivatedWindow::AllWindows)
        return;
    const std::vector<ocActivatedWindow*> windows(ocActivatedWindow::AllWindows->begin(),
                                                  ocActivatedWindow::AllWindows->end());
    // The registry test must come before IsPendingDelete: a window that has left the registry may
    // already be freed, and only its address may be used. The list itself is tested again because
    // a hook may have dropped it.
    for (ocActivatedWindow* w : windows)
        if (ocActivatedWindow::AllWindows && ocActivatedWindow::AllWindows->Member(w) && !w->IsPendingDelete())
            call(w);
}

void ocActivatedWindow::UpdateAllWindows(wxObject* sender, wxObject* hint)
{
    ForEveryLiveWindow([&](ocActivatedWindow* w) { w->OnUpdate(sender, hint); });
}

void ocActivatedWindow::DoDelayedInvalidateNowAllWindows()
{
    ForEveryLiveWindow([](ocActivatedWindow* w) { w->DoDelayedInvalidateNow(); });
}

void ocActivatedWindow::ApplicationCleanup()
{
    // Takes the first entry afresh each time, because deleting a window also deletes its children,
    // which unregister themselves and would upset an iterator. The window is unlinked before its
    // deletion, so its destructor finds nothing left to remove.
    while (AllWindows && AllWindows->GetFirst())
    {
        ocActivatedWindow* w = AllWindows->GetFirst()->GetData();
        AllWindows->DeleteObject(w);
        delete w;
    }
    delete AllWindows;
    AllWindows = nullptr;
}

void ocActivatedWindow::ResetLButton()
{
    if (!AllWindows)
        return;
    for (ocActivatedWindow* w : *AllWindows)
        w->m_lButtonDown = false;
}
