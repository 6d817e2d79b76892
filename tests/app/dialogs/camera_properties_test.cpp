// The "Camera properties" dialog against a document and profiles, with a small camera list:
// formats and what they show, enable and set, the make and model lists, the focal length rules,
// the percentages, refused values, the not-in-list advice and the German catalogue.
#include "dialogs/ocCameraProperties.h"
#include "document/ocPanoramaDoc.h"
#include "tool_driver.h"

namespace
{
// Opens the camera dialog on a document and checks what its controls show, how one choice changes
// the others, and what OK stores. Some tests run it modally: a callback works the controls and
// presses a button, and the document is checked once RunModal has returned. Others call
// InitDialog, then drive the controls and read the dialog's members directly. The fixture gives
// each test a new unmodified document and a list of three cameras, and frees the shared camera
// database before and after, since the dialog looks its cameras up there.
typedef ocCameraProperties C;

class CameraProperties : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        const std::string folder = octest::MakeTempDir("cameras");
        // One make with two compacts and one SLR, so a change of format has to change the models
        // offered for the same make.
        octest::WriteFile(folder + "/cameras.txt",
                          "Acme\tZoom 5\t\t28\t140\n"
                          "Acme\tPocket\t\t35\t105\n"
                          "Acme\tBody 1\tDSLR\t\t\t23.6\t15.8\n");
        app->m_resourceFolder = wxString::FromUTF8(folder + "/");
        // Comes after the folder is set: the next lookup then reads this list and not one left in
        // memory by another test.
        ocCameraProperties::FreeCameras();
        m_doc.Modify(false);
    }

    void TearDown() override
    {
        ocCameraProperties::FreeCameras();
        ToolDialogTest::TearDown();
    }

    // Gives the name from the format table, which is the English key. It matches an entry of the
    // box only while no catalogue translates it.
    static wxString Format(int index) { return ocCameraProperties::Format[index].m_Name; }

    ocPanoramaDoc m_doc;
};
}  // namespace

TEST_F(CameraProperties, ShowsTheDocumentsCameraAndStoresItOnOk)
{
    m_doc.m_FocalLength = 50;
    m_doc.m_FocalLengthConfidence = ConfidencePrettySure;
    // Stored as fractions, shown as percentages: -0.1 appears as -10, and the 25 typed below is
    // stored as 0.25.
    m_doc.m_BarrelAmount = -0.1;
    m_doc.m_FalloffAmount = 0.3;
    m_doc.m_FalloffSize = 0.5;
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    // The callback runs while the dialog is open and has to close it itself, here with OK, or
    // RunModal would not return.
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_EQ(octest::Text(&dialog, C::ID_CAMERA_TYPE), "35mm");
        EXPECT_EQ(octest::Text(&dialog, C::ID_FOCAL_LENGTH), "50");
        EXPECT_FALSE(octest::Checked(&dialog, C::ID_AUTO_FOCAL_LENGTH));
        EXPECT_TRUE(octest::Checked(&dialog, C::ID_CONFIDENCE_PRETTY_SURE));
        EXPECT_EQ(octest::Text(&dialog, C::ID_BARREL_AMOUNT), "-10");
        EXPECT_EQ(octest::Text(&dialog, C::ID_FALLOFF_AMOUNT), "30");
        EXPECT_EQ(octest::Text(&dialog, C::ID_CONVERTER_FACTOR), "");
        // A 35mm camera has a fixed film size and no entries in the camera database, so neither
        // can be edited.
        EXPECT_FALSE(octest::Enabled(&dialog, C::ID_FILM_WIDTH));
        EXPECT_FALSE(octest::Enabled(&dialog, C::ID_MAKE));
        EXPECT_EQ(octest::Flat(octest::Text(&dialog, C::ID_INSTRUCTIONS).utf8_string()),
                  octest::Flat(ocCameraProperties::InstructionsForCameraFormat(0).utf8_string()));
        octest::TypeAndEnter(&dialog, C::ID_BARREL_AMOUNT, "25");
        octest::Select(&dialog, C::ID_CONFIDENCE_CERTAIN);
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_DOUBLE_EQ(m_doc.m_BarrelAmount, 0.25);
    EXPECT_DOUBLE_EQ(m_doc.m_FalloffSize, 0.5);
    EXPECT_EQ(m_doc.m_FocalLengthConfidence, ConfidenceCertain);
    EXPECT_DOUBLE_EQ(m_doc.m_FocalLengthFactor, 1.0);
    EXPECT_EQ(m_doc.m_CameraFormat, "35mm");
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(CameraProperties, SwingLensCameraShowsOnlyTheFieldOfView)
{
    m_doc.m_HFOV = 140;
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    const int answer = octest::RunModal(dialog, [&] {
        octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(7));
        EXPECT_TRUE(octest::Shown(&dialog, C::ID_HFOV));
        EXPECT_FALSE(octest::Shown(&dialog, C::ID_FILM_WIDTH));
        EXPECT_FALSE(octest::Shown(&dialog, C::ID_MAKE));
        EXPECT_FALSE(octest::Shown(&dialog, C::ID_MULTIPLIER));
        for (int id : {C::ID_AUTO_FOCAL_LENGTH, C::ID_FOCAL_LENGTH, C::ID_CONVERTER, C::ID_AUTO_BARREL,
                       C::ID_FALLOFF_SIZE, C::ID_SPHERICAL})
            EXPECT_FALSE(octest::Enabled(&dialog, id)) << id;
        // With the spherical choice disabled, the dialog sets the cylindrical projection itself,
        // and OK passes it on to the document.
        EXPECT_EQ(dialog.m_Projection, ProjectionCylindrical);
        EXPECT_EQ(octest::Flat(octest::Text(&dialog, C::ID_INSTRUCTIONS).utf8_string()),
                  "You don't need to specify film size or focal length for a swing lens or rotational camera!");
        EXPECT_TRUE(octest::Enabled(&dialog, C::ID_HFOV));
        EXPECT_EQ(octest::Text(&dialog, C::ID_HFOV), "140");
        // Ticking this disables the field of view, and OK then stores 0 in place of the document's
        // 140.
        octest::Click(&dialog, C::ID_DOCUMENT_STITCHING, true);
        EXPECT_FALSE(octest::Enabled(&dialog, C::ID_HFOV));
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(m_doc.m_CameraFormat, "Swing lens or rotational camera");
    EXPECT_EQ(m_doc.m_FilmPlane, FilmPlaneSwing);
    EXPECT_EQ(m_doc.m_Projection, ProjectionCylindrical);
    EXPECT_DOUBLE_EQ(m_doc.m_HFOV, 0);
}

TEST_F(CameraProperties, FilmSizeFollowsTheFormatAndTheMultiplier)
{
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    // InitDialog fills the controls from the document without starting a modal loop, so the test
    // can go on in plain sequence.
    dialog.InitDialog();
    octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(4));
    EXPECT_EQ(octest::Text(&dialog, C::ID_FILM_WIDTH), "30");
    EXPECT_EQ(octest::Text(&dialog, C::ID_FILM_HEIGHT), "10");
    octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(11));
    EXPECT_TRUE(octest::Shown(&dialog, C::ID_FILM_WIDTH));
    EXPECT_TRUE(octest::Enabled(&dialog, C::ID_FILM_HEIGHT));
    // The size of the format chosen before stays as the starting value; only the fields are opened
    // for typing.
    EXPECT_EQ(octest::Text(&dialog, C::ID_FILM_WIDTH), "30");

    octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(10));
    EXPECT_TRUE(octest::Shown(&dialog, C::ID_MULTIPLIER));
    EXPECT_FALSE(octest::Shown(&dialog, C::ID_FILM_WIDTH));
    // Derived from the width still set: 36 / 30 = 1.2. The height of 10 would give 2.4, so the
    // width decides.
    EXPECT_EQ(octest::Text(&dialog, C::ID_MULTIPLIER), "1.2");
    octest::TypeAndEnter(&dialog, C::ID_MULTIPLIER, "1.5");
    EXPECT_EQ(octest::Text(&dialog, C::ID_MULTIPLIER), "1.5");
    // A multiplier sets both sides from the 36 x 24 mm frame: 36 / 1.5 = 24 and 24 / 1.5 = 16. The
    // 30 x 10 shape is gone.
    EXPECT_DOUBLE_EQ(dialog.m_FilmWidth, 24);
    EXPECT_DOUBLE_EQ(dialog.m_FilmHeight, 16);

    // The first dialog was not confirmed, so the document still has its film width of 36 and a new
    // dialog shows 36 / 36 = 1.
    C plain(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    plain.InitDialog();
    EXPECT_EQ(octest::Text(&plain, C::ID_MULTIPLIER), "1");
}

TEST_F(CameraProperties, DatabaseCamerasSetRangeAndSensor)
{
    // Below the 28 mm at which the chosen camera's range starts, so choosing that camera has to
    // raise the value.
    m_doc.m_FocalLength = 20;
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(5));
    EXPECT_TRUE(octest::Enabled(&dialog, C::ID_MAKE));
    // The make comes first, since the model list is filled for the make chosen.
    octest::Choose(&dialog, C::ID_MAKE, "Acme");
    octest::Choose(&dialog, C::ID_MODEL, "Zoom 5");
    EXPECT_EQ(octest::Text(&dialog, C::ID_FOCAL_LENGTH), "28");
    EXPECT_EQ(dialog.m_UnitsLabel, "mm    [28 mm - 140 mm]");

    octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(6));
    // A make chosen for compacts is dropped when the kind changes, so make and model have to be
    // chosen again.
    EXPECT_EQ(octest::Text(&dialog, C::ID_MAKE), "");
    octest::Choose(&dialog, C::ID_MAKE, "Acme");
    wxComboBox* models = dynamic_cast<wxComboBox*>(dialog.FindWindow(C::ID_MODEL));
    ASSERT_NE(models, nullptr);
    // The not-in-list entry, the SLR of the make, and the empty entry that shows no model chosen.
    EXPECT_EQ(models->GetCount(), 3u);
    EXPECT_EQ(models->GetString(0), "");
    octest::Choose(&dialog, C::ID_MODEL, "Body 1");
    // The sensor size from the list replaces the film size. The SLR's line gives no focal lengths,
    // so the units carry no range.
    EXPECT_DOUBLE_EQ(dialog.m_FilmWidth, 23.6);
    EXPECT_DOUBLE_EQ(dialog.m_FilmHeight, 15.8);
    EXPECT_EQ(dialog.m_UnitsLabel, "mm");

    // A document naming the camera in another spelling shows the list's.
    m_doc.m_CameraFormat = "Digital camera";
    // The case of the make and the space in the model differ from the list. Both are corrected on
    // loading, and the range can then be looked up.
    m_doc.m_CameraManufacturer = "ACME";
    m_doc.m_CameraModel = "zoom5";
    C loaded(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    loaded.InitDialog();
    EXPECT_EQ(octest::Text(&loaded, C::ID_MAKE), "Acme");
    EXPECT_EQ(octest::Text(&loaded, C::ID_MODEL), "Zoom 5");
    EXPECT_EQ(loaded.m_UnitsLabel, "mm    [28 mm - 140 mm]");
}

TEST_F(CameraProperties, CameraNotInListSwitchesToTheEquivalentFormat)
{
    m_doc.m_CameraFormat = "Digital camera";
    m_doc.m_CameraManufacturer = "Acme";
    m_doc.m_FocalLengthConfidence = ConfidenceGuess;
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    octest::Interactive interactive;
    wxString advice;
    // Registered before the choice that opens the tip: Choose does not return until the tip is
    // closed, so the handler both gathers its text and presses OK.
    octest::WhenModal([&](wxDialog* tip) {
        for (wxWindow* child : tip->GetChildren())
            advice += child->GetLabel() + " ";
        octest::Press(tip, wxID_OK);
    });
    octest::Choose(&dialog, C::ID_MAKE, ocCameraProperties::NotInList());
    // The text comes from several child windows joined by spaces, so the test looks for sentences
    // in it and not for the whole.
    const std::string flat = octest::Flat(advice.utf8_string());
    EXPECT_NE(flat.find("you should choose \"Digital SLR\". Otherwise you should choose \"Digital camera\"."),
              std::string::npos)
        << flat;
    EXPECT_NE(flat.find("\"Other digital camera -- using 35mm equivalent\" and selecting \"Automatic\" under "
                        "\"Focal length\"."),
              std::string::npos)
        << flat;
    EXPECT_EQ(octest::Text(&dialog, C::ID_CAMERA_TYPE), Format(9));
    EXPECT_TRUE(octest::Checked(&dialog, C::ID_AUTO_FOCAL_LENGTH));
    EXPECT_EQ(dialog.m_Manufacturer, "");
    EXPECT_EQ(dialog.m_Model, "");
    EXPECT_EQ(dialog.m_EnglishFormat, Format(9));
}

TEST_F(CameraProperties, AutomaticFocalLengthRemembersTheConfidence)
{
    m_doc.m_FocalLengthConfidence = ConfidenceDetect;
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_TRUE(octest::Checked(&dialog, C::ID_AUTO_FOCAL_LENGTH));
    EXPECT_FALSE(octest::Enabled(&dialog, C::ID_FOCAL_LENGTH));
    octest::Click(&dialog, C::ID_AUTO_FOCAL_LENGTH, false);
    // The document held no confidence other than automatic, so there is nothing to go back to and
    // the dialog takes guessed.
    EXPECT_TRUE(octest::Checked(&dialog, C::ID_CONFIDENCE_GUESSED));
    EXPECT_TRUE(octest::Enabled(&dialog, C::ID_FOCAL_LENGTH));
    octest::Select(&dialog, C::ID_CONFIDENCE_CERTAIN);
    octest::Click(&dialog, C::ID_AUTO_FOCAL_LENGTH, true);
    EXPECT_FALSE(octest::Enabled(&dialog, C::ID_CONFIDENCE_CERTAIN));
    octest::Click(&dialog, C::ID_AUTO_FOCAL_LENGTH, false);
    EXPECT_TRUE(octest::Checked(&dialog, C::ID_CONFIDENCE_CERTAIN));
    // Left ticked, so that OK stores ConfidenceDetect and not the remembered certainty.
    octest::Click(&dialog, C::ID_AUTO_FOCAL_LENGTH, true);

    // Converter: the factor only counts while it is ticked.
    octest::Click(&dialog, C::ID_CONVERTER, true);
    EXPECT_TRUE(octest::Enabled(&dialog, C::ID_CONVERTER_FACTOR));
    octest::TypeAndEnter(&dialog, C::ID_CONVERTER_FACTOR, "1.7");
    dialog.SetDoc(&m_doc);
    octest::Press(&dialog, wxID_OK);
    EXPECT_EQ(m_doc.m_FocalLengthConfidence, ConfidenceDetect);
    EXPECT_TRUE(m_doc.m_FocalLengthConverter);
    // The typed factor is stored because the converter is ticked; without it, as in the first
    // test, 1.0 is stored.
    EXPECT_DOUBLE_EQ(m_doc.m_FocalLengthFactor, 1.7);
}

TEST_F(CameraProperties, BadNumbersAndUnlikelyFocalLengthsAreRefused)
{
    m_doc.m_CameraFormat = "Digital camera";
    m_doc.m_CameraManufacturer = "Acme";
    m_doc.m_CameraModel = "Zoom 5";
    m_doc.m_FocalLength = 50;
    m_doc.m_FocalLengthConfidence = ConfidenceGuess;
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    std::string refusal;
    const int answer = octest::RunModal(dialog, [&] {
        // Typed without Enter, so the value is first checked when OK is pressed.
        octest::Type(&dialog, C::ID_FOCAL_LENGTH, "0");
        refusal = octest::Messages([&] { octest::Press(&dialog, wxID_OK); });
        EXPECT_TRUE(dialog.IsModal());
        octest::Type(&dialog, C::ID_FALLOFF_SIZE, "101");
        // Corrected before OK is pressed again, so the message can only be about the falloff size.
        octest::Type(&dialog, C::ID_FOCAL_LENGTH, "50");
        EXPECT_EQ(octest::Messages([&] { octest::Press(&dialog, wxID_OK); }),
                  "Please enter a number between 0 and 100");
        EXPECT_TRUE(dialog.IsModal());
        octest::Type(&dialog, C::ID_FALLOFF_SIZE, "10");

        // Outside the camera's range: Cancel in the question keeps the dialog open.
        octest::Interactive interactive;
        // 200 is a valid number, within 1 to 1000, but outside the camera's 28 to 140 mm. That
        // brings a question and not a refusal.
        octest::Type(&dialog, C::ID_FOCAL_LENGTH, "200");
        octest::PressWhenModal(wxID_CANCEL);
        octest::Press(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        // A different number from the refused 200, so that the 210 in the document proves which
        // press of OK went through.
        octest::Type(&dialog, C::ID_FOCAL_LENGTH, "210");
        octest::PressWhenModal(wxID_OK);
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(refusal, "Please enter a number between 1 and 1000");
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_DOUBLE_EQ(m_doc.m_FocalLength, 210);
    EXPECT_DOUBLE_EQ(m_doc.m_FalloffSize, 0.1);
}

TEST_F(CameraProperties, CancelLeavesTheDocument)
{
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(dialog, [&] {
                  octest::Choose(&dialog, C::ID_CAMERA_TYPE, Format(4));
                  octest::TypeAndEnter(&dialog, C::ID_FOCAL_LENGTH, "80");
                  octest::Press(&dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(m_doc.m_CameraFormat, "35mm");
    EXPECT_DOUBLE_EQ(m_doc.m_FilmWidth, 36);
    EXPECT_DOUBLE_EQ(m_doc.m_FocalLength, 40);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CameraProperties, ProfilesRoundTripThroughTheDialogAndTheDocument)
{
    m_doc.m_FocalLengthConfidence = ConfidenceGuess;
    m_doc.m_BarrelAmount = 0.05;
    // Given a profile's path, the dialog writes to that group of the configuration on OK.
    C editor(&m_doc, nullptr, m_frame, "Profiles/Travel", wxDefaultPosition);
    EXPECT_EQ(octest::RunModal(editor, [&] {
                  octest::Choose(&editor, C::ID_CAMERA_TYPE, Format(6));
                  octest::Choose(&editor, C::ID_MAKE, "Acme");
                  octest::Choose(&editor, C::ID_MODEL, "Body 1");
                  octest::TypeAndEnter(&editor, C::ID_FOCAL_LENGTH, "18");
                  octest::TypeAndEnter(&editor, C::ID_BARREL_AMOUNT, "25");
                  octest::Press(&editor, wxID_OK);
              }),
              wxID_OK);
    const wxString group = "/Profiles/Travel/Camera properties/";
    wxConfigBase* config = wxConfigBase::Get();
    // The default passed to each read differs from the expected value, so a missing key fails the
    // check.
    EXPECT_EQ(config->Read(group + "camera format", ""), "Digital SLR");
    EXPECT_EQ(config->Read(group + "camera model", ""), "Body 1");
    EXPECT_DOUBLE_EQ(config->ReadDouble(group + "width", 0), 23.6);
    EXPECT_DOUBLE_EQ(config->ReadDouble(group + "barrel amount", 0), 0.25);
    EXPECT_EQ(config->ReadLong(group + "focal length confidence", -1), ConfidenceGuess);
    EXPECT_TRUE(config->ReadBool(group + "refine focal length", false));

    // The document's own reader takes the same keys.
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Travel");
    EXPECT_EQ(other.m_CameraManufacturer, "Acme");
    EXPECT_DOUBLE_EQ(other.m_FocalLength, 18);
    EXPECT_DOUBLE_EQ(other.m_BarrelAmount, 0.25);

    // A profile that does not refine the focal length loads as certain.
    config->Write(group + "refine focal length", false);
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    dialog.InitDialog();
    octest::Choose(&dialog, ocProfile::ID_PROFILE_COMBO, "Travel");
    EXPECT_TRUE(octest::Checked(&dialog, C::ID_CONFIDENCE_CERTAIN));
    EXPECT_EQ(octest::Text(&dialog, C::ID_CAMERA_TYPE), "Digital SLR");
    // The document itself holds 0.05 and would show 5, so 25 proves that the profile was loaded.
    EXPECT_EQ(octest::Text(&dialog, C::ID_BARREL_AMOUNT), "25");
    EXPECT_EQ(octest::Text(&dialog, C::ID_MODEL), "Body 1");
}

TEST_F(CameraProperties, GermanFormatsAndLabelsComeFromTheCatalogue)
{
    // Comes before the dialog is made, so that its labels and format names are taken from the
    // catalogue.
    octest::SwitchToGerman({{"Camera properties", "Kameraeigenschaften"},
                            {"Camera type", "Kameratyp"},
                            {"35mm", "Kleinbild"},
                            {"APS panoramic print", "APS-Panoramaabzug"},
                            {"wh~X", "x"}});
    C dialog(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
    const int answer = octest::RunModal(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Kameraeigenschaften");
        EXPECT_EQ(octest::Text(&dialog, C::ID_CAMERA_TYPE), "Kleinbild");
        wxArrayString labels;
        for (wxWindow* child : dialog.GetChildren())
            labels.Add(child->GetLabel());
        EXPECT_NE(labels.Index("Kameratyp"), wxNOT_FOUND);
        // This is the translation of "wh~X": the part before "~" only tells apart two labels that
        // both read X.
        EXPECT_NE(labels.Index("x"), wxNOT_FOUND);
        EXPECT_NE(labels.Index("X"), wxNOT_FOUND);  // "fl~X" has no translation: its text shows
        octest::Choose(&dialog, C::ID_CAMERA_TYPE, "APS-Panoramaabzug");
        octest::Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    // The document keeps the English key whatever language the box shows, so what is stored does
    // not depend on the language.
    EXPECT_EQ(m_doc.m_CameraFormat, "APS panoramic print");
    EXPECT_DOUBLE_EQ(m_doc.m_FilmHeight, 10);
}
