// The options dialogs of the layered types driven as a user would: the layered Photoshop choices,
// and the multiple-TIFF choices with the presets of "mtiff.info" and the marks beside the options
// a preset fixes.
#include "dialog_support.h"

#include "document/ocPanoramaDoc.h"
#include "exporters/ocMTiffExport.h"
#include "exporters/ocMTiffSettings.h"
#include "exporters/ocPsdExport.h"
#include "exporters/ocPsdSettings.h"
#include "image/ocImage.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

using namespace octest;

namespace
{
const wxString kPsd = wxS("Settings/PSD");
const wxString kMTiff = wxS("Settings/Multiple TIFF");

// Gives a test empty settings sections and an empty resource folder, so the dialogs start from
// their defaults and list only the presets the test itself writes. The dialogs are children of
// `parent` but are owned by the test body, which destroys them before TearDown destroys the frame;
// a dialog on the stack must not be left for its parent to delete.
struct LayerOptions : ::testing::Test
{
    void SetUp() override
    {
        ClearSection(kPsd);
        ClearSection(kMTiff);
        parent = new wxFrame(nullptr, wxID_ANY, "save");
        // The application object is shared with other tests, so its folder is put back in
        // TearDown. The slash added below matters because file names are appended to the folder as
        // they are.
        savedResources = app->m_resourceFolder;
        app->m_resourceFolder = wxString::FromUTF8(MakeTempDir("resources")) + "/";
    }
    void TearDown() override
    {
        // Destroy is the wxWidgets way to dispose of a top-level window; it may put off the
        // deletion until pending events are handled.
        parent->Destroy();
        app->m_resourceFolder = savedResources;
    }
    // Call it before building the dialog that is to show the presets.
    void WritePresets(const std::string& text)
    {
        WriteFile((app->m_resourceFolder + "mtiff.info").utf8_string(), text);
    }
    wxFrame* parent;
    wxString savedResources;
};
}  // namespace

TEST_F(LayerOptions, ExportersOpenTheirOwnDialogs)
{
    Picture picture(true);
    ocPsdExport psd;
    ocMTiffExport mtiff;
    // The caller owns the dialog MoreDialog returns. The picture is declared first and so outlives
    // both dialogs.
    std::unique_ptr<wxDialog> a(psd.MoreDialog(parent, &picture.image));
    std::unique_ptr<wxDialog> b(mtiff.MoreDialog(parent, &picture.image));
    EXPECT_TRUE(dynamic_cast<ocPsdSettings*>(a.get()));
    EXPECT_EQ(a->GetTitle(), "PSD settings");
    EXPECT_EQ(a->GetId(), 27);
    EXPECT_TRUE(dynamic_cast<ocMTiffSettings*>(b.get()));
    EXPECT_EQ(b->GetTitle(), "Multiple TIFF settings");
    EXPECT_EQ(b->GetId(), 72);
}

TEST_F(LayerOptions, PsdOpensWithTheStoredChoicesAndOkStoresThem)
{
    Picture picture(true);
    ocPsdSettings fresh(parent, &picture.image);
    // The callback works on the open dialog and has to finish by pressing a button that closes it;
    // RunModal then returns that button's id. Nothing was stored yet, so the first checks see the
    // defaults: 24 bits, cropped, blended, adjustment layers.
    EXPECT_EQ(RunModal(fresh, [](wxDialog& d) {
                  for (int id : {ocPsdSettings::ID_24_BIT, ocPsdSettings::ID_CROPPED, ocPsdSettings::ID_BLENDED,
                                 ocPsdSettings::ID_ADJUSTMENT_LAYERS})
                      EXPECT_TRUE(Checked(&d, id)) << id;
                  EXPECT_TRUE(Enabled(&d, ocPsdSettings::ID_48_BIT));
                  for (int id : {ocPsdSettings::ID_48_BIT, ocPsdSettings::ID_UNCROPPED, ocPsdSettings::ID_UNBLENDED,
                                 ocPsdSettings::ID_UNCORRECTED})
                      ChooseRadio(&d, id);
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    // The fallback values -1 and false differ from what is expected, so a key that was not written
    // cannot pass.
    EXPECT_EQ(app->GetProfileInt(kPsd, "bits per pixel", -1), 48);
    for (const char* key : {"uncropped", "unblended", "save uncorrected colors"})
        EXPECT_TRUE(app->GetProfileBool(kPsd, key, false)) << key;

    // A second dialog is built from the configuration alone, which shows that the stored keys are
    // also the ones read at opening.
    ocPsdSettings again(parent, &picture.image);
    EXPECT_EQ(RunModal(again, [](wxDialog& d) {
                  for (int id : {ocPsdSettings::ID_48_BIT, ocPsdSettings::ID_UNCROPPED, ocPsdSettings::ID_UNBLENDED,
                                 ocPsdSettings::ID_UNCORRECTED})
                      EXPECT_TRUE(Checked(&d, id)) << id;
                  for (int id : {ocPsdSettings::ID_CROPPED, ocPsdSettings::ID_BLENDED, ocPsdSettings::ID_ADJUSTMENT_LAYERS})
                      ChooseRadio(&d, id);
                  Press(&d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    // The choice was switched back to cropped before Cancel, so a dialog that stored it anyway
    // would leave false here.
    EXPECT_TRUE(app->GetProfileBool(kPsd, "uncropped", false)) << "Cancel stores nothing";
}

TEST_F(LayerOptions, PsdForAnEightBitImageStores24Bits)
{
    Picture picture(false);
    // A stored 48 that the 8-bit image cannot use: the dialog shows 24 with both size buttons
    // disabled, and OK replaces the stored number with 24.
    app->WriteProfileInt(kPsd, "bits per pixel", 48);
    ocPsdSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  EXPECT_TRUE(Checked(&d, ocPsdSettings::ID_24_BIT));
                  EXPECT_FALSE(Enabled(&d, ocPsdSettings::ID_24_BIT));
                  EXPECT_FALSE(Enabled(&d, ocPsdSettings::ID_48_BIT));
                  EXPECT_TRUE(Enabled(&d, ocPsdSettings::ID_UNCORRECTED)) << "independent of the pixel size";
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileInt(kPsd, "bits per pixel", -1), 24);
}

TEST(PresetLine, FieldsAndTokens)
{
    // Expected results are bit sets: bpp48 is 1, crop 2, blend 4, alpha 8, corrected 16. `defined`
    // has the bits a line mentions and `value` those it turns on, so bpp48, crop- and Blend+ give
    // defined 1 + 2 + 4 = 7 and value 1 + 4 = 5. Case is ignored, leading blanks are dropped, but
    // a trailing blank makes "crop " an unknown field, which is skipped.
    const struct
    {
        const char* line;
        bool named;
        const char* name;
        int value, defined;
    } cases[] = {
        {"Mine\tbpp48\tcrop-\tBlend+", true, "Mine", 5, 7},
        {"  Mine \tBPP48\tcrop \talpha", true, "Mine ", 9, 9},  // blanks belong to a field
        {"P\t  corrected\t#alpha\tcrop", true, "P", 16, 16},    // a field starting with # ends the line
        {"P\tcro#p\tcrop-\tcrop+", true, "P", 2, 2},            // # inside a field; later fields win
        {"P\tcropx\tblend*\t\t", true, "P", 0, 0},
        {"# a comment\tbpp48", false, "", 0, 0},
        {"   \t  ", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const auto& c : cases)
    {
        wxString name;
        // Starting at -1 shows that the parser sets both numbers to 0 even for a line without a
        // name.
        int value = -1, defined = -1;
        EXPECT_EQ(ocMTiffSettings::ParsePresetLine(wxString::FromUTF8(c.line), &name, &value, &defined), c.named)
            << c.line;
        EXPECT_EQ(name, wxString::FromUTF8(c.name)) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        EXPECT_EQ(defined, c.defined) << c.line;
    }
}

namespace
{
// Marks in the dialog's order: the list, then the nine options top to bottom.
const int kOptionIds[] = {ocMTiffSettings::ID_24_BIT,    ocMTiffSettings::ID_48_BIT,     ocMTiffSettings::ID_CROPPED,
                          ocMTiffSettings::ID_UNCROPPED, ocMTiffSettings::ID_BLENDED,    ocMTiffSettings::ID_UNBLENDED,
                          ocMTiffSettings::ID_UNASSOCIATED, ocMTiffSettings::ID_ASSOCIATED};

// "L" for the list's mark, then one character per option mark: "x" checked, "." blank.
std::string Marks(ocMTiffSettings& d)
{
    // IsSameAs compares the shared data behind two wxBitmap objects, not their pixels, so it
    // recognises marks that were set from the dialog's own two bitmaps. Anything else gives "?",
    // which no expected string contains.
    std::string out;
    for (wxStaticBitmap* mark : d.m_Mark)
        out += mark->GetBitmap().IsSameAs(d.m_CheckedBitmap) ? 'x'
               : mark->GetBitmap().IsSameAs(d.m_BlankBitmap) ? '.'
                                                              : '?';
    return out;
}

// One digit per option in the order of kOptionIds, with the uncorrected colours last. "101010100"
// reads as 24 bits, cropped, blended, unassociated alpha, colours corrected.
std::string Choices(wxDialog& d)
{
    std::string out;
    for (int id : kOptionIds)
        out += Checked(&d, id) ? '1' : '0';
    // Here the uncorrected option is a check box, whereas the Photoshop dialog has a pair of radio
    // buttons for it.
    out += Control<wxCheckBox>(&d, ocMTiffSettings::ID_UNCORRECTED)->GetValue() ? '1' : '0';
    return out;
}
}  // namespace

TEST_F(LayerOptions, MTiffWithoutSettingsOrPresetsShowsTheDefaultsUnmarked)
{
    Picture picture(true);
    ocMTiffSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  ocMTiffSettings& m = dynamic_cast<ocMTiffSettings&>(d);
                  EXPECT_EQ(m.m_PresetList->GetCount(), 1u);
                  EXPECT_EQ(m.m_PresetList->GetStringSelection(), "--none--");
                  EXPECT_EQ(Choices(d), "101010100");
                  EXPECT_EQ(Marks(m), "..........");
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileInt(kMTiff, "bits per pixel", -1), 24);
    // The entry for no preset is stored under its visible text, not as an empty string.
    EXPECT_EQ(app->GetProfileString(kMTiff, "preset", "x"), "--none--");
    // The defaults of these keys are false, which a read with a false fallback could not tell from
    // a missing key, so their presence is tested instead.
    for (const char* key : {"uncropped", "unblended", "associated alpha", "save uncorrected colors"})
        EXPECT_TRUE(Stored(kMTiff, key)) << key;
}

TEST_F(LayerOptions, MTiffPresetFixesItsChoicesAndMarksThem)
{
    // The comments, the empty line and the line of blanks must add no entries: the list holds
    // "--none--" and the two presets.
    WritePresets("# presets\n\nFirst\tbpp48\tcrop-\tBlend+\n   \n# between\nSecond\talpha\tcorrected-\n");
    Picture picture(true);
    // Stored as true, against the default, so that an option the preset does not mention can be
    // seen to survive it.
    app->WriteProfileBool(kMTiff, "associated alpha", true);
    ocMTiffSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  ocMTiffSettings& m = dynamic_cast<ocMTiffSettings&>(d);
                  ASSERT_EQ(m.m_PresetList->GetCount(), 3u);
                  EXPECT_EQ(m.m_PresetList->GetString(1), "First");
                  EXPECT_EQ(m.m_PresetList->GetString(2), "Second");
                  ChooseEntry(&d, ocMTiffSettings::ID_PRESET, "First");
                  // 48 bits, uncropped and blended; alpha and colours as they were.
                  EXPECT_EQ(Choices(d), "010110010");
                  // After the list's own mark, the marks stand beside 48 bits, uncropped and
                  // blended. A mark goes to the chosen option of a pair, not to its partner.
                  EXPECT_EQ(Marks(m), "x.x.xx....");
                  // The crop bit, 2, is in the defined set but not in the value; that is how crop-
                  // asks for uncropped layers.
                  EXPECT_EQ(m.m_PresetValue, 5);
                  EXPECT_EQ(m.m_PresetDefined, 7);
                  // A hand-made choice keeps the preset selected.
                  ChooseRadio(&d, ocMTiffSettings::ID_UNBLENDED);
                  Press(&d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(app->GetProfileString(kMTiff, "preset", ""), "First");
    // Unblended goes against the preset's Blend+, yet both are stored: the hand-made choice and
    // the name "First".
    EXPECT_TRUE(app->GetProfileBool(kMTiff, "unblended", false));
    EXPECT_EQ(app->GetProfileInt(kMTiff, "bits per pixel", -1), 48);

    // At the next opening the preset's own choices win over those stored by hand.
    ocMTiffSettings again(parent, &picture.image);
    EXPECT_EQ(RunModal(again, [](wxDialog& d) {
                  EXPECT_EQ(Choices(d), "010110010");
                  ChooseEntry(&d, ocMTiffSettings::ID_PRESET, "Second");
                  // "Second" mentions only alpha and colours. Associated alpha was on already,
                  // corrected- ticks the last option, and the 48-bit, uncropped and blended
                  // choices left by "First" stay.
                  EXPECT_EQ(Choices(d), "010110011");
                  // The marks of "First" are gone, so marks describe the current preset alone even
                  // where its predecessor's choices remain.
                  EXPECT_EQ(Marks(dynamic_cast<ocMTiffSettings&>(d)), "x.......xx");
                  // "--none--" blanks every mark and leaves the options alone.
                  ChooseEntry(&d, ocMTiffSettings::ID_PRESET, "--none--");
                  EXPECT_EQ(Choices(d), "010110011");
                  EXPECT_EQ(Marks(dynamic_cast<ocMTiffSettings&>(d)), "..........");
                  Press(&d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(app->GetProfileString(kMTiff, "preset", ""), "First") << "Cancel stores nothing";
}

TEST_F(LayerOptions, MTiffEightBitImageStores24BitsUnlessThePresetAsksFor48)
{
    WritePresets("Deep\tbpp48\nShallow\tcrop\n");
    Picture picture(false);
    app->WriteProfileInt(kMTiff, "bits per pixel", 48);
    // The order matters: "Shallow" says nothing about the bits and leaves 24 in the configuration,
    // so the 48 found after "Deep" can only come from that second dialog.
    for (const char* preset : {"Shallow", "Deep"})
    {
        app->WriteProfileString(kMTiff, "preset", preset);
        ocMTiffSettings dialog(parent, &picture.image);
        EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                      // Both size buttons stay disabled for either preset; "Deep" sets the size
                      // without making it the user's to change.
                      EXPECT_FALSE(Enabled(&d, ocMTiffSettings::ID_24_BIT));
                      EXPECT_FALSE(Enabled(&d, ocMTiffSettings::ID_48_BIT));
                      Press(&d, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(app->GetProfileInt(kMTiff, "bits per pixel", -1), wxString(preset) == "Deep" ? 48 : 24) << preset;
    }
}

TEST_F(LayerOptions, MTiffStoredPresetThatIsGoneKeepsTheStoredChoices)
{
    Picture picture(true);
    // The resource folder has no preset list at all, so the stored name matches nothing. The
    // dialog falls back to "--none--" without marks but still shows the stored uncropped choice.
    app->WriteProfileString(kMTiff, "preset", "Vanished");
    app->WriteProfileBool(kMTiff, "uncropped", true);
    ocMTiffSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  ocMTiffSettings& m = dynamic_cast<ocMTiffSettings&>(d);
                  EXPECT_EQ(m.m_PresetList->GetStringSelection(), "--none--");
                  EXPECT_TRUE(Checked(&d, ocMTiffSettings::ID_UNCROPPED));
                  EXPECT_EQ(Marks(m), "..........");
                  Press(&d, wxID_CANCEL);
              }),
              wxID_CANCEL);
}

TEST_F(LayerOptions, ShippedPresetsEachFixSomeChoice)
{
    // Uses the presets installed by the build in place of the empty folder; TearDown restores the
    // application's own path.
    app->m_resourceFolder = wxString::FromUTF8(BuildDir() + "/share/oculith/");
    Picture picture(true);
    ocMTiffSettings dialog(parent, &picture.image);
    EXPECT_EQ(RunModal(dialog, [](wxDialog& d) {
                  ocMTiffSettings& m = dynamic_cast<ocMTiffSettings&>(d);
                  ASSERT_GT(m.m_PresetList->GetCount(), 1u);
                  // Entry 0 is "--none--", which fixes nothing.
                  for (unsigned i = 1; i < m.m_PresetList->GetCount(); ++i)
                  {
                      const wxString name = m.m_PresetList->GetString(i);
                      ChooseEntry(&d, ocMTiffSettings::ID_PRESET, name);
                      // A line whose fields are all misspelt would still be listed by its name but
                      // define no option, as "cropx" and "blend*" do in the parser test.
                      EXPECT_NE(m.m_PresetDefined, 0) << name.utf8_string();
                      EXPECT_EQ(m.m_PresetList->GetStringSelection(), name);
                  }
                  Press(&d, wxID_CANCEL);
              }),
              wxID_CANCEL);
}
