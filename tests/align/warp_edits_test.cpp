// Flat-source warps kept across edits: a window computes only the part of a warped photograph it
// shows, so a warp is often valid in part when its lens values change. Whatever lens, tilt and
// projection changes come between the paints, and from whichever place the program makes them,
// the warp computed in place holds, byte for byte, what computing it afresh gives.
#include "align/ocAlignableFlatSourceImage.h"
#include "document/panorama_support.h"
#include "support/image_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace
{
constexpr int kWidth = 40;
constexpr int kHeight = 30;
} // namespace

TEST(WarpEdits, ComputedInPartsEqualsAFreshWarpAfterEveryEdit)
{
    for (bool wide : {false, true})
        for (unsigned seed : {4u, 31u, 999u})
        {
            SCOPED_TRACE(std::string(wide ? "16-bit" : "8-bit") + ", seed " + std::to_string(seed));
            panotest::Scene scene(wide);
            scene.AddPlaneViews({0, 30}, kWidth, kHeight);
            ocPanoramaImage* panorama = scene.MakePanorama<ocAlignableFlatSourceImage>();
            panorama->SetFocalLength(50, UpdateWrappers, nullptr);
            ocAlignableImage* warp = panotest::WrappersOf(panorama)[1];
            std::mt19937 random(seed);
            auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            std::ostringstream log;
            for (int step = 0; step < 24; ++step)
            {
                log << "\n" << step << ":";
                switch (draw(6))
                {
                case 0:
                    log << " focal";
                    panorama->SetFocalLength(40 + draw(30), UpdateWrappers, nullptr);
                    break;
                case 1:
                    log << " barrel";
                    panorama->SetBarrelAmount((draw(21) - 10) / 100.0, UpdateWrappers, nullptr);
                    break;
                case 2:
                    log << " falloff";
                    panorama->SetFalloffCorrection(draw(60) / 100.0, (40 + draw(60)) / 100.0, UpdateWrappers,
                                                   nullptr);
                    break;
                case 3:
                    log << " tilt";
                    draw(2) ? panorama->SetPitch(warp, draw(9) - 4, false, nullptr)
                            : panorama->SetRoll(warp, draw(7) - 3, false, nullptr);
                    break;
                case 4: {
                    // The document stitch hands the wrapper the document's projection.
                    const Projection projection = draw(2) ? ProjectionSpherical : ProjectionCylindrical;
                    log << " projection " << projection;
                    warp->SetProjection(projection);
                    break;
                }
                default:
                    break;
                }
                // The window paints a part of the warp, at full size or reduced.
                for (int paint = 1 + draw(2); paint > 0; --paint)
                {
                    const int x = draw(warp->m_Width), y = draw(warp->m_Height), s = 1 + draw(2);
                    log << " paint " << x << "," << y << "/" << s;
                    warp->ComputeRaster(x, y, 1 + draw(warp->m_Width / 2), 1 + draw(warp->m_Height / 2), s, s);
                }
                if (draw(3) != 0)
                    continue;
                const std::vector<unsigned char> inPlace = octest::WholeImage(warp);
                warp->InvalidateRaw();
                warp->InvalidateRaster();
                ASSERT_EQ(octest::Differing(inPlace, octest::WholeImage(warp)), 0u) << log.str();
            }
        }
}
