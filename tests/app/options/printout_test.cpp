// The printout on a printer of our own making: the framework's set-up of a printer device (its
// resolution, imageable area and paper) done by hand for a page bitmap, so that the page grid,
// the scales, the tiles with their overlap and the registration marks can be read back exactly;
// and a job of the toolkit's printing exported to a PDF file, where the printed sheet is measured.
#include "app/views/views_fixture.h"
#include "support/app/octest_app.h"

#include "options/ocPrintout.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/gtk/print.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <cmath>
#include <memory>

namespace
{
// A printer of `xDpi` x `yDpi` with paper of `width` x `height` inches and an unprintable edge of
// `edge` inch all round; each page is drawn into a fresh bitmap of the imageable area.
class Printer
{
public:
    Printer(double width, double height, double edge, int xDpi, int yDpi)
        : m_page(static_cast<int>(std::lround((width - 2 * edge) * xDpi)),
                 static_cast<int>(std::lround((height - 2 * edge) * yDpi))),
          m_paper(static_cast<int>(std::lround(-edge * xDpi)), static_cast<int>(std::lround(-edge * yDpi)),
                  static_cast<int>(std::lround(width * xDpi)), static_cast<int>(std::lround(height * yDpi))),
          m_xDpi(xDpi),
          m_yDpi(yDpi)
    {
    }

    void SetUp(ocPrintout& printout)
    {
        printout.SetPPIPrinter(m_xDpi, m_yDpi);
        printout.SetPageSizePixels(m_page.x, m_page.y);
        printout.SetPaperRectPixels(m_paper);
        m_bitmap.Create(m_page.x, m_page.y, 24);
        m_dc.SelectObject(m_bitmap);
        printout.SetDC(&m_dc);
    }

    // Prints `page` on a white sheet and returns what it shows.
    wxImage Print(ocPrintout& printout, int page)
    {
        m_dc.SetBackground(*wxWHITE_BRUSH);
        m_dc.Clear();
        EXPECT_TRUE(printout.OnPrintPage(page)) << page;
        m_dc.SelectObject(wxNullBitmap);
        const wxImage shown = m_bitmap.ConvertToImage();
        m_dc.SelectObject(m_bitmap);
        return shown;
    }

private:
    wxSize m_page;
    wxRect m_paper;
    int m_xDpi;
    int m_yDpi;
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

// The image column a printed pixel shows: its red level is the column modulo 200, its green level
// says which 200 columns (see PrintoutTest::Picture); -1 for paper.
int Column(const wxImage& page, int x, int y)
{
    const unsigned char r = page.GetRed(x, y), g = page.GetGreen(x, y), b = page.GetBlue(x, y);
    if (r == 255 && g == 255 && b == 255)
        return -1;
    return g / 50 * 200 + r;
}

bool Blue(const wxImage& page, int x, int y)
{
    return page.GetBlue(x, y) > 200 && page.GetRed(x, y) < 50 && page.GetGreen(x, y) < 50;
}

class PrintoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.m_Use45BitPixels = 1;
        doc.m_ColorCorrection.Compute();
        // Full size, margins of half an inch at the sides and an inch above and below.
        doc.m_PrintLayout = 1;
        doc.m_PrintUnits = 0;
        doc.m_PrintMarginLeft = doc.m_PrintMarginRight = 0.5;
        doc.m_PrintMarginTop = doc.m_PrintMarginBottom = 1;
        doc.m_PrintOverlap = true;
        doc.m_PrintRegistrationMarks = true;
    }

    void TearDown() override
    {
        // The printouts leave their progress to the application's next idle pass.
        viewstest::Flush();
    }

    // A picture whose pixels name their column, at `dpi` pixels per inch (0: no resolution).
    ocImage* Picture(int width, int height, double dpi)
    {
        ocImage* image = viewstest::MakeImage(&doc, width, height, [](int x, int) {
            return viewstest::Rgb16{static_cast<unsigned short>((x % 200) * 257),
                                     static_cast<unsigned short>(x / 200 * 50 * 257), 0};
        });
        image->m_ResolutionUnits = dpi > 0 ? ResolutionPerInch : ResolutionNone;
        image->m_XResolution = image->m_YResolution = dpi;
        return image;
    }

    // A printout of `image` prepared on `printer`.
    std::unique_ptr<ocPrintout> Prepare(ocImage* image, Printer& printer)
    {
        auto printout = std::make_unique<ocPrintout>(image, "test");
        printer.SetUp(*printout);
        printout->OnPreparePrinting();
        printout->OnBeginDocument(1, 1000);
        return printout;
    }

    ocPanoramaDoc doc;
};

// A one-page job of the toolkit's own printing, exported to a PDF file as a printer would print
// it, with the framework's set-up of the printout: its printer device on the job's context, and
// the whole sheet as the page with the device's origin taken for the sheet's corner.
class ExportJob
{
public:
    ExportJob(ocPrintout& printout, wxPrintOrientation orientation) : m_printout(printout)
    {
        m_data.SetPaperId(wxPAPER_LETTER);
        m_data.SetOrientation(orientation);
        m_data.SetQuality(static_cast<wxPrintQuality>(300));
        m_data.ConvertToNative();
    }

    // Prints to `pdf`; false when the toolkit did not.
    bool Run(const std::string& pdf)
    {
        GtkPrintOperation* operation = gtk_print_operation_new();
        // The page setup the framework gives a job: the settings' paper with its default margins.
        GtkPrintSettings* settings = Native()->GetPrintConfig();
        GtkPageSetup* setup = gtk_page_setup_new();
        gtk_page_setup_set_orientation(setup, gtk_print_settings_get_orientation(settings));
        GtkPaperSize* paper = gtk_print_settings_get_paper_size(settings);
        gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
        gtk_paper_size_free(paper);
        gtk_print_operation_set_default_page_setup(operation, setup);
        gtk_print_operation_set_export_filename(operation, pdf.c_str());
        g_signal_connect(operation, "begin-print", G_CALLBACK(&ExportJob::Begin), this);
        g_signal_connect(operation, "draw-page", G_CALLBACK(&ExportJob::Draw), this);
        const GtkPrintOperationResult result =
            gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, nullptr);
        g_object_unref(setup);
        g_object_unref(operation);
        return result == GTK_PRINT_OPERATION_RESULT_APPLY && m_dc;
    }

private:
    wxGtkPrintNativeData* Native() { return static_cast<wxGtkPrintNativeData*>(m_data.GetNativeData()); }

    static void Begin(GtkPrintOperation* operation, GtkPrintContext* context, ExportJob* job)
    {
        job->Native()->SetPrintContext(context);
        job->m_dc = std::make_unique<wxPrinterDC>(job->m_data);
        ocPrintout& printout = job->m_printout;
        printout.SetPPIPrinter(job->m_dc->GetResolution(), job->m_dc->GetResolution());
        printout.SetDC(job->m_dc.get());
        const wxSize size = job->m_dc->GetSize();
        printout.SetPageSizePixels(size.x, size.y);
        printout.SetPaperRectPixels(wxRect(size));
        printout.OnPreparePrinting();
        gtk_print_operation_set_n_pages(operation, 1);
    }

    static void Draw(GtkPrintOperation*, GtkPrintContext*, int, ExportJob* job)
    {
        job->m_printout.OnBeginDocument(1, 1);
        job->m_dc->StartPage();
        EXPECT_TRUE(job->m_printout.OnPrintPage(1));
        job->m_dc->EndPage();
        job->m_printout.OnEndDocument();
    }

    ocPrintout& m_printout;
    wxPrintData m_data;
    std::unique_ptr<wxPrinterDC> m_dc;
};

// The box, in points from the sheet's corner, of what is printed on the first page of `pdf`.
wxRect PrintedBox(const std::string& pdf)
{
    const std::string page = pdf + ".page";
    EXPECT_EQ(octest::Run({"pdftoppm", "-r", "72", "-png", "-singlefile", pdf, page}), 0);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage shown(page + ".png", wxBITMAP_TYPE_PNG);
    wxRect box;
    for (int y = 0; shown.IsOk() && y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x)
            if (shown.GetBlue(x, y) < 128)
                box.Union(wxRect(x, y, 1, 1));
    return box;
}
}  // namespace

// Letter paper, margins of half an inch, a picture fitted to the page: on the printed sheet the
// picture fills the width between the margins and is centred between the others, the sheet
// turned or not.
TEST_F(PrintoutTest, APrintedPictureLiesWithinTheMarginsOnAnUprightOrTurnedSheet)
{
    doc.m_PrintLayout = 0;
    doc.m_PrintMarginTop = doc.m_PrintMarginBottom = 0.5;
    const struct
    {
        wxPrintOrientation orientation;
        wxRect box;
    } cases[] = {{wxPORTRAIT, wxRect(36, 315, 540, 162)}, {wxLANDSCAPE, wxRect(36, 198, 720, 216)}};
    const std::string folder = octest::MakeTempDir("printout");
    for (const auto& c : cases)
    {
        ocPrintout printout(Picture(1000, 300, 0), "test");
        ExportJob job(printout, c.orientation);
        const std::string pdf = folder + "/" + std::to_string(c.orientation) + ".pdf";
        ASSERT_TRUE(job.Run(pdf)) << c.orientation;
        const wxRect box = PrintedBox(pdf);
        EXPECT_NEAR(box.x, c.box.x, 1) << c.orientation;
        EXPECT_NEAR(box.y, c.box.y, 1) << c.orientation;
        EXPECT_NEAR(box.width, c.box.width, 1) << c.orientation;
        EXPECT_NEAR(box.height, c.box.height, 1) << c.orientation;
    }
}

// Paper 3 x 4 inches at 200 dots per inch with a quarter-inch edge: the printable area is 400 x
// 400 dots from (50, 150) of the imageable area; a picture of 200 pixels per inch prints 1:1.
TEST_F(PrintoutTest, APageIsAddedOnlyWhereTheImageRunsAHundredthOfAnInchPastThePagesBefore)
{
    const struct
    {
        int width;
        int across;
    } cases[] = {{400, 1}, {401, 1}, {402, 2}, {800, 2}, {801, 2}, {802, 3}};
    for (const auto& c : cases)
    {
        Printer printer(3, 4, 0.25, 200, 200);
        std::unique_ptr<ocPrintout> printout = Prepare(Picture(c.width, 100, 200), printer);
        EXPECT_EQ(printout->m_Printable, ocRect(50, 450, 150, 550)) << c.width;
        EXPECT_EQ(printout->m_PagesAcross, c.across) << c.width;
        EXPECT_EQ(printout->m_PagesDown, 1) << c.width;
        int minPage, maxPage, from, to;
        printout->GetPageInfo(&minPage, &maxPage, &from, &to);
        EXPECT_EQ(std::make_tuple(minPage, maxPage, from, to), std::make_tuple(1, c.across, 1, 1)) << c.width;
        // The range asked for ends at the last page.
        EXPECT_EQ(printout->m_PrintImage->m_PrintTo, c.across) << c.width;
        EXPECT_FALSE(printout->HasPage(c.across + 1)) << c.width;
    }
}

TEST_F(PrintoutTest, ScalesFollowTheFitModeAndAUniformEnlargementPrintsTheImageItself)
{
    const struct
    {
        const char* name;
        int fit;
        int width, height;
        double dpi;
        int printerX, printerY;
        double sx, sy;
        bool copied;
    } cases[] = {
        // Full size: 300 pixels per inch on a 600 dots-per-inch printer is twice as many dots.
        {"full size", 1, 100, 50, 300, 600, 600, 2, 2, false},
        {"full size without resolution", 1, 100, 50, 0, 600, 600, 1, 1, false},
        // Fit page on a printer of 200 x 100 dpi (printable 400 x 200 dots): a wide image keeps
        // the width's scale, a tall one the height's.
        {"fit page wide", 0, 800, 100, 0, 200, 100, 0.5, 0.25, true},
        {"fit page tall", 0, 100, 800, 0, 200, 100, 0.5, 0.25, true},
        {"fit height", 2, 100, 100, 0, 200, 200, 4, 4, false},
        {"fit width", 3, 800, 100, 0, 200, 200, 0.5, 0.5, true},
    };
    for (const auto& c : cases)
    {
        doc.m_PrintLayout = c.fit;
        Printer printer(3, 4, 0.25, c.printerX, c.printerY);
        ocImage* image = Picture(c.width, c.height, c.dpi);
        std::unique_ptr<ocPrintout> printout = Prepare(image, printer);
        ocImage* printed = printout->m_PrintImage;
        EXPECT_EQ(printed != image, c.copied) << c.name;
        if (c.copied)
        {
            // Printing resamples once, to the printer's dots, and draws at scale 1.
            EXPECT_NE(dynamic_cast<ocResampledImage*>(printed), nullptr) << c.name;
            EXPECT_EQ(printed->m_Type, "print image") << c.name;
            EXPECT_EQ(printed->m_Width, std::lround(c.width * c.sx)) << c.name;
            EXPECT_EQ(printed->m_Height, std::lround(c.height * c.sy)) << c.name;
            EXPECT_DOUBLE_EQ(printed->m_PrintScale, 1) << c.name;
        }
        else
            EXPECT_DOUBLE_EQ(printed->m_PrintScale, c.sx) << c.name;
    }
}

namespace
{
// A printout whose resampled copy cannot be made.
class CopylessPrintout : public ocPrintout
{
public:
    using ocPrintout::ocPrintout;

protected:
    ocImage* MakePrintCopy(int, int, bool) override { return nullptr; }
};
}  // namespace

// 600 pixels per inch on a 300 dots-per-inch printer is half as many dots: without its resampled
// copy the image itself is drawn at that scale, on the same pages.
TEST_F(PrintoutTest, WithoutItsCopyTheImagePrintsAtTheSameSizeOnTheSamePages)
{
    const struct
    {
        int width, height;
    } cases[] = {{1200, 300}, {2000, 2600}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        ocImage* image = Picture(c.width, c.height, 600);
        Printer copying(3, 4, 0.25, 300, 300);
        std::unique_ptr<ocPrintout> copied = Prepare(image, copying);
        ASSERT_NE(copied->m_PrintImage, image);
        const double width = copied->m_PrintImage->m_Width * copied->m_PrintImage->m_PrintScale;

        Printer printer(3, 4, 0.25, 300, 300);
        CopylessPrintout printout(image, "test");
        printer.SetUp(printout);
        printout.OnPreparePrinting();
        printout.OnBeginDocument(1, 1000);
        EXPECT_EQ(printout.m_PrintImage, image);
        EXPECT_DOUBLE_EQ(image->m_PrintScale, 0.5);
        EXPECT_DOUBLE_EQ(image->m_Width * image->m_PrintScale, width);
        EXPECT_EQ(printout.m_PagesAcross, copied->m_PagesAcross);
        EXPECT_EQ(printout.m_PagesDown, copied->m_PagesDown);
    }
}

// Two pages across with overlap and marks: each page shows 0.2 inch of its neighbour's part, and
// marks 0.3 inch above and below the shared edge.
TEST_F(PrintoutTest, TilesOverlapIntoTheMarginsAndCarryMarksOnTheSharedEdge)
{
    Printer printer(3, 4, 0.25, 200, 200);
    std::unique_ptr<ocPrintout> printout = Prepare(Picture(800, 100, 200), printer);
    ASSERT_EQ(printout->m_PagesAcross, 2);
    ASSERT_EQ(printout->m_PagesDown, 1);
    EXPECT_EQ(printout->m_Clip, ocRect(10, 490, 150, 550));

    // The 100 rows sit in the middle of the printable height: rows 300 to 399 of the page.
    const wxImage first = printer.Print(*printout, 1);
    EXPECT_EQ(printout->m_ImageRect, ocRect(0, 400, -150, 250));
    EXPECT_EQ(Column(first, 60, 350), 10);
    EXPECT_EQ(Column(first, 449, 350), 399);
    EXPECT_EQ(Column(first, 470, 350), 420);  // the neighbour's part, in the margin
    EXPECT_EQ(Column(first, 495, 350), -1);   // beyond the overlap
    EXPECT_EQ(Column(first, 60, 290), -1);
    EXPECT_EQ(Column(first, 60, 300), 10);
    EXPECT_TRUE(Blue(first, 450, 90));
    EXPECT_TRUE(Blue(first, 450, 610));
    EXPECT_TRUE(Blue(first, 430, 70));  // the arms of the X reach 0.1 inch each way
    EXPECT_FALSE(Blue(first, 50, 90));   // no neighbour on the left

    const wxImage second = printer.Print(*printout, 2);
    EXPECT_EQ(Column(second, 15, 350), 365);
    EXPECT_EQ(Column(second, 50, 350), 400);
    EXPECT_EQ(Column(second, 449, 350), 799);
    EXPECT_TRUE(Blue(second, 50, 90));
    EXPECT_FALSE(Blue(second, 450, 90));
}

TEST_F(PrintoutTest, ASinglePageNeitherWidensNorMarks)
{
    Printer printer(3, 4, 0.25, 200, 200);
    std::unique_ptr<ocPrintout> printout = Prepare(Picture(300, 100, 200), printer);
    EXPECT_EQ(printout->m_Clip, printout->m_Printable);
    const wxImage page = printer.Print(*printout, 1);
    int blue = 0;
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x)
            blue += Blue(page, x, y);
    EXPECT_EQ(blue, 0);
    // The narrower image is centred in the page.
    EXPECT_EQ(Column(page, 100, 350), 0);
    EXPECT_EQ(Column(page, 399, 350), 299);
}

TEST_F(PrintoutTest, PagesRunAcrossFirstAndACancelStopsTheJob)
{
    Printer printer(3, 4, 0.25, 200, 200);
    std::unique_ptr<ocPrintout> printout = Prepare(Picture(800, 800, 200), printer);
    ASSERT_EQ(printout->m_PagesAcross, 2);
    ASSERT_EQ(printout->m_PagesDown, 2);
    printer.Print(*printout, 3);
    EXPECT_EQ(printout->m_Column, 0);
    EXPECT_EQ(printout->m_Row, 1);
    EXPECT_FALSE(printout->OnPrintPage(5));

    wxPrinterBase::sm_abortIt = false;
    app->CancelProgress();
    EXPECT_FALSE(printout->OnPrintPage(4));
    EXPECT_TRUE(wxPrinterBase::sm_abortIt);
    app->ResetProgress();
    wxPrinterBase::sm_abortIt = false;
}
