/*
 * Runs ImageMagick through `octest::Run` to measure and compare image files, and checks that an
 * address handed to the browser ends at a section of the installed help. For the help check,
 * `OpensHelpAt` first has `FollowedAddress` resolve any redirecting page, then tests the resulting
 * address against the files on disk. `HelpTopic` returns its answer in the "page#section" form
 * that `OpensHelpAt` compares with.
 */
#include "journey_files.h"

#include "support/octest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
// The text of an address with its "%xx" escapes decoded.
std::string Decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // An escape needs two characters after the "%", so one cut short at the end of the text is
        // kept as it stands. In "a%20b" the "%" is at 1, "20" becomes a space, and the loop goes
        // on at "b".
        if (text[i] == '%' && i + 2 < text.size())
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}
}  // namespace

std::string HillPhoto(const std::string& name)
{
    // `canonical` throws when the file does not exist, so a missing photograph fails here and not
    // later in the program under test.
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
    // The "!" forces exactly 300x100 whatever the proportions, so the two images line up pixel for
    // pixel; gray then leaves one channel to average.
    if (octest::Run({"convert", first, second, "-resize", "300x100!", "-compose", "difference", "-composite",
                     "-colorspace", "gray", "-format", "%[fx:mean]", "info:"},
                    &output) != 0)
        return -1;
    double difference = -1;
    std::istringstream(output) >> difference;
    return difference;
}

// The maps in name order, a later one's line winning, as the program reads them.
std::string HelpTopic(int id)
{
    std::vector<fs::path> maps;
    for (const fs::directory_entry& entry : fs::directory_iterator(octest::InstalledResources()))
        if (entry.path().extension() == ".hm")
            maps.push_back(entry.path());
    // A directory is iterated in no specified order; without the sort, the winner among maps
    // giving the same id could vary.
    std::sort(maps.begin(), maps.end());
    std::string topic;
    for (const fs::path& map : maps)
    {
        std::ifstream in(map);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream fields(line);
            std::string page;
            int number = 0;
            // A line that does not start with a word and a number fails the extraction, so its
            // zero `number` cannot pass for id 0.
            if (fields >> page >> number && number == id)
                topic = page;
        }
    }
    return topic;
}

// What the browser shows for `handed`: a file's address or name, followed through a page that
// leads on at once (a "refresh" to another address), as the browser follows it.
std::string FollowedAddress(const std::string& handed)
{
    const std::string scheme = "file://";
    std::string address = handed;
    // At most two redirects are followed, so pages that lead to each other cannot loop forever.
    for (int step = 0; step < 2; ++step)
    {
        const size_t hash = address.find('#');
        if (hash != std::string::npos)
            return address;
        const std::string file = address.rfind(scheme, 0) == 0 ? Decoded(address.substr(scheme.size())) : address;
        std::smatch refresh;
        // A name that is no regular file gives empty text, which holds no redirect, so the address
        // comes back unchanged.
        const std::string html = fs::is_regular_file(file) ? octest::ReadFile(file) : std::string();
        if (!std::regex_search(html, refresh, std::regex("http-equiv=\"refresh\" content=\"0; url=([^\"]*)\"")))
            return address;
        address = std::regex_replace(refresh[1].str(), std::regex("&amp;"), "&");
    }
    return address;
}

::testing::AssertionResult OpensHelpAt(const std::string& handed, const std::string& topic)
{
    const std::string scheme = "file://";
    const std::string address = FollowedAddress(handed);
    const size_t hash = address.find('#');
    if (address.rfind(scheme, 0) != 0 || hash == std::string::npos)
        return ::testing::AssertionFailure() << "the browser was handed \"" << handed
                                             << "\", which shows no page at a section";
    const fs::path page = Decoded(address.substr(scheme.size(), hash - scheme.size()));
    const std::string section = address.substr(hash + 1);
    std::error_code error;
    // `equivalent` compares the directories themselves, so links or another spelling of the path
    // still match; with `error` passed, a missing directory gives false instead of throwing.
    if (!fs::equivalent(page.parent_path(), fs::path(octest::InstalledResources()) / "help", error))
        return ::testing::AssertionFailure() << "\"" << address << "\" is no page of the installed help";
    // The leading space and closing quote demand the whole attribute: section "a" is not found in
    // id="ab".
    if (octest::ReadFile(page.string()).find(" id=\"" + section + "\"") == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << address << "\": the page holds no such section";
    if (!topic.empty() && page.filename().string() + "#" + section != topic)
        return ::testing::AssertionFailure() << "\"" << address << "\" is not the topic " << topic;
    return ::testing::AssertionSuccess();
}
}  // namespace journey
