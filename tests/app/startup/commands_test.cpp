// The menu commands the application answers for the main frame: they must reach their dialog or
// the wizard from the frame's menu, and the About box must stay away while work is pending.
#include "support/app/octest_app.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "options/ocOptions.h"
#include "startup/ocAbout.h"
#include "startup/ocApplication.h"
#include "wizard/ocWizard.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/filefn.h>

#include <filesystem>

namespace
{
// Sends a menu command to the frame as its menu bar would, and returns the class names of the
// modal dialogs it opened (each answered with Cancel).
std::vector<wxString> Command(ocFrame* frame, int id)
{
    std::vector<wxString> opened;
    octest::AnswerDialogs cancel([&](wxDialog* dialog) {
        opened.push_back(dialog->GetClassInfo()->GetClassName());
        return wxID_CANCEL;
    });
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(command);
    return opened;
}
}  // namespace

TEST(MenuCommands, OptionsAndAboutOpenTheirDialogsFromTheFrame)
{
    octest::MainFrame frame;
    octest::NewProject();
    EXPECT_EQ(Command(frame.get(), ocID_OPTIONS), std::vector<wxString>{"ocOptions"});
    EXPECT_EQ(Command(frame.get(), wxID_ABOUT), std::vector<wxString>{"ocAbout"});
}

TEST(MenuCommands, AboutWaitsWhileADialogHoldsChanges)
{
    octest::MainFrame frame;
    {
        octest::ChangedDialog changed;
        EXPECT_TRUE(Command(frame.get(), wxID_ABOUT).empty());
    }
    EXPECT_EQ(Command(frame.get(), wxID_ABOUT), std::vector<wxString>{"ocAbout"});
}

TEST(MenuCommands, NewProjectWithTheWizardOpensAProjectAtTheFirstStep)
{
    octest::MainFrame frame;
    Command(frame.get(), ocID_NEW_PROJECT_WIZARD);
    ASSERT_TRUE(frame->m_Doc);
    EXPECT_TRUE(frame->m_Wizard);
}

TEST(StartUpDocument, TheFirstProjectStartsTheWizardUnlessItIsSwitchedOff)
{
    for (const bool useWizard : {true, false})
    {
        octest::MainFrame frame;
        octest::Application().WriteProfileBool("Wizard", "use wizard", useWizard);
        octest::Application().OpenFirstDocument();
        EXPECT_TRUE(frame->m_Doc) << useWizard;
        EXPECT_EQ(frame->m_Wizard != nullptr, useWizard);
    }
    wxConfigBase::Get()->DeleteEntry("/Wizard/use wizard");
}

TEST(StartUpDocument, ImagesNamedOnTheCommandLineAreImportedUnderTheirFullPaths)
{
    octest::MainFrame frame;
    octest::Application().WriteProfileBool("Wizard", "use wizard", false);
    octest::Application().OpenFirstDocument();
    ASSERT_TRUE(frame->m_Doc);
    const std::string folder = octest::MakeTempDir("named");
    ASSERT_TRUE(std::filesystem::copy_file(octest::DataPath("hill/1Hill.JPG"), folder + "/1Hill.JPG"));
    const wxString started = wxGetCwd();
    wxSetWorkingDirectory(wxString::FromUTF8(folder));
    wxArrayString named;
    named.Add("1Hill.JPG");
    {
        // The photograph has no colour profile: the tip saying so is taken note of.
        octest::AnswerDialogs ok([](wxDialog*) { return int(wxID_OK); });
        octest::Application().OpenCommandLineFiles(named);
    }
    wxSetWorkingDirectory(started);
    ASSERT_EQ(frame->m_Doc->m_ImportedImages.GetCount(), 1u);
    EXPECT_EQ(frame->m_Doc->m_ImportedImages.GetFirst()->GetData()->m_FileName,
              wxString::FromUTF8(folder + "/1Hill.JPG"));
    wxConfigBase::Get()->DeleteEntry("/Wizard/use wizard");
}
