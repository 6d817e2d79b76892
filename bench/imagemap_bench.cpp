// Times the image-map import of pages whose maps all name one picture, at n, 4n and 16n maps, the
// recovery copy written after it and the project saved: the time a map and the memory the import
// adds should stay flat as the maps grow (the import's cost a byte of the page within 2), and the
// files written should not grow at all, since maps that name one picture share it.
// Usage: imagemap_bench [width height [n]]   (default 1600 x 1200, 1250 maps).
// Run under an X display (xvfb-run -a).
#include "bench_support.h"
#include "scaling.h"

#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "webexport/ocImagemapImport.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The peak resident size from here on starts at the present one (Linux: clear_refs 5).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A field of /proc/self/status in bytes.
long long StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

// A page of `maps` maps, each with one area, each used by an image of `picture`.
std::string Page(size_t maps, const std::string& picture)
{
    std::string page = "<html><body>\n";
    for (size_t i = 0; i < maps; ++i)
    {
        const std::string name = "m" + std::to_string(i);
        page += "<img src=\"" + picture + "\" usemap=\"#" + name + "\"><map name=\"" + name +
                "\"><area shape=\"rect\" coords=\"10,10,90,60\" href=\"p" + std::to_string(i) + ".html\"></map>\n";
    }
    return page + "</body></html>\n";
}

size_t FilesBelow(const std::string& folder)
{
    size_t files = 0;
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        files += it->is_regular_file(ignored);
    return files;
}
}  // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 1600, 1200);
    const std::vector<size_t> counts = ocbench::ScaledSizes(argc > 3 ? static_cast<size_t>(std::atoll(argv[3])) : 1250);
    const std::string folder = wxFileName::GetTempDir().utf8_string() + "/";
    const std::string recovery = folder + "recovery";
    fs::create_directories(recovery);
    app->m_autoRecovery = true;
    app->m_tempPrefix = "__oc5_";
    app->WriteProfileString("Settings/Automatic recovery", "folder", wxString::FromUTF8(recovery));

    {
        ocPanoramaDoc doc;
        ocbench::Synthetic picture(&doc, session.Width(), session.Height());
        picture.SaveToFile(wxString::FromUTF8(folder + "picture.jpg"), Samples8, false, nullptr, 0, *wxWHITE, 0,
                           *wxWHITE, 0, *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
    }
    std::printf("one %d x %d picture named by every map\n", session.Width(), session.Height());
    std::printf("%8s %10s %10s %10s %10s %11s %6s %8s %6s\n", "maps", "import s", "us a map", "peak MB", "KB a map",
                "recovery s", "files", "save s", "files");
    ocbench::Scaling importing("image-map import");
    for (size_t maps : counts)
    {
        const std::string path = folder + "page.html";
        const std::string page = Page(maps, "picture.jpg");
        std::ofstream(path, std::ios::binary) << page;
        std::unique_ptr<ocPanoramaDoc> doc(new ocPanoramaDoc);
        ocImagemapImport importer;
        const long long before = StatusBytes("VmRSS");
        ResetPeak();
        bool imported = false;
        const double seconds =
            ocbench::Seconds([&] { imported = importer.Import(nullptr, doc.get(), wxString::FromUTF8(path)); });
        const long long grown = StatusBytes("VmHWM") - before;
        const size_t images = doc->m_ImportedImages.GetCount();
        const double saving = ocbench::Seconds([&] { doc->SaveInTempFile(); });
        const size_t files = FilesBelow(recovery);
        const std::string project = folder + "project" + std::to_string(maps) + ".ocp";
        const double storing = ocbench::Seconds([&] { doc->OnSaveDocument(wxString::FromUTF8(project)); });
        const size_t stored = FilesBelow(project);
        doc->RemoveTempFile();
        std::printf("%8zu %10.3f %10.1f %10.1f %10.2f %11.3f %6zu %8.3f %6zu%s\n", maps, seconds,
                    seconds * 1e6 / maps, grown / 1048576.0, grown / 1024.0 / maps, saving, files, storing, stored,
                    imported && images == maps ? "" : "  (not every map imported)");
        fs::remove_all(project);
        importing.Add(std::to_string(maps) + " maps", page.size(), seconds);
    }
    return 0;
}
