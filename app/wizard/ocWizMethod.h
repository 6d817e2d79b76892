// "Choose stitching method": fully automatic, semi-automatic or manual photo stitching, or manual
// document stitching. The choice decides which pages follow and how the panorama is solved.
#pragma once

#include "wizard/ocWiz.h"

class wxSizer;
class wxStaticText;

class ocWizMethod : public ocWiz
{
    wxDECLARE_CLASS(ocWizMethod);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizMethod(ocFrame* frame, ocWizard* wizard);

    void InitDialog() override;
    void CreateControls() override;
    bool IsPageComplete() override;
    int OnWizardNext() override;
    static wxBitmap GetBitmapResource(const wxString& name);

    int m_Method;  // a StitchingMethod
    wxStaticText* m_TipText;

protected:
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;
    void StoreWizardSettings(ocWizSettings& settings) override;

private:
    // The two groups of method buttons; `lastBorder` is the document button's border.
    wxSizer* PhotoBlock();
    wxSizer* DocumentBlock(int lastBorder);
    void OnMethod(wxCommandEvent& event);
};
