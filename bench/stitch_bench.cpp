// Stitches photograph files the way the wizard's automatic stitch does and times each step:
// the files are imported (the first one sets the document's sample depth, unless --16 asks for a
// 16-bit document), stitched with the document's default settings (roll detection, focal length
// refinement, alignment and fine tuning of every pair, blend), cropped to the default rectangle,
// sharpened, and saved as a JPEG file.
// Usage: stitch_bench [--16] [--stages] output.jpg photo photo ...   Run under an X display
// (xvfb-run -a). --stages adds the program's own timing of each stage of the work (Tools >
// Timing in the program), to show which of them keep the other threads waiting.
// OC_THREADS caps the worker threads (1: the calling thread alone).
#include "bench_support.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"
#include "stages/ocCropImage.h"
#include "stages/ocUnsharpImage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using ocbench::Seconds;

const ocbench::Table kSteps(30, 7);

struct Options
{
    bool wide = false;
    bool stages = false;
    std::string output;
    std::vector<std::string> photos;
};

bool ParseArguments(int argc, char** argv, Options* options)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        if (std::strcmp(argv[i], "--16") == 0)
            options->wide = true;
        else if (std::strcmp(argv[i], "--stages") == 0)
            options->stages = true;
        else
            return false;
    }
    if (argc - i < 3)
        return false;
    options->output = argv[i++];
    for (; i < argc; ++i)
        options->photos.push_back(argv[i]);
    return true;
}

// Opens every file as an imported image; false when one cannot be opened.
bool Import(ocPanoramaDoc& doc, const Options& options)
{
    for (const std::string& path : options.photos)
    {
        ocImage* image = new ocImage;
        image->m_Type = wxS("imported");
        image->SetDocument(&doc);
        if (!image->OpenFile(wxString::FromUTF8(path), false))
        {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            delete image;
            return false;
        }
        image->SetColor(&doc.m_ColorCorrection);
        if (doc.m_ImportedImages.IsEmpty())
        {
            doc.m_Use45BitPixels = options.wide ? SampleSize16 : image->GetSampleSize();
            doc.ComputeBackground();
            doc.m_Imported8Bit = image->GetSampleSize() != SampleSize16;
            doc.m_DefaultWorkingColorProfile = image->m_Profile;
        }
        doc.AddImageToList(image, &doc.m_ImportedImages);
    }
    return true;
}

ocImage* Crop(ocPanoramaDoc& doc, ocPanoramaImage* panorama)
{
    ocCropImage* crop = new ocCropImage(panorama);
    crop->m_Type = wxS("cropped");
    crop->SetDocument(&doc);
    crop->SetCroppedSize(ocSize(0, 0));
    crop->SetMargin(doc.m_LeftMargin, doc.m_RightMargin, doc.m_TopMargin, doc.m_BottomMargin);
    crop->SetStyle(nullptr, CropStyleRect, doc.m_TrimmedWidth, doc.m_TrimmedHeight);
    crop->SetColor(&doc.m_ColorCorrection);
    doc.AddImageToList(crop, &doc.m_ResultImages);
    crop->SetDefaultCrop(true, doc.m_CropStyle);
    crop->Create();
    crop->LoadRaw(QualityNormal);
    panorama->SwapOut(true);
    return crop;
}

ocImage* Sharpen(ocPanoramaDoc& doc, ocImage* source)
{
    ocUnsharpImage* sharpened = new ocUnsharpImage(source);
    sharpened->m_Amount = doc.m_SharpenAmount;
    sharpened->m_Radius = doc.m_SharpenRadius;
    sharpened->m_Threshold = doc.m_SharpenThreshold;
    sharpened->m_Type = wxS("sharpened");
    sharpened->SetDocument(&doc);
    sharpened->SetColor(&doc.m_ColorCorrection);
    sharpened->SetWidthAndHeight(source->m_Width, source->m_Height);
    sharpened->SetAmount(doc.m_SharpenAmount);
    doc.AddImageToList(sharpened, &doc.m_ResultImages);
    sharpened->Create();
    sharpened->LoadRaw(QualityNormal);
    source->SwapOut(true);
    return sharpened;
}

bool Save(ocImage* image, const std::string& path)
{
    return image->SaveToFile(wxString::FromUTF8(path), Samples8, false, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                             *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
}

int Run(const Options& options)
{
    ocPanoramaDoc doc;
    app->m_autoBlendOverlap = true;
    bool imported = false;
    kSteps.Report("import", Seconds([&] { imported = Import(doc, options); }), 0, "pixel");
    if (!imported)
        return 1;
    double sourcePixels = 0;
    for (ocImage* photo : doc.m_ImportedImages)
        sourcePixels += double(photo->m_Width) * photo->m_Height;
    ocPanoramaImage* panorama = nullptr;
    kSteps.Report("stitch", Seconds([&] { panorama = doc.Stitch(&doc.m_ImportedImages, false); }), sourcePixels,
                  "pixel");
    if (!panorama)
    {
        std::fprintf(stderr, "the stitch failed\n");
        return 1;
    }
    ocImage* cropped = nullptr;
    kSteps.Report("crop", Seconds([&] { cropped = Crop(doc, panorama); }),
                  double(panorama->m_Width) * panorama->m_Height, "pixel");
    ocImage* sharpened = nullptr;
    const double pixels = double(cropped->m_Width) * cropped->m_Height;
    kSteps.Report("sharpen", Seconds([&] { sharpened = Sharpen(doc, cropped); }), pixels, "pixel");
    bool saved = false;
    kSteps.Report("save JPEG", Seconds([&] { saved = Save(sharpened, options.output); }), pixels, "pixel");
    std::printf("%s-bit document, %d threads: %zu photographs, %.1f megapixels in; panorama %d x %d, "
                "saved %d x %d\n",
                doc.m_Use45BitPixels ? "16" : "8", ocWorkerPool::Threads(), options.photos.size(),
                sourcePixels * 1e-6, panorama->m_Width, panorama->m_Height, sharpened->m_Width,
                sharpened->m_Height);
    if (options.stages)
        pTiming->PrintResults(stdout, L"Whole run");
    return saved ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, &options))
    {
        std::fprintf(stderr, "usage: stitch_bench [--16] [--stages] output.jpg photo photo ...\n");
        return 2;
    }
    int sessionArgc = 1;
    ocbench::Session session(sessionArgc, argv);
    return Run(options);
}
