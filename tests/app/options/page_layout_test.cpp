// The page setup dialog on Letter paper at 100 dots per inch, whose platform edges are a quarter
// inch at the left, right and top and 0.56 inch at the bottom: margins turned with the paper,
// converted with the unit, checked against the edges and the room overlap and marks need, and
// stored in the project only on OK.
#include "app/dialogs/tool_driver.h"
#include "support/app/octest_app.h"

#include "options/ocPageFormat.h"
#include "options/ocPageLayout.h"

#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

#include <wx/dcmemory.h>
#include <wx/paper.h>
#include <wx/printdlg.h>

#include <array>

namespace
{
class PageLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In wxWidgets a positive quality is a resolution in dots per inch. At 100, a pixel is a
        // hundredth of an inch, which makes the expected sizes easy to read: 8.5 inches are 850.
        shared.GetPrintData().SetPaperId(wxPAPER_LETTER);
        shared.GetPrintData().SetQuality(100);
        // Clears the flag so that a later IsModified reports what the dialog did and not how the
        // project was set up.
        doc.Modify(false);
    }

    // The four margin fields' values.
    static std::array<double, 4> Margins(ocPageLayout& dialog)
    {
        return {dialog.m_Left, dialog.m_Right, dialog.m_Top, dialog.m_Bottom};
    }
    static void TypeMargins(wxWindow* dialog, const std::array<const char*, 4>& margins)
    {
        // The order left, right, top, bottom is the same as in Margins, so the arrays typed and
        // the arrays read back can be compared by position.
        const int ids[] = {ocPageLayout::ID_LEFT, ocPageLayout::ID_RIGHT, ocPageLayout::ID_TOP, ocPageLayout::ID_BOTTOM};
        for (int i = 0; i < 4; ++i)
            octest::TypeAndEnter(dialog, ids[i], margins[i]);
    }

    // Each test gets its own project and print setup. The dialogs receive pointers to both and are
    // local to the test bodies, so they are gone before these are.
    ocPanoramaDoc doc;
    wxPageSetupDialogData shared;
};

// The two lists run in parallel: answers[i] is the reply to the box whose text becomes texts[i].
struct TipBoxes
{
    std::vector<std::string> texts;
    std::vector<int> answers;
};

// Answers message boxes in turn (then No), recording their texts.
octest::AnswerDialogs Answer(TipBoxes& boxes)
{
    // The handler keeps a reference to boxes, so the caller must declare it before the returned
    // object and let it live longer.
    return octest::AnswerDialogs([&boxes](wxDialog* shown) {
        // Dialogs of other kinds are neither recorded nor given one of the prepared answers, so
        // they can't shift the order.
        if (!dynamic_cast<ocTip*>(shown))
            return static_cast<int>(wxID_NONE);
        ocTip* tip = static_cast<ocTip*>(shown);
        wxString text;
        for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
            text += tip->m_items->Item(i).m_text + " ";
        boxes.texts.push_back(octest::Flat(text.utf8_string()));
        // The text has been added already, so the index of this box is the size less one. With one
        // answer prepared, the first box has n = 0 and gets it; a second has n = 1 and gets No.
        const size_t n = boxes.texts.size() - 1;
        return n < boxes.answers.size() ? boxes.answers[n] : static_cast<int>(wxID_NO);
    });
}
}  // namespace

TEST_F(PageLayoutTest, ThePlatformGivesThePapersUnprintableEdges)
{
    const ocPageFormat format = ocPageFormat::FromPrintData(shared.GetPrintData());
    EXPECT_EQ(format.PaperWidth(), 850);
    EXPECT_EQ(format.PaperHeight(), 1100);
    EXPECT_EQ(format.LeftOffset(), 25);
    EXPECT_EQ(format.TopOffset(), 25);
    // 850 less 25 at each side. The height loses 25 at the top and 56 at the bottom, which leaves
    // 1019.
    EXPECT_EQ(format.PageWidth(), 800);
    EXPECT_EQ(format.PageHeight(), 1100 - 25 - 56);
    // Turned for landscape, the bottom edge goes to the left, as the toolkit's printing turns it.
    wxPrintData landscape = shared.GetPrintData();
    landscape.SetOrientation(wxLANDSCAPE);
    const ocPageFormat turned = ocPageFormat::FromPrintData(landscape);
    EXPECT_EQ(turned.PaperWidth(), 1100);
    EXPECT_EQ(turned.LeftOffset(), 56);
    EXPECT_EQ(turned.TopOffset(), 25);
    // What remains beyond the printable area at the right: 1100 - 1019 - 56 = 25, the edge that
    // was at the top or at the bottom's opposite side before turning.
    EXPECT_EQ(turned.PaperWidth() - turned.PageWidth() - turned.LeftOffset(), 25);
    EXPECT_EQ(turned.PaperHeight() - turned.PageHeight() - turned.TopOffset(), 25);
}

TEST_F(PageLayoutTest, MarginsTurnWithThePaperAndConvertWithTheUnit)
{
    doc.m_PrintMarginLeft = 0.5;
    doc.m_PrintMarginRight = 1;
    doc.m_PrintMarginTop = 0.25;
    doc.m_PrintMarginBottom = 0.75;
    ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
    octest::RunModal(dialog, [&] {
        octest::Select(&dialog, ocPageLayout::ID_LANDSCAPE);
        // In the order left, right, top, bottom: the old top 0.25 is now left, the old bottom 0.75
        // right, the old right 1 top and the old left 0.5 bottom. Four different values make any
        // mix-up visible, and going back to portrait must undo the turn exactly.
        EXPECT_EQ(Margins(dialog), (std::array<double, 4>{0.25, 0.75, 1, 0.5}));
        EXPECT_EQ(dialog.m_PageSetupData.GetPrintData().GetOrientation(), wxLANDSCAPE);
        EXPECT_EQ(octest::Text(&dialog, ocPageLayout::ID_TOP), "1");
        octest::Select(&dialog, ocPageLayout::ID_PORTRAIT);
        EXPECT_EQ(Margins(dialog), (std::array<double, 4>{0.5, 1, 0.25, 0.75}));

        octest::Select(&dialog, ocPageLayout::ID_CM);
        // One inch is 2.54 cm. The number and the field's text are both checked, since the
        // conversion has to reach the two of them.
        EXPECT_DOUBLE_EQ(dialog.m_Right, 2.54);
        EXPECT_EQ(octest::Text(&dialog, ocPageLayout::ID_RIGHT), "2.54");
        octest::Select(&dialog, ocPageLayout::ID_INCHES);
        EXPECT_DOUBLE_EQ(dialog.m_Right, 1);
    });
    // Cancel keeps all of it from the project.
    EXPECT_EQ(doc.m_PrintMarginLeft, 0.5);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PageLayoutTest, OverlapAndMarksMatterOnlyForLayoutsOfSeveralPages)
{
    ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
    octest::RunModal(dialog, [&] {
        EXPECT_FALSE(octest::Enabled(&dialog, ocPageLayout::ID_OVERLAP));
        EXPECT_FALSE(octest::Enabled(&dialog, ocPageLayout::ID_MARKS));
        octest::Select(&dialog, ocPageLayout::ID_FIT_WIDTH);
        EXPECT_TRUE(octest::Enabled(&dialog, ocPageLayout::ID_OVERLAP));
        EXPECT_TRUE(octest::Enabled(&dialog, ocPageLayout::ID_MARKS));
    });
}

// Fit width with marks and no overlap: 0.4 inch beyond the left and right edges, none above or
// below. A left margin of 0.6 inch is too small; No sets it to 0.65 and leaves the others.
TEST_F(PageLayoutTest, MarginsTooSmallAreRepairedOnNoAndStoredOnYes)
{
    // Both replies run from the same start. The project is set anew in each round because the
    // round before has stored its margins and flags there.
    for (int reply : {wxID_NO, wxID_YES})
    {
        doc.m_PrintLayout = 3;
        doc.m_PrintOverlap = false;
        doc.m_PrintRegistrationMarks = true;
        doc.Modify(false);
        TipBoxes boxes;
        boxes.answers = {reply};
        octest::AnswerDialogs answer = Answer(boxes);
        ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
        octest::Interactive interactive;
        bool stayed = false;
        std::array<double, 4> repaired{};
        const int result = octest::RunModal(dialog, [&] {
            // The left margin needs the edge and the marks' room, 0.25 + 0.4 = 0.65, so 0.6 fails
            // while 1 at the right passes. Top and bottom need only the edges, 0.25 and 0.56, so
            // 0.5 and 0.6 pass.
            TypeMargins(&dialog, {"0.6", "1", "0.5", "0.6"});
            octest::Press(&dialog, wxID_OK);
            // After No the dialog is still modal and its margins are already repaired, so a second
            // OK is needed to close it. After Yes the first OK has ended it, and pressing again
            // would be wrong.
            stayed = dialog.IsModal();
            repaired = Margins(dialog);
            if (stayed)
                octest::Press(&dialog, wxID_OK);
        });
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts[0], "One or more margins is outside the printable page or is too small to show overlap "
                                  "and/or registration marks. Continue? \"No\" fixes margins and returns you to the "
                                  "dialog.");
        EXPECT_EQ(result, wxID_OK);
        EXPECT_TRUE(doc.IsModified());
        if (reply == wxID_NO)
        {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(repaired, (std::array<double, 4>{0.65, 1, 0.5, 0.6}));
            // The repaired margins pass without another question.
            EXPECT_EQ(boxes.texts.size(), 1u);
        }
        else
            EXPECT_FALSE(stayed);
        // No stores the repaired 0.65, while Yes stores the 0.6 as typed in spite of the warning.
        EXPECT_DOUBLE_EQ(doc.m_PrintMarginLeft, reply == wxID_NO ? 0.65 : 0.6);
        EXPECT_EQ(doc.m_PrintMarginRight, 1);
    }
}

TEST_F(PageLayoutTest, MarginsOutsideThePrintablePageAloneAskTheShorterQuestion)
{
    // This layout needs no room for overlap or marks, so only the unprintable edges can be at
    // fault and the question doesn't mention the rest.
    doc.m_PrintLayout = 0;
    TipBoxes boxes;
    boxes.answers = {wxID_YES};
    octest::AnswerDialogs answer = Answer(boxes);
    octest::Interactive interactive;
    ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(dialog, [&] { octest::Press(&dialog, wxID_OK); }), wxID_OK);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              "One or more margins is outside the printable page. Continue? \"No\" fixes margins and returns you to "
              "the dialog.");

    // All margins 0 under full size with overlap and marks: the longer question.
    doc.m_PrintLayout = 1;
    // No answers are prepared, so the first question gets No. Only its wording matters here, which
    // is why the result of the dialog isn't checked.
    TipBoxes again;
    octest::AnswerDialogs answerAgain = Answer(again);
    ocPageLayout full(&doc, &shared, nullptr, wxDefaultPosition);
    octest::RunModal(full, [&] { octest::Press(&full, wxID_OK); });
    ASSERT_FALSE(again.texts.empty());
    EXPECT_NE(again.texts[0].find("too small to show overlap and/or registration marks"), std::string::npos);
}

TEST_F(PageLayoutTest, MarginsThatLeaveNoRoomToPrintAreRefusedOnEitherAxis)
{
    // Letter is 8.5 by 11 inches, or 21.59 by 27.94 cm.
    const struct
    {
        // The refused cases include exact fits: 4.25 + 4.25 is the whole 8.5 inches and 6 + 5 the
        // whole 11, which leaves nothing to print on. In centimetres 14 + 14 = 28 exceeds 27.94.
        // The accepted ones stay just below: 8 of 8.5 and 10.5 of 11 inches, and 10 + 11 = 21 of
        // 21.59 cm.
        bool cm;
        std::array<const char*, 4> margins;
        bool refused;
    } cases[] = {
        {false, {"4.5", "4.5", "1", "1"}, true},   {false, {"4.25", "4.25", "1", "1"}, true},
        {false, {"1", "1", "6", "5"}, true},       {true, {"2", "2", "14", "14"}, true},
        {false, {"4", "4", "5", "5.5"}, false},    {true, {"10", "11", "2", "2"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.margins[0]) + " " + c.margins[1] + " " + c.margins[2] + " " + c.margins[3]);
        doc.m_PrintLayout = 0;
        doc.Modify(false);
        TipBoxes boxes;
        boxes.answers = {wxID_OK};
        octest::AnswerDialogs answer = Answer(boxes);
        octest::Interactive interactive;
        ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
        bool stayed = false;
        octest::RunModal(dialog, [&] {
            // The unit is chosen before typing because changing it converts the margins: 10 typed
            // as inches would become 25.4.
            if (c.cm)
                octest::Select(&dialog, ocPageLayout::ID_CM);
            TypeMargins(&dialog, c.margins);
            octest::Press(&dialog, wxID_OK);
            stayed = dialog.IsModal();
            // A refused dialog is still open and has to be ended by the test. Cancel stores
            // nothing, so the project must be unmodified in just these cases.
            if (stayed)
                dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(stayed, c.refused);
        EXPECT_EQ(doc.IsModified(), !c.refused);
        // Accepted margins also clear the unprintable edges, so no box appears and texts can be
        // empty.
        const std::string said = boxes.texts.empty() ? std::string() : boxes.texts[0];
        EXPECT_EQ(said.find("The margins leave no room to print") != std::string::npos, c.refused) << said;
    }
}

TEST_F(PageLayoutTest, OkStoresTheLayoutInTheProjectAndThePaperInTheSharedSetup)
{
    ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
    ASSERT_EQ(octest::RunModal(dialog, [&] {
                  octest::Select(&dialog, ocPageLayout::ID_FULL_SIZE);
                  // Paper and unit come before the margins, since both choices change the values
                  // in the fields. The 3 typed afterwards is what must be stored.
                  octest::Select(&dialog, ocPageLayout::ID_LANDSCAPE);
                  octest::Select(&dialog, ocPageLayout::ID_CM);
                  TypeMargins(&dialog, {"3", "3", "3", "3"});
                  octest::Click(&dialog, ocPageLayout::ID_MARKS, false);
                  octest::Press(&dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(doc.m_PrintLayout, 1);
    EXPECT_EQ(doc.m_Landscape, 1);
    EXPECT_EQ(doc.m_PrintUnits, 1);
    EXPECT_EQ(doc.m_PrintMarginTop, 3);
    EXPECT_FALSE(doc.m_PrintRegistrationMarks);
    // Only the marks were switched off; the overlap keeps the project's value, so the two flags
    // are stored separately.
    EXPECT_TRUE(doc.m_PrintOverlap);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(shared.GetPrintData().GetOrientation(), wxLANDSCAPE);
}

TEST_F(PageLayoutTest, ThePrinterAndPaperDialogMayTurnThePaperButNotTheMargins)
{
    doc.m_PrintMarginLeft = 0.5;
    ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
    // Takes the place of the platform's page setup dialog: it turns the paper in that dialog's
    // data and answers OK, as a user could. Other dialogs get wxID_NONE.
    octest::AnswerDialogs native([](wxDialog* shown) {
        wxPageSetupDialogBase* setup = dynamic_cast<wxPageSetupDialogBase*>(shown);
        if (!setup)
            return static_cast<int>(wxID_NONE);
        // The margins and the orientation are not offered there.
        EXPECT_FALSE(setup->GetPageSetupDialogData().GetEnableMargins());
        setup->GetPageSetupDialogData().GetPrintData().SetOrientation(wxLANDSCAPE);
        return static_cast<int>(wxID_OK);
    });
    octest::RunModal(dialog, [&] {
        octest::Press(&dialog, ocPageLayout::ID_PRINTER);
        EXPECT_EQ(dialog.m_Landscape, 1);
        EXPECT_TRUE(octest::Checked(&dialog, ocPageLayout::ID_LANDSCAPE));
        // Had the margins turned as they do with the landscape button, the left one would now hold
        // the old top margin and not 0.5.
        EXPECT_EQ(dialog.m_Left, 0.5);
    });
}

TEST_F(PageLayoutTest, TheDiagramShowsThePaperScaledIntoItsArea)
{
    ocPageLayout dialog(&doc, &shared, nullptr, wxDefaultPosition);
    wxBitmap area(200, 150, 24);
    wxMemoryDC dc(area);
    // Green is a colour the checks below don't expect from the diagram, so a green pixel is one
    // that DrawDiagram left alone.
    dc.SetBackground(*wxGREEN_BRUSH);
    dc.Clear();
    dialog.DrawDiagram(dc, wxSize(200, 150));
    // wxWidgets wants a bitmap released from its memory DC before it is used elsewhere, here for
    // the conversion to an image.
    dc.SelectObject(wxNullBitmap);
    const wxImage shown = area.ConvertToImage();
    // Letter in 146 pixels of height: 0.1327 of an inch a pixel, so 112 x 146, from (43, 1).
    auto at = [&](int x, int y) { return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)); };
    // The paper's left border is at x = 43, and the pixel just beside it is still background,
    // which fixes the position to the pixel. The third point is the middle of the area, inside the
    // paper.
    EXPECT_EQ(at(43, 50), *wxBLACK);
    EXPECT_EQ(at(42, 50), *wxGREEN);
    EXPECT_EQ(at(100, 75), *wxWHITE);

    // A diagram area of 9 pixels or less shows nothing.
    wxBitmap small(9, 9, 24);
    wxMemoryDC smallDc(small);
    smallDc.SetBackground(*wxGREEN_BRUSH);
    smallDc.Clear();
    dialog.DrawDiagram(smallDc, wxSize(9, 9));
    smallDc.SelectObject(wxNullBitmap);
    const wxImage nothing = small.ConvertToImage();
    // The middle pixel would be covered by even a tiny sheet of paper, so green there means that
    // nothing was drawn.
    EXPECT_EQ(wxColour(nothing.GetRed(4, 4), nothing.GetGreen(4, 4), nothing.GetBlue(4, 4)), *wxGREEN);
}
