// Panoramas for the panorama tests: a document holding photographs made from one textured scene,
// and a panorama over flat-source or full-filter wrappers of them, all owned by the document as
// the stitch driver leaves them.
#pragma once

#include "align/align_support.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"

#include <vector>

namespace panotest
{
// A scene of one even grey.
inline const PixelFunction kGrey = [](int, int, int) { return 30000; };

// Photographs are owned by the document through its imported list.
struct Scene
{
    ocPanoramaDoc doc;
    std::vector<FunctionImage*> photos;

    explicit Scene(bool wide = true) { MakeDocument(doc, wide); }

    FunctionImage* AddPhoto(int width, int height, PixelFunction f)
    {
        FunctionImage* photo = new FunctionImage(&doc, width, height, std::move(f));
        photo->m_Type = wxS("imported");
        doc.AddImageToList(photo, &doc.m_ImportedImages);
        photos.push_back(photo);
        return photo;
    }

    // Plane views cut at the given left edges, all `width` x `height`.
    void AddPlaneViews(const std::vector<int>& lefts, int width, int height, int top = 0)
    {
        for (int left : lefts)
            AddPhoto(width, height, aligntest::PlaneView(left, top));
    }

    // A panorama of the document over wrappers of the photographs (or the given subset), each
    // referring to the one before it; film plane 0 makes flat-source wrappers.
    template <typename W = ocAlignableFullFilterImage>
    ocPanoramaImage* MakePanorama(std::vector<FunctionImage*> over = {})
    {
        if (over.empty())
            over = photos;
        ocPanoramaImage* panorama = new ocPanoramaImage;
        panorama->SetDocument(&doc);
        panorama->SetColor(&doc.m_ColorCorrection);
        panorama->m_FilmPlane = std::is_same<W, ocAlignableFlatSourceImage>::value ? FilmPlaneFlat : FilmPlaneSwing;
        ocAlignableImage* previous = nullptr;
        for (FunctionImage* photo : over)
        {
            W* wrapper = aligntest::Wrap<W>(doc, photo, previous).release();
            wrapper->m_ExposureTable = panorama->m_ExposureTable;
            panorama->m_Sources.Append(wrapper);
            doc.AddImageToList(wrapper, &doc.m_AllImages);
            previous = wrapper;
        }
        doc.AddImageToList(panorama, &doc.m_AllImages);
        return panorama;
    }
};

inline std::vector<ocAlignableImage*> WrappersOf(ocPanoramaImage* panorama)
{
    std::vector<ocAlignableImage*> out;
    for (ocImage* image : panorama->m_Sources)
        out.push_back(dynamic_cast<ocAlignableImage*>(image));
    return out;
}
} // namespace panotest
