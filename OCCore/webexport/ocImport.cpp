#include "webexport/ocImport.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/HtmlScanner.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace
{
// The canonical form of an existing path (links resolved); empty when it does not exist.
wxString Canonical(const wxString& path)
{
    std::unique_ptr<char, decltype(&free)> real(realpath(path.fn_str(), nullptr), &free);
    return real ? wxString(real.get(), *wxConvFileName) : wxString();
}

bool IsRegularFile(const wxString& path)
{
    struct stat st;
    return !path.empty() && stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A source with a scheme ("http:", "file:") names no file beside the page.
bool HasScheme(const wxString& source)
{
    const size_t colon = source.find(':');
    if (colon == wxString::npos || colon == 0)
        return false;
    const wxString scheme = source.substr(0, colon);
    for (wxUniChar c : scheme)
        if (!(wxIsalnum(c) || c == '+' || c == '-' || c == '.') || !c.IsAscii())
            return false;
    return wxIsalpha(scheme[0]);
}

// The viewer elements, as importers are told of them.
struct ViewerKind
{
    HtmlName name;
    ImportKind kind;
    const char* text;
};
const ViewerKind ViewerKinds[] = {
    {HtmlApplet, ImportApplet, "APPLET"},
    {HtmlEmbed, ImportEmbed, "EMBED"},
    {HtmlObject, ImportObject, "OBJECT"},
};

const ViewerKind* ViewerOf(uint32_t name)
{
    for (const ViewerKind& v : ViewerKinds)
        if (v.name == name)
            return &v;
    return nullptr;
}
}  // namespace

ocImport::ocImport() : m_Parent(nullptr), m_Document(nullptr), m_Imported(false)
{
    AddTagHandler(new ocImportTagHandler);
}

ocImport::~ocImport()
{
    EndImport(true);
}

bool ocImport::TagParam(const wxHtmlTag& tag, const wxString& name, wxString* value)
{
    if (!m_OfferedPage)
        return tag.GetParamAsString(name, value);
    const HtmlPage::Element& e = m_OfferedPage->Elements()[m_Offered];
    return HtmlTagAttribute(m_Text, e.start, e.close, name, value);
}

bool ocImport::CheckInstallation(wxWindow*, ImportCheck)
{
    return true;
}

bool ocImport::Want(ImportKind, const wxHtmlTag&)
{
    return false;
}

void ocImport::Handle(ImportKind, const wxHtmlTag&, const MapStringToString&)
{
}

bool ocImport::BeginImport(wxWindow* parent, ocPanoramaDoc* document, const wxString& path)
{
    m_Parent = parent;
    m_Document = document;
    m_Path = path;
    Cor_SplitPath(path, &m_Folder, &m_Name, &m_Extension);
    m_Imported = false;
    m_RefusedSources.Clear();
    EndImport(true);
    app->ShowProgress(0, Cor_String(_("Reading %1%2"), m_Name, m_Extension).wc_str(), ProgressCancel,
                      _("importing images"), wxString());
    m_PageRefused = false;
    if (!m_Extension.IsSameAs(".htm", false) && !m_Extension.IsSameAs(".html", false))
        return false;
    Cor_HtmlRefusal why = Cor_HtmlTaken;
    if (Cor_ReadHtml(path, &m_Text, nullptr, nullptr, &why))
        return true;
    m_PageRefused = true;
    const wxString message = Cor_HtmlRefusalMessage(why, path);
    if (!message.empty())
        app->MessageBox(m_Parent, message, wxOK | wxICON_ERROR, 0);
    return false;
}

bool ocImport::ReadPage(HtmlPage& page)
{
    return page.Read(m_Text, Cor_ReadingGoesOn);
}

bool ocImport::EndImport(bool stopped)
{
    // A Cancel pressed as the last of the page was read waits for the event loop.
    if (!stopped && !m_Made.empty())
    {
        app->LetProgressRun();
        stopped = CurrentProgress() != ProgressCannotCancel;
    }
    std::vector<ocImage*> made;
    made.swap(m_Made);
    m_Pictures.clear();
    if (stopped)
    {
        for (ocImage* image : made)
            delete image;
        m_Imported = false;
    }
    else if (!made.empty() && m_Document)
        m_Document->AddImagesToList(made, &m_Document->m_ImportedImages);
    return stopped;
}

void ocImport::ReportRefusedSources()
{
    if (m_RefusedSources.IsEmpty())
        return;
    wxString list;
    for (const wxString& source : m_RefusedSources)
        list += "\n" + source;
    app->MessageBox(m_Parent,
                    Cor_Message(_("%1\n\nThese images were not imported because the page names them by absolute "
                                  "paths or addresses; only paths relative to the page are imported:"),
                                m_Path) +
                        list,
                    wxOK | wxICON_ERROR, 0);
}

bool ocImport::Import(wxWindow* parent, ocPanoramaDoc* document, wxString path)
{
    HtmlPage page;
    bool stopped = false;
    if (BeginImport(parent, document, path))
    {
        stopped = !ReadPage(page);
        if (!stopped)
            OfferViewers(page);
    }
    EndImport(stopped);
    ReportRefusedSources();
    app->HideProgress();
    return m_Imported;
}

// The toolkit's tag of each element offered is read from its start tag alone, its name written
// apart from its attributes: a page costs the parser no more than its viewer elements.
void ocImport::OfferViewers(const HtmlPage& page)
{
    const std::vector<HtmlPage::Element>& elements = page.Elements();
    m_OfferedPage = &page;
    for (size_t i = 0; i < elements.size();)
    {
        const HtmlPage::Element& e = elements[i];
        const ViewerKind* viewer = ViewerOf(e.name);
        if (!viewer)
        {
            ++i;
            continue;
        }
        m_Offered = i;
        m_OfferTaken = false;
        const size_t attributes = HtmlNameEnd(m_Text, e.start);
        Parse(wxString("<") + viewer->text + " " + m_Text.Mid(attributes, e.close - attributes) + ">");
        i = m_OfferTaken ? page.EndOfContent(i) : i + 1;
    }
    m_OfferedPage = nullptr;
}

ocImage* ocImport::ImportImage(wxString source, wxString title)
{
    if (!m_Document)
        return nullptr;
    // Pages come from anywhere: a source is taken only as a path relative to the page, which may
    // climb the site's folders with "../"; absolute paths and addresses of any scheme are refused.
    if (wxIsAbsolutePath(source) || HasScheme(source))
    {
        m_RefusedSources.Add(source);
        return nullptr;
    }
    const wxString resolved = Canonical((m_Folder.empty() ? wxString("./") : m_Folder) + source);
    if (!IsRegularFile(resolved))
        return nullptr;

    std::unique_ptr<ocImage> image(new ocImage);
    image->m_Type = "imported";
    image->m_NotesTitle = title;
    image->SetDocument(m_Document);
    image->SetColor(&m_Document->m_ColorCorrection);
    // The first image of a picture holds its pixels, as the project's own from now on; the
    // others stay bound to its file, as an image imported from the file is, the file read once.
    const auto picture = m_Pictures.find(resolved);
    if (picture != m_Pictures.end() && picture->second)
        image->BindToFileOf(*picture->second);
    else if (!image->OpenFile(resolved, false))
        return nullptr;
    if (picture == m_Pictures.end())
    {
        image->LoadRaw(QualityHigh);
        image->m_FileName.clear();
        m_Pictures.emplace(resolved, nullptr);
    }
    else if (!picture->second)
        picture->second = image.get();
    m_Made.push_back(image.get());
    m_Imported = true;
    return image.release();
}

ocDecoration* ocImport::FromRaster(unsigned char* mask, int width, int height, int left, int top, int right,
                                   int bottom, unsigned char value)
{
    if (ocDecoration* spot = ocSpotDecoration::FromRaster(mask, width, height, left, top, right, bottom, value))
        return spot;
    if (ocDecoration* rect = ocRectDecoration::FromRaster(mask, width, height, left, top, right, bottom, value))
        return rect;
    if (ocDecoration* circle = ocCircleDecoration::FromRaster(mask, width, height, left, top, right, bottom, value))
        return circle;
    return ocPolygonDecoration::FromRaster(mask, width, height, left, top, right, bottom, value);
}

wxString ocImportTagHandler::GetSupportedTags()
{
    return "APPLET,EMBED,OBJECT";
}

// Viewer elements nobody wants are left to the walk over the page, so the maps, images and viewer
// elements inside them are found like any others.
bool ocImportTagHandler::HandleTag(const wxHtmlTag& tag)
{
    ocImport* importer = static_cast<ocImport*>(m_Parser);
    if (!importer->m_OfferedPage)
        return false;
    const HtmlPage::Element& e = importer->m_OfferedPage->Elements()[importer->m_Offered];
    const ImportKind kind = ViewerOf(e.name)->kind;
    m_Params.clear();
    if (!importer->Want(kind, tag))
        return true;
    importer->m_OfferTaken = true;
    CollectParams(*importer);
    const double length = importer->m_Text.empty() ? 1 : importer->m_Text.length();
    app->UpdateProgress(e.start / length);
    importer->Handle(kind, tag, m_Params);
    app->UpdateProgress(e.End() / length);
    return true;
}

// PARAMs of viewer elements nested in the offered one are theirs.
void ocImportTagHandler::CollectParams(const ocImport& importer)
{
    const HtmlPage& page = *importer.m_OfferedPage;
    const std::vector<HtmlPage::Element>& elements = page.Elements();
    std::vector<uint32_t> nested;  // where the viewer elements around the current one end
    for (size_t i = importer.m_Offered + 1, end = page.EndOfContent(importer.m_Offered); i < end; ++i)
    {
        const HtmlPage::Element& e = elements[i];
        while (!nested.empty() && nested.back() < e.start)
            nested.pop_back();
        m_Depth = 1 + static_cast<int>(nested.size());
        wxString name, value;
        if (ViewerOf(e.name) && e.HasEnd())
            nested.push_back(e.endStart);
        else if (e.name == HtmlParam && m_Depth == 1 &&
                 HtmlTagAttribute(importer.m_Text, e.start, e.close, "NAME", &name) &&
                 HtmlTagAttribute(importer.m_Text, e.start, e.close, "VALUE", &value))
            m_Params[name.Upper()] = value;
    }
    m_Depth = 0;
}
