// The modeless progress dialog driven by the application's progress stack: a task line, a gauge,
// optional named steps with tick marks, the bell (a sound when the work completes) and an
// optional Cancel button. While shown through Show(true) it disables the other top-level windows;
// each update that changes what it shows lets the event loop run once.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/list.h>

class wxBitmapButton;
class wxButton;
class wxFlexGridSizer;
class wxGauge;
class wxStaticText;
class wxStdDialogButtonSizer;

class OCCORE_API ocProgress : public ocLocalizedDialog
{
    wxDECLARE_DYNAMIC_CLASS(ocProgress);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_PROGRESS = 62,
        ID_BELL = 63,
    };

    ocProgress();
    ocProgress(int range, wxWindow* parent, bool hasCancel);
    ~ocProgress() override;

    bool Show(bool show = true) override;
    void Update() override;
    virtual bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style);
    virtual void CreateControls();

    virtual void AddStep(wxString name);
    virtual bool GetAnnunciator();
    virtual bool GetAnnunciatorClicked();
    virtual void Realize();
    virtual void SetAnnunciator(bool on);
    virtual void SetStep(wxString name, bool done);
    // Shows a gauge value and, when `text` is not null, a new task text; false once cancelled.
    virtual bool Update(int value, const wchar_t* text);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();

    void OnAnnunciator(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    int m_range;
    bool m_hasCancel;
    bool m_cancelled;
    bool m_annunciator;
    bool m_annunciatorClicked;
    wxWindowList* m_disabledWindows;
    wxStaticText* m_taskText;
    wxGauge* m_gauge;
    wxBitmapButton* m_bellButton;
    wxFlexGridSizer* m_stepsSizer;
    wxStdDialogButtonSizer* m_buttonSizer;
    wxButton* m_cancelButton;

private:
    void Construct(int range, wxWindow* parent, bool hasCancel);
    void EnableDisabledWindows();
};
