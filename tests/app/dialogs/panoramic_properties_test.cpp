// The "Panoramic image properties" dialog: projection and fields of view of images of known shape,
// the geometry that links the angles, the cubic layouts' shape rule, and what OK writes.
#include "dialogs/ocPanoramicProperties.h"
#include "image/ocImage.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"
#include "tool_driver.h"

#include <memory>

namespace
{
// Checks how the panoramic properties dialog links an image's projection, horizontal and vertical
// fields of view and the angles above and below the horizon. MakeImage sets up an image of known
// shape, the dialog reads it, and Angles returns the four fields as shown for comparison with
// values worked out from the pixel size. Entering one angle recomputes the others, while the image
// itself changes on OK. Tests that look at the controls alone call InitDialog without a modal run;
// those that check the written image end with OK.
typedef ocPanoramicProperties P;

class PanoramicProperties : public octest::ToolDialogTest
{
protected:
    // The fixture owns the image and frees it on the next call, so a dialog or a derived image
    // that points to it must not be used after that.
    ocImage* MakeImage(int w, int h, Projection projection, double hfov, double above, double below)
    {
        m_image.reset(new ocImage);
        m_image->m_Width = w;
        m_image->m_Height = h;
        m_image->m_Projection = projection;
        m_image->m_HFov = hfov;
        m_image->m_VFovAbove = above;
        m_image->m_VFovBelow = below;
        return m_image.get();
    }

    // The order is horizontal, vertical, above, below, and the out-of-range test relies on it for
    // its indexes. These are the shown texts, rounded to six significant digits, so exact stored
    // values are checked on the image instead.
    static std::vector<wxString> Angles(P& dialog)
    {
        return {octest::Text(&dialog, P::ID_HFOV), octest::Text(&dialog, P::ID_VFOV),
                octest::Text(&dialog, P::ID_ABOVE), octest::Text(&dialog, P::ID_BELOW)};
    }

    std::unique_ptr<ocImage> m_image;
};
}  // namespace

TEST_F(PanoramicProperties, SwitchingBetweenSphericalAndCylindricalKeepsTheHorizonRow)
{
    // The horizon lies at row 500 of 1000. 2000 columns for 360 degrees make 318.31 pixels per
    // radian, so on a cylinder 500 rows span atan(500 / 318.31) = 57.5184 degrees, twice that in
    // all.
    ocImage* image = MakeImage(2000, 1000, ProjectionSpherical, 360, 90, 90);
    P dialog(image, m_frame);
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_TRUE(octest::Checked(&dialog, P::ID_PANORAMIC));
        EXPECT_TRUE(octest::Checked(&dialog, P::ID_SPHERICAL));
        EXPECT_TRUE(octest::Checked(&dialog, P::ID_SYMMETRIC));
        EXPECT_TRUE(octest::Enabled(&dialog, P::ID_VFOV));
        EXPECT_FALSE(octest::Enabled(&dialog, P::ID_ABOVE));
        octest::Select(&dialog, P::ID_CYLINDRICAL);
        EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"360", "115.037", "57.5184", "57.5184"}));
        // Switching back gives 500 * 360 / 2000 = 90 again. The row of the horizon is what stays
        // fixed, not the angle.
        octest::Select(&dialog, P::ID_SPHERICAL);
        EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"360", "180", "90", "90"}));
        octest::Select(&dialog, P::ID_CYLINDRICAL);
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(image->m_Projection, ProjectionCylindrical);
    // The image gets the unrounded angle, hence the tolerance against the six digits shown.
    EXPECT_NEAR(image->m_VFovAbove, 57.5184, 1e-4);
    EXPECT_DOUBLE_EQ(image->m_VFovAbove, image->m_VFovBelow);
    EXPECT_DOUBLE_EQ(image->m_HFov, 360);
}

TEST_F(PanoramicProperties, TickingPanoramicMakesAFlatImageSphericalAndUntickingWritesFlat)
{
    // The flat image knows its horizontal angle but has no vertical ones. On a sphere every pixel
    // covers the same angle, so the height gets 120 * 1000 / 3000 = 40 degrees, split evenly at
    // the horizon.
    ocImage* image = MakeImage(3000, 1000, ProjectionFlat, 120, 0, 0);
    P dialog(image, m_frame);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  EXPECT_FALSE(octest::Checked(&dialog, P::ID_PANORAMIC));
                  EXPECT_FALSE(octest::Enabled(&dialog, P::ID_SPHERICAL));
                  EXPECT_FALSE(octest::Enabled(&dialog, P::ID_HFOV));
                  octest::Click(&dialog, P::ID_PANORAMIC, true);
                  EXPECT_TRUE(octest::Checked(&dialog, P::ID_SPHERICAL));
                  EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"120", "40", "20", "20"}));
                  octest::Press(&dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(image->m_Projection, ProjectionSpherical);
    EXPECT_DOUBLE_EQ(image->m_VFovAbove, 20);

    // The second dialog opens on the image that the first one has just written. Unticking changes
    // the projection alone and leaves the angles stored, so they are there if the image is made
    // panoramic again.
    P untick(image, m_frame);
    EXPECT_EQ(octest::RunModal(untick, [&] {
                  octest::Click(&untick, P::ID_PANORAMIC, false);
                  octest::Press(&untick, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(image->m_Projection, ProjectionFlat);
    EXPECT_DOUBLE_EQ(image->m_HFov, 120);
    EXPECT_DOUBLE_EQ(image->m_VFovBelow, 20);
}

TEST_F(PanoramicProperties, EmptyFieldOfViewIsRefusedWithItsBounds)
{
    // A horizontal angle of 0 means unknown: the fields show empty rather than 0, and nothing can
    // be derived from them.
    ocImage* image = MakeImage(3000, 1000, ProjectionFlat, 0, 0, 0);
    P dialog(image, m_frame);
    std::string refusal;
    const int answer = octest::RunModal(dialog, [&] {
        octest::Click(&dialog, P::ID_PANORAMIC, true);
        EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"", "", "", ""}));
        // OK checks the fields before it writes, so the image is still flat after the refusal and
        // the cancel.
        refusal = octest::Messages([&] { octest::Press(&dialog, wxID_OK); });
        EXPECT_TRUE(dialog.IsModal());
        octest::Press(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_EQ(refusal, "Please enter a number between 1 and 720");
    EXPECT_EQ(image->m_Projection, ProjectionFlat);
}

TEST_F(PanoramicProperties, CubicLayoutsNeedTheirFaceShape)
{
    struct Case
    {
        int w, h, button;
        const char* complaint;  // empty when the shape fits
    };
    // The face grids set the ratios: six faces in a row, 2 to 1 for the native layout, and a cross
    // four faces wide and three high. The comparison is exact, so 2001 x 1000 fails by a single
    // column.
    const Case cases[] = {
        {6000, 1000, P::ID_CUBIC_QTVR, ""},
        {3000, 1000, P::ID_CUBIC_QTVR, "The ratio of the image width to height must be exactly 6 to 1."},
        {2000, 1000, P::ID_CUBIC_NATIVE, ""},
        {2001, 1000, P::ID_CUBIC_NATIVE, "The ratio of the image width to height must be exactly 2 to 1."},
        {4000, 3000, P::ID_CUBIC_CRUCIFORM, ""},
        {4000, 2000, P::ID_CUBIC_CRUCIFORM, "The ratio of the image width to height must be exactly 4 to 3."},
    };
    for (const Case& c : cases)
    {
        ocImage* image = MakeImage(c.w, c.h, ProjectionSpherical, 100, 20, 30);
        P dialog(image, m_frame);
        dialog.InitDialog();
        const std::string complaint = octest::Messages([&] { octest::Select(&dialog, c.button); });
        EXPECT_EQ(complaint, c.complaint) << c.w << "x" << c.h;
        if (*c.complaint)
        {
            EXPECT_TRUE(octest::Checked(&dialog, P::ID_SPHERICAL));
            EXPECT_FALSE(octest::Checked(&dialog, c.button));
            // A refused layout puts the former button back and leaves the angles as they were
            // stored. They are not recomputed from the shape: 3000 x 1000 at 100 degrees would
            // give 33.3, not 50.
            EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"100", "50", "20", "30"}));
        }
        else
        {
            // A cube covers the full sphere, so an accepted layout replaces whatever angles the
            // image had.
            EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"360", "180", "90", "90"}));
            EXPECT_TRUE(octest::Checked(&dialog, P::ID_SYMMETRIC));
        }
    }
}

TEST_F(PanoramicProperties, EditedAnglesRecomputeTheOthers)
{
    // A 1001-row spherical image: with the symmetric box off, a new HFOV keeps the angle above.
    ocImage* image = MakeImage(2000, 1001, ProjectionSpherical, 200, 40, 60);
    P dialog(image, m_frame);
    dialog.InitDialog();
    EXPECT_FALSE(octest::Checked(&dialog, P::ID_SYMMETRIC));
    // The height follows as 100 * 1001 / 2000 = 50.05. The angle above stays 40, so the one below
    // takes the rest, 10.05.
    octest::TypeAndEnter(&dialog, P::ID_HFOV, "100");
    EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"100", "50.05", "40", "10.05"}));

    // With it on, both halves use 500 rows.
    octest::Click(&dialog, P::ID_SYMMETRIC, true);
    // 1001 rows cannot be halved, so each side counts 500 of them: 500 * 400 / 2000 = 100.
    octest::TypeAndEnter(&dialog, P::ID_HFOV, "400");
    EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"400", "200", "100", "100"}));

    // VFOV makes the view symmetric, above and below make it not.
    octest::TypeAndEnter(&dialog, P::ID_VFOV, "90");
    EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"179.82", "90", "45", "45"}));
    // The angles above and below can be edited only while the box is off. The new 30 joins the
    // unchanged 45, and 75 * 2000 / 1001 gives 149.85.
    octest::Click(&dialog, P::ID_SYMMETRIC, false);
    octest::TypeAndEnter(&dialog, P::ID_ABOVE, "30");
    EXPECT_FALSE(octest::Checked(&dialog, P::ID_SYMMETRIC));
    EXPECT_EQ(Angles(dialog), (std::vector<wxString>{"149.85", "75", "30", "45"}));

    // A field not edited since it was shown ignores Enter.
    octest::PressEnter(&dialog, P::ID_HFOV);
    EXPECT_EQ(octest::Text(&dialog, P::ID_HFOV), "149.85");
}

TEST_F(PanoramicProperties, AnEnteredAngleOutsideItsRangeIsRefusedBeforeTheOthersFollow)
{
    const struct
    {
        int field;
        const char* typed;
        bool symmetric;
        const char* refusal;
    } cases[] = {
        {P::ID_HFOV, "0", false, "Please enter a number between 1 and 720"},
        {P::ID_HFOV, "0", true, "Please enter a number between 1 and 720"},
        {P::ID_HFOV, "800", false, "Please enter a number between 1 and 720"},
        {P::ID_VFOV, "0", true, "Please enter a number between 1 and 360"},
    };
    for (const auto& c : cases)
    {
        // Either pair adds up to 100 degrees, which fits 200 * 1000 / 2000. Equal halves make the
        // dialog open with the symmetric box ticked, 40 and 60 with it clear.
        ocImage* image = MakeImage(2000, 1000, ProjectionSpherical, 200, c.symmetric ? 50 : 40, c.symmetric ? 50 : 60);
        P dialog(image, m_frame);
        dialog.InitDialog();
        const std::vector<wxString> before = Angles(dialog);
        const std::string refusal = octest::Messages([&] { octest::TypeAndEnter(&dialog, c.field, c.typed); });
        EXPECT_EQ(refusal, c.refusal) << c.typed;
        // The other angles keep their values; the refused one stays as typed for the user to mend.
        std::vector<wxString> expected = before;
        expected[c.field == P::ID_HFOV ? 0 : 1] = c.typed;
        EXPECT_EQ(Angles(dialog), expected) << c.typed;
    }
}

TEST_F(PanoramicProperties, WhatTheImageAllowsDecidesTheEnabling)
{
    // A stitched panorama: the field of view may change, the projection may not.
    ocImage* image = MakeImage(4000, 1000, ProjectionCylindrical, 300, 30, 30);
    image->m_ProjectionEditable = false;
    P dialog(image, m_frame);
    dialog.InitDialog();
    EXPECT_FALSE(octest::Enabled(&dialog, P::ID_PANORAMIC));
    EXPECT_FALSE(octest::Enabled(&dialog, P::ID_CYLINDRICAL));
    EXPECT_TRUE(octest::Enabled(&dialog, P::ID_HFOV));
    EXPECT_TRUE(octest::Enabled(&dialog, P::ID_SYMMETRIC));
    EXPECT_TRUE(octest::Enabled(&dialog, P::ID_VFOV));
    EXPECT_FALSE(octest::Enabled(&dialog, P::ID_ABOVE));
    octest::Click(&dialog, P::ID_SYMMETRIC, false);
    EXPECT_FALSE(octest::Enabled(&dialog, P::ID_VFOV));
    EXPECT_TRUE(octest::Enabled(&dialog, P::ID_BELOW));

    // Changed while the dialog is open, with no call to refresh it: the enabling has to be worked
    // out from the image's current flags, not kept from InitDialog.
    image->m_FovEditable = false;
    EXPECT_FALSE(octest::Enabled(&dialog, P::ID_HFOV));
    EXPECT_FALSE(octest::Enabled(&dialog, P::ID_BELOW));
}

// A sharpened, filtered or resized image keeps the geometry of the panorama it was made from: the
// dialog shows that panorama's projection and fields of view. OK with nothing changed leaves the
// image following its source; a changed value is the image's own.
TEST_F(PanoramicProperties, AnImageMadeFromAPanoramaShowsThePanoramasProperties)
{
    // The angles add up to 35.5, although 101.25 * 700 / 2000 is 35.4375. The difference shows
    // that the dialog passes on the panorama's stored angles instead of deriving them from a
    // width.
    ocImage* panorama = MakeImage(2000, 700, ProjectionSpherical, 101.25, 20, 15.5);
    auto sized = [](ocImage* stage, int w, int h) {
        stage->SetWidthAndHeight(w, h);
        return std::unique_ptr<ocImage>(stage);
    };
    // The stages refer to the panorama. As locals they are destroyed before the fixture's m_image,
    // and MakeImage must not be called again while they exist.
    std::unique_ptr<ocImage> stages[] = {
        sized(new ocUnsharpImage(panorama), 2000, 700), sized(new ocFilterImage(panorama), 2000, 700),
        sized(new ocResampledImage(panorama, 1000, 350, true, AspectBoth, "resized", 0, 0), 1000, 350)};
    for (std::unique_ptr<ocImage>& stage : stages)
    {
        SCOPED_TRACE(stage->GetClassInfo()->GetClassName());
        P unchanged(stage.get(), m_frame);
        EXPECT_EQ(octest::RunModal(unchanged, [&] {
                      EXPECT_TRUE(octest::Checked(&unchanged, P::ID_PANORAMIC));
                      EXPECT_TRUE(octest::Checked(&unchanged, P::ID_SPHERICAL));
                      EXPECT_FALSE(octest::Checked(&unchanged, P::ID_SYMMETRIC));
                      EXPECT_EQ(Angles(unchanged), (std::vector<wxString>{"101.25", "35.5", "20", "15.5"}));
                      octest::Press(&unchanged, wxID_OK);
                  }),
                  wxID_OK);
        // Flat with an angle of 0 is the stage's own, unset state, in which it takes the geometry
        // from its source. Writing the shown values here would cut that link.
        EXPECT_EQ(stage->m_Projection, ProjectionFlat);
        EXPECT_EQ(stage->m_HFov, 0);

        P edited(stage.get(), m_frame);
        EXPECT_EQ(octest::RunModal(edited, [&] {
                      octest::TypeAndEnter(&edited, P::ID_ABOVE, "25");
                      octest::Press(&edited, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(stage->m_Projection, ProjectionSpherical);
        EXPECT_DOUBLE_EQ(stage->m_VFovAbove, 25);
        // One edited angle makes the whole geometry the stage's own: 40.5 * 2000 / 700 = 115.71
        // degrees, and the same for 1000 x 350. The panorama keeps its 20.
        EXPECT_NEAR(stage->m_HFov, (25 + 15.5) * stage->m_Width / stage->m_Height, 1e-9);
        EXPECT_DOUBLE_EQ(panorama->m_VFovAbove, 20);
    }
}
