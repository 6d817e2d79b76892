// The files around an export: those it would overwrite, those another open file holds locked,
// and helper files copied beside the image.
#include "dialogs/chooser_driver.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/ocFileDialog.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"
#include "web_fixture.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using webtest::W;

namespace
{
// An exporter that writes one more file of its own.
class TwoFileExport : public ocExport
{
public:
    wxString OtherFilename() override { return m_Folder + m_Name + ".mov"; }
};

// Holds a lock on a file through an open file of its own, as another program would.
class HeldLock
{
public:
    explicit HeldLock(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY)) { flock(m_fd, LOCK_EX); }
    ~HeldLock() { close(m_fd); }

private:
    int m_fd;
};

int g_opened = 0;
bool CountOpened(const wxString&, bool)
{
    ++g_opened;
    return true;
}
}  // namespace

TEST(HelperFiles, ExistingFilesListsWhatAnExportWouldOverwrite)
{
    const std::string folder = octest::MakeTempDir("existing");
    const wxString image = W(folder + "/pano.jpg");
    TwoFileExport exporter;
    EXPECT_EQ(exporter.ExistingFiles(nullptr, image, true, true, true, W(folder + "/page.html")), "");

    octest::WriteFile(folder + "/pano.jpg", "x");
    octest::WriteFile(folder + "/pano_thumb.jpg", "x");
    EXPECT_EQ(exporter.ExistingFiles(nullptr, image, false, false, false, wxString()), image + "\n");
    octest::WriteFile(folder + "/pano.mov", "x");
    octest::WriteFile(folder + "/pano.html", "x");
    EXPECT_EQ(exporter.ExistingFiles(nullptr, image, true, false, true, W(folder + "/pano.html")),
              image + "\n" + W(folder + "/pano.mov\n") + W(folder + "/pano_thumb.jpg\n") + W(folder + "/pano.html\n") +
                  W(folder + "/pano.html\n"));
    // The split of the path stays; the run's image and path do not.
    EXPECT_EQ(exporter.m_Name, "pano");
    EXPECT_EQ(exporter.m_Extension, ".jpg");
    EXPECT_TRUE(exporter.m_Path.empty());
    EXPECT_EQ(exporter.m_Image, nullptr);
}

TEST(HelperFiles, SharedFilesListsOnlyLockedFiles)
{
    const std::string folder = octest::MakeTempDir("shared");
    const wxString image = W(folder + "/pano.jpg");
    for (const char* name : {"/pano.jpg", "/pano_thumb.jpg", "/pano.html"})
        octest::WriteFile(folder + name, "x");
    mkfifo((folder + "/pipe.html").c_str(), 0600);
    const ocWebPageLauncher previous = ocSetWebPageLauncher(CountOpened);
    g_opened = 0;

    ocExport exporter;
    // Open but unlocked files, a missing file and a FIFO without a reader are not shared.
    const int open1 = open((folder + "/pano.jpg").c_str(), O_RDONLY);
    EXPECT_EQ(exporter.SharedFiles(nullptr, image, true, true, true, W(folder + "/pipe.html")), "");
    close(open1);
    EXPECT_EQ(g_opened, 0);
    {
        HeldLock lock(folder + "/pano_thumb.jpg");
        EXPECT_TRUE(ocExport::IsSharedFile(W(folder + "/pano_thumb.jpg")));
        EXPECT_FALSE(ocExport::IsSharedFile(W(folder + "/pano.jpg")));
        EXPECT_EQ(exporter.SharedFiles(nullptr, image, true, false, true, wxString()), W(folder + "/pano_thumb.jpg\n"));
        EXPECT_EQ(g_opened, 0);
        EXPECT_EQ(exporter.SharedFiles(nullptr, image, true, true, false, wxString()), "");
        EXPECT_EQ(g_opened, 0);
    }
    {
        // With the preview asked for, the browser is sent elsewhere before the second look.
        HeldLock lock(folder + "/pano.html");
        app->m_resourceFolder = W(octest::BuildDir() + "/share/oculith/");
        EXPECT_EQ(exporter.SharedFiles(nullptr, image, true, true, false, wxString()), W(folder + "/pano.html\n"));
        EXPECT_EQ(g_opened, 1);
    }
    // The checks took no lock of their own.
    EXPECT_FALSE(ocExport::IsSharedFile(W(folder + "/pano.html")));
    ocSetWebPageLauncher(previous);
}

TEST(HelperFiles, CopyFileLandsFlatBesideTheImage)
{
    const std::string folder = octest::MakeTempDir("copy");
    fs::create_directories(folder + "/viewer/parts");
    fs::create_directories(folder + "/out");
    octest::WriteFile(folder + "/viewer/parts/player.js", "player");
    ocExport exporter;
    exporter.m_Folder = W(folder + "/out/");

    EXPECT_TRUE(exporter.CopyFile(W(folder + "/viewer/parts/player.js"), "viewer", false, false));
    EXPECT_EQ(octest::ReadFile(folder + "/out/player.js"), "player");
    // An existing file is kept unless replacing is allowed; nothing is said about it.
    octest::WriteFile(folder + "/viewer/parts/player.js", "newer");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(exporter.CopyFile(W(folder + "/viewer/parts/player.js"), "viewer", false, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(octest::ReadFile(folder + "/out/player.js"), "player");
    EXPECT_TRUE(exporter.CopyFile(W(folder + "/viewer/parts/player.js"), "viewer", false, true));
    EXPECT_EQ(octest::ReadFile(folder + "/out/player.js"), "newer");

    // A missing file is reported with what needs it; unattended nobody picks another one.
    for (bool ask : {false, true})
    {
        SCOPED_TRACE(ask);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(exporter.CopyFile(W(folder + "/viewer/skin.gif"), "viewer skin", ask, true));
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find("Cannot find skin.gif (viewer skin)."), std::string::npos) << messages;
        EXPECT_EQ(messages.find("Some JPEG functions may be unavailable.") != std::string::npos, !ask) << messages;
    }
    EXPECT_FALSE(fs::exists(folder + "/out/skin.gif"));

    EXPECT_EQ(ocExport::CheckSourceFile("viewer", W(folder + "/viewer/parts/player.js")), "");
    EXPECT_EQ(ocExport::CheckSourceFile("viewer skin", W(folder + "/viewer/skin.gif")),
              W(folder + "/viewer/skin.gif (viewer skin)\n"));
}

TEST(HelperFiles, AMissingHelperCanBeReplacedByAFileTheUserPicks)
{
    octest::Interactive interactive;
    const std::string folder = octest::MakeTempDir("alternate");
    fs::create_directories(folder + "/viewer");
    fs::create_directories(folder + "/out");
    octest::WriteFile(folder + "/other skin.jpg", "other picture");
    ocExport exporter;
    exporter.m_Folder = W(folder + "/out/");

    octest::ChooserScript<ocFileDialog> chooser;
    chooser
        .Then([&](ocFileDialog* shown) {
            EXPECT_EQ(shown->GetMessage(), "Alternate file for skin.gif (viewer skin)");
            EXPECT_EQ(shown->GetDirectory(), folder + "/viewer/");
            wxArrayString descriptions, patterns;
            EXPECT_EQ(wxParseCommonDialogsFilter(shown->GetWildcard(), descriptions, patterns), 4);
            EXPECT_EQ(patterns[0], ocFileDialog::AnyCaseWildcard("*.jpg;*.gif"));
            octest::AcceptPath(shown, folder + "/other skin.jpg");
        })
        .Then([](ocFileDialog* shown) { octest::Respond(shown, octest::ChooserCancel); });

    // The pick is copied under the missing file's own name.
    octest::PressWhenModal(wxID_OK);
    EXPECT_TRUE(exporter.CopyFile(W(folder + "/viewer/skin.gif"), "viewer skin", true, true));
    EXPECT_EQ(octest::ReadFile(folder + "/out/skin.gif"), "other picture");
    octest::PressWhenModal(wxID_OK);
    EXPECT_FALSE(exporter.CopyFile(W(folder + "/viewer/frame.gif"), "viewer skin", true, true));
    EXPECT_EQ(chooser.m_shown, 2);
}
