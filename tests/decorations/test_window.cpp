/*
 * Sets up a window for decorations to live in and plays mouse input to them. Building a fixture
 * first makes sure the shared cursors and pens exist, then creates a frame that owns the test
 * window. The input helpers call a decoration's handlers directly, so no event loop has to run.
 */
#include "test_window.h"

#include "services/CoreGlobals.h"

#include <wx/pen.h>

namespace dectest
{
void InitializeCursorsAndPens()
{
    // The first cursor stands for the whole set: once it exists, later fixtures keep the same
    // cursor objects and pens.
    if (ocWindow::crsTouch)
        return;
    const wxCursor** all[] = {
        &ocWindow::crsTouch, &ocWindow::crsSpot, &ocWindow::crsSizeNS, &ocWindow::crsSizeWE,
        &ocWindow::crsSizeNESW, &ocWindow::crsSizeNWSE, &ocWindow::crsSeam, &ocWindow::crsNoDrop,
        &ocWindow::crsMyHand, &ocWindow::crsMove, &ocWindow::crsMovableCircle, &ocWindow::crsMovableRect,
        &ocWindow::crsInsert, &ocWindow::crsHandOpen, &ocWindow::crsFlag, &ocWindow::crsFixedSizeRect,
        &ocWindow::crsFineTune, &ocWindow::crsDelete, &ocWindow::crsCropRect, &ocWindow::crsCornerUpperRight,
        &ocWindow::crsCornerUpperLeft, &ocWindow::crsCornerLowerRight, &ocWindow::crsCornerLowerLeft,
        &ocWindow::crsArrow};
    // Several shared cursors may look alike; each is its own object all the same.
    for (const wxCursor** cursor : all)
        *cursor = new wxCursor(wxCURSOR_CROSS);
    penActive = wxThePenList->FindOrCreatePen(colorActive, 1, wxPENSTYLE_SOLID);
    penInactive = wxThePenList->FindOrCreatePen(wxColour(0, 0, 255), 1, wxPENSTYLE_SOLID);
    penDisabled = wxThePenList->FindOrCreatePen(colorDisabled, 1, wxPENSTYLE_SOLID);
    penSelected = wxThePenList->FindOrCreatePen(colorSelected, 1, wxPENSTYLE_SOLID);
    penSelecting = wxThePenList->FindOrCreatePen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID);
}

WindowFixture::WindowFixture()
{
    InitializeCursorsAndPens();
    frame = new wxFrame(nullptr, wxID_ANY, "decorations", wxPoint(0, 0), wxSize(500, 400));
    window = new TestWindow(frame);
}

WindowFixture::~WindowFixture()
{
    // The active pointer is shared and outlives the fixture, so it is cleared while the window can
    // still take its deactivation call.
    if (ocActivatedWindow::pActive == window)
        ocActivatedWindow::SetActive(nullptr);
    delete frame;
}

const wxCursor* WindowFixture::Hover(ocDecoration& d, ocPoint pt)
{
    const wxCursor* cursor = d.HitTest(pt);
    // A miss shows the arrow but still returns null, so a test can tell it from a hit.
    window->SetCursor(cursor ? cursor : ocWindow::crsArrow, L"test");
    return cursor;
}

void WindowFixture::Drag(ocDecoration& d, ocPoint from, std::initializer_list<ocPoint> to)
{
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetLeftDown(true);
    d.OnLButtonDown(down, from);
    for (ocPoint pt : to)
    {
        wxMouseEvent move(wxEVT_MOTION);
        move.SetLeftDown(true);
        d.OnMouseMove(move, pt);
    }
    wxMouseEvent up(wxEVT_LEFT_UP);
    // With no moves the release falls on the press point, which makes a plain click.
    d.OnLButtonUp(up, to.size() ? *(to.end() - 1) : from);
}
} // namespace dectest
