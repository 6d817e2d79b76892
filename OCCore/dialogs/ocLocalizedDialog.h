// The base of the system's dialogs: registered with the application's dialog registry for its
// whole life, rebuilt in the current language on request, carrying a help topic and a flag while
// it shows changes that have not been applied.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/dialog.h>
#include <wx/vector.h>

class wxDocParentFrame;
class wxSizer;

class OCCORE_API ocLocalizedDialog : public wxDialog
{
    wxDECLARE_CLASS(ocLocalizedDialog);
    wxDECLARE_EVENT_TABLE();

public:
    explicit ocLocalizedDialog(unsigned int helpId = 0);
    ~ocLocalizedDialog() override;

    bool Show(bool show = true) override;
    bool Validate() override;
    bool TransferDataToWindow() override;
    void InitDialog() override;
    int ShowModal() override;

    virtual bool LoadDialogStrings();
    virtual bool Create(wxWindow* parent, int id, const wxString& title,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxDEFAULT_DIALOG_STYLE);
    virtual void CreateControls();
    // `force` false leaves alone the number fields whose typed text their validator rejects.
    virtual bool TransferDataToWindow(bool force);
    // The validators of the window's children to their controls, as TransferDataToWindow(force)
    // does for a dialog; panels that hold dialog controls share it.
    static bool TransferToChildren(wxWindow* window, bool force);
    virtual bool HasUnappliedChanges();
    // The question asked before a dialog with unapplied changes closes; empty asks nothing.
    virtual wxString ApplyQ();

    wxDocParentFrame* GetDocParentFrame();
    // Whether a modal dialog is shown, the toolkit's own (choosing a file, printing) included; with
    // an `owner`, one of the program's that `owner` opened and that is shown above it.
    static bool ModalDialogShown(const wxWindow* owner = nullptr);
    // From now on, counts the toolkit's own modal dialogs too, which the framework does not list
    // among its windows; once, as the program starts.
    static void CountModalDialogs();

    // True when a shown dialog of the registry other than `except` holds unapplied changes.
    static bool UnappliedChangesExcept(wxWindow* except);
    // Rebuilds every registered dialog in the current language.
    static void LoadAllDialogStrings();
    static void EnableSizer(wxSizer* sizer, bool enable);
    // The bitmap with its transparent pixels painted in the highlight colour, without a mask.
    static wxBitmap MakeSelectedBitmap(const wxBitmap& bitmap);

    wxString m_englishTitle;
    unsigned int m_helpId;
    bool m_transferring;
    bool m_unappliedChanges;

protected:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnHelpCommand(wxCommandEvent& event);
    void OnHelp(wxHelpEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnOkUpdate(wxUpdateUIEvent& event);
    void OnApplyUpdate(wxUpdateUIEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    bool ApplyTypedFields();
    void FocusFirstEditable();
    void KeepClientAreaWhenFramed(wxSizeEvent& event);
    void SendCommand(int id);

    // Fields that have had their Enter during the validation under way: each gets one, so a
    // handler that leaves its field modified cannot make validation recurse for ever.
    wxVector<wxWindow*> m_enteredFields;
    int m_validationDepth = 0;
    // What the window manager's frame adds to the client area, as last seen.
    wxSize m_frame;
};
