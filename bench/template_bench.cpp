// Times the readers of web templates and the pages made from them, on templates of n, 4n and 16n
// marker comments with page keys between them: the template reader (a page template, and an index
// template with its thumbnail block), the sample page the save dialog shows of a template, made by
// the page writer of an export (every marker comment goes, every key and title is filled), and an
// index page made from an index template. The cost a byte should stay flat as the templates grow.
// (An export's own page is left out: the image written and put on the disk with it costs more than
// the page at these sizes, and no less for a small one.)
// Usage: template_bench [markers n]   (default 20000). Run under an X display (xvfb-run -a).
#include "bench_support.h"
#include "scaling.h"

#include "document/ocPanoramaDoc.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// A template of `markers` marker comments (`marker` is "webtemplate" or "thumbtemplate"), a line
// of page keys after each, the image once and a thumbnail block at the end.
std::string Template(const std::string& marker, size_t markers)
{
    std::string text = "<html><head><title>Many</title></head><body>\n<div>=image=</div>\n";
    for (size_t i = 0; i < markers; ++i)
        text += "<!--" + marker + " width=120 -->\n<p>=title= " + std::to_string(i) + "</p>\n";
    return text + "<div id=\"thumbnails\"></div></body></html>\n";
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

    ocbench::Scaling pageReader("page template (ParseTemplate)"), indexReader("index template (ParseTemplate)"),
        sample("sample page"), indexMade("index page made from it");
    for (size_t markers : ocbench::ScaledSizes(n))
    {
        const std::string page = Template("webtemplate", markers), index = Template("thumbtemplate", markers);
        const std::string pagePath = folder + "Many.html", indexPath = folder + "Index.html";
        std::ofstream(pagePath, std::ios::binary) << page;
        std::ofstream(indexPath, std::ios::binary) << index;
        const std::string label = std::to_string(markers) + " markers, " + std::to_string(page.size() >> 10) + " KB";
        ExportTemplateInfo info, indexInfo;
        bool valid = false, indexValid = false;
        pageReader.Add(label, page.size(), ocbench::Fastest(3, [&] {
                           valid = ocExport::ParseTemplate(pagePath, &info, "<!--webtemplate", wxString(), false);
                       }));
        indexReader.Add(label, index.size(), ocbench::Fastest(3, [&] {
                            indexValid = ocExport::ParseTemplate(indexPath, &indexInfo, "<!--thumbtemplate",
                                                                 "thumbnails", true);
                        }));
        ocExport exporter;
        wxString samplePage;
        sample.Add(label, page.size(),
                   ocbench::Fastest(3, [&] { samplePage = exporter.ExportSampleHtml(nullptr, &picture, &info); }));
        bool indexed = false;
        indexMade.Add(label, index.size(), ocbench::Fastest(3, [&] {
                          indexed = ocExport::ThumbIndexCreate(folder + "index.html", indexInfo);
                      }));
        if (!valid || !indexValid || samplePage.empty() || !indexed)
            std::printf("  (page template %s, index template %s, sample %s, index page %s)\n",
                        valid ? "read" : "REFUSED", indexValid ? "read" : "REFUSED",
                        samplePage.empty() ? "MISSING" : "made", indexed ? "made" : "MISSING");
    }
    return 0;
}
