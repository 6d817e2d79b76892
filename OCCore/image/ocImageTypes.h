// Value types shared by every image class: the enumerations of the image node, the valid
// rectangle of a pixel buffer on its sampling grid, and the shared 16-bit pixel holder.
#pragma once

#include "services/ocCoreApi.h"

// Quality of the pixels held; ordered, so a request not above the one held needs no work.
typedef int Quality;
enum
{
    QualityNormal = 0,
    QualityHigh = 1,
};

// Sample depth asked of the savers.
typedef int Samples;
enum
{
    SamplesDefault = 0,
    Samples8 = 1,
    Samples16Corrected = 2,
    Samples16Uncorrected = 3,
};

typedef int SampleSize;
enum
{
    SampleSize8 = 0,
    SampleSize16 = 1,
};

typedef int Projection;
enum
{
    ProjectionSpherical = 0,
    ProjectionCylindrical = 1,
    ProjectionFlat = 2,
    ProjectionCubicQTVR = 3,
    ProjectionCubicNative = 4,
    ProjectionCubicCruciform = 5,
};

typedef int ThumbFit;
enum
{
    ThumbFitUnchanged = 0,
    ThumbFitSwapBox = 1,
};

// Quarter turns clockwise, 0 to 3; 1 and 3 exchange width and height.
typedef int ImageRotation;

// How a project save stores an image's pixels.
typedef int ImageOption;
enum
{
    ImageOptionRecipe = 0,
    ImageOptionFile = 1,
    ImageOptionDefault = 2,
};

typedef int ImageResolutionUnits;
enum
{
    ResolutionNone = 0,
    ResolutionPerInch = 1,
    ResolutionPerCentimetre = 2,
};

// The part of a pixel buffer that holds current data: columns x0 to x1 and rows y0 to y1
// (exclusive), every stepX-th column and stepY-th row from (x0, y0).
struct OCCORE_API ValidRect
{
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    int stepX = 1;
    int stepY = 1;

    bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
    // The whole of a width x height image at full resolution.
    bool IsWhole(int width, int height) const
    {
        return x0 == 0 && x1 == width && y0 == 0 && y1 == height && stepX == 1 && stepY == 1;
    }
    void Empty() { x0 = x1 = y0 = y1 = 0; }
};

// 16-bit working pixels shared by reference count between an image and its clones.
struct OCCORE_API RawPixels
{
    unsigned short* m_Pixels = nullptr;
    int m_Refs = 1;
};
