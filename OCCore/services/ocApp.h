// The core's application object: the hub through which the core and the program reach settings,
// progress, message boxes, the posted-event queue, the filter registries, extensions and help.
// The program derives its own application object from it and replaces the virtual callbacks.
#pragma once

#include "services/ocCoreApi.h"
#include "services/ExportImportList.h"
#include "services/ProgressState.h"
#include "services/ocException.h"
#include "decorations/ocRect.h"

#include <wx/app.h>
#include <wx/colourdata.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/hashmap.h>
#include <wx/list.h>
#include <wx/string.h>
#include <wx/vector.h>

#include <vector>

class wxLocale;
struct wxLanguageInfo;
class wxMenu;
class wxDocManager;
class wxDocParentFrame;
class ocProgress;
class ocPanoramaDoc;
class ocImage;
class ocWindow;
class ExportTemplateInfo;
struct ocExtensionInfo;

WX_DECLARE_STRING_HASH_MAP_WITH_DECL(wxString, MapStringToString, class OCCORE_API);
WX_DECLARE_LIST_WITH_DECL(wxWindow, ListOfDialogs, class OCCORE_API);

class OCCORE_API ocApp : public wxApp
{
    wxDECLARE_CLASS(ocApp);
    wxDECLARE_EVENT_TABLE();

public:
    ocApp();
    ~ocApp() override;

    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // Requests from the desktop (and files named on the command line): dropped silently while a
    // dialog shows unapplied changes, otherwise handled as the framework would on the Mac.
    virtual void MacOpenFile(const wxString& path);
    virtual void MacPrintFile(const wxString& path);
    virtual void MacNewFile();
    virtual void MacReopenApp();
    // Opens an "http:" or "https:" address in the browser, or an existing file with the desktop's
    // application for it, or the "file:" address of a page of the installed help (perhaps with its
    // section) in the browser; false when the address is none of these or nothing could open it.
    virtual bool OpenWebPage(wxString address);
    // Whether `path` is an existing file inside the installed help folder.
    bool IsInstalledHelpPage(const wxString& path) const;

    virtual void Help(int topic);
    // A project image could not be found; the core reports it, or throws when the load must stop.
    // True when the program found the file again (the image then names it).
    virtual bool DocumentCantOpenImage(ocPanoramaDoc* document, ocImage* image, wxString fileName,
                                       bool locate, bool abort);
    virtual void DocumentColorFinal(ocPanoramaDoc* doc);
    virtual void DocumentModified(ocPanoramaDoc* doc);
    virtual void ResetExposureRatio(ocWindow* window);

    // The progress stack: one level per running operation, shown on the one progress dialog.
    virtual void ShowProgress(double fraction, const wchar_t* text, ProgressOption option = 0,
                              wxString title = wxString(), wxString steps = wxString());
    virtual void UpdateProgress(double fraction, const wchar_t* text = nullptr);
    virtual void HideProgress();
    virtual void SilentProgress(bool silent);
    virtual ProgressOption Progress();
    virtual void CheckProgress();
    virtual void ResetProgress();
    virtual void CancelProgress();
    virtual void StartProgressStep(wxString name);
    virtual void ResetProgressStep(wxString name);
    virtual void CompleteProgressStep(wxString name);
    virtual bool Progressing();
    // Lets the windows repaint and the progress display take Cancel while the caller waits for
    // work on another thread: the event loop runs once, the other windows disabled, as it runs
    // for an update that moved the gauge. Does nothing while no progress is shown.
    void LetProgressRun();

    virtual bool GetProfileBool(wxString section, wxString key, bool def);
    virtual wxColour GetProfileColor(wxString section, wxString key, wxColour def);
    virtual double GetProfileFloat(wxString section, wxString key, double def);
    virtual wxString GetProfileFolderName(wxString section, wxString key, wxString def);
    virtual int GetProfileInt(wxString section, wxString key, int def);
    virtual wxString GetProfileString(wxString section, wxString key, wxString def);
    virtual void WriteProfileBool(wxString section, wxString key, bool value);
    virtual void WriteProfileColor(wxString section, wxString key, wxColour value);
    virtual void WriteProfileFloat(wxString section, wxString key, double value);
    virtual void WriteProfileFolderName(wxString section, wxString key, wxString value);
    virtual void WriteProfileInt(wxString section, wxString key, int value);
    virtual void WriteProfileString(wxString section, wxString key, wxString value);

    virtual bool EnablePaintInProgress(bool enable, wxObject* requester);

    virtual void ProcessingComplete();
    virtual void DestroyingFrame(wxDocParentFrame* frame);
    virtual wxWindow* GetPanoramaWindow();
    virtual ocRect GetPanoramaRect();
    virtual wxPoint UncoverImage(ocRect rect);
    // The core's start-up, given the program's build string; fatal conditions end the process.
    virtual bool OnInit(wxString buildString);
    // Chooses the help folder and web address for a language, localising the help when needed.
    virtual void HelpInitialize(wxString language);
    // Writes the localised copy of the English help and its search index; false on Cancel.
    virtual bool HelpLocalize(wxString englishFolder, wxString language);
    virtual void HelpVerify();

    // Loads the extension libraries ("*.so") of `folder`: their commands get ids from 3000 on and
    // kind 3 adds their file types; other libraries that name their build join m_components.
    // The start-up passes ExtensionFolder(); only safe files in a safe folder are opened.
    void LoadExtensions(const wxString& folder);
    // The program's own library folder, found from the running executable.
    static wxString ExtensionFolder();

    // The locale library's record for a language code, registering one when the library lacks
    // it; null only when not even "en_US" is known.
    static const wxLanguageInfo* FindLanguageInfo(wxString code);
    // The system locale name to set for a record that FindLanguageInfo returned.
    static wxString LanguageLocaleName(const wxLanguageInfo* info);
    // A locale for the language with that identifier: its catalogs are the language's, and the C
    // library's locale is the one LanguageLocaleName chose (the library's own choice when the
    // system refuses that name). The caller owns it and adds the program's catalog.
    static wxLocale* CreateLocale(int language);

    // The dialog registry, newest first; it never owns its windows.
    static wxListOfDialogsNode* AllDialogsAdd(wxWindow* window);
    static bool AllDialogsRemove(wxWindow* window);
    static wxListOfDialogsNode* AllDialogsGetFirst();

    ocRect GetScreenRect(ocRect rect);
    // The rectangle among `displays` (display 0 first, never empty) that holds most of `rect`.
    static ocRect ScreenRectAmong(const ocRect& rect, const std::vector<ocRect>& displays);

    // The running program's own file, so that a program started through PATH or a link still
    // finds its libraries and resources; empty when the system cannot tell.
    static wxString ExecutablePath();
    // Sets m_exePath, m_exeFolder and m_resourceFolder from that file.
    void SetProgramPaths();
    // Makes the user's configuration file the store behind every settings accessor.
    static void CreateConfigStore();

    // Shows `text` (already formatted) and returns the button pressed; without the interactive
    // flag the text goes to stderr and `answer`, or the safe answer for the style, is returned.
    int MessageBox(wxWindow* parent, wxString text, unsigned int style, int answer);
    int MessageBox(wxString text, unsigned int style, int answer);

    // Whether message boxes are shown (true) or written to the standard error stream.
    bool IsInteractive() const { return m_interactive; }
    void SetInteractive(bool interactive) { m_interactive = interactive; }
    bool IsOutOfMemory() const { return m_outOfMemory; }

    // The frame event queue: a copy of the event is delivered to the main frame at the next idle
    // pass; removing drops the queued events of one type and says how many there were.
    void PostEventToFrame(const wxEvent& event);
    int RemoveEventsPostedToFrame(int type);
    void OnIdle(wxIdleEvent& event);

    // Replace the progress stack's clock and dialog (tests); null restores the real ones.
    typedef wxDateTime (*ProgressClock)();
    typedef ocProgress* (*ProgressDialogFactory)(int range, wxWindow* parent, bool hasCancel);
    static void SetProgressClock(ProgressClock clock);
    static void SetProgressDialogFactory(ProgressDialogFactory factory);

    static ListOfDialogs* AllDialogs;
    static wxColourData ColourData;

    // Members, in the order the rest of the system expects them.
    bool m_initializing;
    wxString m_language;
    wxLocale* m_locale;
    wxString m_productName;
    wxString m_webSite;
    wxMenu* m_adviceMenu;
    wxMenu* m_imageMenu;
    wxMenu* m_stitchMenu;
    wxMenu* m_thumbImageMenu;
    wxString m_exePath;  // the program's own file (ExecutablePath), not its first argument
    wxString m_exeFolder;
    wxString m_resourceFolder;
    wxString m_projectFolder;
    wxString m_startProjectFolder;
    wxString m_importFolder;
    wxString m_saveImageFolder;
    bool m_v2Delete;
    bool m_v2Mdi;
    bool m_v4NoFolderProjects;
    bool m_v4ProjectFormat;
    int m_v4ApplyColorThreshold;
    bool m_autoBlendOverlap;
    int m_processors;
    int m_threads;
    wxString m_displayProfile;
    int m_displayIntent;
    MapStringToString m_transientSettings;
    wxVector<ocExtensionInfo*> m_extensions;
    wxArrayString m_components;
    ExportList m_exportList;
    ImportList m_importList;
    wxVector<ExportTemplateInfo*> m_webTemplates;
    wxVector<ExportTemplateInfo*> m_indexTemplates;
    bool m_autoRecovery;
    wxString m_tempFolder;
    wxString m_tempPrefix;
    bool m_outOfMemory;
    bool m_interactive;
    wxString m_majorVersion;
    wxString m_helpUrl;
    wxString m_helpFolder;
    bool m_soundEnabled;
    int m_soundDelay;
    wxString m_soundFile;
    wxList m_frameEvents;
    wxDocManager* m_docManager;
    wxDocParentFrame* m_mainFrame;
    ocProgress* m_progress;
    ListOfProgressState m_progressStates;
    wxString m_progressTitle;
    ProgressOption m_progressOption;
    ProgressOption m_cancelOption;
    wxString m_progressStepsText;
    int m_progressSteps;
    int m_updateInterval;
    bool m_silent;
    int m_progressNesting;
    int m_widestDialog;
    wxDateTime m_cycleTime;
    int m_gaugePosition;
    wxDateTime m_lastUpdate;
    wxDateTime m_runStart;
    wxDateTime m_previousCall;
    bool m_bellOn;
    bool m_bellClicked;
    bool m_paintInProgress;

private:
    void StartIdentity(const wxString& buildString);
    void StartProgressSettings();
    void StartLanguage();
    bool InitLocale(const wxLanguageInfo* info);
    void StartTempFolder();
    void StartFileTypes();
    void StartTemplates();
    void StartFoldersAndProfiles();
    void StartDecorationColors();
    wxString StartFolder(const wxString& key);
    void StartCompatibility();

    void FreeExtensions();
    void FreeTemplates();
    void DeliverFrameEvents();
    int PositionOf(double fraction) const;
    void ShowPendingRequest();
    void RingBellIfDue(const wxDateTime& now);
    void CreateProgressDialog(const wchar_t* text, ProgressOption option, const wxString& title,
                              const wxString& steps);
};

// The one application object, set by its constructor.
extern OCCORE_API ocApp* app;

// The user's answer to the progress display; "cannot cancel" where no application runs (the
// benches and tools).
inline ProgressOption CurrentProgress()
{
    return app ? app->Progress() : ProgressCannotCancel;
}
