// A push button that, while the mouse is held on it, sends its parent a stream of spin events on
// a schedule of repeat rules: slow first, then faster, with growing step values.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/button.h>
#include <wx/dynarray.h>
#include <wx/timer.h>

class OCCORE_API ContinuousButtonRule
{
public:
    ContinuousButtonRule(int value, int interval, int count) : m_value(value), m_interval(interval), m_count(count) {}
    virtual ~ContinuousButtonRule() = default;

    int m_value;     // carried by every spin event sent under this rule
    int m_interval;  // milliseconds to the next tick
    int m_count;     // events before moving on; the last rule repeats regardless
};

WX_DECLARE_OBJARRAY_WITH_DECL(ContinuousButtonRule, ArrayOfRule, class OCCORE_API);

class OCCORE_API ocContinuousButton : public wxButton
{
    wxDECLARE_DYNAMIC_CLASS(ocContinuousButton);
    wxDECLARE_EVENT_TABLE();

public:
    static const int TimerId = 1999;

    ocContinuousButton();
    ocContinuousButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0,
                       const wxValidator& validator = wxDefaultValidator,
                       const wxString& name = wxButtonNameStr);

    void AddRule(int value, int interval, int count);
    void ResetRules();
    // Sends the first event of a run from `startRule`; false when the owner vetoed it.
    bool StartSchedule(unsigned long startRule);

    int m_doubleClickRule = 0;

private:
    bool SendSpin();
    void ArmTimer();

    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClick(wxCommandEvent& event);

    ArrayOfRule m_rules;
    unsigned int m_currentRule = 0;
    int m_repeatCount = 0;
    wxTimer m_timer;
};
