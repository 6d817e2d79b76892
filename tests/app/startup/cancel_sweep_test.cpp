// Every operation that offers Cancel, cancelled as the user cancels it, and right after it, before
// the event loop goes idle (as at start-up, where one operation follows another), a project
// archive opened and saved: whole, byte for byte what the same archive gives with no Cancel before
// it. The operations are the program's own: every progress its source shows with a Cancel button.
#include "app/options/save_fixture.h"
#include "document/stitched_support.h"
#include "services/LocalServers.h"
#include "support/cancelling_user.h"

#include "frame/ocFrame.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocProgress.h"
#include "options/ocPrintout.h"
#include "services/Cor_SendFile.h"
#include "services/ocApp.h"
#include "startup/ocApplication.h"
#include "webexport/ocImagemapImport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/time.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace
{
using stitchtest::Plane;
using stitchtest::Stitched;

// The top-level arguments of the call whose "(" is at `open` in `text`, trimmed.
std::vector<std::string> Arguments(const std::string& text, size_t open)
{
    std::vector<std::string> arguments(1);
    int depth = 1;
    for (size_t i = open + 1; i < text.size() && depth > 0; ++i)
    {
        const char c = text[i];
        depth += (c == '(' || c == '[' || c == '{') - (c == ')' || c == ']' || c == '}');
        if (depth == 1 && c == ',')
            arguments.emplace_back();
        else if (depth > 0 && c != '\n')
            arguments.back() += c;
    }
    for (std::string& argument : arguments)
        argument = std::regex_replace(argument, std::regex(R"(^\s+|\s+$)"), "");
    return arguments;
}

// The files of the program's source that show a progress with Cancel, once for each such progress.
// A call's option is its third argument, or the second of the three-argument form; the progress
// stack's own pass-through of an option is not a place.
std::multiset<std::string> CancellablePlaces()
{
    const std::string call = "ShowProgress(";
    const std::regex cancel(R"(^(ProgressCancel|ProgressInterrupt|1|2)$|\? *Progress(Cancel|Interrupt))");
    std::multiset<std::string> places;
    for (const char* part : {"OCCore", "app"})
        for (const auto& entry : fs::recursive_directory_iterator(std::string(OC_SOURCE_DIR) + "/" + part))
        {
            if (entry.path().extension() != ".cpp")
                continue;
            const std::string text = octest::ReadFile(entry.path().string());
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1))
            {
                const std::vector<std::string> arguments = Arguments(text, at + call.size() - 1);
                const size_t option = arguments.size() == 3 ? 1 : 2;
                if (arguments.size() > option && std::regex_search(arguments[option], cancel))
                    places.insert(fs::relative(entry.path(), OC_SOURCE_DIR).string());
            }
        }
    return places;
}

// While it lives, every progress dialog made that has a Cancel button gets it pressed, through the
// button, at the dialog's first update.
bool g_pressing = false;
int g_pressed = 0;

class PressedProgress : public ocProgress
{
public:
    using ocProgress::ocProgress;
    using ocProgress::Update;
    bool Update(int value, const wchar_t* text) override
    {
        if (g_pressing && m_hasCancel && !m_pressed)
        {
            m_pressed = true;
            ++g_pressed;
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(m_cancelButton);
            m_cancelButton->GetEventHandler()->ProcessEvent(click);
        }
        return ocProgress::Update(value, text);
    }

private:
    bool m_pressed = false;
};

ocProgress* MakePressedProgress(int range, wxWindow* parent, bool hasCancel)
{
    return new PressedProgress(range, parent, hasCancel);
}

struct PressingCancel
{
    PressingCancel()
    {
        g_pressing = true;
        octest::UseSteppingClock();
        ocApp::SetProgressDialogFactory(&MakePressedProgress);
    }
    ~PressingCancel() { g_pressing = false; }
};

// The files of a project folder, by name, with their bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = octest::ReadFile(entry.path().string());
    return files;
}

class CancelSweep : public savetest::SaveDialogTest
{
protected:
    void SetUp() override
    {
        savetest::SaveDialogTest::SetUp();
        // The archive the sweep opens after each Cancel: a project of three photographs.
        projtest::Project project;
        m_archive = project.dir + "/trip.zip";
        // A package is a copy, which never counts as the document's save.
        project.doc->OnSaveDocument(projtest::W(m_archive));
        app->ProcessIdle();
        ASSERT_TRUE(fs::exists(m_archive));
        m_whole = OpenAndSave();
        ASSERT_GT(m_whole.size(), 3u);
    }

    void TearDown() override
    {
        ocApp::SetProgressClock(nullptr);
        ocApp::SetProgressDialogFactory(nullptr);
        savetest::SaveDialogTest::TearDown();
    }

    // The archive opened and saved as a project folder, always the same one, as a project names
    // its files by their full paths; its files.
    std::map<std::string, std::string> OpenAndSave()
    {
        const std::string saved = Path("opened/trip.ocp");
        fs::remove_all(Path("opened"));
        fs::create_directories(Path("opened"));
        std::unique_ptr<ocPanoramaDoc> opened = projtest::Open(m_archive);
        if (!opened)
            return {};
        for (ListOfImages* list : {&opened->m_ImportedImages, &opened->m_AllImages, &opened->m_ResultImages})
            for (wxListOfImagesNode* node = list->GetFirst(); node; node = node->GetNext())
                node->GetData()->LoadRaw(QualityNormal);
        const bool done = opened->OnSaveDocument(projtest::W(saved));
        opened.reset();
        return done ? FolderFiles(saved) : std::map<std::string, std::string>();
    }

    // The wizard on the hill photographs, walked to its create page for a partial panorama, where
    // Next builds the panorama with its Cancel pressed.
    void BuildInTheWizard()
    {
        octest::ImportHill(doc);
        ocFrame* f = frame->get();
        f->DoFileNewWizard(nullptr, nullptr, 11000);
        auto press = [f](int id) {
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(f->m_Wizard->FindWindow(id));
            f->m_Wizard->GetEventHandler()->ProcessEvent(click);
        };
        for (int page : {ocWiz::MethodPage, ocWiz::CameraPage, ocWiz::QualityPage, ocWiz::KindPage,
                         ocWiz::FinishPage})
        {
            if (f->m_Wizard->GetActivePage()->GetId() == ocWiz::KindPage)
            {
                f->m_WizKind->m_Panorama360 = false;
                f->m_WizKind->TransferDataToWindow();
            }
            press(wxID_FORWARD);
            ASSERT_EQ(f->m_Wizard->GetActivePage()->GetId(), page);
        }
        PressingCancel pressing;
        press(wxID_FORWARD);
    }

    std::string m_archive;
    std::map<std::string, std::string> m_whole;
};

const Plane kSwing{"swing", FilmPlaneSwing, false, 0};
const Plane kFlat{"flat", FilmPlaneFlat, false, 60};

TEST_F(CancelSweep, AfterEveryCancelTheNextProjectIsReadAndSavedWhole)
{
    octest::Listener stalled;  // an update service that takes the request and never answers
    const std::string page = Path("trip.html");
    std::string longPage = "<html><img src=\"x.jpg\" id=\"_12\"></html>";
    while (longPage.size() < (1 << 20))
        longPage += "<p>short <b>tags</b>\n";
    octest::WriteFile(page, longPage);
    const struct
    {
        const char* place;  // the source file that shows the progress
        const char* what;
        std::function<void()> run;
        // The printout leaves its progress to the idle handler: printing always returns to the
        // event loop, and the framework's loop may ask for pages again.
        bool endsAtIdle = false;
    } cases[] = {
        {"app/startup/ocApplication_update.cpp", "the update check",
         [&] {
             app->WriteProfileString("Settings/Updates", "checkforupdate url",
                                     wxString::Format("http://127.0.0.1:%d/check?edition=%%1", stalled.Port()));
             PressingCancel pressing;
             EXPECT_FALSE(octest::Application().SoftwareUpdateCheck());
             app->WriteProfileString("Settings/Updates", "checkforupdate url", wxString());
         }},
        {"OCCore/services/Cor_SendFile.cpp", "sending a file to support",
         [&] {
             octest::LocalHttpServer web({{200, "OK ftp"}});
             octest::LocalFtpServer ftp;
             app->WriteProfileString("Debug", "http server", wxString::FromUTF8(web.Host()));
             app->WriteProfileString("Debug", "ftp server", wxString::FromUTF8(ftp.Host()));
             octest::WriteFile(Path("upload.zip"), std::string(100000, 'x'));
             {
                 PressingCancel pressing;
                 EXPECT_EQ(Cor_SendFile(wxString::FromUTF8(Path("upload.zip")), "brief", "id", false), "");
             }
             ftp.Finish();
             app->WriteProfileString("Debug", "http server", wxString());
             app->WriteProfileString("Debug", "ftp server", wxString());
         }},
        {"OCCore/document/ocPanoramaDoc_package.cpp", "unpacking an archive",
         [&] {
             PressingCancel pressing;
             EXPECT_EQ(projtest::Open(m_archive), nullptr);
         }},
        {"OCCore/document/ocPanoramaDoc_stitch.cpp", "stitching",
         [&] {
             Stitched s(kSwing);
             PressingCancel pressing;
             EXPECT_FALSE(s.doc->Stitch(s.panorama));
         }},
        {"OCCore/document/ocPanoramaImage_stitch.cpp", "restitching",
         [&] {
             Stitched s(kSwing);
             PressingCancel pressing;
             s.panorama->Restitch(ConfidenceDetect, ChoiceKeep, ChoiceKeep);
         }},
        {"OCCore/document/ocPanoramaImage_stitch.cpp", "fine tuning the panorama",
         [&] {
             Stitched s(kSwing);
             PressingCancel pressing;
             s.panorama->FineTune();
         }},
        {"OCCore/document/ocPanoramaImage_stitch.cpp", "refining the lens",
         [&] {
             Stitched s(kSwing);
             double focal = 0, barrel = 0, amount = 0, size = 0;
             PressingCancel pressing;
             s.panorama->Refine(false, &focal, ConfidenceDetect, true, &barrel, true, &amount, &size);
         }},
        {"OCCore/align/ocAlignableFlatSourceImage_refine.cpp", "searching a pair's lens",
         [&] {
             Stitched s(kFlat);
             double focal = 0, barrel = 0, amount = 0, size = 0;
             PressingCancel pressing;
             s.wrappers[1]->Refine(ConfidenceDetect, &focal, true, &barrel, true, &amount, &size);
         }},
        {"OCCore/align/ocAlignableFullFilterImage_finetune.cpp", "fine tuning a pair",
         [&] {
             Stitched s(kSwing);
             PressingCancel pressing;
             s.wrappers[1]->FineTune(nullptr);
         }},
        {"OCCore/webexport/ocImport.cpp", "importing a web page",
         [&] {
             ocPanoramaDoc project;
             ocImagemapImport importer;
             PressingCancel pressing;
             EXPECT_FALSE(importer.Import(nullptr, &project, wxString::FromUTF8(page)));
         }},
        {"app/options/ocSaveImageDialog_save.cpp", "reading the web page to update",
         [&] {
             PressingCancel pressing;
             Run([&](ocSaveImageDialog* dialog) {
                 octest::Select(dialog, ocSaveImageDialog::ID_UPDATE_HTML);
                 octest::TypeAndEnter(dialog, ocSaveImageDialog::ID_WEB_PAGE, "trip.html");
                 Save(dialog, "12.jpg");
             });
             EXPECT_FALSE(savetest::Exists(Path("12.jpg")));
         }},
        {"app/options/ocPrintout.cpp", "printing",
         [&] {
             ocPrintout printout(image, "trip");
             PressingCancel pressing;
             printout.OnPreparePrinting();
             // The user presses Cancel while the printing framework runs the event loop.
             app->LetProgressRun();
         },
         true},
        {"app/frame/ocFrame_wizard_build.cpp", "the wizard's first build",
         [&] {
             BuildInTheWizard();
             EXPECT_NE(frame->get()->m_Wizard->GetActivePage()->GetId(), ocWiz::SavePage);
         }},
    };

    std::multiset<std::string> swept;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        swept.insert(c.place);
        const int pressed = g_pressed;
        c.run();
        EXPECT_GT(g_pressed, pressed) << "no Cancel was offered";
        if (c.endsAtIdle)
            app->ProcessIdle();
        EXPECT_TRUE(app->m_progressStates.IsEmpty()) << "levels left on the progress stack";
        const auto files = OpenAndSave();
        EXPECT_EQ(files.size(), m_whole.size());
        for (const auto& [name, bytes] : m_whole)
        {
            const auto found = files.find(name);
            EXPECT_TRUE(found != files.end() && found->second == bytes) << name;
        }
        app->ProcessIdle();
    }
    EXPECT_EQ(swept, CancellablePlaces()) << "a place that offers Cancel is missing from the sweep";
}
}  // namespace
