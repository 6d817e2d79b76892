#include "image/ocImage.h"

#include "image/ocImageCap.h"

#include <wx/listimpl.cpp>

WX_DEFINE_LIST(ListOfImages);

ListOfImages* ocImage::EveryImage = nullptr;
ocImageCap* ocImage::m_ImageCapNone = nullptr;

wxIMPLEMENT_DYNAMIC_CLASS(ocImage, wxObject);

ocImage::ocImage()
{
    if (!EveryImage)
        EveryImage = new ListOfImages;
    if (!m_ImageCapNone)
        m_ImageCapNone = new ocImageCap;
    EveryImage->Append(this);
}

ocImage::~ocImage()
{
    if (EveryImage)
        EveryImage->DeleteObject(this);
}

void ocImage::ApplicationCleanup()
{
    while (EveryImage && EveryImage->GetFirst())
    {
        ocImage* image = EveryImage->GetFirst()->GetData();
        EveryImage->DeleteObject(image);
        delete image;
    }
    delete EveryImage;
    EveryImage = nullptr;
    delete m_ImageCapNone;
    m_ImageCapNone = nullptr;
}
