// Support aids: the window a screen capture shows, the shadow search around it on a screen image
// of known pixels, the capture cut out and saved through the save-image dialog, and the crash logs
// offered at start-up against a support service of the test's own.
#include "app/options/save_fixture.h"
#include "services/LocalServers.h"
#include "support/octest.h"

#include "startup/ocApplication.h"

#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace
{
// A scene gives the 8-bit red, green and blue of a screen position. ScreenImage and WriteScreen
// both sample it, so one description can feed the shadow search directly or the whole capture by
// way of a PNG file.
typedef std::function<std::array<unsigned char, 3>(int, int)> Scene;

// The desktop has this value in all three channels. No other part of the scene can match it: the
// window's blue is 200, and the shadow's green and blue are 20 even where its red happens to be
// 90.
const unsigned char kDesk = 90;

// A screen of 80 x 60 pixels: the desktop's one colour, a window of varied pixels at `window`,
// and a shadow four pixels wide below it and to its right whose colour changes along it.
Scene WindowWithShadow(const wxRect& window)
{
    // The rectangle is captured by value because the scene outlives the argument. On an 80 x 60
    // screen the window's red reaches at most 79 * 3 = 237 and its green 59 * 4 = 236, so neither
    // wraps in a byte.
    return [window](int x, int y) -> std::array<unsigned char, 3> {
        if (window.Contains(x, y))
            return {static_cast<unsigned char>(x * 3), static_cast<unsigned char>(y * 4), 200};
        // GetRight and GetBottom are the last pixels inside the rectangle. For the window (20, 10,
        // 30, 20) they are 49 and 29, so the shadow fills columns 50 to 53 and rows 30 to 33, and
        // window and shadow together measure 34 x 24.
        const bool right = x > window.GetRight() && x <= window.GetRight() + 4 && y >= window.y &&
                           y <= window.GetBottom() + 4;
        const bool below = y > window.GetBottom() && y <= window.GetBottom() + 4 && x >= window.x &&
                           x <= window.GetRight() + 4;
        // Red changes with every step along the shadow, so a search cannot take a shadow row or
        // column for a stretch of one colour like the desktop.
        if (right || below)
            return {static_cast<unsigned char>(20 + x + y), 20, 20};
        return {kDesk, kDesk, kDesk};
    };
}

std::unique_ptr<ocImage> ScreenImage(const Scene& scene)
{
    const int width = 80, height = 60;
    // Three 16-bit samples for each pixel, interleaved, row after row from the top.
    std::vector<unsigned short> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto colour = scene(x, y);
            // Multiplying by 257 stretches 0..255 exactly over 0..65535: 255 becomes 65535 and the
            // desktop's 90 becomes 23130.
            for (int c = 0; c < 3; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<unsigned short>(colour[c] * 257);
        }
    auto image = std::make_unique<ocImage>(pixels.data(), width, height);
    image->ComputeRaster();
    return image;
}

TEST(CaptureShadow, GrowsOverTheShadowUpToTheDesktopColour)
{
    const struct
    {
        // The window is both drawn into the scene and handed to the search as its starting
        // rectangle; `kept` is the rectangle expected back. In the last case the window already
        // ends at column 79 and row 59, so no shadow pixel is on the screen and nothing may be
        // added.
        wxRect window;
        wxRect kept;
    } cases[] = {
        // The shadow on the right and below is taken in.
        {wxRect(20, 10, 30, 20), wxRect(20, 10, 34, 24)},
        // A window at the screen's left edge: the search keeps that edge and still finds the desktop.
        {wxRect(0, 10, 30, 20), wxRect(0, 10, 34, 24)},
        // Against the lower right corner the shadow is cut by the screen.
        {wxRect(50, 40, 30, 20), wxRect(50, 40, 30, 20)},
    };
    for (const auto& c : cases)
    {
        const std::unique_ptr<ocImage> screen = ScreenImage(WindowWithShadow(c.window));
        EXPECT_EQ(ocApplication::CaptureShadow(screen.get(), c.window), c.kept) << c.window.x << "," << c.window.y;
    }
    // A window off the screen keeps its rectangle.
    const std::unique_ptr<ocImage> screen = ScreenImage(WindowWithShadow(wxRect(20, 10, 30, 20)));
    // Column 100 lies beyond the 80 columns of the screen, so the rectangle has no pixel to
    // examine and must come back unchanged.
    EXPECT_EQ(ocApplication::CaptureShadow(screen.get(), wxRect(100, 10, 20, 20)), wxRect(100, 10, 20, 20));
}

// Takes a capture through the program's own path: WriteScreen makes the raw file, Offer hands it
// to the application and acts in the dialog that opens, and PixelOf reads back what was saved.
class Capture : public savetest::SaveDialogTest
{
protected:
    // The screen image as the capture's raw PNG file.
    wxString WriteScreen(const Scene& scene)
    {
        // Header of a binary PPM: width, height and the largest sample value. The raw bytes of the
        // pixels follow directly, three for each, row by row.
        std::string ppm = "P6\n80 60\n255\n";
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto colour = scene(x, y);
                ppm.append(colour.begin(), colour.end());
            }
        // The PPM is only a step towards the PNG, which keeps the colours exactly. It is removed
        // afterwards because the cancel test expects raw.png to be the only file in the folder.
        octest::WriteFile(Path("raw.ppm"), ppm);
        EXPECT_EQ(octest::Run({"convert", Path("raw.ppm"), Path("raw.png")}), 0);
        std::filesystem::remove(Path("raw.ppm"));
        return wxString::FromUTF8(Path("raw.png"));
    }

    // Runs the capture with `inside` in the save-image dialog's loop.
    void Offer(const wxString& png, wxPoint pointer, wxRect target, bool option,
               const std::function<void(ocSaveImageDialog*)>& inside)
    {
        ocApplication& application = octest::Application();
        // The application object is shared with other tests, so the option is switched off again
        // once the offer returns.
        application.m_CaptureOption = option;
        // Fetched before the offer so that the hook below can tell this dialog from others that
        // may be shown.
        ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
        octest::Interactive interactive;
        // Loading the capture lets events run before the dialog opens: act once it is modal.
        octest::AnswerDialogs whenShown([&](wxDialog* shown) {
            // The queued call runs after this hook has returned, so it holds its own copies of the
            // pointer and of `inside`.
            if (shown == dialog)
                wxTheApp->CallAfter([dialog, inside] {
                    inside(dialog);
                    // A save in `inside` may already have closed the dialog. If it is still modal,
                    // Cancel ends its loop; otherwise OfferCapture would never return.
                    if (dialog->IsModal())
                        octest::Press(dialog, wxID_CANCEL);
                });
            // No answer is given on the dialog's behalf, so it really runs its modal loop, which
            // the queued call depends on.
            return static_cast<int>(wxID_NONE);
        });
        application.OfferCapture(frame->get(), png, pointer, target);
        application.m_CaptureOption = false;
    }

    // The colour of a pixel of a file, read by ImageMagick.
    static std::string PixelOf(const std::string& path, int x, int y)
    {
        // The result is "red,green" on the 0..255 scale, such as "60,40"; blue is not read.
        std::string out;
        octest::Run({"convert", path, "-format", "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                                    "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," +
                                                    std::to_string(y) + "}.g)]",
                     "info:"},
                    &out);
        return out;
    }
};

TEST_F(Capture, TheWindowAndItsShadowAreSavedAndTheFolderRemembered)
{
    const wxRect window(20, 10, 30, 20);
    const wxString png = WriteScreen(WindowWithShadow(window));
    // Noted before the capture and compared at the end: saving a capture must leave the document's
    // own setting as it was.
    const bool management = doc->m_EnableColorManagement;
    Offer(png, wxPoint(30, 15), window, true, [this](ocSaveImageDialog* dialog) {
        // The image is already cut when the dialog opens: 30 + 4 columns and 20 + 4 rows, the
        // window with its shadow.
        EXPECT_EQ(dialog->m_Image->m_Width, 34);
        EXPECT_EQ(dialog->m_Image->m_Height, 24);
        ChooseType(dialog, "PNG");
        Save(dialog, "capture.png");
    });
    const std::string saved = Path("capture.png");
    EXPECT_EQ(savetest::Identify(saved), "PNG 34x24");
    // The cut starts at the window's corner: its first pixel is the window's (60, 40) at (20, 10).
    EXPECT_EQ(PixelOf(saved, 0, 0), "60,40");
    // The folder is kept with a closing slash, both in the running program and in the stored
    // settings.
    EXPECT_EQ(app->m_saveImageFolder, wxString::FromUTF8(m_folder + "/"));
    EXPECT_EQ(wxConfigBase::Get()->Read("/Settings/Recent folders/saveimage", ""), wxString::FromUTF8(m_folder + "/"));
    EXPECT_EQ(doc->m_EnableColorManagement, management);
}

TEST_F(Capture, WithoutAWindowTheWholeScreenIsOfferedAndCancelWritesNothing)
{
    const wxString png = WriteScreen(WindowWithShadow(wxRect(20, 10, 30, 20)));
    // Emptied first, so that the last check proves a cancelled save does not remember a folder.
    app->m_saveImageFolder.clear();
    int width = 0, height = 0;
    // An empty target rectangle stands for no window. The callback only notes the size and saves
    // nothing, so Offer itself presses Cancel.
    Offer(png, wxPoint(5, 5), wxRect(), true, [&](ocSaveImageDialog* dialog) {
        width = dialog->m_Image->m_Width;
        height = dialog->m_Image->m_Height;
    });
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    std::vector<std::string> left;
    // Listing the whole folder also catches a partial or temporary file left behind under some
    // other name.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"raw.png"});
    EXPECT_TRUE(app->m_saveImageFolder.empty());
}

TEST_F(Capture, TheTargetIsTheFrameAFloatingPaneOrOneOfTheProgramsDialogs)
{
    ocApplication& application = octest::Application();
    ocFrame* main = frame->get();
    wxButton* inFrame = new wxButton(main, wxID_ANY, "in frame");
    ocLocalizedDialog* dialog = new ocLocalizedDialog(100);
    // The dialog is a child of the main frame, so the check below shows that the search stops at
    // the dialog instead of going on up to the frame.
    dialog->Create(main, 100, "Tool");
    wxButton* inDialog = new wxButton(dialog, wxID_ANY, "in dialog");
    // A top-level window without a parent, which is neither the frame nor one of the program's
    // dialogs, gives no target.
    wxFrame* stranger = new wxFrame(nullptr, wxID_ANY, "other");
    wxButton* elsewhere = new wxButton(stranger, wxID_ANY, "elsewhere");

    EXPECT_EQ(application.CaptureTarget(inFrame), main);
    EXPECT_EQ(application.CaptureTarget(inDialog), dialog);
    EXPECT_EQ(application.CaptureTarget(elsewhere), nullptr);
    EXPECT_EQ(application.CaptureTarget(nullptr), nullptr);
    dialog->Destroy();
    stranger->Destroy();
    inFrame->Destroy();
}

// Gives each test an empty crash folder and a resource folder of its own, whose licence file
// supplies the installation date that reports are compared with.
class CrashReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_resources = app->m_resourceFolder;
        app->m_resourceFolder = wxString::FromUTF8(octest::MakeTempDir("crash-resources")) + "/";
        // The installation is dated 1000000000, in September 2001, so a file written now counts as
        // newer and one from January 2001 as older.
        Write(std::string(app->m_resourceFolder.fn_str()) + "license.txt", 1000000000);
        m_folder = std::string(Cor_CrashFolder().fn_str());
        // Removing the last character of an empty string is undefined, so set-up stops here if
        // there is no crash folder.
        ASSERT_FALSE(m_folder.empty());
        // Drops the closing separator, as the tests add "/" and a file name themselves.
        m_folder.pop_back();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        app->m_resourceFolder = m_resources;
        app->WriteProfileString("Debug", "http server", wxString());
        std::filesystem::remove_all(m_folder);
    }

    // A file; with `when` its modification time (seconds since 1970), else now.
    static void Write(const std::string& path, time_t when = 0)
    {
        octest::WriteFile(path, "Thread 0 crashed\n");
        if (when)
        {
            const utimbuf times{when, when};
            utime(path.c_str(), &times);
        }
    }

    std::vector<std::string> Names() const
    {
        // Keeps the order in which the application lists the reports, but drops their folders.
        std::vector<std::string> names;
        for (const wxString& path : octest::Application().CrashReports())
            names.push_back(std::string(wxFileName(path).GetFullName().fn_str()));
        return names;
    }

    std::string m_folder;
    wxString m_resources;
};

TEST_F(CrashReports, OnlyReportsSinceTheInstallationAreOfferedAndCrashFilesComeFirst)
{
    // With no .crash file present, the program's own log is offered.
    Write(m_folder + "/Oculith.crash.log");
    EXPECT_EQ(Names(), std::vector<std::string>{"Oculith.crash.log"});

    // Now only the first of these is listed. The second, at 978307200, is older than the licence
    // file, the third does not carry the program's name, and the log gives way as soon as a .crash
    // file qualifies.
    Write(m_folder + "/Oculith_2026-12-14.crash");
    Write(m_folder + "/Oculith_2001-01-01.crash", 978307200);
    Write(m_folder + "/Other.crash");
    EXPECT_EQ(Names(), std::vector<std::string>{"Oculith_2026-12-14.crash"});

    // Without the licence file nothing can be dated.
    std::filesystem::remove(std::string(app->m_resourceFolder.fn_str()) + "license.txt");
    EXPECT_TRUE(Names().empty());
}

TEST_F(CrashReports, EachReportIsSentDeletedOrLeftAsTheUserAnswers)
{
    Write(m_folder + "/Oculith_a.crash");
    Write(m_folder + "/Oculith_b.crash");
    Write(m_folder + "/Oculith_c.crash");
    // Sending one report takes three requests, and the last one carries the report. Deleting and
    // leaving a report send nothing, so three replies are enough for all three files.
    octest::LocalHttpServer server({{200, "OK http"}, {200, "OK http"}, {200, "OK received"}});
    app->WriteProfileString("Debug", "http server", wxString::FromUTF8(server.Host()));

    savetest::Boxes boxes;
    // The answers are used in the order of the questions: a is sent, b is deleted, c is left.
    // Sending does not remove the file, so a still exists afterwards.
    boxes.Answer(wxID_YES).Answer(wxID_NO).Answer(wxID_CANCEL);
    {
        octest::Interactive interactive;
        octest::Application().OfferCrashReports();
    }
    ASSERT_EQ(boxes.m_texts.size(), 3u);
    EXPECT_NE(boxes.m_texts[0].find("Found crash report file " + m_folder + "/Oculith_a.crash."), std::string::npos)
        << boxes.m_texts[0];
    EXPECT_NE(boxes.m_texts[0].find("This will use your internet connection."), std::string::npos);
    EXPECT_NE(boxes.m_texts[0].find("Cancel -- Neither send nor delete crash report file."), std::string::npos);
    EXPECT_TRUE(savetest::Exists(m_folder + "/Oculith_a.crash"));
    EXPECT_FALSE(savetest::Exists(m_folder + "/Oculith_b.crash"));
    EXPECT_TRUE(savetest::Exists(m_folder + "/Oculith_c.crash"));

    // The count is asserted, not just expected, because the third request is indexed below.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2].body.find("Linux crash report"), std::string::npos);
    EXPECT_EQ(requests[2].body.find("Mac"), std::string::npos);
    EXPECT_NE(requests[2].body.find("Oculith_a.crash"), std::string::npos);
}

TEST_F(CrashReports, NothingIsAskedWhenTheServiceRefusesOrIsNotConfigured)
{
    Write(m_folder + "/Oculith_a.crash");
    savetest::Boxes boxes;
    octest::Interactive interactive;
    // No server is set at this point, so this first call covers the service that is not
    // configured.
    octest::Application().OfferCrashReports();
    {
        octest::LocalHttpServer server({{200, "NO crash reports"}});
        app->WriteProfileString("Debug", "http server", wxString::FromUTF8(server.Host()));
        octest::Application().OfferCrashReports();
        // The single request is the question whether reports are wanted; after a refusal nothing
        // more is sent. The checks below then hold for both calls.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    EXPECT_TRUE(boxes.m_texts.empty());
    EXPECT_TRUE(savetest::Exists(m_folder + "/Oculith_a.crash"));
}
TEST_F(CrashReports, AFatalSignalLeavesABacktraceInTheCrashLog)
{
    // Installed before the fork, so that the child inherits the handlers and the parent survives
    // to look at the log.
    ocApplication::InstallCrashLog();
    const pid_t child = fork();
    if (child == 0)
    {
        raise(SIGSEGV);
        // Reached only if the signal did not end the child. It then leaves with status 0, which
        // fails the check below, and does not run on into the remaining tests.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child also ensures that the log is complete before it is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Signal handlers belong to the whole process, so the defaults are put back for the tests that
    // follow.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::signal(signal, SIG_DFL);
    // The crash still ends the process as the signal would.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    const std::string log = octest::ReadFile(m_folder + "/Oculith.crash.log");
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // log begins.
    EXPECT_EQ(log.rfind("Oculith crashed: ", 0), 0u) << log;
    // More than three line ends means that further lines follow the heading, as a backtrace gives.
    EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 3) << log;
    // Masks out the owner's bits: neither the group nor others may have any access to the log.
    EXPECT_EQ(std::filesystem::status(m_folder + "/Oculith.crash.log").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}
}  // namespace
