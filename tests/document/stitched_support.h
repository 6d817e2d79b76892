// A stitched project for the tests of results rendered in place: four photographs read from BMP
// files, wrapped for a swing or flat film plane and rendered into a panorama, and the bytes an
// image holds, to compare a result kept across edits with one rendered afresh.
#pragma once

#include "project_support.h"
#include "support/image_bytes.h"

#include "align/ocAlignableFlatSourceImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace stitchtest
{
using namespace projtest;
using octest::Differing;

constexpr int kPhotos = 4;
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Offsets of each photograph from the one before it: a small step makes three pictures meet.
constexpr int kDeltaX[kPhotos] = {0, 40, 20, 36};
constexpr int kDeltaY[kPhotos] = {0, -2, 1, 2};
constexpr double kRatio[kPhotos] = {1.0, 0.9, 1.1, 1.0};

struct Plane
{
    const char* name;
    FilmPlane plane;
    bool wide;
    // The flat film plane's lens: a short one bends the pictures' edges, so that rows differ in
    // where pictures start.
    double focalLength;
};

// Photographs read from BMP files under a panorama of the film plane's wrappers, rendered: four
// of kWidth x kHeight unless told otherwise.
struct Stitched
{
    explicit Stitched(const Plane& kind, int photos = kPhotos, int width = kWidth, int height = kHeight)
        : dir(octest::MakeTempDir("seamedits")), doc(new ocPanoramaDoc)
    {
        doc->m_SwapOutImages = false;
        doc->m_Use45BitPixels = kind.wide ? 1 : 0;
        doc->m_ColorCorrection.Compute();
        panorama = new ocPanoramaImage;
        panorama->SetDocument(doc.get());
        panorama->SetColor(&doc->m_ColorCorrection);
        panorama->m_Type = wxS("stitched");
        panorama->m_FilmPlane = kind.plane;
        ocAlignableImage* previous = nullptr;
        for (int i = 0; i < std::min(photos, kPhotos); ++i)
        {
            ocImage* photo = ImportBmp(*doc, dir + "/photo" + std::to_string(i) + ".bmp", i, width, height);
            ocAlignableImage* wrapper = Wrapper(kind, photo, previous);
            wrapper->m_ExposureTable = panorama->m_ExposureTable;
            wrapper->m_DeltaX = kDeltaX[i];
            wrapper->m_DeltaY = kDeltaY[i];
            wrapper->m_ExposureRatio = kRatio[i];
            panorama->m_Sources.Append(wrapper);
            doc->AddImageToList(wrapper, &doc->m_AllImages);
            wrappers.push_back(wrapper);
            previous = wrapper;
        }
        doc->AddImageToList(panorama, &doc->m_ResultImages);
        doc->m_WizardPanorama = doc->m_BuiltPanorama = panorama;
        panorama->Render(ChoiceKeep, ChoiceKeep);
    }

    ocAlignableImage* Wrapper(const Plane& kind, ocImage* photo, ocAlignableImage* previous)
    {
        if (kind.plane == FilmPlaneSwing)
            return aligntest::Wrap<ocAlignableFullFilterImage>(*doc, photo, previous).release();
        ocAlignableImage* flat = aligntest::Wrap<ocAlignableFlatSourceImage>(*doc, photo, previous).release();
        flat->m_FocalLength = kind.focalLength;
        // The lens model in the document's spherical projection under a flat panorama, as the
        // manual document stitch leaves them.
        flat->SetProjection(ProjectionSpherical);
        return flat;
    }

    std::string dir;
    std::unique_ptr<ocPanoramaDoc> doc;
    ocPanoramaImage* panorama;
    std::vector<ocAlignableImage*> wrappers;
};

// The bytes an image holds: its 16-bit buffer, or its 8-bit raster in 8-bit documents.
inline std::vector<unsigned char> Pixels(ocImage* p)
{
    p->LoadRaw(QualityNormal);
    const bool wide = p->Has45BitImage();
    const size_t row = static_cast<size_t>(p->m_Width) * (wide ? 6 : 4);
    std::vector<unsigned char> bytes(row * p->m_Height);
    for (int y = 0; y < p->m_Height; ++y)
    {
        const void* line = wide ? static_cast<const void*>(p->ScanLine(y)) : p->RasterLine(y);
        std::memcpy(bytes.data() + row * y, line, row);
    }
    return bytes;
}

} // namespace stitchtest
