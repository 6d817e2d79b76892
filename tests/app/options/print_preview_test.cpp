// The print preview: the display's resolution, the sheet drawn at its true size with the imageable
// area placed at the printer's offsets, the page rendered through the printout, the zoom carried
// from one preview to the next and the print factory that makes these previews.
#include "app/views/views_fixture.h"
#include "support/app/octest_app.h"

#include "frame/ocFrame.h"
#include "options/ocPrintPreview.h"
#include "options/ocPrintout.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/paper.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// The preview's own scale set by hand, so that sizes on the canvas do not depend on the display.
class Preview : public ocPrintPreview
{
public:
    using ocPrintPreview::ocPrintPreview;
    void SetScale(float scale) { m_previewScaleX = m_previewScaleY = scale; }
    wxBitmap* Bitmap() { return m_previewBitmap; }
};

// Letter paper at 288 dots per inch.
wxPrintDialogData Letter288()
{
    wxPrintData data;
    data.SetPaperId(wxPAPER_LETTER);
    data.SetQuality(288);
    data.SetOrientation(wxPORTRAIT);
    wxPrintDialogData dialogData(data);
    dialogData.SetFromPage(1);
    dialogData.SetToPage(1);
    return dialogData;
}

// The page number box of the preview's control bar and the page count beside it, as "1 / 2".
wxString PageBoxes(wxPreviewFrame* window)
{
    wxString shown;
    for (wxWindow* child : window->GetControlBar()->GetChildren())
        if (wxTextCtrl* box = dynamic_cast<wxTextCtrl*>(child))
            shown += (shown.empty() ? "" : " ") + box->GetValue();
        else if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
            shown += (shown.empty() ? "" : " ") + text->GetLabel();
    return shown;
}

class PrintPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.m_Use45BitPixels = 1;
        doc.m_ColorCorrection.Compute();
        // Fitted to the height, the square picture runs over two pages across.
        doc.m_PrintLayout = 2;
        image = viewstest::MakeImage(&doc, 100, 100, viewstest::Rgb16{0, 30000, 60000});
    }
    void TearDown() override { viewstest::Flush(); }

    ocPanoramaDoc doc;
    ocImage* image = nullptr;
};
}  // namespace

TEST(PrintPreviewDisplay, ResolutionComesFromTheDisplaysPixelsAndSize)
{
    double h = 0, v = 0;
    ASSERT_EQ(ocPrintPreview::GetDisplayDPI(wxSize(1152, 720), wxSize(406, 254), &h, &v), 0);
    EXPECT_NEAR(h, 72.07, 0.005);
    EXPECT_NEAR(v, 72.0, 0.005);
    EXPECT_EQ(ocPrintPreview::GetDisplayDPI(wxSize(1152, 720), wxSize(0, 0), &h, &v), 1000);
}

TEST_F(PrintPreviewTest, TheSheetIsDrawnAtTrueSizeWithThePageAtTheUnprintableOffsets)
{
    EXPECT_EQ(ocPrintPreview::m_LastZoom, 50);  // the first preview of a run
    wxPrintDialogData data = Letter288();
    Preview* preview = new Preview(new ocPrintout(image, "a"), new ocPrintout(image, "b"), &data);
    EXPECT_EQ(preview->GetZoom(), 50);
    // An 8.5 x 11 inch sheet at 288 dots per inch, with the platform's quarter-inch edge.
    EXPECT_EQ(preview->m_PaperWidth, 2448);
    EXPECT_EQ(preview->m_PaperHeight, 3168);
    EXPECT_EQ(preview->m_LeftOffset, 72);
    EXPECT_EQ(preview->m_TopOffset, 72);

    wxPreviewFrame* window = new wxPreviewFrame(preview, nullptr, "Print preview", wxDefaultPosition, wxSize(500, 600));
    window->Initialize();
    preview->SetScale(0.25);
    EXPECT_DOUBLE_EQ(preview->SheetWidth(), 306);
    EXPECT_DOUBLE_EQ(preview->SheetHeight(), 396);
    wxPreviewCanvas* canvas = preview->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // A canvas smaller than the sheet, so that it scrolls.
    canvas->SetSize(150, 200);
    preview->AdjustScrollbars(canvas);
    // The sheet and its margins, 326 x 416 pixels, scroll in units of 10 pixels, rounded up so
    // that the last few pixels can be scrolled into view too.
    EXPECT_EQ(canvas->GetScrollLines(wxHORIZONTAL), 33);
    EXPECT_EQ(canvas->GetScrollLines(wxVERTICAL), 42);
    int ux = 0, uy = 0;
    canvas->GetScrollPixelsPerUnit(&ux, &uy);
    EXPECT_EQ(wxSize(ux, uy), wxSize(10, 10));

    // The page is rendered through the printout and copied into the sheet 9 pixels (72 dots at
    // 50 % of 0.25) from its left edge.
    ASSERT_TRUE(preview->RenderPage(1));
    ASSERT_NE(preview->Bitmap(), nullptr);
    EXPECT_EQ(preview->Bitmap()->GetWidth(), static_cast<int>((2448 - 2 * 72) * 0.125));
    wxBitmap shown(std::max(canvas->GetClientSize().x, 700), 500, 24);
    {
        wxMemoryDC dc(shown);
        dc.SetBackground(*wxGREY_BRUSH);
        dc.Clear();
        ASSERT_TRUE(preview->PaintPage(canvas, dc));
    }
    const wxImage pixels = shown.ConvertToImage();
    // At 1/8 of the printer's dots the page bitmap starts 9 pixels into the sheet, and the grid of
    // two pages, centred on the 396-pixel image, puts the image 99 pixels into the first page.
    const double sheetLeft = std::max(10.0, (canvas->GetClientSize().x - 306) * 0.5);
    const int image = static_cast<int>(sheetLeft + 9) + 99;
    auto colour = [&](int x) { return wxColour(pixels.GetRed(x, 200), pixels.GetGreen(x, 200), pixels.GetBlue(x, 200)); };
    EXPECT_EQ(colour(static_cast<int>(sheetLeft) + 4), *wxWHITE);
    EXPECT_EQ(colour(image - 2), *wxWHITE);
    const wxColour inside = colour(image + 2);
    EXPECT_TRUE(inside.Red() < 10 && std::abs(inside.Green() - 117) < 5 && std::abs(inside.Blue() - 234) < 5)
        << inside.GetAsString().utf8_string();
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(0), "Page 1 of 2");
    EXPECT_EQ(PageBoxes(window), "1 / 2");
    // Closed as a user closes it: only then does the frame free the window disabler it made.
    window->Close(true);
    viewstest::Flush();
}

TEST_F(PrintPreviewTest, TheZoomLastChosenOpensTheNextPreviewAndTheFactoryMakesOurs)
{
    wxPrintDialogData data = Letter288();
    {
        Preview first(new ocPrintout(image, "a"), nullptr, &data);
        first.SetZoom(75);
    }
    EXPECT_EQ(ocPrintPreview::m_LastZoom, 75);
    wxPrintFactory::SetPrintFactory(new ocPrintFactory);
    {
        wxPrintPreview made(new ocPrintout(image, "a"), new ocPrintout(image, "b"), &data);
        EXPECT_EQ(made.GetZoom(), 75);
    }
    ocPrintPreview::m_LastZoom = 50;
}

TEST_F(PrintPreviewTest, ClosingThePreviewShowsTheMainFrameAgain)
{
    octest::MainFrame main;
    main->Hide();
    wxPrintDialogData data = Letter288();
    delete new Preview(new ocPrintout(image, "a"), nullptr, &data);
    EXPECT_TRUE(main->IsShown());
}
