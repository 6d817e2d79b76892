// The journeys' test photographs, files checked with ImageMagick, and the pages of the installed
// help that addresses handed to the browser lead to.
#pragma once

#include <gtest/gtest.h>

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

// The topic, "page.html#section", that the installed program's topic maps give the help id `id`;
// empty when they give none.
std::string HelpTopic(int id);

// What the browser shows for the address or file name `handed`, once it followed a page that leads
// on at once: the address of a page, with its section when it names one.
std::string FollowedAddress(const std::string& handed);

// Whether the browser, handed `handed`, shows a page of the installed help at a section that page
// holds; `topic`'s page and section when given.
::testing::AssertionResult OpensHelpAt(const std::string& handed, const std::string& topic = {});
}  // namespace journey
