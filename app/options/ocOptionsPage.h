// The base of the options dialog's pages: a panel that keeps its own copy of the values it edits,
// knows whether the user changed them since they were last applied, and validates, applies and
// cancels them when the dialog asks.
#pragma once

#include <wx/panel.h>
#include <wx/string.h>

class ocFrame;
class ocOptions;

class ocOptionsPage : public wxPanel
{
    wxDECLARE_CLASS(ocOptionsPage);

public:
    explicit ocOptionsPage(unsigned int helpId);

    // Commits the page's values to the settings and the running program; false leaves the page
    // current with its values unapplied.
    virtual bool Apply();
    // Throws away what the page changed live; only pages that act before Apply need it.
    virtual void Cancel();
    // `force` false keeps a number field's refused entry visible.
    virtual bool TransferDataToWindow(bool force);
    virtual void SetModified(bool modified);
    // Builds the page's controls; called again on a live page after its children went.
    virtual void CreateControls();

    bool TransferDataToWindow() override;
    bool Validate() override;
    void InitDialog() override;

    bool IsModified() const { return m_modified; }
    unsigned int GetHelpId() const { return m_helpId; }
    // The dialog the page belongs to, or null for a page shown on its own.
    ocOptions* GetOptions() const;

    // The folder chooser for the setting named `what`: the chosen folder ending in a separator,
    // or `current` unchanged when the user cancels.
    wxString BrowseFor(wxString what, wxString current);
    // False, after saying why, when `folder` is a file, does not exist, or (with `writable`) is
    // one the user running the program may not write in.
    bool CheckExistence(wxString what, wxString folder, bool writable);
    // `folder` with a path separator at its end.
    static wxString WithSeparator(wxString folder);
    // The program's main frame, or null before it exists (and in a program without one).
    static ocFrame* MainFrame();

protected:
    // The panel, the controls and the fit every page's construction ends with.
    void CreatePage(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    // The handler patterns: a choice taken over (and shown again when `refresh`), and a text
    // field that reports a real edit.
    bool TakeChoice(bool refresh);
    void FieldEdited(int id);
    void OnTransferFromWindow(wxCommandEvent& event);

private:
    unsigned int m_helpId;
    bool m_modified;
};
