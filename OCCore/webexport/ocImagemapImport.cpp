#include "webexport/ocImagemapImport.h"

// The class between the importer and the parser has no record of its own.
wxIMPLEMENT_DYNAMIC_CLASS(ocImagemapImport, wxHtmlParser);

ocImagemapImport::ocImagemapImport() : m_Pass(0)
{
    AddTagHandler(new ocImagemapTagHandler);
}

ocImagemapImport::~ocImagemapImport()
{
    m_Maps.clear();
}

wxString ocImagemapTagHandler::GetSupportedTags()
{
    return "MAP,IMG";
}

// Until a page is imported there are no map areas to read: the parser walks the content itself.
bool ocImagemapTagHandler::HandleTag(const wxHtmlTag&)
{
    return false;
}
