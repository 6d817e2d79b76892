// The current image printed through File > Print current image... and the toolkit's print
// dialog, to a file, as a user without a printer prints it: one page that shows the picture.
#include "journey.h"

#include "journey_files.h"
#include "support/octest.h"

#include <sstream>
#include <string>

namespace journey
{
namespace
{
// The page count pdfinfo reads from `pdf`; 0 when it cannot.
int PageCount(const std::string& pdf)
{
    std::string info;
    if (octest::Run({"pdfinfo", pdf}, &info) != 0)
        return 0;
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Pages:", 0) == 0)
            return std::stoi(line.substr(6));
    return 0;
}
}  // namespace

TEST_F(Journey, TheCurrentImagePrintsToAFileOnOnePageThatShowsIt)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));
    ASSERT_TRUE(ImportPhotos({HillPhoto("1Hill.JPG"), HillPhoto("2Hill.JPG")}));
    ASSERT_TRUE(Stitch());
    const std::string picture = Home() + "/panorama.png";
    ASSERT_TRUE(SaveCurrentImage(picture));

    ASSERT_TRUE(ChooseMenu("File>Print current image..."));
    // Without a printer the dialog offers only printing to a file, a PDF in the folder the
    // program started in: the keyboard selects it and prints.
    ASSERT_TRUE(KeysUntilClosed("Print", {"Down", "Return"}));
    const std::string pdf = Home() + "/output.pdf";
    ASSERT_TRUE(WaitForFile(pdf, 60));

    EXPECT_EQ(PageCount(pdf), 1);
    // The page, rendered and trimmed of its white paper, is the picture.
    const std::string page = Root() + "/page";
    ASSERT_EQ(octest::Run({"pdftoppm", "-r", "72", "-png", "-singlefile", pdf, page}), 0);
    const std::string printed = Root() + "/printed.png";
    ASSERT_EQ(octest::Run({"convert", page + ".png", "-trim", "+repage", printed}), 0);
    const Identified shown = Identify(printed);
    const Identified expected = Identify(picture);
    ASSERT_GT(shown.height, 0);
    EXPECT_NEAR(double(shown.width) / shown.height, double(expected.width) / expected.height, 0.05);
    EXPECT_LT(MeanDifference(printed, picture), 0.05);
}
}  // namespace journey
