// Stitching-point fixtures: two views of a textured plane at a known offset, wrapped as the stitch
// pipeline wraps photographs, a stand-in for the view that shows such a pair side by side, and a
// decorated window to show any of them in.
#pragma once

#include "align/align_support.h"
#include "decorations/ocPairView.h"
#include "decorations/ocStitchDecoration.h"
#include "test_window.h"

#include <functional>
#include <memory>

namespace stitchtest
{
// An image that shows a pair, its first image at the origin.
class PairView : public ocImage, public ocPairView
{
public:
    explicit PairView(ocAlignableImage* first, ocAlignableImage* second = nullptr) : m_First(first), m_Second(second) {}
    ocAlignableImage* GetFirstImage() override { return m_First; }
    ocAlignableImage* GetSecondImage() override { return m_Second; }

private:
    ocAlignableImage* m_First;
    ocAlignableImage* m_Second;
};

// A scene value per plane point and channel.
typedef std::function<int(int x, int y, int k)> Scene;

inline Scene Textured()
{
    return [](int x, int y, int k) { return aligntest::Texture(x, y, k); };
}

// The second image's pixel (x, y) shows the scene point the first image shows at (x + dx, y + dy),
// and its offset to the first says so.
struct Pair
{
    Pair(bool wide, int dx, int dy, int width = 200, int height = 150, Scene scene = Textured())
    {
        MakeDocument(doc, wide);
        left = std::make_unique<FunctionImage>(&doc, width, height, [scene](int x, int y, int k) { return scene(x, y, k); });
        right = std::make_unique<FunctionImage>(&doc, width, height,
                                                [=](int x, int y, int k) { return scene(x + dx, y + dy, k); });
        a = aligntest::Wrap<ocAlignableFullFilterImage>(doc, left.get());
        b = aligntest::Wrap<ocAlignableFullFilterImage>(doc, right.get(), a.get());
        b->m_DeltaX = dx;
        b->m_DeltaY = dy;
    }

    // The warped spot of image pixel position (x, y).
    static Vector2 Spot(ocImage* image, double x, double y)
    {
        return Vector2(x - image->m_Width / 2.0, y - image->m_Height / 2.0);
    }

    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> left, right;
    std::unique_ptr<ocAlignableFullFilterImage> a, b;
};
} // namespace stitchtest
