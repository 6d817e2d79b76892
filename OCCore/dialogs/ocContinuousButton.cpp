/*
 * Turns a held mouse button into repeated spin events. A press sends the first event at once and
 * arms a one-shot timer; each tick picks the rule, sends its value and arms the timer again. The
 * run ends when the owner vetoes an event, the button is released or a click arrives.
 */
#include "dialogs/ocContinuousButton.h"

#include <wx/arrimpl.cpp>
#include <wx/spinbutt.h>
#include <wx/utils.h>

WX_DEFINE_OBJARRAY(ArrayOfRule);

wxIMPLEMENT_DYNAMIC_CLASS(ocContinuousButton, wxButton);

wxBEGIN_EVENT_TABLE(ocContinuousButton, wxButton)
    EVT_LEFT_DOWN(ocContinuousButton::OnLButtonDown)
    EVT_LEFT_DCLICK(ocContinuousButton::OnLButtonDblClk)
    EVT_LEFT_UP(ocContinuousButton::OnLButtonUp)
    EVT_TIMER(ocContinuousButton::TimerId, ocContinuousButton::OnTimer)
    EVT_BUTTON(wxID_ANY, ocContinuousButton::OnClick)
wxEND_EVENT_TABLE()

ocContinuousButton::ocContinuousButton()
{
}

ocContinuousButton::ocContinuousButton(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                                       const wxSize& size, long style, const wxValidator& validator,
                                       const wxString& name)
    : wxButton(parent, id, label, pos, size, style, validator, name)
{
    m_timer.SetOwner(this, TimerId);
}

void ocContinuousButton::AddRule(int value, int interval, int count)
{
    m_rules.Add(ContinuousButtonRule(value, interval, count));
}

void ocContinuousButton::ResetRules()
{
    m_rules.Clear();
}

bool ocContinuousButton::SendSpin()
{
    wxSpinEvent spin(wxEVT_SPIN, GetId());
    spin.SetEventObject(this);
    spin.SetPosition(m_rules[m_currentRule].m_value);
    GetEventHandler()->ProcessEvent(spin);
    return spin.IsAllowed();
}

void ocContinuousButton::ArmTimer()
{
    // One-shot, so each tick can use its own rule's interval, and a run stops simply by not arming
    // again.
    m_timer.StartOnce(m_rules[m_currentRule].m_interval);
}

bool ocContinuousButton::StartSchedule(unsigned long startRule)
{
    if (m_timer.IsRunning())
        m_timer.Stop();
    if (m_rules.IsEmpty())
    {
        // One step at once, a pause, then steps of growing size every tenth of a second.
        AddRule(1, 500, 1);
        AddRule(1, 100, 10);
        for (int value = 2; value <= 9; ++value)
            AddRule(value, 100, 10);
        AddRule(10, 100, 0);
    }
    // A start beyond the end falls back to the last rule: with the eleven default rules, 99
    // becomes 10. A negative m_doubleClickRule turns into a huge unsigned value and ends there
    // too.
    m_currentRule = startRule < m_rules.GetCount() ? static_cast<unsigned int>(startRule)
                                                   : static_cast<unsigned int>(m_rules.GetCount() - 1);
    m_repeatCount = 0;
    if (!SendSpin())
        return false;
    ArmTimer();
    return true;
}

void ocContinuousButton::OnTimer(wxTimerEvent&)
{
    // Polling the buttons ends the run even if the release never reached this control.
    const wxMouseState mouse = wxGetMouseState();
    if (!mouse.LeftIsDown() && !mouse.MiddleIsDown() && !mouse.RightIsDown())
        return;
    const unsigned int last = static_cast<unsigned int>(m_rules.GetCount() - 1);
    // The event that opened the rule is already sent, so a count of 10 means that one plus nine
    // ticks; the tenth tick moves on. Rules with a count of zero or less are passed over, except
    // the last.
    if (++m_repeatCount >= m_rules[m_currentRule].m_count && m_currentRule < last)
    {
        ++m_currentRule;
        m_repeatCount = 0;
        while (m_currentRule < last && m_rules[m_currentRule].m_count <= 0)
            ++m_currentRule;
    }
    if (SendSpin())
        ArmTimer();
}

void ocContinuousButton::OnLButtonDown(wxMouseEvent& event)
{
    // Skipped, the press reaches the native button and shows it pressed; a veto swallows it.
    if (StartSchedule(0))
        event.Skip();
}

void ocContinuousButton::OnLButtonDblClk(wxMouseEvent& event)
{
    if (StartSchedule(static_cast<unsigned long>(m_doubleClickRule)))
        event.Skip();
}

void ocContinuousButton::OnLButtonUp(wxMouseEvent& event)
{
    if (m_timer.IsRunning())
        m_timer.Stop();
    event.Skip();
}

// The click is not skipped, so it stops here and the parent gets the spin events alone.
void ocContinuousButton::OnClick(wxCommandEvent&)
{
    if (m_timer.IsRunning())
        m_timer.Stop();
}
