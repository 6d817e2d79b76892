// The importer behind "HTML imagemap": brings each image of a page that uses a client-side image
// map into the project, with the map's areas as hotspots.
#pragma once

#include "webexport/ocImport.h"

class ocImage;

class OCCORE_API ocImagemapTagHandler : public wxHtmlTagHandler
{
public:
    wxString GetSupportedTags() override;
    bool HandleTag(const wxHtmlTag& tag) override;

    ocImage* m_Image = nullptr;  // the image of the MAP being read; the document owns it
    int m_CircleCount = 0;
    int m_PolygonCount = 0;
    int m_RectangleCount = 0;
    int m_SpotCount = 0;
};

class OCCORE_API ocImagemapImport : public ocImport
{
    wxDECLARE_DYNAMIC_CLASS(ocImagemapImport);

public:
    ocImagemapImport();
    ~ocImagemapImport() override;

    int m_Pass;
    // Map name as written in an image's USEMAP (without "#") -> that image's source.
    MapStringToString m_Maps;
};
