// The camera formats and the camera database: the shipped "cameras.txt", the reading rules on a
// fixture file, hostile files, and the lookups the camera dialog and the wizard share.
#include "dialogs/ocCameraProperties.h"
#include "tool_driver.h"

#include <wx/combobox.h>
#include <wx/frame.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Reads camera lists through the static lookups of ocCameraProperties and checks what they keep,
// answer and report. The list is process-wide state: the first lookup reads cameras.txt from the
// resource folder, and later ones reuse the result until FreeCameras drops it. So a test first
// points the folder at its own list, then looks things up, and frees the database before switching
// to another file. The fixture frees it on both sides of a test, and small helpers turn makes,
// combo entries and lookup results into plain values to compare.
const int kDigitalCamera = 5;
// Positions in the table of twelve formats that the lookups share; "Digital SLR" is found at 6
// further down, so a reordered table means new numbers here.
const int kDigitalSLR = 6;
const int kSwingLens = 7;

class CameraDatabase : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // The list may still hold what an earlier test in the same process read, so it is dropped
        // before this test's own folder can count.
        ocCameraProperties::FreeCameras();
    }

    void TearDown() override
    {
        ocCameraProperties::FreeCameras();
        ToolDialogTest::TearDown();
    }

    // Points the resource folder at a folder holding `content` as its camera list.
    void UseCameraFile(const std::string& content)
    {
        // Only the folder changes here. A list already in memory stays in use, so this comes
        // before the first lookup or after FreeCameras.
        const std::string folder = octest::MakeTempDir("cameras");
        octest::WriteFile(folder + "/cameras.txt", content);
        // The trailing slash is part of the value: the file name is appended to it as it stands.
        app->m_resourceFolder = wxString::FromUTF8(folder + "/");
    }

    static std::vector<wxString> Makes()
    {
        std::vector<wxString> names;
        for (DigitalCameraManufacturer* make : ocCameraProperties::Manufacturers())
            names.push_back(make->m_Name);
        return names;
    }

    // Finds a make by its exact spelling, case included, unlike the program's lookups, and gives
    // null if there is none. The pointer is not to be used after FreeCameras.
    static const DigitalCameraManufacturer* Make(const wxString& name)
    {
        for (DigitalCameraManufacturer* make : ocCameraProperties::Manufacturers())
            if (make->m_Name == name)
                return make;
        return nullptr;
    }

    static std::vector<wxString> Entries(wxComboBox* combo)
    {
        std::vector<wxString> entries;
        for (const wxString& entry : combo->GetStrings())
            entries.push_back(entry);
        return entries;
    }

    struct Info
    {
        // -1 is no real size or focal length, so a value that the lookup does not write stands
        // out. The expected sizes of -1 below rest on this.
        int minFocal = -1, maxFocal = -1;
        wxString units;
        double width = -1, height = -1;
    };

    static Info CameraInfo(int format, const wxString& make, const wxString& model)
    {
        Info info;
        ocCameraProperties::GetCameraInfo(format, make, model, &info.minFocal, &info.maxFocal, &info.units,
                                          &info.width, &info.height);
        return info;
    }
};

// Every rule of a line, one camera a line; line ends of all three kinds.
const char* const kFixture =
    "# Heading\tof\tthe file\t28\t50\n"
    "Acme\tZoom 5\t\t28\t140\r\n"
    "Acme\tFixed\t\t28\n"
    "Acme\tLetters\t\t28\tabc\r"
    "Acme\tShorter\t\t28\t20\n"
    "Acme\tNo focal\t\t\t100\n"
    "Acme\tZero focal\t\t0\t100\n"
    "beta\tSensor\tdslr\t\t\t23.6\t15.8\n"
    "beta\tCrop\tDSLR\t\t\t1.5\n"
    "beta\tNeither\tDSLR\n"
    "beta\tFilm body\tSLR\t28\t50\n"
    "ACME\tLater\t\t35\t105\textra\tfields\tignored\tbeyond\n"
    "gamma\tZoom 5\t\t50\t50\n"
    "Alpha\tSame\t\t24\t70\n"
    "Alpha\tSame\t\t28\t80\n"
    "   Padded  \tModel\t\t30\t90\n"
    "Empty model\t\t\t28\t50\n";
}  // namespace

TEST_F(CameraDatabase, ShippedListIsReadCompletelyAndGivesRealCameras)
{
    // This is the call that reads the file, so a complaint about a line comes up inside Messages.
    // The calls after it find the list in memory.
    const std::string messages = octest::Messages([] { ocCameraProperties::Manufacturers(); });
    EXPECT_EQ(messages, "");

    // Every line that is not a comment describes a camera that was kept.
    std::ifstream file(octest::BuildDir() + "/share/oculith/cameras.txt");
    ASSERT_TRUE(file.good());
    // Counted from the file itself, independent of the reader, so a single dropped or merged line
    // makes the totals differ.
    size_t cameras = 0;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#')
            ++cameras;
    size_t kept = 0;
    std::vector<wxString> makes = Makes();
    for (DigitalCameraManufacturer* make : ocCameraProperties::Manufacturers())
    {
        kept += make->m_Models.GetCount();
        // Compares neighbours and stops at the last node. Equal names pass, because two lines with
        // the same make and model stay two models.
        for (wxListOfDigitalCameraModelNode* node = make->m_Models.GetFirst(); node && node->GetNext();
             node = node->GetNext())
            EXPECT_LE(node->GetData()->m_Name.CmpNoCase(node->GetNext()->GetData()->m_Name), 0);
    }
    EXPECT_GT(cameras, 300u);
    EXPECT_EQ(kept, cameras);
    // Strictly less this time: makes that differ only in case must have been merged into one.
    for (size_t i = 1; i < makes.size(); ++i)
        EXPECT_LT(makes[i - 1].CmpNoCase(makes[i]), 0) << makes[i - 1] << " / " << makes[i];

    const Info d7000 = CameraInfo(kDigitalSLR, "nikon", "D7000");
    EXPECT_DOUBLE_EQ(d7000.width, 23.6);
    EXPECT_DOUBLE_EQ(d7000.height, 15.6);
    EXPECT_EQ(d7000.minFocal, 1);
    EXPECT_EQ(d7000.maxFocal, 1000);
    EXPECT_EQ(d7000.units, "mm");

    const Info eos1d = CameraInfo(kDigitalSLR, "Canon", "EOS-1D Mark II");
    // The expected size comes from a crop factor: 36 x 24 mm divided by 1.3 is about 27.69 x 18.46
    // mm.
    EXPECT_NEAR(eos1d.width, 36 / 1.3, 1e-9);
    EXPECT_NEAR(eos1d.height, 24 / 1.3, 1e-9);

    const Info g10 = CameraInfo(kDigitalCamera, "Canon", "PowerShot G10");
    // A compact's focal lengths are 35mm equivalents, so the frame that goes with them is 36 x 24
    // mm whatever the sensor.
    EXPECT_EQ(g10.units, "mm    [28 mm - 140 mm]");
    EXPECT_EQ(g10.minFocal, 28);
    EXPECT_EQ(g10.maxFocal, 140);
    EXPECT_EQ(g10.width, 36);
    EXPECT_EQ(g10.height, 24);
}

TEST_F(CameraDatabase, FixtureLinesFollowTheReadingRules)
{
    UseCameraFile(kFixture);
    // Six of the seventeen fixture lines give no camera: the heading, two without a usable focal
    // length, "Neither" without a sensor figure, the film body and the line without a model. They
    // are passed over without a message.
    EXPECT_EQ(octest::Messages([] { ocCameraProperties::Manufacturers(); }), "");
    // Kept spaces after a make; a line without a model makes no make.
    EXPECT_EQ(Makes(), (std::vector<wxString>{"Acme", "Alpha", "beta", "gamma", "Padded  "}));

    // Models never merge and are sorted without regard to case; the presence flags follow the kinds.
    const DigitalCameraManufacturer* acme = Make("Acme");
    ASSERT_NE(acme, nullptr);
    std::vector<wxString> acmeModels;
    for (DigitalCameraModel* model : acme->m_Models)
        acmeModels.push_back(model->m_Name);
    EXPECT_EQ(acmeModels, (std::vector<wxString>{"Fixed", "Later", "Letters", "Shorter", "Zoom 5"}));
    EXPECT_TRUE(acme->m_Types[CameraTypeCompactDigital]);
    EXPECT_FALSE(acme->m_Types[CameraTypeDigitalSLR]);
    EXPECT_EQ(Make("Alpha")->m_Models.GetCount(), 2u);
    const DigitalCameraManufacturer* beta = Make("beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->m_Models.GetCount(), 2u);
    EXPECT_TRUE(beta->m_Types[CameraTypeDigitalSLR]);
    EXPECT_FALSE(beta->m_Types[CameraTypeCompactDigital]);

    struct Case
    {
        int format;
        const char* make;
        const char* model;
        int minFocal, maxFocal;
        const char* units;
        double width, height;
    };
    // A missing, unreadable or smaller upper limit falls back to the lower one: "Shorter" has 28
    // and 20 and becomes 28 to 28. "Crop" has a factor of 1.5, so 36 / 1.5 = 24 and 24 / 1.5 = 16.
    // Cameras that were not kept get 1 to 1000 mm, and their size stays at the -1 it started with.
    const Case cases[] = {
        {kDigitalCamera, "acme", "ZOOM 5", 28, 140, "mm    [28 mm - 140 mm]", 36, 24},
        {kDigitalCamera, "Acme", "Fixed", 28, 28, "mm    [28 mm]", 36, 24},
        {kDigitalCamera, "Acme", "Letters", 28, 28, "mm    [28 mm]", 36, 24},
        {kDigitalCamera, "Acme", "Shorter", 28, 28, "mm    [28 mm]", 36, 24},
        {kDigitalCamera, "Acme", "No focal", 1, 1000, "mm", -1, -1},
        {kDigitalCamera, "Acme", "Zero focal", 1, 1000, "mm", -1, -1},
        {kDigitalSLR, "Beta", "Sensor", 1, 1000, "mm", 23.6, 15.8},
        {kDigitalSLR, "beta", "crop", 1, 1000, "mm", 24, 16},
        {kDigitalSLR, "beta", "Neither", 1, 1000, "mm", -1, -1},
        {kDigitalSLR, "beta", "Film body", 1, 1000, "mm", -1, -1},
        // The kind tested is the format's: a compact under the SLR format has no sensor size.
        {kDigitalSLR, "Acme", "Zoom 5", 1, 1000, "mm", 0, 0},
        {0, "Acme", "Zoom 5", 1, 1000, "mm", -1, -1},
        {-1, "Acme", "Zoom 5", 1, 1000, "mm", -1, -1},
    };
    for (const Case& c : cases)
    {
        const Info info = CameraInfo(c.format, c.make, c.model);
        EXPECT_EQ(info.minFocal, c.minFocal) << c.model;
        EXPECT_EQ(info.maxFocal, c.maxFocal) << c.model;
        EXPECT_EQ(info.units, c.units) << c.model;
        EXPECT_DOUBLE_EQ(info.width, c.width) << c.model;
        EXPECT_DOUBLE_EQ(info.height, c.height) << c.model;
    }

    // Fix-ups: the make compared without spaces, the model within a make found with its spaces.
    EXPECT_EQ(ocCameraProperties::FixManufacturerName("a c m e"), "Acme");
    EXPECT_EQ(ocCameraProperties::FixManufacturerName("ALPHA"), "Alpha");
    EXPECT_EQ(ocCameraProperties::FixManufacturerName("Omega"), "Omega");
    EXPECT_EQ(ocCameraProperties::FixModelName("ACME", "zoom5"), "Zoom 5");
    // The make is matched with its spaces here, so "A CME" finds no make and the model comes back
    // as given. A caller with a loosely spelled make has to fix the make first, then the model.
    EXPECT_EQ(ocCameraProperties::FixModelName("A CME", "zoom5"), "zoom5");
    EXPECT_EQ(ocCameraProperties::FixModelName("Acme", "Other"), "Other");
}

TEST_F(CameraDatabase, ListsFollowTheFormatsKind)
{
    UseCameraFile(kFixture);
    wxFrame* frame = m_frame;
    wxComboBox* makes = new wxComboBox(frame, wxID_ANY);
    wxComboBox* models = new wxComboBox(frame, wxID_ANY);
    const wxString none = ocCameraProperties::NotInList();

    // "beta" is left out, as it has only SLRs. The next call fills the same box and must replace
    // these entries, not add to them.
    ocCameraProperties::LoadDigitalCameraManufacturers(kDigitalCamera, makes, false);
    EXPECT_EQ(Entries(makes), (std::vector<wxString>{none, "Acme", "Alpha", "gamma", "Padded  "}));
    ocCameraProperties::LoadDigitalCameraManufacturers(kDigitalSLR, makes, false);
    EXPECT_EQ(Entries(makes), (std::vector<wxString>{none, "beta"}));

    EXPECT_TRUE(ocCameraProperties::LoadDigitalCameraModels(kDigitalCamera, "ACME", models, false));
    EXPECT_EQ(Entries(models), (std::vector<wxString>{none, "Fixed", "Later", "Letters", "Shorter", "Zoom 5"}));
    // Acme has no SLR, but the format has a database, so the result is still true and the list
    // comes down to the one entry.
    EXPECT_TRUE(ocCameraProperties::LoadDigitalCameraModels(kDigitalSLR, "Acme", models, false));
    EXPECT_EQ(Entries(models), (std::vector<wxString>{none}));

    // A film format has no database: the lists stay as they were, unless all are asked for.
    models->Disable();
    // The box was disabled just before so that a call that enabled it would show. False goes with
    // leaving both the entries and that state alone.
    EXPECT_FALSE(ocCameraProperties::LoadDigitalCameraModels(0, "Acme", models, false));
    EXPECT_EQ(Entries(models), (std::vector<wxString>{none}));
    EXPECT_FALSE(models->IsEnabled());
    ocCameraProperties::LoadDigitalCameraManufacturers(0, makes, false);
    EXPECT_EQ(makes->GetCount(), 2u);
    EXPECT_TRUE(ocCameraProperties::LoadDigitalCameraModels(0, "", models, true));
    // The not-in-list entry, then Acme 5, Alpha 2, beta 2, gamma 1 and the padded make 1, twelve
    // in all. The two models called "Same" both count.
    EXPECT_EQ(models->GetCount(), 1u + 5 + 2 + 2 + 1 + 1);
    EXPECT_EQ(models->GetString(0), none);
    EXPECT_TRUE(models->IsEnabled());
}

TEST_F(CameraDatabase, FormatTableLookups)
{
    wxComboBox* formats = new wxComboBox(m_frame, wxID_ANY);
    ocCameraProperties::LoadCameraFormats(formats);
    ASSERT_EQ(formats->GetCount(), 12u);
    EXPECT_EQ(formats->GetString(0), "35mm");
    EXPECT_EQ(formats->GetString(11), "Other digital camera -- using sensor dimensions");
    EXPECT_EQ(ocCameraProperties::CameraFormatForEnglish("APS panoramic print"), 4);
    EXPECT_EQ(ocCameraProperties::CameraFormatForEnglish("aps panoramic print"), -1);
    EXPECT_EQ(ocCameraProperties::CameraFormatForLocalized("Digital SLR"), 6);
    EXPECT_EQ(ocCameraProperties::InstructionsForCameraFormat(-1), "");
    EXPECT_EQ(ocCameraProperties::InstructionsForCameraFormat(kSwingLens),
              "You don't need to specify film size or focal length for a swing lens or rotational camera!");
    EXPECT_EQ(ocCameraProperties::InstructionsForCameraFormat(kDigitalCamera),
              ocCameraProperties::InstructionsForCameraFormat(9));

    // In German the list shows the catalogue's names, and they lead back to the English keys.
    octest::SwitchToGerman({{"35mm", "Kleinbild"}, {"Digital SLR", "Digitale Spiegelreflex"}});
    ocCameraProperties::LoadCameraFormats(formats);
    EXPECT_EQ(formats->GetString(0), "Kleinbild");
    EXPECT_EQ(ocCameraProperties::CameraFormatForLocalized("Digitale Spiegelreflex"), 6);
    // Once a translation exists, the English name no longer counts as a localized one; the English
    // lookup on the next line still takes it.
    EXPECT_EQ(ocCameraProperties::CameraFormatForLocalized("Digital SLR"), -1);
    EXPECT_EQ(ocCameraProperties::CameraFormatForEnglish("Digital SLR"), 6);
}

TEST_F(CameraDatabase, FocalLengthOutsideTheCamerasRangeIsQuestioned)
{
    UseCameraFile(kFixture);
    struct Case
    {
        int format;
        const char* model;
        double focal;
        const char* question;  // empty: accepted without a word
    };
    // Both ends of the range are accepted: 28 and 140 pass, 200 does not. A camera with a single
    // focal length gets its own wording, an unknown one is held to 1 to 1000 mm, and an SLR's
    // question leaves out the 35mm equivalent.
    const Case cases[] = {
        {kDigitalCamera, "Zoom 5", 28, ""},
        {kDigitalCamera, "Zoom 5", 140, ""},
        {kDigitalCamera, "Zoom 5", 200,
         "You are setting the 35mm equivalent focal length to 200 mm which is outside the range for your camera "
         "(28 mm - 140 mm). Are you sure you want to use this setting?"},
        {kDigitalCamera, "Fixed", 50,
         "You are setting the 35mm equivalent focal length to 50 mm which is not the correct value for your camera "
         "(28 mm). Are you sure you want to use this setting?"},
        {kDigitalCamera, "Unknown", 1000, ""},
        {kDigitalCamera, "Unknown", 1500,
         "You are setting the 35mm equivalent focal length to 1500 mm which is outside the range for your camera "
         "(1 mm - 1000 mm). Are you sure you want to use this setting?"},
        {kDigitalSLR, "Sensor", 0.5,
         "You are setting the focal length to 0.5 mm which is outside the range for your camera (1 mm - 1000 mm). "
         "Are you sure you want to use this setting?"},
        {-1, "Zoom 5", 1, ""},
    };
    for (const Case& c : cases)
    {
        bool kept = false;
        const std::string question = octest::Messages([&] {
            kept = ocCameraProperties::CheckFocalLength(m_frame, c.format, "Acme", c.model, c.focal);
        });
        EXPECT_EQ(question, c.question) << c.model << " " << c.focal;
        // While Messages collects the question, it counts as answered with yes, so even 200 mm is
        // kept here. A refusal needs the real dialog, as below.
        EXPECT_TRUE(kept);
    }

    // Cancel in the question refuses the value.
    octest::Interactive interactive;
    // Set up before the call, because CheckFocalLength does not return until the question is
    // answered. The second call is given its own answer.
    octest::PressWhenModal(wxID_CANCEL);
    EXPECT_FALSE(ocCameraProperties::CheckFocalLength(m_frame, kDigitalCamera, "Acme", "Zoom 5", 200));
    octest::PressWhenModal(wxID_OK);
    EXPECT_TRUE(ocCameraProperties::CheckFocalLength(m_frame, kDigitalCamera, "Acme", "Zoom 5", 200));
}

TEST_F(CameraDatabase, MissingListGivesOnlyTheNotInListEntry)
{
    app->m_resourceFolder = wxString::FromUTF8(octest::MakeTempDir("nothing") + "/");
    wxComboBox* makes = new wxComboBox(m_frame, wxID_ANY);
    const std::string messages =
        octest::Messages([&] { ocCameraProperties::LoadDigitalCameraManufacturers(kDigitalCamera, makes, false); });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(Entries(makes), (std::vector<wxString>{ocCameraProperties::NotInList()}));
    // The flag marks the attempt, not its success: it is set although no camera was read.
    EXPECT_TRUE(ocCameraProperties::fManufacturersInitialized);
    EXPECT_EQ(ocCameraProperties::FixManufacturerName("Canon"), "Canon");

    // Freed, the database is read again at the next use.
    ocCameraProperties::FreeCameras();
    EXPECT_FALSE(ocCameraProperties::fManufacturersInitialized);
    app->m_resourceFolder = wxString::FromUTF8(octest::BuildDir() + "/share/oculith/");
    EXPECT_GT(Makes().size(), 10u);
}

TEST_F(CameraDatabase, HostileListsAreReportedAndTheirGoodLinesKept)
{
    // Absurd numbers, lines that are not UTF-8 (one the toolkit alone would take), and a file cut inside its last character.
    UseCameraFile("Acme\tGood\t\t28\t140\n"
                  "Acme\tOverflow\t\t99999999999999999999\t50\n"
                  "Acme\tEndless\t\t28\t2000000\n"
                  "Acme\tHuge sensor\tDSLR\t\t\t1e300\t15\n"
                  "Acme\tInfinite\tDSLR\t\t\tinf\t15\n"
                  "Acme\tTiny crop\tDSLR\t\t\t0.000001\n"
                  "Acme\tBad \xff\xfe text\t\t28\t50\n"
                  "Acme\tBeyond \xf4\x90\x80\x80\t\t28\t50\n"
                  "Acme\tHalf \xed\xa0\x80\t\t28\t50\n"
                  "Acme\tAlso good\tDSLR\t\t\t23.6\t15.8\n"
                  "Acme\tCut \xc3");
    const std::string messages = octest::Messages([] { ocCameraProperties::Manufacturers(); });
    // Nine of the eleven lines: five with numbers out of bounds, such as a crop factor of 0.000001
    // that would make a sensor 36 million mm wide, and four with text that is not valid UTF-8, the
    // last ending after the first byte of a two-byte character.
    EXPECT_NE(messages.find("9 lines of the camera list"), std::string::npos) << messages;
    EXPECT_NE(messages.find("could not be used"), std::string::npos) << messages;
    const DigitalCameraManufacturer* acme = Make("Acme");
    ASSERT_NE(acme, nullptr);
    std::vector<wxString> models;
    for (DigitalCameraModel* model : acme->m_Models)
        models.push_back(model->m_Name);
    // "Also good" stands after eight of the bad lines, so a bad line costs only itself and reading
    // goes on behind it.
    EXPECT_EQ(models, (std::vector<wxString>{"Also good", "Good"}));

    // A file far larger than any camera list is not read at all.
    ocCameraProperties::FreeCameras();
    // The content alone would be accepted, so the refusal can only come from the size that the
    // next line gives the file.
    UseCameraFile("Acme\tGood\t\t28\t140\n");
    std::filesystem::resize_file(app->m_resourceFolder.utf8_string() + "cameras.txt", 64 * 1024 * 1024);
    const std::string large = octest::Messages([] { ocCameraProperties::Manufacturers(); });
    EXPECT_NE(large.find("is too large to be read"), std::string::npos) << large;
    EXPECT_TRUE(Makes().empty());
}

// A planted list of one make a line is read in time that grows with its lines, not with their
// square, and lists its makes in the order of their names regardless of case.
TEST_F(CameraDatabase, AListOfOneMakeALineIsReadInTimeGrowingWithItsLines)
{
    const size_t lines = 40000;
    std::string list;
    // 7919 shares no factor with 40000, so i * 7919 % lines takes each number below 40000 exactly
    // once, in scrambled order: 0, 7919, 15838 and, at i = 6, 7514. No make repeats, and they
    // arrive unsorted. The alternating capital would split the list in two if case counted in the
    // order.
    for (size_t i = 0; i < lines; ++i)
        list += std::string(i % 2 ? "maker " : "Maker ") + std::to_string(i * 7919 % lines) + "\tModel\t\t28\t50\n";
    UseCameraFile(list);
    const double start = octest::ProcessorSeconds();
    const std::vector<wxString> makes = Makes();
    // The list took a minute to read before; now a small part of a second, a few under the sanitizers.
    EXPECT_LT(octest::ProcessorSeconds() - start, 8.0);
    EXPECT_EQ(makes.size(), lines);
    EXPECT_TRUE(std::is_sorted(makes.begin(), makes.end(),
                               [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; }));
}
