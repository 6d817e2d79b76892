// The registries of export and import file types ("filter lists"): the wildcard for a file dialog,
// the handler registered for a file name's extension, and the remembered choice of the user.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/object.h>
#include <wx/string.h>

class OCCORE_API ExportImportInfo
{
public:
    wxString m_extension;
    int m_filterIndex = 0;
    bool m_fromExtension = false;
    wxObject* m_handler = nullptr;  // not owned
};

WX_DECLARE_USER_EXPORTED_OBJARRAY(ExportImportInfo, ArrayOfExportImportInfo, OCCORE_API);

// A filter index is a position in m_descriptions and m_wildcards (and so the type index a file
// dialog reports); a record index is a position in m_records, one per extension of a filter.
class OCCORE_API ExportImportList
{
public:
    // Registers one filter; a wildcard such as "(*.jpg;*.jpeg)|*.jpg;*.jpeg" gives one record per
    // pattern after the "|". An empty wildcard registers nothing.
    void AddFilter(wxString description, wxString wildcard, bool fromExtension, wxObject* handler);

    // Appends the "All files" filter once and builds the combined wildcard for a file dialog.
    void FinishFilters();

    // The record for the file name's extension, preferring one of filter `preferred`; -1 when no
    // filter takes the extension, after showing `message` (%1 the name, %2 the extension) if given.
    int FindFilterFor(wxString name, int preferred, wxString message);

    // The extension (".jpg") of record `record`; the index is not checked.
    wxString FilterType(int record);

    // The remembered filter choice, stored by its untranslated description.
    int GetProfileFilter(wxString section, wxString key, int def);
    void WriteProfileFilter(wxString section, wxString key, int filter);

    // Empties every member; the handlers are not owned and stay alive.
    void Clear();

    wxString m_wildcard;
    wxArrayString m_descriptions;
    wxArrayString m_wildcards;
    ArrayOfExportImportInfo m_records;
};

class OCCORE_API ExportList : public ExportImportList
{
public:
    // The exporter of record `record`; the index is not checked.
    wxObject* Filter(int record);
};

class OCCORE_API ImportList : public ExportImportList
{
public:
    // The importer of record `record` (none for the built-in image formats); not checked.
    wxObject* Filter(int record);
};
