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

// An image file that cannot be written is told under the project's name: the name the file would
// have taken in the project was never the user's to see.
const Row kProjectRows[] = {
    {"project folder at once", "Pano.ocp", 1, ChangedProject, kCouldNot, kLarge, ProjectFolder},
    {"project folder image", "Pano.ocp", 7000, ChangedProject, kCouldNot, kLarge, ProjectFolder},
    {"project folder stream", "Pano.ocp", 2048, ChangedProject, "The project could not be saved to %1.", kSmall,
     ProjectFolder},
};

INSTANTIATE_TEST_SUITE_P(ProjectFolder, DiskFull, ::testing::ValuesIn(kProjectRows), RowName);
}  // namespace
