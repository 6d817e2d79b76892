/*
 * Carries a tool dialog's settings between its variables and the profile group named after the
 * tool. Load and Save each build a short-lived object with the direction fixed and pass it to the
 * caller's exchange function, whose calls go through the dialog's own profile accessors.
 */
#include "dialogs/ocProfileKeys.h"

#include "dialogs/ocProfile.h"

ocProfileKeys::ocProfileKeys(ocProfile* dialog, const wxString& profile, bool loading)
    : m_dialog(dialog), m_section(profile + "/" + dialog->m_tool), m_loading(loading)
{
}

void ocProfileKeys::Flag(const wxString& key, bool& value)
{
    if (m_loading)
        value = m_dialog->GetProfileBool(m_section, key, value);
    else
        m_dialog->WriteProfileBool(m_section, key, value);
}

void ocProfileKeys::Integer(const wxString& key, int& value)
{
    if (m_loading)
        value = m_dialog->GetProfileInt(m_section, key, value);
    else
        m_dialog->WriteProfileInt(m_section, key, value);
}

void ocProfileKeys::Decimal(const wxString& key, double& value)
{
    if (m_loading)
        value = m_dialog->GetProfileFloat(m_section, key, value);
    else
        m_dialog->WriteProfileFloat(m_section, key, value);
}

void ocProfileKeys::Integer(const wxString& key, int& value, const ocIntRange& range)
{
    Integer(key, value);
    // Clamped after the exchange, so an out-of-range number read from the profile does not stay in
    // the variable.
    value = range.Clamp(value);
}

void ocProfileKeys::Decimal(const wxString& key, double& value, const ocDecimalRange& range)
{
    // Kept because the read overwrites value, and the clamp needs the earlier number to fall back
    // on.
    const double was = value;
    Decimal(key, value);
    value = range.Clamp(value, was);
}

void ocProfileKeys::Text(const wxString& key, wxString& value)
{
    if (m_loading)
        value = m_dialog->GetProfileString(m_section, key, value);
    else
        m_dialog->WriteProfileString(m_section, key, value);
}

void ocProfileKeys::Load(ocProfile* dialog, const wxString& profile, const Exchange& exchange)
{
    ocProfileKeys keys(dialog, profile, true);
    exchange(keys);
    if (dialog->m_initialised)
        dialog->TransferDataToWindow(true);
}

void ocProfileKeys::Save(ocProfile* dialog, const wxString& profile, const Exchange& exchange)
{
    // Before initialisation the controls are not consulted, and the variables are written as they
    // stand.
    if (dialog->m_initialised && !dialog->TransferDataFromWindow())
        return;
    ocProfileKeys keys(dialog, profile, false);
    exchange(keys);
}
