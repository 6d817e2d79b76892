#include "support/octest.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/german_catalog.h"
#include "dialogs/ocCompletion.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/valgen.h>

#include <vector>

namespace
{
const int kAmountId = 100;

// A sharpening-like step panel: one setting ("amount") kept in the document.
class StepPanel : public ocCompletion
{
public:
    StepPanel(wxWindow* parent, ocPanoramaDoc* doc, wxString profile = wxString())
        : ocCompletion(9, "Sharpen", profile)
    {
        // The document is set before any window exists. Create() must precede CreateControls(),
        // whose controls take this panel as their parent.
        SetDoc(doc);
        Create(parent, wxID_ANY, "Sharpen image");
        CreateControls();
    }

    void CreateControls() override
    {
        wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
        // The validator links the field to m_amount: transferring to the window shows 30 as "30",
        // and transferring back parses the text into the integer.
        top->Add(new ocTextCtrl(this, kAmountId, "", wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_amount)));
        top->Add(new wxButton(this, wxID_OK, "OK"));
        top->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
        SetSizer(top);
    }

    void LoadFromDocument(ocPanoramaDoc* doc) override
    {
        // Copied ahead of the base call, so that anything the base does with the panel's values
        // already sees the document's amount.
        m_amount = m_documentAmount;
        ocCompletion::LoadFromDocument(doc);
    }

    void SaveToDocument(ocPanoramaDoc* doc) override
    {
        m_documentAmount = m_amount;
        ocCompletion::SaveToDocument(doc);
    }

    void SaveToProfile(wxString profile) override
    {
        // Once the panel is initialised, the field is read first and a failed transfer skips the
        // write. Before that there is nothing to read, and m_amount is written as it stands.
        // Profile "Profiles/Mine" and tool "Sharpen" give the group "Profiles/Mine/Sharpen".
        if (!m_initialised || TransferDataFromWindow())
            WriteProfileInt(profile + "/" + m_tool, "amount", m_amount);
    }

    void UpdateResultImage() override { ++m_resultUpdates; }

    ocTextCtrl* Amount() { return wxStaticCast(FindWindow(kAmountId), ocTextCtrl); }

    int m_amount = 0;
    int m_documentAmount = 30;  // stands in for the document's setting
    int m_resultUpdates = 0;
};

// An image window that counts preview requests.
class PreviewWindow : public ocActivatedWindow
{
public:
    explicit PreviewWindow(wxWindow* parent)
        : ocActivatedWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "preview")
    {
    }
    void PreviewResultImage() override { ++m_previews; }
    int m_previews = 0;
};

// A real main frame that records the approve and cancel events delivered to it.
class StepPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager = new wxDocManager;
        m_frame = new wxDocParentFrame(m_manager, nullptr, wxID_ANY, "Main", wxPoint(50, 40), wxSize(800, 600));
        m_frame->Bind(ocEVT_OC_APPROVE, &StepPanelTest::Record, this);
        m_frame->Bind(ocEVT_OC_CANCEL, &StepPanelTest::Record, this);
        // The approve and cancel events are posted to the application's main frame, so the
        // recording frame has to take that place.
        app->m_mainFrame = m_frame;
    }

    void TearDown() override
    {
        // Events that a test left queued are dropped first, while the frame they are meant for
        // still exists.
        app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE);
        app->RemoveEventsPostedToFrame(ocEVT_OC_CANCEL);
        app->m_mainFrame = nullptr;
        wxTranslations::Set(nullptr);
        m_frame->Destroy();
        // Destroy() only schedules a top-level window for deletion; the idle pass carries it out.
        // It has to happen before the document manager, which the frame refers to, is deleted.
        app->ProcessIdle();
        delete m_manager;
        wxConfigBase::Get()->DeleteGroup("/Profiles");
    }

    void Record(ocEvent& event) { m_delivered.push_back(event.GetEventType()); }

    // What the frame receives at the next idle pass.
    std::vector<wxEventType> Deliver()
    {
        // Cleared on each call, so the result holds just the events of this idle pass and a second
        // call shows whether anything was sent twice.
        m_delivered.clear();
        wxIdleEvent idle;
        app->ProcessEvent(idle);
        return m_delivered;
    }

    wxDocManager* m_manager = nullptr;
    wxDocParentFrame* m_frame = nullptr;
    std::vector<wxEventType> m_delivered;
    // A member, so it outlives the panels pointing to it, and each test starts with an unmodified
    // document.
    ocPanoramaDoc m_doc;
};

const std::vector<wxEventType> kApprove = {ocEVT_OC_APPROVE};
const std::vector<wxEventType> kCancel = {ocEVT_OC_CANCEL};
}  // namespace

// OK on a modeless panel saves at once but announces it later: the list is empty right after the
// press and holds one approve event after the next idle pass.
TEST_F(StepPanelTest, ModelessOkStoresApprovesLaterAndStaysOpen)
{
    StepPanel* panel = new StepPanel(m_frame, &m_doc);
    panel->Show();
    EXPECT_EQ(panel->Amount()->GetValue(), "30");  // showing starts from the document
    panel->Amount()->SetValue("55");
    panel->m_unappliedChanges = true;

    octest::Press(panel, wxID_OK);
    EXPECT_EQ(panel->m_documentAmount, 55);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_FALSE(panel->m_unappliedChanges);
    EXPECT_TRUE(m_delivered.empty());  // nothing inside the button handler
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetDoc(), &m_doc);

    EXPECT_EQ(Deliver(), kApprove);
    EXPECT_TRUE(Deliver().empty());
    EXPECT_TRUE(panel->IsShown());
    panel->Destroy();
}

// Cancel reloads the document's amount, so 80 goes back to 30, and refreshes the result image
// once. The document must not count as modified.
TEST_F(StepPanelTest, ModelessCancelRevertsUpdatesOnceAndCancelsLater)
{
    StepPanel* panel = new StepPanel(m_frame, &m_doc);
    panel->Show();
    panel->Amount()->SetValue("80");
    panel->m_unappliedChanges = true;

    octest::Press(panel, wxID_CANCEL);
    EXPECT_EQ(panel->Amount()->GetValue(), "30");
    EXPECT_EQ(panel->m_resultUpdates, 1);
    EXPECT_FALSE(panel->m_unappliedChanges);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(Deliver(), kCancel);
    EXPECT_TRUE(panel->IsShown());
    panel->Destroy();
}

// With no document and a profile path there is nothing to revert to. The 7 set beforehand would
// turn into 30 if showing the panel, or Cancel, loaded from the document.
TEST_F(StepPanelTest, PanelEditingAProfileIsNotRevertedAndWritesTheProfile)
{
    StepPanel* panel = new StepPanel(m_frame, nullptr, "Profiles/Mine");
    panel->m_amount = 7;
    panel->Show();
    EXPECT_EQ(panel->Amount()->GetValue(), "7");  // not reverted on showing
    panel->Amount()->SetValue("8");
    octest::Press(panel, wxID_CANCEL);
    EXPECT_EQ(panel->Amount()->GetValue(), "8");
    EXPECT_EQ(panel->m_resultUpdates, 0);

    octest::Press(panel, wxID_OK);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Mine/Sharpen/amount", 0), 8);
    // Both presses came before this single idle pass, so their events arrive together, in the
    // order of the presses.
    EXPECT_EQ(Deliver(), (std::vector<wxEventType>{ocEVT_OC_CANCEL, ocEVT_OC_APPROVE}));
    panel->Destroy();
}

TEST_F(StepPanelTest, ModalOkAndCancelEndTheLoopAndUnbindThePanel)
{
    PreviewWindow* window = new PreviewWindow(m_frame);
    for (int button : {wxID_OK, wxID_CANCEL})
    {
        StepPanel panel(m_frame, &m_doc);
        panel.SetWindow(window);
        panel.PreviewResultImage();
        // Queued before ShowModal(), since that call blocks until the button has been pressed.
        octest::PressWhenModal(button);
        EXPECT_EQ(panel.ShowModal(), button);
        EXPECT_TRUE(panel.m_modal);
        // After the loop the panel has let go of document and window, and ApplyQ() has no question
        // left to ask.
        EXPECT_EQ(panel.GetDoc(), nullptr);
        EXPECT_EQ(panel.GetWindow(), nullptr);
        EXPECT_EQ(panel.ApplyQ(), "");
        EXPECT_TRUE(Deliver().empty());
    }
    EXPECT_EQ(window->m_previews, 2);
    // Set in the OK pass, which runs first; the Cancel pass after it does not take the flag back.
    EXPECT_TRUE(m_doc.IsModified());  // the modal OK stored its settings
}

TEST_F(StepPanelTest, ClosingWithUnappliedChangesAsksTheTranslatedTitleQuestion)
{
    // The question has its own catalog entry with different wording, so a translated title with
    // "?" added would not match.
    octest::SwitchToGerman({{"Trim imported image", "Importiertes Bild beschneiden"},
                            {"Trim imported image?", "Importiertes Bild jetzt beschneiden?"}});
    ocCompletion* panel = new ocCompletion(m_frame, 40, "Trim imported image", "&OK", "&Cancel");
    panel->Show();
    EXPECT_EQ(panel->ApplyQ(), "Importiertes Bild jetzt beschneiden?");
    panel->m_unappliedChanges = true;

    // Unattended, the question's answer is neither Yes nor No: the close is refused.
    testing::internal::CaptureStderr();
    panel->Close();
    const std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find("Importiertes Bild jetzt beschneiden?"), std::string::npos) << asked;
    EXPECT_TRUE(panel->m_unappliedChanges);
    EXPECT_TRUE(Deliver().empty());

    // Without unapplied changes, closing is Cancel.
    panel->m_unappliedChanges = false;
    panel->Close();
    EXPECT_EQ(Deliver(), kCancel);
    panel->Destroy();
}

TEST_F(StepPanelTest, ReadyMadePanelOpensCentredAndRelabelsOnLanguageChange)
{
    // A saved position of (3, 4) under the panel's title must not win over centring on the parent.
    // The tolerance of 1 below allows for halving odd sizes in integers.
    ocProfile::Position.Append(new ProfilePosition{"Trim imported image", 3, 4});
    ocCompletion* panel = new ocCompletion(m_frame, 40, "Trim imported image", "&OK", "&Cancel");
    const wxRect parent = m_frame->GetRect();
    const wxRect rect = panel->GetRect();
    EXPECT_NEAR(rect.x + rect.width / 2, parent.x + parent.width / 2, 1);
    EXPECT_NEAR(rect.y + rect.height / 2, parent.y + parent.height / 2, 1);
    EXPECT_TRUE(panel->m_ownButtons);
    EXPECT_NE(panel->FindWindow(wxID_HELP), nullptr);
    EXPECT_EQ(panel->GetId(), 40);

    octest::SwitchToGerman({{"&OK", "&Anwenden"}, {"&Cancel", "&Verwerfen"}, {"&Help", "&Hilfe"}});
    // Relabels a panel that is already open. Its m_okLabel must stay the English "&OK", the key
    // for looking up the label in whatever language comes next.
    ocLocalizedDialog::LoadAllDialogStrings();
    EXPECT_EQ(panel->FindWindow(wxID_OK)->GetLabel(), "&Anwenden");
    EXPECT_EQ(panel->FindWindow(wxID_CANCEL)->GetLabel(), "&Verwerfen");
    EXPECT_EQ(panel->FindWindow(wxID_HELP)->GetLabel(), "&Hilfe");
    EXPECT_EQ(panel->m_okLabel, "&OK");
    EXPECT_EQ(panel->GetRect().GetTopLeft(), rect.GetTopLeft());
    panel->Destroy();
}
