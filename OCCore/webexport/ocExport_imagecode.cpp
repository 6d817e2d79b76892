// The image code of a run: the image element with a client-side map of the image's hotspots,
// the source box that shows HTML as text, and the notice about browser warnings.
#include "webexport/ocExport.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "webexport/WebText.h"

#include <wx/ffile.h>
#include <wx/intl.h>

#include <cmath>

namespace
{
// Halves to the even neighbour, as rint does in the default rounding mode.
int Nearest(double t)
{
    // For example, 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(t));
}

// The area of one hotspot decoration in pixels of the written image; empty for kinds that make
// no area.
class AreaWriter
{
public:
    AreaWriter(Vector2 scale, Vector2 offset) : m_scale(scale), m_offset(offset) {}

    // Picks the shape by the kind of decoration and returns a complete area element. The link goes
    // into the attribute as it is, so the caller must escape it first; target is either a whole
    // attribute or empty.
    wxString Area(ocDecoration* decoration, const wxString& link, const wxString& target) const
    {
        // Starts with the quote that closes coords, which each shape below leaves open.
        const wxString tail = wxString::Format("\"\n  href=\"%s\"%s>", link, target);
        if (decoration->IsKindOf(wxCLASSINFO(ocSpotDecoration)))
        {
            // A spot has no extent of its own, so it gets a radius of 10 source pixels: at a scale
            // of 0.5 that is 5 in the written image.
            const ocPoint spot = decoration->GetSpot();
            return Circle(X(spot.x), Y(spot.y), Nearest(10 * m_scale.x)) + tail;
        }
        const ocPoint p = decoration->GetPosition();
        const ocSize s = decoration->GetSize();
        // Centre and radius are rounded separately. A circle at x 10 with width 30, scale 0.5 and
        // offset 0 has its centre at 12.5, written as 12, and a radius of 7.5, written as 8. The
        // radius follows the horizontal scale alone.
        if (decoration->IsKindOf(wxCLASSINFO(ocCircleDecoration)))
            return Circle(X(p.x + s.width / 2.0), Y(p.y + s.height / 2.0), Nearest(s.width / 2.0 * m_scale.x)) + tail;
        // Both corners are mapped as points, so the right and bottom edges get the offset as well
        // as the scale.
        if (decoration->IsKindOf(wxCLASSINFO(ocRectDecoration)))
            return wxString::Format("\n <area shape=\"rect\" coords=\"%d, %d, %d, %d", X(p.x), Y(p.y),
                                    X(p.x + s.width), Y(p.y + s.height)) +
                   tail;
        if (decoration->IsKindOf(wxCLASSINFO(ocPolygonDecoration)))
        {
            const ArrayOfVector2& corners = static_cast<ocPolygonDecoration*>(decoration)->GetCorners();
            wxString area = "\n <area shape=\"polygon\" coords=\"";
            // The separator goes before each corner except the first, so the list has no trailing
            // comma.
            for (size_t i = 0; i < corners.GetCount(); ++i)
                area += wxString::Format("%s%d, %d", i ? ", " : "", X(corners[i].x), Y(corners[i].y));
            return area + tail;
        }
        return wxString();
    }

private:
    // The offset is added after scaling and so counts in pixels of the written image: 100 at scale
    // 0.5 with offset 10 gives 60.
    int X(double u) const { return Nearest(u * m_scale.x + m_offset.x); }
    int Y(double v) const { return Nearest(v * m_scale.y + m_offset.y); }

    static wxString Circle(int x, int y, int r)
    {
        return wxString::Format("\n <area shape=\"circle\" coords=\"%d, %d, %d", x, y, r);
    }

    Vector2 m_scale;
    Vector2 m_offset;
};
}  // namespace

// Returns the image element, preceded by a map when there are hotspots to link. The map's name and
// the usemap reference both come from m_SafeName and must stay equal, or the browser finds no map
// for the image.
wxString ocExport::ViewHtml()
{
    // The image address is formed relative to the page that will hold it, with the default page
    // standing in when no path was given.
    const wxString page = m_HtmlPath.empty() ? HtmlDefaultFilename() : m_HtmlPath;
    const wxString source = UrlEscape(Cor_RelativePath(page, false, m_Path, false, true), "-$_.+!*()&,/");
    wxString map;
    wxString usemap;
    if (m_Hotspots)
    {
        const AreaWriter writer(m_Scale, m_Offset);
        for (ocDecoration* decoration : *m_Hotspots)
        {
            ocHotspot* hotspot = decoration->GetHotspot();
            // Decorations without a hotspot have no link to offer, and flags are left out even if
            // they have one.
            if (!hotspot || decoration->IsKindOf(wxCLASSINFO(ocFlagDecoration)))
                continue;
            const wxString targetName = hotspot->SafeTarget("_", "_");
            const wxString target = targetName.empty() ? wxString() : "\n  target=\"" + targetName + "\"";
            // The map is opened at the first hotspot that gets this far, together with the
            // attributes that refer to it. An empty map string therefore also means that the image
            // element needs no usemap.
            if (map.empty())
            {
                map = "<map name=\"" + m_SafeName + "\">";
                usemap = "\n border=\"0\" usemap=\"#" + m_SafeName + "\"";
            }
            // Hotspot links may be full addresses, so colon, query and fragment characters are
            // kept besides those kept in the image path.
            map += writer.Area(decoration, LinkEscape(hotspot->GetURL(), "-$_.+!*()&,/:;=?#"), target);
        }
    }
    if (!map.empty())
        map += "\n </map>\n";
    // Escaped because the title lands in a quoted attribute. Without an image the alt attribute is
    // still written, but empty.
    const wxString alt = m_Image ? HtmlEscape(m_Image->m_NotesTitle) : wxString();
    return wxString::Format("%s<img id=\"%s\" src=\"%s\"\n width=\"%d\" height=\"%d\"\n alt=\"%s\"%s>", map,
                            m_SafeName, source, m_Width, m_Height, alt, usemap);
}

// Escaping the HTML makes the browser show it as text; otherwise a closing textarea tag within it
// would end the box early. The page's converter is used so that the box matches the encoding of
// the text around it.
void ocExport::ShowHtml(wxFFile& file, wxMBConv& conv, wxString caption, wxString html, int rows)
{
    const wxString box = wxString::Format(
        "<form>\n<p><font face=\"Arial\"><strong><small>%s:</small></strong></font><br>\n"
        "<textarea rows=\"%d\" name=\"Example\" cols=\"72\">%s</textarea></p>\n</form>\n",
        HtmlEscape(caption), rows, HtmlEscape(html));
    // The box text is never empty, so a length of zero means that the conversion failed, and
    // nothing is written.
    const wxScopedCharBuffer bytes = box.mb_str(conv);
    if (bytes.length() > 0)
        file.Write(bytes.data(), bytes.length());
}

namespace
{
wxString BuiltInBrowserNotice()
{
    // m_webSite holds the host without a scheme. It is escaped because it goes into src and href
    // attributes below.
    const wxString site = "https://" + HtmlEscape(app->m_webSite) + "/";
    wxString notice;
    // The two links at the top lead to the anchors named security and java further down, so the
    // names must be changed in pairs.
    notice << "<table cellpadding=10><tr><td></td><td bgcolor=\"#f0f0f0\">\n"
           << "<ul>\n<li><a href=\"#security\">Security Warnings</a></li>\n"
           << "<li><a href=\"#java\">Installing Support for Java</a></li>\n</ul>\n"
           << "<a name=\"security\"><hr><b>Security Warnings</b></a>\n"
           << "<p>Pages that contain VR images may show a security warning when you preview them from a file on "
              "your own computer in Internet Explorer, for example:</p>\n"
           << "<table cellpadding=5><tr><td><i>To help protect your security, Internet Explorer has restricted "
              "this file from showing active content that could access your computer.</i></td></tr></table>\n"
           << "<p><img src=\"" << site << "images/warning-bar.png\" alt=\"\"></p>\n"
           << "<table cellpadding=5><tr><td><i>Do you want to allow software such as ActiveX controls and "
              "applets to run?</i></td></tr></table>\n"
           << "<p><img src=\"" << site << "images/warning-box.png\" alt=\"\"></p>\n"
           << "<p>Allow the active content so that the viewer can show the panorama. The warnings appear only for "
              "pages opened from a local file, not for pages on a web server. See <a href=\""
           << site << "support/security-warnings.html\">Troubleshooting security warnings</a>.</p>\n"
           << "<a name=\"java\"><hr><b>Installing Support for Java</b></a>\n"
           << "<p>Certain VR viewers need Java support in the web browser, which may have to be installed "
              "separately:</p>\n"
           << "<p><a href=\"https://www.java.com/download/\">https://www.java.com/download/</a></p>\n"
           << "<p>To find out whether Java is installed, visit:</p>\n"
           << "<p><a href=\"https://www.java.com/verify/\">https://www.java.com/verify/</a></p>\n"
           << "<hr>\n";
    return notice;
}
}  // namespace

// Looks for a translation that replaces the whole notice, markup included, and falls back to the
// built-in English one.
wxString ocExport::WarningMessageIE()
{
    // This is a lookup key and not text to show. wxGetTranslation returns its argument when it
    // finds no entry, so getting the key back means that there is no translated notice.
    const wxString key = "ie~warning";
    const wxString translated = wxGetTranslation(key);
    if (!wxTranslations::Get() || translated == key)
        return BuiltInBrowserNotice();
    return translated;
}
