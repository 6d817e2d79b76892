#include "webexport/ocImport.h"

ocImport::ocImport() : m_Parent(nullptr), m_Document(nullptr), m_Imported(false)
{
    AddTagHandler(new ocImportTagHandler);
}

ocImport::~ocImport() = default;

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

wxString ocImportTagHandler::GetSupportedTags()
{
    return "APPLET,EMBED,OBJECT";
}

// Viewer elements nobody wants are left to the parser, so the maps and images inside them are
// found like any others.
bool ocImportTagHandler::HandleTag(const wxHtmlTag& tag)
{
    const wxString name = tag.GetName();
    const ImportKind kind = name == "APPLET" ? ImportApplet : name == "EMBED" ? ImportEmbed : ImportObject;
    ocImport* importer = static_cast<ocImport*>(m_Parser);
    if (m_Depth != 0 || !importer->Want(kind, tag))
        return false;
    m_Params.clear();
    ++m_Depth;
    ParseInner(tag);
    --m_Depth;
    importer->Handle(kind, tag, m_Params);
    return true;
}
