// The "Save Image As" options dialog: the file type and its exporter's own options, the image's
// properties and notes, a file-size estimate with automatic resizing, and whether a web page is
// created or updated and a thumbnail put into an index page. It writes no image: its Save button
// runs the file choice and every check, and after OK the caller reads the choices and hands the
// image to the chosen exporter.
#pragma once

#include "dialogs/ocLocalizedDialog.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocFindHtml.h"

#include <cstdint>
#include <vector>

class ListOfDecorations;
class ocExport;
class ocFileDialog;
class ocImage;
class ocTextCtrl;
class wxBoxSizer;
class wxCheckBox;
class wxComboBox;
class wxPaintEvent;
class wxRadioButton;
class wxScrolledWindow;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;

class ocSaveImageDialog : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocSaveImageDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12314,
        ID_TYPE = 12292,
        ID_SETTINGS = 12293,
        ID_IMAGE_PROPERTIES = 12294,
        ID_PANORAMIC_PROPERTIES = 12295,
        ID_NOTES = 12296,
        ID_COMPUTE_FILESIZE = 12297,
        ID_ENFORCE_FILESIZE = 12298,
        ID_DESIRED_FILESIZE = 12299,
        ID_NO_HTML = 12300,
        ID_CREATE_HTML = 12301,
        ID_UPDATE_HTML = 12302,
        ID_WEB_PAGE = 12303,
        ID_WEB_BROWSE = 12304,
        ID_WEB_TEMPLATE = 12305,
        ID_TEMPLATE_PREVIEW = 12306,
        ID_PREVIEW = 12307,
        ID_THUMBNAIL = 12308,
        ID_THUMB_CREATE = 12309,
        ID_THUMB_INDEX = 12310,
        ID_THUMB_BROWSE = 12311,
        ID_WHY_NOT_VALID = 12312,
        ID_THUMB_CHANGE = 12313,
        ID_FILESIZE = 12315,
    };

    explicit ocSaveImageDialog(wxWindow* parent);
    ~ocSaveImageDialog() override;

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    void InitDialog() override;
    // Fits the dialog to its controls but no taller than `area` (a screen's work area): the
    // options scroll then, the buttons stay below them.
    void FitWithin(const wxRect& area);
    // The dialog only runs for an image: without one it answers Cancel and shows nothing.
    int ShowModal() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Shows the choices; the argument is not looked at.
    bool TransferDataToWindow(bool all) override;
    static bool ShowToolTips() { return true; }

    // Runs the dialog for `image` and the hotspots to export with it; wxID_OK once Save passed
    // every check, wxID_CANCEL otherwise.
    virtual int ShowModal(ocImage* image, const ListOfDecorations* decorations);
    // The choices, valid after an OK: the pages' records only while pages are wanted.
    virtual const ExportTemplateInfo* GetThumbInfo();
    virtual const ExportTemplateInfo* GetWebInfo();
    virtual int64_t GetFileSize();
    virtual int GetFilterIndex();
    virtual ocFindHtml* GetFindHtml();
    virtual wxString GetPath();
    virtual void SetFilterIndex(int index);
    virtual bool WantCreateHtml();
    virtual int64_t WantFileSize();
    virtual bool WantHtml();
    virtual bool WantPreview();
    virtual bool WantSendFile();
    virtual bool WantThumbnail();
    virtual bool WantUpdateHtml();
    virtual wxString WebPageName();

    // Whether the keys that ask to send a file to support (Ctrl and Alt) are both held.
    static bool SupportKeysHeld();
    // The record of the application's export list for `filter`: its first extension's; -1 for none.
    static int FirstRecordOf(int filter);
    // The exporter of the record, null for none.
    static ocExport* ExporterOf(int record);

    ocFindHtml m_FindHtml;
    ocFileDialog* m_FileDialog;
    ocImage* m_Image;
    const ListOfDecorations* m_Decorations;
    bool m_CanCreateHtml;
    bool m_CanPreview;
    bool m_CanResize;
    bool m_CanComputeSize;
    bool m_CreateHtml;
    bool m_UpdateHtml;
    bool m_SendFile;
    bool m_Thumbnail;
    bool m_Preview;
    bool m_EnforceFileSize;
    int64_t m_FileSize;
    int m_WantedFileSize;
    ExportTemplateInfo m_WebInfo;
    ExportTemplateInfo m_ThumbInfo;
    bool m_FolderChanged;
    wxString m_WebPage;
    bool m_WebPageChanged;
    wxString m_WebTemplate;
    wxString m_ThumbIndex;
    bool m_ThumbIndexChanged;
    ocExport* m_Export;
    wxDialog* m_SettingsDialog;
    int m_FilterIndex;
    // The filters the type list offers, in its order: those whose exporter takes the image.
    std::vector<int> m_OfferedFilters;
    wxString m_TypeName;
    wxString m_Path;
    bool m_Painted;

    // The controls the refresh writes.
    wxComboBox* m_TypeList;
    wxComboBox* m_TemplateList;
    wxStaticText* m_FileSizeText;
    wxStaticText* m_TemplateTitle;
    ocTextCtrl* m_WebPageBox;
    ocTextCtrl* m_ThumbIndexBox;
    wxStaticText* m_IndexTitle;
    wxStaticText* m_IndexSize;
    wxStaticText* m_IndexMethod;
    wxStaticText* m_IndexInsert;
    wxBoxSizer* m_InvalidRow;
    wxBoxSizer* m_DetailsRow;
    wxStaticBoxSizer* m_IndexBox;
    wxScrolledWindow* m_Body = nullptr;  // the options, above the buttons

protected:
    void OnPaint(wxPaintEvent& event);
    void OnTypeSelected(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnImageProperties(wxCommandEvent& event);
    void OnPanoramicProperties(wxCommandEvent& event);
    void OnImageNotes(wxCommandEvent& event);
    void OnComputeFilesize(wxCommandEvent& event);
    void OnEnforceFilesize(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    // The web page and thumbnail index boxes.
    void OnNohtml(wxCommandEvent& event);
    void OnCreatehtml(wxCommandEvent& event);
    void OnUpdatehtml(wxCommandEvent& event);
    void OnWebpageEnter(wxCommandEvent& event);
    void OnWebbrowse(wxCommandEvent& event);
    void OnWebtemplateSelected(wxCommandEvent& event);
    void OnTemplatePreview(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnThumbnail(wxCommandEvent& event);
    void OnThumbindexUpdated(wxCommandEvent& event);
    void OnThumbbrowse(wxCommandEvent& event);
    void OnThumbcreate(wxCommandEvent& event);
    void OnThumbchange(wxCommandEvent& event);
    void OnWhyNotValid(wxCommandEvent& event);

    void OnSettingsUpdate(wxUpdateUIEvent& event);
    void OnComputeFilesizeUpdate(wxUpdateUIEvent& event);
    void OnEnforceFilesizeUpdate(wxUpdateUIEvent& event);
    void OnDesiredFilesizeUpdate(wxUpdateUIEvent& event);
    void OnHtmlOptionUpdate(wxUpdateUIEvent& event);
    void OnHtmlUpdate(wxUpdateUIEvent& event);
    void OnWebtemplateUpdate(wxUpdateUIEvent& event);
    void OnTemplatePreviewUpdate(wxUpdateUIEvent& event);
    void OnPreviewUpdate(wxUpdateUIEvent& event);
    void OnThumbControlsUpdate(wxUpdateUIEvent& event);

private:
    // The exporter of the chosen type, its capabilities and a new options dialog of it.
    void FindExporter();
    void FetchCapabilities();
    void LabelSettingsButton();
    // Takes the chosen file type as a choice in the type list does.
    void TakeType(int filter);
    // Offers the file types whose exporter would not refuse the image; a chosen type among the
    // others gives way to the first offered.
    void OfferTypes();
    // A file type as the lists show it: its description and its patterns.
    static wxString TypeEntry(int filter);
    // Selects a file type in the type list; none when it is not offered.
    void SelectType(int filter);
    void ClearEstimate();
    // Whether a web page is created or updated with this exporter.
    bool WebPageActive() const;
    bool HasWebTemplates() const;
    // The record of the application's web template named `name`; null when none.
    const ExportTemplateInfo* FindWebTemplate(const wxString& name) const;
    void ReadThumbIndex();
    void ShowIndexRows();
    // A path shown relative to the save folder.
    wxString Relative(const wxString& path) const;
    // The chosen folder becomes the save folder and is remembered.
    void ChangeSaveFolder(const wxString& path);
    // An existing web page chosen in the open dialog; empty after Cancel.
    wxString BrowseWebPage();
    bool EditNotes();

    // The Save checks, in order; each false stops the save with the dialog left open.
    bool CheckWebChoices();
    bool ChooseOutputPath(wxString& path);
    bool AgreeWebChoicesWithExporter(int record, ocExport* exporter);
    bool FindImageInPage(const wxString& path);
    bool ConfirmOverwrite(ocExport* exporter, const wxString& path);
    bool ConfirmNotes();
    bool WaitForSharedFiles(ocExport* exporter, const wxString& path);
    // Whether a default page without a name is wanted, and the page named to the exporter.
    bool WantsDefaultPage();
};
