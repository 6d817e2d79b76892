// The options dialogs of the flat formats driven as a user would: what they show for the stored
// settings and the image, what their controls enable, and what OK and Cancel leave in the store.
#include "dialog_support.h"

#include "document/ocPanoramaDoc.h"
#include "exporters/ocBmpExport.h"
#include "exporters/ocBmpSettings.h"
#include "exporters/ocDepthSettings.h"
#include "exporters/ocJpegSettings.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocTiffExport.h"
#include "image/ocColorProfile.h"
#include "image/ocImage.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <climits>
#include <filesystem>
#include <memory>

using namespace octest;

namespace
{
// Every test here starts from empty settings and an unshown parent frame. A test writes what it
// wants stored, builds a dialog, drives it, then reads the store back.
struct Options : ::testing::Test
{
    void SetUp() override
    {
        // A value left by an earlier test would pass for a stored setting in the next one, and the
        // checks that a key is absent need an empty section to start from.
        for (const char* section : {"Settings/JPEG", "Settings/PNG", "Settings/TIFF", "Settings/BMP"})
            ClearSection(section);
        parent = new wxFrame(nullptr, wxID_ANY, "save");
    }
    // TearDown runs after the test body has returned, so dialogs held there are already gone when
    // their parent goes. The frame is on the heap because Destroy makes wxWidgets delete it.
    void TearDown() override { parent->Destroy(); }
    wxFrame* parent;
};
}  // namespace

// Each exporter hands back a dialog that is built but not shown and that the caller must delete.
TEST_F(Options, ExportersOpenTheirOwnDialogs)
{
    Picture picture(true);
    ocExport jpeg;
    ocBmpExport bmp;
    ocPngExport png;
    ocTiffExport tiff;
    const struct
    {
        ocExport* exporter;
        wxString title;
        int id;
    } cases[] = {{&jpeg, "JPEG settings", 19}, {&bmp, "BMP settings", 64}, {&png, "PNG settings", 23},
                 {&tiff, "TIFF settings", 34}};
    for (const auto& c : cases)
    {
        // The pointer deletes the dialog at the end of each pass, while its parent frame and the
        // picture still exist.
        std::unique_ptr<wxDialog> dialog(c.exporter->MoreDialog(parent, &picture.image));
        // An assertion that ends the test, because the lines below go through the pointer.
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetTitle(), c.title);
        EXPECT_EQ(dialog->GetId(), c.id);
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(dialog->GetParent(), parent);
    }
}

TEST_F(Options, JpegFieldAndSliderFollowEachOtherAndOkStoresTheTypedNumber)
{
    // The setting has to be written before the dialog is constructed, as the constructor reads it.
    app->WriteProfileInt("Settings/JPEG", "quality", 80);
    ocJpegSettings dialog(parent);
    // The lambda acts as the user while the dialog is modal, and RunModal gives back the code the
    // dialog was closed with. The lambda must therefore close the dialog itself.
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  wxTextCtrl* field = Control<wxTextCtrl>(&d, ocJpegSettings::ID_QUALITY_TEXT);
                  wxSlider* slider = Control<wxSlider>(&d, ocJpegSettings::ID_QUALITY_SLIDER);
                  EXPECT_EQ(field->GetValue(), "80");
                  EXPECT_EQ(slider->GetValue(), 80);
                  // Enter moves the slider to the typed number.
                  field->ChangeValue("60");
                  // Changing the text from code sends no Enter event, so one is built by hand.
                  // ProcessEvent runs the handler before it returns, which lets the next line
                  // check the slider at once.
                  wxCommandEvent enter(wxEVT_TEXT_ENTER, ocJpegSettings::ID_QUALITY_TEXT);
                  enter.SetEventObject(field);
                  field->GetEventHandler()->ProcessEvent(enter);
                  EXPECT_EQ(slider->GetValue(), 60);
                  // The slider puts its number in the field, even over text that is no number.
                  field->ChangeValue("abc");
                  slider->SetValue(25);
                  // SetValue moves the slider without sending an event, so this one is also made
                  // by hand, with the position it would carry.
                  wxCommandEvent moved(wxEVT_SLIDER, ocJpegSettings::ID_QUALITY_SLIDER);
                  moved.SetEventObject(slider);
                  moved.SetInt(25);
                  slider->GetEventHandler()->ProcessEvent(moved);
                  EXPECT_EQ(field->GetValue(), "25");
                  // A number typed without Enter wins over the slider.
                  field->ChangeValue("40");
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    // The slider was last left at 25 and the field at 40, so 40 in the store shows that OK reads
    // the field. The default of -1 would reveal a key that was never written.
    EXPECT_EQ(app->GetProfileInt("Settings/JPEG", "quality", -1), 40);
}

// Both ways out are tried in one run: OK with 150 is refused with a message and leaves the dialog
// open, then Cancel closes it.
TEST_F(Options, JpegRefusesAQualityOutsideTheRangeAndCancelWritesNothing)
{
    ocJpegSettings dialog(parent);
    // Capturing has to begin before the dialog runs, since the message is printed while OK is
    // handled. GetCapturedStderr below ends the capture.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  Control<wxTextCtrl>(&d, ocJpegSettings::ID_QUALITY_TEXT)->ChangeValue("150");
                  Press(&d, wxID_OK);
                  EXPECT_TRUE(d.IsModal()) << "the refused number keeps the dialog open";
                  Press(&d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Please enter an integer between 0 and 100\n");
    // The key itself is looked for, not a value: SetUp cleared the section, so any key found would
    // have come from this dialog.
    EXPECT_FALSE(Stored("Settings/JPEG", "quality"));
    EXPECT_FALSE(ocJpegSettings().GetHandle()) << "without a parent no window is made";
}

// A quality in the settings file that the dialog could not have stored opens it at its nearest end.
TEST_F(Options, JpegQualityFromTheSettingsFileIsOneTheDialogAllows)
{
    // Each pair is a stored number and the quality expected from it: -1 becomes 0, 101 becomes
    // 100, and the ends of the int range go to the same limits. Only the first entry names
    // std::pair, which fixes the element type for the braced ones after it.
    for (const auto& [stored, quality] :
         {std::pair{INT_MIN, 0}, {-1, 0}, {0, 0}, {100, 100}, {101, 100}, {INT_MAX, 100}})
    {
        app->WriteProfileInt("Settings/JPEG", "quality", stored);
        // Made without a parent, so there is no window; the constructor alone fills the two
        // members checked below.
        ocJpegSettings dialog;
        EXPECT_EQ(dialog.m_SliderQuality, quality) << stored;
        EXPECT_EQ(dialog.m_TextQuality, quality) << stored;
    }
}

// The PNG and TIFF dialogs differ only in their section.
struct DepthOptions : Options, ::testing::WithParamInterface<const char*>
{
    // The parameter is a plain C string. Turning it into a wxString makes the comparison in Make
    // compare text instead of pointers.
    wxString Section() const { return GetParam(); }
    // Any section other than PNG gets the TIFF dialog, so a further value in the instantiation
    // below would need its own branch here.
    std::unique_ptr<wxDialog> Make(ocImage* image)
    {
        if (Section() == "Settings/PNG")
            return std::make_unique<ocPngSettings>(parent, image);
        return std::make_unique<ocTiffSettings>(parent, image);
    }
};

// Going 48, 24, 48, 24 shows that the box is only displayed as clear at 24 bits, while the choice
// behind it is remembered.
TEST_P(DepthOptions, UncorrectedColorsFollowThePixelSizeAndSurvive24Bits)
{
    Picture picture(true);
    app->WriteProfileInt(Section(), "bits per pixel", 48);
    app->WriteProfileBool(Section(), "save uncorrected colors", true);
    std::unique_ptr<wxDialog> dialog = Make(&picture.image);
    EXPECT_EQ(RunModal(*dialog, [](wxDialog& d) {
                  EXPECT_TRUE(Checked(&d, ocDepthSettings::ID_48_BIT));
                  EXPECT_TRUE(Control<wxCheckBox>(&d, ocDepthSettings::ID_UNCORRECTED)->GetValue());
                  EXPECT_TRUE(Enabled(&d, ocDepthSettings::ID_24_BIT));
                  ChooseRadio(&d, ocDepthSettings::ID_24_BIT);
                  EXPECT_FALSE(Control<wxCheckBox>(&d, ocDepthSettings::ID_UNCORRECTED)->GetValue());
                  EXPECT_FALSE(Enabled(&d, ocDepthSettings::ID_UNCORRECTED));
                  ChooseRadio(&d, ocDepthSettings::ID_48_BIT);
                  EXPECT_TRUE(Control<wxCheckBox>(&d, ocDepthSettings::ID_UNCORRECTED)->GetValue());
                  EXPECT_TRUE(Enabled(&d, ocDepthSettings::ID_UNCORRECTED));
                  // Ends at 24 bits on purpose, so that OK is pressed while the box looks clear
                  // although the remembered choice is still on.
                  ChooseRadio(&d, ocDepthSettings::ID_24_BIT);
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileInt(Section(), "bits per pixel", -1), 24);
    // The default is false, so a lost key would fail here as well as a stored false.
    EXPECT_TRUE(app->GetProfileBool(Section(), "save uncorrected colors", false));
}

// With nothing stored the dialog opens at 24 bits. The 48-bit button has to be chosen first,
// because the uncorrected colours box is disabled until then.
TEST_P(DepthOptions, FortyEightBitsStoreTheColourChoice)
{
    Picture picture(true);
    std::unique_ptr<wxDialog> dialog = Make(&picture.image);
    EXPECT_EQ(RunModal(*dialog, [](wxDialog& d) {
                  EXPECT_TRUE(Checked(&d, ocDepthSettings::ID_24_BIT));
                  ChooseRadio(&d, ocDepthSettings::ID_48_BIT);
                  Tick(&d, ocDepthSettings::ID_UNCORRECTED, true);
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileInt(Section(), "bits per pixel", -1), 48);
    EXPECT_TRUE(app->GetProfileBool(Section(), "save uncorrected colors", false));
}

// The stored 48 is shown as 24 because the image has no more to give, and pressing OK must not
// write that forced 24 over the user's setting.
TEST_P(DepthOptions, AnEightBitImageOffersNothingAndStoresNothing)
{
    Picture picture(false);
    app->WriteProfileInt(Section(), "bits per pixel", 48);
    std::unique_ptr<wxDialog> dialog = Make(&picture.image);
    EXPECT_EQ(RunModal(*dialog, [](wxDialog& d) {
                  EXPECT_TRUE(Checked(&d, ocDepthSettings::ID_24_BIT));
                  for (int id : {ocDepthSettings::ID_24_BIT, ocDepthSettings::ID_48_BIT, ocDepthSettings::ID_UNCORRECTED})
                      EXPECT_FALSE(Enabled(&d, id)) << id;
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileInt(Section(), "bits per pixel", -1), 48);
    EXPECT_FALSE(Stored(Section(), "save uncorrected colors"));
}

// The three parameterised tests run once for each section, which makes six tests. The strings are
// used directly as section names.
INSTANTIATE_TEST_SUITE_P(PngAndTiff, DepthOptions, ::testing::Values("Settings/PNG", "Settings/TIFF"));

namespace
{
// One installed profile in the private home, so that the table has an entry after the working space.
struct BmpOptions : Options
{
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base must be called here to clear
        // the sections and create the parent frame.
        Options::SetUp();
        // Nothing in this fixture removes the profiles, but each SetUp writes the same three file
        // names again, so they do not pile up.
        const std::string folder = std::string(getenv("HOME")) + "/.local/share/icc";
        std::filesystem::create_directories(folder);
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        // This description is the text the dialog's list shows and the one the loop below searches
        // for.
        cmsMLUsetASCII(mlu, "en", "US", "Bmp Output Test");
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
        // Little CMS keeps its own copy of a tag when it is written, so the description can be
        // freed before the profile is saved.
        cmsMLUfree(mlu);
        cmsSaveProfileToFile(profile, (folder + "/bmp-output.icc").c_str());
        cmsCloseProfile(profile);
        // Profiles of other colour spaces, which a BMP file's RGB pixels cannot be converted to.
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        const struct
        {
            cmsHPROFILE profile;
            const char* name;
        } others[] = {{cmsCreateGrayProfile(cmsD50_xyY(), gamma), "Bmp Gray Test"},
                      {cmsCreateLab4Profile(nullptr), "Bmp Lab Test"}};
        for (const auto& other : others)
        {
            cmsMLU* description = cmsMLUalloc(nullptr, 1);
            cmsMLUsetASCII(description, "en", "US", other.name);
            cmsWriteTag(other.profile, cmsSigProfileDescriptionTag, description);
            cmsMLUfree(description);
            cmsSaveProfileToFile(other.profile, (folder + "/" + other.name + ".icc").c_str());
            cmsCloseProfile(other.profile);
        }
        cmsFreeToneCurve(gamma);
        // The profile table is static and shared by all tests, so it is emptied and read again to
        // take in the files just written.
        ocColorProfile::UnloadProfiles();
        ocColorProfile::LoadProfiles();
        // The position depends on which other profiles are installed, so it is looked up by
        // description. Entry 0 is the working space and is skipped, which leaves 0 free to mean
        // not found.
        for (size_t i = 1; i < ocColorProfile::s_Profile.GetCount(); ++i)
            if (ocColorProfile::s_Profile[i].m_Description == "Bmp Output Test")
                index = static_cast<int>(i);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid index.
        ASSERT_GT(index, 0);
    }
    int index = 0;
};
}  // namespace

// The store holds what FindProfileName gives for the table position, while the list shows the
// profile's description; the dialog has to get from one to the other.
TEST_F(BmpOptions, StoredProfileIsChosenAgainByItsPosition)
{
    Picture picture(true);
    // Must be set before the dialog is built, or its controls would be disabled.
    picture.doc.m_EnableColorManagement = true;
    app->WriteProfileBool("Settings/BMP", "convert to output color profile", true);
    app->WriteProfileString("Settings/BMP", "output color profile", ocColorProfile::FindProfileName(index));
    ocBmpSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  EXPECT_TRUE(Checked(&d, ocBmpSettings::ID_CONVERT));
                  wxComboBox* combo = Control<wxComboBox>(&d, ocBmpSettings::ID_OUTPUT_PROFILE);
                  EXPECT_EQ(combo->GetStringSelection(), "Bmp Output Test");
                  EXPECT_EQ(combo->GetString(0), "(Working color space)");
                  EXPECT_TRUE(Enabled(&d, ocBmpSettings::ID_OUTPUT_PROFILE));
                  ChooseRadio(&d, ocBmpSettings::ID_NO_CONVERT);
                  EXPECT_FALSE(Enabled(&d, ocBmpSettings::ID_OUTPUT_PROFILE));
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    // The test itself stored true and the default is true as well, so false can only have been
    // written by OK.
    EXPECT_FALSE(app->GetProfileBool("Settings/BMP", "convert to output color profile", true));
    EXPECT_EQ(app->GetProfileString("Settings/BMP", "output color profile", ""), ocColorProfile::FindProfileName(index))
        << "turning conversion off keeps the last chosen profile";
}

TEST_F(BmpOptions, OnlyProfilesTheRgbPixelsCanBeConvertedToAreOffered)
{
    Picture picture(true);
    picture.doc.m_EnableColorManagement = true;
    app->WriteProfileBool("Settings/BMP", "convert to output color profile", true);
    ocBmpSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  wxComboBox* combo = Control<wxComboBox>(&d, ocBmpSettings::ID_OUTPUT_PROFILE);
                  EXPECT_NE(combo->FindString("Bmp Output Test", true), wxNOT_FOUND);
                  for (const char* other : {"Bmp Gray Test", "Bmp Lab Test"})
                      EXPECT_EQ(combo->FindString(other, true), wxNOT_FOUND) << other;
                  // The entry is found by its text because positions in the list need not match
                  // the table, from which the grey and Lab profiles are left out. Selecting from
                  // code sends no event, so one follows by hand.
                  combo->SetSelection(combo->FindString("Bmp Output Test", true));
                  wxCommandEvent chosen(wxEVT_COMBOBOX, ocBmpSettings::ID_OUTPUT_PROFILE);
                  chosen.SetEventObject(combo);
                  combo->GetEventHandler()->ProcessEvent(chosen);
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileString("Settings/BMP", "output color profile", ""), ocColorProfile::FindProfileName(index));
}

// Choosing conversion together with entry 0 would convert to the space the pixels are already in,
// so OK stores false and an empty name.
TEST_F(BmpOptions, ConvertingToTheWorkingSpaceIsStoredAsNoConversion)
{
    Picture picture(true);
    picture.doc.m_EnableColorManagement = true;
    ocBmpSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  EXPECT_TRUE(Checked(&d, ocBmpSettings::ID_NO_CONVERT));
                  ChooseRadio(&d, ocBmpSettings::ID_CONVERT);
                  wxComboBox* combo = Control<wxComboBox>(&d, ocBmpSettings::ID_OUTPUT_PROFILE);
                  combo->SetSelection(0);
                  wxCommandEvent chosen(wxEVT_COMBOBOX, ocBmpSettings::ID_OUTPUT_PROFILE);
                  chosen.SetEventObject(combo);
                  combo->GetEventHandler()->ProcessEvent(chosen);
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_FALSE(app->GetProfileBool("Settings/BMP", "convert to output color profile", true));
    // The default "x" tells an empty name that was really stored from a key that is missing.
    EXPECT_EQ(app->GetProfileString("Settings/BMP", "output color profile", "x"), "");
}

// OK is pressed with every choice disabled, and both stored values must come through unchanged for
// when colour management is on again.
TEST_F(BmpOptions, WithoutColourManagementTheChoiceIsDisabledAndKept)
{
    Picture picture(true);
    picture.doc.m_EnableColorManagement = false;
    app->WriteProfileBool("Settings/BMP", "convert to output color profile", true);
    app->WriteProfileString("Settings/BMP", "output color profile", ocColorProfile::FindProfileName(index));
    ocBmpSettings dialog(parent, &picture.image);
    EXPECT_EQ(dialog.m_Note->GetLabel(), "Color management is disabled");
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  for (int id : {ocBmpSettings::ID_NO_CONVERT, ocBmpSettings::ID_CONVERT, ocBmpSettings::ID_OUTPUT_PROFILE})
                      EXPECT_FALSE(Enabled(&d, id)) << id;
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    // The defaults here are the opposite of what was stored, so a deleted key would fail just like
    // an overwritten one.
    EXPECT_TRUE(app->GetProfileBool("Settings/BMP", "convert to output color profile", false));
    EXPECT_EQ(app->GetProfileString("Settings/BMP", "output color profile", ""), ocColorProfile::FindProfileName(index));
}
