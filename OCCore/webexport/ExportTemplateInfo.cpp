#include "webexport/ExportTemplateInfo.h"

#include <wx/arrimpl.cpp>
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfExportFileInfo);

ExportTemplateInfo& ExportTemplateInfo::operator=(const ExportTemplateInfo& other)
{
    if (this == &other)
        return *this;
    m_Name = other.m_Name;
    m_Path = other.m_Path;
    m_Valid = other.m_Valid;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Method = other.m_Method;
    m_Insert = other.m_Insert;
    m_Title = other.m_Title;
    m_Files = other.m_Files;
    return *this;
}
