// One list of keys serves both directions of a tool dialog's profile group: each call reads the
// key into the value (the value as default) while loading and writes the value while saving.
#pragma once

#include "document/ocSettingRanges.h"

#include <wx/string.h>

#include <functional>

class ocProfile;

class ocProfileKeys
{
public:
    // The group of `dialog`'s tool inside `profile` ("Profiles/<name>").
    ocProfileKeys(ocProfile* dialog, const wxString& profile, bool loading);

    typedef std::function<void(ocProfileKeys&)> Exchange;
    // A tool dialog's LoadFromProfile: reads the keys, then shows the values once the dialog is up.
    static void Load(ocProfile* dialog, const wxString& profile, const Exchange& exchange);
    // A tool dialog's SaveToProfile: takes the controls' values (nothing is written when that
    // fails), then writes the keys.
    static void Save(ocProfile* dialog, const wxString& profile, const Exchange& exchange);

    bool Loading() const { return m_loading; }
    void Flag(const wxString& key, bool& value);
    void Integer(const wxString& key, int& value);
    void Decimal(const wxString& key, double& value);
    // A value read is brought into the range its field allows; a decimal of no number keeps the
    // value it had.
    void Integer(const wxString& key, int& value, const ocIntRange& range);
    void Decimal(const wxString& key, double& value, const ocDecimalRange& range);
    void Text(const wxString& key, wxString& value);

private:
    ocProfile* m_dialog;
    wxString m_section;
    bool m_loading;
};
