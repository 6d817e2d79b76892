// The "Trimming properties" dialog against a document: margins trading against the trimmed size,
// the trimming tool through its table, refused values, profiles and Cancel.
#include "dialogs/ocTrimProperties.h"
#include "document/ocPanoramaDoc.h"
#include "tool_driver.h"

namespace
{
typedef ocTrimProperties T;

// Every test starts from a 400 by 300 trimmed size with 10 on each side and trimming tool 2, so
// the results below can be worked out from these numbers.
class TrimProperties : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        m_doc.m_TrimmedWidth = 400;
        m_doc.m_TrimmedHeight = 300;
        m_doc.m_LeftMargin = m_doc.m_RightMargin = m_doc.m_TopMargin = m_doc.m_BottomMargin = 10;
        m_doc.m_TrimmingTool = 2;
        // Clears the modified flag last, so that IsModified() in a test tells only what the dialog
        // did.
        m_doc.Modify(false);
    }

    ocPanoramaDoc m_doc;
};
}  // namespace

// Margins and trimmed size together keep a constant sum in each direction: 10 + 400 + 10 = 420
// across and 10 + 300 + 10 = 320 down. Each margin that is entered takes its change from the size
// or gives it back.
TEST_F(TrimProperties, MarginsTradeAgainstTheTrimmedSize)
{
    T dialog(&m_doc, m_frame, "", wxDefaultPosition);
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_WIDTH), "400");
        EXPECT_EQ(octest::Text(&dialog, T::ID_LEFT_MARGIN), "10");
        EXPECT_TRUE(octest::Checked(&dialog, T::ID_FIXED_SIZE));
        // The left margin grows by 10, so the width falls from 400 to 390; Enter is what makes the
        // dialog recompute.
        octest::TypeAndEnter(&dialog, T::ID_LEFT_MARGIN, "20");
        EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_WIDTH), "390");
        // Dropping the right margin from 10 to 0 gives those 10 back: 420 - 20 - 0 = 400.
        octest::TypeAndEnter(&dialog, T::ID_RIGHT_MARGIN, "0");
        EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_WIDTH), "400");
        // A negative margin is accepted and enlarges the size: 320 - 10 - (-5) = 315.
        octest::TypeAndEnter(&dialog, T::ID_BOTTOM_MARGIN, "-5");
        EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_HEIGHT), "315");
        octest::Select(&dialog, T::ID_CORNERS);
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    // The width is back at its starting value by way of two opposite changes, so the margins
    // checked below are what show that the edits were stored.
    EXPECT_EQ(m_doc.m_TrimmedWidth, 400);
    EXPECT_EQ(m_doc.m_TrimmedHeight, 315);
    EXPECT_EQ(m_doc.m_LeftMargin, 20);
    EXPECT_EQ(m_doc.m_RightMargin, 0);
    EXPECT_EQ(m_doc.m_BottomMargin, -5);
    EXPECT_EQ(m_doc.m_TrimmingTool, 3);
    EXPECT_TRUE(m_doc.IsModified());
}

// Two cases in which a margin must not move the size: a width the user typed, and a width of 0.
// The dialogs are only initialised, not run modally, since nothing here depends on OK.
TEST_F(TrimProperties, AnEnteredOrAutomaticSizeIsLeftAlone)
{
    T dialog(&m_doc, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    octest::TypeAndEnter(&dialog, T::ID_TRIMMED_WIDTH, "500");
    // By the rule of the previous test this would make the width 480 (500 - 20); the typed 500 has
    // to win.
    octest::TypeAndEnter(&dialog, T::ID_LEFT_MARGIN, "30");
    EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_WIDTH), "500");
    EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_HEIGHT), "300");

    // A new initialisation lets margins drive the size again; 0 (automatic) stays 0.
    m_doc.m_TrimmedWidth = 0;
    T automatic(&m_doc, m_frame, "", wxDefaultPosition);
    automatic.InitDialog();
    octest::TypeAndEnter(&automatic, T::ID_LEFT_MARGIN, "30");
    EXPECT_EQ(octest::Text(&automatic, T::ID_TRIMMED_WIDTH), "0");
    // The directions are independent: with the width automatic, the height still follows its
    // margins, and the top margin going from 10 to 30 leaves 300 - 20 = 280.
    octest::TypeAndEnter(&automatic, T::ID_TOP_MARGIN, "30");
    EXPECT_EQ(octest::Text(&automatic, T::ID_TRIMMED_HEIGHT), "280");
}

// A document may hold a tool number that has no radio button. The dialog then shows none of the
// three as chosen, and OK stores 0 in place of the 4 it found.
TEST_F(TrimProperties, ToolsWithoutAButtonAndRefusedMargins)
{
    m_doc.m_TrimmingTool = 4;
    T dialog(&m_doc, m_frame, "", wxDefaultPosition);
    std::string refusal;
    const int answer = octest::RunModal(dialog, [&] {
        for (int id : {T::ID_CORNERS, T::ID_FIXED_SIZE, T::ID_CROPPING_STYLE})
            EXPECT_FALSE(octest::Checked(&dialog, id)) << id;
        // 101 is the first value above the range. It is typed without Enter, so the refusal is
        // looked for when OK is pressed.
        octest::Type(&dialog, T::ID_TOP_MARGIN, "101");
        refusal = octest::Messages([&] { octest::Press(&dialog, wxID_OK); });
        // The refused OK must leave the dialog open, or the correction that follows would have no
        // dialog to go to.
        EXPECT_TRUE(dialog.IsModal());
        // The lower limit itself is valid, so this OK goes through and ends the modal loop.
        octest::Type(&dialog, T::ID_TOP_MARGIN, "-100");
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(refusal, "Please enter an integer between -100 and 100");
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(m_doc.m_TrimmingTool, 0);
    EXPECT_EQ(m_doc.m_TopMargin, -100);
}

// Both kinds of edit, a margin with its recomputed size and a tool choice, stay in the dialog:
// after Cancel the document has its old values and isn't even marked as modified.
TEST_F(TrimProperties, CancelLeavesTheDocument)
{
    T dialog(&m_doc, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  octest::TypeAndEnter(&dialog, T::ID_LEFT_MARGIN, "50");
                  octest::Select(&dialog, T::ID_CROPPING_STYLE);
                  octest::Press(&dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(m_doc.m_LeftMargin, 10);
    EXPECT_EQ(m_doc.m_TrimmingTool, 2);
    EXPECT_FALSE(m_doc.IsModified());
}

// Follows one profile through three users of the same configuration group: a dialog that writes
// it, a dialog that loads it from its combo box, and the document's own reader.
TEST_F(TrimProperties, ProfilesHoldTheSevenKeys)
{
    // Editing a profile: OK writes it (and the document the organizer loaded first).
    T editor(&m_doc, m_frame, "Profiles/Wide", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(editor, [&] {
                  // With a profile path given to the constructor the dialog edits that profile,
                  // and the box for picking one is hidden.
                  EXPECT_FALSE(editor.m_profileCombo->IsShown());
                  octest::TypeAndEnter(&editor, T::ID_TRIMMED_HEIGHT, "250");
                  octest::Select(&editor, T::ID_CROPPING_STYLE);
                  octest::Press(&editor, wxID_OK);
              }),
              wxID_OK);
    const wxString group = "/Profiles/Wide/Trimming properties/";
    wxConfigBase* config = wxConfigBase::Get();
    // The default of -1 differs from every expected value, so a key that was not written can't
    // pass for a stored one.
    EXPECT_EQ(config->ReadLong(group + "trimmed height", -1), 250);
    EXPECT_EQ(config->ReadLong(group + "trimmed width", -1), 400);
    EXPECT_EQ(config->ReadLong(group + "left margin", -1), 10);
    EXPECT_EQ(config->ReadLong(group + "trimming tool", -1), 1);

    // Loading it from the box of a document dialog.
    m_doc.m_TrimmedHeight = 900;
    // The document now disagrees with the profile in height and tool (900 and 3 against 250 and
    // 1), so the values seen after the choice can only have come from the profile.
    m_doc.m_TrimmingTool = 3;
    T dialog(&m_doc, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_TRUE(octest::Checked(&dialog, T::ID_CORNERS));
    octest::Choose(&dialog, ocProfile::ID_PROFILE_COMBO, "Wide");
    EXPECT_EQ(octest::Text(&dialog, T::ID_TRIMMED_HEIGHT), "250");
    EXPECT_TRUE(octest::Checked(&dialog, T::ID_CROPPING_STYLE));

    // The document's own profile reader takes the same group.
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Wide");
    EXPECT_EQ(other.m_TrimmedHeight, 250);
    EXPECT_EQ(other.m_TrimmingTool, 1);
}

// The edge letters are translated under keys with a context prefix, such as "trim~T". Without a
// translation the prefix must not show: the label is plain "T".
TEST_F(TrimProperties, GermanEdgeLabelsAndContextFreeEnglish)
{
    T english(&m_doc, m_frame, "", wxDefaultPosition);
    wxArrayString labels;
    for (wxWindow* child : english.GetChildren())
        labels.Add(child->GetLabel());
    for (const char* edge : {"T", "L", "R", "B"})
        EXPECT_NE(labels.Index(edge), wxNOT_FOUND) << edge;

    // No entry is given for the left edge, so "L" is expected to stay in the German dialog next to
    // the translated "O" and "U".
    octest::SwitchToGerman({{"trim~T", "O"}, {"trim~B", "U"}, {"Trimming tool", "Beschneidewerkzeug"},
                            {"Trimming properties", "Beschneiden"}});
    // A new dialog is built after the switch, because the first one got its labels while English
    // was in force.
    T german(&m_doc, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(german.GetTitle(), "Beschneiden");
    labels.Clear();
    for (wxWindow* child : german.GetChildren())
        labels.Add(child->GetLabel());
    for (const char* label : {"O", "U", "L", "Beschneidewerkzeug"})
        EXPECT_NE(labels.Index(label), wxNOT_FOUND) << label;
}
