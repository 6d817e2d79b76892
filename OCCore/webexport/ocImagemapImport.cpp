#include "webexport/ocImagemapImport.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"
#include "services/HtmlScanner.h"
#include "webexport/HtmlTagText.h"
#include "webexport/WebText.h"

#include <wx/intl.h>

#include <memory>
#include <vector>

// The class between the importer and the parser has no record of its own.
wxIMPLEMENT_DYNAMIC_CLASS(ocImagemapImport, wxHtmlParser);

namespace
{
// Coordinates beyond this are no picture's: such areas are skipped, so no sum can overflow.
const long CoordinateLimit = 1L << 24;
// A polygon with more corners than this is not a hotspot anyone drew.
const size_t CornerLimit = 65536;
// Nor is a map with more areas than this one that anyone made; the rest are left out.
const size_t AreaLimit = 10000;
// No attribute of a map sensibly holds more than the coordinates of a polygon of the most corners,
// ten characters to a number: longer values are left out before the page is parsed, since every
// copy the parser and the importer make of them would follow their size.
const int LongestValue = static_cast<int>(CornerLimit) * 2 * 10;
// The parser holds a copy of every value of the page at once: together they may hold as much as a
// few such polygons, the longest left out first.
const size_t AllValues = 4 * static_cast<size_t>(LongestValue);

// Reads numbers the way a "%d, %d, ..." scan format does: white space before each number, a comma
// right after every number but the last. Returns how many numbers were read; `pos` ends after the
// last character taken.
class CoordsReader
{
public:
    explicit CoordsReader(const wxString& text) : m_text(text) {}

    size_t Read(std::vector<long>& numbers, size_t count, size_t& pos) const
    {
        numbers.clear();
        size_t p = pos;
        for (size_t i = 0; i < count; ++i)
        {
            if (i > 0)
            {
                if (p >= m_text.length() || m_text[p] != ',')
                    break;
                ++p;
            }
            long value;
            if (!Number(p, value))
                break;
            numbers.push_back(value);
            pos = p;
        }
        return numbers.size();
    }

private:
    bool Number(size_t& pos, long& value) const
    {
        size_t p = pos;
        while (p < m_text.length() && Cor_IsSpace(m_text[p]))
            ++p;
        bool negative = false;
        if (p < m_text.length() && (m_text[p] == '-' || m_text[p] == '+'))
            negative = m_text[p++] == '-';
        const size_t digits = p;
        long n = 0;
        for (; p < m_text.length() && m_text[p] >= '0' && m_text[p] <= '9'; ++p)
            n = n > CoordinateLimit ? n : n * 10 + (m_text[p] - '0');
        if (p == digits)
            return false;
        value = negative ? -n : n;
        pos = p;
        return true;
    }

    const wxString& m_text;
};

bool WithinLimits(const std::vector<long>& numbers)
{
    for (long n : numbers)
        if (n > CoordinateLimit || n < -CoordinateLimit)
            return false;
    return true;
}

// The polygon of "x, y, x, y, ..." pairs; null with fewer than three corners.
ocPolygonDecoration* PolygonFrom(const wxString& coords)
{
    const CoordsReader reader(coords);
    std::unique_ptr<ocPolygonDecoration> polygon;
    size_t count = 0;
    std::vector<long> pair;
    for (size_t pos = 0; reader.Read(pair, 2, pos) == 2;)
    {
        if (!WithinLimits(pair) || ++count > CornerLimit)
            return nullptr;
        const Vector2 corner(pair[0], pair[1]);
        if (!polygon)
            polygon.reset(new ocPolygonDecoration(corner));
        else
            polygon->AddPoint(corner);
        if (pos < coords.length() && coords[pos] == ',')
            ++pos;
    }
    if (count < 3)
        return nullptr;
    polygon->CalculatePositionAndSize();
    polygon->SetEditMode(ocPolygonDecoration::kAddPoints);
    return polygon.release();
}

// Whether the walk over the elements of a page goes on at element `i` of `count`: the user is asked
// every so many elements, which cost little each.
bool WalkGoesOn(size_t i, size_t count)
{
    return i % 1024 != 0 || Cor_ReadingGoesOn(static_cast<double>(i) / count);
}

// Whether a link runs a script or carries its own content instead of leading to a page. Browsers
// read a scheme past leading blanks and controls and past tabs and line breaks inside it.
bool IsScriptLink(const wxString& link)
{
    wxString scheme;
    for (wxUniChar c : link)
    {
        if (c == ':')
            return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
        if (c > ' ')
            scheme += wxTolower(c);
    }
    return false;
}
}  // namespace

ocImagemapImport::ocImagemapImport() : m_Pass(0), m_Handler(new ocImagemapTagHandler(this))
{
}

ocImagemapImport::~ocImagemapImport()
{
    m_Maps.clear();
}

bool ocImagemapImport::Import(wxWindow* parent, ocPanoramaDoc* document, wxString path)
{
    int dropped = 0, longest = LongestValue;
    bool stopped = false;
    if (!BeginImport(parent, document, path))
        stopped = m_PageRefused;
    else
    {
        dropped = HtmlDropLongValues(m_Text, &longest, AllValues, Cor_ReadingGoesOn);
        HtmlPage page;
        stopped = dropped < 0 || !ReadPage(page);
        if (!stopped)
        {
            m_Pass = 1;
            stopped = !m_Handler->RecordImages(page);
            m_Pass = 2;
            stopped = stopped || !m_Handler->ReadMaps(page);
        }
        m_Maps.clear();
    }
    stopped = EndImport(stopped);
    // Stopped by the user, who needs no word about it.
    if (!stopped)
    {
        ReportRefusedSources();
        if (dropped > 0)
            app->MessageBox(m_Parent,
                            Cor_Message(_("%1\n\nAttribute values longer than %2 characters were left out: %3. The "
                                          "values of a page may hold %4 characters in all. Areas without their "
                                          "coordinates were skipped, links without their address left empty."),
                                        m_Path, longest, dropped, AllValues),
                            wxOK | wxICON_EXCLAMATION, 0);
        if (!m_Imported)
            app->MessageBox(m_Parent, Cor_Message(_("%1\n\nNo imagemaps were found."), m_Path), wxOK | wxICON_ERROR,
                            0);
    }
    app->HideProgress();
    return m_Imported;
}

bool ocImagemapTagHandler::Attribute(const HtmlPage& page, size_t index, const wxString& name,
                                     wxString* value) const
{
    const HtmlPage::Element& e = page.Elements()[index];
    return HtmlTagAttribute(m_Importer->m_Text, e.start, e.close, name, value);
}

bool ocImagemapTagHandler::RecordImages(const HtmlPage& page)
{
    for (size_t i = 0; i < page.Elements().size(); ++i)
    {
        if (!WalkGoesOn(i, page.Elements().size()))
            return false;
        if (page.Elements()[i].name != HtmlImg)
            continue;
        wxString source, map;
        if (Attribute(page, i, "SRC", &source))
            source = UrlUnescape(source);
        if (!Attribute(page, i, "USEMAP", &map) || !map.StartsWith("#", &map))
            map.clear();
        // The map's NAME is read with its escapes undone: so is the name it is looked up by.
        map = Cor_Decode_URL(map);
        if (!source.empty() && !map.empty())
            m_Importer->m_Maps[map] = source;
    }
    return true;
}

// Each map goes with the last image that uses it, once: a later map of the same name finds none.
// An AREA belongs to the innermost such map around it.
bool ocImagemapTagHandler::UsedMaps(const HtmlPage& page, std::vector<UsedMap>& maps)
{
    const std::vector<HtmlPage::Element>& elements = page.Elements();
    std::vector<std::pair<uint32_t, size_t>> around;  // end and map of the maps around, innermost last
    for (size_t i = 0; i < elements.size(); ++i)
    {
        if (!WalkGoesOn(i, elements.size()))
            return false;
        const HtmlPage::Element& e = elements[i];
        while (!around.empty() && around.back().first < e.start)
            around.pop_back();
        wxString name;
        if (e.name == HtmlArea && !around.empty())
            maps[around.back().second].areas.push_back(i);
        if (e.name != HtmlMap || !Attribute(page, i, "NAME", &name) || (name = Cor_Decode_URL(name)).empty())
            continue;
        const MapStringToString::iterator found = m_Importer->m_Maps.find(name);
        if (found == m_Importer->m_Maps.end())
            continue;
        maps.push_back({name, found->second, {}});
        m_Importer->m_Maps.erase(found);
        if (e.HasEnd())
            around.emplace_back(e.endStart, maps.size() - 1);
    }
    return true;
}

bool ocImagemapTagHandler::ReadMaps(const HtmlPage& page)
{
    std::vector<UsedMap> maps;
    if (!UsedMaps(page, maps))
        return false;
    for (size_t i = 0; i < maps.size(); ++i)
    {
        if (!Cor_ReadingGoesOn(static_cast<double>(i) / maps.size()))
            return false;
        ReadMap(page, maps[i]);
    }
    return true;
}

void ocImagemapTagHandler::ReadMap(const HtmlPage& page, const UsedMap& map)
{
    m_Image = m_Importer->ImportImage(
        map.source, Cor_String(_("%1 in %2%3"), map.name, m_Importer->m_Name, m_Importer->m_Extension));
    m_CircleCount = m_PolygonCount = m_RectangleCount = m_SpotCount = 0;
    bool areasLeftOut = false;
    for (size_t i = 0; m_Image && i < map.areas.size() && !areasLeftOut; ++i)
    {
        areasLeftOut = m_Image->GetHotspots()->GetCount() >= AreaLimit;
        if (!areasLeftOut)
            AddArea(page, map.areas[i]);
    }
    if (areasLeftOut)
        app->MessageBox(m_Importer->m_Parent,
                        Cor_Message(_("%1\n\nOnly the first %2 areas of the map %3 were imported."),
                                    m_Importer->m_Path, static_cast<int>(AreaLimit), map.name),
                        wxOK | wxICON_EXCLAMATION, 0);
    m_Image = nullptr;
}

void ocImagemapTagHandler::AddArea(const HtmlPage& page, size_t index)
{
    wxString shape, coords, href;
    Attribute(page, index, "SHAPE", &shape);
    Attribute(page, index, "COORDS", &coords);
    Attribute(page, index, "HREF", &href);
    // A fragment of the link is the frame the link opens in.
    wxString url = href;
    wxString target;
    const size_t hash = href.find('#');
    if (hash != wxString::npos)
    {
        url = href.substr(0, hash);
        target = href.substr(hash + 1);
    }
    // A page from elsewhere must not put a script into the user's next exported page: the area
    // stays a hotspot, without the link.
    if (IsScriptLink(url))
        url.clear();
    if (shape.empty() || coords.empty())
        return;

    const CoordsReader reader(coords);
    std::vector<long> n;
    size_t pos = 0;
    std::unique_ptr<ocDecoration> decoration;
    wxString word;
    int* counter;
    if (shape.IsSameAs("circle", false))
    {
        if (reader.Read(n, 3, pos) != 3 || !WithinLimits(n))
            return;
        const int x = n[0], y = n[1], r = n[2];
        if (r == 10)
            decoration.reset(new ocSpotDecoration(ocPoint(x, y)));
        else
            decoration.reset(new ocCircleDecoration(ocPoint(x - r, y - r), ocSize(2 * r, 2 * r)));
        word = r == 10 ? _("Spot") : _("Circle");
        counter = r == 10 ? &m_SpotCount : &m_CircleCount;
    }
    else if (shape.IsSameAs("rect", false))
    {
        if (reader.Read(n, 4, pos) != 4 || !WithinLimits(n))
            return;
        decoration.reset(new ocRectDecoration(ocPoint(n[0], n[1]), ocSize(n[2] - n[0], n[3] - n[1])));
        decoration->SetMovable(true);
        word = _("Rectangle");
        counter = &m_RectangleCount;
    }
    else if (shape.IsSameAs("polygon", false))
    {
        decoration.reset(PolygonFrom(coords));
        if (!decoration)
            return;
        word = _("Polygon");
        counter = &m_PolygonCount;
    }
    else
        return;

    ++*counter;
    const ocSize size = decoration->GetSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    ocHotspot* hotspot = new ocHotspot;
    hotspot->SetName(wxString::Format("%s%d", word, *counter));
    hotspot->SetURL(url);
    hotspot->SetTarget(target);
    decoration->SetHotspot(hotspot);
    m_Image->AddTailHotspot(decoration.release());
}
