// One point of the camera solver's parameter space: focal length, barrel, and the pitch and roll
// of the two images of a pair, with the error found there. A plain record copied by value.
#pragma once

struct ocSimplexVector
{
    bool valid = false;
    double focalLength = 0.0;
    double barrel = 0.0;
    double thisPitch = 0.0;
    double thatPitch = 0.0;
    double thisRoll = 0.0;
    double thatRoll = 0.0;
    double error = 0.0;
};
