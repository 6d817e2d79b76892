// Times the alignment engine on photographs of a realistic size in both sample modes: the lens
// warp of a whole photograph, the resolution pyramid (level 0 resampling, decimation, gradients),
// the alignment of a neighbouring pair overlapping by a third, plain and lens-warped, and the lens
// refinement of that pair (focal length with barrel, then falloff).
// Usage: align_bench [width height]   (default 6000 x 4000, 24 megapixels a photograph, as in a
// 100-megapixel panorama of five or six). Run under an X display (xvfb-run -a).
#include "bench_support.h"

#include "align/ocAlignableFlatSourceImage.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Memory.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using ocbench::Seconds;

void Report(const char* mode, const char* what, double seconds, double pixels)
{
    static const ocbench::Table results(50, 7);
    char label[128];
    // Padding the mode to 7 characters lines up the labels of "8-bit" and "16-bit".
    std::snprintf(label, sizeof label, "%-7s %s", mode, what);
    results.Report(label, seconds, pixels, "pixel");
}

template <typename T>
std::unique_ptr<T> Wrap(ocPanoramaDoc& doc, ocImage* source, ocAlignableImage* reference)
{
    // A null reference marks the image that others are aligned to. The source, the document and
    // the reference are passed as pointers and must outlive the image.
    auto image = std::make_unique<T>(source);
    image->SetDocument(&doc);
    image->SetColor(&doc.m_ColorCorrection);
    image->m_Type = wxS("warped");
    image->SetReferenceImage(reference);
    image->m_AutoExposure = true;
    return image;
}

void SetLens(ocAlignableImage& image, double focalLength)
{
    image.m_FocalLength = focalLength;
    // The same barrel is passed to RMSErrorFor in Refine; change both together.
    image.m_BarrelAmount = 0.02;
    image.m_Pitch = 2.0;
    image.m_Roll = 0.5;
    image.m_FalloffAmount = 0.2;
    image.m_FalloffSize = 0.5;
    image.SetProjection(ProjectionCylindrical);
}

void Pyramid(const char* mode, ocAlignableFullFilterImage& image)
{
    // Loading and computing the raw pixels are preparation and stay out of the timings.
    image.LoadRaw(QualityNormal);
    image.ComputeRaw(0, 0, image.m_Width, image.m_Height, 1, 1);
    int W = 1, H = 1;
    // Finds the greatest power of two below each side by overshooting and halving: 6000 goes to
    // 8192 and back to 4096, 4000 to 4096 and back to 2048. A side that is itself a power of two
    // is halved, so 4096 gives 2048.
    while (W < image.m_Width)
        W *= 2;
    while (H < image.m_Height)
        H *= 2;
    W /= 2;
    H /= 2;
    ResolutionPyramid levels[2] = {};
    // Six bytes a pixel, three unsigned shorts: 4096 x 2048 takes 48 MiB. The cast keeps the
    // product from overflowing int.
    levels[0].pixels = static_cast<unsigned short*>(Cor_Malloc(static_cast<size_t>(W) * H * 6));
    Report(mode, "pyramid level 0 (resample)", Seconds([&] { image.Resample(levels, W, H); }), double(W) * H);
    // Half the pixels of level 0, which is room enough whether one side is halved or both.
    levels[1].pixels = static_cast<unsigned short*>(Cor_Malloc(static_cast<size_t>(W / 2) * H * 6));
    Report(mode, "pyramid level 1 (decimate 2:1)",
           Seconds([&] { image.Decimate2to1(levels[0].pixels, W, H, levels[1].pixels, true, true); }), double(W) * H);
    // Works on level 0 again, so its pixels are freed only after this.
    Report(mode, "pyramid level 0 gradient", Seconds([&] { image.Gradient(levels, W, H); }), double(W) * H);
    Cor_Free(levels[0].pixels);
    Cor_Free(levels[1].pixels);
}

// Refinement from a focal length 20 % too long, as the stitch runs it on the central pair.
void Refine(const char* mode, ocAlignableFlatSourceImage& image, double pixels)
{
    const double focal = image.m_FocalLength;
    // Both images of the pair get the wrong length, since they share one lens: 4800 becomes 5760.
    // It is put back at the end.
    image.m_FocalLength = image.m_Reference->m_FocalLength = focal * 1.2;
    double f = 0, b = 0, amount = 0, size = 0;
    int evaluations = 0;
    const double lens = Seconds([&] { image.Refine(ConfidenceGuess, &f, true, &b, false, &amount, &size); });
    Report(mode, "lens refinement: focal length and barrel", lens, 2 * pixels);
    // One evaluation is short, so ten are timed together and the time is divided by their count.
    const double one = Seconds([&] {
        for (; evaluations < 10; ++evaluations)
            image.RMSErrorFor(focal, 0.02, 0, 0, 8, 8);
    });
    Report(mode, "lens refinement: one mismatch at step 8", one / evaluations, 2 * pixels);
    // Must follow the first refinement, as it is handed the focal length and barrel found there.
    const double falloff = Seconds([&] { image.Refine(ConfidenceCertain, &f, false, &b, true, &amount, &size); });
    Report(mode, "lens refinement: falloff", falloff, 2 * pixels);
    std::printf("        refined %.1f mm, barrel %.3f, falloff %.2f / %.2f\n", f, b, amount, size);
    image.m_FocalLength = image.m_Reference->m_FocalLength = focal;
}

bool Run(bool wide, int width, int height)
{
    const char* mode = wide ? "16-bit" : "8-bit";
    ocPanoramaDoc doc;
    // Set before the images are made and loaded, so that they work in this sample mode throughout.
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();
    // The right view starts two thirds along the left one: at 6000 wide the step is 4000 and 2000
    // columns overlap. It also sits lower by a fiftieth of the height, 80 of 4000.
    const int step = width * 2 / 3;
    ocbench::PlaneView left(&doc, width, height, 0, 0);
    ocbench::PlaneView right(&doc, width, height, step, height / 50);
    // A view that did not get the size asked for would make the rates meaningless.
    if (left.m_Width != width || right.m_Width != width)
        return false;
    const double pixels = static_cast<double>(width) * height;

    auto warped = Wrap<ocAlignableFlatSourceImage>(doc, &left, nullptr);
    SetLens(*warped, width * 0.8);
    warped->LoadRaw(QualityNormal);
    Report(mode, "lens warp, whole photograph",
           Seconds([&] { warped->ComputeRaw(0, 0, warped->m_Width, warped->m_Height, 1, 1); }), pixels);
    // Drops the computed pixels, so that the preview is really computed and not taken from the run
    // before.
    warped->Invalidate();
    // Every fourth pixel both ways is a sixteenth of them, 1.5 of 24 million.
    Report(mode, "lens warp, preview at step 4",
           Seconds([&] { warped->ComputeRaw(0, 0, warped->m_Width, warped->m_Height, 4, 4); }), pixels / 16);

    auto plain = Wrap<ocAlignableFullFilterImage>(doc, &left, nullptr);
    Pyramid(mode, *plain);

    // Declared before the image that refers to it, and so destroyed after it.
    auto reference = Wrap<ocAlignableFullFilterImage>(doc, &left, nullptr);
    auto image = Wrap<ocAlignableFullFilterImage>(doc, &right, reference.get());
    Report(mode, "pair alignment (pyramids and full resolution)", Seconds([&] { image->Align(false); }), 2 * pixels);
    // Prints the offset found beside the true one, (4000, 80) at the default size, as a check on
    // the result as well as the speed.
    std::printf("        found (%d, %d) for (%d, %d), exposure ratio %.4f\n", image->m_DeltaX, image->m_DeltaY, step,
                height / 50, image->m_ExposureRatio);

    auto lensReference = Wrap<ocAlignableFlatSourceImage>(doc, &left, nullptr);
    auto lensImage = Wrap<ocAlignableFlatSourceImage>(doc, &right, lensReference.get());
    // Reference and image get the same lens, as two shots of one camera would have.
    SetLens(*lensReference, width * 0.8);
    SetLens(*lensImage, width * 0.8);
    Report(mode, "pair alignment of lens-warped photographs", Seconds([&] { lensImage->Align(false); }), 2 * pixels);
    Refine(mode, *lensImage, pixels);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 6000, 4000);
    const int width = session.Width(), height = session.Height();
    // Multiplying by 1e-6 first makes the product a double, so large sizes do not overflow int.
    std::printf("photographs %d x %d (%.1f megapixels); rates are source pixels per second\n", width, height,
                width * 1e-6 * height);
    // A failed 16-bit run skips the 8-bit one, and the exit code is then 1.
    return ocbench::OneThreadThenAll([&] { return Run(true, width, height) && Run(false, width, height); }) ? 0 : 1;
}
