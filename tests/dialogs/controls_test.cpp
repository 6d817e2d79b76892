#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/ocColorWell.h"
#include "dialogs/ocContinuousButton.h"
#include "dialogs/ocFileDialog.h"
#include "dialogs/ocTextCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <vector>

namespace
{
struct Page
{
    Page() : frame(new wxFrame(nullptr, wxID_ANY, "page")) {}
    ~Page() { frame->Destroy(); }
    wxFrame* frame;
};

// A well that counts its repaint requests.
class CountingWell : public ocColorWell
{
public:
    using ocColorWell::ocColorWell;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++m_refreshes;
        ocColorWell::Refresh(erase, rect);
    }
    int m_refreshes = 0;
};
}  // namespace

TEST(TextCtrl, ModifiedMeansEditedOrDifferentFromTheCleanValue)
{
    Page page;
    ocTextCtrl* field = new ocTextCtrl(page.frame, wxID_ANY, "typed at creation");
    EXPECT_TRUE(field->IsModified());  // the clean value starts empty
    field->SetValue("12");
    EXPECT_FALSE(field->IsModified());
    field->ChangeValue("13");
    EXPECT_TRUE(field->IsModified());
    field->MarkClean();
    EXPECT_FALSE(field->IsModified());

    // An edit that ends where it began still counts: the native edit flag is set.
    field->SetValue("12");
    field->MarkDirty();
    EXPECT_TRUE(field->IsModified());
    field->DiscardEdits();
    EXPECT_FALSE(field->IsModified());
}

TEST(ColorWell, ColourShowsOnlyWhileEnabled)
{
    Page page;
    CountingWell* well = new CountingWell(page.frame, 7, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER);
    EXPECT_EQ(well->GetBestSize(), wxSize(20, 20));
    EXPECT_EQ(well->GetName(), "colorwell");

    well->SetColor(*wxRED);
    EXPECT_EQ(well->GetBackgroundColour(), *wxRED);
    const int refreshes = well->m_refreshes;
    well->SetColor(wxColour(255, 0, 0));  // the same colour: nothing to repaint
    EXPECT_EQ(well->m_refreshes, refreshes);

    EXPECT_TRUE(well->Enable(false));
    EXPECT_EQ(well->GetBackgroundColour(), wxColour(128, 128, 128));
    well->SetColor(*wxBLUE);
    EXPECT_EQ(well->GetBackgroundColour(), wxColour(128, 128, 128));
    EXPECT_EQ(well->GetColor(), *wxBLUE);
    EXPECT_TRUE(well->Enable(true));
    EXPECT_EQ(well->GetBackgroundColour(), *wxBLUE);
    EXPECT_FALSE(well->Enable(true));
    EXPECT_EQ(well->GetBestSize(), wxSize(20, 20));

    EXPECT_EQ(ocColorWell().GetColor(), wxColour(128, 128, 128));
}

TEST(ColorWell, ClickReachesTheOwnerAsAButtonPress)
{
    Page page;
    ocColorWell* well = new ocColorWell(page.frame, 7);
    int clicks = 0;
    page.frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 7);
        EXPECT_EQ(e.GetEventObject(), well);
        ++clicks;
    });
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetId(7);
    down.SetEventObject(well);
    well->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(clicks, 1);
}

namespace
{
// Records the values a continuous button sends; vetoes after `limit` events when set.
struct SpinRecorder
{
    explicit SpinRecorder(ocContinuousButton* button, size_t limit = 0) : m_limit(limit)
    {
        button->GetParent()->Bind(wxEVT_SPIN, [this, button](wxSpinEvent& e) {
            EXPECT_EQ(e.GetEventObject(), button);
            m_values.push_back(e.GetPosition());
            if (m_limit && m_values.size() >= m_limit)
                e.Veto();
        });
    }
    size_t m_limit;
    std::vector<int> m_values;
};

// One tick of the repeat timer, delivered at once instead of waiting for it.
void Tick(ocContinuousButton* button)
{
    wxTimer timer;
    wxTimerEvent tick(timer);
    tick.SetId(ocContinuousButton::TimerId);
    button->GetEventHandler()->ProcessEvent(tick);
}

// Holds the left mouse button down through the X server for the life of the object.
struct HeldMouse
{
    HeldMouse()
    {
        sim.MouseMove(5, 5);
        sim.MouseDown();
        for (int i = 0; i < 100 && !wxGetMouseState().LeftIsDown(); ++i)
            wxYield();
    }
    ~HeldMouse()
    {
        sim.MouseUp();
        for (int i = 0; i < 100 && wxGetMouseState().LeftIsDown(); ++i)
            wxYield();
    }
    wxUIActionSimulator sim;
};
}  // namespace

TEST(ContinuousButton, DefaultScheduleGrowsItsSteps)
{
    Page page;
    ocContinuousButton* button = new ocContinuousButton(page.frame, 9, "+");
    SpinRecorder spins(button);
    HeldMouse held;
    ASSERT_TRUE(wxGetMouseState().LeftIsDown()) << "the X server did not take the simulated press";

    ASSERT_TRUE(button->StartSchedule(0));
    for (int i = 0; i < 100; ++i)
        Tick(button);
    // 1 at the press, 1 after the pause, then ten each of 1, 2, ... 9, then 10 for as long as held.
    std::vector<int> expected = {1};
    for (int value = 1; value <= 9; ++value)
        expected.insert(expected.end(), 10, value);
    expected.insert(expected.end(), 101 - expected.size(), 10);
    EXPECT_EQ(spins.m_values, expected);
}

TEST(ContinuousButton, OwnRulesSkipEmptyOnesAndRepeatTheLast)
{
    Page page;
    ocContinuousButton* button = new ocContinuousButton(page.frame, 9, "+");
    button->AddRule(5, 300, 2);
    button->AddRule(6, 100, 0);  // passed over
    button->AddRule(7, 100, 1);
    SpinRecorder spins(button);
    HeldMouse held;

    ASSERT_TRUE(button->StartSchedule(0));
    for (int i = 0; i < 4; ++i)
        Tick(button);
    EXPECT_EQ(spins.m_values, (std::vector<int>{5, 5, 7, 7, 7}));

    // Beyond the last rule starts at the last rule.
    spins.m_values.clear();
    ASSERT_TRUE(button->StartSchedule(40));
    EXPECT_EQ(spins.m_values, (std::vector<int>{7}));

    // After a reset the next press runs the default schedule.
    button->ResetRules();
    spins.m_values.clear();
    ASSERT_TRUE(button->StartSchedule(0));
    Tick(button);
    EXPECT_EQ(spins.m_values, (std::vector<int>{1, 1}));
}

TEST(ContinuousButton, VetoOrReleaseEndsTheRun)
{
    Page page;
    ocContinuousButton* button = new ocContinuousButton(page.frame, 9, "+");
    {
        SpinRecorder vetoFirst(button, 1);
        EXPECT_FALSE(button->StartSchedule(0));
        // A vetoed press is not passed on to the native button.
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(down);
        EXPECT_FALSE(down.GetSkipped());
    }

    Page other;
    ocContinuousButton* released = new ocContinuousButton(other.frame, 9, "+");
    SpinRecorder spins(released);
    ASSERT_FALSE(wxGetMouseState().LeftIsDown());
    ASSERT_TRUE(released->StartSchedule(0));
    Tick(released);  // no button held: the run ends without an event
    EXPECT_EQ(spins.m_values, (std::vector<int>{1}));

    // A plain click never reaches the owner.
    bool clicked = false;
    other.frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { clicked = true; });
    wxCommandEvent click(wxEVT_BUTTON, 9);
    click.SetEventObject(released);
    released->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(clicked);
}

TEST(FileDialog, RegisteredAndShownOnlyWhileOpen)
{
    ocFileDialog* dialog = new ocFileDialog(nullptr, "Choose", octest::Root(), "", "*.*", wxFD_OPEN);
    EXPECT_EQ(ocApp::AllDialogsGetFirst()->GetData(), dialog);
    EXPECT_FALSE(dialog->IsShown());
    bool shownDuring = false;
    bool modalDuring = false;
    wxTheApp->CallAfter([&] {
        shownDuring = dialog->IsShown();
        modalDuring = dialog->IsModal();
        dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(shownDuring);
    EXPECT_TRUE(modalDuring);
    EXPECT_FALSE(dialog->IsShown());
    delete dialog;
    for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
        EXPECT_NE(node->GetData(), dialog);
}
