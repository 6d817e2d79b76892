// The modal "Options" dialog: a list-book of the preference pages with OK, Cancel, Apply and
// Help. The pages change the running program themselves when they are applied; the dialog only
// validates, applies the modified pages in order and remembers the page last shown.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/bookctrl.h>
#include <wx/vector.h>

class wxButton;
class wxListbook;
class ocPanoramaDoc;
class ocOptionsPage;
class ocLanguageOptions;
class ocTipOptions;
class ocToolBarOptions;
class ocColorOptions;
class ocSoundOptions;
class ocFolderOptions;
class ocRecoveryOptions;
class ocThumbnailOptions;
class ocCompatibilityOptions;

class ocOptions : public ocLocalizedDialog
{
    wxDECLARE_DYNAMIC_CLASS(ocOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_OPTIONS = 12223,
        ID_LISTBOOK = 12171
    };

    explicit ocOptions(wxWindow* parent = nullptr);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    int ShowModal() override;
    void InitDialog() override;
    bool Validate() override;
    bool LoadDialogStrings() override;

    // The pages in list order.
    int GetPageCount() const { return int(m_Pages.size()); }
    ocOptionsPage* GetPage(int index) const { return m_Pages[index]; }
    // Makes page `index` current, as a change made by the dialog.
    void SelectPage(int index);

    void OnCNotebookPageChanged(wxBookCtrlEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnApplyUpdate(wxUpdateUIEvent& event);
    void OnHelp(wxCommandEvent& event);

    // The opener's current document, read by the compatibility page; not owned.
    ocPanoramaDoc* m_Doc;
    wxListbook* m_Listbook;
    ocLanguageOptions* m_LanguageOptions;
    ocTipOptions* m_TipOptions;
    ocToolBarOptions* m_ToolBarOptions;
    ocColorOptions* m_ColorOptions;
    ocSoundOptions* m_SoundOptions;
    ocFolderOptions* m_FolderOptions;
    ocRecoveryOptions* m_RecoveryOptions;
    ocThumbnailOptions* m_ThumbnailOptions;
    ocCompatibilityOptions* m_CompatibilityOptions;
    wxButton* m_OkButton;
    wxButton* m_CancelButton;
    wxButton* m_ApplyButton;
    wxButton* m_HelpButton;

    // The page current at the last page change of the run; -1 before the first.
    static int m_Page;

private:
    // Makes the page of class T, remembers it in `member` and in the page list under `label`.
    template <class T>
    void MakePage(T** member, const char* label);
    // Applies one modified page; false when it refused.
    static bool ApplyPage(ocOptionsPage* page);

    wxVector<ocOptionsPage*> m_Pages;
    // While the pages are added or re-added, the list-book's own choice of a page is not the
    // user's and is not remembered.
    bool m_Building = false;
    // The English labels of the pages, in list order.
    wxVector<const char*> m_Labels;
};
