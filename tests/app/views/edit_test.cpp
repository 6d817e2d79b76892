// Editing decorations with the real pointer: hovering raises the decoration under it, a drag on an
// edge resizes it, a drag on a movable centre moves the whole selection, clicks and rubber bands
// with and without modifiers select; empty decorations are dropped at the release, and the delete
// command removes what is selected and deletable.
#include "views_fixture.h"

#include "views/ocHistogram.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"

#include "decorations/ocRectDecoration.h"
#include "image/ocImage.h"

#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

using namespace viewstest;

namespace
{
// A rectangle that records its deletion.
class Tracked : public ocRectDecoration
{
public:
    Tracked(int x1, int y1, int x2, int y2, bool* gone) : ocRectDecoration(x1, y1, x2, y2), m_Gone(gone) {}
    ~Tracked() override { *m_Gone = true; }

private:
    bool* m_Gone;
};

// A rectangle whose release runs `release` after its own, as a stitching point whose release
// solves and shows tips in a nested event loop.
class Releasing : public ocRectDecoration
{
public:
    Releasing(int x1, int y1, int x2, int y2, std::function<void(Releasing*)> release)
        : ocRectDecoration(x1, y1, x2, y2), m_Release(std::move(release))
    {
    }
    void OnLButtonUp(wxMouseEvent& event, ocPoint point) override
    {
        ocRectDecoration::OnLButtonUp(event, point);
        // The handler may delete this decoration: it runs from a copy and nothing follows it.
        const std::function<void(Releasing*)> release = m_Release;
        release(this);
    }

private:
    std::function<void(Releasing*)> m_Release;
};

class EditTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Show(MakeImage(doc, 400, 300, Rgb16{20000, 20000, 20000}));
        window->SetDecorationsDidChange(false);
    }

    void TearDown() override
    {
        wxUIActionSimulator sim;
        for (int key : {WXK_SHIFT, WXK_CONTROL})
            sim.KeyUp(key);
        ViewFixture::TearDown();
    }

    ocRectDecoration* Add(int x1, int y1, int x2, int y2, bool movable = false)
    {
        ocRectDecoration* d = new ocRectDecoration(x1, y1, x2, y2);
        d->SetMovable(movable);
        window->AddHeadDecoration(d);
        return d;
    }

    void Click(ocPoint at, int modifier = 0) { Drag(at, at, modifier); }

    std::vector<bool> Selection(const std::vector<ocDecoration*>& decorations)
    {
        std::vector<bool> selected;
        for (ocDecoration* d : decorations)
            selected.push_back(d->GetSelected());
        return selected;
    }
};
}  // namespace

TEST_F(EditTest, HoverRaisesTheDecorationAndAnEdgeDragResizesIt)
{
    ocRectDecoration* a = Add(100, 100, 200, 200);
    ocRectDecoration* b = Add(250, 50, 350, 120);
    ASSERT_EQ(window->FirstDecoration()->GetData(), b);

    PointerTo(ClientOf(ocPoint(200, 150)));
    EXPECT_EQ(window->GetCurrentDecoration(), a);
    EXPECT_EQ(window->FirstDecoration()->GetData(), a);
    EXPECT_EQ(window->GetCursorShown(), ocWindow::crsSizeWE);

    Drag(ocPoint(200, 150), ocPoint(240, 150));
    EXPECT_EQ(a->GetPosition(), ocPoint(100, 100));
    EXPECT_EQ(a->GetSize(), ocSize(140, 100));
    EXPECT_EQ(b->GetSize(), ocSize(100, 70));
    EXPECT_EQ(Selection({a, b}), (std::vector<bool>{true, false}));
    EXPECT_TRUE(window->GetDecorationsDidChange());
    EXPECT_FALSE(a->GetChanged());
}

TEST_F(EditTest, DraggingAMovableCentreMovesTheWholeSelection)
{
    ocRectDecoration* a = Add(100, 100, 200, 200, true);
    ocRectDecoration* b = Add(250, 50, 350, 120, true);
    ocRectDecoration* fixed = Add(20, 220, 80, 280);
    for (ocDecoration* d : {a, b, fixed})
        d->SetSelected(true);

    PointerTo(ClientOf(ocPoint(150, 150)));
    ASSERT_EQ(window->GetCursorShown(), ocWindow::crsHandOpen);
    Drag(ocPoint(150, 150), ocPoint(180, 170));
    EXPECT_EQ(a->GetPosition(), ocPoint(130, 120));
    EXPECT_EQ(b->GetPosition(), ocPoint(280, 70));
    EXPECT_EQ(fixed->GetPosition(), ocPoint(20, 220));
    EXPECT_EQ(a->GetSize(), ocSize(100, 100));
    // Each moved decoration reported its change.
    EXPECT_FALSE(a->GetChanged());
    EXPECT_FALSE(b->GetChanged());
    EXPECT_TRUE(window->GetDecorationsDidChange());
    EXPECT_EQ(Selection({a, b, fixed}), (std::vector<bool>{true, true, true}));
}

TEST_F(EditTest, ClicksAndRubberBandsSelect)
{
    ocRectDecoration* a = Add(100, 100, 200, 200);
    ocRectDecoration* b = Add(250, 50, 350, 120);
    ocRectDecoration* c = Add(20, 220, 80, 280);
    const std::vector<ocDecoration*> all{a, b, c};
    const ocPoint onA(100, 150), onB(300, 50), empty(220, 250);
    const struct
    {
        const char* what;
        ocPoint from, to;
        int modifier;
        std::vector<bool> selected;
    } steps[] = {
        {"click", onA, onA, 0, {true, false, false}},
        {"shift-click adds", onB, onB, WXK_SHIFT, {true, true, false}},
        {"ctrl-click toggles", onA, onA, WXK_CONTROL, {false, true, false}},
        {"click elsewhere deselects all", empty, empty, 0, {false, false, false}},
        {"shift-band takes what lies wholly inside", ocPoint(90, 30), ocPoint(370, 215), WXK_SHIFT, {true, true, false}},
        {"band on empty image replaces the selection", ocPoint(10, 210), ocPoint(95, 295), 0, {false, false, true}},
    };
    for (const auto& step : steps)
    {
        Drag(step.from, step.to, step.modifier);
        EXPECT_EQ(Selection(all), step.selected) << step.what;
    }
}

TEST_F(EditTest, AClickWhoseReleaseDeletesTheDecorationEndsCleanly)
{
    bool gone = false;
    window->AddHeadDecoration(new Releasing(100, 100, 200, 200, [&](Releasing* d) {
        window->RemoveDecoration(d);
        delete d;
        gone = true;
    }));
    ocRectDecoration* other = Add(250, 50, 350, 120);
    Click(ocPoint(100, 150));
    EXPECT_TRUE(gone);
    EXPECT_EQ(window->GetDecorationList()->GetCount(), 1u);
    // The window goes on as before.
    Click(ocPoint(250, 80));
    EXPECT_TRUE(other->GetSelected());
}

TEST_F(EditTest, AClickWhoseReleaseReplacesTheWindowEndsCleanly)
{
    window->AddHeadDecoration(new Releasing(100, 100, 200, 200, [this](Releasing*) {
        // The frame leaves the view and the nested loop's idle time deletes the old window.
        (*frame)->SetMode(PanoramaModeThumbnails, ChoiceKeep);
        wxTheApp->ProcessIdle();
    }));
    const wxWeakRef<ocPanoramaWindow> shown(window);
    wxUIActionSimulator sim;
    PointerTo(ClientOf(ocPoint(100, 150)));
    sim.MouseDown();
    ASSERT_TRUE(Pump([this] { return window->m_lButtonDown; }));
    sim.MouseUp();
    EXPECT_TRUE(Pump([&shown] { return !shown; }));
    window = nullptr;
    Flush();
    EXPECT_EQ((*frame)->m_Mode, PanoramaModeThumbnails);
}

TEST_F(EditTest, TheRubberBandShowsOnDarkAndOnLightImages)
{
    // Each pass presses somewhere else, or the toolkit may take the second press for a double click.
    for (const auto& [level, o] : {std::pair<unsigned short, int>{0, 50}, {65535, 80}})
    {
        Show(MakeImage(doc, 400, 300, Rgb16{level, level, level}));
        const wxColour image = ScreenPixel(ClientOf(ocPoint(150, 250)));
        wxUIActionSimulator sim;
        PointerTo(ClientOf(ocPoint(o, o)));
        sim.MouseDown();
        ASSERT_TRUE(Pump([this] { return window->m_lButtonDown; }));
        PointerTo(ClientOf(ocPoint(o + 70, o + 60)));
        PointerTo(ClientOf(ocPoint(o + 200, o + 150)));
        // Along the band's top and left edges, once the window has drawn the last motion: the
        // server may hand it over well after the pointer got there.
        int shown = 0, looked = 0;
        const bool drawn = Pump([&] {
            shown = looked = 0;
            for (int along = o + 10; along < o + 140; along += 4, looked += 2)
                shown += (WindowPixel(window, ClientOf(ocPoint(along, o))) != image) +
                         (WindowPixel(window, ClientOf(ocPoint(o, along))) != image);
            return shown > looked / 4;
        });
        sim.MouseUp();
        ASSERT_TRUE(Pump([this] { return !window->m_lButtonDown; }));
        EXPECT_TRUE(drawn) << level << ": " << shown << " of " << looked << " edge pixels differ";
        // Released, the band is gone.
        EXPECT_EQ(ScreenPixel(ClientOf(ocPoint(o + 50, o))), image) << level;
    }
}

TEST_F(EditTest, TheReleaseDropsEmptyDecorationsAndParksAnEmptyPreview)
{
    bool gone = false;
    Tracked* flat = new Tracked(100, 100, 100, 180, &gone);
    window->AddHeadDecoration(flat);
    ocRectDecoration* kept = Add(250, 50, 350, 120);
    // The histogram keeps the preview rectangle shown when the click activates the window.
    (*frame)->m_Histogram->Show(true);
    (*frame)->m_Histogram->Move(0, 0);
    window->ShowPreviewRect(true);
    window->GetPreviewRect()->SetSize(0, 0);

    Click(ocPoint(220, 250));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(window->GetDecorationList()->Member(flat));
    EXPECT_TRUE(window->GetDecorationList()->Member(kept));
    EXPECT_TRUE(window->PreviewRectShown());
    EXPECT_EQ(window->GetPreviewRect()->GetPosition(), ocPoint(-1000000, -1000000));
}

TEST_F(EditTest, DeleteRemovesTheSelectedButKeepsImmortalsAndParksThePreview)
{
    bool gone = false, keptGone = false;
    Tracked* doomed = new Tracked(100, 100, 200, 200, &gone);
    Tracked* immortal = new Tracked(250, 50, 350, 120, &keptGone);
    Tracked* unselected = new Tracked(20, 220, 80, 280, &keptGone);
    for (Tracked* d : {doomed, immortal, unselected})
        window->AddHeadDecoration(d);
    immortal->SetImmortal(true);
    window->ShowPreviewRect(true);
    for (ocDecoration* d : std::vector<ocDecoration*>{doomed, immortal, window->GetPreviewRect()})
        d->SetSelected(true);
    EXPECT_TRUE(window->GetDecorationsAreDeletable());

    wxCommandEvent command(wxEVT_MENU, ocID_DELETE_SELECTED);
    window->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(window->GetDecorationList()->GetCount(), 3u);
    EXPECT_TRUE(window->GetDecorationList()->Member(immortal));
    EXPECT_TRUE(window->PreviewRectShown());
    EXPECT_EQ(window->GetPreviewRect()->GetPosition(), ocPoint(-1000000, -1000000));
    EXPECT_EQ(window->GetPreviewRect()->GetSize(), ocSize(0, 0));
    EXPECT_FALSE(window->GetPreviewRect()->GetSelected());
    EXPECT_TRUE(window->GetDecorationsDidChange());
    EXPECT_EQ(window->GetCurrentDecoration(), nullptr);
    // Only the immortal one is still selected, and it cannot be deleted.
    EXPECT_FALSE(window->GetDecorationsAreDeletable());
}
