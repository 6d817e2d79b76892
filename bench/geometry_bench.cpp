// Times the geometric stages on 24-megapixel sources in both sample modes: projection conversion
// of a full spherical panorama to cylindrical (separable rows and columns), flat views and the cube
// layouts (per-pixel mapping), the face copy between cube layouts, and crops by four perspective
// corners and by a perspective view of the panorama.
// Usage: geometry_bench [width height]   (default 8000 x 3000 panorama, 6000 x 4000 photograph).
#include "bench_support.h"

#include "document/ocPanoramaDoc.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocCorner.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const ocbench::Table table(52, 8);

// The rate counts the pixels of the result, not of the source, so stages with different output
// sizes compare fairly.
void Report(bool wide, const char* what, double seconds, const ocImage& result)
{
    char label[96];
    std::snprintf(label, sizeof label, "%s %s", wide ? "16-bit" : " 8-bit", what);
    table.Report(label, seconds, static_cast<double>(result.m_Width) * result.m_Height, "px");
}

// Only LoadRaw is timed. The label is built afterwards, from the size the stage then has. The
// source is borrowed and serves several conversions.
void Convert(ocPanoramaDoc& doc, ocImage& source, Projection target, bool wide, const char* what)
{
    ocConvertedImage stage(&source);
    stage.SetDocument(&doc);
    stage.SetColor(&doc.m_ColorCorrection);
    stage.SetProjection(target);
    stage.Invalidate();
    const double s = ocbench::Seconds([&] { stage.LoadRaw(QualityNormal); });
    char label[96];
    std::snprintf(label, sizeof label, "%s (%d x %d)", what, stage.m_Width, stage.m_Height);
    Report(wide, label, s, stage);
}

// setup supplies the crop style and decorations, so it must run before Create. When Create refuses
// them, the crop prints no line and Run carries on.
template <typename Setup>
void Crop(ocPanoramaDoc& doc, ocImage& source, bool wide, const char* what, Setup setup)
{
    ocCropImage stage(&source);
    stage.SetDocument(&doc);
    stage.SetColor(&doc.m_ColorCorrection);
    setup(stage);
    if (!stage.Create())
        return;
    const double s = ocbench::Seconds([&] { stage.LoadRaw(QualityNormal); });
    char label[96];
    std::snprintf(label, sizeof label, "%s (%d x %d)", what, stage.m_Width, stage.m_Height);
    Report(wide, label, s, stage);
}

bool Run(bool wide, int panoWidth, int panoHeight)
{
    ocPanoramaDoc doc;
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_SwapOutImages = false;
    doc.m_ColorCorrection.Compute();

    ocbench::Synthetic pano(&doc, panoWidth, panoHeight);
    if (pano.m_Width != panoWidth)
        return false;
    // The source pixels are made here, outside the timed calls, so the figures cover the
    // conversion alone.
    pano.ComputeRaw(0, 0, panoWidth, panoHeight, 1, 1);
    pano.m_Projection = ProjectionSpherical;
    pano.m_HFov = 360;
    // Gives rows the same angle as columns: at 8000 x 3000 a pixel spans 0.045 degrees, so the
    // 1500 rows on either side of the middle span 67.5.
    pano.m_VFovAbove = pano.m_VFovBelow = 180.0 * panoHeight / panoWidth;
    Convert(doc, pano, ProjectionSpherical, wide, "spherical to spherical");
    Convert(doc, pano, ProjectionCylindrical, wide, "spherical to cylindrical");
    Convert(doc, pano, ProjectionFlat, wide, "spherical to flat, 4 views");
    Convert(doc, pano, ProjectionCubicCruciform, wide, "spherical to cube cross");

    // Six square faces of 2000 pixels side by side, 12000 x 2000, whatever size the command line
    // gives.
    ocbench::Synthetic cube(&doc, 6 * 2000, 2000);
    cube.ComputeRaw(0, 0, cube.m_Width, cube.m_Height, 1, 1);
    cube.m_Projection = ProjectionCubicQTVR;
    cube.m_HFov = 360;
    // A cube shows everything from straight up to straight down, hence 90 degrees each way.
    cube.m_VFovAbove = cube.m_VFovBelow = 90;
    Convert(doc, cube, ProjectionCubicCruciform, wide, "cube row to cube cross (face copy)");
    Convert(doc, cube, ProjectionSpherical, wide, "cube row to spherical");

    // The photograph's size is fixed too; the arguments change only the panorama.
    const int W = 6000, H = 4000;
    ocbench::Synthetic photo(&doc, W, H);
    photo.ComputeRaw(0, 0, W, H, 1, 1);
    Crop(doc, photo, wide, "crop by four perspective corners", [&](ocCropImage& stage) {
        stage.m_CropStyle = CropStyleCorners;
        // Listed in order round the quadrilateral, so neighbours in the array share an edge; the
        // index k tells each ocCorner its place.
        const ocPoint corners[4] = {ocPoint(300, 150), ocPoint(5800, 420), ocPoint(5650, 3900), ocPoint(120, 3700)};
        for (int k = 0; k < 4; ++k)
            stage.GetDecorations()->Append(new ocCorner(corners[k], k));
        stage.SetCroppedSize(ocSize(W, H));
    });
    Crop(doc, pano, wide, "perspective view of the panorama, 120 degrees", [&](ocCropImage& stage) {
        // Pixels per radian of the panorama, about 1273 at a width of 8000.
        const double f = panoWidth / (2 * 3.141592653589793);
        // 60 degrees to each side of the middle, a sixth of the width: about 1333 pixels at 8000,
        // so the two points lie near columns 2667 and 5333.
        const double half = f * 60 * 3.141592653589793 / 180;
        auto* rect = new ocCropRect(CropRectPerspective, Vector2(panoWidth / 2.0 - half, panoHeight / 2.0),
                                    Vector2(panoWidth / 2.0 + half, panoHeight / 2.0), 0.4 * panoHeight, 0.4 * panoHeight);
        stage.GetDecorations()->Append(rect);
    });
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    ocbench::Session session(argc, argv, 8000, 3000);
    const int width = session.Width(), height = session.Height();
    std::printf("panorama %d x %d (%.1f megapixels), photograph 6000 x 4000; rates are result pixels per second\n",
                width, height, width * 1e-6 * height);
    // The 16-bit run comes first, and if it fails the 8-bit run of that pass is skipped. A failure
    // in either pass makes the exit status 1.
    return ocbench::OneThreadThenAll([&] { return Run(true, width, height) && Run(false, width, height); }) ? 0 : 1;
}
