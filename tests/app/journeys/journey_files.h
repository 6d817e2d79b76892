// The journeys' test photographs, and files checked with ImageMagick.
#pragma once

#include <string>

namespace journey
{
// The canonical path of one of the hill photographs.
std::string HillPhoto(const std::string& name);

// An image file as ImageMagick's identify reads it: all zero when it cannot.
struct Identified
{
    int width = 0, height = 0;
    double spread = 0;  // standard deviation of the samples, 0 to 1
};
Identified Identify(const std::string& path);
}  // namespace journey
