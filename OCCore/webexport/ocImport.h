// The importer base: an HTML parser that reads a page into a project. Its own tag handler finds
// the elements that embed a viewer (APPLET, EMBED, OBJECT) and offers them to Want and Handle.
#pragma once

#include "services/ocApp.h"
#include "services/ocCoreApi.h"

#include <wx/arrstr.h>
#include <wx/html/htmlpars.h>

#include <memory>

class HtmlTagStarts;
class ocDecoration;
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

private:
    bool HandleParam(const wxHtmlTag& tag);
};

class OCCORE_API ocImport : public wxHtmlParser
{
public:
    ocImport();
    ~ocImport() override;

    wxObject* GetProduct() override { return nullptr; }

    virtual bool CheckInstallation(wxWindow* parent, ImportCheck check);
    // Reads the page at `path` into `document`; true when an image was added to its imported
    // images. Whatever the user needs to know has been told when it returns.
    virtual bool Import(wxWindow* parent, ocPanoramaDoc* document, wxString path);
    virtual bool Want(ImportKind kind, const wxHtmlTag& tag);
    // A wanted viewer element, after its PARAM pairs (names in upper case) were collected.
    virtual void Handle(ImportKind kind, const wxHtmlTag& tag, const MapStringToString& params);
    // Adds the image file `source` (a path relative to the page's folder) to the document's
    // imported images with `title`; null when it names no regular file that opens as an image, and
    // refused (listed for ReportRefusedSources) when it is an absolute path or an address.
    virtual ocImage* ImportImage(wxString source, wxString title);

    // A decoration of the kind that fits one region of a hotspot mask, or null; the caller owns
    // it.
    static ocDecoration* FromRaster(unsigned char* mask, int width, int height, int left, int top, int right,
                                    int bottom, unsigned char value);

    // The attribute `name` of a tag of the page being parsed, as the page writes it (the parser
    // gives unquoted values in capitals); false when the tag has no such attribute.
    bool TagParam(const wxHtmlTag& tag, const wxString& name, wxString* value);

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
    void InitParser(const wxString& source) override;
    // Splits the path, shows the progress and reads the page into m_Text; false when the page is
    // not an HTML file or cannot be read.
    bool BeginImport(wxWindow* parent, ocPanoramaDoc* document, const wxString& path);
    // Tells which image sources were refused for being absolute paths or addresses.
    void ReportRefusedSources();

    // Sources of the current import that were absolute paths or addresses.
    wxArrayString m_RefusedSources;

private:
    std::unique_ptr<HtmlTagStarts> m_TagStarts;  // of the text being parsed
};
