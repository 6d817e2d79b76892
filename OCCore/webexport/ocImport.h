// The importer base: an HTML parser that reads a page into a project. Its own tag handler finds
// the elements that embed a viewer (APPLET, EMBED, OBJECT) and offers them to Want and Handle.
#pragma once

#include "services/ocApp.h"
#include "services/ocCoreApi.h"

#include <wx/html/htmlpars.h>

class ocImage;
class ocPanoramaDoc;

// The kind of viewer element offered to Want and Handle.
enum ImportKind
{
    ImportApplet = 0,
    ImportEmbed = 1,
    ImportObject = 2
};

enum ImportCheck
{
    ImportCheckInteractive = 0
};

class OCCORE_API ocImportTagHandler : public wxHtmlTagHandler
{
public:
    wxString GetSupportedTags() override;
    bool HandleTag(const wxHtmlTag& tag) override;

    int m_Depth = 0;
    MapStringToString m_Params;
};

class OCCORE_API ocImport : public wxHtmlParser
{
public:
    ocImport();
    ~ocImport() override;

    wxObject* GetProduct() override { return nullptr; }

    virtual bool CheckInstallation(wxWindow* parent, ImportCheck check);
    virtual bool Want(ImportKind kind, const wxHtmlTag& tag);
    virtual void Handle(ImportKind kind, const wxHtmlTag& tag, const MapStringToString& params);

    wxWindow* m_Parent;
    ocPanoramaDoc* m_Document;
    wxString m_Path;
    wxString m_Folder;
    wxString m_Name;
    wxString m_Extension;
    wxString m_Text;
    bool m_Imported;

protected:
    void AddText(const wxString&) override {}
};
