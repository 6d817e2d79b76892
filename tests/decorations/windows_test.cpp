/*
 * Exercises the state that windows share, namely the active window, the registry and the queue of
 * pending deletions, along with held-back repaints, scale and the area dialogs leave visible. Test
 * windows record their hook calls, so a test clears the records after its setup and compares what
 * arrives next. The active pointer and the registry are static and outlive a test, so tests that
 * edit or swap the registry put it back before they end.
 */
#include "support/octest.h"
#include "test_window.h"

#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/docview.h>

using dectest::TestWindow;
using dectest::WindowFixture;

namespace
{
// Counts document updates and flushes of held-back repaints.
class CountingWindow : public TestWindow
{
public:
    using TestWindow::TestWindow;
    void OnUpdate(wxObject*, wxObject*) override { updates++; }
    int updates = 0;
};
} // namespace

TEST(ActivatedWindow, SetActiveCallsHooksOnlyOnChange)
{
    WindowFixture a, b;
    // Starting from no active window makes the next call a real change, whatever ran before.
    ocActivatedWindow::SetActive(nullptr);
    a.window->activations.clear();
    ocActivatedWindow::SetActive(a.window);
    EXPECT_EQ(ocActivatedWindow::pActive, a.window);
    EXPECT_EQ(a.window->activations, std::vector<bool>{true});
    ocActivatedWindow::SetActive(a.window);
    EXPECT_EQ(a.window->activations.size(), 1u);

    b.window->SetActive();
    EXPECT_EQ(a.window->activations, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.window->activations.back(), true);
    // Repeats the hook with the window's present state, which is inactive since the other window
    // took over.
    a.window->DoOnActivate();
    EXPECT_EQ(a.window->activations.back(), false);
}

TEST(ActivatedWindow, UnregisteredWindowBecomesActiveWithoutActivation)
{
    WindowFixture a, b;
    ocActivatedWindow::SetActive(a.window);
    // This drops the list entry while the window itself lives on.
    ocActivatedWindow::AllWindows->DeleteObject(b.window);
    b.window->activations.clear();
    a.window->activations.clear();
    ocActivatedWindow::SetActive(b.window);
    EXPECT_EQ(ocActivatedWindow::pActive, b.window);
    EXPECT_TRUE(b.window->activations.empty());
    EXPECT_EQ(a.window->activations, std::vector<bool>{false});
    ocActivatedWindow::AllWindows->Append(b.window);
    ocActivatedWindow::SetActive(nullptr);
}

TEST(ActivatedWindow, DestroyedActiveWindowLeavesNoneAndLeavesTheRegistry)
{
    WindowFixture f;
    ocActivatedWindow::SetActive(f.window);
    f.window->activations.clear();
    EXPECT_TRUE(f.window->Destroy());
    EXPECT_EQ(ocActivatedWindow::pActive, nullptr);
    EXPECT_EQ(f.window->activations, std::vector<bool>{false});
    EXPECT_FALSE(ocActivatedWindow::AllWindows->Member(f.window));
    EXPECT_FALSE(f.window->IsShown());
    EXPECT_TRUE(wxPendingDelete.Member(f.window));
    // The idle pass deletes the queued window, so from here its pointer serves as a search key and
    // must not be dereferenced.
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(wxPendingDelete.Member(f.window));
}

TEST(ActivatedWindow, WindowsBeingDeletedGetNoUpdatesOrDelayedRepaints)
{
    wxFrame* doomed = new wxFrame(nullptr, wxID_ANY, "doomed");
    CountingWindow* inside = new CountingWindow(doomed);
    WindowFixture live;
    CountingWindow* alive = new CountingWindow(live.frame);
    wxRegion region(1, 2, 3, 4);
    inside->InvalidateDelayed(region);
    alive->InvalidateDelayed(region);

    // Queued by hand, the frame stays intact and its child can still be inspected. The child is
    // not in the list itself, so it is skipped on account of its parent.
    wxPendingDelete.Append(doomed);
    ocActivatedWindow::UpdateAllWindows(nullptr, nullptr);
    ocActivatedWindow::DoDelayedInvalidateNowAllWindows();
    EXPECT_EQ(inside->updates, 0);
    EXPECT_TRUE(inside->invalidated.empty());
    EXPECT_EQ(alive->updates, 1);
    ASSERT_EQ(alive->invalidated.size(), 1u);
    // The region is x 1, y 2, width 3, height 4; the rectangle takes left, right, top, bottom,
    // hence 1, 1+3, 2, 2+4.
    EXPECT_EQ(alive->invalidated[0], ocRect(1, 4, 2, 6));
    wxPendingDelete.DeleteObject(doomed);
    delete doomed;
}

TEST(ActivatedWindow, DelayedRepaintsAreHeldUntilFlushed)
{
    WindowFixture f;
    f.window->DoDelayedInvalidateNow();
    EXPECT_TRUE(f.window->invalidated.empty());
    wxRegion a(0, 0, 10, 10), b(20, 0, 5, 5);
    f.window->InvalidateDelayed(a);
    f.window->InvalidateDelayed(b);
    EXPECT_TRUE(f.window->invalidated.empty());
    f.window->DoDelayedInvalidateNow();
    // Areas are summed because the flush may deliver the region in several rectangles: 10*10 + 5*5
    // = 125. One bounding box would give 25*10 = 250.
    int area = 0;
    for (const ocRect& r : f.window->invalidated)
        area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(area, 125);
    f.window->invalidated.clear();
    f.window->DoDelayedInvalidateNow();
    EXPECT_TRUE(f.window->invalidated.empty());
}

TEST(ActivatedWindow, CleanupDeletesEveryRegisteredWindowAndTheRegistry)
{
    // The real registry is set aside so that the cleanup deletes just the two windows made here;
    // creating them builds a new registry.
    ListOfWindows* registry = ocActivatedWindow::AllWindows;
    ocActivatedWindow::AllWindows = nullptr;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "cleanup");
    new TestWindow(frame);
    new TestWindow(frame);
    EXPECT_EQ(ocActivatedWindow::AllWindows->GetCount(), 2u);
    ocActivatedWindow::ApplicationCleanup();
    EXPECT_EQ(ocActivatedWindow::AllWindows, nullptr);
    // The deleted windows have left their parent's child list, so deleting the frame does not
    // delete them again.
    EXPECT_FALSE(frame->GetChildren().GetCount());
    delete frame;
    ocActivatedWindow::AllWindows = registry;
}

TEST(ActivatedWindow, DocParentFrameIsFoundAmongAncestors)
{
    WindowFixture f;
    EXPECT_EQ(f.window->GetDocParentFrame(), nullptr);
    wxDocManager manager;
    wxDocParentFrame* frame = new wxDocParentFrame(&manager, nullptr, wxID_ANY, "doc");
    wxPanel* panel = new wxPanel(frame);
    TestWindow* window = new TestWindow(panel);
    EXPECT_EQ(window->GetDocParentFrame(), frame);
    // The frame goes before the manager it refers to, which lives on the stack until the test
    // ends.
    delete frame;
}

TEST(Window, ScaleAndCoreDefaults)
{
    WindowFixture f;
    // Setting a scale returns the one it replaces: 1.0 for a fresh window, then 2.0.
    EXPECT_EQ(f.window->SetScale(2.0), 1.0);
    EXPECT_EQ(f.window->SetScale(0.5), 2.0);
    EXPECT_EQ(f.window->GetScale(), 0.5);
    ocWindow* plain = new ocWindow(f.frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10), 0, "plain");
    EXPECT_EQ(plain->GetScroll(), ocPoint(0, 0));
    EXPECT_EQ(plain->DiscardDecorations(nullptr), 0);
    EXPECT_EQ(plain->GetDecorationList(), nullptr);
    EXPECT_FALSE(plain->GetDecorationsDidChange());
}

TEST(Window, ExposedCountsWhatNoShownDialogCovers)
{
    dectest::InitializeCursorsAndPens();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "exposed", wxPoint(0, 0), wxSize(400, 300));
    TestWindow* window = new TestWindow(frame);
    frame->Show();
    window->SetSize(0, 0, 200, 100);
    wxTheApp->Yield();
    EXPECT_EQ(window->Exposed(ocRect(10, 30, 10, 20)), 200);
    // The window is 200 wide, so 10 of the 20 columns lie inside it: 10*10 = 100.
    EXPECT_EQ(window->Exposed(ocRect(190, 210, 0, 10)), 100);
    EXPECT_EQ(window->Exposed(ocRect(300, 310, 0, 10)), 0);

    wxDialog* dialog = new wxDialog(frame, wxID_ANY, "cover", wxDefaultPosition, wxSize(50, 50),
                                    wxBORDER_NONE);
    ocApp::AllDialogsAdd(dialog);
    EXPECT_EQ(window->Exposed(ocRect(10, 30, 10, 20)), 200);  // hidden: covers nothing
    // A dialog is placed in screen coordinates, so the window's point has to be converted.
    dialog->Move(window->ClientToScreen(wxPoint(50, 20)));
    dialog->Show();
    wxTheApp->Yield();
    // The areas below hold only for a dialog at exactly this place and size, so the test stops
    // here if the desktop put it elsewhere.
    ASSERT_EQ(window->ScreenToClient(dialog->GetScreenPosition()), wxPoint(50, 20));
    ASSERT_EQ(dialog->GetSize(), wxSize(50, 50));
    EXPECT_EQ(window->Exposed(ocRect(50, 100, 20, 70)), 0);
    // The dialog covers x from 50 to 100, thus the right half of this 20 by 10 strip.
    EXPECT_EQ(window->Exposed(ocRect(40, 60, 20, 30)), 100);
    EXPECT_EQ(window->Exposed(ocRect(0, 200, 0, 100)), 200 * 100 - 50 * 50);
    ocApp::AllDialogsRemove(dialog);
    dialog->Destroy();
    delete frame;
}
