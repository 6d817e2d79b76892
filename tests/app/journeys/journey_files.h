// The journeys' test photographs, and files checked with ImageMagick.
#pragma once

#include <string>
#include <vector>

namespace journey
{
// The canonical path of one of the hill photographs.
std::string HillPhoto(const std::string& name);
// The three hill photographs, left to right.
std::vector<std::string> HillPhotos();

// An image file as ImageMagick's identify reads it: all zero when it cannot.
struct Identified
{
    int width = 0, height = 0;
    double spread = 0;  // standard deviation of the samples, 0 to 1
};
Identified Identify(const std::string& path);

// The mean difference of two images' pixels, 0 to 1, both scaled to one small size first: a
// few pixels more or less at an edge hardly count, a wrong or repeated part of a picture does.
// -1 when either cannot be read.
double MeanDifference(const std::string& first, const std::string& second);
}  // namespace journey
