// Times "Update existing web page" on pages of many pieces of old image code: the dialog's reading
// and scan of the page, then the export that replaces the code in place. The time per byte should
// stay flat as the pages grow.
// Usage: page_update_bench [codes...]   (default 1000 3000 10000 30000 100000 300000). Run under an
// X display (xvfb-run -a).
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Html.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
void Report(const std::string& what, double seconds, double bytes)
{
    static const ocbench::Table results(40, 7);
    results.Report(what, seconds, bytes, "byte");
}

// A UTF-8 page of `codes` image elements of the image, each after a line of text, about 40
// bytes a piece.
std::string PageOfCodes(int codes)
{
    std::string page = "<html><head><meta charset=\"utf-8\"><title>Codes</title></head><body>\n";
    for (int i = 0; i < codes; ++i)
        page += "<p>Caf\xc3\xa9 " + std::to_string(i) + "</p><img id=Pano src=old.jpg>\n";
    return page + "</body></html>\n";
}
}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 3000, 10000, 30000, 100000, 300000};
    int noArguments = 1;
    ocbench::Session session(noArguments, argv);
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";
    ocPanoramaDoc doc;
    ocbench::Synthetic picture(&doc, 16, 8);
    // The first export sets up what every later one shares; it is not timed.
    ocExport first;
    first.Export(nullptr, &picture, folder + "first.jpg", nullptr, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                 nullptr, nullptr, false, 0, 0);

    for (int codes : counts)
    {
        const std::string page = PageOfCodes(codes);
        const std::string path = folder + "page.html";
        std::ofstream(path, std::ios::binary) << page;
        const double size = page.size();
        wxString text;
        ocFindHtml finder;
        Report(std::to_string(codes) + " codes, " + std::to_string(page.size() >> 10) + " KB: read and scan",
               ocbench::Seconds([&] {
                   Cor_ReadHtml(path, &text, nullptr, nullptr);
                   finder.FindImage(text, "Pano");
               }),
               size);
        ocExport jpeg;
        bool updated = false;
        Report("  update in place", ocbench::Seconds([&] {
                   updated = jpeg.Export(nullptr, &picture, folder + "Pano.jpg", nullptr, Vector2(1, 1), Vector2(0, 0),
                                         path, &finder, nullptr, nullptr, false, 0, 0);
               }),
               size);
        std::printf("  %zu pieces of code found, page %s\n", finder.m_ImagePositions.GetCount(),
                    updated ? "updated" : "NOT updated");
    }
    return 0;
}
