// The decoration and hotspot lists of an image: ordering of the add operations, removal without
// deletion, moving by class, cloning into the image and into windows, and the question asked
// before a window with unapplied settings is left.
#include "decorations/ocCircleDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "decorations/ocWindow.h"
#include "dialogs/ocCompletion.h"
#include "image/ocImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Copies the pointers only, so comparing two results checks order and identity, and ownership does
// not change.
std::vector<ocDecoration*> Entries(const ListOfDecorations& list)
{
    return std::vector<ocDecoration*>(list.begin(), list.end());
}

// A window that keeps what it is given, as the program's image windows do.
class ListWindow : public ocWindow
{
public:
    // The window owns the clones it received. The flag has to be set before Clear, which otherwise
    // drops the nodes and leaks the decorations.
    ~ListWindow() override
    {
        list.DeleteContents(true);
        list.Clear();
    }
    void AddTailDecoration(ocDecoration* d) override { list.Append(d); }
    // Keeps the reported value, so a test can tell a report of true from no report.
    void SetDecorationsDidChange(bool changed) override { didChange = changed; }
    ocCompletion* GetCompletionDialog() override { return dialog; }

    ListOfDecorations list;
    bool didChange = false;
    // Null stands for a window without a settings dialog. The window does not own it; the test's
    // dialog lives on the stack.
    ocCompletion* dialog = nullptr;
};

// Stands in for a settings dialog whose unapplied state the test switches by hand; ApplyQ supplies
// the text to look for in the message.
class PendingDialog : public ocCompletion
{
public:
    bool HasUnappliedChanges() override { return pending; }
    wxString ApplyQ() override { return wxS("Apply the changed settings?"); }
    bool pending = false;
};
} // namespace

// Adding a decoration already in the list moves it instead of entering it twice. A second entry
// would leave two nodes for one object.
TEST(ImageLists, AddOperationsKeepEachDecorationOnceInOrder)
{
    ocImage image;
    auto* a = new ocDecoration(1, 1);
    auto* b = new ocDecoration(2, 2);
    auto* c = new ocDecoration(3, 3);
    image.AddTailDecoration(a);
    image.AddTailDecoration(b);
    image.AddHeadDecoration(c);
    EXPECT_EQ(Entries(image.m_Decorations), (std::vector<ocDecoration*>{c, a, b}));
    // Adding the current head again must change nothing, however often it is done.
    image.AddHeadDecoration(c);
    image.AddHeadDecoration(c);
    EXPECT_EQ(Entries(image.m_Decorations), (std::vector<ocDecoration*>{c, a, b}));
    image.AddTailDecoration(c);
    EXPECT_EQ(Entries(image.m_Decorations), (std::vector<ocDecoration*>{a, b, c}));
    // Moves from the middle: b leaves a, b, c and goes in front, while a and c keep their order.
    image.AddHeadDecoration(b);
    EXPECT_EQ(Entries(image.m_Decorations), (std::vector<ocDecoration*>{b, a, c}));

    // The hotspot list is a list of its own.
    auto* h = new ocDecoration(4, 4);
    image.AddTailHotspot(h);
    image.AddHeadHotspot(h);
    // Three adds through both ends still leave one entry, so the hotspot list follows the same
    // rule.
    image.AddTailHotspot(h);
    EXPECT_EQ(Entries(image.m_Hotspots), std::vector<ocDecoration*>{h});
    // The getters hand out the lists themselves and not copies, so a change through them is a
    // change to the image.
    EXPECT_EQ(image.GetDecorations(), &image.m_Decorations);
    EXPECT_EQ(image.GetHotspots(), &image.m_Hotspots);
}

// After a successful removal the caller owns the object and must delete it; a failed one returns
// false and changes nothing.
TEST(ImageLists, RemovalHandsTheObjectToTheCaller)
{
    ocImage image;
    auto* a = new ocDecoration(1, 1);
    auto* h = new ocDecoration(2, 2);
    image.AddTailDecoration(a);
    image.AddTailHotspot(h);
    // On the stack and never added, so no list may take it over or delete it.
    ocDecoration stranger(5, 5);
    EXPECT_FALSE(image.RemoveDecoration(&stranger));
    // Each removal searches only its own list, so a hotspot is not found among the decorations,
    // nor the reverse.
    EXPECT_FALSE(image.RemoveDecoration(h));
    EXPECT_FALSE(image.RemoveHotspot(a));
    EXPECT_EQ(image.m_Decorations.GetCount(), 1u);
    EXPECT_TRUE(image.RemoveDecoration(a));
    EXPECT_TRUE(image.RemoveHotspot(h));
    EXPECT_TRUE(image.m_Decorations.IsEmpty());
    EXPECT_TRUE(image.m_Hotspots.IsEmpty());
    // Still alive: reading them would fault under the address sanitizer otherwise.
    EXPECT_EQ(a->GetPosition(), ocPoint(1, 1));
    delete a;
    delete h;
}

// Moves the matching entries to the end of the target list; those moved and those left both keep
// their relative order.
TEST(ImageLists, RemovingByClassKeepsBothOrders)
{
    ocImage image;
    auto* rect1 = new ocRectDecoration(0, 0, 5, 5);
    auto* spot1 = new ocSpotDecoration(ocPoint(1, 1));
    // The preview rectangle moves along with the plain one when ocRectDecoration is asked for, so
    // the class test takes in derived classes.
    auto* preview = new ocPreviewRect(2, 2, 6, 6);
    auto* spot2 = new ocSpotDecoration(ocPoint(3, 3));
    auto* circle = new ocCircleDecoration(4, 4, 8, 8);
    for (ocDecoration* d : std::vector<ocDecoration*>{rect1, spot1, preview, spot2, circle})
        image.AddTailDecoration(d);

    ListOfDecorations into;
    // The target becomes owner of what is moved into it, which is why nothing here deletes the
    // decorations one by one.
    into.DeleteContents(true);
    // An entry already present shows that moving appends and does not replace.
    auto* earlier = new ocDecoration(9, 9);
    into.Append(earlier);
    image.RemoveDecorationsInto(wxCLASSINFO(ocRectDecoration), &into);
    EXPECT_EQ(Entries(into), (std::vector<ocDecoration*>{earlier, rect1, preview}));
    EXPECT_EQ(Entries(image.m_Decorations), (std::vector<ocDecoration*>{spot1, spot2, circle}));

    // A null class matches every decoration, so the rest follows in its order.
    image.RemoveDecorationsInto(nullptr, &into);
    EXPECT_EQ(Entries(into), (std::vector<ocDecoration*>{earlier, rect1, preview, spot1, spot2, circle}));
    EXPECT_TRUE(image.m_Decorations.IsEmpty());

    auto* h1 = new ocDecoration(1, 2);
    auto* h2 = new ocRectDecoration(1, 2, 3, 4);
    image.AddTailHotspot(h1);
    image.AddTailHotspot(h2);
    image.RemoveHotspotsInto(&into);
    EXPECT_TRUE(image.m_Hotspots.IsEmpty());
    // Six entries from before plus two hotspots, which are moved whatever their class.
    EXPECT_EQ(into.GetCount(), 8u);
    EXPECT_EQ(into.GetLast()->GetData(), h2);
}

// The source list keeps its own objects and the image gets copies, so each side can delete its
// own. Preview rectangles are left out of the copy.
TEST(ImageLists, SettingListsClonesEverythingButPreviewRectangles)
{
    ocImage image;
    // Present beforehand so that the count of 2 below proves replacement; appending would give 3.
    // The pointer must not be used after the lists are set.
    auto* old = new ocSpotDecoration(ocPoint(7, 7));
    image.AddTailDecoration(old);

    ListOfDecorations from;
    from.DeleteContents(true);
    from.Append(new ocSpotDecoration(ocPoint(1, 1)));
    from.Append(new ocPreviewRect(10, 10, 60, 60));
    from.Append(new ocSpotDecoration(ocPoint(2, 2)));
    image.SetDecorations(&from);
    ASSERT_EQ(image.m_Decorations.GetCount(), 2u);
    const std::vector<ocDecoration*> mine = Entries(image.m_Decorations);
    for (size_t i = 0; i < mine.size(); ++i)
    {
        EXPECT_TRUE(mine[i]->IsKindOf(wxCLASSINFO(ocSpotDecoration)));
        // The copies correspond to source entries 0 and 2, because entry 1 is the preview
        // rectangle that was skipped.
        EXPECT_NE(mine[i], from.Item(i == 0 ? 0 : 2)->GetData());
    }
    EXPECT_EQ(mine[0]->GetSpot(), ocPoint(1, 1));
    EXPECT_EQ(mine[1]->GetSpot(), ocPoint(2, 2));

    image.SetHotspots(&from);
    EXPECT_EQ(image.m_Hotspots.GetCount(), 2u);
    // Null is accepted and empties the list.
    image.SetDecorations(nullptr);
    image.SetHotspots(nullptr);
    EXPECT_TRUE(image.m_Decorations.IsEmpty());
    EXPECT_TRUE(image.m_Hotspots.IsEmpty());
}

// Windows receive clones appended to what they hold, optionally filtered by class, and the image
// keeps its originals.
TEST(ImageLists, WindowsGetClonesAndAChangeReport)
{
    ocImage image;
    auto* spot = new ocSpotDecoration(ocPoint(1, 1));
    auto* rect = new ocRectDecoration(0, 0, 4, 4);
    image.AddTailDecoration(spot);
    image.AddTailDecoration(rect);
    auto* hotspot = new ocRectDecoration(5, 5, 9, 9);
    image.AddTailHotspot(hotspot);

    // The change report comes even when no decoration matches the class, so a window cannot take
    // it as proof that something was added.
    ListWindow none;
    image.Decorate(&none, wxCLASSINFO(ocCircleDecoration));
    EXPECT_TRUE(none.list.IsEmpty());
    EXPECT_TRUE(none.didChange);

    ListWindow spots;
    image.Decorate(&spots, wxCLASSINFO(ocSpotDecoration));
    ASSERT_EQ(spots.list.GetCount(), 1u);
    EXPECT_NE(spots.list.GetFirst()->GetData(), spot);
    EXPECT_EQ(spots.list.GetFirst()->GetData()->GetSpot(), ocPoint(1, 1));

    // Two calls fill one window: spot and rectangle in image order, then the hotspot at index 2.
    ListWindow all;
    image.Decorate(&all, nullptr);
    image.DecorateWithHotspots(&all);
    ASSERT_EQ(all.list.GetCount(), 3u);
    EXPECT_TRUE(all.list.Item(1)->GetData()->IsKindOf(wxCLASSINFO(ocRectDecoration)));
    EXPECT_EQ(all.list.Item(2)->GetData()->GetPosition(), ocPoint(5, 5));
    // A shared pointer here would be deleted by the window's destructor while the image still
    // listed it.
    for (ocDecoration* d : all.list)
        EXPECT_TRUE(d != spot && d != rect && d != hotspot);
    EXPECT_EQ(image.m_Decorations.GetCount(), 2u);
}

// No window, no dialog and a dialog with nothing pending are three separate ways to get wxID_OK
// without a question.
TEST(ImageLists, LeavingAWindowAsksOnlyWhenSettingsArePending)
{
    ocImage image;
    EXPECT_EQ(image.Deactivate(nullptr), wxID_OK);
    ListWindow window;
    EXPECT_EQ(image.Deactivate(&window), wxID_OK);
    PendingDialog dialog;
    window.dialog = &dialog;
    EXPECT_EQ(image.Deactivate(&window), wxID_OK);
    // The test application answers its message boxes itself: the yes/no/cancel style gives OK,
    // which shows that the question was put.
    dialog.pending = true;
    testing::internal::CaptureStderr();
    // The answer is wxID_OK here as well, so it cannot show whether the question was asked; only
    // the captured text can.
    const int answer = image.Deactivate(&window);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_NE(said.find("Apply the changed settings?"), std::string::npos);
}

TEST(ImageLists, BaseFieldOfViewIsNone)
{
    ocImage image;
    // Nonzero values go in first, so the zeros below must have been set by ComputeFOV.
    image.m_HFov = 90;
    image.m_VFovAbove = 30;
    image.m_VFovBelow = 20;
    image.ComputeFOV();
    EXPECT_EQ(image.m_HFov, 0.0);
    EXPECT_EQ(image.m_VFovAbove, 0.0);
    EXPECT_EQ(image.m_VFovBelow, 0.0);
}
