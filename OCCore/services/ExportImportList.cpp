/*
 * Keeps each filter as a position in two parallel arrays, and each of its extensions as a record
 * that points back to that position. AddFilter fills them, FinishFilters then closes the list and
 * joins the dialog's wildcard, and FindFilterFor turns a file name into the record index that
 * FilterType and Filter take. The user's choice is remembered by description, not by position.
 */
#include "services/ExportImportList.h"

#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <wx/arrimpl.cpp>
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfExportImportInfo);

namespace
{
const wxString AllFilesWildcard = "(*.*)|*.*";
}

void ExportImportList::AddFilter(wxString description, wxString wildcard, bool fromExtension,
                                 wxObject* handler)
{
    if (wildcard.empty())
        return;
    m_descriptions.Add(description);
    m_wildcards.Add(wildcard);
    const int filter = static_cast<int>(m_wildcards.GetCount()) - 1;

    // Only the patterns after the "|" count; the shown part before it is free text.
    const size_t bar = wildcard.find('|');
    // Such a filter still shows in the dialog, but no file name can be matched to it.
    if (bar == wxString::npos)
        return;
    for (size_t star = wildcard.find('*', bar); star != wxString::npos;
         star = wildcard.find('*', star))
    {
        // The extension keeps its dot: "*.jpg;*.jpeg" gives ".jpg", then ".jpeg". The search
        // resumes at the separator, so the second star of "*.*" belongs to the extension ".*".
        const size_t begin = star + 1;
        size_t end = wildcard.find_first_of(";|", begin);
        if (end == wxString::npos)
            end = wildcard.length();
        ExportImportInfo info;
        info.m_extension = wildcard.substr(begin, end - begin);
        info.m_filterIndex = filter;
        info.m_fromExtension = fromExtension;
        info.m_handler = handler;
        m_records.Add(info);
        star = end;
    }
}

void ExportImportList::FinishFilters()
{
    // Only the last entry is looked at, so a second call adds nothing as long as no filter was
    // added in between.
    if (m_wildcards.IsEmpty() || !m_wildcards.Last().Contains(AllFilesWildcard))
    {
        m_wildcards.Add(AllFilesWildcard);
        m_descriptions.Add(_("All files"));
    }
    m_wildcard.clear();
    for (size_t i = 0; i < m_wildcards.GetCount(); ++i)
    {
        if (!m_wildcard.empty())
            m_wildcard += "|";
        // The "All files" entry was translated when it was added.
        const bool allFiles = m_wildcards[i] == AllFilesWildcard;
        // "JPEG" with "(*.jpg)|*.jpg" becomes "JPEG (*.jpg)|*.jpg", which is the pair of shown
        // text and pattern a file dialog expects.
        m_wildcard += (allFiles ? m_descriptions[i] : wxGetTranslation(m_descriptions[i])) + " " + m_wildcards[i];
    }
}

int ExportImportList::FindFilterFor(wxString name, int preferred, wxString message)
{
    // Only the last extension counts, so "a.tar.gz" looks for ".gz"; case is ignored below.
    const wxString extension = "." + wxFileName(name).GetExt();
    const int count = static_cast<int>(m_records.GetCount());
    for (int i = 0; i < count; ++i)
        if (m_records[i].m_filterIndex == preferred && m_records[i].m_extension.IsSameAs(extension, false))
            return i;
    // Reached also when `preferred` is the "All files" entry that FinishFilters added, since that
    // one has no records. The earliest registered match wins.
    for (int i = 0; i < count; ++i)
        if (m_records[i].m_extension.IsSameAs(extension, false))
            return i;
    if (!message.empty())
        app->MessageBox(Cor_Message(message, name, extension),
                        wxOK | wxICON_HAND, 0);
    return -1;
}

wxString ExportImportList::FilterType(int record)
{
    return m_records[record].m_extension;
}

int ExportImportList::GetProfileFilter(wxString section, wxString key, int def)
{
    const wxString chosen = app->GetProfileString(section, key, "");
    if (chosen.empty())
        return def;
    const int filter = m_descriptions.Index(chosen, true);
    return filter == wxNOT_FOUND ? def : filter;
}

void ExportImportList::WriteProfileFilter(wxString section, wxString key, int filter)
{
    // An index out of range stores an empty text, which GetProfileFilter reads back as its
    // default.
    const bool valid = filter >= 0 && static_cast<size_t>(filter) < m_descriptions.GetCount();
    app->WriteProfileString(section, key, valid ? m_descriptions[filter] : wxString());
}

void ExportImportList::Clear()
{
    m_wildcard.clear();
    m_records.Clear();
    m_descriptions.Clear();
    m_wildcards.Clear();
}

wxObject* ExportList::Filter(int record)
{
    return m_records[record].m_handler;
}

wxObject* ImportList::Filter(int record)
{
    return m_records[record].m_handler;
}
