// Help as a user pressing it gets it: every window the menus open (and the windows their buttons
// open), every options page, wizard step, menu command and tool asks for a help topic that the
// help topic maps give, and the topic's section of the installed help says what is there in more
// than a line or two and names each control by the label the program shows on it.
#include "commands_fixture.h"

#include "app/help_text.h"
#include "dialogs/dialog_driver.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "options/ocOptionsPage.h"
#include "startup/ocApplication.h"
#include "support/app/octest_app.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizLearn.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp_help.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/printdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace helpsections
{
using frametest::CommandFixture;

// Fewer words than this tell a user no more than a window's title does.
const size_t kFewestWords = 45;

// What asks for one help id, and the terms a user sees there.
struct Asker
{
    std::string what;
    std::set<std::string> terms;
};
using Askers = std::map<int, std::vector<Asker>>;

std::vector<wxString> g_opened;

bool RecordLaunch(const wxString& address, bool)
{
    g_opened.push_back(address);
    return true;
}

// The buttons every dialog has, which the help explains once for all.
bool IsStandardButton(int id)
{
    for (int standard : {wxID_OK, wxID_CANCEL, wxID_HELP, wxID_APPLY, wxID_CLOSE, wxID_YES, wxID_NO})
        if (id == standard)
            return true;
    return false;
}

// The labels a user reads on the controls inside `window`: buttons, check boxes, radio buttons,
// boxes and their items, the pages of a book and the captions of fields (texts ending in ":").
// Children that `ownHelp` names ask for help of their own and are left to it.
void CollectTerms(wxWindow* window, std::set<std::string>* terms, const std::function<bool(wxWindow*)>& ownHelp)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShown() || ownHelp(child))
            continue;
        std::vector<wxString> labels;
        if (wxButton* button = dynamic_cast<wxButton*>(child))
        {
            if (!IsStandardButton(button->GetId()))
                labels.push_back(button->GetLabel());
        }
        else if (dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child) ||
                 dynamic_cast<wxToggleButton*>(child) || dynamic_cast<wxStaticBox*>(child))
            labels.push_back(child->GetLabel());
        else if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
        {
            const wxString caption = wxString(text->GetLabel()).Trim();
            if (caption.EndsWith(":"))
                labels.push_back(caption);
        }
        else if (wxRadioBox* box = dynamic_cast<wxRadioBox*>(child))
        {
            labels.push_back(box->GetLabel());
            for (unsigned i = 0; i < box->GetCount(); ++i)
                if (box->IsItemShown(i))
                    labels.push_back(box->GetString(i));
        }
        if (wxBookCtrlBase* book = dynamic_cast<wxBookCtrlBase*>(child))
            for (size_t i = 0; i < book->GetPageCount(); ++i)
                labels.push_back(book->GetPageText(i));
        for (const wxString& label : labels)
            if (const std::string term = helptest::Term(label); !term.empty())
                terms->insert(term);
        CollectTerms(child, terms, ownHelp);
    }
}

bool IsOptionsPage(wxWindow* window)
{
    return dynamic_cast<ocOptionsPage*>(window) != nullptr;
}

// The terms a tip quotes: the names of the commands and windows it speaks of.
std::set<std::string> QuotedTerms(const wxString& text)
{
    std::set<std::string> terms;
    const std::string plain = text.utf8_string();
    const std::regex quoted("\"([^\"]+)\"");
    for (std::sregex_iterator it(plain.begin(), plain.end(), quoted), end; it != end; ++it)
        if (const std::string term = helptest::Term(wxString::FromUTF8((*it)[1].str())); !term.empty())
            terms.insert(term);
    return terms;
}

// Everything shown of one dialog, as asked of the help: the dialog and its options pages.
void Record(wxDialog* dialog, const std::string& path, Askers* askers)
{
    if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
    {
        // A tip's help explains what it speaks of; its own buttons are those of every message.
        if (tip->m_helpId)
            (*askers)[static_cast<int>(tip->m_helpId)].push_back(
                {path + " (tip)", QuotedTerms(frametest::TextOf(tip))});
        return;
    }
    ocLocalizedDialog* localized = dynamic_cast<ocLocalizedDialog*>(dialog);
    if (!localized)
        return;
    Asker asker{path + " (" + dialog->GetTitle().utf8_string() + ")", {}};
    CollectTerms(dialog, &asker.terms, IsOptionsPage);
    (*askers)[static_cast<int>(localized->m_helpId)].push_back(asker);
    std::vector<wxWindow*> pages;
    std::function<void(wxWindow*)> find = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren())
            IsOptionsPage(child) ? pages.push_back(child) : find(child);
    };
    find(dialog);
    for (wxWindow* window : pages)
    {
        ocOptionsPage* page = static_cast<ocOptionsPage*>(window);
        wxBookCtrlBase* book = dynamic_cast<wxBookCtrlBase*>(page->GetParent());
        const int index = book ? book->FindPage(page) : wxNOT_FOUND;
        const wxString name = index == wxNOT_FOUND ? page->GetName() : book->GetPageText(index);
        Asker pageAsker{asker.what + " > " + name.utf8_string(), {}};
        CollectTerms(page, &pageAsker.terms, [](wxWindow*) { return false; });
        (*askers)[static_cast<int>(page->GetHelpId())].push_back(pageAsker);
    }
}

// The buttons inside `window` that open another window, by the convention of their label.
std::vector<wxButton*> Openers(wxWindow* window)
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
        const std::vector<wxButton*> inner = Openers(child);
        openers.insert(openers.end(), inner.begin(), inner.end());
    }
    return openers;
}

void Click(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

std::set<wxWindow*> ShownTopLevels()
{
    std::set<wxWindow*> shown;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown())
            shown.insert(window);
    return shown;
}

// Records every dialog shown while it lives, once it is shown, and the windows its opening
// buttons open; then closes it as a user who wants nothing of it does.
class Recorder : public wxModalDialogHook
{
public:
    Recorder(const std::string& path, Askers* askers) : m_path(path), m_askers(askers) { Register(); }
    ~Recorder() override { Unregister(); }

    void RecordWindow(wxDialog* dialog)
    {
        Record(dialog, m_path, m_askers);
        const std::string outer = m_path;
        for (wxButton* opener : Openers(dialog))
        {
            const std::set<wxWindow*> before = ShownTopLevels();
            m_path = outer + " > " + helptest::Term(opener->GetLabel());
            Click(opener);
            NewModeless(before);
        }
        m_path = outer;
    }

    // Records and closes the windows shown since `before` that are still there.
    void NewModeless(const std::set<wxWindow*>& before)
    {
        std::vector<wxWeakRef<wxDialog>> shown;
        for (wxWindow* window : ShownTopLevels())
            if (!before.count(window))
                if (wxDialog* dialog = dynamic_cast<wxDialog*>(window))
                    shown.emplace_back(dialog);
        for (const wxWeakRef<wxDialog>& dialog : shown)
        {
            if (!dialog || !dialog->IsShown())
                continue;
            RecordWindow(dialog.get());
            if (dialog)
                dialog->Close(true);
            viewstest::Flush();
        }
    }

private:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog) || dynamic_cast<wxPrintDialogBase*>(dialog) ||
            dynamic_cast<wxPageSetupDialogBase*>(dialog))
            return wxID_CANCEL;
        wxTheApp->CallAfter([this, dialog] {
            RecordWindow(dialog);
            if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
                Click(cancel);
            if (dialog->IsModal())
                dialog->EndModal(dialog->GetEscapeId() == wxID_ANY ? wxID_CANCEL : dialog->GetEscapeId());
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

    std::string m_path;
    Askers* m_askers;
};

struct MenuCommand
{
    int id;
    std::string path;
    std::string term;
};

void CollectCommands(wxMenu* menu, const std::string& path, std::vector<MenuCommand>* commands)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const std::string term = helptest::Term(item->GetItemLabel());
        const std::string here = path + ">" + term;
        if (item->IsSubMenu())
            CollectCommands(item->GetSubMenu(), here, commands);
        else
            commands->push_back({item->GetId(), here, term});
    }
}

class HelpSections : public CommandFixture
{
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        m_previousLauncher = ocSetWebPageLauncher(RecordLaunch);
        m_resources = app->m_resourceFolder;
        m_helpFolder = app->m_helpFolder;
        app->m_resourceFolder = wxString::FromUTF8(octest::InstalledResources());
        app->HelpInitialize("en_US");
        octest::ImportHill(doc);
        frame->Stitch(false);
        viewstest::Flush();
        ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
        m_panorama = frame->GetCurrentImage();
        ASSERT_NE(m_panorama, nullptr);
        m_photograph = doc->m_ImportedImages.GetFirst()->GetData();
    }

    void TearDown() override
    {
        ocSetWebPageLauncher(m_previousLauncher);
        app->m_resourceFolder = m_resources;
        app->m_helpFolder = m_helpFolder;
        CommandFixture::TearDown();
    }

    bool Show(ocImage* image, PanoramaMode mode)
    {
        frame->DoCancel();
        frame->WizardDone();
        if (!frame->SetMode(mode, ChoiceKeep))
            return false;
        frame->SetCurrentImage(image, nullptr);
        viewstest::Flush();
        return frame->GetCurrentImage() == image;
    }

    bool ThumbnailsSelected()
    {
        frame->DoCancel();
        frame->WizardDone();
        if (!frame->SetMode(PanoramaModeThumbnails, ChoiceKeep))
            return false;
        std::vector<ocImage*> photographs(doc->m_ImportedImages.begin(), doc->m_ImportedImages.end());
        Select(UpperStrip(), photographs);
        viewstest::Flush();
        return true;
    }

    // The first of the project's states in which the command is enabled.
    bool EnabledInSomeState(int id)
    {
        return (Show(m_panorama, PanoramaModePanorama) && Enabled(id)) ||
               (Show(m_photograph, PanoramaModeSingleImage) && Enabled(id)) || (ThumbnailsSelected() && Enabled(id));
    }

    // Runs every command of the menu bar, recording what asks for help on the way: the command
    // itself, and every window it opens.
    void SweepMenus(Askers* askers)
    {
        std::vector<MenuCommand> commands;
        wxMenuBar* bar = frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            CollectCommands(bar->GetMenu(i), helptest::Term(bar->GetMenuLabel(i)), &commands);
        for (const MenuCommand& command : commands)
        {
            (*askers)[command.id].push_back({"the command " + command.path, {command.term}});
            // "What's this?" waits in a loop of its own for the click on what to explain; Exit ends.
            if (command.id == wxID_EXIT || command.id == wxID_HELP_CONTEXT || !EnabledInSomeState(command.id))
                continue;
            doc->Modify(true);
            const std::set<wxWindow*> before = ShownTopLevels();
            Recorder recorder(command.path, askers);
            Command(command.id);
            viewstest::Flush();
            recorder.NewModeless(before);
            ASSERT_EQ(frame->m_Doc, doc) << command.path << " replaced the project";
        }
        frame->DoCancel();
        frame->WizardDone();
    }

    void RecordTools(Askers* askers)
    {
        for (const auto& [id, icon] : ocToolBar::ToolBarIcons)
        {
            // The blank placeholder is no command: it stands where the user took a tool away.
            const std::string term = helptest::Term(wxGetTranslation(icon->label));
            if (!term.empty())
                (*askers)[id].push_back({"the tool " + term, {term}});
        }
    }

    // The wizard's steps, each with the controls it shows; the help the last step's buttons open.
    void RecordWizard(Askers* askers)
    {
        frame->DoFileNewWizard(nullptr, nullptr, 11000);
        viewstest::Flush();
        ASSERT_NE(frame->m_Wizard, nullptr);
        for (size_t i = 0; i < frame->m_Wizard->m_Pages.size(); ++i)
        {
            ocWiz* page = frame->m_Wizard->m_Pages[i];
            const wxWindow* heading = page->FindWindow(ocWiz::TitleId);
            // The caption puts the step's number before its title: "1/7 - Import your images".
            const std::string title = heading ? std::regex_replace(helptest::Term(heading->GetLabel()),
                                                                   std::regex("^[0-9]+/[0-9]+ - "), "")
                                              : std::string();
            Asker asker{"the wizard's step " + title, {title}};
            CollectTerms(page, &asker.terms, [](wxWindow*) { return false; });
            (*askers)[page->GetId()].push_back(asker);
            if (dynamic_cast<ocWizLearn*>(page))
                RecordHelpButtons(page);
        }
        frame->WizardDone();
        viewstest::Flush();
    }

    // Clicks every button inside `window`, keeping those that opened a page of the help.
    void RecordHelpButtons(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (wxButton* button = dynamic_cast<wxButton*>(child))
            {
                g_opened.clear();
                frametest::Messages told([](const wxString&) { return wxID_CANCEL; });
                Click(button);
                if (g_opened.size() == 1 && g_opened[0].StartsWith("file:"))
                    m_helpButtons.push_back({helptest::Term(button->GetLabel()), g_opened[0]});
            }
            RecordHelpButtons(child);
        }
    }

    // A term as the help can name it: a label that holds the project's name, as "Options for"
    // followed by it, is named without it.
    std::string WithoutProjectName(std::string term) const
    {
        const std::string name = doc->GetUserReadableName().utf8_string();
        const size_t at = name.empty() ? std::string::npos : term.find(name);
        if (at != std::string::npos)
            term = helptest::Term(wxString::FromUTF8(term.erase(at, name.size())));
        return term;
    }

    ocImage* m_panorama = nullptr;
    ocImage* m_photograph = nullptr;
    octest::Interactive m_interactive;
    // The label of each button that opened a page of the help, and the address it opened.
    std::vector<std::pair<std::string, wxString>> m_helpButtons;

private:
    ocWebPageLauncher m_previousLauncher = nullptr;
    wxString m_resources, m_helpFolder;
};

TEST_F(HelpSections, EveryWindowStepCommandAndToolHasASectionThatNamesWhatItShows)
{
    Askers askers;
    SweepMenus(&askers);
    RecordTools(&askers);
    RecordWizard(&askers);
    const std::string folder = helptest::InstalledHelpFolder();
    std::set<std::string> dialogs;
    for (const auto& [id, list] : askers)
        for (const Asker& asker : list)
            if (asker.what.find(" (") != std::string::npos)
                dialogs.insert(asker.what);
    // The sweep reached the program's windows: the dialogs of the Tools menu, Options among them.
    EXPECT_GT(dialogs.size(), 20u);
    EXPECT_TRUE(askers.count(ocID_OPTIONS));

    std::string problems;
    for (const auto& [id, list] : askers)
    {
        // Id 0 asks for the start page, which every other page is reached from.
        if (id == 0)
            continue;
        const std::string topic = octest::Application().HelpTopic(id).utf8_string();
        if (topic.empty())
        {
            problems += "\n" + list.front().what + " (" + std::to_string(id) + "): no topic in the help topic maps";
            continue;
        }
        std::string why;
        const std::string text = helptest::SectionText(folder, topic, &why);
        if (text.empty())
        {
            problems += "\n" + list.front().what + " (" + std::to_string(id) + ", " + topic + "): " + why;
            continue;
        }
        if (helptest::WordCount(text) < kFewestWords)
            problems += "\n" + topic + " (for " + list.front().what + "): only " +
                        std::to_string(helptest::WordCount(text)) + " words";
        for (const Asker& asker : list)
            for (const std::string& term : asker.terms)
                if (!helptest::Names(text, WithoutProjectName(term)))
                    problems += "\n" + topic + " does not name \"" + term + "\" of " + asker.what;
    }
    ASSERT_FALSE(m_helpButtons.empty()) << "no button of the wizard opened a page of the help";
    for (const auto& [term, address] : m_helpButtons)
    {
        const wxString topic = wxFileName(wxFileSystem::URLToFileName(address.BeforeFirst('#'))).GetFullName() +
                               (address.Contains("#") ? "#" + address.AfterFirst('#') : wxString());
        std::string why;
        const std::string text = helptest::SectionText(folder, topic.utf8_string(), &why);
        if (!helptest::Names(text, term))
            problems += "\n" + topic.utf8_string() + ", opened by the button \"" + term + "\", does not name it" +
                        (why.empty() ? std::string() : ": " + why);
    }
    EXPECT_EQ(problems, "");
}
}  // namespace helpsections
