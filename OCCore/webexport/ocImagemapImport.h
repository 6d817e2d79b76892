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

private:
    // First pass: which image uses which map.
    void RecordImage(const wxHtmlTag& tag);
    // Second pass: the image of a map, with the map's areas as its hotspots.
    bool ReadMap(const wxHtmlTag& tag);
    void AddArea(const wxHtmlTag& tag);

    bool m_AreasLeftOut = false;  // the current map has more areas than are taken
};

class OCCORE_API ocImagemapImport : public ocImport
{
    wxDECLARE_DYNAMIC_CLASS(ocImagemapImport);

public:
    ocImagemapImport();
    ~ocImagemapImport() override;

    // Imports every image of the page that uses a client-side map, with the map's areas as
    // hotspots; says so when there was none.
    bool Import(wxWindow* parent, ocPanoramaDoc* document, wxString path) override;

    int m_Pass;
    // Map name of an image's USEMAP (without "#", escapes undone) -> that image's source.
    MapStringToString m_Maps;
};
