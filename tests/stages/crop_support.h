// A window for the crop tests: it shows a current image and a result image as the program's image
// windows do, keeps the shared cursors the decorations answer, and ignores repaint requests.
#pragma once

#include "decorations/ocWindow.h"
#include "services/CoreGlobals.h"

#include <wx/frame.h>
#include <wx/pen.h>

#include <memory>

class CropWindow : public ocWindow
{
public:
    explicit CropWindow(wxWindow* parent) : ocWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0, "crop") {}

    void InvalidateRect(const ocRect&) override {}
    ocImage* GetCurrentImage() override { return current; }
    ocImage* GetResultImage() override { return result; }
    void OnDecorationChanged(ocDecoration*) override { ++reports; }
    ListOfDecorations* GetDecorationList() override { return &list; }
    void AddHeadDecoration(ocDecoration* d) override { list.Insert(d); }
    int DiscardDecorations(wxClassInfo*) override
    {
        const int n = static_cast<int>(list.GetCount());
        list.DeleteContents(true);
        list.Clear();
        list.DeleteContents(false);
        return n;
    }
    bool GetDecorationsDidChange() override { return changed; }

    ocImage* current = nullptr;
    ocImage* result = nullptr;
    ListOfDecorations list;
    bool changed = true;
    int reports = 0;
};

// A frame with one crop window; the shared cursors and pens are made first, as the program does.
struct CropWindowFixture
{
    CropWindowFixture()
    {
        if (!ocWindow::crsHandOpen)
        {
            const wxCursor** all[] = {&ocWindow::crsTouch, &ocWindow::crsSpot, &ocWindow::crsSizeNS, &ocWindow::crsSizeWE,
                                      &ocWindow::crsSizeNESW, &ocWindow::crsSizeNWSE, &ocWindow::crsSeam, &ocWindow::crsNoDrop,
                                      &ocWindow::crsMyHand, &ocWindow::crsMove, &ocWindow::crsMovableCircle,
                                      &ocWindow::crsMovableRect, &ocWindow::crsInsert, &ocWindow::crsHandOpen,
                                      &ocWindow::crsFlag, &ocWindow::crsFixedSizeRect, &ocWindow::crsFineTune,
                                      &ocWindow::crsDelete, &ocWindow::crsCropRect, &ocWindow::crsCornerUpperRight,
                                      &ocWindow::crsCornerUpperLeft, &ocWindow::crsCornerLowerRight,
                                      &ocWindow::crsCornerLowerLeft, &ocWindow::crsArrow};
            for (const wxCursor** cursor : all)
                *cursor = new wxCursor(wxCURSOR_CROSS);
            penActive = penInactive = penDisabled = penSelected = penSelecting =
                wxThePenList->FindOrCreatePen(colorActive, 1, wxPENSTYLE_SOLID);
        }
        frame = new wxFrame(nullptr, wxID_ANY, "crop", wxPoint(0, 0), wxSize(400, 300));
        window = new CropWindow(frame);
    }
    ~CropWindowFixture()
    {
        window->DiscardDecorations(nullptr);
        delete frame;
    }

    // Attaches the decoration, presses at `from`, moves through `to` and releases at the last point.
    void Drag(ocDecoration& d, ocPoint from, std::initializer_list<ocPoint> to)
    {
        d.SetWindow(window);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        d.OnLButtonDown(down, from);
        ocPoint last = from;
        for (ocPoint pt : to)
        {
            wxMouseEvent move(wxEVT_MOTION);
            d.OnMouseMove(move, pt);
            last = pt;
        }
        wxMouseEvent up(wxEVT_LEFT_UP);
        d.OnLButtonUp(up, last);
    }

    wxFrame* frame;
    CropWindow* window;
};
