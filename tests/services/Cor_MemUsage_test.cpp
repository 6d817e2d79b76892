/*
 * Checks the memory map report at two levels: the marking of free gaps in a listing passed as
 * text, and the report files written for the running process. The gap tests mostly compare exact
 * text, while the file tests parse their result with regular expressions, because real addresses
 * differ from run to run. The full and the short form both go through the same neighbour check,
 * which ties gap lines to the regions around them. The file tests also look at what a report
 * leaves behind, such as progress states or a replaced link.
 */
#include "services/Cor_MemUsage.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty element, but blank lines inside the text are kept, so the line
    // counts and offsets used below are exact.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The titles of the short form's summary lines.
std::vector<std::string> Summaries(const std::vector<std::string>& lines)
{
    std::vector<std::string> summaries;
    // The title group may match nothing, so a line that stops after its second blank yields an
    // empty title instead of being skipped.
    const std::regex summary(R"(^0x[0-9a-f]{8,} 0x[0-9a-f]{8,} (.*)$)");
    for (const std::string& line : lines)
    {
        std::smatch m;
        if (std::regex_match(line, m, summary))
            summaries.push_back(m[1].str());
    }
    return summaries;
}

std::string Report(const std::string& path)
{
    return octest::ReadFile(path);
}

// A listing and the exact text it must become; the name only labels a failure.
struct GapCase
{
    const char* name;
    const char* listing;
    const char* expected;
};

// A gap line appears where a region starts above the end of the one before it, and that end starts
// at zero. In the overlap case B pulls the end back from 8000 to 5000, so C at 6000 gets a gap of
// hexadecimal 1000, which is 4096 bytes or 4K, although A spans it. In the last case the gap from
// 0 to 20 is only 32 bytes and prints as 0K.
TEST(MemoryReportGaps, MarksGapsBeforeRegionsThatLeaveOne)
{
    const GapCase cases[] = {
        {"first region above zero",
         "Header line\n"
         "TEXT  00001000-00002000 [ 4K] r-x\n",
         "Header line\n"
         "-------- 00000000-00001000 [    4K/    0K]\n"
         "TEXT  00001000-00002000 [ 4K] r-x\n"},
        {"adjacent regions leave no gap",
         "A 00000000-00001000 x\n"
         "B 00001000-00003000 y\n",
         "A 00000000-00001000 x\n"
         "B 00001000-00003000 y\n"},
        {"overlapping region moves the previous end",
         "A 00000000-00008000 x\n"
         "B 00004000-00005000 y\n"
         "C 00006000-00007000 z\n",
         "A 00000000-00008000 x\n"
         "B 00004000-00005000 y\n"
         "-------- 00005000-00006000 [    4K/    0K]\n"
         "C 00006000-00007000 z\n"},
        {"lines without a region are copied and keep the previous end",
         "A 00000000-00001000 x\n"
         "Total: 12-ish\n"
         "no dash here\n"
         "B 00002000-00003000 y\n",
         "A 00000000-00001000 x\n"
         "Total: 12-ish\n"
         "no dash here\n"
         "-------- 00001000-00002000 [    4K/    0K]\n"
         "B 00002000-00003000 y\n"},
        {"a date that reads as hexadecimal counts as a region",
         "Built 20-24 today\n",
         "-------- 00000000-00000020 [    0K/    0K]\n"
         "Built 20-24 today\n"},
    };
    for (const GapCase& c : cases)
        EXPECT_EQ(Cor_MarkFreeGaps(c.listing), c.expected) << c.name;
}

// The gap's addresses stand in the same columns as those of the region after it.
TEST(MemoryReportGaps, GapAddressesAlignWithTheRegion)
{
    // The region starts at hexadecimal 400000, so the gap from zero is 4194304 bytes, or 4096K.
    const std::string region = "mapped_file        00400000-00500000 [ 1024K] r-xp /bin/x";
    const std::vector<std::string> lines = Lines(Cor_MarkFreeGaps(region + "\n"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].find("00000000-00400000"), region.find("00400000-00500000"));
    EXPECT_EQ(lines[0].find("[ 4096K/    0K]"), region.find("[ 1024K]"));
}

// Every gap line of a real report ends where the next region begins, and begins where the region
// before it ended.
void ExpectGapsMatchTheirNeighbours(const std::vector<std::string>& lines)
{
    const std::regex gap(R"(^-+ +([0-9a-f]+)-([0-9a-f]+) \[ *\d+K/ +0K\]$)");
    // Eight digits at least are required, so a pair of short words such as 20-24 is not taken for
    // a region of the map.
    const std::regex region(R"(^\S+ +([0-9a-f]{8,})-([0-9a-f]{8,}) \[.*)");
    // End of the region on the preceding line, or empty if that line was no region; a gap after
    // such a line is checked only against the region that follows it.
    std::string previousEnd;
    int mapGaps = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::smatch m;
        if (std::regex_match(lines[i], m, gap))
        {
            // Guards the read of the next line. A failed assertion leaves this helper only, and
            // the calling test goes on.
            ASSERT_LT(i + 1, lines.size());
            std::smatch next;
            // A line outside the map whose words around a dash read as hexadecimal (a kernel
            // release) counts as a region too; only the map's own regions are checked here.
            if (!std::regex_match(lines[i + 1], next, region))
                continue;
            ++mapGaps;
            EXPECT_EQ(m[2].str(), next[1].str());
            EXPECT_LT(std::stoull(m[1].str(), nullptr, 16), std::stoull(m[2].str(), nullptr, 16));
            if (!previousEnd.empty())
            {
                // Compared as numbers, so a different count of leading zeros does not matter.
                EXPECT_EQ(std::stoull(m[1].str(), nullptr, 16),
                          std::stoull(previousEnd, nullptr, 16));
            }
        }
        else
            previousEnd = std::regex_match(lines[i], m, region) ? m[2].str() : std::string();
    }
    // Without this, a report that marks no gaps at all would pass.
    EXPECT_GT(mapGaps, 0);
}

TEST(MemoryReport, FullFormHoldsMapProbesAndTotals)
{
    const std::string path = octest::MakeTempDir("memreport") + "/report.txt";
    octest::WriteFile(path, "earlier report\n");
    // The third argument is false, so the earlier text must be replaced; the short form's test
    // passes true to append.
    Cor_MemUsageReport(wxString(path).wc_str(), L"Stage timing", false, false);

    const std::string text = Report(path);
    EXPECT_EQ(text.find("earlier report"), std::string::npos);
    // Two newlines, the twelve characters of the title and two more newlines make 16.
    EXPECT_EQ(text.compare(0, 16, "\n\nStage timing\n\n"), 0);
    const std::vector<std::string> lines = Lines(text);
    ExpectGapsMatchTheirNeighbours(lines);

    // A probe line reads like "2 * 0x00200000 (2097152) = 0x00400000 (4194304)": the size in
    // hexadecimal and decimal, then the product. The loop checks that both notations of the size
    // agree and that the decimal product is right.
    const std::regex probe(R"(^ *(\d+) \* 0x([0-9a-f]{8,}) \((\d+)\) = 0x([0-9a-f]{8,}) \((\d+)\)$)");
    std::vector<std::string> probes;
    size_t firstProbe = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::smatch m;
        if (!std::regex_match(lines[i], m, probe))
            continue;
        if (probes.empty())
            firstProbe = i;
        probes.push_back(m[1].str());
        const unsigned long long size = std::stoull(m[3].str());
        EXPECT_EQ(std::stoull(m[2].str(), nullptr, 16), size);
        EXPECT_EQ(std::stoull(m[5].str()), std::stoull(m[1].str()) * size);
        EXPECT_GE(size, 1048576u);
    }
    EXPECT_EQ(probes, (std::vector<std::string>{"1", "2", "4", "8", "16", "32", "64", "128", "256"}));
    // The index is unsigned and stays 0 when no probe matched, so the subtractions below would
    // wrap around.
    ASSERT_GE(firstProbe, 2u);
    EXPECT_EQ(lines[firstProbe - 1], "");
    EXPECT_EQ(lines[firstProbe - 2], "");
    // Nine probes and three closing lines end the report, hence 12 lines from the first probe on.
    ASSERT_EQ(lines.size(), firstProbe + 12);
    EXPECT_TRUE(std::regex_match(lines[firstProbe + 9], std::regex(R"(^Stack 0x[0-9a-f]{8,}$)")));
    EXPECT_TRUE(std::regex_match(lines[firstProbe + 10],
                                 std::regex(R"(^Max free   0x[0-9a-f]{8,} \(\d+\)$)")));
    EXPECT_TRUE(std::regex_match(lines[firstProbe + 11],
                                 std::regex(R"(^Total free 0x[0-9a-f]{8,} \(\d+\)$)")));
    EXPECT_NE(text.find("[stack]"), std::string::npos);
    // Whatever progress the report showed must be taken down again by the time it returns.
    EXPECT_TRUE(app->m_progressStates.IsEmpty());
}

TEST(MemoryReport, ShortFormAppendsOneSummaryLine)
{
    const std::string path = octest::MakeTempDir("memshort") + "/report.txt";
    Cor_MemUsageReport(wxString(path).wc_str(), nullptr, false, true);
    Cor_MemUsageReport(wxString(path).wc_str(), L"after stitching", true, true);

    const std::vector<std::string> lines = Lines(Report(path));
    // The report without a title ends its summary with a blank.
    EXPECT_EQ(Summaries(lines), (std::vector<std::string>{"", "after stitching"}));
    // The blank and the title take 16 characters; finding them on the last line shows that the
    // summary closes the report.
    EXPECT_EQ(lines.back().substr(lines.back().size() - 16), " after stitching");
    // The summary line between the two reports clears the remembered end, so the first gap of the
    // second map is not compared with the last region of the first.
    ExpectGapsMatchTheirNeighbours(lines);
}

// Without a file the report goes into the private temporary folder, rewritten each time; a link
// planted under its name is replaced, never written through.
TEST(MemoryReport, DefaultFileLiesInThePrivateFolder)
{
    const std::string folder(Cor_UserTempFolder().fn_str());
    ASSERT_FALSE(folder.empty());
    const std::string victim = octest::MakeTempDir("victim") + "/precious.txt";
    octest::WriteFile(victim, "keep me");
    const std::string report = folder + "ocmemusage.txt";
    // A report left by an earlier run would make symlink fail; the result is ignored because there
    // may be none.
    unlink(report.c_str());
    ASSERT_EQ(symlink(victim.c_str(), report.c_str()), 0);

    Cor_MemUsageReport(nullptr, nullptr, false, true);
    Cor_MemUsageReport(nullptr, L"second", false, true);

    EXPECT_EQ(octest::ReadFile(victim), "keep me");
    struct stat st;
    // Unlike stat, lstat describes the name itself, so a surviving link would not pass as the
    // regular file it points to.
    ASSERT_EQ(lstat(report.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Summaries(Lines(Report(report))), std::vector<std::string>{"second"});
    // The listing beside it holds the system's version and the map the report copied.
    const std::string listing = octest::ReadFile(folder + "ocvmmap.txt");
    EXPECT_NE(listing.find("Region"), std::string::npos);
}

TEST(MemoryReport, UnwritableFileDoesNothing)
{
    // The parent folder is never created, so the report cannot be opened for writing.
    const std::string path = octest::MakeTempDir("memnone") + "/missing/report.txt";
    Cor_MemUsageReport(wxString(path).wc_str(), L"title", false, false);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    EXPECT_TRUE(app->m_progressStates.IsEmpty());
}
}  // namespace
