/*
 * Checks ocProgress: when an update runs the event loop, how a cancel is kept, how the dialog
 * grows, its step marks and bell, and the locking of other windows. The fixture registers windows
 * through Keep, so that TearDown can destroy them and let the application finish the deletion.
 * Clicks are sent straight to the dialog's event handler and take effect before the next line,
 * without a running event loop.
 */
#include "support/octest.h"

#include "dialogs/ocProgress.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace
{
bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    // The sizes are compared first, so that std::equal never reads past the smaller image. wxImage
    // stores three bytes per pixel, so a 15 by 16 image has 720. Of the masks only their presence
    // is compared.
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + 3 * x.GetWidth() * x.GetHeight(), y.GetData()) &&
           x.HasMask() == y.HasMask();
}

class ProgressDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (wxWindow* w : m_windows)
            w->Destroy();
        // Destroy merely schedules a top-level window for deletion, which is carried out in idle
        // time.
        app->ProcessIdle();
    }

    template <class T>
    T* Keep(T* window)
    {
        m_windows.push_back(window);
        return window;
    }

    ocProgress* Make(int range = 100, bool hasCancel = true)
    {
        return Keep(new ocProgress(range, nullptr, hasCancel));
    }

    // Works for a hidden button too, as the event names the id and does not go through the
    // control.
    static void Click(wxWindow* dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(click);
    }

    // The mark in front of the step named `name`.
    static wxBitmap MarkOf(ocProgress* dialog, size_t step)
    {
        // The sizer holds two items per step with the mark first, so step 2 has its mark at item
        // 4.
        wxWindow* mark = dialog->m_stepsSizer->GetItem(2 * step)->GetWindow();
        return static_cast<wxStaticBitmap*>(mark)->GetBitmap();
    }

    std::vector<wxWindow*> m_windows;
};
}  // namespace

TEST_F(ProgressDialogTest, UpdateYieldsOnlyWhenSomethingChangedAndOnlyWhileLocked)
{
    ocProgress* dialog = Make();
    int ran = 0;
    dialog->Show(true);
    dialog->Update(5, L"task");
    // Runs only when pending events are processed, so the counter shows whether Update let the
    // event loop run. Repeating 5 with no new text leaves it at 0, and going to 6 raises it to 1.
    dialog->CallAfter([&] { ++ran; });
    EXPECT_TRUE(dialog->Update(5, nullptr));
    EXPECT_EQ(ran, 0) << "an unchanged update must not run the event loop";
    EXPECT_TRUE(dialog->Update(6, nullptr));
    EXPECT_EQ(ran, 1);

    dialog->Show(false);
    dialog->CallAfter([&] { ++ran; });
    dialog->Update(7, L"other");
    EXPECT_EQ(ran, 1) << "no yield once the other windows are enabled again";
    // The last callback is still waiting and refers to the local counter, so it has to run before
    // the test returns.
    app->ProcessPendingEvents();
}

TEST_F(ProgressDialogTest, CancelIsRecordedForeverAndKeepsTheDialogOpen)
{
    ocProgress* dialog = Make();
    dialog->Show(true);
    EXPECT_TRUE(dialog->Update(1, L"x"));
    Click(dialog, wxID_CANCEL);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->Update(1, nullptr)) << "even an unchanged update reports it";
    // Hiding and showing the dialog again must not clear the cancel, so even a reused dialog still
    // answers false.
    dialog->Show(false);
    dialog->Show(true);
    EXPECT_FALSE(dialog->Update(2, L"reused"));
}

TEST_F(ProgressDialogTest, WithoutCancelTheHiddenButtonStillTakesEsc)
{
    ocProgress* dialog = Make(100, false);
    EXPECT_FALSE(dialog->m_cancelButton->IsShown());
    // The hidden button keeps the id wxID_CANCEL, and an event with that id is recorded like a
    // visible click.
    Click(dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->Update(3, nullptr));
}

TEST_F(ProgressDialogTest, RangeBelowOneHidesTheGaugeButKeepsValues)
{
    ocProgress* dialog = Make(0);
    EXPECT_FALSE(dialog->m_gauge->IsShown());
    EXPECT_TRUE(dialog->Update(40, L"no gauge"));
    EXPECT_EQ(dialog->m_gauge->GetValue(), 40);
    EXPECT_EQ(Make(250)->m_gauge->GetRange(), 250);
}

TEST_F(ProgressDialogTest, LongerTextWidensShorterTextNeverShrinks)
{
    ocProgress* dialog = Make();
    dialog->Update(0, L"short");
    const wxSize small = dialog->GetSize();
    dialog->Update(0, L"a task text that is far longer than the four hundred pixel gauge of the dialog");
    const wxSize wide = dialog->GetSize();
    EXPECT_GT(wide.x, small.x);
    // The width stays at its largest so far, so the dialog does not jump about as the texts
    // change.
    dialog->Update(0, L"short again");
    EXPECT_EQ(dialog->GetSize(), wide);
    EXPECT_EQ(dialog->m_taskText->GetLabelText(), "short again");
    // GetLabelText drops single ampersands as keyboard marks. Getting "R&D 100%" back, and not "RD
    // 100%", shows that the text was escaped before it was set.
    dialog->Update(0, L"R&D 100%");
    EXPECT_EQ(dialog->m_taskText->GetLabelText(), "R&D 100%") << "texts are shown literally";
}

TEST_F(ProgressDialogTest, StepsAreTickedByExactNameFirstMatchOnly)
{
    ocProgress* dialog = Make();
    for (const char* name : {"Align", "Blend", "Blend", "Save"})
        dialog->AddStep(name);
    dialog->Realize();
    const wxBitmap checked = dialog->GetBitmapResource("icons/checked.xpm");
    const wxBitmap unchecked = dialog->GetBitmapResource("icons/unchecked.xpm");

    // Two steps share this name, at positions 1 and 2, and just the first gets the tick.
    dialog->SetStep("Blend", true);
    EXPECT_TRUE(SamePixels(MarkOf(dialog, 1), checked));
    EXPECT_TRUE(SamePixels(MarkOf(dialog, 2), unchecked));
    // Neither a different case nor an unknown name may change a mark.
    dialog->SetStep("blend", true);
    dialog->SetStep("Missing", true);
    EXPECT_TRUE(SamePixels(MarkOf(dialog, 0), unchecked));
    EXPECT_TRUE(SamePixels(MarkOf(dialog, 3), unchecked));
    dialog->SetStep("Blend", false);
    EXPECT_TRUE(SamePixels(MarkOf(dialog, 1), unchecked));
}

TEST_F(ProgressDialogTest, BellTogglesOnClickAndRemembersTheClick)
{
    ocProgress* dialog = Make();
    const wxBitmap plain = dialog->GetBitmapResource("icons/bell.xpm");
    EXPECT_EQ(plain.GetWidth(), 15);
    EXPECT_EQ(plain.GetHeight(), 16);
    dialog->SetAnnunciator(true);
    EXPECT_TRUE(dialog->GetAnnunciator());
    EXPECT_FALSE(SamePixels(dialog->m_bellButton->GetBitmapLabel(), plain));
    // Switching the bell by program does not count as a click. The two clicks below turn it off
    // and on again, so it ends as it began, but the click is remembered.
    EXPECT_FALSE(dialog->GetAnnunciatorClicked());
    Click(dialog, ocProgress::ID_BELL);
    EXPECT_FALSE(dialog->GetAnnunciator());
    EXPECT_TRUE(SamePixels(dialog->m_bellButton->GetBitmapLabel(), plain));
    Click(dialog, ocProgress::ID_BELL);
    EXPECT_TRUE(dialog->GetAnnunciator());
    EXPECT_TRUE(dialog->GetAnnunciatorClicked());
    EXPECT_FALSE(dialog->GetBitmapResource("icons/other.xpm").IsOk());
}

TEST_F(ProgressDialogTest, ShowLocksOtherWindowsAndHidingUnlocksOnlyThose)
{
    wxFrame* open = Keep(new wxFrame(nullptr, wxID_ANY, "open"));
    wxFrame* locked = Keep(new wxFrame(nullptr, wxID_ANY, "locked"));
    wxFrame* hidden = Keep(new wxFrame(nullptr, wxID_ANY, "hidden"));
    open->Show();
    locked->Show();
    // Disabled before the dialog appears, so it has to stay disabled when the dialog unlocks the
    // windows that it locked itself.
    locked->Disable();
    ocProgress* dialog = Make();

    EXPECT_TRUE(dialog->Show(true));
    EXPECT_FALSE(open->IsEnabled());
    EXPECT_TRUE(hidden->IsEnabled()) << "hidden windows are left alone";
    EXPECT_FALSE(dialog->Show(true)) << "already shown";
    wxFrame* later = Keep(new wxFrame(nullptr, wxID_ANY, "later"));
    later->Show();

    EXPECT_TRUE(dialog->Show(false));
    EXPECT_TRUE(dialog->IsShown()) << "the dialog stays on screen until destroyed";
    EXPECT_TRUE(open->IsEnabled());
    EXPECT_FALSE(locked->IsEnabled());
    EXPECT_TRUE(later->IsEnabled());

    dialog->Show(true);
    EXPECT_FALSE(open->IsEnabled()) << "a reused dialog locks the windows again";
    // Deleted directly instead of through Destroy, so the unlocking can be checked at once. The
    // pointer then has to leave m_windows, or TearDown would destroy the dialog a second time.
    delete dialog;
    m_windows.erase(std::find(m_windows.begin(), m_windows.end(), dialog));
    EXPECT_TRUE(open->IsEnabled()) << "destroying the dialog unlocks them";
}

TEST_F(ProgressDialogTest, CreatedByNameWithDefaults)
{
    // wxWidgets finds the class by its name and uses the default constructor, so the values below
    // are its defaults. Unlike Make, it gives a dialog without Cancel.
    ocProgress* dialog = Keep(dynamic_cast<ocProgress*>(wxCreateDynamicObject("ocProgress")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_range, 100);
    EXPECT_FALSE(dialog->m_hasCancel);
    EXPECT_EQ(dialog->m_gauge->GetRange(), 100);
    EXPECT_EQ(dialog->GetId(), ocProgress::ID_PROGRESS);
    EXPECT_TRUE(dialog->m_taskText->GetLabel().empty());
    EXPECT_EQ(dialog->m_helpId, 62u);
    EXPECT_EQ(Make()->m_helpId, 62u);
}
