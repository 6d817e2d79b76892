// Single settings values: the configuration store, except paths beginning with "-", whose values
// live in memory for this run only. Every call asks the store anew; nothing is cached, and no
// reader ever writes its default back.
#include "services/ocApp.h"

#include "services/Cor_Text.h"

#include <wx/config.h>
#include <wx/filename.h>

#include <algorithm>
#include <climits>
#include <cwctype>

namespace
{
wxString SettingsPath(const wxString& section, const wxString& key)
{
    if (!section.empty() && !key.empty())
        return section + "/" + key;
    return section + key;
}

bool IsTransientPath(const wxString& path)
{
    return !path.empty() && path[0] == '-';
}

// "%d" scan: leading white space, an optional sign, decimal digits up to the first other
// character. Values beyond int saturate instead of wrapping.
bool ScanInt(const wxString& text, int* value)
{
    size_t i = 0;
    while (i < text.length() && std::iswspace(text[i]))
        ++i;
    const bool negative = i < text.length() && text[i] == '-';
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        ++i;
    if (i == text.length() || !std::iswdigit(text[i]))
        return false;
    long long magnitude = 0;
    for (; i < text.length() && std::iswdigit(text[i]); ++i)
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (text[i] - '0');
    const long long signedValue = negative ? -magnitude : magnitude;
    *value = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, signedValue)));
    return true;
}

wxColour UnpackColour(long packed)
{
    return wxColour(packed & 255, (packed >> 8) & 255, (packed >> 16) & 255);
}

long PackColour(const wxColour& colour)
{
    return colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16);
}

bool ScanColour(const wxString& text, wxColour* colour)
{
    int packed;
    if (!ScanInt(text, &packed))
        return false;
    *colour = UnpackColour(packed);
    return true;
}

bool ScanBool(const wxString& text, bool* value)
{
    *value = text != "0";
    return true;
}

// Floats are kept with a point; a value read here is untouched when the text holds no number.
bool ScanFloat(const wxString& text, double* value)
{
    return Cor_FloatFromString(text, L"%le", value, L".") > 0;
}

// A store text may have been written by hand with a decimal comma.
bool ScanStoreFloat(const wxString& text, double* value)
{
    wxString pointed = text;
    pointed.Replace(",", ".");
    return ScanFloat(pointed, value);
}

wxString CompleteFolder(wxString folder)
{
    if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
        folder += wxFileName::GetPathSeparator();
    return folder;
}

// An empty or unreadable text gives the default.
template <typename T, typename Scan>
T Decode(const wxString& text, const T& def, Scan scan)
{
    T value = def;
    return !text.empty() && scan(text, &value) ? value : def;
}

// One reader's view of a setting: the path, the store, and the kind of entry the store holds
// there, asked before anything else so that a store entry wins over the transient map.
class Setting
{
public:
    Setting(const wxString& section, const wxString& key)
        : m_path(SettingsPath(section, key)),
          m_store(wxConfigBase::Get()),
          m_type(m_store->GetEntryType(m_path))
    {
    }

    wxConfigBase::EntryType Type() const { return m_type; }

    wxString StoreText() const
    {
        wxString text;
        ReadText(&text);
        return text;
    }

    template <typename T, typename Scan>
    T DecodeStoreText(const T& def, Scan scan) const
    {
        wxString text;
        return ReadText(&text) ? Decode(text, def, scan) : def;
    }

    template <typename T, typename Convert>
    T ReadInteger(const T& def, Convert convert) const
    {
        long number;
        return m_store->Read(m_path, &number) ? convert(number) : def;
    }

    bool ReadBoolean(bool def) const { return m_store->ReadBool(m_path, def); }

    // The value of a transient path from the map; the default for any other path.
    template <typename T, typename Scan>
    T DecodeTransient(const MapStringToString& transient, const T& def, Scan scan) const
    {
        if (!IsTransientPath(m_path))
            return def;
        const MapStringToString::const_iterator it = transient.find(m_path);
        return it == transient.end() ? def : Decode(it->second, def, scan);
    }

private:
    // Texts come back as they were written: a "$NAME" in a folder or file name is not an
    // environment variable, whatever the store does by default.
    bool ReadText(wxString* text) const
    {
        const bool expanding = m_store->IsExpandingEnvVars();
        m_store->SetExpandEnvVars(false);
        const bool found = m_store->Read(m_path, text, wxString());
        m_store->SetExpandEnvVars(expanding);
        return found;
    }

    const wxString m_path;
    wxConfigBase* const m_store;
    const wxConfigBase::EntryType m_type;
};

// A transient path keeps `text` in the map; any other goes to the store with its typed write.
template <typename V>
void WriteSetting(MapStringToString& transient, const wxString& section, const wxString& key,
                  const V& storeValue, const wxString& text)
{
    const wxString path = SettingsPath(section, key);
    if (IsTransientPath(path))
        transient[path] = text;
    else
        wxConfigBase::Get()->Write(path, storeValue);
}

wxString IntText(long value)
{
    return wxString::Format("%ld", value);
}
}  // namespace

bool ocApp::GetProfileBool(wxString section, wxString key, bool def)
{
    const Setting setting(section, key);
    switch (setting.Type())
    {
    case wxConfigBase::Type_String:
        return setting.DecodeStoreText(def, ScanBool);
    case wxConfigBase::Type_Integer:
        return setting.ReadInteger(def, [](long v) { return v != 0; });
    case wxConfigBase::Type_Boolean:
        return setting.ReadBoolean(def);
    default:
        return setting.DecodeTransient(m_transientSettings, def, ScanBool);
    }
}

wxColour ocApp::GetProfileColor(wxString section, wxString key, wxColour def)
{
    const Setting setting(section, key);
    switch (setting.Type())
    {
    case wxConfigBase::Type_String:
        return setting.DecodeStoreText(def, ScanColour);
    case wxConfigBase::Type_Integer:
        return setting.ReadInteger(def, UnpackColour);
    default:
        return setting.DecodeTransient(m_transientSettings, def, ScanColour);
    }
}

double ocApp::GetProfileFloat(wxString section, wxString key, double def)
{
    const Setting setting(section, key);
    switch (setting.Type())
    {
    case wxConfigBase::Type_String:
        return setting.DecodeStoreText(def, ScanStoreFloat);
    case wxConfigBase::Type_Integer:
        return setting.ReadInteger(def, [](long v) { return static_cast<double>(v); });
    default:
        return setting.DecodeTransient(m_transientSettings, def, ScanFloat);
    }
}

wxString ocApp::GetProfileFolderName(wxString section, wxString key, wxString def)
{
    return CompleteFolder(GetProfileString(section, key, def));
}

int ocApp::GetProfileInt(wxString section, wxString key, int def)
{
    const Setting setting(section, key);
    switch (setting.Type())
    {
    case wxConfigBase::Type_String:
        return setting.DecodeStoreText(def, ScanInt);
    case wxConfigBase::Type_Integer:
        return setting.ReadInteger(def, [](long v) { return static_cast<int>(v); });
    default:
        return setting.DecodeTransient(m_transientSettings, def, ScanInt);
    }
}

wxString ocApp::GetProfileString(wxString section, wxString key, wxString def)
{
    const Setting setting(section, key);
    // An empty text that the store holds is a value, not a missing one.
    if (setting.Type() == wxConfigBase::Type_String)
        return setting.StoreText();
    return setting.DecodeTransient(m_transientSettings, def,
                                   [](const wxString& text, wxString* value) {
                                       *value = text;
                                       return true;
                                   });
}

void ocApp::WriteProfileBool(wxString section, wxString key, bool value)
{
    WriteSetting(m_transientSettings, section, key, value, value ? "1" : "0");
}

void ocApp::WriteProfileColor(wxString section, wxString key, wxColour value)
{
    const long packed = PackColour(value);
    WriteSetting(m_transientSettings, section, key, packed, IntText(packed));
}

void ocApp::WriteProfileFloat(wxString section, wxString key, double value)
{
    WriteProfileString(section, key, Cor_FloatToString(L"%g", value, L"."));
}

void ocApp::WriteProfileFolderName(wxString section, wxString key, wxString value)
{
    WriteProfileString(section, key, CompleteFolder(value));
}

void ocApp::WriteProfileInt(wxString section, wxString key, int value)
{
    WriteSetting(m_transientSettings, section, key, static_cast<long>(value), IntText(value));
}

void ocApp::WriteProfileString(wxString section, wxString key, wxString value)
{
    WriteSetting(m_transientSettings, section, key, value, value);
}
