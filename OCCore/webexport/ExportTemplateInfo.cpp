/*
 * Copies template records and reduces a template's title to its plain words by cutting out each
 * run of letters enclosed in equals signs.
 */
#include "webexport/ExportTemplateInfo.h"

#include <wx/wxcrt.h>

#include <wx/arrimpl.cpp>
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfExportFileInfo);

wxString ExportTemplateInfo::Description() const
{
    wxString words;
    size_t at = 0;
    while (at < m_Title.length())
    {
        const size_t open = m_Title.find('=', at);
        const size_t close = open == wxString::npos ? wxString::npos : m_Title.find('=', open + 1);
        bool code = close != wxString::npos && close > open + 1;
        for (size_t i = open + 1; code && i < close; ++i)
            code = wxIsalpha(m_Title[i]);
        if (!code)
        {
            // Only this one sign is passed, since the next may open a code: "a=1=title=b" keeps
            // "a=", then "1", drops "=title=" and gives "a=1b".
            words += m_Title.substr(at, open == wxString::npos ? wxString::npos : open + 1 - at);
            at = open == wxString::npos ? m_Title.length() : open + 1;
            continue;
        }
        words += m_Title.substr(at, open - at);
        at = close + 1;
    }
    return words.Trim(true).Trim(false);
}

ExportTemplateInfo& ExportTemplateInfo::operator=(const ExportTemplateInfo& other)
{
    if (this == &other)
        return *this;
    // The copy constructor works through this operator, so a field added to the record must be
    // copied here as well.
    m_Name = other.m_Name;
    m_Path = other.m_Path;
    m_Valid = other.m_Valid;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Method = other.m_Method;
    m_Insert = other.m_Insert;
    m_Title = other.m_Title;
    m_Files = other.m_Files;
    return *this;
}
