// The "Thumbnail index properties" dialog: for a new index page the index template and the title,
// and for a new or an existing one the largest thumbnail size, how thumbnails are cut from the
// images and whether a new thumbnail goes first or last. OK remembers the thumbnail settings as
// the defaults of the next new index.
#pragma once

#include "dialogs/ocLocalizedDialog.h"
#include "webexport/ExportTemplateInfo.h"

class ocPanoramaDoc;

class ocThumbProperties : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocThumbProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12323,
        ID_TEMPLATE = 12305,
        ID_PREVIEW = 12306,
        ID_TITLE = 12317,
        ID_WIDTH = 12318,
        ID_HEIGHT = 12319,
        ID_FIT_HEIGHT = 12260,
        ID_FIT_WIDTH = 12261,
        ID_FIT = 12320,
        ID_INSERT_FIRST = 12321,
        ID_INSERT_LAST = 12322,
    };

    // The document is not consulted.
    ocThumbProperties(ocPanoramaDoc* document, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    void InitDialog() override;
    // A new index: after OK m_Template is the chosen template with the settings entered.
    int ShowModal() override;
    // An existing index's settings: after OK its size, method, position and title are the ones
    // entered; nothing else of it changes.
    int ShowModal(ExportTemplateInfo& info);
    static bool ShowToolTips() { return true; }

    ExportTemplateInfo m_Template;
    int m_Method;
    int m_Insert;
    wxString m_Title;
    int m_Height;
    int m_Width;
    int m_Selection;
    wxString m_TemplateTitle;
    bool m_NewIndex;

protected:
    void OnWebtemplateSelected(wxCommandEvent& event);
    void OnTemplatePreview(wxCommandEvent& event);
    void OnThumbtitleUpdated(wxCommandEvent& event);
    void OnThumbtitleEnter(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnNewUpdate(wxUpdateUIEvent& event);
    void OnPreviewUpdate(wxUpdateUIEvent& event);
    void OnTitleUpdate(wxUpdateUIEvent& event);
    void OnTemplateAttributesUpdate(wxUpdateUIEvent& event);

private:
    // The application's index template of the selected row; null for none.
    const ExportTemplateInfo* SelectedTemplate() const;
};
