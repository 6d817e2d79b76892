// The document view: binding a project to the frame, the frame title, the printing records and
// the enabling of the printing commands.
#include "views_fixture.h"

#include "views/ocHistogram.h"
#include "views/ocPanoramaView.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "options/ocPrintout.h"

#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/cmndata.h>
#include <wx/docview.h>
#include <wx/print.h>

#include <memory>

using namespace viewstest;

namespace
{
// Tests here reach the view through the fixture's document, either calling it directly or sending
// it the events that the frame's menus would produce.
class ViewTest : public ViewFixture
{
protected:
    // Looked up afresh on each call and null if the first view is of another type. It needs a live
    // document, so it can't be used once a test has closed the project.
    ocPanoramaView* View() { return dynamic_cast<ocPanoramaView*>(doc->GetFirstView()); }

    bool CommandEnabled(int id)
    {
        wxUpdateUIEvent event(id);
        // Starting from enabled means a false result can only come from a handler that disabled
        // the command; a command that no handler answers reads as enabled.
        event.Enable(true);
        View()->ProcessEvent(event);
        return event.GetEnabled();
    }
};
}  // namespace

TEST_F(ViewTest, BindsTheProjectToTheFrameAndItsToolWindows)
{
    EXPECT_EQ((*frame)->m_Doc, doc);
    EXPECT_EQ((*frame)->m_Histogram->GetDoc(), doc);
    EXPECT_EQ((*frame)->m_ColorTool->GetDoc(), doc);
    EXPECT_EQ(View()->GetFrame(), frame->get());
}

TEST_F(ViewTest, FrameTitleFollowsTheProject)
{
    wxString name;
    doc->GetPrintableName(name);
    const wxString start = app->GetAppDisplayName() + " - " + name;
    // Each line break in the notes becomes " - ", and "\r\n" counts as one break. A trailing break
    // therefore leaves a separator with nothing after it, while empty notes add no separator at
    // all.
    const struct
    {
        const char* notes;
        wxString title;
    } cases[] = {{"", start}, {"A\nB", start + " - A - B"}, {"A\r\n", start + " - A - "}};
    for (const auto& c : cases)
    {
        doc->m_NotesTitle = c.notes;
        View()->OnChangeFilename();
        EXPECT_EQ((*frame)->GetTitle(), c.title) << c.notes;
    }
}

TEST_F(ViewTest, ClosingTheProjectResetsTheFrame)
{
    (*frame)->m_Histogram->Show(true);
    // A modified document would ask about saving when it is closed.
    doc->Modify(false);
    ASSERT_TRUE(octest::Application().m_docManager->CloseDocuments(true));
    EXPECT_EQ((*frame)->m_Doc, nullptr);
    EXPECT_EQ((*frame)->m_Histogram->GetDoc(), nullptr);
    EXPECT_FALSE((*frame)->m_Histogram->IsShown());
    // Closing destroyed the document along with its view, so the fixture must not keep the old
    // pointer.
    doc = nullptr;
}

TEST_F(ViewTest, MarginsBecomeWholeMillimetres)
{
    // Unit 1 scales by 10 and unit 0 by 25.4, then the result is rounded: 0.5 gives 12.7 and so
    // 13, 1.0 gives 25.4 and so 25. Exact halves go to the even neighbour: 12.5 becomes 12, but
    // 13.5 becomes 14.
    const struct
    {
        int unit;
        double margin;
        int millimetres;
    } cases[] = {{1, 1.25, 12}, {1, 1.35, 14}, {0, 0.5, 13}, {0, 1.0, 25}};
    for (const auto& c : cases)
    {
        doc->m_PrintUnits = c.unit;
        doc->m_PrintMarginLeft = doc->m_PrintMarginTop = doc->m_PrintMarginRight = doc->m_PrintMarginBottom = c.margin;
        // A new record for each case, so that no margin can be left over from the case before.
        wxPageSetupDialogData record;
        ocPanoramaView::SetMargins(doc, record);
        EXPECT_EQ(record.GetMarginTopLeft(), wxPoint(c.millimetres, c.millimetres)) << c.margin;
        EXPECT_EQ(record.GetMarginBottomRight(), wxPoint(c.millimetres, c.millimetres)) << c.margin;
    }
}

TEST_F(ViewTest, EachProjectKeepsItsPaperWhileThePrinterIsShared)
{
    wxPageSetupDialogData record;
    // Set once, before either project is loaded: loading must replace paper and orientation but
    // leave this name alone.
    record.GetPrintData().SetPrinterName("shared printer");
    doc->m_PaperId = wxPAPER_A4;
    doc->m_PaperWidth = 210;
    doc->m_PaperHeight = 297;
    doc->m_Landscape = 1;
    ocPanoramaView::LoadPrintSettings(doc, record);
    EXPECT_EQ(record.GetPrintData().GetOrientation(), wxLANDSCAPE);
    EXPECT_EQ(record.GetPrintData().GetPaperId(), wxPAPER_A4);
    EXPECT_EQ(record.GetPaperSize(), wxSize(210, 297));

    ocPanoramaDoc other;
    other.m_PaperId = wxPAPER_LETTER;
    other.m_PaperWidth = 216;
    other.m_PaperHeight = 279;
    other.m_Landscape = 0;
    ocPanoramaView::LoadPrintSettings(&other, record);
    EXPECT_EQ(record.GetPrintData().GetOrientation(), wxPORTRAIT);
    EXPECT_EQ(record.GetPrintData().GetPrinterName(), "shared printer");

    // Only the orientation changes in the shared record, so taking the settings back must turn the
    // project to landscape and leave its Letter paper as it was.
    record.GetPrintData().SetOrientation(wxLANDSCAPE);
    ocPanoramaView::TakePrintSettings(&other, record.GetPrintData());
    EXPECT_EQ(other.m_Landscape, 1);
    EXPECT_EQ(other.m_PaperId, wxPAPER_LETTER);
    EXPECT_EQ(other.m_PaperWidth, 216);
}

TEST_F(ViewTest, PrintoutNeedsACurrentImage)
{
    // No image has been shown yet, so there is nothing to print and the result is null.
    EXPECT_EQ(View()->OnCreatePrintout(), nullptr);
    ocImage* image = MakeImage(doc, 30, 20, Rgb16{0, 0, 0});
    Show(image);
    // The caller owns the printout and has to delete it.
    std::unique_ptr<wxPrintout> printout(View()->OnCreatePrintout());
    ASSERT_NE(printout, nullptr);
    wxString name;
    doc->GetPrintableName(name);
    EXPECT_EQ(printout->GetTitle(), name);
    EXPECT_EQ(static_cast<ocPrintout*>(printout.get())->m_PrintData, nullptr);
}

TEST_F(ViewTest, PrinterProfileIsCachedUntilReset)
{
    ocColorProfile* first = ocPanoramaView::GetPrinterProfile(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ocPanoramaView::GetPrinterProfile(false), first);
    // Passing true replaces the cached profile. The result is compared with the next cached read
    // and not with the earlier pointer, since a new profile could occupy the same address.
    ocColorProfile* again = ocPanoramaView::GetPrinterProfile(true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ocPanoramaView::GetPrinterProfile(false), again);
}

TEST_F(ViewTest, UnappliedChangesDisableThePrintingCommands)
{
    const int commands[] = {ocID_PAGE_LAYOUT, wxID_PRINT_SETUP, wxID_PRINT, wxID_PREVIEW};
    // The commands must be enabled beforehand, or the later check would prove nothing about the
    // dialog.
    for (int id : commands)
        EXPECT_TRUE(CommandEnabled(id)) << id;
    ocLocalizedDialog* dialog = new ocLocalizedDialog;
    dialog->Create(frame->get(), wxID_ANY, "Edited");
    dialog->m_unappliedChanges = true;
    dialog->Show();
    for (int id : commands)
        EXPECT_FALSE(CommandEnabled(id)) << id;
    // Destroying a top-level window is deferred, so the flag is cleared first to keep the
    // lingering dialog from still counting as edited.
    dialog->m_unappliedChanges = false;
    dialog->Destroy();
}

TEST_F(ViewTest, ACancelledPrintKeepsTheSettingsAndThePrinter)
{
    // Printing needs a current image, as no printout is created without one.
    Show(MakeImage(doc, 40, 30, Rgb16{20000, 20000, 20000}));
    doc->m_PaperId = wxPAPER_A3;
    doc->m_PaperWidth = 297;
    doc->m_PaperHeight = 420;
    doc->m_Landscape = 1;
    // Prints through the view with the platform's print dialog answered by `answer`; the
    // printer's profile is marked first, so that a reload shows.
    auto print = [this](int answer) {
        // The mark lives in the cached profile object, so it survives as long as that profile is
        // kept and vanishes when it is loaded again.
        ocPanoramaView::GetPrinterProfile(false)->m_Description = "before";
        const bool interactive = app->IsInteractive();
        app->SetInteractive(true);
        octest::AnswerDialogs dialogs([answer](wxDialog*) { return answer; });
        wxCommandEvent command(wxEVT_MENU, wxID_PRINT);
        View()->ProcessEvent(command);
        app->SetInteractive(interactive);
    };
    print(wxID_CANCEL);
    EXPECT_EQ(wxPrinter::GetLastError(), wxPRINTER_CANCELLED);
    EXPECT_EQ(ocPanoramaView::GetPrinterProfile(false)->m_Description, "before");
    EXPECT_EQ(doc->m_PaperId, wxPAPER_A3);
    EXPECT_EQ(doc->m_Landscape, 1);

    // An accepted print reloads the profile, and the settings taken back from the dialog still
    // match the project's A3 landscape.
    print(wxID_OK);
    EXPECT_NE(ocPanoramaView::GetPrinterProfile(false)->m_Description, "before");
    EXPECT_EQ(doc->m_PaperId, wxPAPER_A3);
    EXPECT_EQ(doc->m_Landscape, 1);
}
