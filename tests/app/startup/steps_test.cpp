// Steps of the start-up sequence taken one at a time: the restored window rectangle, the
// recovery folder checks, the language prompt's default, the settings the core takes over, the
// splash picture, and the core's call-back for an image file it cannot open.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "options/ocOptions.h"
#include "startup/ocApplication.h"
#include "startup/ocSplash.h"

#include "dialogs/ocBitmap.h"
#include "dialogs/ocFileDialog.h"
#include "dialogs/ocRLE.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/listbook.h>
#include <wx/statbmp.h>

#include <climits>
#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
TEST(MainWindowRect, StoredRectangleIsUsedOnlyWhenEnoughOfItIsOnItsDisplay)
{
    const wxRect display(0, 0, 1280, 1024);
    const wxRect defaults(-1, -1, 800, 600);
    struct Case
    {
        wxRect stored;
        bool enforceMinimum, enforceVisible;
        wxRect expected;
    } cases[] = {
        // Too small: grown to 800 x 600 where it stands.
        {{100, 100, 300, 200}, true, true, {100, 100, 800, 600}},
        // Grown past the display's corner: moved back onto it.
        {{1000, 900, 300, 200}, true, true, {480, 424, 800, 600}},
        {{1000, 900, 300, 200}, false, true, {980, 824, 300, 200}},
        // Partly off the display and allowed to be.
        {{1200, 100, 900, 700}, true, false, {1200, 100, 900, 700}},
        // 20 pixels on the display are enough, 19 are not.
        {{1260, 100, 400, 300}, false, false, {1260, 100, 400, 300}},
        {{1261, 100, 400, 300}, false, false, defaults},
        {{100, 1005, 400, 300}, false, false, defaults},
        {{-1, -1, -1, -1}, true, true, defaults},
        {{100, 100, 0, 600}, true, true, defaults},
        // Numbers no window has, as a damaged settings file holds them: first brought into what X
        // can place, so that no edge is computed past the integers.
        {{100, 100, INT_MAX, INT_MAX}, false, true, {0, 0, 32767, 32767}},
        {{INT_MAX, INT_MAX, 400, 300}, true, true, defaults},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true, true, defaults},
        {{0, 0, INT_MIN, INT_MIN}, true, true, defaults},
        {{-1, -1, 0, 0}, false, false, defaults},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ocApplication::RestoredFrameRect(ocApplication::FrameRectInRange(c.stored), display,
                                                   c.enforceMinimum, c.enforceVisible),
                  c.expected)
            << c.stored.x << "," << c.stored.y << " " << c.stored.width << "x" << c.stored.height;
}

class RecoveryFolder : public ::testing::Test
{
protected:
    void TearDown() override { app->WriteProfileString("Settings/Automatic recovery", "folder", wxString()); }
    octest::RecoverySwitchKept m_switch;

    // The message shown when the recovery folder setting is `folder`, and whether recovery stays on.
    std::string Check(const std::string& folder, bool* recovering)
    {
        app->WriteProfileString("Settings/Automatic recovery", "folder", folder);
        app->m_autoRecovery = true;
        ::testing::internal::CaptureStderr();
        octest::Application().CheckRecoveryFolder();
        *recovering = app->m_autoRecovery;
        // Word wrapping may break any line: compare the words only.
        std::string shown;
        for (char c : ::testing::internal::GetCapturedStderr())
            if (!isspace(static_cast<unsigned char>(c)))
                shown += c;
            else if (!shown.empty() && shown.back() != ' ')
                shown += ' ';
        return shown;
    }
};

TEST_F(RecoveryFolder, AFolderThatCannotTakeCopiesSwitchesRecoveryOffAndSaysWhy)
{
    const std::string root = octest::MakeTempDir("recovery");
    octest::WriteFile(root + "/file", "x");
    fs::create_directories(root + "/good");
    struct Case
    {
        std::string folder;
        const char* message;
    } cases[] = {
        {root + "/missing", "The folder specified for automatic recovery %1 doesn't exist."},
        {root + "/file", "The name specified for automatic recovery %1 is not a folder."},
    };
    for (const Case& c : cases)
    {
        bool recovering = true;
        const std::string shown = Check(c.folder, &recovering);
        std::string expected = c.message;
        expected.replace(expected.find("%1"), 2, c.folder + "/");
        EXPECT_NE(shown.find(expected), std::string::npos) << shown;
        EXPECT_FALSE(recovering) << c.folder;
    }
    bool recovering = false;
    EXPECT_EQ(Check(root + "/good", &recovering), "");
    EXPECT_TRUE(recovering);
    EXPECT_EQ(Check("", &recovering), "");
    EXPECT_TRUE(recovering);
}

// Recovery copies are written as the user who runs the program: a folder that user may not write
// in switches recovery off, whatever its owner's bits say; the user's own folder keeps it on.
TEST_F(RecoveryFolder, WhatTheUserMayWriteDecidesNotTheOwnersBits)
{
    const struct
    {
        std::string folder;
        bool kept;
    } cases[] = {{octest::OthersFolder("recovery-others"), false}, {octest::OwnFolder("recovery-own"), true}};
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                const bool other = octest::BecomeOtherUser();
                bool recovering = false;
                const std::string shown = Check(c.folder, &recovering);
                const bool told = shown.find("automatic recovery " + c.folder + "/ is read-only.") != std::string::npos;
                _exit(other && recovering == c.kept && told != c.kept ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.folder;
}

TEST(StartupSettings, LanguageDefaultsToEnglishAndTheCoreTakesSoundBlendingAndRecovery)
{
    octest::RecoverySwitchKept recoverySwitch;
    ocApplication& application = octest::Application();
    // The first run asks with the options dialog, parentless and on its language page; closing
    // it without a choice leaves English. A chosen language asks nothing.
    std::vector<std::pair<wxWindow*, int>> asked;
    octest::AnswerDialogs answer([&](wxDialog* dialog) {
        ocOptions* options = dynamic_cast<ocOptions*>(dialog);
        asked.emplace_back(dialog->GetParent(), options ? options->m_Listbook->GetSelection() : -2);
        return int(wxID_CANCEL);
    });
    ocOptions::m_Page = -1;
    app->WriteProfileString("Settings/Languages", "language", wxString());
    application.AskLanguage();
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "en_US");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, nullptr);
    EXPECT_EQ(asked[0].second, 0);
    app->WriteProfileString("Settings/Languages", "language", "de");
    application.AskLanguage();
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "de");
    EXPECT_EQ(asked.size(), 1u);
    app->WriteProfileString("Settings/Languages", "language", "en_US");

    app->WriteProfileBool("Settings/Sounds", "play completion sound", false);
    app->WriteProfileInt("Settings/Sounds", "after seconds", 12);
    app->WriteProfileString("Settings/Sounds", "sound file", "/tmp/done.wav");
    app->WriteProfileBool("Settings/Blending", "automatic", false);
    app->WriteProfileBool("Settings/Automatic recovery", "enabled", false);
    application.ReadCoreSettings();
    EXPECT_FALSE(app->m_soundEnabled);
    EXPECT_EQ(app->m_soundDelay, 12);
    EXPECT_EQ(app->m_soundFile, "/tmp/done.wav");
    EXPECT_FALSE(app->m_autoBlendOverlap);
    EXPECT_FALSE(app->m_autoRecovery);
    // A delay the sounds page could not have set is brought to its nearest end.
    for (const auto& [stored, delay] : {std::pair{INT_MIN, 1}, {-1, 1}, {0, 1}, {1, 1}, {INT_MAX, INT_MAX}})
    {
        app->WriteProfileInt("Settings/Sounds", "after seconds", stored);
        application.ReadCoreSettings();
        EXPECT_EQ(app->m_soundDelay, delay) << stored;
    }

    wxConfigBase::Get()->DeleteGroup("/Settings/Sounds");
    wxConfigBase::Get()->DeleteGroup("/Settings/Blending");
    wxConfigBase::Get()->DeleteGroup("/Settings/Automatic recovery");
    application.ReadCoreSettings();
    EXPECT_TRUE(app->m_soundEnabled);
    EXPECT_EQ(app->m_soundDelay, 30);
    EXPECT_EQ(app->m_soundFile, "");
    EXPECT_TRUE(app->m_autoBlendOverlap);
    EXPECT_TRUE(app->m_autoRecovery);
}

TEST(StartupSettings, TemporaryFolderProbeLeavesNothingBehind)
{
    octest::RecoverySwitchKept recoverySwitch;
    app->m_autoRecovery = true;
    const wxString folder = app->m_tempFolder;
    wxArrayString before;
    wxDir::GetAllFiles(folder, &before, wxString(), wxDIR_FILES);
    octest::Application().ProbeTemporaryFolder();
    wxArrayString after;
    wxDir::GetAllFiles(folder, &after, wxString(), wxDIR_FILES);
    EXPECT_EQ(app->m_tempFolder, folder);
    EXPECT_EQ(after.GetCount(), before.GetCount());
    EXPECT_TRUE(app->m_autoRecovery);
}

// A 2 x 2 picture of four planes: red 200, green 100, blue 50, half transparent.
std::string SplashFile(const std::string& magic, uint32_t firstOffset = 36)
{
    std::string bytes = magic + std::string(8 - magic.size(), '\0');
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2);
    put(2);
    put(4);
    for (uint32_t i = 0; i < 4; ++i)
        put(firstOffset + 2 * i);
    for (unsigned char value : {200, 100, 50, 128})
    {
        bytes += static_cast<char>(3);
        bytes += static_cast<char>(value);
    }
    return bytes;
}

TEST(Splash, AFileOfTheRightFormReplacesTheBuiltInPicture)
{
    const std::string folder = octest::MakeTempDir("splash");
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loaded;
    } cases[] = {
        {"good.rle", SplashFile("ocRLE\n"), true},
        {"short.rle", "ocRLE", false},
        {"carriage.rle", SplashFile("ocRLE\r"), false},
        {"outside.rle", SplashFile("ocRLE\n", 4000), false},
        {"missing.rle", "", false},
    };
    for (const Case& c : cases)
    {
        if (!c.bytes.empty())
            octest::WriteFile(folder + "/" + c.name, c.bytes);
        ocRLE* picture = ocSplash::LoadImage(folder + "/" + c.name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture != ocSplash::BuiltInImage(), c.loaded) << c.name;
    }

    // The fourth plane is transparency over white.
    ocRLE* picture = ocSplash::LoadImage(folder + "/good.rle");
    EXPECT_EQ(picture->planes, 4);
    const wxImage image = picture->ConvertToBitmap(*wxWHITE, 255).ConvertToImage();
    EXPECT_EQ(image.GetRed(1, 1), (255 * 127 + 200 * 128) / 255);
    EXPECT_EQ(image.GetGreen(1, 1), (255 * 127 + 100 * 128) / 255);
    EXPECT_EQ(image.GetBlue(1, 1), (255 * 127 + 50 * 128) / 255);

    EXPECT_EQ(ocSplash::BuiltInImage()->width, 480);
    EXPECT_EQ(ocSplash::BuiltInImage()->height, 320);
    EXPECT_EQ(ocSplash::BuiltInImage()->planes, 3);
}

TEST(Splash, DialogShowsTheApplicationsPicture)
{
    ocApplication& application = octest::Application();
    application.m_SplashImage = ocSplash::BuiltInImage();
    ocSplash* splash = new ocSplash(nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetId(), 12316);
    EXPECT_EQ(splash->m_Bitmap->GetBitmap().GetWidth(), 480);
    EXPECT_EQ(splash->m_Bitmap->GetBitmap().GetHeight(), 320);
    splash->Destroy();
    application.m_SplashImage = nullptr;
}

TEST(CantOpenImage, CancellingTheSearchAbandonsTheLoadOnlyWhenAsked)
{
    ocApplication& application = octest::Application();
    ocPanoramaDoc doc;
    doc.m_MissingImageFolder = "/nowhere/";
    ocImage image;
    octest::Interactive interactive;
    // Every message box is answered with OK and every search for the file cancelled.
    int searches = 0;
    octest::AnswerDialogs answers([&](wxDialog* dialog) {
        if (!dynamic_cast<ocFileDialog*>(dialog))
            return int(wxID_OK);
        ++searches;
        return int(wxID_CANCEL);
    });

    EXPECT_FALSE(application.DocumentCantOpenImage(&doc, &image, "/gone/photo.jpg", true, false));
    ocFileDialog* search = application.GetAlternateFileDialog("/x/", "y.jpg");
    EXPECT_EQ(search->GetFilename(), "y.jpg");
    EXPECT_EQ(search->GetWildcard(),
              ocFileDialog::AnyCaseWildcard(
                  "All supported formats|*.tiff;*.tif;*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.png|TIFF (*.tiff;*.tif)|"
                  "*.tiff;*.tif|JPEG (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|Windows BMP (*.bmp;*.dib)|*.bmp;*.dib|"
                  "PNG (*.png)|*.png|All files (*.*)|*.*"));
    // The dialog is made once and reused.
    EXPECT_EQ(application.GetAlternateFileDialog("/z/", "w.png"), search);
    EXPECT_EQ(search->GetFilename(), "w.png");

    try
    {
        application.DocumentCantOpenImage(&doc, &image, "/gone/photo.jpg", true, true);
        ADD_FAILURE() << "the load was not abandoned";
    }
    catch (const ocException& abandoned)
    {
        EXPECT_EQ(abandoned.m_kind, ocExceptionImageRecord);
        EXPECT_TRUE(abandoned.m_message.empty());
    }
    EXPECT_EQ(searches, 2);
    EXPECT_TRUE(app->m_paintInProgress);

    // Without the search, only an abandoned load ends in the exception.
    EXPECT_FALSE(application.DocumentCantOpenImage(&doc, &image, "/gone/photo.jpg", false, false));
    EXPECT_THROW(application.DocumentCantOpenImage(&doc, &image, "/gone/photo.jpg", false, true), ocException);
    EXPECT_EQ(searches, 2);
}
}  // namespace
