// The "Language" page: English and every language whose message catalog is installed, each under
// its own name and its English name; choosing one switches the program to it.
#include "options/ocOptionsPages.h"

#include "startup/ocApplication.h"

#include "services/Cor_Catalog.h"
#include "services/Cor_Memory.h"
#include "services/Cor_Path.h"
#include "services/Cor_Trace.h"

#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/translation.h>

#include <memory>

namespace
{
const int kTracePage = 2;
const int kTraceScan = 3;
const wxString kEnglishLabel = " U.S. English";
const wxString kEnglish = "en_US";
// A label several catalogs share: each is listed with its code instead.
const wxString kShared = "*";

bool IsEnglish(const wxString& code)
{
    return code == "en" || code == kEnglish;
}

void Trace(int category, const char* label, const wxString& text = wxString())
{
    if (text.empty())
        Cor_Trace(category, label);
    else
        Cor_Trace(category, label, L"%s", static_cast<const wchar_t*>(text.wc_str()));
}

// The label of the catalog now loaded: its own name and its English name, or the English name
// alone. A catalog that names neither is listed under the language's English description.
wxString CatalogLabel(const wxLanguageInfo* info)
{
    wxTranslations* translations = wxTranslations::Get();
    const wxString* name = translations ? translations->GetTranslatedString("language~name", "oculith") : nullptr;
    const wxString* english =
        translations ? translations->GetTranslatedString("language~name~in~english", "oculith") : nullptr;
    const wxString englishName = english ? *english : info->Description;
    return name ? *name + " / " + englishName : englishName;
}

// Loads the catalog of `code` into a locale of its own for as long as the label is read.
wxString LabelOf(const wxString& code)
{
    Trace(kTraceScan, "2.3.3");
    const wxLanguageInfo* info = ocApp::FindLanguageInfo(code);
    Trace(kTraceScan, "2.3.4");
    if (!info)
        return wxString();
    Trace(kTraceScan, "2.3.5");
    wxLocale locale;
    // The system locale of a language is often not installed on Linux; its catalog still
    // decides whether the language can be offered.
    locale.Init(info->Language, wxLOCALE_LOAD_DEFAULT);
    // A damaged catalog is not offered.
    Cor_CheckCatalogs(app->m_resourceFolder + "languages");
    Trace(kTraceScan, "2.3.6");
    if (!locale.AddCatalog("oculith", wxLANGUAGE_UNKNOWN, wxString()))
        return wxString();
    Trace(kTraceScan, "2.3.7");
    const wxString label = CatalogLabel(info);
    Trace(kTraceScan, "2.3.8", label);
    return label;
}
}  // namespace

void ocOptions_Log::DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&)
{
    Cor_Trace(m_category, m_label, L"%s", static_cast<const wchar_t*>(message.wc_str()));
}

wxIMPLEMENT_DYNAMIC_CLASS(ocLanguageOptions, ocOptionsPage);

wxBEGIN_EVENT_TABLE(ocLanguageOptions, ocOptionsPage)
    EVT_LISTBOX(ID_LIST, ocLanguageOptions::OnLanguageSelected)
    EVT_LISTBOX_DCLICK(ID_LIST, ocLanguageOptions::OnLanguageDoubleClicked)
wxEND_EVENT_TABLE()

ocLanguageOptions::ocLanguageOptions() : ocOptionsPage(ID), m_List(nullptr)
{
}

ocLanguageOptions::ocLanguageOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_List(nullptr)
{
    CreatePage(parent, id, pos, size, style);
}

ocLanguageOptions::~ocLanguageOptions()
{
    ClearLanguageControl();
}

void ocLanguageOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    m_List = new wxListBox(this, ID_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE | wxSUNKEN_BORDER);
    top->Add(m_List, 1, wxEXPAND | wxALL, 10);
    SetSizer(top);
    LoadLanguages();
}

void ocLanguageOptions::InitDialog()
{
    LoadLanguages();
    ocOptionsPage::InitDialog();
}

void ocLanguageOptions::ClearLanguageControl()
{
    if (!m_List)
        return;
    for (unsigned int i = 0; i < m_List->GetCount(); ++i)
        if (void* code = m_List->GetClientData(i))
        {
            Cor_Free(code);
            m_List->SetClientData(i, nullptr);
        }
    m_List->Clear();
}

int ocLanguageOptions::CompareStrings(wxString* a, wxString* b)
{
    const int folded = a->CmpNoCase(*b);
    return folded != 0 ? folded : a->Cmp(*b);
}

void ocLanguageOptions::LoadLanguages()
{
    Trace(kTracePage, "2.1");
    // Catalogs that fail to load say so in the log: into the trace with it, not into a box.
    const bool verbose = wxLog::GetVerbose();
    const wxLogLevel level = wxLog::GetLogLevel();
    wxLog::SetVerbose(true);
    wxLog::SetLogLevel(10000);
    wxLog* previous = wxLog::SetActiveTarget(new ocOptions_Log(kTraceScan, "2.1"));

    ClearLanguageControl();
    m_List->Append(kEnglishLabel, Cor_StrDup(kEnglish.wc_str()));
    const wxString current = app->m_language;
    wxString selected = IsEnglish(current) ? kEnglishLabel : wxString();

    Trace(kTraceScan, "2.2");
    const int language = app->m_locale ? app->m_locale->GetLanguage() : wxLANGUAGE_ENGLISH_US;
    const wxString folder = app->m_resourceFolder + "languages";
    wxArrayString catalogs;
    Cor_GetAllFiles(folder, &catalogs, "oculith.mo", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);

    MapStringToString labels(100);
    for (const wxString& path : catalogs)
    {
        Trace(kTraceScan, "2.3.1", path);
        // Catalogs lie at languages/<code>/oculith.mo.
        wxString code = path.Mid(folder.length() + 1);
        if (!code.EndsWith("/oculith.mo", &code))
            continue;
        Trace(kTraceScan, "2.3.2", code);
        if (IsEnglish(code))
            continue;
        const wxString label = LabelOf(code);
        if (label.empty())
            continue;
        MapStringToString::iterator known = labels.find(label);
        if (known == labels.end())
        {
            Trace(kTraceScan, "2.3.9");
            labels[label] = code;
            continue;
        }
        if (known->second != kShared)
        {
            labels[label + " (" + known->second + ")"] = known->second;
            labels[label] = kShared;
        }
        labels[label + " (" + code + ")"] = code;
        Trace(kTraceScan, "2.3.10", code);
    }

    // The scan's locales changed the process locale: the program's own comes back.
    Trace(kTraceScan, "2.4");
    delete app->m_locale;
    app->m_locale = ocApp::CreateLocale(language);
    app->m_locale->AddCatalog("oculith");
    Trace(kTraceScan, "2.5");

    std::vector<wxString> sorted;
    for (const auto& entry : labels)
        if (entry.second != kShared)
            sorted.push_back(entry.first);
    std::sort(sorted.begin(), sorted.end(),
              [](wxString a, wxString b) { return CompareStrings(&a, &b) < 0; });
    Trace(kTraceScan, "2.6");
    for (const wxString& label : sorted)
    {
        const wxString code = labels[label];
        m_List->Append(label, Cor_StrDup(code.wc_str()));
        if (code == current)
            selected = label;
    }
    Trace(kTraceScan, "2.7");
    if (!selected.empty())
        m_List->SetStringSelection(selected);

    delete wxLog::SetActiveTarget(previous);
    wxLog::SetLogLevel(level);
    wxLog::SetVerbose(verbose);
    Trace(kTracePage, "2.99");
}

bool ocLanguageOptions::Validate()
{
    return ocOptionsPage::Validate() && TransferDataFromWindow();
}

bool ocLanguageOptions::Apply()
{
    if (!Validate())
        return false;
    if (IsModified())
    {
        const int item = m_List->GetSelection();
        ocApplication* application = ocApplication::Get();
        if (item != wxNOT_FOUND && application)
            application->SetLanguage(static_cast<const wchar_t*>(m_List->GetClientData(item)), nullptr);
        SetModified(false);
    }
    return true;
}

void ocLanguageOptions::OnLanguageSelected(wxCommandEvent&)
{
    if (TransferDataFromWindow())
        SetModified(true);
}

void ocLanguageOptions::OnLanguageDoubleClicked(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    SetModified(true);
    Apply();
}
