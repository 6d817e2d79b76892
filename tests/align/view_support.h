// The two-image alignment view in a window: a panorama over plane views of one textured scene cut
// at known offsets, wrapped as the stitch pipeline wraps photographs, and a decorated window that
// keeps a working list of decorations and hands its changes to the image it shows, as the
// program's image window does.
#pragma once

#include "align/ocAlignImage.h"
#include "align/ocAlignRect.h"
#include "decorations/test_window.h"
#include "document/panorama_support.h"

#include <wx/frame.h>

#include <memory>

namespace viewtest
{
class ViewWindow : public dectest::TestWindow
{
public:
    explicit ViewWindow(wxWindow* parent) : TestWindow(parent) { list.DeleteContents(true); }
    ~ViewWindow() override { list.Clear(); }

    ListOfDecorations* GetDecorationList() override { return &list; }
    void AddHeadDecoration(ocDecoration* d) override
    {
        list.Insert(d);
        d->SetWindow(this);
    }
    void RemoveDecoration(ocDecoration* d) override
    {
        removed.push_back(d);
        list.DeleteObject(d);
    }
    void OnDecorationChanged(ocDecoration* d) override
    {
        TestWindow::OnDecorationChanged(d);
        if (current)
            current->OnDecorationChanged(this, d);
    }
    void Invalidate() override { ++repaints; }

    ListOfDecorations list;
    int repaints = 0;
};

// Photographs `width` x `height` of the plane cut `step` pixels apart; the view shows the first
// pair at the offset the cuts give, unless another is asked for.
struct ViewScene : panotest::Scene
{
    ViewScene(int count, int width, int height, int step, bool wide = false) : Scene(wide)
    {
        for (int i = 0; i < count; ++i)
            AddPhoto(width, height, aligntest::PlaneView(i * step, 0));
        panorama = MakePanorama();
        w = panotest::WrappersOf(panorama);
        for (size_t i = 1; i < w.size(); ++i)
            w[i]->m_DeltaX = step;
        view = new ocAlignImage(&doc, panorama, w[0], w[1]);
        doc.AddImageToList(view, &doc.m_AllImages);
        doc.SetCurrentImage(view);
        doc.Modify(false);

        dectest::InitializeCursorsAndPens();
        frame = new wxFrame(nullptr, wxID_ANY, "alignment view", wxPoint(0, 0), wxSize(500, 400));
        window = new ViewWindow(frame);
        window->current = view;
    }
    ~ViewScene()
    {
        if (ocActivatedWindow::pActive == window)
            ocActivatedWindow::SetActive(nullptr);
        delete frame;
    }

    // The view's composed raster pixel at (x, y).
    const unsigned char* At(int x, int y)
    {
        view->ComputeRaster(x, y, 1, 1, 1, 1);
        return view->m_Raster + (static_cast<size_t>(y) * view->m_Width + x) * 4;
    }

    ocPanoramaImage* panorama;
    std::vector<ocAlignableImage*> w;
    ocAlignImage* view;
    wxFrame* frame;
    ViewWindow* window;
};

inline wxKeyEvent Key(int code, bool shift = false, bool control = false)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.m_shiftDown = shift;
    key.m_controlDown = control;
    return key;
}
} // namespace viewtest
