// The disk-full sweep's rows for a project saved as a folder: a project folder over three
// photographs beside it, opened with a fourth photograph added and saved over itself.
#include "diskfull_support.h"
#include "document/project_support.h"
#include "writers_support.h"

#include <filesystem>
#include <functional>
#include <string>

using namespace diskfull;
using namespace writers;

namespace
{
namespace fs = std::filesystem;

// The project stream holds 4 to 6 KB, a photograph's file 9 KB and the small one 0.6 KB.
const auto kLarge = FourthPhotograph(projtest::Project::kWidth, projtest::Project::kHeight);
const auto kSmall = FourthPhotograph(16, 12);

// The user's file, under the name it takes in the project.
const char kImage[] = "Could not write %1/imported_*.bmp. Is the disk full or write protected?";

const Row kProjectRows[] = {
    {"project folder at once", "Pano.ocp", 1, ChangedProject, kImage, kLarge, ProjectFolder},
    {"project folder image", "Pano.ocp", 7000, ChangedProject, kImage, kLarge, ProjectFolder},
    {"project folder stream", "Pano.ocp", 2048, ChangedProject, "The project could not be saved to %1.", kSmall,
     ProjectFolder},
};

INSTANTIATE_TEST_SUITE_P(ProjectFolder, DiskFull, ::testing::ValuesIn(kProjectRows), RowName);
}  // namespace
