// The importer base: an HTML parser that reads a page into a project. Its own tag handler finds
// the elements that embed a viewer (APPLET, EMBED, OBJECT) and offers them to Want and Handle.
#pragma once

#include "services/ocApp.h"
#include "services/ocCoreApi.h"

#include <wx/arrstr.h>
#include <wx/html/htmlpars.h>

#include <map>
#include <vector>

class HtmlPage;
class ocDecoration;
class ocImport;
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

// Offers the viewer elements of a page to its importer. The importer's parser reads each one's
// start tag alone and hands it over here, so that the importer gets the toolkit's tag for it.
class OCCORE_API ocImportTagHandler : public wxHtmlTagHandler
{
public:
    wxString GetSupportedTags() override;
    bool HandleTag(const wxHtmlTag& tag) override;

    // 0 outside wanted elements; 1 in the content of one, and one more in each viewer element
    // inside it.
    int m_Depth = 0;
    MapStringToString m_Params;

private:
    // The PARAM pairs directly inside the offered element.
    void CollectParams(const ocImport& importer);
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
    // Makes an image of the file `source` (a path relative to the page's folder) with `title`, for
    // the document's imported images; null when it names no regular file that opens as an image,
    // and refused (listed for ReportRefusedSources) when it is an absolute path or an address. The
    // images of an import join the document together when the import ends, and not at all when the
    // user stopped it. A picture the page names again is not read again: the later images stand
    // for the same file and read its pixels when they are shown, so a page of many maps of one
    // picture holds that picture once.
    virtual ocImage* ImportImage(wxString source, wxString title);

    // A decoration of the kind that fits one region of a hotspot mask, or null; the caller owns
    // it.
    static ocDecoration* FromRaster(unsigned char* mask, int width, int height, int left, int top, int right,
                                    int bottom, unsigned char value);

    // The attribute `name` of the viewer element offered, as the page writes it (the toolkit
    // gives unquoted values in capitals); false when it has no such attribute.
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
    // Splits the path, shows the progress (with Cancel) and reads the page into m_Text; false when
    // the page is not an HTML file or was refused (m_PageRefused), which the user was told unless
    // they stopped the reading.
    bool BeginImport(wxWindow* parent, ocPanoramaDoc* document, const wxString& path);
    // Reads the tags of m_Text into `page`; false when the user stopped the reading.
    bool ReadPage(HtmlPage& page);
    // The images ImportImage made join the document's imported images in one step, or, when the
    // user stopped the import, are thrown away: the project is then as it was. A Cancel still
    // waiting to be seen stops it too. Returns whether the import was stopped.
    bool EndImport(bool stopped);
    // Tells which image sources were refused for being absolute paths or addresses.
    void ReportRefusedSources();

    // Sources of the current import that were absolute paths or addresses.
    wxArrayString m_RefusedSources;
    // The page was refused, or the user stopped its reading: nothing more needs saying.
    bool m_PageRefused = false;
    // The images the current import made, in order, until they join the document.
    std::vector<ocImage*> m_Made;
    // The pictures the current import read, by their paths: the first image bound to each file,
    // null until there is one.
    std::map<wxString, ocImage*> m_Pictures;

private:
    friend class ocImportTagHandler;
    // Offers each viewer element that no wanted element holds to Want and Handle.
    void OfferViewers(const HtmlPage& page);

    // The viewer element being offered: its page and index there, null between offers.
    const HtmlPage* m_OfferedPage = nullptr;
    size_t m_Offered = 0;
    bool m_OfferTaken = false;
};
