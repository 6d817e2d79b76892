// The alignment view's raster kept across edits: whatever the user does to the pair (moving the right
// picture, the view, the exposure, stepping to another pair) and whichever parts the window painted
// between the edits, the raster composed in place holds, byte for byte, what a new view of the same
// pair composes.
#include "view_support.h"
#include "support/image_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using namespace viewtest;

namespace
{
constexpr int kWidth = 60;
constexpr int kHeight = 40;
constexpr int kStep = 36;

// The whole raster of a view, composed now.
std::vector<unsigned char> Composed(ocAlignImage* view)
{
    view->ComputeRaster();
    const unsigned char* p = view->m_Raster;
    return std::vector<unsigned char>(p, p + static_cast<size_t>(view->m_Width) * view->m_Height * 4);
}

// What the user does in the overlap tool, drawn from one seed; each edit is applied as the tool
// applies it, and the window paints a part of the view after it.
class Editor
{
public:
    Editor(ViewScene& s, unsigned seed) : m_S(s), m_Random(seed) {}

    void Next(std::ostream& log)
    {
        ocAlignImage* view = m_S.view;
        ocAlignableImage* right = view->m_Right;
        switch (Draw(7))
        {
        case 0:
        case 1:
        case 2: {
            const int dx = Draw(31) - 15, dy = Draw(17) - 8;
            const bool check = Draw(2) != 0;
            log << " move " << dx << "," << dy << (check ? " checked" : "");
            view->SetOffset(right->m_DeltaX + dx, right->m_DeltaY + dy, check);
            break;
        }
        case 3:
            log << " view";
            view->SetView(view->m_View == AlignViewBlend ? AlignViewCompare : AlignViewBlend);
            break;
        case 4: {
            const int position = Draw(201) - 100;
            log << " exposure " << position;
            right->m_ExposureAdjustment = position;
            right->m_Exposure = right->m_ReferenceExposure * std::pow(2.0, position / 100.0);
            right->m_ExposureRatio = right->m_Exposure / right->m_ReferenceExposure;
            view->InvalidateRaster();
            view->InvalidateRaw();
            break;
        }
        default:
            log << (Draw(2) ? " next pair" : " previous pair");
            Draw(2) ? view->NextPair() : view->PreviousPair();
            break;
        }
        // The window paints what it shows: a part of the view, at full size or reduced.
        const int x = Draw(view->m_Width), y = Draw(view->m_Height), step = 1 + Draw(2);
        view->ComputeRaster(x, y, 1 + Draw(view->m_Width), 1 + Draw(view->m_Height), step, step);
    }

private:
    int Draw(int n) { return static_cast<int>(m_Random() % static_cast<unsigned>(n)); }

    ViewScene& m_S;
    std::mt19937 m_Random;
};
} // namespace

TEST(AlignViewEdits, ComposedInPlaceEqualsANewViewAfterEveryEdit)
{
    for (bool wide : {false, true})
        for (unsigned seed : {1u, 5u, 77u, 2024u})
        {
            SCOPED_TRACE(std::string(wide ? "16-bit" : "8-bit") + ", seed " + std::to_string(seed));
            ViewScene s(3, kWidth, kHeight, kStep, wide);
            s.view->SetOffset(kStep, 3, false);
            Composed(s.view);
            Editor editor(s, seed);
            std::ostringstream log;
            for (int step = 0; step < 30; ++step)
            {
                log << "\n" << step << ":";
                editor.Next(log);
                const std::vector<unsigned char> inPlace = Composed(s.view);
                ocAlignImage fresh(&s.doc, s.panorama, s.view->m_Left, s.view->m_Right);
                fresh.SetView(s.view->m_View);
                ASSERT_EQ(octest::Differing(inPlace, Composed(&fresh)), 0u) << log.str();
            }
        }
}
