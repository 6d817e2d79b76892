// Language lookup: every language code gets a record of the locale library, and the name of a
// system locale that the C library accepts for it.
#include "services/ocApp.h"

#include "services/Cor_Catalog.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <clocale>
#include <map>
#include <string>

namespace
{
// Identifiers for the records registered here; never reused within a run.
int iNextLanguage = wxLANGUAGE_USER_DEFINED;

// The system locale name chosen for a record, by its identifier; a record without an entry uses
// the name the locale library itself would set.
std::map<int, wxString>& LocaleNames()
{
    static std::map<int, wxString> names;
    return names;
}

// Names the C library may know under an older two-letter code.
const char* const Aliases[][2] = {
    {"he", "iw"}, {"id", "in"}, {"yi", "ji"}, {"nb", "no"}, {"nn", "no"},
};

wxString Alias(const wxString& code)
{
    for (const auto& alias : Aliases)
        if (code.StartsWith(alias[0]))
            return alias[1] + code.substr(2);
    return code;
}

// The text before the last "_", or empty.
wxString Shorten(const wxString& name)
{
    const size_t underscore = name.rfind('_');
    return underscore == wxString::npos ? wxString() : name.substr(0, underscore);
}

// Whether the C library has a locale by that name, which it then sets. On Linux the UTF-8 form
// of a name is the one usually installed, and the one the program's text needs, so it comes first.
bool SystemAccepts(const wxString& name)
{
    return wxSetlocale(LC_ALL, name + ".UTF-8") || wxSetlocale(LC_ALL, name);
}

bool SystemAcceptsAShortening(wxString name)
{
    for (; !name.empty(); name = Shorten(name))
        if (SystemAccepts(name))
            return true;
    return false;
}

// The trials switch the process locale; number formatting must not change behind the program's
// back, so the locale in force before them comes back afterwards.
class ProcessLocaleKeeper
{
public:
    ProcessLocaleKeeper() : m_saved(std::setlocale(LC_ALL, nullptr)) {}
    ~ProcessLocaleKeeper() { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    const std::string m_saved;
};

// The program's locale: the name the lookup chose is set outside the library's own record of what
// it replaced, so the locale in force before comes back with this object whether or not the
// library set anything itself.
class ProgramLocale : public wxLocale
{
private:
    ProcessLocaleKeeper m_before;
};

void ChooseLocaleName(const wxString& code, const wxLanguageInfo& info)
{
    ProcessLocaleKeeper keeper;
    if (SystemAcceptsAShortening(code))
        return;
    const wxString aliased = Alias(code);
    LocaleNames()[info.Language] = SystemAcceptsAShortening(aliased) ? aliased : wxString("en_US");
}

const wxLanguageInfo* Register(const wxLanguageInfo& model, const wxString& code)
{
    wxLanguageInfo info = model;  // copied now: adding a language may move the library's records
    info.Language = iNextLanguage++;
    info.CanonicalName = code;
    info.Description = code;
    LocaleNames()[info.Language] = ocApp::LanguageLocaleName(&model);
    wxLocale::AddLanguage(info);
    return wxLocale::FindLanguageInfo(code);
}
}  // namespace

const wxLanguageInfo* ocApp::FindLanguageInfo(wxString code)
{
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
    const bool direct = info != nullptr;
    for (wxString shorter = Shorten(code); !info && !shorter.empty(); shorter = Shorten(shorter))
        info = wxLocale::FindLanguageInfo(shorter);
    if (!info)
    {
        info = wxLocale::FindLanguageInfo("en_US");
        return info ? Register(*info, code) : nullptr;
    }
    ChooseLocaleName(code, *info);
    if (direct && info->CanonicalName == code)
        return info;
    return Register(*info, code);
}

wxString ocApp::LanguageLocaleName(const wxLanguageInfo* info)
{
    const auto found = LocaleNames().find(info->Language);
    return found != LocaleNames().end() ? found->second : info->GetCanonicalWithRegion();
}

wxLocale* ocApp::CreateLocale(int language)
{
    wxLocale* locale = new ProgramLocale;
    // A language whose system locale is not installed under the library's name still gets its
    // catalogs; the name the lookup found for it sets dates and numbers. Text is Unicode
    // throughout, so there is no encoding to convert.
    wxLogNull quiet;
    locale->Init(language, wxLOCALE_LOAD_DEFAULT);
    if (app)
        Cor_CheckCatalogs(app->m_resourceFolder + "languages");
    if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language))
        SystemAccepts(LanguageLocaleName(info));
    return locale;
}
