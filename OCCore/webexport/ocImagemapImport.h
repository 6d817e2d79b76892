// The importer behind "HTML imagemap": brings each image of a page that uses a client-side image
// map into the project, with the map's areas as hotspots.
#pragma once

#include "webexport/ocImport.h"

#include <memory>
#include <vector>

class ocImage;
class ocImagemapImport;

// Reads the maps of a page: which image uses each map, and the areas of a map as that image's
// hotspots.
class OCCORE_API ocImagemapTagHandler
{
public:
    explicit ocImagemapTagHandler(ocImagemapImport* importer) : m_Importer(importer) {}

    // First pass: records the image of each IMG under the name of the map it uses; false when the
    // user stopped it.
    bool RecordImages(const HtmlPage& page);
    // Second pass: the image of each map that one uses, with the map's areas as its hotspots; false
    // when the user stopped it.
    bool ReadMaps(const HtmlPage& page);

    ocImage* m_Image = nullptr;  // the image of the MAP whose areas are being read; the document owns it
    int m_CircleCount = 0;
    int m_PolygonCount = 0;
    int m_RectangleCount = 0;
    int m_SpotCount = 0;

private:
    // A map that an image uses: its name, the image's source and the AREAs it holds.
    struct UsedMap
    {
        wxString name;
        wxString source;
        std::vector<size_t> areas;
    };
    // The maps the images use, in page order; false when the user stopped the search.
    bool UsedMaps(const HtmlPage& page, std::vector<UsedMap>& maps);
    void ReadMap(const HtmlPage& page, const UsedMap& map);
    void AddArea(const HtmlPage& page, size_t index);
    bool Attribute(const HtmlPage& page, size_t index, const wxString& name, wxString* value) const;

    ocImagemapImport* m_Importer;
};

class OCCORE_API ocImagemapImport : public ocImport
{
    wxDECLARE_DYNAMIC_CLASS(ocImagemapImport);

public:
    ocImagemapImport();
    ~ocImagemapImport() override;

    // Imports every image of the page that uses a client-side map, with the map's areas as
    // hotspots; says so when there was none. The project changes only once every map is read:
    // stopped on the way, the import leaves the project as it was.
    bool Import(wxWindow* parent, ocPanoramaDoc* document, wxString path) override;

    int m_Pass;
    // Map name of an image's USEMAP (without "#", escapes undone) -> that image's source.
    MapStringToString m_Maps;

private:
    std::unique_ptr<ocImagemapTagHandler> m_Handler;
};
