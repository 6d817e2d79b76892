// The colour-management dialog with ICC profiles made for the test: choices applied to the
// document at once, a pixel converted through the chosen profiles checked against LittleCMS's own
// transicc, Cancel putting everything back, the stored profile edited alone, and OK refused
// without a working space.
#include "dialogs/ocColorManagement.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "tool_driver.h"

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace
{
// Drives the colour-management dialog against a document and compares what the document, the
// application and the stored settings hold during and after the modal run. The fixture writes two
// ICC files into the user's profile folder and puts the application's display settings back
// afterwards. Each test sets up the document, opens the dialog on it or on a stored profile path,
// and acts inside the RunModal callback while the dialog is up. What is checked after RunModal
// returns is what OK or Cancel left behind.
typedef ocColorManagement M;
// Both names go into the ICC files as their description and come back as list entry, stored name
// and unique name, so the spelling must be the same everywhere.
const char* const kWide = "Oculith Wide Gamut";
const char* const kSRGB = "sRGB IEC61966-2.1";

void Describe(cmsHPROFILE profile, const char* description)
{
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    // cmsWriteTag stores its own copy in the profile, so the text is released here.
    cmsMLUfree(text);
}

class ColorManagement : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // The user's profile folder of this test program's private home.
        m_folder = std::string(std::getenv("HOME")) + "/.local/share/icc";
        std::filesystem::create_directories(m_folder);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The description has to be in place before the save, since only then does it reach the
        // file by which the dialog lists the profile.
        Describe(srgb, kSRGB);
        cmsSaveProfileToFile(srgb, (m_folder + "/srgb.icc").c_str());
        cmsCloseProfile(srgb);
        // Adobe RGB primaries with a plain 2.2 gamma.
        const cmsCIExyY white = {0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        // One curve serves all three channels, so it is freed once, after the profile is closed.
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        cmsHPROFILE wide = cmsCreateRGBProfile(&white, &primaries, curves);
        Describe(wide, kWide);
        cmsSaveProfileToFile(wide, (m_folder + "/wide.icc").c_str());
        cmsCloseProfile(wide);
        cmsFreeToneCurve(gamma);
        // Comes after both files are written, so that a list of profiles read earlier does not
        // hide them. TearDown does the same once the folder is gone.
        ocColorProfile::UnloadProfiles();
        // These two belong to the application and outlive the test, unlike the settings kept in
        // the document.
        m_display = app->m_displayProfile;
        m_displayIntent = app->m_displayIntent;
        m_doc.m_EnableColorManagement = true;
        // Clears the flag last, so that a later IsModified() reports only what the test or the
        // dialog did.
        m_doc.Modify(false);
    }
    void TearDown() override
    {
        app->m_displayProfile = m_display;
        app->m_displayIntent = m_displayIntent;
        std::filesystem::remove_all(m_folder);
        ocColorProfile::UnloadProfiles();
        ToolDialogTest::TearDown();
    }

    // A photograph in the document as its first imported image (it carries no profile).
    ocImage* Import()
    {
        ocImage* image = new ocImage;
        image->m_Document = &m_doc;
        image->m_Type = wxS("imported");
        // EXPECT and not ASSERT: the fatal macros return without a value and do not compile in a
        // function that returns an image.
        EXPECT_TRUE(image->OpenFile(wxString::FromUTF8(octest::DataPath("hill/1Hill.JPG")), false));
        image->LoadRaw(QualityNormal);
        m_doc.AddImageToList(image, &m_doc.m_ImportedImages);
        return image;
    }

    // Gives null for a control of another class, so the id must be that of a combo box.
    wxComboBox* List(M& dialog, int id) { return dynamic_cast<wxComboBox*>(octest::Control(&dialog, id)); }

    // What transicc makes of an 8-bit pixel between two profile files.
    std::vector<double> Transicc(const std::string& from, const std::string& to, int intent, int r, int g, int b)
    {
        const std::string input = octest::MakeTempDir("transicc") + "/pixel.txt";
        std::ostringstream pixel;
        pixel << r << " " << g << " " << b << "\n";
        octest::WriteFile(input, pixel.str());
        std::string output;
        // The terse option -n leaves bare numbers on standard output, which the stream below can
        // read directly. The pixel reaches transicc through its standard input.
        EXPECT_EQ(octest::Run({"transicc", "-i", from, "-o", to, "-t", std::to_string(intent), "-n"}, &output, nullptr,
                              input),
                  0);
        std::istringstream read(output);  // the banner goes to standard error
        // Starts at zero, so a missing number shows up as a mismatch and not as a random value.
        std::vector<double> values(3);
        read >> values[0] >> values[1] >> values[2];
        return values;
    }

    // GoogleTest makes a new fixture object for each test, so every test starts on a fresh
    // document.
    ocPanoramaDoc m_doc;
    std::string m_folder;
    wxString m_display;
    int m_displayIntent = 0;
};
}  // namespace

TEST_F(ColorManagement, ChoicesApplyAtOnceAndConvertThroughTheChosenProfiles)
{
    ocImage* image = Import();
    ASSERT_FALSE(image->m_RawValid.IsEmpty());
    M dialog(&m_doc, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  EXPECT_EQ(List(dialog, M::ID_WORKING)->GetString(0), "First imported image");
                  EXPECT_EQ(List(dialog, M::ID_PROOFING)->GetString(0), "Current printer (Working color space)");
                  EXPECT_EQ(List(dialog, M::ID_DISPLAY)->GetString(0), "Current display");
                  EXPECT_FALSE(octest::Shown(&dialog, M::ID_DISPLAY));  // only when asked for

                  octest::Choose(&dialog, M::ID_WORKING, kWide);
                  EXPECT_EQ(m_doc.m_WorkingProfile, kWide);
                  EXPECT_EQ(m_doc.m_WorkingColorProfile.m_Location.locType, cmFileBasedProfile);
                  EXPECT_TRUE(image->m_RawValid.IsEmpty());  // made again in the new space
                  EXPECT_TRUE(m_doc.IsModified());
                  // Entry 0 of the assign list names the working space in brackets, and its text
                  // follows the choice just made in the other list.
                  EXPECT_EQ(List(dialog, M::ID_ASSIGN)->GetString(0),
                            wxString("Working color space (") + kWide + ")");
                  octest::Choose(&dialog, M::ID_ASSIGN, kSRGB);
                  octest::Choose(&dialog, M::ID_CONVERSION_INTENT, "Graphic (Saturation)");
                  // The ICC numbering of intents: 0 perceptual, 1 relative colorimetric, 2
                  // saturation, 3 absolute colorimetric.
                  EXPECT_EQ(m_doc.m_ConversionIntent, 2);
                  octest::Press(&dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(m_doc.m_AssignProfile, kSRGB);

    // An image without a profile is taken as sRGB and converted into the working space.
    for (int intent : {0, 2})
    {
        // Set directly, as the dialog is closed by now. The profiles used are the ones its OK left
        // in the document: sRGB assigned, the wide one as working space.
        m_doc.m_ConversionIntent = intent;
        OpaqueCMWorldRef* world =
            ocColorProfile::CreateColorTransform(m_doc.m_EnableColorManagement, m_doc.AssignProfile(),
                                                 &m_doc.m_WorkingColorProfile, m_doc.m_ConversionIntent);
        ASSERT_NE(world, nullptr);
        unsigned char pixel[3] = {200, 100, 50};
        // Source and result are the same three bytes, one pixel with a row length of 3, so the
        // checks below repeat the original 200, 100, 50 as literals.
        ocColorProfile::TranslateBitmapBits_8(world, pixel, bitmapRedFirst, 1, 1, 3, pixel, bitmapRedFirst, 3);
        ocColorProfile::DestroyColorTransform(world);
        const std::vector<double> reference =
            Transicc(m_folder + "/srgb.icc", m_folder + "/wide.icc", intent, 200, 100, 50);
        // The result is a whole number while transicc may print fractions, hence a tolerance of
        // one 8-bit step.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixel[k], reference[k], 1.0) << "intent " << intent << " channel " << k;
        // An unchanged pixel would give 0. This rules out an agreement in which neither side
        // converted anything.
        EXPECT_GT(std::abs(pixel[0] - 200) + std::abs(pixel[1] - 100) + std::abs(pixel[2] - 50), 10);
    }
}

TEST_F(ColorManagement, OkWithoutAChangeShowsAndKeepsTheWorkingSpaceInUse)
{
    const ocColorProfile& srgb = *ocColorProfile::FindProfileByUniqueName(kSRGB);
    const ocColorProfile& wide = *ocColorProfile::FindProfileByUniqueName(kWide);
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {
        // A first photograph without a profile: the project works in the one it was given.
        {"", "First imported image (sRGB IEC61966-2.1)"},
        {kSRGB, kSRGB},
        // A project from a machine with a profile this one lacks keeps it and the profile it saved.
        {"Profile of another machine", "First imported image (sRGB IEC61966-2.1)"},
    };
    Import();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The document is reused, so each case sets all the fields again. The default profile is
        // sRGB and the one in use is the wide one: the list takes the bracketed name from the
        // first, and an OK that wrote the shown choice back would replace the second.
        m_doc.m_DefaultWorkingColorProfile = srgb;
        m_doc.m_WorkingProfile = c.stored;
        m_doc.m_WorkingColorProfile = wide;
        m_doc.m_AssignProfile = "";
        m_doc.m_AssignedColorProfile = ocColorProfile::s_NoProfile;
        M dialog(&m_doc, m_frame, "", wxDefaultPosition);
        EXPECT_EQ(octest::RunModal(dialog, [&] {
                      EXPECT_EQ(List(dialog, M::ID_WORKING)->GetStringSelection(), c.shown);
                      octest::Press(&dialog, wxID_OK);
                  }),
                  wxID_OK);
        // The stored name survives even when the list has no such entry and shows entry 0 in its
        // place.
        EXPECT_EQ(m_doc.m_WorkingProfile, c.stored);
        EXPECT_EQ(m_doc.m_WorkingColorProfile.m_UniqueName, kWide);
        EXPECT_EQ(m_doc.m_AssignProfile, "");
        EXPECT_EQ(m_doc.m_AssignedColorProfile.m_Location.locType, ocNoProfileLocation);
    }
}

TEST_F(ColorManagement, CancelPutsBackWhatTheDialogOpenedOn)
{
    // Written before the dialog is made; with it the display list is visible, which the first test
    // finds hidden.
    app->WriteProfileBool("Settings/Color management", "show display options", true);
    // Differs from the 3 chosen below, so that the restored value can be told from the edited one.
    app->m_displayIntent = 1;
    m_doc.m_WorkingProfile = kWide;
    // The name and the profile itself are separate fields, and Cancel has to bring back both.
    m_doc.m_WorkingColorProfile = *ocColorProfile::FindProfileByUniqueName(kWide);
    M dialog(&m_doc, m_frame, "", wxDefaultPosition);
    octest::RunModal(dialog, [&] {
        EXPECT_EQ(List(dialog, M::ID_WORKING)->GetString(0), "First imported image");
        EXPECT_EQ(List(dialog, M::ID_WORKING)->GetStringSelection(), kWide);
        EXPECT_TRUE(octest::Shown(&dialog, M::ID_DISPLAY));
        EXPECT_FALSE(octest::Enabled(&dialog, M::ID_PROOFING));  // soft proofing off

        octest::Click(&dialog, M::ID_SOFT_PROOFING, true);
        EXPECT_TRUE(m_doc.m_EnableSoftProofing);
        EXPECT_TRUE(octest::Enabled(&dialog, M::ID_PROOFING_INTENT));
        octest::Choose(&dialog, M::ID_DISPLAY_INTENT, "Match (Absolute Colorimetric)");
        EXPECT_EQ(app->m_displayIntent, 3);
        // The display intent goes to the application and its settings at once, so Cancel must undo
        // it in both places.
        EXPECT_EQ(app->GetProfileInt("Settings/Color management", "display intent", -1), 3);

        octest::Click(&dialog, M::ID_ENABLE, false);
        EXPECT_FALSE(m_doc.m_EnableColorManagement);
        for (int id : {M::ID_WORKING, M::ID_CONVERSION_INTENT, M::ID_ASSIGN, M::ID_DISPLAY, M::ID_SOFT_PROOFING,
                       M::ID_PROOFING})
            EXPECT_FALSE(octest::Enabled(&dialog, id)) << id;
        EXPECT_TRUE(octest::Enabled(&dialog, M::ID_ENABLE));
        // The list is disabled at this point, but the choice still reaches the document, giving
        // Cancel one more change to undo. Entry 0 is stored as an empty name.
        octest::Choose(&dialog, M::ID_WORKING, "First imported image");
        EXPECT_EQ(m_doc.m_WorkingProfile, "");
        octest::Press(&dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(m_doc.m_EnableColorManagement);
    EXPECT_FALSE(m_doc.m_EnableSoftProofing);
    EXPECT_EQ(m_doc.m_WorkingProfile, kWide);
    EXPECT_EQ(m_doc.m_WorkingColorProfile.m_UniqueName, kWide);
    EXPECT_EQ(app->m_displayIntent, 1);
    EXPECT_EQ(app->GetProfileInt("Settings/Color management", "display intent", -1), 1);
}

TEST_F(ColorManagement, EditingAStoredProfileLeavesTheDocumentAlone)
{
    M editor(&m_doc, m_frame, "Profiles/Print", wxDefaultPosition);
    // The document's values come first and those of the stored profile are then read over them.
    editor.LoadFromDocument(&m_doc);
    editor.LoadFromProfile("Profiles/Print");
    octest::RunModal(editor, [&] {
        EXPECT_FALSE(octest::Shown(&editor, ocProfile::ID_PROFILE_COMBO));
        EXPECT_EQ(List(editor, M::ID_ASSIGN)->GetString(0), "Working color space");
        octest::Choose(&editor, M::ID_WORKING, kWide);
        octest::Click(&editor, M::ID_SOFT_PROOFING, true);
        octest::Choose(&editor, M::ID_PROOFING, kSRGB);
        octest::Choose(&editor, M::ID_PROOFING_INTENT, "Proof (Relative Colorimetric)");
        // In the document's own dialog the same choice is applied at once; here it waits for OK.
        EXPECT_EQ(m_doc.m_WorkingProfile, "");
        octest::Press(&editor, wxID_OK);
    });
    // The leading slash makes the path absolute, so the reads do not depend on the current group
    // of the configuration.
    const wxString group = "/Profiles/Print/Color management/";
    wxConfigBase* config = wxConfigBase::Get();
    EXPECT_EQ(config->Read(group + "working profile", ""), kWide);
    EXPECT_EQ(config->Read(group + "proofing profile", ""), kSRGB);
    // The default of -1 is no valid value, so a missing entry fails the check.
    EXPECT_EQ(config->ReadLong(group + "proofing intent", -1), 1);
    EXPECT_EQ(config->ReadLong(group + "enable soft proofing", -1), 1);
    EXPECT_EQ(config->ReadLong(group + "enable color management", -1), 1);
    // Only presence is tested: no assigned profile was chosen, and an empty value would read the
    // same as a missing entry.
    EXPECT_TRUE(config->HasEntry(group + "assign profile"));
    // The display intent is saved under the general settings and not in the profile's group.
    EXPECT_TRUE(config->HasEntry("/Settings/Color management/display intent"));
    EXPECT_EQ(m_doc.m_WorkingProfile, "");
    EXPECT_FALSE(m_doc.m_EnableSoftProofing);
    EXPECT_FALSE(m_doc.IsModified());

    // The document's whole-profile load reads the same keys.
    m_doc.ProfileLoad("Profiles/Print");
    EXPECT_EQ(m_doc.m_WorkingProfile, kWide);
    EXPECT_EQ(m_doc.m_ProofingIntent, 1);
    // Loading also looks up the profile belonging to the stored name, not just the name.
    EXPECT_EQ(m_doc.m_WorkingColorProfile.m_UniqueName, kWide);
}

TEST_F(ColorManagement, OkWantsAWorkingSpace)
{
    M dialog(&m_doc, m_frame, "", wxDefaultPosition);
    std::string refusal;
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  // SetSelection sends no event, so the list is emptied without the dialog
                  // treating it as a choice.
                  List(dialog, M::ID_WORKING)->SetSelection(wxNOT_FOUND);
                  refusal = octest::Messages([&] { octest::Press(&dialog, wxID_OK); });
                  // The refused OK must leave the dialog running; Cancel then ends it and gives
                  // RunModal its result.
                  EXPECT_TRUE(dialog.IsModal());
                  octest::Press(&dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(refusal, "Please choose a working color space");
}
