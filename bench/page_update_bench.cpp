// Times "Update existing web page" on pages of many pieces of old image code, at n, 4n and 16n
// pieces: the dialog's reading and scan of the page, then the export that finds the code again in
// the page it rewrites and replaces it in place. In UTF-8 and in Shift_JIS, whose characters are
// read one at a time and whose rewritten bytes are read back. The cost a byte should stay flat as
// the pages grow; the update's is its time less that of an update of a page of one piece of code.
// Usage: page_update_bench [codes n]   (default 20000). Run under an X display (xvfb-run -a).
#include "bench_support.h"
#include "scaling.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Html.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Set
{
    const char* name;
    const char* word;  // "Café" or "日本" in the set
};
const Set Sets[] = {{"utf-8", "Caf\xc3\xa9"}, {"shift_jis", "\x93\xfa\x96\x7b"}};

// A page of `codes` image elements of the image, each after a line of text, about 40 bytes a piece.
std::string PageOfCodes(const Set& set, size_t codes)
{
    std::string page = std::string("<html><head><meta charset=\"") + set.name + "\"><title>Codes</title></head><body>\n";
    for (size_t i = 0; i < codes; ++i)
        page += "<p>" + std::string(set.word) + " " + std::to_string(i) + "</p><img id=Pano src=old.jpg>\n";
    return page + "</body></html>\n";
}
}  // namespace

int main(int argc, char** argv)
{
    const size_t n = argc > 1 ? static_cast<size_t>(std::atoll(argv[1])) : 20000;
    int noArguments = 1;
    ocbench::Session session(noArguments, argv);
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";
    ocPanoramaDoc doc;
    ocbench::Synthetic picture(&doc, 16, 8);
    // The first export sets up what every later one shares; it is not timed.
    ocExport first;
    first.Export(nullptr, &picture, folder + "first.jpg", nullptr, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                 nullptr, nullptr, false, 0, 0);

    const std::string path = folder + "page.html";
    ocFindHtml finder;
    // The least time of a few updates of `page`, each of the page as written, and whether they
    // all updated it.
    const auto update = [&](const std::string& page, bool& updated) {
        double least = 1e300;
        updated = true;
        for (int run = 0; run < 3; ++run)
        {
            std::ofstream(path, std::ios::binary) << page;
            wxString text;
            Cor_ReadHtml(path, &text, nullptr, nullptr);
            finder.FindImage(text, "Pano");
            ocExport jpeg;
            least = std::min(least, ocbench::Seconds([&] {
                                 updated = jpeg.Export(nullptr, &picture, folder + "Pano.jpg", nullptr, Vector2(1, 1),
                                                       Vector2(0, 0), path, &finder, nullptr, nullptr, false, 0, 0) &&
                                           updated;
                             }));
        }
        return least;
    };
    for (const Set& set : Sets)
    {
        std::printf("%s\n", set.name);
        // An update costs as much as the image written and the files put on the disk however
        // small its page: that much is taken off, and what is left is the page's.
        bool updated = false;
        const double besidesPage = update(PageOfCodes(set, 1), updated);
        ocbench::Scaling scanning("read and scan"), updating("update in place");
        for (size_t codes : ocbench::ScaledSizes(n))
        {
            const std::string page = PageOfCodes(set, codes);
            std::ofstream(path, std::ios::binary) << page;
            const double size = page.size();
            const std::string label = std::to_string(codes) + " codes, " + std::to_string(page.size() >> 10) + " KB";
            scanning.Add(label, size, ocbench::Fastest(3, [&] {
                             wxString text;
                             Cor_ReadHtml(path, &text, nullptr, nullptr);
                             finder.FindImage(text, "Pano");
                         }));
            const size_t found = finder.m_ImagePositions.GetCount();
            updating.Add(label, size, update(page, updated) - besidesPage);
            if (found != codes || !updated)
                std::printf("  (%zu pieces of code found, page %s)\n", found, updated ? "updated" : "NOT updated");
        }
    }
    return 0;
}
