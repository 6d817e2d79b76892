/*
 * Checks application-wide services of ocApp through the global app pointer: which display a
 * rectangle belongs to, whether a request to open a file is honoured, what deleting the
 * application object leaves behind, and where the program finds itself on disk. Open requests
 * travel from MacOpenFile through a local wxDocManager to a document class that records the path.
 * The shutdown check and the path check under another name run in child processes, because the
 * first destroys the shared application and the second needs its own argv[0].
 */
#include "decorations/ocRect.h"
#include "dialogs/ocLocalizedDialog.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filename.h>

#include <unistd.h>

TEST(ScreenRect, DisplayHoldingMostOfTheRectangle)
{
    // ocRect takes left, right, top, bottom, so d0 is 1000 x 1000 and d1, to its right, is 1000
    // wide and 2000 high.
    const ocRect d0(0, 1000, 0, 1000);
    const ocRect d1(1000, 2000, 0, 2000);
    const ocRect left(-1000, 0, 0, 1000);
    struct Case
    {
        const char* what;
        std::vector<ocRect> displays;
        ocRect rect;
        ocRect expected;
    } cases[] = {
        // 250 x 500: a quarter on display 0, half on display 1, a quarter below display 0.
        {"half on 1, a quarter on 0", {d0, d1}, ocRect(875, 1125, 750, 1250), d1},
        {"off every display", {d0, d1}, ocRect(5000, 5100, 5000, 5100), d0},
        {"off every display, 0 not leftmost", {d0, left}, ocRect(-3000, -2000, 0, 10), d0},
        {"split exactly in half", {d0, d1}, ocRect(900, 1100, 0, 100), d0},
        {"wholly on 1", {d0, d1}, ocRect(1100, 1200, 1500, 1600), d1},
        {"most on the third", {d0, d1, ocRect(2000, 3000, 0, 1000)}, ocRect(1900, 2200, 0, 10),
         ocRect(2000, 3000, 0, 1000)},
        {"touching edges only", {d0, d1}, ocRect(1000, 1000, 0, 100), d0},
        {"larger than every display", {d0, d1}, ocRect(-5000, 5000, -5000, 5000), d1},
    };
    // The largest overlap by area wins, and a tie or no overlap gives display 0. For the first
    // case that is 125 x 250 = 31250 on d0 against 125 x 500 = 62500 on d1.
    for (const Case& c : cases)
        EXPECT_EQ(ocApp::ScreenRectAmong(c.rect, c.displays), c.expected) << c.what;
}

TEST(ScreenRect, OffTheRealDisplaysGivesDisplayZero)
{
    const wxRect g = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(app->GetScreenRect(ocRect(-100000, -99000, -100000, -99000)),
              ocRect(g.x, g.x + g.width, g.y, g.y + g.height));
}

namespace
{
// A document that only notes that it was asked to open a file.
class NotedDocument : public wxDocument
{
    wxDECLARE_DYNAMIC_CLASS(NotedDocument);

public:
    // The template below has no view class, so the base version, which asks the template for a
    // view, would fail and the document would be discarded.
    bool OnCreate(const wxString&, long) override { return true; }
    bool DoOpenDocument(const wxString& file) override
    {
        opened.Add(file);
        return true;
    }

    // Static because the document manager creates the documents through their class information
    // and the test holds none of them.
    static wxArrayString opened;
};

wxArrayString NotedDocument::opened;
wxIMPLEMENT_DYNAMIC_CLASS(NotedDocument, wxDocument);
}  // namespace

TEST(OpenRequest, DroppedWhileADialogHoldsUnappliedChanges)
{
    wxDocManager manager;
    // The template attaches itself to the manager, which deletes it.
    new wxDocTemplate(&manager, "Noted", "*.noted", "", "noted", "Noted", "Noted view",
                      wxCLASSINFO(NotedDocument), nullptr);
    const std::string folder = octest::MakeTempDir("open-request");
    const wxString first = folder + "/first.noted";
    const wxString second = folder + "/second.noted";
    octest::WriteFile(std::string(first.utf8_str()), "x");
    octest::WriteFile(std::string(second.utf8_str()), "x");
    NotedDocument::opened.clear();

    {
        ocLocalizedDialog dialog;
        dialog.Create(nullptr, wxID_ANY, "Blending");
        dialog.Show();
        dialog.m_unappliedChanges = true;
        app->MacOpenFile(first);
        EXPECT_TRUE(NotedDocument::opened.empty()) << "nothing opens over unapplied changes";

        dialog.m_unappliedChanges = false;  // applied
        app->MacOpenFile(first);
        ASSERT_EQ(NotedDocument::opened.size(), 1u);
        EXPECT_EQ(NotedDocument::opened[0], first);

        // A hidden dialog's changes do not hold requests back.
        dialog.m_unappliedChanges = true;
        dialog.Hide();
        // Another path is needed here: a document manager activates a file that is already open
        // instead of loading it again.
        app->MacOpenFile(second);
        EXPECT_EQ(NotedDocument::opened.size(), 2u);
    }
    manager.CloseDocuments(true);
}

namespace
{
class CountedDialog : public ocLocalizedDialog
{
public:
    CountedDialog()
    {
        Create(nullptr, wxID_ANY, "Open");
        ++alive;
    }
    ~CountedDialog() override { --alive; }

    static int alive;
};

int CountedDialog::alive = 0;

// Runs in a child: it takes the process's application object down.
[[noreturn]] void ShutDownWithOpenDialogs()
{
    // Two of the three are never shown, so the count of 0 at the end proves that hidden dialogs
    // are deleted too.
    new CountedDialog;
    (new CountedDialog)->Show();
    new CountedDialog;
    // Taken before the application goes, since the registry pointer is expected to be null
    // afterwards.
    const bool registered = CountedDialog::alive == 3 && ocApp::AllDialogs != nullptr;
    delete wxTheApp;
    fprintf(stderr, "registered %d, alive %d, registry %p, app %p\n", registered,
            CountedDialog::alive, static_cast<void*>(ocApp::AllDialogs), static_cast<void*>(app));
    // With the registry gone, the registry calls answer as before its first use.
    wxWindow stray;
    const bool empty = !ocApp::AllDialogsGetFirst() && !ocApp::AllDialogsRemove(&stray);
    // _exit skips static destructors and exit handlers, which would otherwise run without an
    // application object; the status carries the verdict to the parent.
    _exit(registered && empty && CountedDialog::alive == 0 && !ocApp::AllDialogs && !app ? 0 : 1);
}
}  // namespace

TEST(ShutDown, DeletesEveryOpenDialogAndTheRegistry)
{
    EXPECT_EXIT(ShutDownWithOpenDialogs(), ::testing::ExitedWithCode(0), "");
}

TEST(ProgramPaths, ComeFromTheProgramsOwnFile)
{
    const wxString expected = wxString::FromUTF8((octest::BuildDir() + "/bin/test_services").c_str());
    wxFileName exe(ocApp::ExecutablePath());
    wxFileName built(expected);
    built.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    EXPECT_TRUE(exe.SameAs(built)) << exe.GetFullPath() << " vs " << built.GetFullPath();

    app->SetProgramPaths();
    EXPECT_EQ(app->m_exePath, ocApp::ExecutablePath());
    EXPECT_EQ(app->m_exeFolder, exe.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    // The tail is appended as plain text, so the ".." stays in the stored path instead of being
    // resolved.
    EXPECT_EQ(app->m_resourceFolder, app->m_exeFolder + "../share/oculith/");
}

TEST(ProgramPaths, IndependentOfHowTheProgramWasNamed)
{
    // Started through a link in another folder with a bare name in argv[0], the program still
    // finds its own file.
    const std::string folder = octest::MakeTempDir("started-elsewhere");
    const std::string link = folder + "/renamed";
    ASSERT_EQ(symlink(std::string(ocApp::ExecutablePath().utf8_str()).c_str(), link.c_str()), 0);
    std::string out;
    ASSERT_EQ(octest::Run({link, "--gtest_filter=ProgramPaths.DISABLED_PrintExecutablePath",
                           "--gtest_also_run_disabled_tests"},
                          &out),
              0);
    // Had the path come from argv[0], this line would name the link; the closing newline makes the
    // whole path count.
    EXPECT_NE(out.find("exe=" + std::string(ocApp::ExecutablePath().utf8_str()) + "\n"),
              std::string::npos)
        << out;
}

// Helper of the test above, run in the child program only.
TEST(ProgramPaths, DISABLED_PrintExecutablePath)
{
    printf("exe=%s\n", static_cast<const char*>(ocApp::ExecutablePath().utf8_str()));
}
