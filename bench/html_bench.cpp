// Times the readers of web pages on pages of short tags (paired, unclosed and stray end tags), and
// of elements each of a name of its own, at n, 4n and 16n megabytes: reading a page, scanning it
// for an earlier export's image code and for an index entry, and importing its image map. The
// cost a byte should stay flat as the page grows.
// Usage: html_bench [megabytes n]   (default 0.5). Run under an X display (xvfb-run -a).
#include "bench_support.h"
#include "scaling.h"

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
const Shape Shapes[] = {{"short tags", ShortTags}, {"distinct names", DistinctNames}};

// Every reader on every shape of page at the three sizes.
bool ReadPages(double n, const std::string& folder)
{
    for (const Shape& shape : Shapes)
    {
        std::printf("%s\n", shape.name);
        ocbench::Scaling reading("read (Cor_ReadHtml)"), scanning("tag scan"), image("image code (FindImage)"),
            thumb("index entry (FindThumb)"), map("image map (import)");
        for (size_t bytes : ocbench::ScaledSizes(static_cast<size_t>(n * 1048576)))
        {
            const std::string page = shape.make(bytes);
            const std::string path = folder + "page.html";
            std::ofstream(path, std::ios::binary) << page;
            const double size = page.size();
            const std::string label = std::to_string(page.size() >> 10) + " KB";
            wxString text;
            reading.Add(label, size, ocbench::Fastest(3, [&] { Cor_ReadHtml(path, &text, nullptr, nullptr); }));
            HtmlPage tags;
            scanning.Add(label, size, ocbench::Fastest(3, [&] { tags.Read(text); }));
            ocFindHtml finder;
            image.Add(label, size, ocbench::Fastest(3, [&] { finder.FindImage(text, "pano"); }));
            const bool found = !finder.m_ImagePositions.IsEmpty();
            thumb.Add(label, size, ocbench::Fastest(3, [&] {
                          finder.FindThumb(text, "pano_thumb.jpg", "pano.html", "thumbnails");
                      }));
            bool imported = false;
            map.Add(label, size, ocbench::Fastest(3, [&] {
                        ocPanoramaDoc target;
                        ocImagemapImport importer;
                        imported = importer.Import(nullptr, &target, path);
                    }));
            if (!found || !imported)
                std::printf("  (image code %s, map %s)\n", found ? "found" : "MISSED", imported ? "imported" : "MISSED");
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    const double n = argc > 1 ? std::atof(argv[1]) : 0.5;
    int noArguments = 1;
    ocbench::Session session(noArguments, argv);
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";

    ocPanoramaDoc doc;
    ocbench::Synthetic picture(&doc, 100, 50);
    ocExport jpeg;
    jpeg.Export(nullptr, &picture, folder + "pano.jpg", nullptr, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                nullptr, nullptr, false, 0, 0);

    ocbench::OneThreadThenAll([&] { return ReadPages(n, folder); });
    return 0;
}
