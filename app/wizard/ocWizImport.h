// The wizard's first page, "Import your images": imports, turns and orders the photographs,
// chooses which of them the panorama is made from, and keeps two preferences that outlive the
// wizard (automatic quick tips, and the wizard or the classic interface for new documents).
#pragma once

#include "wizard/ocWiz.h"

class wxSizer;
class wxStaticBitmap;
class wxStaticText;

class ocWizImport : public ocWiz
{
    wxDECLARE_CLASS(ocWizImport);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizImport(ocFrame* frame, ocWizard* wizard);

    void CreateControls() override;
    bool IsFirstPage() override;
    bool IsPageComplete() override;
    void UpdateTips() override;
    ArrayOfTipItem* Tip() override;
    int OnWizardNext() override;
    // The picture beside "Import..." follows the frame's import rotation.
    virtual void UpdateImportRotation();

    enum InsertRemove
    {
        Insert = 1,
        Remove = 2,
    };
    // Whether the selected thumbnails can join (Insert) or leave (Remove) the panorama's source
    // images; removing never leaves the panorama without sources.
    bool CanInsertOrRemove(InsertRemove what);

    wxBitmap GetBitmapResource(const wxString& name);

    int m_InterfaceChoice;  // 0 the wizard, 1 the classic interface for new documents
    int m_QuickTipChoice;   // 0 quick tips pop up by themselves, 1 they do not
    wxStaticBitmap* m_ImportBitmap;
    wxStaticText* m_TipText1;
    wxStaticText* m_TipText2;
    wxStaticText* m_TipText3;
    wxStaticText* m_TipText4;

protected:
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;

private:
    // A command's picture and its button, side by side.
    wxSizer* CommandRow(int pictureId, const wxString& picture, int buttonId, const wxString& label);
    wxSizer* QuickTipChoices();
    wxSizer* InterfaceChoices();

    void OnShowTips(wxCommandEvent& event);
    void OnDontShowTips(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnImportUpdate(wxUpdateUIEvent& event);
    void OnRotateright90(wxCommandEvent& event);
    void OnRotateleft90(wxCommandEvent& event);
    void OnRotate180(wxCommandEvent& event);
    void OnReverse(wxCommandEvent& event);
    void OnInsert(wxCommandEvent& event);
    void OnInsertUpdate(wxUpdateUIEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnRemoveUpdate(wxUpdateUIEvent& event);
    void OnWizard(wxCommandEvent& event);
    void OnClassic(wxCommandEvent& event);
};
