// The program's application object: the one ocApp of the process. It runs the start-up sequence,
// owns the document manager's templates and the popup menus, filters every event of the program,
// and answers the core's call-backs.
#pragma once

#include "document/ocRecoveryLock.h"
#include "services/CoreGlobals.h"
#include "services/ocApp.h"
#include "startup/ocSoftwareUpdate.h"

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <memory>
#include <mutex>
#include <optional>

class wxDocTemplate;
class wxDocument;
class ocDocManager;
class ocFileDialog;
class ocFrame;
class ocPanoramaDoc;
class ocSplash;
class ocEvent;
struct ocRLE;
class ocImage;
class wxWindow;

class ocApplication;

// The application as a thread that outlives start-up may reach it: null once it has ended.
struct ocUpdateCheckOwner
{
    std::mutex mutex;
    ocApplication* application = nullptr;
};

// The program's build identity, in the form of the core's OCCore_BuildString.
extern "C" const char* const Oculith_BuildString;

class ocApplication : public ocApp
{
    wxDECLARE_EVENT_TABLE();

public:
    ocApplication();
    ~ocApplication() override;

    // The start-up sequence; false ends the program.
    bool OnInit() override;
    int FilterEvent(wxEvent& event) override;

    // Opens the help page of a help id (-1: the contents) in the installed help or on the web.
    void Help(int id) override;
    // The topic the help topic maps give an id (the last of several), or empty.
    wxString HelpTopic(int id) const;
    bool DocumentCantOpenImage(ocPanoramaDoc* doc, ocImage* image, wxString path, bool offerLocate,
                               bool abandon) override;
    void ProcessingComplete() override;
    // The frame's colour tool, bound to the document, takes the correction the document settled on.
    void DocumentColorFinal(ocPanoramaDoc* doc) override;
    // A change of a shown project measures the histogram again.
    void DocumentModified(ocPanoramaDoc* doc) override;
    // The main frame's current panorama window; null without a main frame.
    wxWindow* GetPanoramaWindow() override;
    // The overlap window of the window's frame shows the pair's exposure again while it works on it.
    void ResetExposureRatio(ocWindow* window) override;

    // The part of the current image the main panorama window shows, in its client coordinates;
    // empty without a frame, a panorama window or an image.
    ocRect GetPanoramaRect() override;
    // Where a dialog with the screen rectangle `dialog` goes so that it hides little of that image.
    wxPoint UncoverImage(ocRect dialog) override;
    // The image of `width` x `height` pixels drawn at `scale` and scrolled by `scroll`, clipped to
    // the window's client rectangle.
    static ocRect VisibleImageRect(const ocRect& client, ocPoint scroll, double scale, int width, int height);
    // The corner for `dialog` beside the visible image `image` (both on screen) on the display
    // `screen`; only the horizontal position changes.
    static wxPoint PlaceBeside(const ocRect& dialog, const ocRect& image, const ocRect& screen);

    // Sends the update request and returns the reply; empty when no connection could be made,
    // an "[error]" line when the reply was larger or slower than any service's. The request runs
    // beside the program, as the scheduled check does, while the progress display shows with
    // Cancel and the windows keep repainting; nothing when the user cancelled.
    virtual std::optional<wxString> SoftwareUpdateCheck();
    // Records the date of a check whose reply carries a marker; returns the reply.
    wxString RecordUpdateReply(const wxString& reply);
    // The scheduled silent check runs beside the program and reports on the main thread when its
    // reply has come: the dialog unless the program is up to date, or the user has checked since
    // it started (`userChecks` counts the user's checks made before it).
    void StartSilentUpdateCheck();
    void SilentUpdateCheckDone(const wxString& reply, unsigned userChecks);
    bool UpdateCheckPending() const { return m_UpdateCheckPending; }
    // The version and the edition text, such as "5.2.2760 Linux Edition".
    virtual wxString SoftwareVersion();
    // The request's fields: the edition ("linux", "linux_batch" beside the batch program) and the
    // operating system's version "major.minor.third".
    static wxString EditionToken();
    static wxString SystemVersion();
    // The request address made from the "checkforupdate url" template.
    wxString UpdateRequestAddress();
    // The start-up's update step: instructions at first, then a silent weekly check or a reminder.
    // True when it showed the update dialog.
    bool ScheduledUpdateCheck();
    // Shows the update dialog after resetting the interval to a week; after OK stores the
    // choices and, for the instructions or a reminder with "check now", checks and shows the outcome.
    void RunUpdateDialog(UpdateOption mode, const wxString& reply);

    // The recovery copies (files and project folders) directly in `folder`.
    wxArrayString RecoveryCandidates(const wxString& folder) const;
    // Offers each recovery copy no running copy of the program holds for recovery or deletion;
    // nothing while recovery is off. What is no copy of the program's, or whose lock cannot be
    // taken, is left as it is and listed in one message.
    void OfferRecovery();
    // Opens a recovery copy as the project it was made from, keeping the project open folder; the
    // document takes over the copy's lock. False when the copy was no longer the program's when
    // the document came to adopt it.
    bool RecoverProject(const wxString& path, ocRecoveryLock lock);

    // Opens a project without asking; null when none was made.
    virtual wxDocument* OpenDocumentFile(wxString path);
    // Opens each path as a project, in order: wxID_CANCEL as soon as one gives no document (the
    // later paths are not tried), else wxID_OK.
    virtual int DoOpenFiles(const wxArrayString& paths);
    // The reusable dialog in which the user locates a missing image file.
    virtual ocFileDialog* GetAlternateFileDialog(wxString folder, wxString name);
    // Switches to a language ("" is "en_US"); the windows follow when the event loop next runs.
    virtual void SetLanguage(wxString language, wxWindow* window);
    // Warns when the current language's characters cannot be shown.
    virtual void CheckCharacterSet(wxWindow* window);
    // Reads the drag and zoom hotkeys from the translated labels of the mouse-mode commands.
    virtual void SetPanZoomHotkeys();
    // The hotkeys of a drag-mode and a zoom-mode label: the letter after the tab, and for zooming
    // out a second letter after commas or blanks; -1 for none.
    static void HotkeysFromLabels(const wxString& drag, const wxString& zoom, int* dragKey, int* zoomInKey,
                                  int* zoomOutKey);

    // Start-up steps, in the order of the sequence.
    // The core's version text the program was built for.
    static const wxString RequiredCoreVersion;
    // The build text handed to the core: the build identity without its product word and braces.
    static wxString BuildText();
    // False, after telling the user, when the core is of another version.
    bool CheckCoreVersion();
    // Shows the splash for its three seconds and hides it; the caller destroys it.
    ocSplash* ShowSplash();
    void CreateDocumentManager();
    // The main window's rectangle from its stored rectangle and the display that holds most of
    // it; the default position (-1, -1) and size 800 x 600 when the stored one is unusable.
    static wxRect RestoredFrameRect(const wxRect& stored, const wxRect& display, bool enforceMinimum,
                                    bool enforceVisible);
    // A rectangle read from the settings file, brought into the range a window can take.
    static wxRect FrameRectInRange(const wxRect& stored);
    ocFrame* CreateMainFrame();
    void CreatePopupMenus();
    void CreateTimingWindow();
    void AskLanguage();
    void ReadCoreSettings();
    void ProbeTemporaryFolder();
    void CheckRecoveryFolder();
    void OpenFirstDocument();
    // Files named on the command line arrive as files dropped on the main window do: projects are
    // opened, images imported into the open project.
    void OpenCommandLineFiles(const wxArrayString& paths);

    // Document templates: put the manager in the arrangement in which its open dialog offers the
    // project and compatibility templates, or in which only the project-folder template saves.
    void ArrangeTemplatesForOpen();
    void ArrangeTemplatesForSave();
    // The arrangement in which the save dialog offers project archives besides project folders.
    void ArrangeTemplatesForArchive();
    // The popup menus in the current language.
    void LoadPopupMenuStrings();
    // The main frame, or null.
    ocFrame* GetFrame() const;
    // The process's application object as the program's own class; null when another class made it.
    static ocApplication* Get();
    // The user is at the mouse or the keyboard: a mouse button is held, or a button or a key went
    // down or up, the wheel turned, the pointer moved or a window took the keyboard a moment ago, or
    // a button or a key went down or up, or a window got the keyboard, and the window system holds
    // it for the program.
    // A window that comes up on its own waits for this to end.
    static bool UserAtWork();
    // Whether an event is the user's input to a window: a mouse button or a key pressed or
    // released, or the wheel turned; moving the pointer is not.
    static bool IsUserInput(wxEventType type);

    // Screen capture: the capture key's timer photographs the window under the pointer.
    void CaptureScreen(wxTimerEvent& event);
    // The window a capture at `window` shows: the main frame, a floating pane's frame or one of
    // the program's dialogs holding it; null for the whole screen.
    wxWindow* CaptureTarget(wxWindow* window) const;
    // The target rectangle of a screen image grown over the window's surroundings (its shadow)
    // up to lines of one colour; a target wholly off the image stays as it is.
    static wxRect CaptureShadow(ocImage* screen, const wxRect& target);
    // Loads the screen image `png`, cuts out `target` (empty: the whole screen), grown over the
    // shadow when the Alt key was held, and offers the cut for saving.
    void OfferCapture(ocFrame* frame, const wxString& png, wxPoint pointer, wxRect target);
    // The save-image dialog on a capture: the export as chosen, or after a cancel with the
    // support keys held, the offer to send it.
    void SaveCapture(ocFrame* frame, ocImage* image);
    // Writes the capture as a JPEG copy and sends it to support when the user agrees.
    void SendCapture(ocPanoramaDoc* doc, ocImage* image);

    // Crash logs: a fatal signal appends a backtrace to "Oculith.crash.log" in the user's crash
    // folder; the start-up offers the logs written since the program was installed.
    static void InstallCrashLog();
    // The crash logs not older than the program and its licence file: the "Oculith*.crash" files,
    // else "Oculith.crash.log".
    wxArrayString CrashReports() const;
    // Asks for each log whether to send it to support, delete it or leave it; nothing unless the
    // support service takes crash reports.
    void OfferCrashReports();

    void OnHelpContents(wxCommandEvent& event);
    void OnFileNewWizard(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnLanguageChange(ocEvent& event);

    // The hotkeys (key codes, -1 for none) and whether each is held.
    static int vkDrag;
    static int vkZoomIn;
    static int vkZoomOut;
    static bool fDrag;
    static bool fZoomIn;
    static bool fZoomOut;

    wxMenu* m_RotateImportedMenu;
    wxMenu* m_RestartWizardMenu;
    ocRLE* m_SplashImage;
    wxDocTemplate* m_ProjectTemplate;
    bool m_ProjectTemplateAssociated;
    wxDocTemplate* m_FolderTemplate;
    bool m_FolderTemplateAssociated;
    wxDocTemplate* m_CompatibilityTemplate;
    bool m_CompatibilityTemplateAssociated;
    wxDocTemplate* m_ArchiveTemplate;
    bool m_ArchiveTemplateAssociated;
    ocFileDialog* m_AlternateFileDialog;
    wxTimer m_CaptureTimer;
    bool m_CaptureBusy;
    bool m_CaptureOption;
    std::shared_ptr<ocUpdateCheckOwner> m_UpdateCheckOwner;
    bool m_UpdateCheckPending;
    // The checks the user has asked for in this run.
    unsigned m_UserUpdateChecks;

private:
    // Associates the templates whose flag is set, in the order of their creation, and detaches
    // the others.
    void ArrangeTemplates(bool project, bool folder, bool compatibility, bool archive);
    int FilterKey(wxKeyEvent& key);
    bool TraceKey(wxKeyEvent& key, bool down);
    void TrackHotkeys(wxKeyEvent& key, bool down);
    int FilterTextEnter(wxEvent& event);
    int FilterLostFocus(wxFocusEvent& event);
};
