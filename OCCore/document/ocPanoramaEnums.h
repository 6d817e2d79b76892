// The small enumerations shared by the document, the panorama image and the stitch pipeline.
// Their numbers are stored in project files and settings profiles, so they never change.
#pragma once

enum StitchingMethod
{
    StitchAutomatic = 0,
    StitchSemiAutomatic = 1,
    StitchManual = 2,
    StitchManualDocument = 3,
    StitchAny = 4
};

// How far the focal length is trusted.
enum Confidence
{
    ConfidenceDetect = 0,
    ConfidenceGuess = 1,
    ConfidencePrettySure = 2,
    ConfidenceCertain = 3,
    ConfidenceMeasured = 4
};

// A tri-state argument: no, yes, or keep the current setting.
enum Choice
{
    ChoiceNo = 0,
    ChoiceYes = 1,
    ChoiceKeep = 2
};

inline Choice ChoiceOf(bool on)
{
    return on ? ChoiceYes : ChoiceNo;
}

// How far a camera-parameter change reaches.
enum Update
{
    UpdatePanorama = 0,
    UpdateWrappers = 1,
    UpdateDocument = 2
};

enum FilmPlane
{
    FilmPlaneFlat = 0,
    FilmPlaneSwing = 1
};
