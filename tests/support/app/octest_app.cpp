/*
 * Sets up the application side of the in-process tests: an application object that can be
 * observed, a main frame per scope, and helpers for projects, photographs and catalogs. The event
 * and help scopes share file-level state with the application object, which consults it in its
 * overrides, so they work when the application came from NewApplication. The main frame and
 * project helpers need an application to exist already, and a project needs the document manager
 * that the MainFrame constructor creates on first use.
 */
#include "support/app/octest_app.h"

#include "support/octest.h"

#include "frame/ocFrame.h"

#include "document/ocPanoramaDoc.h"
#include "startup/ocApplication.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/translation.h>

#include <filesystem>
#include <fstream>

namespace octest
{
namespace
{
HandlerWatch::Watch g_watch;
HelpAsked* g_helpAsked = nullptr;

class WatchedApplication : public ocApplication
{
public:
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override
    {
        // An empty watch lets the handler run; a watch returning false skips the base call and
        // with it the handler.
        if (!g_watch || g_watch(handler, functor, event))
            ocApplication::CallEventHandler(handler, functor, event);
    }
    void Help(int id) override
    {
        if (g_helpAsked)
            g_helpAsked->ids.push_back(id);
        ocApplication::Help(id);
    }
};

// A C string literal of `text` for a catalog source.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '\t')
            quoted += "\\t";
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else
            quoted += c;
    }
    return quoted + "\"";
}
}  // namespace

ocApplication& Application()
{
    return *ocApplication::Get();
}

ocApplication* NewApplication()
{
    return new WatchedApplication;
}

// Takes over from the watch in force and keeps it for the destructor. An outer watch is not called
// while an inner one lives, and scopes must end in reverse order for the right one to come back.
HandlerWatch::HandlerWatch(Watch watch) : m_previous(std::move(g_watch))
{
    g_watch = std::move(watch);
}

HandlerWatch::~HandlerWatch()
{
    g_watch = std::move(m_previous);
}

HelpAsked::HelpAsked() : m_previous(g_helpAsked)
{
    g_helpAsked = this;
}

HelpAsked::~HelpAsked()
{
    g_helpAsked = m_previous;
}

RecoverySwitchKept::RecoverySwitchKept() : m_was(app->m_autoRecovery) {}

RecoverySwitchKept::~RecoverySwitchKept()
{
    app->m_autoRecovery = m_was;
}

MainFrame::MainFrame()
{
    ocApplication& application = Application();
    if (!application.m_docManager)
        application.CreateDocumentManager();
    m_frame = new ocFrame(application.m_docManager, nullptr, wxID_ANY, "The Oculith", wxDefaultPosition,
                          wxSize(800, 600), wxDEFAULT_FRAME_STYLE, "frame");
    m_frame->DockContentPane();
    application.m_mainFrame = m_frame;
}

MainFrame::~MainFrame()
{
    wxDocManager* manager = Application().m_docManager;
    // Test projects are thrown away: a modified one would ask to be saved and stay open for the next test.
    for (wxDocument* doc : manager->GetDocumentsVector())
        doc->Modify(false);
    manager->CloseDocuments(true);
    delete m_frame;
    // What was posted to this frame and not yet delivered goes with it: the program has one frame
    // for its life, but the next test's frame must not receive this test's events.
    DiscardFrameEvents();
}

ocPanoramaDoc* NewProject()
{
    ocApplication& application = Application();
    // The result is null when the manager returns no document or one of another type.
    return dynamic_cast<ocPanoramaDoc*>(application.m_docManager->CreateDocument(wxString(), wxDOC_NEW));
}

std::vector<ocImage*> ImportHill(ocPanoramaDoc* doc)
{
    std::vector<ocImage*> photos;
    for (const char* name : {"hill/1Hill.JPG", "hill/2Hill.JPG", "hill/3Hill.JPG"})
    {
        ocImage* photo = new ocImage;
        photo->m_Document = doc;
        photo->m_Type = wxS("imported");
        EXPECT_TRUE(photo->OpenFile(wxString::FromUTF8(DataPath(name)), false)) << name;
        doc->AddImageToList(photo, &doc->m_ImportedImages);
        doc->HighlightImage(photo, true);
        photos.push_back(photo);
    }
    return photos;
}

void Idle()
{
    // Waiting events are handled first, so that the single idle pass sees their results.
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

void AddCatalog(const std::string& language, const std::map<std::string, std::string>& translations)
{
    const std::string root = MakeTempDir("catalog-" + language);
    const std::string folder = root + "/" + language;
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the file before msgfmt reads it; otherwise buffered text might
        // still be missing.
        std::ofstream po(folder + "/oculith.po");
        po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (const auto& t : translations)
            po << "msgid " << Quoted(t.first) << "\nmsgstr " << Quoted(t.second) << "\n\n";
    }
    ASSERT_EQ(Run({"msgfmt", "-o", folder + "/oculith.mo", folder + "/oculith.po"}), 0);
    // The prefix is the root rather than the language folder, because the loader appends the
    // language name itself. A failed msgfmt returns before this.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(root);
}
}  // namespace octest
