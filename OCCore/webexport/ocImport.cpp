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
#include "webexport/HtmlTagText.h"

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
}  // namespace

ocImport::ocImport() : m_Parent(nullptr), m_Document(nullptr), m_Imported(false)
{
    AddTagHandler(new ocImportTagHandler);
}

ocImport::~ocImport() = default;

void ocImport::InitParser(const wxString& source)
{
    wxHtmlParser::InitParser(source);
    m_TagStarts.reset(new HtmlTagStarts(*GetSource()));
}

bool ocImport::TagParam(const wxHtmlTag& tag, const wxString& name, wxString* value)
{
    const wxString* text = GetSource();
    if (!text || !m_TagStarts)
        return tag.GetParamAsString(name, value);
    const int close = static_cast<int>(tag.GetBeginIter() - text->begin()) - 1;
    return HtmlTagAttribute(*text, m_TagStarts->Start(close), close, name, value);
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
    app->ShowProgress(0, Cor_String(_("Reading %1%2"), m_Name, m_Extension).wc_str(), 0, wxString(), wxString());
    const bool html = m_Extension.IsSameAs(".htm", false) || m_Extension.IsSameAs(".html", false);
    return html && Cor_ReadHtml(path, &m_Text, nullptr, nullptr);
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
    if (BeginImport(parent, document, path))
        Parse(m_Text);
    ReportRefusedSources();
    app->HideProgress();
    return m_Imported;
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

    ocImage* image = new ocImage;
    image->m_Type = "imported";
    image->m_NotesTitle = title;
    image->SetDocument(m_Document);
    image->SetColor(&m_Document->m_ColorCorrection);
    if (!image->OpenFile(resolved, false))
    {
        delete image;
        return nullptr;
    }
    m_Document->AddImageToList(image, &m_Document->m_ImportedImages);
    image->LoadRaw(QualityHigh);
    image->m_FileName.clear();
    m_Imported = true;
    return image;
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

// Viewer elements nobody wants are left to the parser, so the maps and images inside them are
// found like any others.
bool ocImportTagHandler::HandleTag(const wxHtmlTag& tag)
{
    const wxString name = tag.GetName();
    if (name != wxS("APPLET") && name != wxS("EMBED") && name != wxS("OBJECT"))
        return HandleParam(tag);
    if (m_Depth != 0)
    {
        ++m_Depth;
        if (tag.HasEnding())
            ParseInner(tag);
        --m_Depth;
        return true;
    }
    const ImportKind kind = name == wxS("APPLET") ? ImportApplet : name == wxS("EMBED") ? ImportEmbed : ImportObject;
    ocImport* importer = static_cast<ocImport*>(m_Parser);
    m_Params.clear();
    if (!importer->Want(kind, tag))
        return false;

    m_Depth = 1;
    m_Parser->PushTagHandler(this, "PARAM");
    if (tag.HasEnding())
        ParseInner(tag);
    m_Parser->PopTagHandler();
    m_Depth = 0;

    const wxString& text = *m_Parser->GetSource();
    const double length = text.empty() ? 1 : text.length();
    const size_t inner = tag.GetBeginIter() - text.begin();
    const size_t start = inner > 0 ? text.rfind('<', inner - 1) : 0;
    const size_t begin = start == wxString::npos ? 0 : start;
    app->UpdateProgress(begin / length);
    importer->Handle(kind, tag, m_Params);
    const size_t end = tag.HasEnding() ? tag.GetEndIter2() - text.begin() : inner;
    if (end > begin)
        app->UpdateProgress(end / length);
    return true;
}

bool ocImportTagHandler::HandleParam(const wxHtmlTag& tag)
{
    ocImport* importer = static_cast<ocImport*>(m_Parser);
    wxString name, value;
    if (m_Depth == 1 && importer->TagParam(tag, "NAME", &name) && importer->TagParam(tag, "VALUE", &value))
        m_Params[name.Upper()] = value;
    return false;
}
