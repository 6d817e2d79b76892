// "Learn more about...": the last page. It shows the finished result and opens sections of the
// Troubleshooting Guide and the web pages the settings name; Done ends the wizard.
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

protected:
    wxArrayString TipTexts() override;

private:
    // The address the settings give the web page of `key` ("faq url", "tips url", "support url");
    // empty when none is set.
    static wxString WebPage(const wxString& key);
    // The caption above the web pages' buttons: the host of the first page set, or that none is.
    static wxString WebCaption();
    // A button with its icon in front; `flags` are the borders of both.
    wxSizer* ButtonRow(int id, const wxString& label, const wxString& icon, int flags);
    wxSizer* CaptionRow(int flags);
    // Opens the page of `key`, or tells that it has no address, naming the button `buttonId`.
    void OpenConfiguredPage(const wxString& key, int buttonId);

    void OnLearnAlign(wxCommandEvent& event);
    void OnLearnBrightness(wxCommandEvent& event);
    void OnLearnDarklight(wxCommandEvent& event);
    void OnLearnGhosts(wxCommandEvent& event);
    void OnLearnHotspots(wxCommandEvent& event);
    void OnWwwFaq(wxCommandEvent& event);
    void OnWwwTips(wxCommandEvent& event);
    void OnWwwSupport(wxCommandEvent& event);
};
