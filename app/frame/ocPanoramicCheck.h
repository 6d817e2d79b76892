// Whether an image can be converted to another projection: its chain must lead to a panoramic
// projection, and nothing on the way may have altered the panorama's composition.
#pragma once

class ocImage;

enum class Panoramic
{
    No,
    Altered,
    Yes
};

Panoramic PanoramicState(ocImage* image);
