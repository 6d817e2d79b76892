// The panorama project: the document that owns every image of a project and carries the settings
// the images read.
#pragma once

#include "services/ocCoreApi.h"
#include "stages/ocColorCorrection.h"

#include <wx/arrstr.h>
#include <wx/docview.h>

class ocImage;

class OCCORE_API ocPanoramaDoc : public wxDocument
{
    wxDECLARE_DYNAMIC_CLASS(ocPanoramaDoc);

public:
    ocPanoramaDoc();
    ~ocPanoramaDoc() override;

    void Modify(bool modified) override;

    // What the image model reads and keeps up to date.
    ocImage* m_ResidentImages[2];
    ocImage* m_CurrentImage;
    ocColorCorrection m_ColorCorrection;
    wxArrayString m_ReleasedFiles;
    unsigned short m_Background16;
    unsigned char m_Background8;
    int m_Use45BitPixels;
    bool m_SwapOutImages;
    bool m_Imported8Bit;
};
