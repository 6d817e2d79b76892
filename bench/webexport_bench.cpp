// Times the page work of web exports on a large thumbnail index page: the check that the parser can
// walk a page, reading it, scanning it for one image's entry, adding an entry (read, scan, write
// with backup), and importing a page whose image map has many areas.
// Usage: webexport_bench [entries]   (default 20000 entries, a page of about 3 MB). Run under an
// X display (xvfb-run -a).
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Html.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"
#include "webexport/ocImagemapImport.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// The table is static, so it is set up on the first call and each later result goes through the
// same one. The third argument is the size of the text handled, which sets the time against the
// amount of work.
void Report(const char* what, double seconds, double characters)
{
    static const ocbench::Table results(40, 7);
    results.Report(what, seconds, characters, "char");
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the function returns, so the next step reads it whole. Binary mode keeps each newline one
// byte on all platforms.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";

    std::string page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                       "<title>Trips</title>\n<!--thumbtemplate width=160 height=80 -->\n<!--thumbcode "
                       "%3ca href=\"=page=\"%3e%3cimg src=\"=thumb=\" width=\"1\" height=\"1\" alt=\"\"%3e=title="
                       "%3c/a%3e\n-->\n</head><body><div id=\"thumbnails\">";
    // Entry 7 links pano7.html and shows pano7_thumb.jpg, the pair that the FindThumb step asks
    // for. A run needs at least 8 entries for that pair to be on the page.
    for (int i = 0; i < entries; ++i)
        page += "<a href=\"pano" + std::to_string(i) + ".html\"><img src=\"pano" + std::to_string(i) +
                "_thumb.jpg\" width=\"160\" height=\"80\" alt=\"Panorama number " + std::to_string(i) +
                "\">Panorama number " + std::to_string(i) + "</a>\n";
    page += "</div></body></html>\n";
    const std::string index = folder + "index.html";
    Write(index, page);
    // The page is pure ASCII, so its byte count is also its character count.
    const double size = page.size();
    std::printf("index page of %d entries, %.1f MB\n", entries, size / 1048576);

    ocbench::OneThreadThenAll([&] {
        wxString text;
        // This call fills text, which the parsable check and the scan below work on, so it has to
        // run first.
        Report("read page (Cor_ReadHtml)", ocbench::Seconds([&] { Cor_ReadHtml(index, &text, nullptr, nullptr); }), size);
        Report("parsable check", ocbench::Seconds([&] { Cor_HtmlParsable(text); }), size);
        ocFindHtml finder;
        Report("scan for one entry (FindThumb)",
               ocbench::Seconds([&] { finder.FindThumb(text, "pano7_thumb.jpg", "pano7.html", "thumbnails"); }), size);

        // The template is parsed outside the timed call, so the export result holds only the work
        // of ExportIndex. The exporter keeps plain pointers to this record and to the image, and
        // both are locals declared before it.
        ExportTemplateInfo record;
        ocExport::ParseTemplate(index, &record, "<!--thumbtemplate", "thumbnails", true);
        ocImage image;
        image.m_NotesTitle = "New panorama";
        ocExport exporter;
        exporter.m_IndexTemplate = &record;
        exporter.m_Image = &image;
        exporter.m_Folder = folder;
        exporter.m_Name = "new";
        exporter.m_HtmlFile = folder + "new.html";
        exporter.m_ThumbWidth = 160;
        exporter.m_ThumbHeight = 80;
        Report("add an entry (ExportIndex)", ocbench::Seconds([&] { exporter.ExportIndex(false); }), size);
        // The image is a local. With the pointer cleared, nothing the exporter does later, its
        // destruction included, can reach it.
        exporter.m_Image = nullptr;

        std::string map = "<img src=\"map.jpg\" usemap=\"#m\"><map name=\"m\">";
        // Left edges cycle through 0 to 899, so area 905 gets the coordinates 5, 10, 25, 40. The
        // largest right edge is 919, which stays inside the picture of 1000 by 100.
        for (int i = 0; i < entries; ++i)
            map += "\n <area shape=\"rect\" coords=\"" + std::to_string(i % 900) + ", 10, " + std::to_string(i % 900 + 20) +
                   ", 40\"\n  href=\"page" + std::to_string(i) + ".html\">";
        map += "\n </map>\n";
        Write(folder + "map.html", map);
        ocPanoramaDoc doc;
        ocbench::Synthetic picture(&doc, 1000, 100);
        ocExport jpeg;
        // The page names map.jpg as its image, so the picture is written beside it before the
        // import starts.
        jpeg.Export(nullptr, &picture, folder + "map.jpg", nullptr, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                    nullptr, nullptr, false, 0, 0);
        ocImagemapImport importer;
        Report("import a map of as many areas", ocbench::Seconds([&] {
                   importer.Import(nullptr, &doc, folder + "map.html");
               }),
               map.size());
        return true;
    });
    return 0;
}
