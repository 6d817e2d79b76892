// The pages of the options dialog but the toolbar editor: each keeps its own copy of the values
// it edits, shows them through validators, and commits them to the settings and the running
// program when the dialog applies it.
#pragma once

#include "options/ocOptionsPage.h"

#include <wx/colour.h>
#include <wx/log.h>

class ocColorWell;
class ocTextCtrl;
class wxCheckListBox;
class wxListBox;
class wxStaticBoxSizer;

// Routes the toolkit's log messages into the runtime trace while the language page loads
// catalogs, so that a catalog that fails produces no message box.
class ocOptions_Log : public wxLog
{
public:
    // The label is kept as a pointer, not copied, so the text must outlive this object; a string
    // literal does.
    ocOptions_Log(int category, const char* label) : m_label(label), m_category(category) {}

protected:
    // Overriding at record level takes the message before wxLog formats it or passes it to an
    // output.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    const char* m_label;
    int m_category;
};

// The language page. Its list items carry codes the page must free itself, so the list is to be
// emptied through ClearLanguageControl, as the dialog does before it destroys the controls for a
// change of language.
class ocLanguageOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocLanguageOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        // The dialog passes this both as the window id and as the help id, so changing it also
        // changes what the Help button asks for.
        ID = 12224,
        ID_LIST = 12190
    };

    // The dynamic class macros need a constructor without arguments to create the object by its
    // class name.
    ocLanguageOptions();
    ocLanguageOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~ocLanguageOptions() override;

    // Runs again each time the dialog reloads its strings, after the old children and sizer are
    // gone, so it must not count on being called once or on earlier control pointers.
    void CreateControls() override;
    // The dialog calls this for every page before use, including pages the user never opens.
    void InitDialog() override;
    // Called when the user leaves the page, when OK is pressed and possibly again from Apply, so
    // it has to stand repetition.
    bool Validate() override;
    // The dialog calls this only while the page is marked modified; returning false keeps the
    // mark.
    bool Apply() override;

    // Lists English and every language whose catalog is installed, and selects the one in use.
    void LoadLanguages();
    // Frees the codes the items carry and empties the list.
    void ClearLanguageControl();
    // Case-insensitive order, the case-sensitive one between labels equal but for case.
    static int CompareStrings(wxString* a, wxString* b);

    // A child window of the page, destroyed and replaced when the strings are reloaded, so the
    // pointer must not be kept elsewhere.
    wxListBox* m_List;

protected:
    void OnLanguageSelected(wxCommandEvent& event);
    void OnLanguageDoubleClicked(wxCommandEvent& event);
};

// The page of silenced messages. The dialog treats it apart from the others: besides InitDialog,
// each change to this page calls LoadTipsCtrl, so the list can be rebuilt several times while the
// dialog is open.
class ocTipOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocTipOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12429,
        ID_TIPS = 12427,
        ID_ALL = 12428
    };

    ocTipOptions();
    ocTipOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    bool Validate() override;
    bool Apply() override;
    // Lists the fragment of every silenced message, once each, in sorted order, unchecked.
    void LoadTipsCtrl();

    bool m_All;
    wxCheckListBox* m_Tips;

protected:
    void OnAll(wxCommandEvent& event);
    // Update handlers run repeatedly at idle time, so they should only set the state of a control
    // and stay cheap.
    void OnAllUpdate(wxUpdateUIEvent& event);
    void OnTipsSelected(wxCommandEvent& event);
    void OnTipsToggled(wxCommandEvent& event);
};

// The colour page. InitDialog copies the program's three colours into the members, a click on a
// well changes one copy through ChooseColor, and Apply writes all three back; the wells only
// display the copies.
class ocColorOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocColorOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12226,
        ID_SELECTED = 12175,
        ID_ACTIVE = 12176,
        ID_INACTIVE = 12177
    };

    ocColorOptions();
    ocColorOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    using ocOptionsPage::TransferDataToWindow;
    // Overriding one overload hides the other in this class, so the using line above is needed to
    // keep the call without arguments available.
    bool TransferDataToWindow(bool force) override;
    bool Validate() override;
    bool Apply() override;

    // Working copies: nothing outside the page sees them before Apply, so Cancel has nothing to
    // undo.
    wxColour m_Active;
    wxColour m_Inactive;
    wxColour m_Selected;
    ocColorWell* m_SelectedWell;
    ocColorWell* m_ActiveWell;
    ocColorWell* m_InactiveWell;

protected:
    void OnSelecteddecoration(wxCommandEvent& event);
    void OnActivedecoration(wxCommandEvent& event);
    void OnInactivedecoration(wxCommandEvent& event);

private:
    void ChooseColor(ocColorWell* well, wxColour* color);
};

// The sound page. It overrides both transfer directions, so the base helper TakeChoice goes
// through this class's versions when it takes a value over and when it shows it again.
class ocSoundOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocSoundOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12227,
        ID_PLAY = 12197,
        ID_SECONDS = 12198,
        ID_DEFAULT = 12199,
        ID_SPECIFIED = 12200,
        ID_FILE = 12201,
        ID_PLAY_NOW = 12202,
        ID_BROWSE = 12203
    };

    ocSoundOptions();
    ocSoundOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    using ocOptionsPage::TransferDataToWindow;
    // The base version without arguments forwards here with `force` false; InitDialog and a
    // rebuild after a change of language pass true.
    bool TransferDataToWindow(bool force) override;
    // A false result stops TakeChoice before it marks the page modified.
    bool TransferDataFromWindow() override;
    // Returning false while the user is leaving the page makes the dialog veto the change.
    bool Validate() override;
    bool Apply() override;

    bool m_Play;
    int m_Seconds;
    bool m_Specified;
    wxString m_SoundFile;
    wxString m_FileText;
    wxString m_BrowseFolder;

protected:
    void OnPlaysound(wxCommandEvent& event);
    void OnSecondsUpdated(wxCommandEvent& event);
    void OnSecondsUpdate(wxUpdateUIEvent& event);
    void OnSoundChoice(wxCommandEvent& event);
    void OnSoundFileEnter(wxCommandEvent& event);
    void OnSoundFileUpdate(wxUpdateUIEvent& event);
    void OnSoundPlayClick(wxCommandEvent& event);
    void OnSoundBrowse(wxCommandEvent& event);
    void OnPlayingUpdate(wxUpdateUIEvent& event);

private:
    // False, after saying so, when `file` does not load as a sound.
    static bool CheckSound(const wxString& file);
};

// The folder page, which handles project, import and save folders alike: each has a choice flag, a
// folder and a text, and the kKinds table ties these members to a key, a phrase and the control
// ids.
class ocFolderOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocFolderOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12228,
        // Each kind has four consecutive ids in the same order: recent, specified, folder, browse.
        // So 12184 is 2 past the import block's start at 12182, just as 12180 is 2 past 12178.
        // Keep the blocks whole and in step when adding a control.
        ID_PROJECT_RECENT = 12178,
        ID_PROJECT_SPECIFIED = 12179,
        ID_PROJECT_FOLDER = 12180,
        ID_PROJECT_BROWSE = 12181,
        ID_IMPORT_RECENT = 12182,
        ID_IMPORT_SPECIFIED = 12183,
        ID_IMPORT_FOLDER = 12184,
        ID_IMPORT_BROWSE = 12185,
        ID_SAVE_RECENT = 12186,
        ID_SAVE_SPECIFIED = 12187,
        ID_SAVE_FOLDER = 12188,
        ID_SAVE_BROWSE = 12189
    };

    ocFolderOptions();
    ocFolderOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    using ocOptionsPage::TransferDataToWindow;
    bool TransferDataToWindow(bool force) override;
    bool TransferDataFromWindow() override;
    bool Validate() override;
    bool Apply() override;

    bool m_ImportSpecified;
    bool m_ProjectSpecified;
    bool m_SaveImageSpecified;
    wxString m_SaveImageFolder;
    wxString m_ProjectFolder;
    wxString m_ImportFolder;
    wxString m_SaveImageText;
    wxString m_ProjectText;
    wxString m_ImportText;
    // FieldEdited finds a field by id and needs it to be an ocTextCtrl; with another control class
    // it would return without marking the page.
    ocTextCtrl* m_ProjectField;
    ocTextCtrl* m_ImportField;
    ocTextCtrl* m_SaveImageField;

protected:
    void OnRadio(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnFieldUpdate(wxUpdateUIEvent& event);
    void OnBrowse(wxCommandEvent& event);

private:
    // One kind of file dialog: its key, the phrase naming it, and whether it must be writable.
    struct Kind
    {
        // Plain pointers, so the texts must live as long as the static table, as literals do.
        const char* key;
        const char* phrase;
        bool writable;
        // A pointer to member names a field of the class, not of one object, so a single static
        // table serves any page; it is read as `this->*kind.specified`.
        bool ocFolderOptions::*specified;
        wxString ocFolderOptions::*folder;
        wxString ocFolderOptions::*text;
        int firstId;
    };
    // Shared by all page objects. The size is fixed here, so a fourth kind needs this number
    // raised as well as its own members and ids.
    static const Kind kKinds[3];
    static const Kind* KindOf(int id);
};

// The automatic recovery page. DefaultFolder is static, so the default can be asked for without
// creating a page.
class ocRecoveryOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocRecoveryOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12229,
        ID_ENABLED = 12191,
        ID_TEMP = 12192,
        ID_SPECIFIED = 12193,
        ID_FOLDER = 12194,
        ID_BROWSE = 12195,
        ID_WIZARD = 12196
    };

    ocRecoveryOptions();
    ocRecoveryOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    using ocOptionsPage::TransferDataToWindow;
    bool TransferDataToWindow(bool force) override;
    // It overrides the wxWindow version, which would only run the validators of the child
    // controls.
    bool TransferDataFromWindow() override;
    bool Validate() override;
    bool Apply() override;

    // The folder recovery copies go to when none is specified.
    static wxString DefaultFolder();

    bool m_Enabled;
    bool m_Specified;
    bool m_WizardRecovery;
    wxString m_Folder;
    wxString m_FolderText;
    ocTextCtrl* m_FolderField;

protected:
    void OnChoice(wxCommandEvent& event);
    void OnTemp(wxCommandEvent& event);
    void OnTempUpdate(wxUpdateUIEvent& event);
    void OnEnabledUpdate(wxUpdateUIEvent& event);
    void OnFolderUpdated(wxCommandEvent& event);
    void OnFolderUpdate(wxUpdateUIEvent& event);
    void OnBrowse(wxCommandEvent& event);
};

// The thumbnail page, with a width and a height for imported and for computed images. It overrides
// neither transfer direction, so the base class's walk over the validators fills the fields, and
// in an unforced transfer a refused number stays as typed.
class ocThumbnailOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocThumbnailOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12230,
        ID_IMPORTED_WIDTH = 12205,
        ID_IMPORTED_HEIGHT = 12206,
        ID_COMPUTED_WIDTH = 12207,
        ID_COMPUTED_HEIGHT = 12208
    };

    ocThumbnailOptions();
    ocThumbnailOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    bool Validate() override;
    bool Apply() override;

    int m_ImportedWidth;
    int m_ImportedHeight;
    int m_ComputedWidth;
    int m_ComputedHeight;

protected:
    void OnSizeUpdated(wxCommandEvent& event);
};

// The compatibility page. Unlike pages that edit program-wide values alone, it also needs the
// dialog's current document, which it gets through Document.
class ocCompatibilityOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocCompatibilityOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12231,
        ID_NO_FOLDERS = 12409,
        ID_V4_FORMAT = 12442,
        ID_FALLOFF = 12174
    };

    ocCompatibilityOptions();
    ocCompatibilityOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    bool Validate() override;
    bool Apply() override;

    bool m_Delete;
    bool m_Mdi;
    bool m_NoFolderProjects;
    bool m_V4Format;
    bool m_FalloffAfterBarrel;
    // Rebuilding the page deletes its old sizer, so CreateControls has to set this pointer afresh
    // each time.
    wxStaticBoxSizer* m_DocumentBox;

protected:
    void OnChangeV4NoFolderProject(wxCommandEvent& event);
    void OnChangeV4Format(wxCommandEvent& event);
    void OnFalloffAfterBarrel(wxCommandEvent& event);
    void OnFalloffAfterBarrelUpdate(wxUpdateUIEvent& event);

private:
    // Writing `class` here also declares the type, which is why it is absent from the forward
    // declarations above. The dialog's m_Doc starts null, and GetOptions returns null for a page
    // outside the dialog.
    class ocPanoramaDoc* Document() const;
    void LabelDocumentBox();
};
