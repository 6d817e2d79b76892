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

class OCCORE_API ExportImportList
{
public:
    // Empties every member; the handlers are not owned and stay alive.
    void Clear();

    wxString m_wildcard;
    wxArrayString m_descriptions;
    wxArrayString m_wildcards;
    ArrayOfExportImportInfo m_records;
};

class OCCORE_API ExportList : public ExportImportList
{
};

class OCCORE_API ImportList : public ExportImportList
{
};
