// Every window the menu bar opens, and every window their buttons open in turn, on an 800x600 screen
// as a user gets it from the window manager, in each language the program ships: it lies inside the
// work area, its content has the room its layout needs, and each of its controls, buttons and texts
// is shown whole. The wizard's steps, which Image > Restart the Wizard opens in the main window,
// open at their top with their buttons whole, with no complaint of the toolkit's of a widget given
// too little room; the toolkit's complaints elsewhere are listed.
#include "commands_fixture.h"
#include "small_screen.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "support/app/octest_app.h"
#include "support/octest.h"
#include "dialogs/dialog_driver.h"
#include "views/ocPanoramaWindow.h"

#include "dialogs/ocProgress.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "startup/ocApplication.h"
#include "dialogs/ocTiming.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
using frametest::CommandFixture;

struct MenuCommand
{
    int id;
    std::string path;  // "Tools>Timers"
};

std::string Label(const wxString& label)
{
    return wxStripMenuCodes(label, wxStrip_Mnemonics | wxStrip_Accel).utf8_string();
}

void Collect(wxMenu* menu, const std::string& path, std::vector<MenuCommand>* commands)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const std::string here = path + ">" + Label(item->GetItemLabelText());
        if (item->IsSubMenu())
            Collect(item->GetSubMenu(), here, commands);
        else
            commands->push_back({item->GetId(), here});
    }
}

std::set<wxWindow*> ShownTopLevels()
{
    std::set<wxWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown())
            shown.insert(window);
    return shown;
}

// The toolkit's own dialogs (choosing files, printing) are sized and drawn by the toolkit.
bool ToolkitsOwn(wxDialog* dialog)
{
    return dynamic_cast<wxFileDialog*>(dialog) || dynamic_cast<wxPrintDialogBase*>(dialog) ||
           dynamic_cast<wxPageSetupDialogBase*>(dialog);
}

// The buttons of a dialog that open another window, by the convention of their label.
std::vector<wxButton*> OpenersIn(wxWindow* window)
{
    std::vector<wxButton*> openers;
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        wxButton* button = dynamic_cast<wxButton*>(child);
        if (button && button->IsShownOnScreen() && button->IsEnabled() &&
            button->GetLabel().EndsWith(wxString::FromUTF8("...")))
            openers.push_back(button);
        const std::vector<wxButton*> inner = OpenersIn(child);
        openers.insert(openers.end(), inner.begin(), inner.end());
    }
    return openers;
}

void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Closes a dialog as a user who wants nothing of it does: Cancel where it has one, else the
// close box's answer.
void Dismiss(wxDialog* dialog)
{
    if (wxButton* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)))
        Click(cancel);
    if (dialog->IsModal())
        dialog->EndModal(dialog->GetEscapeId() == wxID_ANY ? wxID_CANCEL : dialog->GetEscapeId());
}

// Judges every window shown while it lives: each modal dialog once it is at rest, then the
// windows its opening buttons open, before it is dismissed.
class Judge : public wxModalDialogHook
{
public:
    explicit Judge(const std::string& path) : m_path(path) { Register(); }
    ~Judge() override { Unregister(); }

    void JudgeWindow(wxTopLevelWindow* window, const std::string& how)
    {
        const std::string where = m_path + how + " (" + window->GetTitle().utf8_string() + ")";
        const wxWeakRef<wxTopLevelWindow> alive(window);
        if (!frametest::ShownAndAtRest(window))
        {
            // A window that closes by itself at once, as a progress window, was no place to work in.
            if (alive)
                problems.push_back(where + ": never came to rest on the screen");
            return;
        }
        ++judged;
        for (const std::string& problem : frametest::WhatDoesNotFit(window))
            problems.push_back(where + ": " + problem);
        for (wxButton* opener : OpenersIn(window))
        {
            const std::string label = Label(opener->GetLabel());
            const std::set<wxWindow*> before = ShownTopLevels();
            const std::string outer = m_path;
            m_path = where + " > " + label;
            Click(opener);
            NewModeless(before);
            m_path = outer;
        }
    }

    // Judges and closes the windows shown since `before` that are still there: closing one may
    // take others with it.
    void NewModeless(const std::set<wxWindow*>& before)
    {
        std::vector<wxWeakRef<wxTopLevelWindow>> shown;
        for (wxWindow* window : ShownTopLevels())
            if (!before.count(window) && window != wxTheApp->GetTopWindow())
                if (wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(window))
                    shown.emplace_back(top);
        // Judging runs the event loop, in which a window may go: each is asked after its weak
        // reference, never a pointer kept from before.
        for (const wxWeakRef<wxTopLevelWindow>& top : shown)
        {
            if (!top || !top->IsShown())
                continue;
            JudgeWindow(top.get(), " [modeless]");
            // A window without a close box, as the progress of some work, goes by itself.
            if (top && top->HasFlag(wxCLOSE_BOX))
                top->Close(true);
            viewstest::Flush();
        }
    }

    std::vector<std::string> problems;
    int judged = 0;

private:
    int Enter(wxDialog* dialog) override
    {
        if (ToolkitsOwn(dialog))
            return wxID_CANCEL;
        wxTheApp->CallAfter([this, dialog] {
            JudgeWindow(dialog, "");
            Dismiss(dialog);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

    std::string m_path;
};

class SmallScreenDialogs : public CommandFixture
{
protected:
    // Drops what an earlier command left pending or running, and shows `mode`.
    bool Mode(PanoramaMode mode)
    {
        frame->DoCancel();
        frame->WizardDone();
        return frame->SetMode(mode, ChoiceKeep);
    }

    // Shows `image` in `mode`.
    bool Show(ocImage* image, PanoramaMode mode)
    {
        if (!Mode(mode))
            return false;
        frame->SetCurrentImage(image, nullptr);
        viewstest::Flush();
        return frame->GetCurrentImage() == image;
    }

    // The first of the project's states in which the command is enabled: the panorama shown, or
    // one of its photographs; false when none.
    bool EnabledInSomeState(int id)
    {
        return (Show(m_panorama, PanoramaModePanorama) && Enabled(id)) ||
               (Show(m_photograph, PanoramaModeSingleImage) && Enabled(id)) || (ThumbnailsSelected() && Enabled(id));
    }

    // The photographs selected in the strip of imported images, as for trimming them.
    bool ThumbnailsSelected()
    {
        if (!Mode(PanoramaModeThumbnails))
            return false;
        std::vector<ocImage*> photographs;
        for (ocImage* image : doc->m_ImportedImages)
            photographs.push_back(image);
        Select(UpperStrip(), photographs);
        viewstest::Flush();
        return true;
    }

    // What a wizard step a command opened lacks in the main window it is docked in: its buttons
    // whole, its page scrolled to its top.
    std::vector<std::string> WizardStepAmiss()
    {
        std::vector<std::string> found;
        if (!frame->m_Wizard)
            return found;
        frametest::ShownAndAtRest(frame);
        viewstest::Flush();
        for (const std::string& problem : frametest::WhatDoesNotFit(frame))
            found.push_back(problem);
        if (ocWiz* page = frame->m_Wizard->GetActivePage())
            if (page->GetViewStart() != wxPoint(0, 0))
                found.push_back("the page scrolled to " + std::to_string(page->GetViewStart().y));
        return found;
    }

    // Runs every command of the menu bar as it now stands, judging each window it opens; the
    // paths of what was found start with `prefix`. The toolkit's complaints fail the wizard's
    // steps; elsewhere they are `noticed`.
    void SweepMenus(const std::string& prefix, std::vector<std::string>* problems,
                    std::vector<std::string>* unreached, std::vector<std::string>* noticed, int* judged)
    {
        std::vector<MenuCommand> commands;
        wxMenuBar* bar = frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            Collect(bar->GetMenu(i), prefix + Label(bar->GetMenuLabelText(i)), &commands);
        for (const MenuCommand& command : commands)
        {
            // "What's this?" opens nothing: it waits for the click on what to explain, in a loop that
            // needs the program's event loop, which the tests do not run.
            if (command.id == wxID_EXIT || command.id == wxID_HELP_CONTEXT || !EnabledInSomeState(command.id))
            {
                unreached->push_back(command.path);
                continue;
            }
            for (const std::string& complaint : m_complaints.Take())
                noticed->push_back(command.path + ", the state it needs: the toolkit: " + complaint);
            // Closing questions then ask first, and are dismissed.
            doc->Modify(true);
            const std::set<wxWindow*> before = ShownTopLevels();
            Judge judge(command.path);
            Command(command.id);
            viewstest::Flush();
            judge.NewModeless(before);
            problems->insert(problems->end(), judge.problems.begin(), judge.problems.end());
            for (const std::string& problem : WizardStepAmiss())
                problems->push_back(command.path + " (the wizard): " + problem);
            for (const std::string& complaint : m_complaints.Take())
                (frame->m_Wizard ? problems : noticed)->push_back(command.path + ": the toolkit: " + complaint);
            *judged += judge.judged;
            ASSERT_EQ(frame->m_Doc, doc) << command.path << " replaced the project";
        }
    }

    ocImage* m_panorama = nullptr;
    ocImage* m_photograph = nullptr;
    octest::Interactive m_interactive;
    frametest::ToolkitComplaints m_complaints;

    void SetUp() override
    {
        ASSERT_TRUE(frametest::WindowManagerRuns()) << "no window manager on the test's screen";
        CommandFixture::SetUp();
        // Made at start-up by the program, beside its main frame.
        if (!pTiming->GetWindow())
            octest::Application().CreateTimingWindow();
        frame->Maximize();
        octest::ImportHill(doc);
        frame->Stitch(false);
        viewstest::Flush();
        ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
        m_panorama = frame->GetCurrentImage();
        ASSERT_NE(m_panorama, nullptr);
        m_photograph = doc->m_ImportedImages.GetFirst()->GetData();
        viewstest::Flush();
    }
};
}  // namespace

TEST_F(SmallScreenDialogs, EveryWindowTheMenusOpenFitsTheScreenWholeInEveryLanguage)
{
    ASSERT_EQ(frametest::WorkArea(frame).GetSize(), wxSize(800, 600)) << "not the small screen";
    std::vector<std::string> languages;
    for (const auto& entry : std::filesystem::directory_iterator(octest::BuildDir() + "/share/oculith/languages"))
        languages.push_back(entry.path().filename().string());
    ASSERT_GT(languages.size(), 1u);
    // The program's own language first, so that each other one is switched to from it.
    std::sort(languages.begin(), languages.end(), [](const std::string& a, const std::string& b) {
        return (a == "en_US") > (b == "en_US") || ((a == "en_US") == (b == "en_US") && a < b);
    });
    std::vector<std::string> problems, unreached, noticed;
    int judged = 0;
    for (const std::string& language : languages)
    {
        octest::Application().SetLanguage(language, nullptr);
        wxTheApp->ProcessPendingEvents();
        SweepMenus(language + ": ", &problems, &unreached, &noticed, &judged);
    }
    octest::Application().SetLanguage("en_US", nullptr);
    wxTheApp->ProcessPendingEvents();
    std::string listed;
    for (const std::string& problem : problems)
        listed += "\n" + problem;
    EXPECT_TRUE(problems.empty()) << listed;
    std::string skipped;
    for (const std::string& path : unreached)
        skipped += "\n" + path;
    EXPECT_GT(judged, 0) << "no window opened";
    std::string heard;
    for (const std::string& complaint : noticed)
        heard += "\n" + complaint;
    std::printf("%d windows judged; menu items not enabled here or ending the program:%s\n"
                "noticed (the toolkit's complaints outside the wizard):%s\n",
                judged, skipped.c_str(), heard.c_str());
}

// The print preview on the small screen leaves its page, which scrolls, the most of its window:
// at least a third of its width and height, beside and under its whole control bar.
TEST_F(SmallScreenDialogs, ThePrintPreviewKeepsItsPageAThirdOfItsWindow)
{
    ASSERT_TRUE(Show(m_panorama, PanoramaModePanorama));
    const std::set<wxWindow*> before = ShownTopLevels();
    Command(wxID_PREVIEW);
    viewstest::Flush();
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : ShownTopLevels())
        if (wxPreviewFrame* opened = before.count(window) ? nullptr : dynamic_cast<wxPreviewFrame*>(window))
            preview = opened;
    ASSERT_NE(preview, nullptr) << "no preview opened";
    ASSERT_TRUE(frametest::ShownAndAtRest(preview));
    std::string problems;
    for (const std::string& problem : frametest::WhatDoesNotFit(preview))
        problems += "\n" + problem;
    EXPECT_EQ(problems, "");
    wxPreviewCanvas* canvas = nullptr;
    for (wxWindow* child : preview->GetChildren())
        if (wxPreviewCanvas* found = dynamic_cast<wxPreviewCanvas*>(child))
            canvas = found;
    ASSERT_NE(canvas, nullptr);
    const wxSize page = canvas->GetSize(), window = preview->GetClientSize();
    EXPECT_GE(page.x * 3, window.x) << page.x << " of " << window.x;
    EXPECT_GE(page.y * 3, window.y) << page.y << " of " << window.y;
    preview->Close(true);
    viewstest::Flush();
}

// The timers' scrolled list on opening, and the toolbars made again for another language, are laid
// out only where they have room: the toolkit is never asked to squeeze them. The timers, made again
// in each language, come up showing as many of their rows as the screen has room for.
TEST_F(SmallScreenDialogs, TheTimersAndALanguageSwitchLeaveTheToolkitNothingToComplainOf)
{
    const wxRect area = frametest::WorkArea(frame);
    for (const char* language : {"en_US", "de"})
    {
        octest::Application().SetLanguage(language, nullptr);
        wxTheApp->ProcessPendingEvents();
        viewstest::Flush();
        for (int id : {static_cast<int>(ocID_TIMERS), static_cast<int>(ocID_RESET_TO_ENGLISH),
                       static_cast<int>(ocID_TIMERS)})
        {
            const std::string where = std::string(language) + ", command " + std::to_string(id);
            const std::set<wxWindow*> before = ShownTopLevels();
            m_complaints.Take();
            Judge judge(where);
            Command(id);
            viewstest::Flush();
            if (id == ocID_TIMERS)
            {
                ocTiming* timers = pTiming->GetWindow();
                ASSERT_TRUE(timers && timers->IsShown()) << where;
                const int rows = timers->m_body->GetVirtualSize().y, shown = timers->m_body->GetClientSize().y;
                EXPECT_TRUE(shown >= rows || timers->GetSize().y >= area.height * 9 / 10)
                    << where << ": " << shown << " of " << rows << " pixels of rows in a window "
                    << timers->GetSize().y << " high";
            }
            judge.NewModeless(before);
            std::string heard;
            for (const std::string& complaint : m_complaints.Take())
                heard += "\n" + complaint;
            EXPECT_EQ(heard, "") << where;
            for (const std::string& problem : judge.problems)
                ADD_FAILURE() << problem;
        }
    }
}

// The judge of buttons sees every kind of button as the toolkit shows it: a toggle button and a
// picture button squeezed below their natural size are told, a button given its natural size is not.
TEST(SmallScreenButtons, EveryKindOfButtonSqueezedBelowItsNaturalSizeIsTold)
{
    ASSERT_TRUE(frametest::WindowManagerRuns()) << "no window manager on the test's screen";
    wxDialog dialog(nullptr, wxID_ANY, "Buttons");
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(&dialog, wxID_OK), 0, wxALL, 5);
    wxToggleButton* toggle = new wxToggleButton(&dialog, wxID_ANY, "Toggle");
    wxBitmapButton* picture =
        new wxBitmapButton(&dialog, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_BUTTON));
    for (wxWindow* squeezed : {static_cast<wxWindow*>(toggle), static_cast<wxWindow*>(picture)})
    {
        squeezed->SetMinSize(wxSize(12, 12));
        row->Add(squeezed, 0, wxALL, 5);
    }
    dialog.SetSizerAndFit(row);
    dialog.Show();
    ASSERT_TRUE(frametest::ShownAndAtRest(&dialog));
    std::string told;
    for (const std::string& problem : frametest::WhatDoesNotFit(&dialog))
        told += problem + "\n";
    EXPECT_NE(told.find("\"Toggle\""), std::string::npos) << told;
    EXPECT_NE(told.find("\"#" + std::to_string(picture->GetId()) + "\""), std::string::npos) << told;
    EXPECT_EQ(told.find("\"OK\""), std::string::npos) << told;
}

// The first window of a kind that a process shows is framed by the window manager before the
// toolkit knows the frame's height. A progress dialog, the first of its kind in a run of its own and
// shown as soon as it is made, comes up with its controls whole and nothing for the toolkit to
// complain of: the frame did not take its height from the controls.
const char kFirstFramed[] = "first-dialog-of-its-kind";
const char kFirstFramedReport[] = "OCTEST_FRAMED_REPORT";
const octest::Routine kFirstFramedRoutine(kFirstFramed, [] {
    std::string report;
    if (!frametest::WindowManagerRuns())
        report = "no window manager on the test's screen\n";
    frametest::ToolkitComplaints complaints;
    ocProgress* progress = new ocProgress(100, nullptr, true);
    // Its tasks named before it shows, as its owners do: the dialog grows to the longest name.
    progress->Update(0, L"Stitching the panorama of the hill from the photographs taken on its top at noon");
    progress->Update(0, L"Stitching");
    progress->Show();
    if (!frametest::ShownAndAtRest(progress))
        report += "the progress dialog never came to rest\n";
    for (const std::string& problem : frametest::WhatDoesNotFit(progress))
        report += problem + "\n";
    for (const std::string& complaint : complaints.Take())
        report += "the toolkit: " + complaint + "\n";
    progress->Destroy();
    octest::WriteFile(getenv(kFirstFramedReport), report.empty() ? "whole" : report);
    return 0;
});

TEST(SmallScreenFraming, TheFirstDialogOfAKindIsShownWholeThoughTheToolkitLearnsItsFrameLate)
{
    const std::string report = octest::MakeTempDir("framed") + "/report.txt";
    ASSERT_EQ(octest::RunRoutine(kFirstFramed, {{kFirstFramedReport, report}}), 0);
    EXPECT_EQ(octest::ReadFile(report), "whole");
}
