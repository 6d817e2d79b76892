// "Top and bottom caps": the kind, colour and picture file of the two caps a spherical panorama
// can be saved with, kept in the settings. The dialog never opens a cap picture itself.
#pragma once

#include "dialogs/ocLocalizedDialog.h"
#include "image/ocImageCap.h"
#include "services/ocCoreApi.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

class ocColorWell;

class OCCORE_API ocCaps : public ocLocalizedDialog
{
    wxDECLARE_DYNAMIC_CLASS(ocCaps);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 16,
        ID_TOP_TYPE = 58,
        ID_TOP_COLOR = 10,
        ID_TOP_FILENAME = 11,
        ID_TOP_BROWSE = 12,
        ID_BOTTOM_TYPE = 60,
        ID_BOTTOM_COLOR = 13,
        ID_BOTTOM_FILENAME = 14,
        ID_BOTTOM_BROWSE = 15
    };

    explicit ocCaps(wxWindow* parent = nullptr);

    void InitDialog() override;
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL) override;
    void CreateControls() override;

    // The picture file the user picks in the file chooser, or `current` when the choice is cancelled.
    wxString BrowseFor(wxString title, wxString current);

    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);

    ocColorWell* m_TopColorWell;
    ocColorWell* m_BottomColorWell;
    ocImageCap m_TopCap;
    ocImageCap m_BottomCap;

    // Where the chooser opens and which filter it selects: the last ones used in this run.
    static wxString m_CapsFolder;
    static int m_CapsFilterIndex;

protected:
    void OnTopTypeSelected(wxCommandEvent& event);
    void OnTopColorUpdate(wxUpdateUIEvent& event);
    void OnTopColor(wxCommandEvent& event);
    void OnTopFilenameEnter(wxCommandEvent& event);
    void OnTopFilenameUpdate(wxUpdateUIEvent& event);
    void OnTopBrowse(wxCommandEvent& event);
    void OnTopBrowseUpdate(wxUpdateUIEvent& event);
    void OnBottomTypeSelected(wxCommandEvent& event);
    void OnBottomColorUpdate(wxUpdateUIEvent& event);
    void OnBottomColor(wxCommandEvent& event);
    void OnBottomFilenameEnter(wxCommandEvent& event);
    void OnBottomFilenameUpdate(wxUpdateUIEvent& event);
    void OnBottomBrowse(wxCommandEvent& event);
    void OnBottomBrowseUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    // One framed group: type choice beside the colour and file name rows.
    wxSizer* CreateCapGroup(const wxString& title, ocImageCap& cap, int typeId, int colorId, int fileId,
                            int browseId, ocColorWell** well);
    void ChooseColor(ocImageCap& cap, ocColorWell* well);
    void Browse(ocImageCap& cap, const wxString& title);
};
