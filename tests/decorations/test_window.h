// A decorated window for the decoration tests: it shows the shared cursors as the program's image
// windows do, scrolls by a settable offset, and records every repaint request, removal and change
// report it receives.
#pragma once

#include "decorations/ocWindow.h"

#include <wx/frame.h>

#include <functional>
#include <vector>

namespace dectest
{
// Creates the shared cursors and decoration pens once, as the program does before it shows a
// decoration.
void InitializeCursorsAndPens();

class TestWindow : public ocWindow
{
public:
    explicit TestWindow(wxWindow* parent)
        : ocWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300), 0, "test window")
    {
    }

    void InvalidateRect(const ocRect& r) override { invalidated.push_back(r); }
    ocPoint GetScroll() override { return scroll; }
    void SetCursor(const wxCursor* cursor, const wchar_t*) override
    {
        if (cursor)
            ocWindow::SetCursor(*cursor);
    }
    void RemoveDecoration(ocDecoration* d) override { removed.push_back(d); }
    void OnDecorationChanged(ocDecoration* d) override
    {
        reports.push_back(d);
        if (onReport)
            onReport(d);
    }
    void OnActivate(bool active) override { activations.push_back(active); }
    ocImage* GetCurrentImage() override { return current; }

    ocPoint scroll;
    // The image the window shows; none by default.
    ocImage* current = nullptr;
    std::vector<ocRect> invalidated;
    std::vector<ocDecoration*> removed;
    std::vector<ocDecoration*> reports;
    // Sees each report while it is delivered, when the decoration's state is only then readable.
    std::function<void(ocDecoration*)> onReport;
    std::vector<bool> activations;
};

// A frame holding one test window; the frame is destroyed with the fixture.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Hit-tests the point and shows the answer as the window's cursor, as the window's mouse
    // routing does; returns the answer.
    const wxCursor* Hover(ocDecoration& d, ocPoint pt);
    // A press, moves through the given points and a release, each with its image point.
    void Drag(ocDecoration& d, ocPoint from, std::initializer_list<ocPoint> to);

    wxFrame* frame;
    TestWindow* window;
};
} // namespace dectest
