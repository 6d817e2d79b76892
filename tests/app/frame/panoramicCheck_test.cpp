// Which chains of stages the convert command accepts: a converted image is never converted again,
// whatever projection it was given, while stages that keep the panorama's geometry pass through.
#include "frame/ocPanoramicCheck.h"

#include "image/ocImage.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// A plain image in the given projection, as a stitched or imported panorama is, with stages over it.
struct Chain
{
    explicit Chain(Projection projection)
    {
        images.push_back(std::make_unique<ocImage>());
        images.back()->m_Projection = projection;
    }
    ~Chain()
    {
        // Stages before their sources.
        while (!images.empty())
            images.pop_back();
    }

    std::vector<std::unique_ptr<ocImage>> images;

    ocImage* Head() const { return images.back().get(); }

    template <typename Stage>
    Stage* Add(Projection projection)
    {
        auto stage = std::make_unique<Stage>(Head());
        stage->m_Projection = projection;
        Stage* added = stage.get();
        images.push_back(std::move(stage));
        return added;
    }
};
} // namespace

TEST(PanoramicCheck, ConvertedImagesAreAlteredWhateverTheirProjection)
{
    const struct
    {
        const char* chain;
        std::function<void(Chain&)> build;
        Panoramic expected;
    } rows[] = {
        {"spherical conversion", [](Chain& c) { c.Add<ocConvertedImage>(ProjectionSpherical); }, Panoramic::Altered},
        {"cylindrical conversion", [](Chain& c) { c.Add<ocConvertedImage>(ProjectionCylindrical); }, Panoramic::Altered},
        {"cube conversion", [](Chain& c) { c.Add<ocConvertedImage>(ProjectionCubicQTVR); }, Panoramic::Altered},
        {"flat conversion", [](Chain& c) { c.Add<ocConvertedImage>(ProjectionFlat); }, Panoramic::Altered},
        {"sharpened conversion",
         [](Chain& c) {
             c.Add<ocConvertedImage>(ProjectionSpherical);
             c.Add<ocUnsharpImage>(ProjectionFlat);
         },
         Panoramic::Altered},
        {"sharpened panorama", [](Chain& c) { c.Add<ocUnsharpImage>(ProjectionFlat); }, Panoramic::Yes},
        {"panorama", [](Chain&) {}, Panoramic::Yes},
        {"trim keeping the panorama's projection", [](Chain& c) { c.Add<ocCropImage>(ProjectionSpherical); },
         Panoramic::Yes},
        {"flat trim of a panorama", [](Chain& c) { c.Add<ocCropImage>(ProjectionFlat); }, Panoramic::Altered},
    };
    for (const auto& row : rows)
    {
        Chain chain(ProjectionSpherical);
        row.build(chain);
        EXPECT_EQ(PanoramicState(chain.Head()), row.expected) << row.chain;
    }

    Chain photo(ProjectionFlat);
    photo.Add<ocUnsharpImage>(ProjectionFlat);
    EXPECT_EQ(PanoramicState(photo.Head()), Panoramic::No);
}
