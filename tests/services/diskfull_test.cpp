// Every writer on a full disk: a good file stands at the target, then a new process of this test
// program writes over it with every file it writes limited below the new file's size. The old
// file is still there byte for byte, nothing written part way is left beside it or in the private
// temporary folder, and the user was told through the program's own message boxes.
#include "exporters/layer_support.h"
#include "support/octest.h"

#include "exporters/ocBmpExport.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocPsdExport.h"
#include "exporters/ocTiffExport.h"
#include "services/Cor_Path.h"
#include "services/ocSettingsStore.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
wxString W(const std::string& path)
{
    return wxString::FromUTF8(path);
}

// The write of one row, given the target's path; true when it reports success.
typedef std::function<bool(const std::string& target)> Write;

struct Row
{
    const char* name;
    // The target inside the row's folder.
    const char* file;
    // Every file the writing process writes stays below this size.
    rlim_t limit;
    Write write;
    // What the user is told; "%1" stands for the target's path.
    const char* told = "Could not write %1. Is the disk full or write protected?";
    // Files the write reads, made beside the target before it runs.
    std::function<void(const std::string& folder)> prepare = [](const std::string&) {};
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// 16-bit noise, which no writer compresses much.
ocImage* Noise(ocPanoramaDoc& doc, int width, int height)
{
    std::vector<unsigned short> pixels(static_cast<size_t>(width) * height * 3);
    unsigned seed = 2024;
    for (unsigned short& p : pixels)
    {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<unsigned short>(seed >> 8);
    }
    ocImage* image = new ocImage(pixels.data(), width, height);
    image->m_Document = &doc;
    image->SetColor(&doc.m_ColorCorrection);
    return image;
}

bool Export(ocExport& exporter, ocImage* image, const std::string& path, const ExportTemplateInfo* page = nullptr)
{
    return exporter.Export(nullptr, image, W(path), nullptr, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr, page,
                           nullptr, false, 0, 0);
}

// A flat image file through the exporter the save dialog would use for it.
template <typename Exporter>
Write FlatImage()
{
    return [](const std::string& target) {
        ocPanoramaDoc doc;
        MakeDocument(doc, true);
        std::unique_ptr<ocImage> image(Noise(doc, 256, 192));
        Exporter exporter;
        return Export(exporter, image.get(), target);
    };
}

bool LayeredImage(const std::string& target)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    ProbeImage left(&doc, 30, 16, wxS("imported"));
    ProbeImage right(&doc, 30, 16, wxS("imported"));
    Stitch stitch(&doc, 50, 16, {&left, &right},
                  {{0, 30, 0, 16, 10 << 8, 0xFFFF}, {20, 50, 0, 16, 240 << 8, 0xFFFF}});
    ocPsdExport psd;
    return Export(psd, &stitch, target);
}

// A page template far larger than the image it shows: the image fits on the disk, the page does
// not. The image replaces one of its name.
void PageTemplate(const std::string& folder)
{
    octest::WriteFile(folder + "/template.html", "<html><head><title>t</title>\n<!--webtemplate\n-->\n</head><body>"
                                                 "=image=<p>" + std::string(40000, 'x') + "</p></body></html>\n");
    octest::WriteFile(folder + "/pano.jpg", "previous image");
}

bool WebPage(const std::string& target)
{
    const std::string folder = fs::path(target).parent_path().string();
    ExportTemplateInfo page;
    // A template that cannot be read counts as a success, which fails the row.
    if (!ocExport::ParseTemplate(W(folder + "/template.html"), &page, "<!--webtemplate", wxString(), false))
        return true;
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    std::unique_ptr<ocImage> image(Noise(doc, 16, 16));
    ocExport jpeg;
    Export(jpeg, image.get(), folder + "/pano.jpg", &page);
    return !jpeg.m_HtmlFile.empty();
}

// A photograph beside the package, which the package holds a copy of.
void Photograph(const std::string& folder)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    std::unique_ptr<ocImage> image(Noise(doc, 128, 96));
    image->SaveToFile(W(folder + "/photo.bmp"), Samples8, false, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                      *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
}

// A package is a copy and never reports itself saved: success shows as a replaced file.
bool Package(const std::string& target)
{
    const std::string before = octest::ReadFile(target);
    ocPanoramaDoc doc;
    ocImage* photo = new ocImage;
    photo->m_Document = &doc;
    photo->m_Type = wxS("imported");
    photo->SetColor(&doc.m_ColorCorrection);
    photo->OpenFile(W(fs::path(target).parent_path().string() + "/photo.bmp"), false);
    doc.AddImageToList(photo, &doc.m_ImportedImages);
    doc.OnSaveDocument(W(target));
    return octest::ReadFile(target) != before;
}

bool Settings(const std::string& target)
{
    ocSettingsStore store(W(target));
    store.Write("Sweep/long", wxString(40000, 'x'));
    return store.Flush();
}

const Row kRows[] = {
    {"jpeg", "pano.jpg", 16384, FlatImage<ocExport>()},
    {"png", "pano.png", 16384, FlatImage<ocPngExport>()},
    {"tiff", "pano.tiff", 16384, FlatImage<ocTiffExport>()},
    {"bmp", "pano.bmp", 16384, FlatImage<ocBmpExport>()},
    {"psd", "pano.psd", 2500, LayeredImage},
    {"web page", "pano.html", 8192, WebPage, "Could not write %1. Is the disk full or write protected?",
     PageTemplate},
    {"package", "pano.zip", 12288, Package, "The project could not be saved to %1.", Photograph},
    {"settings", "oculith.conf", 8192, Settings},
};

// Ends this process after `write` ran with every file limited to `bytes`, as on a full disk:
// status 0 when the write reported its failure, 1 when it claimed success.
[[noreturn]] void WriteOnFullDisk(const Row& row, const std::string& target)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = row.limit;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = row.write(target);
    std::fflush(nullptr);
    _exit(written ? 1 : 0);
}

// The message as an extended regular expression: its words as they are, wrapped anywhere.
std::string Told(const Row& row, const std::string& target)
{
    std::string text = row.told;
    text.replace(text.find("%1"), 2, target);
    std::string pattern;
    for (char c : text)
    {
        if (c == ' ')
            pattern += "[[:space:]]+";
        else if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos)
            pattern += std::string("\\") + c;
        else
            pattern += c;
    }
    return pattern;
}

// Every file and folder under the folders.
std::set<std::string> Listing(const std::vector<std::string>& folders)
{
    std::set<std::string> names;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.insert(entry.path().string());
    return names;
}

class DiskFull : public ::testing::TestWithParam<Row>
{
};

TEST_P(DiskFull, LeavesThePreviousFileAndTellsTheUser)
{
    const Row& row = GetParam();
    // The same folder in the writing process, which runs this test again up to the write.
    std::string folder = octest::Root() + "/diskfull-" + row.name;
    for (char& c : folder)
        c = c == ' ' ? '-' : c;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string target = folder + "/" + row.file;
    // Good enough for every reader, the settings store's too.
    const std::string previous = "[previous]\nkept=1\n";
    octest::WriteFile(target, previous);
    row.prepare(folder);
    const std::vector<std::string> watched = {folder, Cor_UserTempFolder().utf8_string()};
    const std::set<std::string> before = Listing(watched);

    EXPECT_EXIT(WriteOnFullDisk(row, target), ::testing::ExitedWithCode(0), Told(row, target));

    const std::string now = octest::ReadFile(target);
    EXPECT_TRUE(now == previous) << "the target holds " << now.size() << " other bytes";
    std::set<std::string> after = Listing(watched);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, DiskFull, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
}  // namespace
