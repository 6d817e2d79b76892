// The "Image properties" dialog on images of known size and resolution: what it shows, how size
// and resolution follow each other, the unit and isometric rules, what OK writes to the image and
// what Cancel leaves.
#include "dialogs/ocImageProperties.h"
#include "document/ocPanoramaDoc.h"
#include "dialogs/ocTip.h"
#include "image/ocImage.h"
#include "tool_driver.h"

#include <wx/statbox.h>
#include <wx/timer.h>

#include <memory>

namespace
{
typedef ocImageProperties ImageDialog;

// The tests build an image in memory with MakeImage, open the dialog on it and compare the text in
// the fields, then the image's members after OK or Cancel. Some run the dialog modally, because
// they need its answer; others call InitDialog, which fills the controls without a modal loop.
class ImageProperties : public octest::ToolDialogTest
{
protected:
    // An image of w x h pixels with the given resolution, bound to the test's document.
    ocImage* MakeImage(int w, int h, double xres, double yres, ImageResolutionUnits unit, bool computed)
    {
        // The reset deletes the previous image, so a pointer from an earlier call is dead from
        // here on. In the loops the dialog is a local of the loop body and is gone before the next
        // image is made.
        m_image.reset(new ocImage);
        m_image->m_Width = w;
        m_image->m_Height = h;
        m_image->m_XResolution = xres;
        m_image->m_YResolution = yres;
        m_image->m_ResolutionUnits = unit;
        // This flag separates a computed image from an imported one; the storage choices can be
        // changed only for a computed image.
        m_image->m_Computed = computed;
        m_image->m_SaveOption = ImageOptionDefault;
        m_image->m_ArchiveOption = ImageOptionRecipe;
        m_image->m_Document = &m_doc;
        return m_image.get();
    }

    static wxString SizeBoxLabel(ImageDialog& dialog) { return dialog.m_SizeBox->GetLabel(); }

    // The image points to the document, so the document is declared first: members are destroyed
    // in reverse order and the image goes before it.
    ocPanoramaDoc m_doc;
    std::unique_ptr<ocImage> m_image;
};
}  // namespace

TEST_F(ImageProperties, ShowsSizeAndResolutionAndKeepsThemLinked)
{
    ocImage* image = MakeImage(3000, 2000, 300, 300, ResolutionPerInch, true);
    ImageDialog dialog(image, m_frame);
    // The lambda runs while the dialog is modal and has to end it with a button, here OK at the
    // end.
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_WIDTH), "3000");
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HEIGHT), "2000");
        EXPECT_FALSE(octest::Enabled(&dialog, ImageDialog::ID_WIDTH));
        // A size is pixels divided by resolution: 3000 / 300 = 10 and 2000 / 300 = 6.66667. The
        // equal resolutions are also why the isometric box starts ticked.
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_SIZE), "10");
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_SIZE), "6.66667");
        EXPECT_TRUE(octest::Checked(&dialog, ImageDialog::ID_ISOMETRIC));
        EXPECT_TRUE(octest::Checked(&dialog, ImageDialog::ID_UNITS_INCH));
        EXPECT_EQ(SizeBoxLabel(dialog), "Image size (inches)");
        EXPECT_TRUE(octest::Checked(&dialog, ImageDialog::ID_SAVE_DEFAULT));
        EXPECT_TRUE(octest::Checked(&dialog, ImageDialog::ID_ARCHIVE_RECIPE));

        // Pixels stay fixed, so a new size changes the resolution: 3000 / 20 = 150. The isometric
        // box carries 150 over to the vertical side, whose size becomes 2000 / 150 = 13.3333.
        octest::TypeAndEnter(&dialog, ImageDialog::ID_HORIZONTAL_SIZE, "20");
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), "150");
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_RESOLUTION), "150");
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_SIZE), "13.3333");

        // A new unit relabels the box and converts nothing.
        octest::Select(&dialog, ImageDialog::ID_UNITS_CM);
        EXPECT_EQ(SizeBoxLabel(dialog), "Image size (cm)");
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_SIZE), "20");
        octest::Select(&dialog, ImageDialog::ID_SAVE_FILE);
        octest::Select(&dialog, ImageDialog::ID_ARCHIVE_DEFAULT);
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    // The numbers were entered under inches and are stored as they stand under the new unit: 150
    // per centimetre.
    EXPECT_DOUBLE_EQ(image->m_XResolution, 150);
    EXPECT_DOUBLE_EQ(image->m_YResolution, 150);
    EXPECT_EQ(image->m_ResolutionUnits, ResolutionPerCentimetre);
    EXPECT_EQ(image->m_SaveOption, ImageOptionFile);
    EXPECT_EQ(image->m_ArchiveOption, ImageOptionDefault);
    EXPECT_EQ(image->m_Width, 3000);
    // The dialog never touches the document itself.
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(ImageProperties, EachEditedQuantityDrivesTheOthers)
{
    struct Case
    {
        bool isometric;
        int field;
        const char* typed;
        const char* hsize;
        const char* vsize;
        const char* hres;
        const char* vres;
    };
    // Without the isometric box an edit stays on its own side: a height of 4 gives 2000 / 4 = 500
    // vertically and leaves 300 horizontally. With it, 500 applies to both and the width becomes
    // 3000 / 500 = 6. A size of 0 has no resolution, so the field shows 99999 instead of a
    // quotient, and the 0 stays in the size field.
    const Case cases[] = {
        {false, ImageDialog::ID_VERTICAL_SIZE, "4", "10", "4", "300", "500"},
        {true, ImageDialog::ID_VERTICAL_SIZE, "4", "6", "4", "500", "500"},
        {false, ImageDialog::ID_HORIZONTAL_RESOLUTION, "600", "5", "6.66667", "600", "300"},
        {true, ImageDialog::ID_HORIZONTAL_RESOLUTION, "600", "5", "3.33333", "600", "600"},
        {true, ImageDialog::ID_VERTICAL_RESOLUTION, "100", "30", "20", "100", "100"},
        {false, ImageDialog::ID_HORIZONTAL_SIZE, "0", "0", "6.66667", "99999", "300"},
    };
    for (const Case& c : cases)
    {
        // Both resolutions start at 300 in every case, so an expected 300 or 6.66667 means that
        // the side was left alone.
        ocImage* image = MakeImage(3000, 2000, 300, 300, ResolutionPerInch, true);
        ImageDialog dialog(image, m_frame);
        dialog.InitDialog();
        // The box is set before the edit, because its state at that moment decides whether the
        // other side follows.
        octest::Click(&dialog, ImageDialog::ID_ISOMETRIC, c.isometric);
        octest::TypeAndEnter(&dialog, c.field, c.typed);
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_SIZE), c.hsize) << c.field << " " << c.typed;
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_SIZE), c.vsize) << c.field << " " << c.typed;
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), c.hres) << c.field << " " << c.typed;
        EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_RESOLUTION), c.vres) << c.field << " " << c.typed;
    }
}

TEST_F(ImageProperties, UnknownUnitShowsPixelsAndKeepsPhysicalValuesAside)
{
    // Without a unit the fields show pixels; OK leaves the stored resolutions, which still tell
    // the pixels' aspect. A resolution typed with a unit is stored.
    const struct
    {
        const char* what;
        // The unit is kept as an int so that a case can store 3, a number the dialog treats as no
        // unit.
        int stored;
        const char* typed;
        double x, y;
        ImageResolutionUnits units;
    } cases[] = {
        {"no unit", ResolutionNone, nullptr, 72, 144, ResolutionNone},
        {"an unknown unit", 3, nullptr, 72, 144, ResolutionNone},
        {"inches, a resolution typed", ResolutionPerInch, "300", 300, 144, ResolutionPerInch},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The resolutions differ, 72 and 144, so a mix-up of the two sides shows, and the box for
        // equal resolutions doesn't spread the typed 300 to the vertical side.
        ocImage* image = MakeImage(3000, 2000, 72, 144, static_cast<ImageResolutionUnits>(c.stored), true);
        ImageDialog dialog(image, m_frame);
        const int answer = octest::RunModal(dialog, [&] {
            if (c.typed)
                octest::TypeAndEnter(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION, c.typed);
            else
            {
                EXPECT_TRUE(octest::Checked(&dialog, ImageDialog::ID_UNITS_UNKNOWN));
                EXPECT_EQ(SizeBoxLabel(dialog), "Image size (unknown units)");
                for (int id : {ImageDialog::ID_HORIZONTAL_SIZE, ImageDialog::ID_VERTICAL_SIZE,
                               ImageDialog::ID_HORIZONTAL_RESOLUTION, ImageDialog::ID_VERTICAL_RESOLUTION,
                               ImageDialog::ID_ISOMETRIC})
                    EXPECT_FALSE(octest::Enabled(&dialog, id)) << id;
                // Pixels are shown as a size at resolution 1, so the fields still satisfy size =
                // pixels / resolution.
                EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_SIZE), "3000");
                EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_SIZE), "2000");
                EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), "1");
            }
            octest::Press(&dialog, wxID_OK);
        });
        EXPECT_EQ(answer, wxID_OK);
        // The 1 in the field is only for show. Writing it back would lose the 72 by 144 ratio, so
        // the stored pair must survive OK, while the unknown unit 3 is stored as no unit.
        EXPECT_DOUBLE_EQ(image->m_XResolution, c.x);
        EXPECT_DOUBLE_EQ(image->m_YResolution, c.y);
        EXPECT_EQ(image->m_ResolutionUnits, c.units);
    }

    // Values confirmed with Enter come back with the unit; a value only typed is dropped.
    ocImage* image = MakeImage(3000, 2000, 300, 300, ResolutionPerInch, true);
    ImageDialog dialog(image, m_frame);
    dialog.InitDialog();
    // Enter makes 100 the value that is kept aside while pixels are shown; on the way back it
    // gives 3000 / 100 = 30 for the width.
    octest::TypeAndEnter(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION, "100");
    octest::Select(&dialog, ImageDialog::ID_UNITS_UNKNOWN);
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), "1");
    octest::Select(&dialog, ImageDialog::ID_UNITS_INCH);
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), "100");
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_SIZE), "30");
    // Here Enter is left out on purpose: the 50 is never confirmed, so changing the unit twice
    // brings back 100.
    octest::Type(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION, "50");
    octest::Select(&dialog, ImageDialog::ID_UNITS_UNKNOWN);
    octest::Select(&dialog, ImageDialog::ID_UNITS_INCH);
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), "100");
}

TEST_F(ImageProperties, IsometricTakesTheResolutionOfTheSideEditedLast)
{
    // Resolutions of 300 and 301 are not equal, so the box starts unticked.
    ocImage* image = MakeImage(3000, 2000, 300, 301, ResolutionPerInch, true);
    ImageDialog dialog(image, m_frame);
    dialog.InitDialog();
    EXPECT_FALSE(octest::Checked(&dialog, ImageDialog::ID_ISOMETRIC));
    // The typed number is the one already shown. It still counts as an edit and makes the vertical
    // side the last one touched, so ticking the box copies 301 to the horizontal side, and 3000 /
    // 301 = 9.96678.
    octest::Type(&dialog, ImageDialog::ID_VERTICAL_RESOLUTION, "301");
    octest::Click(&dialog, ImageDialog::ID_ISOMETRIC, true);
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION), "301");
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_RESOLUTION), "301");
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_HORIZONTAL_SIZE), "9.96678");

    // Unticking changes no value; after a horizontal edit the horizontal side wins.
    octest::Click(&dialog, ImageDialog::ID_ISOMETRIC, false);
    // No Enter is needed here: ticking the box takes the typed text, and the vertical size follows
    // as 2000 / 200 = 10.
    octest::Type(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION, "200");
    octest::Click(&dialog, ImageDialog::ID_ISOMETRIC, true);
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_RESOLUTION), "200");
    EXPECT_EQ(octest::Text(&dialog, ImageDialog::ID_VERTICAL_SIZE), "10");
}

TEST_F(ImageProperties, BadNumbersAreRefusedAndCancelLeavesTheImage)
{
    ocImage* image = MakeImage(3000, 2000, 300, 300, ResolutionPerInch, false);
    ImageDialog dialog(image, m_frame);
    std::string refusal;
    const int answer = octest::RunModal(dialog, [&] {
        // An imported image keeps its storage choices out of reach.
        EXPECT_FALSE(octest::Enabled(&dialog, ImageDialog::ID_SAVE_FILE));
        EXPECT_FALSE(octest::Enabled(&dialog, ImageDialog::ID_ARCHIVE_RECIPE));
        // A height of 0.05 is below the lower limit of 0.1. OK must report it and keep the dialog
        // open, and the same goes for text that is no number.
        octest::Type(&dialog, ImageDialog::ID_VERTICAL_SIZE, "0.05");
        refusal = octest::Messages([&] { octest::Press(&dialog, wxID_OK); });
        EXPECT_TRUE(dialog.IsModal());
        octest::Type(&dialog, ImageDialog::ID_VERTICAL_SIZE, "abc");
        octest::Press(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        // This edit is valid, so Cancel has a changed value to discard; the image must still have
        // 300 afterwards.
        octest::TypeAndEnter(&dialog, ImageDialog::ID_HORIZONTAL_RESOLUTION, "72");
        octest::Press(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(refusal, "Please enter a number between 0.1 and 1e+06");
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_DOUBLE_EQ(image->m_XResolution, 300);
    EXPECT_EQ(image->m_SaveOption, ImageOptionDefault);
    EXPECT_FALSE(m_doc.IsModified());

    // OK on the imported image writes its storage options back unchanged.
    ImageDialog again(image, m_frame);
    // The choices are disabled for an imported image, but OK still writes the options. They must
    // come out as MakeImage set them, not as some default of the disabled buttons.
    EXPECT_EQ(octest::RunModal(again, [&] { octest::Press(&again, wxID_OK); }), wxID_OK);
    EXPECT_EQ(image->m_SaveOption, ImageOptionDefault);
    EXPECT_EQ(image->m_ArchiveOption, ImageOptionRecipe);
}

TEST_F(ImageProperties, ColourProfilesShownFollowColourManagement)
{
    // The flag is set again by every case below; the assigned and working profiles stay the same
    // for all of them.
    m_doc.m_EnableColorManagement = true;
    m_doc.m_AssignProfile = "sRGB";
    m_doc.m_AssignedColorProfile.m_UniqueName = "sRGB IEC61966-2.1";
    m_doc.m_WorkingProfile = "sRGB";
    m_doc.m_WorkingColorProfile.m_UniqueName = "sRGB IEC61966-2.1";
    struct Case
    {
        bool managed;
        const char* embedded;
        const char* assigned;
        const char* converted;
    };
    // An image without a profile of its own shows the assigned one, and no conversion, as the
    // assigned and the working profile are the same here. An embedded profile takes the place of
    // the assigned one and is converted to the working profile. With management off just the
    // embedded name remains.
    const Case cases[] = {
        {true, "", "sRGB IEC61966-2.1", ""},
        {true, "Camera RGB", "", "sRGB IEC61966-2.1"},
        {false, "Camera RGB", "", ""},
    };
    for (const Case& c : cases)
    {
        m_doc.m_EnableColorManagement = c.managed;
        ocImage* image = MakeImage(30, 20, 72, 72, ResolutionPerInch, false);
        image->m_Profile.m_UniqueName = c.embedded;
        ImageDialog dialog(image, m_frame);
        dialog.InitDialog();
        EXPECT_EQ(dialog.m_EmbeddedProfile, c.embedded);
        EXPECT_EQ(dialog.m_AssignedProfile, c.assigned) << c.embedded;
        EXPECT_EQ(dialog.m_ConvertedProfile, c.converted) << c.embedded;
    }
}

TEST_F(ImageProperties, GermanLabelsAndTheNewDialogTip)
{
    // The part of a key before "~" tells translators the context and is not meant for display; the
    // translation replaces the whole key.
    octest::SwitchToGerman({{"Image properties", "Bildeigenschaften"},
                            {"Image size (inches)", "Bildgröße (Zoll)"},
                            {"resolution~Horizontal", "Waagrecht"}});
    ocImage* image = MakeImage(300, 200, 72, 72, ResolutionPerInch, false);
    ImageDialog dialog(image, m_frame);
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetTitle(), "Bildeigenschaften");
    // The wide literal keeps the umlaut and the sharp s independent of the narrow character set of
    // the locale.
    EXPECT_EQ(SizeBoxLabel(dialog), L"Bildgröße (Zoll)");
    bool found = false;
    for (wxWindow* child : dialog.GetChildren())
        found = found || child->GetLabel() == "Waagrecht";
    EXPECT_TRUE(found);
    // Without a translation the context before "~" stays out of sight.
    wxTranslations::Set(nullptr);
    ImageDialog english(image, m_frame);
    bool context = false;
    for (wxWindow* child : english.GetChildren())
        context = context || child->GetLabel().Contains("~");
    EXPECT_FALSE(context);

    // The tip about the panoramic properties, as its timer shows it.
    app->WriteProfileBool("Settings/Tips", "V4.0 panoramic properties", false);
    octest::Interactive interactive;
    wxString shown;
    // The callback has to be in place before the event is processed: the tip is modal, so
    // ProcessEvent returns only after the callback has collected the labels and pressed OK.
    octest::WhenModal([&](wxDialog* tip) {
        for (wxWindow* child : tip->GetChildren())
            shown += child->GetLabel();
        octest::Press(tip, wxID_OK);
    });
    // The timer event is made and processed by hand, so the test doesn't wait for the real timer.
    wxTimerEvent fired(english.m_Timer);
    english.GetEventHandler()->ProcessEvent(fired);
    EXPECT_NE(octest::Flat(shown.utf8_string()).find("shown in the new Panoramic image properties dialog box"),
              std::string::npos)
        << shown;
}
