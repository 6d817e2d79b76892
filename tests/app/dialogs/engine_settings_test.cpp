// The tool dialogs of the stitching engine's settings: alignment, fine tuning and blending, each
// against a document and a profile, with the values their fields refuse.
#include "dialogs/ocAlignmentProperties.h"
#include "dialogs/ocBlendingProperties.h"
#include "dialogs/ocFineTuningProperties.h"
#include "document/ocPanoramaDoc.h"
#include "tool_driver.h"

#include <memory>

namespace
{
typedef ocAlignmentProperties A;
typedef ocFineTuningProperties Tuning;
typedef ocBlendingProperties B;

// Fixture for the settings dialogs: each dialog gets the same document and parent frame, and its
// third argument names the profile group to write, or is empty when only the document is edited.
// Googletest builds a new fixture for each test, so every test starts from a default document,
// while changes made within one test carry over to the next dialog opened there.
class EngineSettings : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // Clears the modified flag, so that a later IsModified() tells only what the dialogs did.
        m_doc.Modify(false);
    }

    // Types `text` into field `id` and presses OK: the refusal shown (empty when accepted) and
    // whether the dialog ended.
    struct Outcome
    {
        std::string message;
        bool ended;
    };
    // Builds a new dialog of type D on the shared document for each call, so an accepted entry
    // stays in the document and is what the next call's dialog starts from.
    template <class D>
    Outcome TryOk(int id, const wxString& text)
    {
        D dialog(&m_doc, m_frame, "", wxDefaultPosition);
        Outcome outcome{"", false};
        octest::RunModal(dialog, [&] {
            octest::Type(&dialog, id, text);
            outcome.message = octest::Messages([&] { octest::Press(&dialog, wxID_OK); });
            // Read inside the callback, right after the press: a refused OK leaves the dialog
            // modal, an accepted one has ended it. After RunModal returns the two could no longer
            // be told apart.
            outcome.ended = !dialog.IsModal();
        });
        return outcome;
    }

    static wxConfigBase* Config() { return wxConfigBase::Get(); }

    ocPanoramaDoc m_doc;
};
}  // namespace

TEST_F(EngineSettings, AlignmentShowsTheDocumentAndChecksEachField)
{
    A dialog(&m_doc, m_frame, "", wxDefaultPosition);
    // Fills the fields from the document without running the dialog modally.
    dialog.InitDialog();
    EXPECT_EQ(octest::Text(&dialog, A::ID_MIN_OVERLAP), "10");
    EXPECT_EQ(octest::Text(&dialog, A::ID_MAX_OVERLAP), "90");
    EXPECT_EQ(octest::Text(&dialog, A::ID_MAX_OFFSET), "10");
    EXPECT_FALSE(octest::Checked(&dialog, A::ID_CENTER_WEIGHTED));
    EXPECT_EQ(octest::Text(&dialog, A::ID_LOW_RES_SIZE), "64");
    EXPECT_EQ(octest::Text(&dialog, A::ID_SEARCH_RANGE), "1");

    struct Case
    {
        int id;
        const char* text;
        const char* refusal;
    };
    // The refused numbers lie one step outside their range, for example 1 and 129 around 2 to 128,
    // and "ten" is no number at all. An empty refusal marks an entry that must be accepted; those
    // rows come last because they change the document checked after the loop.
    const Case cases[] = {
        {A::ID_LOW_RES_SIZE, "1", "Please enter an integer between 2 and 128"},
        {A::ID_LOW_RES_SIZE, "129", "Please enter an integer between 2 and 128"},
        {A::ID_SEARCH_RANGE, "0", "Please enter an integer between 1 and 100"},
        {A::ID_MAX_OFFSET, "51", "Please enter an integer between 0 and 50"},
        {A::ID_MIN_OVERLAP, "ten", "Please enter an integer between 1 and 100"},
        {A::ID_MAX_OFFSET, "0", ""},
        {A::ID_MIN_OVERLAP, "95", ""},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = TryOk<A>(c.id, c.text);
        EXPECT_EQ(outcome.message, c.refusal) << c.text;
        // An empty refusal string starts with its terminating zero, so !*c.refusal is true exactly
        // for the rows where OK must close the dialog.
        EXPECT_EQ(outcome.ended, !*c.refusal) << c.text;
    }
    // The last two were stored: the fields are not compared with each other.
    EXPECT_EQ(m_doc.m_MaxOffset, 0);
    EXPECT_EQ(m_doc.m_MinOverlap, 95);
    EXPECT_EQ(m_doc.m_MaxOverlap, 90);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(EngineSettings, AlignmentProfileAndCancel)
{
    A editor(&m_doc, m_frame, "Profiles/Aerial", wxDefaultPosition);
    octest::RunModal(editor, [&] {
        octest::Click(&editor, A::ID_CENTER_WEIGHTED, true);
        octest::Type(&editor, A::ID_LOW_RES_SIZE, "32");
        octest::Press(&editor, wxID_OK);
    });
    const wxString group = "/Profiles/Aerial/Alignment properties/";
    // The fallbacks, an empty string and -1, differ from the expected values, so a missing key
    // fails the test. The maximum overlap was never touched in the dialog, yet it is written along
    // with the edited fields.
    EXPECT_EQ(Config()->Read(group + "center weighted alignment", ""), "1");
    EXPECT_EQ(Config()->ReadLong(group + "low res size", -1), 32);
    EXPECT_EQ(Config()->ReadLong(group + "max overlap", -1), 90);

    // A second document shows that the profile alone carries the settings, independent of the one
    // the editor was opened on.
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Aerial");
    EXPECT_TRUE(other.m_CenterWeightedAlignment);
    EXPECT_EQ(other.m_LowResSize, 32);

    // The profile editor worked on this document too, so the flag is cleared again before checking
    // that Cancel leaves it unset.
    m_doc.Modify(false);
    const int before = m_doc.m_SearchRange;
    A dialog(&m_doc, m_frame, "", wxDefaultPosition);
    octest::RunModal(dialog, [&] {
        octest::Type(&dialog, A::ID_SEARCH_RANGE, "50");
        octest::Press(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(m_doc.m_SearchRange, before);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(EngineSettings, FineTuningTilesAndItsProfile)
{
    Tuning dialog(&m_doc, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_TRUE(octest::Checked(&dialog, Tuning::ID_TILE_COUNT));
    EXPECT_EQ(octest::Text(&dialog, Tuning::ID_TILE_PARAM), "20");
    EXPECT_TRUE(octest::Checked(&dialog, Tuning::ID_SUBDIVISION));
    EXPECT_TRUE(octest::Checked(&dialog, Tuning::ID_AUTO_FINE_TUNE));

    EXPECT_EQ(TryOk<Tuning>(Tuning::ID_TILE_PARAM, "7").message, "Please enter an integer between 8 and 200");
    EXPECT_EQ(TryOk<Tuning>(Tuning::ID_TILE_PARAM, "201").message, "Please enter an integer between 8 and 200");
    // Both ends of the range, 8 and 200, are accepted for either tile type, and each run checks
    // the numbers stored for the choices: 1 for tile size, 0 for tile count, and 0 for the arrayed
    // method.
    for (int type : {Tuning::ID_TILE_COUNT, Tuning::ID_TILE_SIZE})
        for (const char* param : {"8", "200"})
        {
            Tuning accepted(&m_doc, m_frame, "", wxDefaultPosition);
            EXPECT_EQ(octest::RunModal(accepted, [&] {
                          octest::Select(&accepted, type);
                          octest::Select(&accepted, Tuning::ID_ARRAYED);
                          octest::Type(&accepted, Tuning::ID_TILE_PARAM, param);
                          octest::Press(&accepted, wxID_OK);
                      }),
                      wxID_OK);
            EXPECT_EQ(m_doc.m_TileType, type == Tuning::ID_TILE_SIZE ? 1 : 0);
            EXPECT_EQ(m_doc.m_TileParam, atoi(param));
            EXPECT_EQ(m_doc.m_TileMethod, 0);
        }

    // The loop above ends with a tile parameter of 200 in the document, so the 50 expected below
    // can only come from this profile.
    Store("Fine", "Fine tuning properties", "tile type", 1);
    Store("Fine", "Fine tuning properties", "tile param", 50);
    Tuning loading(&m_doc, m_frame, "", wxDefaultPosition);
    loading.InitDialog();
    octest::Choose(&loading, ocProfile::ID_PROFILE_COMBO, "Fine");
    EXPECT_TRUE(octest::Checked(&loading, Tuning::ID_TILE_SIZE));
    EXPECT_EQ(octest::Text(&loading, Tuning::ID_TILE_PARAM), "50");
}

TEST_F(EngineSettings, BrightnessIsShownAndStoredOnTheNineStepScale)
{
    struct Case
    {
        double brightness;
        double exposureStep;  // 0: the setting is not stored
        bool correction;
        int checked;
        double stored;
    };
    // Without a stored setting the nine steps lie 0.075 apart around 0.5, from 0.2 to 0.8. So 0.53
    // is 0.4 of a step off and goes to 0.5, and 0.95 is held at 0.8. A setting of 0.1 widens the
    // scale to 0.1 to 0.9, where 0.7 is two steps above neutral. A checked value of 0 stands for
    // no button, yet the brightness is still rounded to its step.
    const Case cases[] = {
        {0.5, 0, true, B::ID_NEUTRAL, 0.5},
        {0.2, 0, true, B::ID_DARKEST, 0.2},
        {0.8, 0, true, B::ID_LIGHTEST, 0.8},
        {0.53, 0, true, B::ID_NEUTRAL, 0.5},
        {0.53, 0, false, 0, 0.5},
        {0.95, 0, true, B::ID_LIGHTEST, 0.8},
        {0.1, 0.1, true, B::ID_DARKEST, 0.1},
        {0.9, 0.1, true, B::ID_LIGHTEST, 0.9},
        {0.7, 0.1, true, B::ID_NEUTRAL + 2, 0.7},
    };
    for (const Case& c : cases)
    {
        // The configuration outlives each pass, so a step written by an earlier case must be
        // removed for the default spacing to apply.
        wxConfigBase::Get()->DeleteEntry("/Settings/exposure step");
        if (c.exposureStep > 0)
            app->WriteProfileFloat("Settings", "exposure step", c.exposureStep);
        m_doc.m_Brightness = c.brightness;
        m_doc.m_AutoCorrection = c.correction;
        B dialog(&m_doc, m_frame, "", wxDefaultPosition);
        EXPECT_EQ(octest::RunModal(dialog, [&] {
                      // This walk, like the offsets from ID_NEUTRAL and ID_DARKEST, relies on the
                      // nine button ids being consecutive and running from dark to light.
                      for (int id = B::ID_DARKEST; id <= B::ID_LIGHTEST; ++id)
                      {
                          EXPECT_EQ(octest::Checked(&dialog, id), id == c.checked) << c.brightness << " " << id;
                          EXPECT_EQ(octest::Enabled(&dialog, id), c.correction);
                      }
                      octest::Press(&dialog, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_NEAR(m_doc.m_Brightness, c.stored, 1e-12) << c.brightness;
    }
}

TEST_F(EngineSettings, BlendingChoicesAndTheirProfile)
{
    m_doc.m_Brightness = 0.5;
    B dialog(&m_doc, m_frame, "Profiles/Evening", wxDefaultPosition);
    octest::RunModal(dialog, [&] {
        EXPECT_TRUE(octest::Checked(&dialog, B::ID_AUTO_EXPOSURE));
        // One step above the darkest: 0.2 + 0.075 = 0.275, the value expected in both the profile
        // and the document.
        octest::Select(&dialog, B::ID_DARKEST + 1);
        octest::Click(&dialog, B::ID_AUTO_EXPOSURE, false);
        // Turning the correction off disables the scale; the next refresh shows no step.
        octest::Click(&dialog, B::ID_AUTO_CORRECTION, false);
        EXPECT_FALSE(octest::Enabled(&dialog, B::ID_NEUTRAL));
        // The refresh clears the buttons but must not lose the chosen step: OK afterwards still
        // stores 0.275, although no button is checked.
        dialog.TransferDataToWindow();
        for (int id = B::ID_DARKEST; id <= B::ID_LIGHTEST; ++id)
            EXPECT_FALSE(octest::Checked(&dialog, id)) << id;
        octest::Press(&dialog, wxID_OK);
    });
    const wxString group = "/Profiles/Evening/Blending properties/";
    EXPECT_EQ(Config()->Read(group + "auto exposure", ""), "0");
    EXPECT_EQ(Config()->Read(group + "auto correction", ""), "0");
    EXPECT_NEAR(Config()->ReadDouble(group + "brightness", 0), 0.275, 1e-12);
    EXPECT_FALSE(m_doc.m_AutoExposure);
    EXPECT_NEAR(m_doc.m_Brightness, 0.275, 1e-12);
}
