// Single settings values: the configuration store, except sections beginning with "-", which
// live in memory for this run only. Values are stored as text in the encodings below, so a
// text-file store and a typed store read back alike.
#include "services/ocApp.h"

#include <wx/config.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
wxString ComposePath(const wxString& section, const wxString& key)
{
    if (!section.empty() && !key.empty())
        return section + "/" + key;
    return section + key;
}

bool IsTransient(const wxString& path)
{
    return !path.empty() && path[0] == '-';
}

// "%d" scan: leading blanks, optional sign, digits; stops at the first other character.
bool ScanInt(const wxString& text, long& value)
{
    const wxScopedCharBuffer narrow = text.utf8_str();
    const char* s = narrow.data();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
        ++s;
    const char* digits = s + ((*s == '+' || *s == '-') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    value = std::strtol(s, nullptr, 10);
    return true;
}

wxColour UnpackColour(long v)
{
    return wxColour(v & 255, (v >> 8) & 255, (v >> 16) & 255);
}

long PackColour(const wxColour& c)
{
    return c.Red() | (c.Green() << 8) | (c.Blue() << 16);
}

// Floats are always written and read with a point, whatever the user's locale.
wxString FloatText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    const char point = *std::localeconv()->decimal_point;
    for (char* p = buffer; *p; ++p)
        if (*p == point)
            *p = '.';
    return wxString::FromAscii(buffer);
}

bool ScanFloat(wxString text, double& value)
{
    return text.ToCDouble(&value) || [&] {
        // Like "%le": trailing characters after a number are ignored.
        const wxScopedCharBuffer narrow = text.utf8_str();
        char* end = nullptr;
        wxString digits;
        const char* s = narrow.data();
        while (*s == ' ' || *s == '\t')
            ++s;
        size_t n = 0;
        while (s[n] && std::strchr("+-0123456789.eE", s[n]))
            ++n;
        for (; n > 0; --n)
        {
            digits = wxString::FromAscii(s, n);
            if (digits.ToCDouble(&value))
                return true;
        }
        (void)end;
        return false;
    }();
}

wxString CompleteFolder(wxString folder)
{
    if (!folder.empty() && !folder.EndsWith("/"))
        folder += "/";
    return folder;
}
}  // namespace

// Reads the entry at `path` as text; false when the store and the transient map have nothing
// usable. `fromStore` tells which of the two answered, since only store texts have commas mended.
static bool ReadText(const MapStringToString& transient, const wxString& path, wxString& text,
                     bool& fromStore)
{
    wxConfigBase* config = wxConfigBase::Get();
    if (config->GetEntryType(path) == wxConfigBase::Type_String || config->HasEntry(path))
    {
        fromStore = true;
        return config->Read(path, &text, wxString());
    }
    fromStore = false;
    if (!IsTransient(path))
        return false;
    MapStringToString::const_iterator it = transient.find(path);
    if (it == transient.end() || it->second.empty())
        return false;
    text = it->second;
    return true;
}

bool ocApp::GetProfileBool(wxString section, wxString key, bool def)
{
    wxString text;
    bool fromStore;
    if (!ReadText(m_transientSettings, ComposePath(section, key), text, fromStore) || text.empty())
        return def;
    return text != "0";
}

wxColour ocApp::GetProfileColor(wxString section, wxString key, wxColour def)
{
    wxString text;
    bool fromStore;
    long v;
    if (!ReadText(m_transientSettings, ComposePath(section, key), text, fromStore) || !ScanInt(text, v))
        return def;
    return UnpackColour(v);
}

double ocApp::GetProfileFloat(wxString section, wxString key, double def)
{
    wxString text;
    bool fromStore;
    if (!ReadText(m_transientSettings, ComposePath(section, key), text, fromStore))
        return def;
    if (fromStore)
        text.Replace(",", ".");
    double v;
    return ScanFloat(text, v) ? v : def;
}

wxString ocApp::GetProfileFolderName(wxString section, wxString key, wxString def)
{
    return CompleteFolder(GetProfileString(section, key, def));
}

int ocApp::GetProfileInt(wxString section, wxString key, int def)
{
    wxString text;
    bool fromStore;
    long v;
    if (!ReadText(m_transientSettings, ComposePath(section, key), text, fromStore) || !ScanInt(text, v))
        return def;
    return static_cast<int>(v);
}

wxString ocApp::GetProfileString(wxString section, wxString key, wxString def)
{
    const wxString path = ComposePath(section, key);
    wxConfigBase* config = wxConfigBase::Get();
    if (config->HasEntry(path))
    {
        wxString text;
        return config->Read(path, &text, wxString()) || true ? text : def;
    }
    if (IsTransient(path))
    {
        MapStringToString::const_iterator it = m_transientSettings.find(path);
        if (it != m_transientSettings.end() && !it->second.empty())
            return it->second;
    }
    return def;
}

void ocApp::WriteProfileBool(wxString section, wxString key, bool value)
{
    WriteProfileString(section, key, value ? "1" : "0");
}

void ocApp::WriteProfileColor(wxString section, wxString key, wxColour value)
{
    WriteProfileInt(section, key, static_cast<int>(PackColour(value)));
}

void ocApp::WriteProfileFloat(wxString section, wxString key, double value)
{
    WriteProfileString(section, key, FloatText(value));
}

void ocApp::WriteProfileFolderName(wxString section, wxString key, wxString value)
{
    WriteProfileString(section, key, CompleteFolder(value));
}

void ocApp::WriteProfileInt(wxString section, wxString key, int value)
{
    WriteProfileString(section, key, wxString::Format("%d", value));
}

void ocApp::WriteProfileString(wxString section, wxString key, wxString value)
{
    const wxString path = ComposePath(section, key);
    if (IsTransient(path))
        m_transientSettings[path] = value;
    else
        wxConfigBase::Get()->Write(path, value);
}
