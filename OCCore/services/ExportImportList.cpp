#include "services/ExportImportList.h"

#include <wx/arrimpl.cpp>
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfExportImportInfo);

void ExportImportList::Clear()
{
    m_wildcard.clear();
    m_records.Clear();
    m_descriptions.Clear();
    m_wildcards.Clear();
}
