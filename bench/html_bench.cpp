// Times the readers of web pages on pages of short tags (paired, unclosed and stray end tags) of
// 0.1, 1 and 8 MB: reading a page, scanning it for an earlier export's image code and for an index
// entry, and importing its image map. The rate per character should stay flat as the page grows.
// Usage: html_bench [megabytes...]   (default 0.1 1 8). Run under an X display (xvfb-run -a).
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Html.h"
#include "services/HtmlScanner.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"
#include "webexport/ocImagemapImport.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
void Report(const std::string& what, double seconds, double characters)
{
    static const ocbench::Table results(44, 7);
    results.Report(what, seconds, characters, "char");
}

// The image, map and index entry that stand at the end of each page.
const char Ending[] =
    "<a href=\"pano.html\"><img src=\"pano_thumb.jpg\"></a></div>\n<map name=\"pano\"><area shape=\"rect\" "
    "coords=\"1,1,50,40\" href=\"x.html\"></map>\n<img src=\"pano.jpg\" id=\"pano\" usemap=\"#pano\"></body></html>\n";

// A page of about `bytes` whose image, map and index entry stand at its end, after the short tags.
std::string ShortTags(size_t bytes)
{
    std::string page = "<html><head><title>Tags</title></head><body><div id=\"thumbnails\">\n";
    while (page.size() < bytes)
        page += "<p>short <b>tags</b></i>\n";
    return page + Ending;
}

// As ShortTags, every element of a name of its own.
std::string DistinctNames(size_t bytes)
{
    std::string page = "<html><head><title>Names</title></head><body><div id=\"thumbnails\">\n";
    for (size_t i = 0; page.size() < bytes; ++i)
        page += "<n" + std::to_string(i) + ">name</n" + std::to_string(i) + ">\n";
    return page + Ending;
}

struct Shape
{
    const char* name;
    std::string (*make)(size_t bytes);
};
const Shape Shapes[] = {{"", ShortTags}, {"distinct names: ", DistinctNames}};
}  // namespace

int main(int argc, char** argv)
{
    std::vector<double> megabytes;
    for (int i = 1; i < argc; ++i)
        megabytes.push_back(std::atof(argv[i]));
    if (megabytes.empty())
        megabytes = {0.1, 1, 8};
    int noArguments = 1;
    ocbench::Session session(noArguments, argv);
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";

    ocPanoramaDoc doc;
    ocbench::Synthetic picture(&doc, 100, 50);
    ocExport jpeg;
    jpeg.Export(nullptr, &picture, folder + "pano.jpg", nullptr, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                nullptr, nullptr, false, 0, 0);

    ocbench::OneThreadThenAll([&] {
        for (const Shape& shape : Shapes)
        {
            for (double mb : megabytes)
            {
                const std::string page = shape.make(static_cast<size_t>(mb * 1048576));
                const std::string path = folder + "page.html";
                std::ofstream(path, std::ios::binary) << page;
                const double size = page.size();
                wxString text;
                Report(std::string(shape.name) + "read " + std::to_string(mb).substr(0, 4) + " MB (Cor_ReadHtml)",
                       ocbench::Seconds([&] { Cor_ReadHtml(path, &text, nullptr, nullptr); }), size);
                HtmlPage tags;
                Report("  tag scan", ocbench::Seconds([&] { tags.Read(text); }), size);
                ocFindHtml finder;
                Report("  image code (FindImage)", ocbench::Seconds([&] { finder.FindImage(text, "pano"); }), size);
                const bool found = !finder.m_ImagePositions.IsEmpty();
                Report("  index entry (FindThumb)", ocbench::Seconds([&] {
                           finder.FindThumb(text, "pano_thumb.jpg", "pano.html", "thumbnails");
                       }),
                       size);
                ocPanoramaDoc target;
                ocImagemapImport importer;
                bool imported = false;
                Report("  image map (import)",
                       ocbench::Seconds([&] { imported = importer.Import(nullptr, &target, path); }), size);
                std::printf("  %zu elements, %.2f scanner steps a character, image code %s, map %s\n",
                            tags.Elements().size(), tags.Steps() / size,
                            found ? "found" : "missed", imported ? "imported" : "missed");
            }
        }
        return true;
    });
    return 0;
}
