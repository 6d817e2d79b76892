// A question with two answers on two buttons side by side, and Cancel. The stitching-points page
// asks it when Next or Back could mean another image pair or another wizard step.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class wxButton;
class wxStaticText;

class ocWizardQ : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocWizardQ);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int DialogId = 12344;
    static constexpr int LeftId = 12342;
    static constexpr int RightId = 12343;
    static constexpr int QuestionId = 12345;

    // The texts are shown as given: the caller has translated them.
    ocWizardQ(wxString question, wxString left, wxString right, bool defaultRight, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    static bool ShowToolTips();
    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);

    wxString m_Question;
    wxString m_LeftLabel;
    wxString m_RightLabel;
    bool m_DefaultRight;
    wxStaticText* m_QuestionText;
    wxButton* m_LeftButton;
    wxButton* m_RightButton;

private:
    void OnLeft(wxCommandEvent& event);
    void OnRight(wxCommandEvent& event);
};
