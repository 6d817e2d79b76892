// The readers behind the fuzz targets and the corpus tests: each goes through the entry point the
// program itself uses for its kind of file, and then through what the program does next with what
// was read (pixels converted and drawn, hotspots made, lists filled).
#include "fuzz/readers.h"
#include "support/environment.h"

#include "dialogs/ocBitmap.h"
#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocRLE.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "startup/ocSplash.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocImagemapImport.h"

#include <wx/config.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace ocfuzz
{
namespace
{
wxString Put(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream(folder + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return wxString::FromUTF8(folder + name);
}

// A document for pictures, with 16-bit pixels when `wide`, colour-managed so that an embedded
// profile is used. Made once: a new document computes its colour tables, which costs more than
// reading a small picture.
ocPanoramaDoc* PictureDocument(int wide)
{
    auto make = [](int sixteen) {
        ocPanoramaDoc* doc = new ocPanoramaDoc;
        doc->m_Use45BitPixels = sixteen;
        doc->m_SwapOutImages = false;
        doc->m_EnableColorManagement = true;
        return doc;
    };
    static ocPanoramaDoc* const docs[2] = {make(0), make(1)};
    return docs[wide];
}

// A picture file in both sample sizes, turned by a quarter-turn count that varies with the input.
bool ReadPicture(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const wxString path = Put(folder, name, bytes);
    bool read = false;
    for (int wide : {0, 1})
    {
        ocPanoramaDoc* doc = PictureDocument(wide);
        ocImage image;
        image.m_Document = doc;
        image.m_Type = wxS("imported");
        image.SetColor(&doc->m_ColorCorrection);
        image.m_Rotation = static_cast<ImageRotation>(bytes.size() % 4);
        if (!image.OpenFile(path, false))
            continue;
        read = true;
        image.LoadRaw(QualityNormal);
        image.ComputeRaster();
    }
    return read;
}

bool ReadJpeg(const std::string& folder, const std::string& bytes)
{
    return ReadPicture(folder, "input.jpg", bytes);
}

bool ReadPng(const std::string& folder, const std::string& bytes)
{
    return ReadPicture(folder, "input.png", bytes);
}

bool ReadTiff(const std::string& folder, const std::string& bytes)
{
    return ReadPicture(folder, "input.tif", bytes);
}

bool ReadBmp(const std::string& folder, const std::string& bytes)
{
    return ReadPicture(folder, "input.bmp", bytes);
}

bool ReadOci(const std::string& folder, const std::string& bytes)
{
    return ReadPicture(folder, "input.oci", bytes);
}

// A small 24-bit BMP picture: grey rows, else (`left` given) a view from that column onwards of
// one textured scene.
std::string SmallPicture(int width = 8, int height = 6, int left = -1)
{
    const int stride = width * 3;
    std::string b = "BM";
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>(v >> (8 * i));
    };
    put(54 + stride * height, 4), put(0, 4), put(54, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x)
            b += static_cast<char>(left < 0 ? 40 * y : ((left + x / 3) * 37) ^ (y * 23) ^ ((left + x / 3) * y));
    return b;
}

// Two overlapping photographs stitched as the wizard stitches them, with the settings `doc` holds:
// what a project or a profile sets reaches the code that uses it.
void StitchWithSettings(ocPanoramaDoc& doc, const std::string& folder)
{
    ListOfImages two;
    for (int i = 0; i < 2; ++i)
    {
        const std::string name = "photo" + std::to_string(i) + ".bmp";
        ocImage* photo = new ocImage;
        photo->m_Document = &doc;
        photo->m_Type = wxS("imported");
        photo->SetColor(&doc.m_ColorCorrection);
        if (!photo->OpenFile(Put(folder, name, SmallPicture(48, 32, 20 * i)), false))
        {
            delete photo;
            return;
        }
        doc.AddImageToList(photo, &doc.m_ImportedImages);
        two.Append(photo);
    }
    doc.Stitch(&two, false);
}

// A project opened as the document framework opens it, then stitched with its settings.
bool OpenDocument(const std::string& folder, const wxString& path)
{
    ocPanoramaDoc doc;
    doc.m_SwapOutImages = false;
    doc.SetFilename(path, false);
    if (!doc.OnOpenDocument(path))
        return false;
    StitchWithSettings(doc, folder);
    return true;
}

bool ReadProject(const std::string& folder, const std::string& bytes)
{
    return OpenDocument(folder, Put(folder, "input.ocp", bytes));
}

bool ReadPackage(const std::string& folder, const std::string& bytes)
{
    return OpenDocument(folder, Put(folder, "input.zip", bytes));
}

// A page beside the picture "picture.bmp", imported as the importer of image maps reads pages.
bool ReadImagemap(const std::string& folder, const std::string& bytes)
{
    Put(folder, "picture.bmp", SmallPicture());
    const wxString path = Put(folder, "input.html", bytes);
    ocPanoramaDoc doc;
    doc.m_SwapOutImages = false;
    ocImagemapImport importer;
    return importer.Import(nullptr, &doc, path);
}

// Pointing the application's temporary folder elsewhere for as long as it lives.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& folder) : m_previous(app->m_tempFolder)
    {
        app->m_tempFolder = wxString::FromUTF8(folder);
    }
    ~TemporaryFolder() { app->m_tempFolder = m_previous; }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    wxString m_previous;
};

// As the start-up reads a template folder: a page template, else an index template with its
// companion files; then the sample page that the save dialog previews from it.
bool ReadTemplate(const std::string& folder, const std::string& bytes)
{
    const wxString path = Put(folder, "input.html", bytes);
    const TemporaryFolder samples(folder);
    ExportTemplateInfo info;
    ocExport exporter;
    if (ocExport::ParseTemplate(path, &info, "<!--webtemplate", wxString(), false))
        exporter.ExportSampleHtml(nullptr, nullptr, &info);
    else if (ocExport::ParseTemplate(path, &info, "<!--thumbtemplate", "thumbnails", true))
        exporter.ExportSampleIndex(nullptr, nullptr, &info);
    else
        return false;
    return true;
}

// A splash file, drawn over a background and at part opacity as the program's windows draw
// pictures of this format.
bool ReadRle(const std::string& folder, const std::string& bytes)
{
    const ocRLE* picture = ocSplash::LoadImage(Put(folder, "splash.rle", bytes));
    if (picture == ocSplash::BuiltInImage())
        return false;
    picture->ConvertToBitmap(*wxWHITE, 255);
    picture->ConvertToBitmap(wxNullColour, 128);
    return true;
}

// Every profile of a settings file loaded into a new project and saved back, as the start-up
// and the profile organizer do; then a stitch with what the profiles set.
bool ReadProfiles(const std::string& folder, const std::string& bytes)
{
    const octest::SettingsFileSwap settings(bytes);
    wxConfigBase* store = wxConfigBase::Get();
    wxArrayString profiles;
    store->SetPath("/Profiles");
    wxString group;
    long cookie = 0;
    for (bool more = store->GetFirstGroup(group, cookie); more; more = store->GetNextGroup(group, cookie))
        profiles.Add(group);
    store->SetPath("/");
    ocPanoramaDoc doc;
    for (const wxString& profile : profiles)
    {
        doc.ProfileLoad("Profiles/" + profile);
        doc.ProfileSave("Profiles/" + profile);
    }
    StitchWithSettings(doc, folder);
    return !profiles.empty();
}

// A camera list in place of the program's own, with every make and model looked up as the camera
// dialog and the wizard look them up.
bool ReadCameras(const std::string& folder, const std::string& bytes)
{
    Put(folder, "cameras.txt", bytes);
    const wxString resources = app->m_resourceFolder;
    app->m_resourceFolder = wxString::FromUTF8(folder);
    ocCameraProperties::FreeCameras();
    bool read = false;
    for (DigitalCameraManufacturer* make : ocCameraProperties::Manufacturers())
        for (DigitalCameraModel* model : make->m_Models)
        {
            read = true;
            for (const int format : {5, 6})
            {
                int minFocal = 0, maxFocal = 0;
                double width = 0, height = 0;
                wxString units;
                ocCameraProperties::GetCameraInfo(format, make->m_Name, model->m_Name, &minFocal, &maxFocal, &units,
                                                  &width, &height);
            }
            ocCameraProperties::FixModelName(ocCameraProperties::FixManufacturerName(make->m_Name), model->m_Name);
        }
    ocCameraProperties::FreeCameras();
    app->m_resourceFolder = resources;
    return read;
}
}  // namespace

const Format* FindFormat(const std::string& name)
{
    static const Format formats[] = {
        {"jpeg", ReadJpeg, true},        {"png", ReadPng, true},          {"tiff", ReadTiff, true},
        {"bmp", ReadBmp, true},          {"oci", ReadOci, true},          {"project", ReadProject, true},
        {"package", ReadPackage, true},  {"imagemap", ReadImagemap, true}, {"template", ReadTemplate, false},
        {"rle", ReadRle, false},         {"profile", ReadProfiles, false}, {"cameras", ReadCameras, false},
    };
    for (const Format& f : formats)
        if (name == f.name)
            return &f;
    return nullptr;
}

std::vector<std::string> CorpusFiles(const std::string& name)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(OC_SOURCE_DIR) + "/tests/corpus/" + name, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace ocfuzz
