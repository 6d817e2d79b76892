// Lens edits under a rendered panorama: the wrappers keep their warped pixels between renders, so
// that after the lens and tilt values change as the overlap tool and the document stitch change
// them, the panorama rendered again holds, byte for byte, what the project saved, reopened and
// rendered from its photographs gives.
#include "stitched_support.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace stitchtest;

namespace
{
const Plane kPlanes[] = {
    {"spherical 8-bit", FilmPlaneSwing, false, 0},
    {"spherical 16-bit", FilmPlaneSwing, true, 0},
    {"flat 8-bit", FilmPlaneFlat, false, 60},
    {"flat 16-bit", FilmPlaneFlat, true, 60},
};

// One lens or tilt edit drawn from `random`, applied as the program applies it.
void Edit(Stitched& s, std::mt19937& random, std::ostream& log)
{
    auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ocPanoramaImage* p = s.panorama;
    ocAlignableImage* wrapper = s.wrappers[draw(kPhotos)];
    switch (draw(6))
    {
    case 0: {
        const double focal = 50 + draw(40);
        log << " focal " << focal;
        p->SetFocalLength(focal, UpdateDocument, nullptr);
        break;
    }
    case 1: {
        const double barrel = (draw(21) - 10) / 100.0;
        log << " barrel " << barrel;
        p->SetBarrelAmount(barrel, UpdateDocument, nullptr);
        break;
    }
    case 2: {
        const double amount = draw(60) / 100.0, size = (40 + draw(60)) / 100.0;
        log << " falloff " << amount << "/" << size;
        p->SetFalloffCorrection(amount, size, UpdateDocument, nullptr);
        break;
    }
    case 3: {
        const double pitch = draw(9) - 4;
        log << " pitch " << pitch;
        p->SetPitch(wrapper, pitch, true, nullptr);
        break;
    }
    case 4: {
        const double roll = draw(7) - 3;
        log << " roll " << roll;
        p->SetRoll(wrapper, roll, true, nullptr);
        break;
    }
    default: {
        // The document stitch hands every wrapper the document's projection.
        const Projection projection = draw(2) ? ProjectionSpherical : ProjectionCylindrical;
        log << " projection " << projection;
        for (ocAlignableImage* w : s.wrappers)
            w->SetProjection(projection);
        break;
    }
    }
}
} // namespace

TEST(LensEdits, RenderedAgainEqualsTheProjectReopenedAndRendered)
{
    for (const Plane& kind : kPlanes)
        for (unsigned seed : {2u, 19u})
        {
            SCOPED_TRACE(std::string(kind.name) + ", seed " + std::to_string(seed));
            Stitched s(kind);
            std::mt19937 random(seed);
            std::ostringstream log;
            for (int step = 0; step < 8; ++step)
            {
                log << "\n" << step << ":";
                for (int edits = 1 + static_cast<int>(random() % 2); edits > 0; --edits)
                    Edit(s, random, log);
                s.panorama->Render(ChoiceKeep, ChoiceKeep);
                const std::vector<unsigned char> inPlace = Pixels(s.panorama);

                const std::string path = s.dir + "/lens" + std::to_string(step) + ".ocp";
                ASSERT_TRUE(s.doc->OnSaveDocument(W(path))) << log.str();
                auto back = Open(path);
                ASSERT_TRUE(back && back->m_BuiltPanorama);
                back->m_BuiltPanorama->Render(ChoiceKeep, ChoiceKeep);
                ASSERT_EQ(Differing(inPlace, Pixels(back->m_BuiltPanorama)), 0u) << log.str();
            }
        }
}
