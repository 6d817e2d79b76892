// The values the settings dialogs accept for the document's numbers. The dialogs bound their
// fields with these, and every reader of stored settings (a profile, a project) brings what it
// reads into them, so that no file hands the program a number the user could not have set.
#pragma once

#include "document/ocPanoramaEnums.h"
#include "services/ocCoreApi.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ocSettingRange
{
// Told of every field a reader brings into a range of what the user sets, with that range, when
// set: a test joins it with the places the project reader reads numbers at, sets each at the ends
// of its range and sees what the user made come back.
OCCORE_API extern std::function<void(const void* field, double low, double high)> s_KeepWatch;
}  // namespace ocSettingRange

// A range holds what the user sets in a dialog or by a drag, unless it is a `safety` bound: one past
// every number the program works out or a drag leaves, that keeps a damaged file from holding a
// number that overflows; no dialog has it.
struct ocIntRange
{
    int low;
    int high;
    bool safety = false;

    int Clamp(int v) const { return std::clamp(v, low, high); }
    // Brings a field just read into the range.
    void Keep(int& field) const
    {
        field = Clamp(field);
        if (ocSettingRange::s_KeepWatch && !safety)
            ocSettingRange::s_KeepWatch(&field, low, high);
    }
};

struct ocDecimalRange
{
    double low;
    double high;
    bool safety = false;

    // A number past an end takes that end; no number at all is nothing the user set, and takes
    // `ifNoNumber`, the field's own default (or its "measure again").
    double Clamp(double v, double ifNoNumber) const { return std::isnan(v) ? ifNoNumber : std::clamp(v, low, high); }
    void Keep(double& field, double ifNoNumber) const
    {
        field = Clamp(field, ifNoNumber);
        if (ocSettingRange::s_KeepWatch && !safety)
            ocSettingRange::s_KeepWatch(&field, low, high);
    }

    // The same range counted in other units, each bound times `factor`: a percentage that a
    // dialog shows and the document keeps as a fraction.
    constexpr ocDecimalRange Scaled(double factor) const { return {low * factor, high * factor, safety}; }
};

namespace ocSettingRange
{
// Alignment, in pixels of the reduced pictures and in percent of a picture.
constexpr ocIntRange kLowResSize{2, 128};
constexpr ocIntRange kSearchRange{1, 100};
constexpr ocIntRange kOverlap{1, 100};
constexpr ocIntRange kMaxOffset{0, 50};
// Fine tuning: a tile count or a tile size.
constexpr ocIntRange kTileParam{8, 200};
// Its two-way choices keep the meaning the stitch gives any number: only 1 is the second tile
// type, any number but 0 the second tile method.
inline int TileType(int v) { return v == 1 ? 1 : 0; }
inline int TileMethod(int v) { return v != 0 ? 1 : 0; }
// Trimming, in pixels and in percent of a picture.
constexpr ocIntRange kTrimmedSize{0, 1000000};
constexpr ocIntRange kTrimMargin{-100, 100};
// The trimming tool: margins, a rectangle, a fixed size, corners, corners that crop.
constexpr ocIntRange kTrimmingTool{0, 4};
// Cropping: a plain rectangle or a perspective view.
constexpr ocIntRange kCropStyle{0, 1};
// The crop panel: a side of the cropped image in pixels; the horizontal field of view in degrees,
// whole and either side of the view centre; the vertical, whole and above or below the horizon.
constexpr ocIntRange kCropSide{1, 1000000};
constexpr ocDecimalRange kCropWidthAngle{1.0, 720.0};
constexpr ocDecimalRange kCropSideAngle{1.0, 360.0};
constexpr ocDecimalRange kCropHeightAngle{1.0, 360.0};
constexpr ocDecimalRange kCropVerticalAngle{-180.0, 180.0};
// Resizing: zero leaves the size to the aspect ratio.
constexpr ocIntRange kNewSize{0, 1000000};
// Resizing: both sides given, the width, or the height.
constexpr ocIntRange kAspectStyle{0, 2};
// Blending: the exposure of the whole panorama, a fraction of the full scale.
constexpr ocDecimalRange kBrightness{0.0, 1.0};
// Sharpening.
constexpr ocIntRange kSharpenAmount{1, 500};
constexpr ocDecimalRange kSharpenRadius{0.1, 50.0};
constexpr ocIntRange kSharpenThreshold{0, 255};
// The filter: a 3 x 3 or 5 x 5 kernel or sharpening; its generator, which the slider shows in
// hundredths; and any number a kernel cell takes.
constexpr ocIntRange kFilterType{0, 2};
constexpr ocDecimalRange kGenerator{0.0, 3.0};
constexpr ocIntRange kGeneratorSlider{static_cast<int>(kGenerator.low * 100), static_cast<int>(kGenerator.high * 100)};
constexpr ocDecimalRange kKernel{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
// Rendering intents of colour management: perceptual, relative, saturation, absolute.
constexpr ocIntRange kIntent{0, 3};
// Projections, of the camera and of a conversion; the wizard's kind page offers spherical,
// cylindrical and a perspective view.
constexpr ocIntRange kProjection{0, 5};
constexpr ocIntRange kWizardProjection{0, 2};
// How a panorama is stitched.
constexpr ocIntRange kStitchingMethod{StitchAutomatic, StitchManualDocument};
// The bounding boxes of thumbnails, in pixels.
constexpr ocIntRange kThumbnailSize{10, 1000};
// Camera: film in millimetres, field of view in degrees (zero: not given), lens corrections in
// percent.
constexpr ocDecimalRange kFilmSize{1.0, 10000.0};
constexpr ocDecimalRange kFieldOfView{0.0, 1000.0};
constexpr ocDecimalRange kFocalLength{1.0, 1000.0};
constexpr ocDecimalRange kFocalLengthFactor{0.1, 10.0};
constexpr ocDecimalRange kBarrelAmount{-100.0, 100.0};
constexpr ocDecimalRange kFalloff{0.0, 100.0};
// How sure the user is of the focal length, and a flat or a swinging film.
constexpr ocIntRange kConfidence{ConfidenceDetect, ConfidenceMeasured};
constexpr ocIntRange kFilmPlane{FilmPlaneFlat, FilmPlaneSwing};
// Print layout: fit page, full size, fit height, fit width; margins in inches or centimetres, past
// any paper.
constexpr ocIntRange kPrintLayout{0, 3};
constexpr ocDecimalRange kPrintMargin{0.0, 1000.0};
// The wizard's last page: for the internet or for print; the greatest side, the width or the
// height; pixels, inches or centimetres; and that size, -1 when none is given, no larger than the
// largest side a panorama can have.
constexpr ocIntRange kPrepareImage{0, 1};
constexpr ocIntRange kSpecifyDimension{0, 2};
constexpr ocIntRange kUnits{0, 2};
constexpr ocDecimalRange kDimension{-1.0, 1000000.0};

// The numbers of a project's pictures. A side is at most the largest an image may have, a million
// pixels, and an offset between neighbours as large either way, so that no sum of sides and
// offsets overflows or sizes a panorama past what memory can be asked for.
constexpr ocIntRange kImageSide{0, 1000000, true};
constexpr ocIntRange kImageOffset{-kImageSide.high, kImageSide.high, true};
// A decoration's place and extent in the pixels of the picture it marks: a few pictures' sides
// either way, past where any drag can take it, and short of where a place and an extent summed
// would overflow.
constexpr ocIntRange kDecorationPlace{-4 * kImageSide.high, 4 * kImageSide.high, true};
// A crop rectangle's horizon ends, view centre and extents, in pixels of the picture it crops: as a
// decoration's, which hold every crop of a picture the program can make, the panel's largest side
// (kCropSide) about a centre anywhere on the largest picture among them.
constexpr ocDecimalRange kCropReach{kDecorationPlace.low, kDecorationPlace.high};
// The image properties' sizes in inches or centimetres and resolutions in pixels per unit. An image
// keeps a resolution up to what they take, from a project or from its picture; zero is none given.
constexpr ocDecimalRange kPhysicalSize{0.1, 1000000.0};
constexpr ocDecimalRange kResolution{0.0, kPhysicalSize.high};
// A picture's tilt in degrees, a turn either way.
constexpr ocDecimalRange kTilt{-360.0, 360.0, true};
// A picture's lens in pixels: zero is none found, ten million a view of a hundredth of a degree.
constexpr ocDecimalRange kLensPixels{0.0, 10000000.0, true};
// The exposure of a picture against its neighbour's, a thousand times either way; -1 is not yet
// measured.
constexpr ocDecimalRange kExposureRatio{-1.0, 1000.0, true};
constexpr ocDecimalRange kExposure{0.001, 1000.0, true};
// A picture's barrel and falloff as its lens solve leaves them, as fractions: past what the
// camera dialog offers, short of what would overflow a pixel.
constexpr ocDecimalRange kSolvedLens{-100.0, 100.0, true};
// A black level, on the 16-bit scale of the samples.
constexpr ocIntRange kBlackLevel{0, 65535, true};

// The main window in pixels of the desktop, as far and as large as X can place a window, so that
// no sum of a position and a size overflows. -1 is no stored place or size.
constexpr ocIntRange kWindowPosition{-32768, 32767};
constexpr ocIntRange kWindowSize{-1, 32767};
// Toolbars: a docked one's row among the few a frame has, and its place along the row or a
// floating one's place on the desktop, as for the main window. -1 is no stored place.
constexpr ocIntRange kToolBarRow{-1, 100};
// Seconds a task runs before its end is sounded.
constexpr ocIntRange kSoundDelay{1, std::numeric_limits<int>::max()};
// Software updates: automatic, ask, never; and days between checks, tomorrow or next week.
constexpr ocIntRange kUpdateSchedule{0, 2};
constexpr ocIntRange kUpdateDays{1, 7};
// JPEG quality in percent.
constexpr ocIntRange kJpegQuality{0, 100};
}  // namespace ocSettingRange
