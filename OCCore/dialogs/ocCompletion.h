// The base of the step panels: modeless tool windows beside the image whose OK and Cancel do not
// close them but post an approval or a cancellation to the main frame, which carries it out. Run
// modally instead, OK and Cancel end the modal loop like an ordinary dialog's.
#pragma once

#include "dialogs/ocProfile.h"
#include "services/ocCoreApi.h"

class ocDecoration;

class OCCORE_API ocCompletion : public ocProfile
{
    wxDECLARE_CLASS(ocCompletion);
    wxDECLARE_EVENT_TABLE();

public:
    ocCompletion();
    ocCompletion(unsigned int helpId, wxString tool, wxString profile);
    // The ready-made panel: a title and a row of OK, Cancel and Help, centred on `parent`.
    ocCompletion(wxWindow* parent, unsigned int helpId, wxString title, wxString okLabel, wxString cancelLabel);

    void InitDialog() override;
    int ShowModal() override;
    bool LoadDialogStrings() override;
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    wxString ApplyQ() override;

    // Hooks through which the image window reports to the panel bound to it.
    virtual bool ShowsPreviewRect();
    virtual void PreviewResultImage();
    virtual void RevertDialogControls();
    virtual void DecorationChanged(ocDecoration* decoration);
    virtual void DecorationDeleted(ocDecoration* decoration);
    virtual void SelectionChanged();
    virtual void UpdateResultImage();
    virtual void SlowUpdate();
    virtual void ViewModeChanged();
    virtual void ZoomMaximumAvailable(bool available);

    bool Create(wxWindow* parent, int id, const wxString& title, wxString okLabel, wxString cancelLabel,
                const wxPoint& pos, const wxSize& size, long style);
    void CreateControls(wxString okLabel, wxString cancelLabel);

    double m_slowUpdateSeconds;
    bool m_ownButtons;
    wxString m_okLabel;
    wxString m_cancelLabel;
    bool m_modal;
    bool m_showsPreviewRect;

protected:
    void OnCancel(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    void EndStep(wxCommandEvent& event, wxEventType type);
};
