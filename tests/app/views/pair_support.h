// A neighbouring pair for the pair views: two imported images of one textured scene, cut at known
// places, and a panorama over wrappers of them made the way the document makes one, with the
// second wrapper placed at the scene's offset.
#pragma once

#include "views_fixture.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"

namespace viewstest
{
// A smooth, non-repeating texture of the scene point (x, y).
inline Rgb16 SceneAt(int x, int y)
{
    auto wave = [](int v, int k) { return static_cast<unsigned short>(20000 + 15000 * ((v * k) % 97) / 97); };
    return Rgb16{wave(x + 3 * y, 7), wave(2 * x + y, 11), wave(x * 5 + y * 3, 13)};
}

struct Pair
{
    ocImage* leftPhoto = nullptr;
    ocImage* rightPhoto = nullptr;
    ocPanoramaImage* panorama = nullptr;
    ocAlignableImage* left = nullptr;
    ocAlignableImage* right = nullptr;
};

// Photographs of `width` x `height` whose left edges lie `shift` scene pixels apart.
inline Pair MakePair(ocPanoramaDoc* doc, int width, int height, int shift)
{
    Pair pair;
    pair.leftPhoto = MakeImage(doc, width, height, [](int x, int y) { return SceneAt(x, y); });
    pair.rightPhoto = MakeImage(doc, width, height, [shift](int x, int y) { return SceneAt(x + shift, y); });
    ListOfImages photos;
    photos.Append(pair.leftPhoto);
    photos.Append(pair.rightPhoto);
    pair.panorama = doc->CreatePanoramaImage(StitchManual, &photos, false);
    pair.left = dynamic_cast<ocAlignableImage*>(pair.panorama->m_Sources.GetFirst()->GetData());
    pair.right = dynamic_cast<ocAlignableImage*>(pair.panorama->m_Sources.GetLast()->GetData());
    for (ocAlignableImage* wrapper : {pair.left, pair.right})
        wrapper->LoadRaw(QualityNormal);
    pair.right->m_DeltaX = shift;
    pair.right->m_DeltaY = 0;
    return pair;
}
}  // namespace viewstest
