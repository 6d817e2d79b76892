#include "document/ocPanoramaDoc.h"

#include "services/ocApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocPanoramaDoc, wxDocument);

ocPanoramaDoc::ocPanoramaDoc()
    : m_ResidentImages{nullptr, nullptr},
      m_CurrentImage(nullptr),
      m_Background16(0xFFFF),
      m_Background8(0xFF),
      m_Use45BitPixels(0),
      m_SwapOutImages(true),
      m_Imported8Bit(true)
{
}

ocPanoramaDoc::~ocPanoramaDoc() = default;

void ocPanoramaDoc::Modify(bool modified)
{
    wxDocument::Modify(modified);
    if (modified && app)
        app->DocumentModified(this);
}
