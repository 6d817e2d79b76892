// Times the readers and rewriters of the files the user or the program supplies, web pages aside:
// the settings file (read, every value looked up, one change written; a million groups at the
// largest size), settings profiles in it (saved and loaded), message catalogs (checked, read and
// every text looked up), camera lists (read and sorted; few makes and one make a line) and project
// files (saved and opened, as a folder and as a ZIP package, of many hotspots and of many
// photographs). Each runs at n, 4n and 16n; the cost per byte should stay flat, within 2x of n's.
// Usage: reader_bench [scale [settings|catalogs|cameras|projects...]]   (default 1, every reader: n
// sized for a few seconds each). Run under an X display (xvfb-run -a).
#include "bench_support.h"

#include "decorations/ocHotspot.h"
#include "decorations/ocRectDecoration.h"
#include "dialogs/ocCameraProperties.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Catalog.h"
#include "services/ocApp.h"
#include "services/ocSettingsStore.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using ocbench::Seconds;

std::string g_folder;

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The size of a file, or of every file below a folder.
double Bytes(const std::string& path)
{
    if (!fs::is_directory(path))
        return static_cast<double>(fs::file_size(path));
    double bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file())
            bytes += static_cast<double>(entry.file_size());
    return bytes;
}

// One reader or rewriter at n, 4n and 16n: a line each, the cost per byte, and its growth from n.
class Sweep
{
public:
    explicit Sweep(const std::string& what) : m_what(what) {}
    ~Sweep()
    {
        const double growth = m_costs.size() > 1 ? m_costs.back() / m_costs.front() : 1;
        std::printf("%-58s 16n/n cost per byte %5.2f  %s\n", (m_what + ":").c_str(), growth,
                    growth <= 2 ? "flat" : "GROWS");
    }

    void Report(const std::string& size, double seconds, double bytes)
    {
        m_costs.push_back(seconds / bytes);
        std::printf("  %-40s %-8s %10.0f bytes %8.3f s %9.1f ns/byte\n", m_what.c_str(), size.c_str(), bytes, seconds,
                    seconds / bytes * 1e9);
    }

private:
    std::string m_what;
    std::vector<double> m_costs;
};

const char* const kSizes[] = {"n", "4n", "16n"};

// Runs `run(count)` for n, 4n and 16n; it reports to the sweeps.
void AtEachSize(size_t n, const std::function<void(size_t count, const char* size)>& run)
{
    for (int i = 0; i < 3; ++i)
        run(n << (2 * i), kSizes[i]);
}

// ---- Settings ------------------------------------------------------------------------------------

// Profiles as the program stores them: a group a tool, a dozen values each.
std::string ProfileSettings(size_t profiles)
{
    std::string text = "[5]\ninstalled=2026.12.18\nversion=5.2\n";
    for (size_t p = 0; p < profiles; ++p)
        for (const char* tool : {"Blending properties", "Crop", "Sharpen"})
        {
            text += "[Profiles/Profile " + std::to_string(p * 7919 % profiles) + "/" + tool + "]\n";
            for (int k = 0; k < 12; ++k)
                text += "key " + std::to_string(k) + "=" + std::to_string(p * 31 + k) + ".5\n";
        }
    return text;
}

// A planted file: groups with one entry each, all in the root, in no order.
std::string ManyGroups(size_t groups)
{
    std::string text;
    for (size_t g = 0; g < groups; ++g)
        text += "[g" + std::to_string(g * 7919 % groups) + "]\nk=1\n";
    return text;
}

void SettingsSweeps(size_t scale)
{
    const std::string path = g_folder + "bench.conf";
    for (const auto& [what, make, n] :
         {std::make_tuple("settings of profiles", &ProfileSettings, 200 * scale),
          std::make_tuple("settings of groups in one group", &ManyGroups, 62500 * scale)})
    {
        Sweep read(std::string(what) + ": read"), lookups(std::string(what) + ": every value looked up"),
            change(std::string(what) + ": one change written");
        AtEachSize(n, [&](size_t count, const char* size) {
            const std::string text = make(count);
            WriteFile(path, text);
            const double bytes = static_cast<double>(text.size());
            std::unique_ptr<ocSettingsStore> store;
            read.Report(size, Seconds([&] { store.reset(new ocSettingsStore(wxString::FromUTF8(path))); }), bytes);
            size_t found = 0;
            lookups.Report(size, Seconds([&] {
                               // Every group and value, as a reader walking the file would ask for them.
                               std::function<void(const wxString&)> walk = [&](const wxString& group) {
                                   store->SetPath(group);
                                   wxString name;
                                   long index = 0;
                                   std::vector<wxString> groups;
                                   for (bool more = store->GetFirstEntry(name, index); more;
                                        more = store->GetNextEntry(name, index))
                                       found += !store->Read(group + "/" + name, wxString()).empty();
                                   for (bool more = store->GetFirstGroup(name, index); more;
                                        more = store->GetNextGroup(name, index))
                                       groups.push_back(group + "/" + name);
                                   for (const wxString& g : groups)
                                       walk(g);
                               };
                               walk("");
                           }),
                           bytes);
            change.Report(size, Seconds([&] {
                              store->Write("/Settings/Main window/left", static_cast<long>(count));
                              store->Flush();
                          }),
                          bytes);
            if (found == 0)
                std::printf("  (no value found)\n");
        });
    }

    // The document's settings saved to a profile and loaded from it, in a file of many profiles.
    Sweep save("settings profile: saved and written"), load("settings profile: loaded");
    AtEachSize(200 * scale, [&](size_t count, const char* size) {
        const std::string text = ProfileSettings(count);
        WriteFile(path, text);
        wxConfigBase* before = wxConfigBase::Set(new ocSettingsStore(wxString::FromUTF8(path)));
        ocPanoramaDoc doc;
        const double bytes = static_cast<double>(text.size());
        save.Report(size, Seconds([&] {
                        doc.ProfileSave("Profiles/Profile 1");
                        wxConfigBase::Get()->Flush();
                    }),
                    bytes);
        load.Report(size, Seconds([&] { doc.ProfileLoad("Profiles/Profile 1"); }), bytes);
        delete wxConfigBase::Set(before);
    });
}

// ---- Message catalogs ---------------------------------------------------------------------------

void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A compiled catalog of `count` translated texts besides its header, sorted as msgfmt sorts them.
std::string Catalog(size_t count)
{
    std::vector<std::pair<std::string, std::string>> texts = {
        {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"}};
    for (size_t i = 0; i < count; ++i)
    {
        char id[32];
        std::snprintf(id, sizeof id, "Message %08zu", i);
        texts.emplace_back(std::string(id) + " of the program's own",
                           "Meldung " + std::to_string(i) + " des Programms, \xC3\xBC" "bersetzt");
    }
    const size_t n = texts.size();
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> ids, translations;
    const size_t stringsAt = 28 + 16 * n;
    for (auto* table : {&ids, &translations})
        for (size_t i = 0; i < n; ++i)
        {
            const std::string& s = table == &ids ? texts[i].first : texts[i].second;
            table->emplace_back(static_cast<uint32_t>(s.size()), static_cast<uint32_t>(stringsAt + strings.size()));
            strings += s;
            strings += '\0';
        }
    std::string mo;
    for (uint32_t word : {0x950412deu, 0u, static_cast<uint32_t>(n), 28u, static_cast<uint32_t>(28 + 8 * n), 0u,
                          static_cast<uint32_t>(stringsAt)})
        Put32(mo, word);
    for (auto* table : {&ids, &translations})
        for (const auto& [length, at] : *table)
        {
            Put32(mo, length);
            Put32(mo, at);
        }
    return mo + strings;
}

void CatalogSweep(size_t scale)
{
    Sweep sweep("message catalog: checked, read, every text looked up");
    const std::string folder = g_folder + "languages";
    fs::create_directories(folder + "/de");
    AtEachSize(20000 * scale, [&](size_t count, const char* size) {
        const std::string mo = Catalog(count);
        WriteFile(folder + "/de/bench.mo", mo);
        size_t translated = 0;
        const double seconds = Seconds([&] {
            // As the program reads its own: through the check, by the toolkit's translations.
            wxTranslations* translations = new wxTranslations;
            wxTranslations::Set(translations);
            translations->SetLanguage("de");
            Cor_CheckCatalogs(wxString::FromUTF8(folder));
            if (!translations->AddCatalog("bench"))
                return;
            for (size_t i = 0; i < count; ++i)
            {
                char id[48];
                std::snprintf(id, sizeof id, "Message %08zu of the program's own", i);
                translated += translations->GetTranslatedString(id, "bench") != nullptr;
            }
        });
        sweep.Report(size, seconds, static_cast<double>(mo.size()));
        if (translated != count)
            std::printf("  (%zu of %zu texts found)\n", translated, count);
    });
    wxTranslations::Set(nullptr);
}

// ---- Camera lists -------------------------------------------------------------------------------

// A camera list of `lines` cameras among `makes` makes, one make a line when `makes` is 0.
std::string CameraList(size_t lines, size_t makes)
{
    std::string text = "; Make\tModel\tType\tMin\tMax\tWidth\tHeight\n";
    for (size_t i = 0; i < lines; ++i)
    {
        const size_t make = makes ? i % makes : i * 7919 % lines;
        text += "Maker " + std::to_string(make) + "\tModel " + std::to_string(i * 104729 % lines) + "\t" +
                (i % 3 ? "" : "DSLR") + "\t" + std::to_string(5 + i % 40) + "\t" + std::to_string(50 + i % 100) +
                "\t23.6\t15.7\n";
    }
    return text;
}

void CameraSweeps(size_t scale)
{
    const std::string path = g_folder + "cameras.txt";
    app->m_resourceFolder = wxString::FromUTF8(g_folder);
    for (const auto& [what, makes] :
         {std::make_pair("camera list of 200 makes: read", size_t(200)),
          std::make_pair("camera list of one make a line: read", size_t(0))})
    {
        Sweep sweep(what);
        AtEachSize(10000 * scale, [&](size_t count, const char* size) {
            const std::string text = CameraList(count, makes);
            WriteFile(path, text);
            ocCameraProperties::FreeCameras();
            size_t models = 0;
            const double seconds = Seconds([&] {
                for (DigitalCameraManufacturer* make : ocCameraProperties::Manufacturers())
                    models += make->m_Models.GetCount();
            });
            sweep.Report(size, seconds, static_cast<double>(text.size()));
            if (models != count)
                std::printf("  (%zu of %zu cameras read)\n", models, count);
        });
    }
    ocCameraProperties::FreeCameras();
}

// ---- Project files ------------------------------------------------------------------------------

void Put16(std::string& b, unsigned v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

// A small 24-bit BMP photograph.
void WriteBmp(const std::string& path, int shade)
{
    const int width = 16, height = 12, stride = width * 3;
    std::string b = "BM";
    Put32(b, static_cast<uint32_t>(54 + stride * height));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, width);
    Put32(b, height);
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (int i = 0; i < stride * height; ++i)
        b += static_cast<char>((i * 7 + shade) & 0xFF);
    WriteFile(path, b);
}

ocImage* AddPhotograph(ocPanoramaDoc& doc, const std::string& path, int shade)
{
    WriteBmp(path, shade);
    ocImage* photo = new ocImage;
    photo->m_Document = &doc;
    photo->m_Type = wxS("imported");
    photo->SetColor(&doc.m_ColorCorrection);
    if (!photo->OpenFile(wxString::FromUTF8(path), false))
    {
        delete photo;
        return nullptr;
    }
    doc.AddImageToList(photo, &doc.m_ImportedImages);
    return photo;
}

// A project of `photographs` photographs, the first with `hotspots` hotspots linking to pages.
std::unique_ptr<ocPanoramaDoc> MakeProject(const std::string& folder, size_t photographs, size_t hotspots)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto doc = std::make_unique<ocPanoramaDoc>();
    doc->m_SwapOutImages = false;
    ocImage* first = nullptr;
    for (size_t i = 0; i < photographs; ++i)
    {
        ocImage* photo = AddPhotograph(*doc, folder + "/photo" + std::to_string(i) + ".bmp", static_cast<int>(i));
        first = first ? first : photo;
    }
    for (size_t i = 0; first && i < hotspots; ++i)
    {
        const int x = static_cast<int>(i % 14), y = static_cast<int>(i / 14 % 10);
        ocDecoration* shape = new ocRectDecoration(x, y, x + 2, y + 2);
        ocHotspot* hotspot = new ocHotspot;
        hotspot->SetName(wxString::Format("Spot %zu", i));
        hotspot->SetURL(wxString::Format("pages/page%zu.html", i));
        hotspot->SetText(wxString::Format("The place number %zu of the panorama", i));
        shape->SetHotspot(hotspot);
        first->GetHotspots()->Append(shape);
    }
    return doc;
}

void ProjectSweeps(size_t scale)
{
    struct Kind
    {
        const char* what;
        size_t photographs, hotspots;
        size_t n;
    };
    const Kind kinds[] = {{"project of hotspots", 1, 0, 1000 * scale}, {"project of photographs", 0, 0, 25 * scale}};
    for (const Kind& kind : kinds)
        for (const char* form : {".ocp", ".zip"})
        {
            const std::string label = std::string(kind.what) + (form[1] == 'o' ? " (folder)" : " (ZIP)");
            Sweep save(label + ": saved"), open(label + ": opened");
            AtEachSize(kind.n, [&](size_t count, const char* size) {
                const std::string folder = g_folder + "project";
                const bool photographs = kind.photographs == 0;
                std::unique_ptr<ocPanoramaDoc> doc =
                    MakeProject(folder, photographs ? count : 1, photographs ? 0 : count);
                const std::string path = folder + "/Pano" + form;
                bool saved = false;
                const double saving = Seconds([&] { saved = doc->OnSaveDocument(wxString::FromUTF8(path)); });
                // A package is a copy: its save never reports the document saved.
                saved = saved || (form[1] == 'z' && fs::exists(path));
                doc.reset();
                const double bytes = Bytes(path);
                save.Report(size, saving, bytes);
                auto back = std::make_unique<ocPanoramaDoc>();
                bool opened = false;
                const double opening = Seconds([&] {
                    back->SetFilename(wxString::FromUTF8(path), false);
                    opened = back->OnOpenDocument(wxString::FromUTF8(path));
                });
                open.Report(size, opening, bytes);
                if (!saved || !opened)
                    std::printf("  (saved %d, opened %d)\n", saved, opened);
            });
        }
}
}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const size_t scale = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) : 1;
    std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
    const auto runs = [&only](const char* name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    int noArguments = 1;
    ocbench::Session session(noArguments, argv);
    // The document's notes of its steps would bury the figures.
    wxLog::SetLogLevel(wxLOG_Info);
    g_folder = wxFileName::GetTempDir().utf8_string() + "/";
    if (runs("settings"))
        SettingsSweeps(scale);
    if (runs("catalogs"))
        CatalogSweep(scale);
    if (runs("cameras"))
        CameraSweeps(scale);
    if (runs("projects"))
        ProjectSweeps(scale);
    return 0;
}
