// The record of one web-page template, thumbnail-index template or index page, as the template
// reader (ocExport::ParseTemplate) fills it.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/dynarray.h>
#include <wx/string.h>

// One file a template consists of or brings along.
class OCCORE_API ExportFileInfo
{
public:
    explicit ExportFileInfo(const wxString& path = wxString(), bool isTemplate = false)
        : m_Path(path), m_Template(isTemplate)
    {
    }

    wxString m_Path;
    // The parsed file and its companions (named after it); false for a "file=" helper.
    bool m_Template;
    // The file is read and scanned as HTML; otherwise it need only exist and be readable.
    bool m_Html = false;
};

WX_DECLARE_USER_EXPORTED_OBJARRAY(ExportFileInfo, ArrayOfExportFileInfo, OCCORE_API);

// How a thumbnail is fitted into its box.
enum ThumbnailMethod
{
    ThumbMethodFitHeightAndCrop = 0,
    ThumbMethodFitWidthAndCrop = 1,
    ThumbMethodFit = 2
};

// The sides a thumbnail box may have, in pixels.
const int ThumbnailSideMin = 1;
const int ThumbnailSideMax = 1000;

// Where a new thumbnail goes in an index page.
enum ThumbnailInsert
{
    ThumbInsertFirst = 0,
    ThumbInsertLast = 1
};

class OCCORE_API ExportTemplateInfo
{
public:
    ExportTemplateInfo() = default;
    ExportTemplateInfo(const ExportTemplateInfo& other) { *this = other; }
    // Copies everything but the error text, which stays the target's own.
    ExportTemplateInfo& operator=(const ExportTemplateInfo& other);

    // What the title tells the user about the template: its own words, without the codes
    // ("=title=", "=indextitle=") that a page made from it fills in.
    wxString Description() const;

    wxString m_Name;
    wxString m_Path;
    bool m_Valid = false;
    int m_Width = 120;
    int m_Height = 80;
    int m_Method = ThumbMethodFitHeightAndCrop;
    int m_Insert = ThumbInsertFirst;
    wxString m_Title;
    wxString m_Error;
    ArrayOfExportFileInfo m_Files;
};
