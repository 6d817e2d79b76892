#include "decorations/ocActivatedWindow.h"

#include <wx/app.h>
#include <wx/listimpl.cpp>

WX_DEFINE_LIST(ListOfWindows);

ListOfWindows* ocActivatedWindow::AllWindows = nullptr;

wxIMPLEMENT_CLASS(ocActivatedWindow, wxScrolledWindow);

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

ocActivatedWindow::~ocActivatedWindow()
{
    if (AllWindows)
        AllWindows->DeleteObject(this);
}

void ocActivatedWindow::Register()
{
    if (!AllWindows)
        AllWindows = new ListOfWindows;
    AllWindows->Append(this);
}

void ocActivatedWindow::InvalidateRect(const wxRect& r)
{
    Refresh(true, &r);
}

void ocActivatedWindow::InvalidateDelayed(wxRegion& rgn)
{
    m_pendingRegion.Union(rgn);
}

void ocActivatedWindow::DoDelayedInvalidateNow()
{
    for (wxRegionIterator it(m_pendingRegion); it; ++it)
        InvalidateRect(it.GetRect());
    m_pendingRegion.Clear();
}

void ocActivatedWindow::PreviewResultImage()
{
}

void ocActivatedWindow::ApplicationCleanup()
{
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

bool ocActivatedWindow::IsPendingDelete() const
{
    for (const wxWindow* w = this; w; w = w->GetParent())
        if (wxPendingDelete.Member(const_cast<wxWindow*>(w)))
            return true;
    return false;
}

void ocActivatedWindow::DoDelayedInvalidateNowAllWindows()
{
    if (!AllWindows)
        return;
    for (ocActivatedWindow* w : *AllWindows)
        if (!w->IsPendingDelete())
            w->DoDelayedInvalidateNow();
}
