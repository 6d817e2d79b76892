#include "journey_files.h"

#include "support/octest.h"

#include <filesystem>
#include <sstream>

namespace journey
{
std::string HillPhoto(const std::string& name)
{
    return std::filesystem::canonical(octest::DataPath("hill/" + name)).string();
}

std::vector<std::string> HillPhotos()
{
    return {HillPhoto("1Hill.JPG"), HillPhoto("2Hill.JPG"), HillPhoto("3Hill.JPG")};
}

Identified Identify(const std::string& path)
{
    std::string output;
    Identified result;
    if (octest::Run({"identify", "-format", "%w %h %[fx:standard_deviation]", path}, &output) != 0)
        return result;
    std::istringstream(output) >> result.width >> result.height >> result.spread;
    return result;
}

double MeanDifference(const std::string& first, const std::string& second)
{
    std::string output;
    if (octest::Run({"convert", first, second, "-resize", "300x100!", "-compose", "difference", "-composite",
                     "-colorspace", "gray", "-format", "%[fx:mean]", "info:"},
                    &output) != 0)
        return -1;
    double difference = -1;
    std::istringstream(output) >> difference;
    return difference;
}
}  // namespace journey
