// The start-up sequence: the core of the right version, the splash, the document manager, the
// main window where it was last time, and the settings the core takes from the program. Every
// step leaves a marker in the runtime trace, so a start-up that stops can be located.
#include "startup/ocApplication.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "options/ocOptions.h"
#include "startup/AppResources.h"
#include "startup/ocCommandLine.h"
#include "startup/ocDocManager.h"
#include "startup/ocEula.h"
#include "startup/ocPaintNow.h"
#include "startup/ocSplash.h"
#include "startup/ocUiProbe.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "services/Cor_Catalog.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/Cor_Trace.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int kTraceStartup = 1;
const wxString kMainWindow = "Settings/Main window";
const wxSize kDefaultFrameSize(800, 600);
// The least part of a stored window that must lie on a display for the window to go back there.
const int kMinimumVisible = 20;
const unsigned long kSplashMilliseconds = 3000;
// How long the main window may take to come to the screen before the start-up goes on.
const int kPaintMilliseconds = 2000;
// How long a toolbar tool is held before its drop-down menu opens.
const int kDropDownDelay = 500;

// The labels are plain text that names a place in the start-up, and the last one in the trace
// shows how far it came. They are neither consecutive nor all written on every run: "11.1.1"
// appears only when the licence prompt is due.
void Marker(const char* label)
{
    Cor_Trace(kTraceStartup, label);
}

void Warn(const wxString& text)
{
    app->MessageBox(text, wxOK | wxICON_EXCLAMATION, 0);
}
}  // namespace

// Compared as text with strCoreVersion, so "5.2.0" or "5.20" would not match "5.2".
const wxString ocApplication::RequiredCoreVersion = "5.2";

// Cuts the text between the first '.' and the last '}' out of the identity string: "{ab.7.1}" has
// them at 3 and 7 and gives "7.1". Without either mark, or with the brace before the dot, the
// result is empty.
wxString ocApplication::BuildText()
{
    // The 8-bit conversion maps each byte to one character, so it cannot fail on bytes that are
    // not valid in the current encoding.
    const wxString identity = wxString::From8BitData(Oculith_BuildString);
    const size_t first = identity.find('.');
    const size_t last = identity.rfind('}');
    if (first == wxString::npos || last == wxString::npos || last <= first)
        return wxString();
    return identity.substr(first + 1, last - first - 1);
}

bool ocApplication::CheckCoreVersion()
{
    if (strCoreVersion == RequiredCoreVersion)
        return true;
    MessageBox(Cor_Message(_("Can't start the application because OCCore.dll version %1 doesn't match the "
                             "application version %2.\n\nCurrent versions of both are at www.oculith.example."),
                           strCoreVersion, RequiredCoreVersion),
               wxOK | wxICON_ERROR, 0);
    return false;
}

// The order of the steps matters: the document manager exists before the frame that is built on
// it, the frame before the windows that are its children, and the settings are read before the
// steps that test or switch off automatic recovery.
bool ocApplication::OnInit()
{
    Cor_TraceStart();
    Marker("1");
    // A core of another version ends the process here with status 1, before the base class is
    // initialised.
    if (!CheckCoreVersion())
        exit(1);
    if (!ocApp::OnInit(BuildText()))
        return false;
    InstallCrashLog();
    ocUiProbe::StartIfRequested();

    m_initializing = true;
    Marker("2");
    Marker("3");
    // ShowSplash returns the window already hidden; it is kept until the end of this method and
    // destroyed there.
    ocSplash* splash = ShowSplash();
    Marker("4");
    Marker("5");

    CreateDocumentManager();
    Marker("6");
    SetPanZoomHotkeys();
    Marker("7");

    Marker("8");
    CreateMainFrame();
    Marker("9");
    CreatePopupMenus();
    Marker("10");
    CreateTimingWindow();
    Marker("11");
    HelpInitialize(m_language);
    Marker("11.1");
    // The answer is looked up in a section named after m_majorVersion, so a different value there
    // brings the prompt up again.
    if (!GetProfileBool(m_majorVersion, "eula accepted", false))
    {
        Marker("11.1.1");
        // Not accepting is no error: the program ends quietly.
        if (!ocEula::Prompt())
            exit(0);
        Marker("11.1.2");
    }
    Marker("11.2");
    AskLanguage();
    Marker("11.3");
    // Marker "12" is written only when ScheduledUpdateCheck returns false; its absence from a
    // trace does not mean that the start-up stopped here.
    if (!ScheduledUpdateCheck())
        Marker("12");
    CheckCharacterSet(nullptr);
    Marker("13");
    Marker("14");

    m_CaptureBusy = false;
    // This has to come before the two folder checks and OfferRecovery: it sets m_autoRecovery from
    // the settings, and the checks may clear it. Read later, the setting would switch recovery on
    // again in spite of a folder that cannot be used.
    ReadCoreSettings();
    ProbeTemporaryFolder();
    Marker("15");
    CheckRecoveryFolder();
    Marker("16");
    // Recovery comes before the first document, because OpenFirstDocument makes an empty project
    // only when the frame has none. The other way round, a recovered project would replace the
    // empty one just made, as one document is open at a time.
    OfferRecovery();
    OpenFirstDocument();
    // Named as a file manager names them: the bytes of each name, whatever its encoding.
    const wxArrayString arguments = argv.GetArguments();
    wxArrayString named;
    // Argument 0 is the program itself, so the files start at 1.
    for (size_t i = 1; i < arguments.size(); ++i)
        named.Add(ocCommandLine::FileName(arguments[i]));
    OpenCommandLineFiles(named);
    Marker("18");
    OfferCrashReports();
    Marker("19");

    m_initializing = false;
    Marker("99");
    // Destroy, not delete, is how wxWidgets disposes of a top-level window: it may put the
    // deletion off until pending events are handled.
    splash->Destroy();
    return true;
}

// The time spent building the window counts towards the three seconds: if that took 400 ms, the
// sleep is 2600 ms. The caller gets the hidden window and must destroy it.
ocSplash* ocApplication::ShowSplash()
{
    m_SplashImage = ocSplash::LoadImage(m_resourceFolder + "splash.rle");
    const auto shown = std::chrono::steady_clock::now();
    ocSplash* splash = new ocSplash(nullptr);
    // The start-up holds the main thread on purpose: the picture stays for its three seconds,
    // counted from the time it was shown, without anything else happening.
    const auto painting =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown).count();
    // Besides skipping a needless sleep, the test keeps the unsigned subtraction below from
    // wrapping round to a huge wait when painting took longer than the limit.
    if (painting < long(kSplashMilliseconds))
        wxMilliSleep(kSplashMilliseconds - static_cast<unsigned long>(painting));
    splash->Hide();
    return splash;
}

void ocApplication::CreateDocumentManager()
{
    // One document at a time: opening or creating another closes the open one.
    ocDocManager* manager = new ocDocManager;
    m_docManager = manager;
    manager->SetMaxDocsOpen(1);
    const wxString document = "Oculith Document";
    const wxString view = "Oculith View";
    // The template pointers are kept in members because ArrangeTemplates detaches and attaches
    // these same four objects again and again. Two of them share a description and differ in their
    // filter: only the first also takes "*.zip".
    m_ProjectTemplate = manager->MakeTemplate(_("Oculith projects"), "*.ocp;*.zip", "ocp");
    m_FolderTemplate = manager->MakeTemplate(_("Oculith projects"), "*.ocp", "ocp");
    m_CompatibilityTemplate = manager->MakeTemplate(_("V1.6 compatibility"), "*.ocp;*.zip;*.cor", "cor");
    m_ArchiveTemplate = manager->MakeTemplate(_("Oculith Project Archives"), "*.zip", "zip");
    ArrangeTemplatesForOpen();
}

// Each flag says whether that template shall be in the manager's list afterwards. The whole list
// is set anew on each call, so the result does not depend on the arrangement before it.
void ocApplication::ArrangeTemplates(bool project, bool folder, bool compatibility, bool archive)
{
    // `associated` points at the member flag of the template, so the loops keep flag and list in
    // step.
    struct Slot
    {
        wxDocTemplate* templ;
        bool* associated;
        bool wanted;
    };
    const Slot slots[] = {
        {m_ProjectTemplate, &m_ProjectTemplateAssociated, project},
        {m_FolderTemplate, &m_FolderTemplateAssociated, folder},
        {m_CompatibilityTemplate, &m_CompatibilityTemplateAssociated, compatibility},
        {m_ArchiveTemplate, &m_ArchiveTemplateAssociated, archive},
    };
    // Detaching every template first keeps the list in the order the templates were made, which
    // is the order of the file dialogs' filters.
    for (const Slot& slot : slots)
    {
        m_docManager->DisassociateTemplate(slot.templ);
        *slot.associated = false;
    }
    for (const Slot& slot : slots)
        if (slot.wanted)
        {
            m_docManager->AssociateTemplate(slot.templ);
            *slot.associated = true;
        }
}

// Opening offers projects, zipped or not, and the "*.cor" files of the compatibility template; the
// other two stay out, since their patterns are already covered by the project filter.
void ocApplication::ArrangeTemplatesForOpen()
{
    ArrangeTemplates(true, false, true, false);
}

// Saving offers "*.ocp" alone.
void ocApplication::ArrangeTemplatesForSave()
{
    ArrangeTemplates(false, true, false, false);
}

// For an archive "*.zip" joins the "*.ocp" filter of saving, and comes after it.
void ocApplication::ArrangeTemplatesForArchive()
{
    ArrangeTemplates(false, true, false, true);
}

// Example on a display of 1920 x 1080 at 0,0: a stored 600 x 400 window at 1500,100 shows 420
// columns, so it is accepted. The minimum widens it to 800 x 600, its right edge would be at 2300,
// and it moves left to 1120,100.
wxRect ocApplication::RestoredFrameRect(const wxRect& stored, const wxRect& display, bool enforceMinimum,
                                        bool enforceVisible)
{
    const wxRect defaults(wxDefaultPosition, kDefaultFrameSize);
    if (stored.width <= 0 || stored.height <= 0)
        return defaults;
    // Rectangles that do not meet give an empty intersection, so a window stored on a display that
    // is gone falls under the limit and gets the defaults.
    const wxRect common = stored.Intersect(display);
    if (common.width < kMinimumVisible || common.height < kMinimumVisible)
        return defaults;

    wxRect rect = stored;
    if (enforceMinimum)
    {
        // The size grows before the position is corrected, because the larger window may reach
        // over an edge that the stored one did not.
        rect.width = std::max(rect.width, kDefaultFrameSize.x);
        rect.height = std::max(rect.height, kDefaultFrameSize.y);
    }
    if (enforceVisible)
    {
        // GetRight is the last column inside the rectangle, 1919 for a width of 1920, hence the +
        // 1 for the edge.
        if (rect.x + rect.width > display.GetRight() + 1)
            rect.x = display.GetRight() + 1 - rect.width;
        // The left edge is settled last, so it wins for a window wider than the display: 2000 on
        // 1920 would first go to -80 and then back to 0. The same holds for the top.
        rect.x = std::max(rect.x, display.x);
        if (rect.y + rect.height > display.GetBottom() + 1)
            rect.y = display.GetBottom() + 1 - rect.height;
        rect.y = std::max(rect.y, display.y);
    }
    return rect;
}

// Values from the settings are limited before CreateMainFrame adds positions and sizes to get the
// edges.
wxRect ocApplication::FrameRectInRange(const wxRect& stored)
{
    using namespace ocSettingRange;
    return wxRect(kWindowPosition.Clamp(stored.x), kWindowPosition.Clamp(stored.y), kWindowSize.Clamp(stored.width),
                  kWindowSize.Clamp(stored.height));
}

ocFrame* ocApplication::CreateMainFrame()
{
    const int maximized = GetProfileInt(kMainWindow, "maximized", 0);
    const wxRect stored = FrameRectInRange(
        wxRect(GetProfileInt(kMainWindow, "left", -1), GetProfileInt(kMainWindow, "top", -1),
               GetProfileInt(kMainWindow, "width", -1), GetProfileInt(kMainWindow, "height", -1)));
    // ocRect takes left, right, top, bottom, while wxRect takes a position and a size; the next
    // line converts back.
    const ocRect screen = GetScreenRect(ocRect(stored.x, stored.x + stored.width, stored.y, stored.y + stored.height));
    const wxRect display(screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top);
    const wxRect rect = RestoredFrameRect(stored, display, GetProfileBool(kMainWindow, "enforce minimum size", true),
                                          GetProfileBool(kMainWindow, "enforce entirely visible", true));

    ocFrame* frame = new ocFrame(static_cast<wxDocManager*>(m_docManager), nullptr, wxID_ANY, _("The Oculith"),
                                 rect.GetPosition(), rect.GetSize(), wxDEFAULT_FRAME_STYLE, "frame");
    m_mainFrame = frame;
    // The defaults are recognised by their value: position -1,-1 and 800 x 600. In that case, or
    // when the window is maximized, m_RestoredSize is not set here.
    frame->m_DefaultGeometry = rect == wxRect(wxDefaultPosition, kDefaultFrameSize);
    if (maximized)
        frame->Maximize();
    else if (!frame->m_DefaultGeometry)
        frame->m_RestoredSize = rect.GetSize();
    SetTopWindow(frame);
    frame->DockContentPane();
    frame->Show();
    SetTopWindow(frame);
    // The start-up goes on holding the main thread for a while; the window would stand black.
    ocPaintNow(frame, kPaintMilliseconds);

    // What is stored is the corrected rectangle, not the one read. The maximized state is left
    // untouched here.
    WriteProfileInt(kMainWindow, "left", rect.x);
    WriteProfileInt(kMainWindow, "top", rect.y);
    WriteProfileInt(kMainWindow, "width", rect.width);
    WriteProfileInt(kMainWindow, "height", rect.height);
    return frame;
}

void ocApplication::CreatePopupMenus()
{
    m_adviceMenu = AppResources::CreateAdviceMenu();
    m_imageMenu = AppResources::CreateImageMenu();
    m_stitchMenu = AppResources::CreateStitchMenu();
    m_thumbImageMenu = AppResources::CreateThumbImageMenu();
    m_RotateImportedMenu = AppResources::CreateRotateImportedMenu();
    // The same menu object serves as the member and as the tool's drop-down; the tool opens it
    // after being held for kDropDownDelay.
    ocToolBar::DefineMenu(ocID_IMPORT_IMAGES, m_RotateImportedMenu, kDropDownDelay);
    m_RestartWizardMenu = AppResources::CreateRestartWizardMenu();
    ocToolBar::DefineMenu(ocID_RESTART_WIZARD, m_RestartWizardMenu, kDropDownDelay);
}

void ocApplication::CreateTimingWindow()
{
    // A window that cannot be created is deleted and the start-up goes on without it; otherwise
    // the main frame is its parent.
    ocTiming* timing = new ocTiming(m_mainFrame);
    if (!timing->Create(m_mainFrame, ocTiming::ID_TIMING, _("Timing"), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE))
    {
        wxLogDebug("Failed to create timing tool");
        delete timing;
    }
}

void ocApplication::AskLanguage()
{
    if (GetProfileString("Settings/Languages", "language", wxString()).empty())
    {
        Marker("11.2.1");
        // The first run lets the user pick a language before anything else is said; the
        // dialog opens on its language page.
        {
            ocOptions options(nullptr);
            options.ShowModal();
        }
        // Read again because the dialog may have stored a choice. If it did not, "en_US" is
        // written, so the next start does not count as a first run.
        const wxString language = GetProfileString("Settings/Languages", "language", wxString());
        Cor_Trace(kTraceStartup, "11.2.3", L"%s", static_cast<const wchar_t*>(language.wc_str()));
        if (language.empty())
            WriteProfileString("Settings/Languages", "language", "en_US");
    }
    // The core started without them, in English where the chosen language had none whole.
    for (const wxString& damaged : Cor_TakeDamagedCatalogs())
        Warn(Cor_Message(_("The language catalog %1 is damaged, so it is not used."), damaged));
    Marker("11.2.4");
}

void ocApplication::ReadCoreSettings()
{
    m_soundEnabled = GetProfileBool("Settings/Sounds", "play completion sound", true);
    // The delay is clamped to its range, so an edited or damaged setting cannot bring in a value
    // outside it.
    m_soundDelay = ocSettingRange::kSoundDelay.Clamp(GetProfileInt("Settings/Sounds", "after seconds", 30));
    m_soundFile = GetProfileString("Settings/Sounds", "sound file", wxString());
    m_autoBlendOverlap = GetProfileBool("Settings/Blending", "automatic", true);
    m_autoRecovery = GetProfileBool("Settings/Automatic recovery", "enabled", true);
}

// Finds the temporary folder by asking for a temporary file name and keeping only its folder part.
// The name carries m_tempPrefix, by which RecoveryCandidates also looks for copies.
void ocApplication::ProbeTemporaryFolder()
{
    const wxString probe = Cor_TempNam(L"", m_tempPrefix.wc_str());
    wxString folder;
    if (!probe.empty())
        Cor_SplitPath(probe, &folder, nullptr, nullptr);
    if (!folder.empty())
    {
        m_tempFolder = folder;
        // The probe served only to learn the folder, so a file of that name is not left behind.
        if (wxFileExists(probe))
            wxRemoveFile(probe);
        return;
    }
    // Without a temporary folder, recovery stays on if the user has set a folder of their own,
    // which CheckRecoveryFolder tests next.
    if (m_autoRecovery && GetProfileFolderName("Settings/Automatic recovery", "folder", wxString()).empty())
    {
        m_autoRecovery = false;
        Warn(Cor_Message(_("Unable to locate the system temp folder. Automatic recovery will be disabled.")));
    }
}

void ocApplication::CheckRecoveryFolder()
{
    // An empty setting means that no folder was chosen, so there is nothing to test here.
    const wxString folder = GetProfileFolderName("Settings/Automatic recovery", "folder", wxString());
    if (!m_autoRecovery || folder.empty())
        return;
    struct stat st;
    const wxString bare = folder.EndsWith(wxFileName::GetPathSeparator()) ? folder.substr(0, folder.length() - 1)
                                                                          : folder;
    // Holds the message of the first test that fails, with its %1 still open until it is shown;
    // empty means the folder passed. stat follows links, so a link to a folder counts as a folder.
    wxString problem;
    if (stat(bare.fn_str(), &st) != 0)
        problem = _("The folder specified for automatic recovery\n   %1\ndoesn't exist. Automatic recovery will be "
                    "disabled.");
    else if (!S_ISDIR(st.st_mode))
        problem = _("The name specified for automatic recovery\n  %1\nis not a folder. Automatic recovery will be "
                    "disabled.");
    // What this user may do decides, not the owner's bits: the copies are written as this user.
    else if (access(bare.fn_str(), W_OK | X_OK) != 0)
        problem = _("The folder specified for automatic recovery\n  %1\nis read-only. Automatic recovery will be "
                    "disabled.");
    if (problem.empty())
        return;
    // Recovery goes off in memory only. The stored setting stays on, so the next start tests the
    // folder again.
    m_autoRecovery = false;
    MessageBox(Cor_Message(problem, folder), wxOK, 0);
}

void ocApplication::OpenFirstDocument()
{
    ocFrame* frame = GetFrame();
    // A project that recovery has already opened is kept; only a frame without a document gets a
    // new one.
    if (frame && !frame->m_Doc && m_docManager)
        m_docManager->CreateDocument(wxString(), wxDOC_NEW);
    if (frame)
        frame->StartWizardIfWanted();
}

void ocApplication::OpenCommandLineFiles(const wxArrayString& paths)
{
    ocFrame* frame = GetFrame();
    if (!frame || paths.empty())
        return;
    // The project remembers where its files are, not where the program was started.
    wxArrayString absolute;
    for (const wxString& path : paths)
    {
        // Relative names are resolved against the current working directory: "a.ocp" started from
        // /work becomes "/work/a.ocp".
        wxFileName name(path);
        name.MakeAbsolute();
        absolute.Add(name.GetFullPath());
    }
    // From here the files take the same path as files dropped on the window, with 0,0 as the drop
    // position.
    frame->DoDropFiles(0, 0, absolute);
}
