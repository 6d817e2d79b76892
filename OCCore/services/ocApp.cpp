/*
 * Holds the application object's lifetime, its answers to desktop requests, the dialog registry,
 * and the lookup of screens and of the program's own folders. The constructor publishes the object
 * in `app`, and the destructor takes it back. Open dialogs are recorded in the static AllDialogs,
 * created on first use, which the destructor consults to learn which windows still exist.
 * GetScreenRect gathers the displays and leaves the choice to ScreenRectAmong, which touches no
 * real screen. Several callbacks are neutral defaults for a derived application to replace.
 */
#include "services/ocApp.h"
#include "services/Cor_Text.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocProgress.h"
#include "image/ocImage.h"
#include "services/ocExtensionInfo.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocImport.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/module.h>
#include <wx/print.h>
#include <wx/toplevel.h>

#include <memory>
#include <vector>

#include <climits>
#include <unistd.h>

WX_DEFINE_LIST(ListOfDialogs);
WX_DEFINE_LIST(ListOfProgressState);

ocApp* app = nullptr;
ListOfDialogs* ocApp::AllDialogs = nullptr;
wxColourData ocApp::ColourData;

wxIMPLEMENT_CLASS(ocApp, wxApp);

ocApp::ocApp()
    : m_initializing(true),
      m_locale(nullptr),
      m_adviceMenu(nullptr),
      m_imageMenu(nullptr),
      m_stitchMenu(nullptr),
      m_thumbImageMenu(nullptr),
      m_v2Delete(false),
      m_v2Mdi(false),
      m_v4NoFolderProjects(false),
      m_v4ProjectFormat(false),
      m_v4ApplyColorThreshold(0),
      m_autoBlendOverlap(true),
      m_processors(1),
      m_threads(1),
      m_displayIntent(0),
      m_transientSettings(100),
      m_autoRecovery(false),
      m_outOfMemory(false),
      m_interactive(true),
      m_soundEnabled(false),
      m_soundDelay(0),
      m_docManager(nullptr),
      m_mainFrame(nullptr),
      m_progress(nullptr),
      m_progressOption(ProgressCannotCancel),
      m_cancelOption(ProgressCannotCancel),
      m_progressSteps(100),
      m_updateInterval(500),
      m_silent(false),
      m_progressNesting(0),
      m_widestDialog(0),
      m_gaugePosition(0),
      m_lastUpdate(static_cast<time_t>(0)),
      m_bellOn(false),
      m_bellClicked(false),
      m_paintInProgress(true)
{
    // Both lists own their elements: erasing a node also deletes the progress level or event it
    // holds.
    m_progressStates.DeleteContents(true);
    m_frameEvents.DeleteContents(true);
    app = this;
}

ocApp::~ocApp()
{
    // The registry is searched by address, so a progress dialog that is already gone is never
    // dereferenced.
    if (m_progress && AllDialogs && AllDialogs->Find(m_progress))
        m_progress->Destroy();
    m_progress = nullptr;

    FreeExtensions();
    FreeTemplates();

    delete m_locale;
    m_locale = nullptr;

    ocActivatedWindow::ApplicationCleanup();
    ocImage::ApplicationCleanup();

    // Each dialog's destructor takes itself out of the registry.
    while (AllDialogs && AllDialogs->GetFirst())
    {
        wxWindow* newest = AllDialogs->GetFirst()->GetData();
        delete newest;
        // The address is only compared here, the window being gone. A window that left itself
        // registered must be dropped, or the loop would delete it again.
        if (AllDialogs->Find(newest))
            AllDialogs->DeleteObject(newest);
    }
    delete AllDialogs;
    AllDialogs = nullptr;

    m_exportList.Clear();
    m_importList.Clear();

    ocNamedBitmap::Cleanup();
    // Language records point into this table, so no wxLanguageInfo pointer may be used after this.
    wxLocale::DestroyLanguagesDB();
    wxModule::CleanUpModules();
    // Set returns the previous store and, unlike Get, creates none, so this frees the settings and
    // leaves no store behind.
    delete wxConfigBase::Set(nullptr);

    if (app == this)
        app = nullptr;
}

// The vector holds plain pointers, so each record and its two filters are deleted by hand;
// clearing it makes a second call harmless.
void ocApp::FreeExtensions()
{
    for (ocExtensionInfo* info : m_extensions)
    {
        delete info->m_exporter;
        delete info->m_importer;
        delete info;
    }
    m_extensions.clear();
}

void ocApp::FreeTemplates()
{
    for (ExportTemplateInfo* info : m_webTemplates)
        delete info;
    m_webTemplates.clear();
    for (ExportTemplateInfo* info : m_indexTemplates)
        delete info;
    m_indexTemplates.clear();
}

bool ocApp::Initialize(int& argc, wxChar** argv)
{
    if (!wxApp::Initialize(argc, argv))
        return false;
    Cor_ReadFileNamesWhole();
    return true;
}

bool ocApp::OnInit()
{
    return wxApp::OnInit();
}

int ocApp::OnRun()
{
    return wxAppBase::OnRun();
}

// wxWidgets takes the exit code from OnRun and ignores this value; the clean-up is in the
// destructor.
int ocApp::OnExit()
{
    return 0;
}

void ocApp::MacOpenFile(const wxString& path)
{
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr))
        return;
    if (wxDocManager* manager = wxDocManager::GetDocumentManager())
        manager->CreateDocument(path, wxDOC_SILENT);
}

void ocApp::MacPrintFile(const wxString& path)
{
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr))
        return;
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    // A missing manager, document or view each ends as a null view, so one test covers them. The
    // document stays open after printing.
    wxDocument* doc = manager ? manager->CreateDocument(path, wxDOC_SILENT) : nullptr;
    wxView* view = doc ? doc->GetFirstView() : nullptr;
    if (!view)
        return;
    // Print does not take the printout over, so it is owned here; the `true` below shows the print
    // dialog first.
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    if (printout)
    {
        wxPrinter printer;
        printer.Print(view->GetFrame(), printout.get(), true);
    }
}

void ocApp::MacNewFile()
{
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr))
        return;
    if (wxDocManager* manager = wxDocManager::GetDocumentManager())
        manager->CreateNewDocument();
}

void ocApp::MacReopenApp()
{
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr))
        return;
    if (wxWindow* top = GetTopWindow())
    {
        if (wxTopLevelWindow* frame = dynamic_cast<wxTopLevelWindow*>(top))
            frame->Iconize(false);
        top->Show();
        top->Raise();
    }
}

void ocApp::Help(int)
{
}

void ocApp::DocumentColorFinal(ocPanoramaDoc*)
{
}

void ocApp::DocumentModified(ocPanoramaDoc*)
{
}

void ocApp::ResetExposureRatio(ocWindow*)
{
}

void ocApp::ProcessingComplete()
{
}

// Forgets the main frame before it dangles; the closing of another frame changes nothing.
void ocApp::DestroyingFrame(wxDocParentFrame* frame)
{
    if (frame == m_mainFrame)
        m_mainFrame = nullptr;
}

wxWindow* ocApp::GetPanoramaWindow()
{
    return nullptr;
}

ocRect ocApp::GetPanoramaRect()
{
    return ocRect();
}

wxPoint ocApp::UncoverImage(ocRect rect)
{
    return wxPoint(rect.left, rect.top);
}

void ocApp::HelpVerify()
{
}

// Adding a window twice keeps its first place and returns that node. Insert puts new ones at the
// front, which gives the newest-first order.
wxListOfDialogsNode* ocApp::AllDialogsAdd(wxWindow* window)
{
    if (!AllDialogs)
        AllDialogs = new ListOfDialogs;
    if (wxListOfDialogsNode* existing = AllDialogs->Find(window))
        return existing;
    return AllDialogs->Insert(window);
}

// Removes the node and leaves the window alive; false when the window, or the registry itself, is
// not there.
bool ocApp::AllDialogsRemove(wxWindow* window)
{
    return AllDialogs && AllDialogs->DeleteObject(window);
}

wxListOfDialogsNode* ocApp::AllDialogsGetFirst()
{
    return AllDialogs ? AllDialogs->GetFirst() : nullptr;
}

// ocRect takes left, right, top, bottom, with right and bottom just past the edge: a 1280 by 1024
// display at (1920, 0) becomes (1920, 3200, 0, 1024).
static ocRect RectOf(const wxRect& r)
{
    return ocRect(r.x, r.x + r.width, r.y, r.y + r.height);
}

ocRect ocApp::GetScreenRect(ocRect rect)
{
    std::vector<ocRect> displays;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i)
        displays.push_back(RectOf(wxDisplay(i).GetGeometry()));
    // ScreenRectAmong reads element 0 unconditionally, so the list must not be empty even when no
    // display is counted.
    if (displays.empty())
        displays.push_back(RectOf(wxDisplay(0u).GetGeometry()));
    return ScreenRectAmong(rect, displays);
}

// Picks the display sharing the largest area. With displays 0 to 1920 and 1920 to 3840, a
// rectangle from 1800 to 2200, 100 high, shares 12000 and then 28000, so the second wins.
ocRect ocApp::ScreenRectAmong(const ocRect& rect, const std::vector<ocRect>& displays)
{
    // Ties go to the lower index, and a rectangle off every display to display 0.
    ocRect result = displays[0];
    long long best = 0;
    for (const ocRect& display : displays)
    {
        ocRect common;
        if (!common.IntersectRect(rect, display))
            continue;
        // Widening the first factor makes the product 64-bit; 50000 by 50000 would overflow a
        // 32-bit int.
        const long long area =
            static_cast<long long>(common.right - common.left) * (common.bottom - common.top);
        if (area > best)
        {
            result = display;
            best = area;
        }
    }
    return result;
}

wxString ocApp::ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;)
    {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return wxString();
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold only part of it. With 4096 bytes, a result of 4095 is accepted and 4096 is
        // retried with 8192.
        if (static_cast<size_t>(n) < buffer.size())
            return wxString(buffer.data(), *wxConvFileName, static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

void ocApp::SetProgramPaths()
{
    m_exePath = ExecutablePath();
    // Without /proc, the first argument made absolute is the best guess left.
    if (m_exePath.empty() && argc > 0)
        m_exePath = wxFileName(argv[0]).GetAbsolutePath();
    // The folder keeps its trailing separator, so names can be appended directly: /opt/bin/prog
    // gives /opt/bin/.
    m_exeFolder = wxFileName(m_exePath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    m_resourceFolder = m_exeFolder + OC_SHARE_SUBDIR;
}
