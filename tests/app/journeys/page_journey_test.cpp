// A long web page of short tags, of the kind whose reading once held the program for minutes:
// imported, its image map comes into the project as hotspots; then the image saved with Update
// existing web page takes the place of the page's old image code, the rest of the page as it was
// to the byte: its UTF-8 text beside a byte of another set and a NUL byte, and its CR LF line ends;
// saved again while the user edits the page as the program asks whether to replace the image, it
// takes the place of the code where the edited page holds it. A new page's template is chosen
// without pressing the save dialog's Save.
#include "journey.h"

#include "journey_files.h"
#include "support/octest.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
const int kWebPageFieldId = 12303;

bool Holds(const std::string& path, const std::string& text)
{
    return fs::exists(path) && octest::ReadFile(path).find(text) != std::string::npos;
}
}  // namespace

TEST_F(Journey, ALongPageOfShortTagsIsImportedAndUpdatedInPlace)
{
    const std::string site = Home() + "/site";
    fs::create_directories(site);
    fs::copy_file(HillPhoto("1Hill.JPG"), site + "/hill.jpg");
    std::string tags;
    while (tags.size() < (2 << 20))
        tags += "<p>short <b>tags</b></i>\n";
    const std::string tail = tags + std::string("<p>a\0b</p></body></html>\r\n", 26);
    const std::string head = "<html><head><meta charset=\"utf-8\"><title>Caf\xc3\xa9 \x93tour\x94</title></head>\r\n"
                             "<body><p>M\xc3\xbcnchen \xff</p>\r\n";
    const std::string page = site + "/tour.html";
    const std::string original = head +
                                 "<img src=\"hill.jpg\" id=\"ridge\" usemap=\"#hill\"><map name=\"hill\"><area "
                                 "shape=\"rect\" coords=\"10,10,60,40\" href=\"next.html\"></map>\r\n" +
                                 tail;
    octest::WriteFile(page, original);

    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ImportPhotos({page}));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 0); }, "the picture of the map"));

    // The map's area is a hotspot of the picture, kept with the project.
    const std::string project = Home() + "/tour.ocp";
    ASSERT_TRUE(ChooseMenu("File>Save project"));
    ASSERT_TRUE(ChooseFile("Save As", project));
    ASSERT_TRUE(WaitForFile(project + "/OCP.ocp"));
    EXPECT_TRUE(Holds(project + "/OCP.ocp", "next.html"));

    // The picture shown is the one saved: the zoom commands serve it.
    ASSERT_TRUE(ShowThumbnail(
        "imported", 0,
        [](const UiState& ui) {
            const UiMenuItem* zoom = ui.Menu("View>Zoom in");
            return zoom && zoom->enabled;
        },
        "the picture shown"));
    ASSERT_TRUE(ChooseMenu("File>Save current image as..."));
    const std::string dialog = "Save Image As";
    ASSERT_TRUE(Click("Update existing web page", dialog));
    ASSERT_TRUE(ClickId(kWebPageFieldId, dialog));
    Key("ctrl+a");
    TypeText(page);
    Key("Return");
    ASSERT_TRUE(Click("Save", dialog));
    ASSERT_TRUE(ChooseFile(dialog, site + "/ridge.jpg"));
    ASSERT_TRUE(WaitForFile(site + "/ridge.jpg"));
    ASSERT_TRUE(WaitFor([&](const UiState&) { return Holds(page, "ridge.jpg"); }, "the page updated"));
    const std::string updated = octest::ReadFile(page);
    EXPECT_EQ(updated.find("src=\"hill.jpg\""), std::string::npos);
    EXPECT_EQ(updated.compare(0, head.size(), head), 0) << "the page before the image code changed";
    EXPECT_EQ(updated.compare(updated.size() - tail.size(), tail.size(), tail), 0) << "the rest of the page changed";
    EXPECT_EQ(octest::ReadFile(page + ".BAK"), original);

    // Saved again over that image: while the program asks whether to replace it, the user adds a
    // line at the top of the page in an editor. The code is found where the page holds it now: the
    // line stays, and the new code takes the place of the code.
    ASSERT_TRUE(ChooseMenu("File>Save current image as..."));
    ASSERT_TRUE(Click("Update existing web page", dialog));
    ASSERT_TRUE(ClickId(kWebPageFieldId, dialog));
    Key("ctrl+a");
    TypeText(page);
    Key("Return");
    ASSERT_TRUE(Click("Save", dialog));
    ASSERT_TRUE(ChooseFile(dialog, site + "/ridge.jpg"));
    ASSERT_TRUE(WaitForText("Do you want to replace"));
    const std::string edited = "<p>A line added while the program asked</p>\r\n" + updated;
    octest::WriteFile(page, edited);
    ASSERT_TRUE(Click("Yes"));
    ASSERT_TRUE(WaitFor([&](const UiState&) { return octest::ReadFile(page + ".BAK") == edited; },
                        "the edited page updated"));
    const std::string again = octest::ReadFile(page);
    const size_t code = updated.find("<map");
    ASSERT_NE(code, std::string::npos);
    EXPECT_EQ(again.compare(0, code + edited.size() - updated.size(), edited, 0, code + edited.size() - updated.size()),
              0)
        << "the edited page before the image code changed";
    EXPECT_EQ(again.compare(again.size() - tail.size(), tail.size(), tail), 0) << "the rest of the page changed";
    EXPECT_EQ(octest::Count(again, "src=\"ridge.jpg\""), 1u) << again.substr(0, 2000);
}

TEST_F(Journey, ChoosingANewPagesTemplateLeavesTheSaveToTheSaveButton)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ImportPhotos({HillPhoto("1Hill.JPG"), HillPhoto("2Hill.JPG")}));
    ASSERT_TRUE(Stitch());
    ASSERT_TRUE(ChooseMenu("File>Save current image as..."));
    const std::string dialog = "Save Image As";
    ASSERT_TRUE(ChooseWebTemplate());
    // On a loaded machine the next click comes late: by then the choice has done all it does.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_FALSE(FileChooserShown(dialog)) << "choosing the template pressed Save";
    const std::string saved = Home() + "/site/hill.jpg";
    fs::create_directories(Home() + "/site");
    ASSERT_TRUE(SaveWithWebPage(saved));
    EXPECT_TRUE(WaitForFile(saved));
}
}  // namespace journey
