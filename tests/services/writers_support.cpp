/*
 * Builds small documents, images and pages in code and writes them to a path the test chooses,
 * turning each outcome into one bool. Image writers make a document first, then an image tied to
 * it, and hand both to an exporter through Export, which fills in the arguments they share. Some
 * writers read files that must already lie in the target's folder: WebPage needs what PageTemplate
 * leaves, UpdatedWebPage a page like EarlierPage's, Package the bitmap from Photograph. The
 * project writers save through the document itself, and their single-file forms run the same code
 * with an application-wide flag switched on.
 */
#include "writers_support.h"

#include "document/project_support.h"
#include "exporters/layer_support.h"

#include "exporters/ocMTiffExport.h"
#include "exporters/ocPsdExport.h"
#include "services/Cor_Html.h"
#include "services/ocApp.h"
#include "services/ocSettingsStore.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/WebText.h"
#include "webexport/ocFindHtml.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace writers
{
namespace fs = std::filesystem;

wxString W(const std::string& path)
{
    return projtest::W(path);
}

bool StandIn(const std::string& target)
{
    octest::WriteFile(target, "[previous]\nkept=1\n");
    return true;
}

// The caller owns the returned image. It points back at `doc`, so the document must outlive it;
// callers declare the document first and hold the image in a unique_ptr after it. The seed is
// fixed, so equal sizes give equal pixels on every run.
ocImage* Noise(ocPanoramaDoc& doc, int width, int height)
{
    std::vector<unsigned short> pixels(static_cast<size_t>(width) * height * 3);
    unsigned seed = 2024;
    for (unsigned short& p : pixels)
    {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, the lowest simply
        // alternating, so the sample is taken from bit 8 upwards.
        p = static_cast<unsigned short>(seed >> 8);
    }
    ocImage* image = new ocImage(pixels.data(), width, height);
    image->m_Document = &doc;
    image->SetColor(&doc.m_ColorCorrection);
    return image;
}

bool Export(ocExport& exporter, ocImage* image, const std::string& path, const ExportTemplateInfo* page,
            ocFindHtml* find, const std::string& htmlPath)
{
    return exporter.Export(nullptr, image, W(path), nullptr, Vector2(1, 1), Vector2(0, 0), W(htmlPath), find, page,
                           nullptr, false, 0, 0);
}

bool LayeredImage(const std::string& target)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage left(&doc, 30, 16, wxS("imported"));
    ProbeImage right(&doc, 30, 16, wxS("imported"));
    // The strips cover columns 0 to 30 and 20 to 50, so the two layers overlap in columns 20 to
    // 30.
    Stitch stitch(&doc, 50, 16, {&left, &right},
                  {{0, 30, 0, 16, 10 << 8, 0xFFFF}, {20, 50, 0, 16, 240 << 8, 0xFFFF}});
    ocPsdExport psd;
    return Export(psd, &stitch, target);
}

// A page template far larger than the image it shows: the image fits on the disk, the page does
// not. The image replaces one of its name.
void PageTemplate(const std::string& folder)
{
    // The "<!--webtemplate" marker must match the one WebPage passes to ParseTemplate.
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
    MakeProbeDocument(doc, true);
    std::unique_ptr<ocImage> image(Noise(doc, 16, 16));
    ocExport jpeg;
    Export(jpeg, image.get(), folder + "/pano.jpg", &page);
    // The result of Export is dropped above; a page counts as written only when the exporter has
    // recorded its name.
    return !jpeg.m_HtmlFile.empty();
}

bool EarlierPage(const std::string& target)
{
    const std::string folder = fs::path(target).parent_path().string();
    // The id "pano" is what UpdatedWebPage searches for, and the src names the image file it
    // replaces.
    octest::WriteFile(target, "<html><head><title>Trip</title></head><body><p>mine</p>"
                              "<img id=\"pano\" src=\"pano.jpg\"><p>end</p></body></html>\n");
    octest::WriteFile(projtest::S(BackupName(W(target))), "<html><body><p>the page before</p></body></html>\n");
    octest::WriteFile(folder + "/pano.jpg", "previous image");
    return true;
}

bool UpdatedWebPage(const std::string& target)
{
    wxString text;
    ocFindHtml finder;
    // The page is read before it is searched, and each failure stops the chain: an unreadable
    // page, no such image or no recorded position means nothing is exported.
    if (!Cor_ReadHtml(W(target), &text, nullptr, nullptr) || !finder.FindImage(text, "pano") ||
        finder.m_ImagePositions.IsEmpty())
        return false;
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    std::unique_ptr<ocImage> image(Noise(doc, 16, 16));
    ocExport jpeg;
    return Export(jpeg, image.get(), fs::path(target).parent_path().string() + "/pano.jpg", nullptr, &finder, target);
}

// A photograph beside the package, which the package holds a copy of.
void Photograph(const std::string& folder)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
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
    // Identical bytes count as no write, so the target must start with content that differs from
    // the package.
    return octest::ReadFile(target) != before;
}

// A set of numbered TIFF files beside the target from three strips of a wide stitch, the strips'
// red taken from `shade`. The layer files made on the way hold 1,600, 6,400 and 1,600 bytes; the
// numbered files, mostly transparent, about 4,300, 9,200 and 4,400 bytes.
Write MultipleTiff(unsigned short shade)
{
    // `shade` is captured by value, so the returned function outlives this call and builds a fresh
    // document and stitch on each run.
    return [shade](const std::string& target) {
        ocPanoramaDoc doc;
        MakeProbeDocument(doc, false);
        // The strips fill 10 + 40 + 10 = 60 of the 1000 columns, and the rest stays transparent. A
        // shade of 8192 gives reds of 8192, 16384 and 24576; above 21845 the third would wrap in
        // 16 bits.
        const std::vector<Strip> strips = {{0, 10, 0, 40, shade, 0xFFFF},
                                           {300, 340, 0, 40, static_cast<unsigned short>(2 * shade), 0xFFFF},
                                           {600, 610, 0, 40, static_cast<unsigned short>(3 * shade), 0xFFFF}};
        // `sources` holds bare pointers, so `owned` keeps the images alive and, being declared
        // before the stitch, is destroyed after it.
        std::vector<std::unique_ptr<ProbeImage>> owned;
        std::vector<ocImage*> sources;
        for (size_t k = 0; k < strips.size(); ++k)
        {
            owned.emplace_back(new ProbeImage(&doc, 10, 40, wxS("imported")));
            sources.push_back(owned.back().get());
        }
        Stitch stitch(&doc, 1000, 40, sources, strips);
        ocMTiffExport exporter;
        return Export(exporter, &stitch, target);
    };
}

bool Settings(const std::string& target)
{
    ocSettingsStore store(W(target));
    store.Write("Sweep/long", wxString(40000, 'x'));
    return store.Flush();
}

namespace
{
std::string FolderOf(const std::string& target)
{
    return fs::path(target).parent_path().string();
}

// Runs `write` with "v4_no_folder_projects" on.
bool AsSingleFile(const std::function<bool()>& write)
{
    // The flag belongs to the global application and is cleared afterwards, not put back to its
    // earlier value, so calls must not nest: an inner one would switch it off for the rest of the
    // outer write.
    app->m_v4NoFolderProjects = true;
    const bool written = write();
    app->m_v4NoFolderProjects = false;
    return written;
}
}  // namespace

bool ProjectFolder(const std::string& target)
{
    projtest::Project project(projtest::Project::In{FolderOf(target)});
    // A reported success is not enough: the saved project must also count three photographs, which
    // is checked only after the save succeeds.
    return project.doc->OnSaveDocument(projtest::W(target)) && projtest::PhotographsIn(target) == 3;
}

bool SingleFileProject(const std::string& target)
{
    return AsSingleFile([&] { return ProjectFolder(target); });
}

std::function<void(const std::string&)> FourthPhotograph(int width, int height)
{
    return [width, height](const std::string& folder) {
        // ChangedProject adds a file of exactly this name, so this has to run on the same folder
        // before it.
        projtest::WriteBmp(folder + "/photo3.bmp", 3, width, height);
    };
}

bool ChangedProject(const std::string& target)
{
    // The target is both the project opened and the place it is saved to, so a project must exist
    // there beforehand. The helper's zero becomes true.
    return projtest::SaveWithPhotograph(target, FolderOf(target) + "/photo3.bmp", target) == 0;
}

bool ChangedSingleFileProject(const std::string& target)
{
    return AsSingleFile([&] { return ChangedProject(target); });
}
}  // namespace writers
