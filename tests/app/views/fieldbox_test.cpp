// The field box on screen: rows and their fields, the three selection styles driven with the
// mouse, Shift, Ctrl and the arrow keys, scrolling past an edge, and what it paints.
#include "ui_driver.h"

#include "views/ocFieldBox.h"

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/timer.h>

#include <vector>

using uitest::Driver;

namespace
{
const int kRow = 20;

// A field box of 200 x 100 client pixels (five rows of 20) in a frame of its own, with the
// selection and double-click events it sends recorded.
class FieldBoxTest : public ::testing::Test
{
protected:
    void Make(long style, int rows)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "fields", wxPoint(50, 50), wxSize(300, 200));
        m_box = new ocFieldBox(m_frame, 4711, wxPoint(0, 0), wxSize(200, 100), style);
        m_box->SetRowHeight(kRow);
        for (int i = 0; i < rows; ++i)
            m_box->Append(wxString::Format("row %d", i));
        m_box->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { m_selected.push_back(e.GetInt()); });
        m_box->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { m_doubled.push_back(e.GetInt()); });
        m_frame->Show();
        uitest::Pump([this] { return m_box->IsShownOnScreen() && m_box->GetClientSize().y == 100; });
        m_box->SetClientSize(200, 100);
        uitest::Pump();
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        uitest::Pump();
    }

    // The middle of a visible row.
    wxPoint RowPoint(int visibleRow) const { return wxPoint(50, visibleRow * kRow + kRow / 2); }
    std::vector<int> Selected() const
    {
        wxArrayInt rows;
        m_box->GetSelections(rows);
        return std::vector<int>(rows.begin(), rows.end());
    }
    int Top() const { return m_box->GetScrollPos(wxVERTICAL); }

    wxFrame* m_frame = nullptr;
    ocFieldBox* m_box = nullptr;
    std::vector<int> m_selected;
    std::vector<int> m_doubled;
};
}  // namespace

TEST_F(FieldBoxTest, SortedAppendPlacesByCaseSensitiveText)
{
    Make(wxLB_SORT, 0);
    EXPECT_EQ(m_box->Append("b"), 0);
    EXPECT_EQ(m_box->Append("a"), 0);
    // An equal text adds nothing and answers its row; upper case sorts before lower case.
    EXPECT_EQ(m_box->Append("b"), 1);
    EXPECT_EQ(m_box->GetCount(), 2u);
    EXPECT_EQ(m_box->Append("B"), 0);
    EXPECT_EQ(m_box->GetString(1), "a");
    EXPECT_EQ(m_box->FindString("A"), wxNOT_FOUND);
    EXPECT_EQ(m_box->FindString("b"), 2);
}

TEST_F(FieldBoxTest, RowOperationsCheckTheirIndices)
{
    Make(0, 3);
    int data = 7;
    m_box->SetClientData(1, &data);
    EXPECT_EQ(m_box->Insert("new", 3), 3);
    EXPECT_EQ(m_box->GetString(3), "new");
    m_box->Delete(9);
    m_box->Delete(-1);
    EXPECT_EQ(m_box->GetCount(), 4u);
    EXPECT_EQ(m_box->GetString(9), "");
    m_box->Delete(0);
    EXPECT_EQ(m_box->GetString(0), "row 1");
    EXPECT_EQ(m_box->GetClientData(0), &data);
    m_box->SetString(0, "renamed");
    EXPECT_EQ(m_box->GetString(0), "renamed");
    m_box->Clear();
    EXPECT_EQ(m_box->GetCount(), 0u);
    EXPECT_EQ(m_box->GetSelection(), wxNOT_FOUND);
}

TEST_F(FieldBoxTest, FieldsShowTextThenBitmapThenDot)
{
    Make(0, 2);
    m_box->SetFieldCount(4);
    m_box->SetFieldString(0, 0, "one");
    // Field 3 of a row holding one field: the two fields before it come as empty ones.
    m_box->SetFieldString(0, 3, "four");
    EXPECT_EQ(m_box->GetFieldString(0, 3), "four");
    EXPECT_EQ(m_box->GetFieldString(0, 1), "");
    EXPECT_EQ(m_box->GetFieldDot(0, 2), wxNullColour);

    wxBitmap picture(8, 8);
    m_box->SetFieldDot(1, 0, *wxRED);
    EXPECT_EQ(m_box->GetFieldDot(1, 0), *wxRED);
    m_box->SetFieldBitmap(1, 0, ocBitmap(picture));
    // The bitmap hides the dot, whose colour stays; a text hides both and empties the bitmap.
    EXPECT_TRUE(m_box->GetFieldBitmap(1, 0).IsOk());
    EXPECT_EQ(m_box->GetFieldDot(1, 0), wxNullColour);
    m_box->SetFieldString(1, 0, "text");
    EXPECT_FALSE(m_box->GetFieldBitmap(1, 0).IsOk());
    m_box->SetFieldString(1, 0, "");
    EXPECT_EQ(m_box->GetFieldDot(1, 0), *wxRED);

    // Invalid rows and fields do nothing; shrinking the count drops the surplus fields.
    m_box->SetFieldString(5, 0, "x");
    m_box->SetFieldString(0, 4, "x");
    EXPECT_EQ(m_box->GetFieldString(0, 4), "");
    m_box->SetFieldCount(1);
    m_box->SetFieldCount(4);
    EXPECT_EQ(m_box->GetFieldString(0, 0), "one");
    EXPECT_EQ(m_box->GetFieldString(0, 3), "");
}

TEST_F(FieldBoxTest, SavedRowsComeBackWithoutClientDataAndShowTheLastSelected)
{
    Make(wxLB_EXTENDED, 12);
    m_box->SetFieldCount(1);
    m_box->SetFieldString(8, 0, "eight");
    m_box->SetClientData(8, this);
    m_box->Select(3, true);
    m_box->Select(8, true);
    ArrayOfFieldBoxItem saved;
    m_box->SaveItems(saved);
    m_box->Delete(8);
    m_box->RestoreItems(saved);
    EXPECT_EQ(m_box->GetCount(), 12u);
    EXPECT_EQ(m_box->GetFieldString(8, 0), "eight");
    EXPECT_EQ(m_box->GetClientData(8), nullptr);
    EXPECT_EQ(Selected(), (std::vector<int>{3, 8}));
    // Row 8 is the last visible row of five.
    EXPECT_EQ(Top(), 4);
}

TEST_F(FieldBoxTest, SelectionOperationsPerStyle)
{
    struct Case
    {
        long style;
        std::vector<int> afterSelect;  // Select(1), Select(3)
    } cases[] = {{0, {3}}, {wxLB_MULTIPLE, {1, 3}}, {wxLB_EXTENDED, {1, 3}}};
    for (const Case& c : cases)
    {
        Make(c.style, 5);
        m_box->Select(1, true);
        m_box->Select(3, true);
        EXPECT_EQ(Selected(), c.afterSelect) << c.style;
        m_box->SetSelection(2);
        EXPECT_EQ(Selected(), std::vector<int>{2}) << c.style;
        m_box->Select(7, true);
        m_box->SetSelection(-1);
        EXPECT_TRUE(Selected().empty()) << c.style;
        TearDown();
    }
    m_frame = nullptr;
}

TEST_F(FieldBoxTest, ExtendedClicksWithShiftAndCtrl)
{
    Make(wxLB_EXTENDED, 5);
    Driver mouse(m_box);
    mouse.Click(RowPoint(1));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    mouse.Click(RowPoint(3), {WXK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    // Ctrl on a selected row deselects only that row.
    mouse.Click(RowPoint(2), {WXK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    mouse.Click(RowPoint(4), {WXK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 4}));
    // A plain click selects only its row; Shift from there extends from it.
    mouse.Click(RowPoint(0));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    mouse.Click(RowPoint(2), {WXK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    // Every release tells the listeners, with the row under the pointer.
    ASSERT_EQ(m_selected.size(), 6u);
    EXPECT_EQ(m_selected.back(), 2);
}

TEST_F(FieldBoxTest, CtrlDragFromASelectedRowDeselectsWhatItPasses)
{
    Make(wxLB_EXTENDED, 5);
    for (int row : {0, 1, 2, 3, 4})
        m_box->Select(row, true);
    Driver mouse(m_box);
    mouse.Drag(RowPoint(1), RowPoint(3), {WXK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 4}));
}

TEST_F(FieldBoxTest, ShiftArrowExtendsFromTheAnchorAfterPlainMoves)
{
    Make(wxLB_EXTENDED, 5);
    Driver keys(m_box);
    keys.Click(RowPoint(1));
    keys.Key(WXK_DOWN);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    keys.Key(WXK_DOWN, {WXK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    // An arrow that changes nothing sends nothing.
    const size_t sent = m_selected.size();
    keys.Key(WXK_UP);
    keys.Key(WXK_UP);
    keys.Key(WXK_UP);
    keys.Key(WXK_UP);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(m_selected.size(), sent + 3);
}

TEST_F(FieldBoxTest, ArrowKeysScrollTheCurrentRowIntoView)
{
    Make(0, 9);
    Driver keys(m_box);
    keys.Click(RowPoint(4));
    keys.Key(WXK_RIGHT);
    keys.Key(WXK_DOWN);
    EXPECT_EQ(Selected(), std::vector<int>{6});
    EXPECT_EQ(Top(), 2);
    m_box->ShowItem(0);
    EXPECT_EQ(Top(), 0);
}

TEST_F(FieldBoxTest, MultipleStyleTogglesOnClickAndIgnoresDrags)
{
    Make(wxLB_MULTIPLE, 5);
    Driver mouse(m_box);
    mouse.Click(RowPoint(1));
    mouse.Click(RowPoint(3));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    mouse.Click(RowPoint(1));
    EXPECT_EQ(Selected(), std::vector<int>{3});
    mouse.Drag(RowPoint(0), RowPoint(4));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));
}

TEST_F(FieldBoxTest, SingleStyleFollowsTheDragAndDoubleClickTells)
{
    Make(0, 5);
    Driver mouse(m_box);
    mouse.Drag(RowPoint(0), RowPoint(3));
    EXPECT_EQ(Selected(), std::vector<int>{3});
    mouse.DoubleClick(RowPoint(2));
    EXPECT_EQ(m_doubled, std::vector<int>{2});
}

TEST_F(FieldBoxTest, PressBelowTheLastRowEndsWithoutCaptureButReleaseTells)
{
    Make(wxLB_EXTENDED, 2);
    m_box->Select(0, true);
    Driver mouse(m_box);
    mouse.Move(RowPoint(3));
    mouse.Down();
    EXPECT_FALSE(m_box->HasCapture());
    mouse.Up();
    ASSERT_EQ(m_selected.size(), 1u);
    EXPECT_EQ(m_selected[0], 3);
}

TEST_F(FieldBoxTest, HoldingAboveTheListScrollsUpAndExtendsTheSelection)
{
    Make(wxLB_EXTENDED, 10);
    m_box->ShowItem(9);
    ASSERT_EQ(Top(), 5);
    Driver mouse(m_box);
    mouse.Move(RowPoint(2));  // row 7
    mouse.Down();
    mouse.Move(wxPoint(50, -15));
    // Ticks of the scroll timer as the running timer delivers them; it may add its own meanwhile.
    wxTimer tick(m_box, ocFieldBox::ID_AUTOSCROLL_TIMER);
    for (int i = 0; i < 3; ++i)
    {
        wxTimerEvent event(tick);
        m_box->GetEventHandler()->ProcessEvent(event);
    }
    mouse.Up();
    const int top = Top();
    EXPECT_LE(top, 2);
    // Every tick selected the row at the top before scrolling one row further up.
    std::vector<int> range;
    for (int row = top + 1; row <= 7; ++row)
        range.push_back(row);
    EXPECT_EQ(Selected(), range);
}

TEST_F(FieldBoxTest, ResizingKeepsTheEndInViewAndOtherwiseGoesToTheTop)
{
    Make(0, 10);
    m_box->SetClientSize(200, 80);
    uitest::Pump([this] { return m_box->GetClientSize().y == 80; });
    m_box->ShowItem(9);
    ASSERT_EQ(Top(), 6);
    m_box->SetClientSize(200, 100);
    uitest::Pump([this] { return m_box->GetClientSize().y == 100; });
    EXPECT_EQ(Top(), 5);
    m_box->ShowItem(3);
    ASSERT_EQ(Top(), 3);
    m_box->SetClientSize(200, 80);
    uitest::Pump([this] { return m_box->GetClientSize().y == 80; });
    EXPECT_EQ(Top(), 0);
}

TEST_F(FieldBoxTest, PaintsSelectionTextAndDotsButNotBackgroundDots)
{
    Make(0, 2);
    m_box->SetFieldCount(2);
    m_box->SetFieldPos(0, 100, -1);
    m_box->SetFieldPos(1, 150, -1);
    m_box->SetBackgroundColour(wxColour(0, 0, 255));
    m_box->SetFieldDot(0, 0, wxColour(255, 0, 0));
    m_box->SetFieldDot(0, 1, wxColour(0, 0, 255));
    // A row's field may hold no dot at all: it paints nothing.
    m_box->SetFieldDot(1, 0, wxNullColour);
    m_box->Select(1, true);
    const wxImage shown = uitest::Shown(m_box);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_EQ(uitest::Pixel(shown, 104, kRow / 2 - 1), wxColour(255, 0, 0));
    EXPECT_EQ(uitest::Pixel(shown, 154, kRow / 2 - 1), window);
    EXPECT_EQ(uitest::Pixel(shown, 190, kRow + 10), highlight);
    EXPECT_EQ(uitest::Pixel(shown, 104, kRow + kRow / 2 - 1), highlight);
    EXPECT_EQ(uitest::Pixel(shown, 190, 3 * kRow), window);
}
