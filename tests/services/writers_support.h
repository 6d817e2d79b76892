// The writers of the program's files as tests drive them, each given the path of its target:
// flat images through their exporters, a layered file, a web page, a package, a multiple TIFF
// set, the settings file and projects, as folders and as single files. True when the write
// reports success. The disk-full sweep and the save matrix run them.
#pragma once

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "image/probe.h"
#include "webexport/ocExport.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

class ExportTemplateInfo;
class ocFindHtml;

namespace writers
{
// The write of one target; true when it reports success.
typedef std::function<bool(const std::string& target)> Write;

wxString W(const std::string& path);

// For a write that reads nothing made before it.
inline void NoInputs(const std::string&) {}

// A small file that every reader takes, the settings store's too.
bool StandIn(const std::string& target);

// 16-bit noise, which no writer compresses much.
ocImage* Noise(ocPanoramaDoc& doc, int width, int height);

// A run of `exporter`; with `find`, an update of the page at `htmlPath` where it found the image code.
bool Export(ocExport& exporter, ocImage* image, const std::string& path, const ExportTemplateInfo* page = nullptr,
            ocFindHtml* find = nullptr, const std::string& htmlPath = std::string());

// A flat image file through the exporter the save dialog would use for it.
template <typename Exporter>
Write FlatImage()
{
    return [](const std::string& target) {
        ocPanoramaDoc doc;
        MakeProbeDocument(doc, true);
        std::unique_ptr<ocImage> image(Noise(doc, 256, 192));
        Exporter exporter;
        return Export(exporter, image.get(), target);
    };
}

bool LayeredImage(const std::string& target);

// A page template far larger than the image it shows, in `folder`, and an image of the name the
// page shows.
void PageTemplate(const std::string& folder);
// The page of the template in the target's folder, with the image it shows beside it.
bool WebPage(const std::string& target);

// A page an earlier run updated at the target, with the image it shows beside it and the backup of
// the page before.
bool EarlierPage(const std::string& target);
// That page updated with a new image: the page before becomes its backup.
bool UpdatedWebPage(const std::string& target);

// A photograph in `folder` that a package holds a copy of.
void Photograph(const std::string& folder);
// A package of a project over that photograph; success shows as a replaced file.
bool Package(const std::string& target);

// A set of numbered TIFF files beside the target from three strips of a wide stitch, the strips'
// red taken from `shade`.
Write MultipleTiff(unsigned short shade);

bool Settings(const std::string& target);

// A project over three photographs in the target's folder, saved as a folder or as a single file.
bool ProjectFolder(const std::string& target);
bool SingleFileProject(const std::string& target);
// A fourth photograph in `folder`, of the size given.
std::function<void(const std::string& folder)> FourthPhotograph(int width, int height);
// The project at the target opened, the fourth photograph added and saved over itself.
bool ChangedProject(const std::string& target);
bool ChangedSingleFileProject(const std::string& target);
}  // namespace writers
