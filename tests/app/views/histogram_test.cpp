// Histogram counts of known images, before and after correction, and the levels set from them.
#include "views_fixture.h"

#include "views/ocHistogram.h"
#include "views/ocThumbWindow.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocFrame.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "stages/ocColorCorrection.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/splitter.h>

#include <cmath>

using namespace viewstest;

namespace
{
// Turns a fraction of full scale into a 16-bit sample: 0.5 gives 32767.5, which lround takes up to
// 32768. The fraction must lie between 0 and 1, because the cast would wrap a larger result.
unsigned short Level(double fraction)
{
    return static_cast<unsigned short>(std::lround(fraction * 65535));
}

// Works on the frame's own histogram and colour tool instead of building new ones, so that a
// change made through the document, the tool or a button reaches the same histogram the tests
// read.
class HistogramTest : public ViewFixture
{
protected:
    ocHistogram* Histogram() { return (*frame)->m_Histogram; }
    ocColorTool* Tool() { return (*frame)->m_ColorTool; }

    // Shows the image and measures all of it.
    int Measure(ocImage* image)
    {
        // The order matters: the histogram has to be shown before it computes, since it measures
        // nothing while hidden. The preview rectangle spans the full width and height, so the
        // pixel count is width times height. The panel width handed back is also the number of
        // bins per channel.
        Show(image);
        Histogram()->Show(true);
        window->ShowPreviewRect(true);
        window->GetPreviewRect()->SetBounds(ocRect(0, image->m_Width, 0, image->m_Height));
        Histogram()->SetWindow(window);
        Histogram()->ComputeHistogram();
        return Histogram()->GetPanel()->GetClientSize().x;
    }

    bool Enabled(int id)
    {
        // Runs the update handlers now; otherwise IsEnabled would answer with the state left by
        // the last idle time.
        Histogram()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return Histogram()->FindWindow(id)->IsEnabled();
    }
};
}  // namespace

// A sample v falls in bin v * width / 65536, so in a panel 256 wide 32768 lands in bin 128. The
// fullest bin is scaled to 1.0.
TEST_F(HistogramTest, MidGreySixteenBitFallsInTheMiddleBin)
{
    const int width = Measure(MakeImage(doc, 40, 30, Rgb16{32768, 32768, 32768}));
    ASSERT_GT(width, 100);
    EXPECT_TRUE(Histogram()->Has16());
    // Pass 0 is measured without the colour correction and pass 1 with it. Nothing has been
    // corrected here, so both must give the same figures.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(Histogram()->Count(pass), 1200);
        for (int c = 0; c < 3; ++c)
        {
            const double* bins = Histogram()->Bins(pass, c);
            EXPECT_DOUBLE_EQ(bins[32768LL * width / 65536], 1.0);
            EXPECT_DOUBLE_EQ(bins[32768LL * width / 65536 - 1], 0.0);
            // The mean is kept as a fraction of 65535 and is not cut to a whole bin, hence the
            // different divisor and the tiny tolerance.
            EXPECT_NEAR(Histogram()->Mean(pass, c), width * 32768.0 / 65535, 1e-9);
        }
    }
    EXPECT_TRUE(Enabled(ocHistogram::ID_CORRECTED));
    EXPECT_TRUE(Enabled(ocHistogram::ID_SET_GRAY));
}

// An 8-bit level n stands for the 16-bit value n * 256, so in a panel with more than 256 bins some
// bins can never be hit. With 512 bins, level 127 falls in bin 254 and level 128 in bin 256; bin
// 255 gets the average of the two, (0 + 1) / 2 = 0.5.
TEST_F(HistogramTest, EightBitLevelsFillTheGapsBetweenTheirBins)
{
    doc->m_Use45BitPixels = 0;
    ocImage* image = MakeImage(doc, 20, 20, Rgb16{32768, 32768, 32768});
    image->m_Type = "warped";
    const int width = Measure(image);
    EXPECT_FALSE(Histogram()->Has16());
    const long long below = 127LL * 256 * width / 65536, at = 128LL * 256 * width / 65536;
    // Without at least one bin between the two levels the loop below would check nothing.
    ASSERT_GT(at - below, 1);
    const double* bins = Histogram()->Bins(0, 1);
    EXPECT_DOUBLE_EQ(bins[at], 1.0);
    for (long long i = below + 1; i < at; ++i)
        EXPECT_DOUBLE_EQ(bins[i], 0.5) << i;
    EXPECT_DOUBLE_EQ(bins[below], 0.0);
    EXPECT_DOUBLE_EQ(Histogram()->Bins(1, 1)[at], 1.0);
    // Without 16-bit samples there is nothing to choose or set.
    EXPECT_FALSE(Enabled(ocHistogram::ID_CORRECTED));
    EXPECT_FALSE(Enabled(ocHistogram::ID_SET_BLACK));
}

// The dark quarter holds 10 * 40 = 400 pixels and the white part 30 * 40 = 1200. The scale comes
// from the fullest bin apart from the clipped one, so the dark bin stays at 1.0 and the last bin
// rises to 1200 / 400 = 3.0.
TEST_F(HistogramTest, ClippedWhiteDoesNotFlattenTheRest)
{
    const int width = Measure(MakeImage(doc, 40, 40, [](int x, int) {
        return x < 10 ? Rgb16{16384, 16384, 16384} : Rgb16{65535, 65535, 65535};
    }));
    const double* bins = Histogram()->Bins(0, 0);
    EXPECT_DOUBLE_EQ(bins[16384LL * width / 65536], 1.0);
    EXPECT_DOUBLE_EQ(bins[width - 1], 3.0);
}

// The white level is stored as the distance from full scale, 0.9 - 1 = -0.1. Equal channels leave
// balance and colour at zero.
TEST_F(HistogramTest, SetWhiteOnNeutralAreaOnlySetsTheLevel)
{
    Measure(MakeImage(doc, 30, 30, Rgb16{Level(0.9), Level(0.9), Level(0.9)}));
    wxCommandEvent click(wxEVT_BUTTON, ocHistogram::ID_SET_WHITE);
    Histogram()->GetEventHandler()->ProcessEvent(click);
    const ocColorCorrection& c = doc->m_ColorCorrection;
    EXPECT_NEAR(c.m_WhiteLevel, -0.1, 0.001);
    EXPECT_NEAR(c.m_WhiteBalance, 0, 1e-9);
    EXPECT_EQ(c.m_WhiteColor, 0);
    EXPECT_TRUE(Tool()->IsShown());
    EXPECT_TRUE(Tool()->GetColor()->Equals(&c));
}

// The expected black level is the average of the three channels: (0.1 + 0.05 + 0.05) / 3 = 0.0667.
TEST_F(HistogramTest, SetBlackNeutralisesARedCast)
{
    Measure(MakeImage(doc, 30, 30, Rgb16{Level(0.1), Level(0.05), Level(0.05)}));
    const double uncorrectedRed = Histogram()->Mean(0, 0);
    wxCommandEvent click(wxEVT_BUTTON, ocHistogram::ID_SET_BLACK);
    Histogram()->GetEventHandler()->ProcessEvent(click);
    const ocColorCorrection& c = doc->m_ColorCorrection;
    EXPECT_NEAR(c.m_BlackBalance, 0.0667, 0.0005);
    EXPECT_NEAR(c.m_BlackColor, 0, 1e-6);
    EXPECT_NEAR(c.m_BlackLevel, 0.0667, 0.0005);
    // Measured again through the new correction: the red cast is gone from the corrected pass.
    EXPECT_NEAR(Histogram()->Mean(0, 0), uncorrectedRed, 1e-9);
    EXPECT_LT(Histogram()->Mean(1, 0), uncorrectedRed / 4);
    EXPECT_NEAR(Histogram()->Mean(1, 0), Histogram()->Mean(1, 2), 1.0);
}

// The channels start 0.2 of the width apart, red to blue, which is 60 bins of 300. The correction
// has to bring that below half, here 30.
TEST_F(HistogramTest, SetGrayMovesTheMidtonesToNeutral)
{
    Measure(MakeImage(doc, 30, 30, Rgb16{Level(0.35), Level(0.45), Level(0.55)}));
    wxCommandEvent click(wxEVT_BUTTON, ocHistogram::ID_SET_GRAY);
    Histogram()->GetEventHandler()->ProcessEvent(click);
    EXPECT_GT(doc->m_ColorCorrection.m_MidrangeBalance, 0);
    const double spread = std::fabs(Histogram()->Mean(1, 0) - Histogram()->Mean(1, 2));
    EXPECT_LT(spread, 0.5 * std::fabs(Histogram()->Mean(0, 0) - Histogram()->Mean(0, 2)));
}

TEST_F(HistogramTest, DraggingSetsTheLevels)
{
    const int width = Measure(MakeImage(doc, 30, 30, Rgb16{Level(0.5), Level(0.5), Level(0.5)}));
    // Calls the handler directly, with the button state filled in by hand, so that positions
    // outside the panel can be tried without a real pointer.
    auto drag = [this](wxEventType type, int x, bool left, bool right) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.SetLeftDown(left);
        event.SetRightDown(right);
        Histogram()->HandleMouse(event);
    };
    // The left button sets the black level to x / width, held at 0 when the pointer is left of the
    // panel. The right button sets the white level to x / width - 1, held between -1 and 0: the
    // middle gives -0.5.
    drag(wxEVT_LEFT_DOWN, width / 4, true, false);
    EXPECT_NEAR(doc->m_ColorCorrection.m_BlackLevel, 0.25, 0.01);
    drag(wxEVT_MOTION, -30, true, false);
    EXPECT_EQ(doc->m_ColorCorrection.m_BlackLevel, 0);
    // Ends the left drag with no button down before the right button cases begin.
    drag(wxEVT_LEFT_UP, -30, false, false);
    const struct
    {
        int x;
        double white;
    } cases[] = {{width + 40, 0.0}, {-5, -1.0}, {width / 2, -0.5}};
    for (const auto& c : cases)
    {
        drag(wxEVT_RIGHT_DOWN, c.x, false, true);
        EXPECT_NEAR(doc->m_ColorCorrection.m_WhiteLevel, c.white, 0.01) << c.x;
    }
}

TEST_F(HistogramTest, AChangedProjectIsMeasuredAgain)
{
    Measure(MakeImage(doc, 30, 30, Rgb16{Level(0.5), Level(0.5), Level(0.5)}));
    const double before = Histogram()->Mean(1, 0);
    // A correction set without any tool: only the project's change notice reaches the histogram.
    doc->m_ColorCorrection.m_BlackLevel = 0.3;
    // The level was written straight into the field, so Compute has to run before the notice makes
    // the histogram measure with it.
    doc->m_ColorCorrection.Compute();
    doc->Modify(true);
    EXPECT_LT(Histogram()->Mean(1, 0), before - 10);
    EXPECT_NEAR(Histogram()->Mean(0, 0), before, 1e-9) << "the uncorrected pass stays";
}

TEST_F(HistogramTest, FollowsTheColourToolWhileItsSliderIsDragged)
{
    Measure(MakeImage(doc, 30, 30, Rgb16{Level(0.5), Level(0.5), Level(0.5)}));
    Tool()->SetDoc(doc);
    Tool()->Show(true);
    // Clears the modified mark so that the check in the loop can tell whether a drag sets it.
    doc->Modify(false);
    const int id = ocColorTool::GroupId(ColorBlack, ocColorTool::LevelSlider);
    wxSlider* slider = dynamic_cast<wxSlider*>(Tool()->FindWindow(id));
    ASSERT_NE(slider, nullptr);
    double last = Histogram()->Mean(1, 0);
    for (int position : {-20, -40})
    {
        // SetValue moves the slider without sending an event, so the tracking event is sent by
        // hand. The second position must darken the result further, which shows that each step is
        // measured and not just the first.
        slider->SetValue(position);
        wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, id, position, wxHORIZONTAL);
        drag.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(drag);
        ASSERT_FALSE(doc->IsModified()) << "a drag only previews";
        EXPECT_LT(Histogram()->Mean(1, 0), last - 5) << position;
        last = Histogram()->Mean(1, 0);
    }
}

TEST_F(HistogramTest, MeasuresOnlyWhileShown)
{
    ocImage* image = MakeImage(doc, 10, 10, Rgb16{0, 0, 0});
    Show(image);
    Histogram()->Show(false);
    Histogram()->ComputeHistogram();
    // There are no bins at all until something has been measured. The window is known
    // nevertheless, though this test never calls SetWindow.
    EXPECT_EQ(Histogram()->Bins(0, 0), nullptr);
    EXPECT_EQ(Histogram()->GetWindow(), window);
}

TEST_F(HistogramTest, ThumbnailStripMeasuresTheSelectedImagesThumbnails)
{
    // Different sizes and levels keep the two selected images apart in the bins, and the black one
    // would show up in bin 0 if it were counted.
    ocImage* dark = MakeImage(doc, 80, 40, Rgb16{Level(0.3), Level(0.3), Level(0.3)});
    ocImage* light = MakeImage(doc, 60, 60, Rgb16{Level(0.7), Level(0.7), Level(0.7)});
    ocImage* unselected = MakeImage(doc, 50, 50, Rgb16{0, 0, 0});
    ASSERT_TRUE((*frame)->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>((*frame)->m_Splitter->GetWindow2());
    ASSERT_NE(strip, nullptr);
    // The strip makes the thumbnails as it paints; the frame loads them.
    ASSERT_TRUE(Pump([&] {
        strip->Refresh();
        strip->Update();
        Flush();
        for (ocImage* image : {dark, light, unselected})
            if (!image->m_Thumbnail || image->m_Thumbnail->Lazy())
                return false;
        return true;
    }));
    ListOfImages two;
    two.Append(dark);
    two.Append(light);
    strip->SelectImages(&two);
    Histogram()->Show(true);
    Histogram()->SetWindow(strip);
    Histogram()->ComputeHistogram();
    const double darkPixels = dark->m_Thumbnail->m_Width * dark->m_Thumbnail->m_Height;
    const double lightPixels = light->m_Thumbnail->m_Width * light->m_Thumbnail->m_Height;

    const int width = Histogram()->GetPanel()->GetClientSize().x;
    // Resampling may move a level by a unit: the counts are taken from the bins around it.
    auto around = [this, width](int channel, double level) {
        const long long at = Level(level) * static_cast<long long>(width) / 65536;
        double sum = 0;
        for (long long i = at - 2; i <= at + 2; ++i)
            sum += Histogram()->Bins(0, channel)[i];
        return sum;
    };
    // Each peak is measured against the larger thumbnail. If the thumbnails had 3200 and 3600
    // pixels, the dark peak would be 3200 / 3600 = 0.889 and the light one 1.0.
    const double most = std::max(darkPixels, lightPixels);
    EXPECT_TRUE(Histogram()->Has16());
    EXPECT_EQ(Histogram()->Count(0), darkPixels + lightPixels);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_DOUBLE_EQ(around(c, 0.3), darkPixels / most) << c;
        EXPECT_DOUBLE_EQ(around(c, 0.7), lightPixels / most) << c;
        EXPECT_EQ(Histogram()->Bins(0, c)[0], 0.0) << "the unselected black image is not measured";
        const double mean = (0.3 * darkPixels + 0.7 * lightPixels) / (darkPixels + lightPixels);
        EXPECT_NEAR(Histogram()->Mean(0, c), width * mean, 0.05);
    }

    // A selected image whose thumbnail is out of date, or has none, adds nothing.
    dark->m_Thumbnail->OutOfDate(true);
    Histogram()->ComputeHistogramFor(dark);
    EXPECT_EQ(Histogram()->Count(0), lightPixels);
    // The pointer is cleared right after the delete, because the histogram looks at it again in
    // the next calls.
    delete light->m_Thumbnail;
    light->m_Thumbnail = nullptr;
    Histogram()->ComputeHistogramFor(unselected);
    EXPECT_EQ(Histogram()->Count(0), lightPixels) << "an unselected image does not measure again";
    Histogram()->ComputeHistogramFor(light);
    EXPECT_EQ(Histogram()->Count(0), 0);
    // With no pixels counted the mean is plainly 0 and not the result of a division by zero.
    EXPECT_EQ(Histogram()->Mean(0, 0), 0);
}
