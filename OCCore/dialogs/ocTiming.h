// The stage timers: 42 numbered stopwatches that code across the system brackets its work with
// (pTiming->Start(stage), pTiming->Stop(stage)), and the diagnostic window that shows nineteen of
// them. The stopwatches live for the whole process, independent of the window, which dies with
// the main frame: late Start and Stop calls stay harmless.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <cstdio>

class ocTiming;
class ocTextCtrl;
class wxScrolledWindow;
class wxStaticText;

class OCCORE_API ocStageTimers
{
public:
    enum
    {
        StageCount = 42,
        StageWizard = 0,
        StageWizardRest = 1,  // computed: wizard less reading and writing
        StageRead = 3,
        StageWrite = 21,
        StageFirstTimer = 22,
    };
    // Milliseconds of some fixed clock; replaceable so that tests need no sleeping (null: the
    // system clock).
    typedef long long (*Clock)();

    ocStageTimers();

    void Start(int stage);
    void Stop(int stage);
    double Time(int stage) const;
    // Sets every total to 0; running stages go on running.
    void DoTimingReset();
    // Writes every stage as text lines; the result of the last write (negative on failure).
    int PrintResults(FILE* file, const wchar_t* title);
    // Stage 1: the wizard's time without reading and writing, never negative.
    void ComputeWizardRest();

    void SetClock(Clock clock);
    // The window that shows the timers, or null.
    ocTiming* GetWindow() const { return m_window; }
    void SetWindow(ocTiming* window) { m_window = window; }

private:
    void RefreshWindow();

    Clock m_clock;
    ocTiming* m_window;
    long long m_start[StageCount];
    int m_depth[StageCount];
    double m_seconds[StageCount];
};

// The process's stage timers; never null.
extern OCCORE_API ocStageTimers* pTiming;

class OCCORE_API ocTiming : public ocLocalizedDialog
{
    wxDECLARE_DYNAMIC_CLASS(ocTiming);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_TIMING = 36,
        ID_RESET = 35,
        ID_FIRST_FIELD = 37,
        RowCount = 19,
    };

    explicit ocTiming(wxWindow* parent = nullptr);
    ~ocTiming() override;

    bool TransferDataToWindow() override;
    void InitDialog() override;
    bool LoadDialogStrings() override;
    virtual bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style);
    virtual void CreateControls();
    virtual bool TransferDataToWindow(bool force);

    bool IsInitialised() const { return m_initialised; }
    // The stage shown in a row (0 to 18).
    static int StageOfRow(int row);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    void OnResetTiming(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);

    wxStaticText* m_wizardLabel;
    // The timers' rows, above the buttons.
    wxScrolledWindow* m_body = nullptr;
    bool m_initialised;

private:
    ocTextCtrl* m_fields[RowCount];
};
