// The record of one web-page or thumbnail-index template, filled by the template reader.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>
#include <wx/vector.h>

class OCCORE_API ExportFileInfo
{
public:
    wxString m_name;
    wxString m_path;
};

typedef wxVector<ExportFileInfo> ArrayOfExportFileInfo;

class OCCORE_API ExportTemplateInfo
{
public:
    wxString m_name;
    wxString m_path;
    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
    int m_method = 0;
    int m_insertionOrder = 0;
    wxString m_title;
    wxString m_error;
    ArrayOfExportFileInfo m_files;
};
