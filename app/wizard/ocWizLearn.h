// "Learn more about...": the last page. It shows the finished result and opens sections of the
// Troubleshooting Guide and pages of the product web site; Done ends the wizard.
#pragma once

#include "wizard/ocWiz.h"

class wxSizer;

class ocWizLearn : public ocWiz
{
    wxDECLARE_CLASS(ocWizLearn);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizLearn(ocFrame* frame, ocWizard* wizard);

    void InitDialog() override;
    void CreateControls() override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    int OnWizardBack() override;
    void OnSetActive() override;
    static wxBitmap GetBitmapResource(const wxString& name);
    // The address of one of the product web site's pages ("faq.html"...).
    static wxString WebPage(const wxString& page);

protected:
    wxArrayString TipTexts() override;

private:
    // A button with its icon in front; `flags` are the borders of both.
    wxSizer* ButtonRow(int id, const wxString& label, const wxString& icon, int flags);
    wxSizer* CaptionRow(int flags);

    void OnLearnAlign(wxCommandEvent& event);
    void OnLearnBrightness(wxCommandEvent& event);
    void OnLearnDarklight(wxCommandEvent& event);
    void OnLearnGhosts(wxCommandEvent& event);
    void OnLearnHotspots(wxCommandEvent& event);
    void OnWwwFaq(wxCommandEvent& event);
    void OnWwwTips(wxCommandEvent& event);
    void OnWwwSupport(wxCommandEvent& event);
};
