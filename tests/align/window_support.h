// A decorated window with a real decoration list, as the program's image windows keep one, for the
// alignment tests that hand a window to fine tuning or press on an image in a pane of the pair's
// view: it records its scrolls and repaints and owns what its list holds.
#pragma once

#include "decorations/ocWindow.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

namespace aligntest
{
class ListWindow : public ocWindow
{
public:
    explicit ListWindow(wxWindow* parent, wxSize size = wxSize(400, 300))
        : ocWindow(parent, wxID_ANY, wxPoint(0, 0), size, 0, "list window")
    {
    }
    ~ListWindow() override
    {
        for (ocDecoration* d : decorations)
            delete d;
    }

    void AddHeadDecoration(ocDecoration* d) override
    {
        decorations.DeleteObject(d);
        decorations.Insert(d);
    }
    void AddTailDecoration(ocDecoration* d) override
    {
        decorations.DeleteObject(d);
        decorations.Append(d);
    }
    void RemoveDecoration(ocDecoration* d) override { decorations.DeleteObject(d); }
    int DiscardDecorations(wxClassInfo* kind) override
    {
        int count = 0;
        for (auto* node = decorations.GetFirst(); node;)
        {
            auto* next = node->GetNext();
            ocDecoration* d = node->GetData();
            if (!kind || d->IsKindOf(kind))
            {
                decorations.DeleteNode(node);
                delete d;
                ++count;
            }
            node = next;
        }
        return count;
    }
    wxListOfDecorationsNode* FirstDecoration() override { return decorations.GetFirst(); }
    ListOfDecorations* GetDecorationList() override { return &decorations; }
    bool GetDecorationsDidChange() override { return changed; }
    void SetDecorationsDidChange(bool c) override { changed = c; }
    ocPoint GetScroll() override { return scroll; }
    void ScrollTo(ocPoint p) override
    {
        scroll = p;
        scrolls.push_back(p);
    }
    void UpdateWindow() override { ++updates; }
    ocImage* GetCurrentImage() override { return current; }

    ListOfDecorations decorations;
    bool changed = false;
    ocPoint scroll;
    std::vector<ocPoint> scrolls;
    int updates = 0;
    ocImage* current = nullptr;
};

// The dual view's layout: a window showing an image, holding a panel that holds a pane. The frame
// is destroyed with the fixture.
struct PaneFixture
{
    PaneFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "panes", wxPoint(0, 0), wxSize(500, 400));
        owner = new ListWindow(frame);
        wxPanel* panel = new wxPanel(owner);
        pane = new ListWindow(panel);
    }
    ~PaneFixture() { delete frame; }
    PaneFixture(const PaneFixture&) = delete;
    PaneFixture& operator=(const PaneFixture&) = delete;

    wxFrame* frame;
    ListWindow* owner;
    ListWindow* pane;
};
} // namespace aligntest
