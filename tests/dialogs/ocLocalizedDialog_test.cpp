/*
 * Puts a small settings dialog through language changes, data transfer, validation, modal runs and
 * closing, and checks what ocLocalizedDialog does at each step. NumberDialog supplies the
 * controls, and its public members let a test see which value was stored and how often the Enter
 * handler ran. A modal test hands its callback to octest::WhenModal before it calls ShowModal,
 * since ShowModal returns only once the dialog has ended. The translations and the log target are
 * global, so a test that replaces them here puts them back for the tests after it.
 */
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/german_catalog.h"
#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/translation.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
const int kFieldId = 100;
const int kLabelId = 101;

// A settings dialog with one number field (1 to 100) and a label, rebuilt from scratch by every
// language change. Its Enter handler counts and, unless told to, applies and marks clean.
class NumberDialog : public ocLocalizedDialog
{
public:
    // Create must come before CreateControls, because the controls need an existing window as
    // their parent. The virtual call is resolved to this class's own version, as the object is a
    // NumberDialog by then.
    explicit NumberDialog(bool markClean = true) : m_markClean(markClean)
    {
        Create(nullptr, wxID_ANY, "Settings");
        CreateControls();
        // Bound to the dialog and not to the field: Enter is a command event and travels up to the
        // parent, so the binding still works after a language change has replaced the field.
        Bind(wxEVT_TEXT_ENTER, &NumberDialog::OnEnter, this, kFieldId);
    }

    // Runs again on a language change, so it uses the same ids each time and reads its texts
    // through _() at that moment.
    void CreateControls() override
    {
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, kLabelId, _("Settings")));
        // The validator holds a pointer to m_value and moves the number between it and the field.
        // Without wxTE_PROCESS_ENTER a typed Enter would not arrive as wxEVT_TEXT_ENTER.
        sizer->Add(new ocTextCtrl(this, kFieldId, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                  ocNumberValidator(&m_value, ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM, 1, 100,
                                                    nullptr)));
        sizer->Add(new wxButton(this, wxID_OK, "OK"));
        sizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
        // The dialog now owns the sizer; SetSizer also deletes a sizer that was set earlier.
        SetSizer(sizer);
    }

    // An empty question, the default, lets the dialog close without asking.
    wxString ApplyQ() override { return m_question; }

    // Looks the field up on each call, since a pointer kept across a language change would point
    // to a destroyed control.
    ocTextCtrl* Field() { return wxStaticCast(FindWindow(kFieldId), ocTextCtrl); }

    // Starts inside the range 1 to 100, so the untouched dialog passes validation.
    int m_value = 42;
    int m_enters = 0;
    bool m_markClean;
    wxString m_question;

private:
    void OnEnter(wxCommandEvent& event)
    {
        // Counting comes first, so the Enter is recorded whether or not the field is marked clean
        // afterwards.
        ++m_enters;
        if (m_markClean)
            Field()->MarkClean();
        // The event counts as handled here and goes no further.
        event.Skip(false);
    }
};

// Collects what the dialogs log instead of showing it.
class CollectingLog : public wxLog
{
public:
    wxString m_text;

protected:
    // wxLog may put a time stamp in front of the message, so tests search m_text for a part of it.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { m_text += msg + "\n"; }
};
}  // namespace

TEST(LocalizedDialog, LanguageChangeRebuildsControlsAndKeepsValues)
{
    NumberDialog dialog;
    dialog.InitDialog();
    EXPECT_EQ(dialog.Field()->GetValue(), "42");
    // The name belongs to this one control object; a new control under the same id will not have
    // it.
    dialog.Field()->SetName("before the change");
    // Changed in the member alone, while the field still shows 42. Finding 7 later proves that the
    // rebuilt field was filled from the member and not from the old text.
    dialog.m_value = 7;

    octest::SwitchToGerman({{"Settings", "Einstellungen"}});
    ocLocalizedDialog::LoadAllDialogStrings();

    EXPECT_EQ(dialog.m_englishTitle, "Settings");
    EXPECT_EQ(dialog.GetTitle(), "Einstellungen");
    EXPECT_EQ(wxStaticCast(dialog.FindWindow(kLabelId), wxStaticText)->GetLabel(), "Einstellungen");
    EXPECT_NE(dialog.Field()->GetName(), "before the change");  // rebuilt, not relabelled
    EXPECT_EQ(dialog.Field()->GetValue(), "7");
    EXPECT_FALSE(dialog.Field()->IsModified());
    // Takes the German catalog out of use again.
    wxTranslations::Set(nullptr);
}

TEST(LocalizedDialog, RegisteredForItsWholeLife)
{
    // Compared as a mere address after the dialog is gone, never dereferenced.
    wxWindow* address;
    {
        NumberDialog dialog;
        address = &dialog;
        ASSERT_NE(ocApp::AllDialogsGetFirst(), nullptr);
        EXPECT_EQ(ocApp::AllDialogsGetFirst()->GetData(), address);
    }
    // An empty list passes as well: what counts is that no node still points to the destroyed
    // dialog.
    for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
        EXPECT_NE(node->GetData(), address);
}

TEST(LocalizedDialog, UnforcedTransferKeepsARejectedTypedNumber)
{
    NumberDialog dialog;
    // 500 lies above the maximum of 100. The unforced transfer has to leave it for the user to
    // correct, while the forced one overwrites it with m_value, 42.
    dialog.Field()->ChangeValue("500");
    dialog.TransferDataToWindow(false);
    EXPECT_EQ(dialog.Field()->GetValue(), "500");
    dialog.TransferDataToWindow(true);
    EXPECT_EQ(dialog.Field()->GetValue(), "42");
    EXPECT_FALSE(dialog.m_transferring);
}

TEST(LocalizedDialog, FailedTransferIsLoggedAndStops)
{
    NumberDialog dialog;
    int misplaced = 5;
    wxPanel* panel = new wxPanel(&dialog);
    // A number validator works on a text field, so putting it on a plain panel makes the transfer
    // fail.
    panel->SetValidator(ocNumberValidator(&misplaced, 0, nullptr));
    CollectingLog* log = new CollectingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);
    EXPECT_FALSE(dialog.TransferDataToWindow(true));
    // The old target goes back before the collected text is read and the log deleted, so that
    // wxLog is never left with a deleted target.
    wxLog::SetActiveTarget(previous);
    EXPECT_TRUE(log->m_text.Contains("Could not transfer data to window"));
    EXPECT_FALSE(dialog.m_transferring);
    delete log;
}

TEST(LocalizedDialog, ValidationAppliesTypedFieldsFirst)
{
    NumberDialog dialog;
    dialog.TransferDataToWindow(true);
    // ChangeValue sends no text event, yet the field has to count as modified. Validate then sends
    // it one Enter, and OnEnter marks it clean, which is why the second Validate leaves the count
    // at 1.
    dialog.Field()->ChangeValue("60");
    EXPECT_TRUE(dialog.Field()->IsModified());
    EXPECT_TRUE(dialog.Validate());
    EXPECT_EQ(dialog.m_enters, 1);
    EXPECT_FALSE(dialog.Field()->IsModified());

    // An untouched field gets no Enter.
    EXPECT_TRUE(dialog.Validate());
    EXPECT_EQ(dialog.m_enters, 1);
}

// A handler that leaves its field modified must not make validation call itself for ever: the
// field gets one Enter per validation, then the range message ends it.
TEST(LocalizedDialog, SecondValidationPassEnds)
{
    NumberDialog dialog(false);
    dialog.TransferDataToWindow(true);
    dialog.Field()->ChangeValue("500");
    // The range message comes out on stderr in the tests, where it can be captured and searched.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialog.Validate());
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog.m_enters, 1);
    EXPECT_NE(shown.find("Please enter an integer between 1 and 100"), std::string::npos) << shown;

    // The next validation gives the field its Enter again.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialog.Validate());
    // The text is not needed, but the capture has to be ended: googletest allows one stderr
    // capture at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog.m_enters, 2);
}

TEST(LocalizedDialog, ModalRunReportsUnappliedChanges)
{
    NumberDialog dialog;
    bool during = false;
    // Nothing is typed here, so the modal run alone makes the dialog report unapplied changes.
    // Leaving out the dialog itself gives false, as no other one is open, and the flag is down
    // again after the run.
    octest::WhenModal([&](wxDialog* shown) {
        during = ocLocalizedDialog::UnappliedChangesExcept(nullptr);
        EXPECT_FALSE(ocLocalizedDialog::UnappliedChangesExcept(shown));
        octest::Press(shown, wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(during);
    EXPECT_FALSE(dialog.m_unappliedChanges);
    EXPECT_FALSE(ocLocalizedDialog::UnappliedChangesExcept(nullptr));
}

// The toolkit's file chooser is no window of the framework's list, yet it holds the user as the
// program's own dialogs do: what would pop up by itself (a wizard's tip) waits for it too.
TEST(LocalizedDialog, AToolkitFileChooserCountsAsAModalDialogShown)
{
    ocLocalizedDialog::CountModalDialogs();
    wxFileDialog chooser(nullptr, "Import");
    bool during = false;
    // CallAfter queues the callback until an event loop runs, which first happens inside the
    // chooser's ShowModal. The check right below it therefore still sees no modal dialog.
    wxTheApp->CallAfter([&] {
        during = ocLocalizedDialog::ModalDialogShown();
        chooser.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(ocLocalizedDialog::ModalDialogShown());
    EXPECT_EQ(chooser.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(during);
    EXPECT_FALSE(ocLocalizedDialog::ModalDialogShown());
}

TEST(LocalizedDialog, OkValidatesAndTransfers)
{
    NumberDialog dialog;
    octest::WhenModal([&](wxDialog* shown) {
        // The first OK fails on 500, above the maximum of 100, and leaves the dialog modal. The
        // second finds 64, and the run ends with 64 in m_value.
        dialog.Field()->ChangeValue("500");
        testing::internal::CaptureStderr();
        octest::Press(shown, wxID_OK);  // refused: the dialog stays open
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown->IsModal());
        dialog.Field()->ChangeValue("64");
        octest::Press(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.m_value, 64);
}

TEST(LocalizedDialog, ClosingWithUnappliedChangesAsksFirst)
{
    octest::Interactive interactive;
    const struct
    {
        int answer;      // to the question
        int result;      // of the dialog, -1 while it stays open
    } cases[] = {{wxID_YES, wxID_OK}, {wxID_NO, wxID_CANCEL}, {wxID_CANCEL, -1}};
    for (const auto& c : cases)
    {
        NumberDialog dialog;
        dialog.m_question = "Apply the changes?";
        octest::WhenModal([&](wxDialog* shown) {
            // Set up before Close, because Close returns only after the question box has been
            // answered.
            octest::PressWhenModal(c.answer);  // in the question box that Close opens
            shown->Close();
            // After the answer Cancel the dialog is still running, so the test ends it with -1,
            // the result that its table expects for this case.
            if (shown->IsModal())
                shown->EndModal(-1);
        });
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.answer;
    }

    // Without a question, closing acts as Cancel at once.
    NumberDialog quiet;
    octest::WhenModal([](wxDialog* shown) { shown->Close(); });
    EXPECT_EQ(quiet.ShowModal(), wxID_CANCEL);
}

TEST(LocalizedDialog, EnableSizerReachesNestedWindows)
{
    NumberDialog dialog;
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* inner = new wxBoxSizer(wxHORIZONTAL);
    wxCheckBox* a = new wxCheckBox(&dialog, wxID_ANY, "a");
    wxCheckBox* b = new wxCheckBox(&dialog, wxID_ANY, "b");
    outer->Add(a);
    // The spacer is an item without a window, which EnableSizer has to pass over on its way to the
    // nested sizer.
    outer->AddSpacer(5);
    outer->Add(inner);
    inner->Add(b);
    ocLocalizedDialog::EnableSizer(outer, false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(b->IsEnabled());
    ocLocalizedDialog::EnableSizer(outer, true);
    EXPECT_TRUE(b->IsEnabled());
    // The sizer was never given to the dialog, so the test must delete it. The inner sizer goes
    // with it, while the check boxes belong to the dialog.
    delete outer;
}

TEST(LocalizedDialog, SelectedBitmapPaintsTheMaskInTheHighlight)
{
    wxImage image(4, 2);
    image.SetRGB(wxRect(0, 0, 4, 2), 10, 20, 30);
    // Only pixel (0, 0) gets the mask colour, so it must come out in the highlight colour, while
    // its neighbour (1, 0) keeps 10, 20, 30.
    image.SetRGB(0, 0, 255, 0, 255);
    image.SetMaskColour(255, 0, 255);
    const wxImage selected = ocLocalizedDialog::MakeSelectedBitmap(wxBitmap(image)).ConvertToImage();
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    EXPECT_FALSE(selected.HasMask());
    EXPECT_EQ(wxColour(selected.GetRed(0, 0), selected.GetGreen(0, 0), selected.GetBlue(0, 0)), highlight);
    EXPECT_EQ(wxColour(selected.GetRed(1, 0), selected.GetGreen(1, 0), selected.GetBlue(1, 0)), wxColour(10, 20, 30));

    // Without a mask there is nothing to paint, and the colours must come through unchanged.
    wxImage plain(2, 2);
    plain.SetRGB(wxRect(0, 0, 2, 2), 1, 2, 3);
    const wxImage copy = ocLocalizedDialog::MakeSelectedBitmap(wxBitmap(plain)).ConvertToImage();
    EXPECT_EQ(wxColour(copy.GetRed(1, 1), copy.GetGreen(1, 1), copy.GetBlue(1, 1)), wxColour(1, 2, 3));
}

TEST(LocalizedDialog, ModalRunLendsItsDefaultButtonToTheMainFrame)
{
    wxDocManager manager;
    wxDocParentFrame* frame = new wxDocParentFrame(&manager, nullptr, wxID_ANY, "main");
    wxButton* frameDefault = new wxButton(frame, wxID_ANY, "frame");
    // With a default button of its own, the frame shows both halves: the dialog's OK button during
    // the run, and its own again after it.
    frame->SetDefaultItem(frameDefault);
    app->m_mainFrame = frame;
    {
        NumberDialog dialog;
        wxStaticCast(dialog.FindWindow(wxID_OK), wxButton)->SetDefault();
        wxWindow* lent = nullptr;
        octest::WhenModal([&](wxDialog* shown) {
            // Read inside the modal run, since the frame has its own button back once ShowModal
            // returns.
            lent = frame->GetDefaultItem();
            octest::Press(shown, wxID_CANCEL);
        });
        dialog.ShowModal();
        EXPECT_EQ(lent, dialog.FindWindow(wxID_OK));
        EXPECT_EQ(frame->GetDefaultItem(), frameDefault);
    }
    app->DestroyingFrame(frame);
    frame->Destroy();
}

// A dialog answered at once, before it was ever idle, and a second dialog opened before the first
// one's loop has returned (as a timer's tip may be): the first stays closed. Brought back, it would
// take the toolkit's input from the second and answer nothing itself, and the user could not go on.
TEST(LocalizedDialog, AnAnsweredDialogStaysClosedWhileTheNextOneIsOpen)
{
    NumberDialog first;
    bool firstShown = true;
    bool secondAnswered = false;
    octest::WhenModal([&](wxDialog* shown) {
        octest::Press(shown, wxID_CANCEL);
        // Opened within the callback that has just answered the first dialog, so the first one's
        // ShowModal cannot return until the second has ended.
        NumberDialog second;
        wxTimer look;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            firstShown = first.IsShown();
            second.EndModal(wxID_CANCEL);
        });
        // The half second lets the second dialog's loop run for a while, so that anything that
        // would bring the first one back has had time to happen before the timer looks.
        octest::WhenModal([&](wxDialog*) { look.StartOnce(500); });
        secondAnswered = second.ShowModal() == wxID_CANCEL;
    });
    EXPECT_EQ(first.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(secondAnswered);
    EXPECT_FALSE(firstShown);
}
