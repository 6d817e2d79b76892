// "Save & print your panorama": the final image of the build, with commands that save it, view
// its web page, save the project, and set up, preview and print the pages.
#pragma once

#include "wizard/ocWiz.h"

class wxSizer;
class wxStaticText;

class ocWizSave : public ocWiz
{
    wxDECLARE_CLASS(ocWizSave);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizSave(ocFrame* frame, ocWizard* wizard);

    void CreateControls() override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    int OnWizardBack() override;
    void OnSetActive() override;
    static wxBitmap GetBitmapResource(const wxString& name);

    ocImage* m_FinalImage;  // not owned
    wxString m_SavedPath;
    bool m_PresetFileType;
    wxStaticText* m_TipText1;
    wxStaticText* m_TipText2;
    wxStaticText* m_TipText3;

protected:
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;

private:
    // Three commands: an icon and a button each, the buttons taking the room.
    wxSizer* CommandGroup(const int* ids, const wchar_t* const* labels, const wchar_t* const* icons);
    wxSizer* Indented(wxSizer* group);
    wxSizer* TipRow(wxStaticText* tip);
    // False, after a message, when the final image has left the project.
    bool FinalImageExists(const wxString& message);
    // The final image in the panorama window; false when it cannot be shown there.
    bool ShowInWindow();
    // The export record of the output format, or -1.
    int ExportRecordForOutput() const;
    void PrintCommand(int id, const wxString& deleted, const wxString& noImage);

    void OnFileSaveviewas(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnPreviewUpdate(wxUpdateUIEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnFilePageSetup(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
};
