#include "LocalServers.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/ocTip.h"
#include "support/octest.h"

#include "services/Cor_Memory.h"
#include "services/Cor_Trace.h"
#include "services/ocApp_help.h"

#include <gtest/gtest.h>
#include <wx/base64.h>
#include <wx/config.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The trace reads its control lines once per process, so every scenario runs in a child process
// of its own, forked from the test; the test then reads what the child left in the trace file.

using octest::Count;

namespace
{
std::string TraceFolder()
{
    const std::string folder = std::string(getenv("TMPDIR")) + "/oculith-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return folder;
}

std::string TraceFile()
{
    return TraceFolder() + "/octrace.txt";
}

// Runs `scenario` in a child process; the child's exit status is the scenario's result (0 when
// its own checks passed). With `errors`, what the child wrote to standard error (its message
// boxes) is put there.
int RunTraced(const std::function<int()>& scenario, std::string* errors = nullptr)
{
    const std::string errorFile = octest::Root() + "/trace-stderr.txt";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (errors)
        {
            const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 2) < 0)
                _exit(99);
        }
        _exit(scenario());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    if (errors)
        *errors = octest::ReadFile(errorFile);
    return WEXITSTATUS(status);
}

// The trace file after `scenario` ran on a file that held `control`, with the start headers'
// date and time checked and replaced by "[HEADER]".
std::string TraceAfter(const std::string& control, const std::function<int()>& scenario,
                       bool keepFile = false)
{
    const std::string path = TraceFile();
    if (!keepFile)
        octest::WriteFile(path, control);
    EXPECT_EQ(RunTraced(scenario), 0);
    const std::string text = octest::ReadFile(path);
    static const std::regex header(
        R"(\[==== Start trace at \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} ====\])");
    return std::regex_replace(text, header, "[HEADER]");
}

class CorTrace : public ::testing::Test
{
protected:
    void TearDown() override { unlink(TraceFile().c_str()); }
};
}  // namespace

TEST_F(CorTrace, WithoutControlFileNothingIsTraced)
{
    unlink(TraceFile().c_str());
    EXPECT_EQ(RunTraced([] {
                  Cor_TraceStart();
                  int written = 0;
                  for (int category = 0; category < 32; ++category)
                      written += Cor_Trace(category, "1");
                  Cor_TraceOn(3);
                  written += Cor_Trace(3, "2");
                  return written;
              }),
              0);
    struct stat st;
    EXPECT_NE(lstat(TraceFile().c_str(), &st), 0);
}

TEST_F(CorTrace, FirstStageEndsAtItsLimit)
{
    const std::string text = TraceAfter("1000 2 5\n", [] {
        Cor_TraceStart();
        for (int i = 0; i < 8; ++i)
        {
            Cor_Trace(2, "b");
            Cor_Trace(1, "1.2");
        }
        return 0;
    });
    EXPECT_EQ(text, "1000 2 5\n[HEADER]\n1. 1.1.2\n2. 1.1.2\n3. 1.1.2\n4. 1.1.2\n5. 1.1.2\n");
}

TEST_F(CorTrace, LaterStagesTakeOver)
{
    const std::string text = TraceAfter("1000 FFFFFFFF 3\n4 6\n", [] {
        Cor_TraceStart();
        for (int i = 0; i < 3; ++i)
        {
            Cor_Trace(1, "a");
            Cor_Trace(3, "c");
        }
        for (int i = 0; i < 5; ++i)
            Cor_Trace(2, "b", L"%d", i);
        return Cor_Trace(2, "b") ? 1 : 0;
    });
    EXPECT_EQ(text, "1000 FFFFFFFF 3\n4 6\n[HEADER]\n1. 1.a\n2. 3.c\n3. 1.a\n4. 2.b [0]\n5. 2.b [1]\n6. 2.b [2]\n");
}

TEST_F(CorTrace, SecondRunOnTheSameFile)
{
    const auto run = [] {
        Cor_TraceStart();
        Cor_Trace(1, "a");
        Cor_Trace(1, "a");
        return 0;
    };
    // With the highest bit set, an earlier trace in the file makes the next run trace nothing.
    const std::string once = TraceAfter("1000 80000002 10\n", run);
    EXPECT_EQ(once, "1000 80000002 10\n[HEADER]\n1. 1.a\n2. 1.a\n");
    EXPECT_EQ(TraceAfter("", run, true), once);

    unlink(TraceFile().c_str());
    TraceAfter("1000 2 10\n", run);
    EXPECT_EQ(TraceAfter("", run, true),
              "1000 2 10\n[HEADER]\n1. 1.a\n2. 1.a\n[HEADER]\n1. 1.a\n2. 1.a\n");
}

TEST_F(CorTrace, SizeLimitOfOneKilobyte)
{
    const std::string text = TraceAfter("1 2 5\n", [] {
        Cor_TraceStart();
        const bool first = Cor_Trace(1, "a");
        const bool second = Cor_Trace(1, "a");
        return first || second ? 1 : 0;
    });
    EXPECT_EQ(text, "1 2 5\n[HEADER]\n");
}

TEST_F(CorTrace, SizeOnlyThenSwitchedOn)
{
    const std::string text = TraceAfter("500\n", [] {
        Cor_TraceStart();
        if (Cor_Trace(1, "a") || std::strcmp(Cor_TraceId(), "500\n") != 0)
            return 1;
        Cor_TraceOn(4);
        Cor_TraceOff(false);
        return Cor_Trace(4, "b") ? 0 : 2;
    });
    // Off with no line numbered 1 does nothing, so category 4 goes on.
    EXPECT_EQ(text, "500\n[HEADER]\n0. 4.+\n1. 4.b\n");
}

TEST_F(CorTrace, SwitchingOnDropsPendingStages)
{
    const std::string text = TraceAfter("1000 6 3\n1 4\n", [] {
        Cor_TraceStart();
        Cor_Trace(1, "a");
        Cor_TraceOn(3);
        for (int i = 0; i < 3; ++i)
            for (int category = 1; category <= 3; ++category)
                Cor_Trace(category, "x");
        return 0;
    });
    EXPECT_EQ(text, "1000 6 3\n1 4\n[HEADER]\n1. 1.a\n2. 3.+\n"
                    "3. 1.x\n4. 2.x\n5. 3.x\n6. 1.x\n7. 2.x\n8. 3.x\n9. 1.x\n10. 2.x\n11. 3.x\n");
}

TEST_F(CorTrace, OffWritesFinalLinesLowestCategoryFirst)
{
    const std::string text = TraceAfter("1000 202 4 run 7\n400 10\n", [] {
        Cor_TraceStart();
        Cor_Trace(9, "i");
        Cor_Trace(1, "a");
        Cor_TraceOff(false);
        if (std::strcmp(Cor_TraceId(), "run 7\n") != 0)
            return 1;
        return Cor_Trace(1, "a") ? 2 : 0;
    });
    // The limit of 4 is moved past the final lines, so the pending stage (category 10) never starts.
    EXPECT_EQ(text, "1000 202 4 run 7\n400 10\n[HEADER]\n1. 9.i\n2. 1.a\n3. 1.-\n4. 9.-\n");
}

TEST_F(CorTrace, OnceAndMessages)
{
    const std::string text = TraceAfter("1000 0000FFFF 100\n", [] {
        Cor_TraceStart();
        int result = 0;
        result |= Cor_TraceOnce(2, "o", L"100%d %s") ? 0 : 1;
        result |= Cor_TraceOnce(2, "o", L"again") ? 2 : 0;
        result |= Cor_TraceOnce(20, "o", L"off") ? 4 : 0;
        Cor_TraceOn(2);
        Cor_TraceOn(20);
        result |= Cor_TraceOnce(2, "o", nullptr) ? 0 : 8;
        result |= Cor_TraceOnce(20, "o", L"on") ? 0 : 16;
        Cor_Trace(1, "m", L"one\n");
        Cor_Trace(1, "m", L"two\n\n");
        Cor_Trace(1, "f", L"%d %s %p", 42, L"wide \u00e9", reinterpret_cast<void*>(0x10));
        return result;
    });
    EXPECT_EQ(text, "1000 0000FFFF 100\n[HEADER]\n1. 2.o [100%d %s]\n2. 2.+\n3. 20.+\n4. 2.o\n"
                    "5. 20.o [on]\n6. 1.m [one]\n7. 1.m [two\n]\n8. 1.f [42 wide \xc3\xa9 0x10]\n");
}

TEST_F(CorTrace, MalformedFirstLineAndLongIdentifier)
{
    const std::string id(150, 'i');
    EXPECT_EQ(TraceAfter("1000 2 5 " + id + "\n", [&] {
                  Cor_TraceStart();
                  Cor_Trace(1, "a");
                  return std::string(Cor_TraceId()) == id.substr(0, 100) ? 0 : 1;
              }),
              "1000 2 5 " + id + "\n[HEADER]\n1. 1.a\n");
    EXPECT_EQ(TraceAfter("size ffff 10\n", [] {
                  Cor_TraceStart();
                  const bool written = Cor_Trace(1, "a");
                  return !written && std::string(Cor_TraceId()) == "size ffff 10\n" ? 0 : 1;
              }),
              "size ffff 10\n");
}

TEST_F(CorTrace, MemoryLinesEveryHundredthCallAndLargeRequests)
{
    const std::string text = TraceAfter("1000 20 100000\n", [] {
        Cor_TraceStart();
        for (int call = 1; call <= 250; ++call)
            Cor_TraceMemory(nullptr, call == 51 ? 65535 : call == 61 ? 65536 : 16);
        Cor_TraceMemory(nullptr, SIZE_MAX / 2);
        Cor_TraceOn(5);
        Cor_TraceMemory(nullptr, 16);
        return 0;
    });
    const std::regex lineStart(R"((^|\n)(\d+)\. 5\.([01+])( \[(\d+)\.  +-->0x([0-9a-f]+) .*?\])?)");
    std::vector<std::string> seen;
    for (std::sregex_iterator it(text.begin(), text.end(), lineStart), end; it != end; ++it)
        seen.push_back((*it)[2].str() + ":" + (*it)[3].str() + ":" + (*it)[5].str() + ":" + (*it)[6].str());
    const std::vector<std::string> expected = {
        "1:0::",          "2:1:1:00000010",   "3:1:61:00010000", "4:1:101:00000010",
        "5:1:201:00000010", "6:1:251:7fffffffffffffff", "7:+::", "8:0::", "9:1:1:00000010"};
    EXPECT_EQ(seen, expected) << text;
    EXPECT_NE(text.find("1. 5.0 [n. request               vm_size    max_vmsz    tot_free   max_free   min_maxf]"),
              std::string::npos);
    EXPECT_NE(text.find("0x7fffffffffffffff 0x"), std::string::npos);
    EXPECT_NE(text.find(" <-- Out of memory?]\n7. 5.+"), std::string::npos) << text;
}

TEST_F(CorTrace, AllocatorTracesNewBlocksAndGrowth)
{
    const std::string text = TraceAfter("1000 20 100000\n", [] {
        Cor_TraceStart();
        void* block = Cor_Malloc(100);
        const size_t usable = malloc_usable_size(block);
        block = Cor_Realloc(block, usable);  // within the block: not traced
        block = Cor_Realloc(block, 70000);
        Cor_Free(Cor_Realloc(nullptr, 70000));
        Cor_Free(block);
        return 0;
    });
    const std::regex lines(R"(2\. 5\.1 \[1\.         -->0x00000064 [^\n]*\]\n)"
                           R"(3\. 5\.1 \[2\. 0x[0-9a-f]{8}-->0x00011170 [^\n]*\]\n)"
                           R"(4\. 5\.1 \[3\.         -->0x00011170 [^\n]*\]\n$)");
    EXPECT_TRUE(std::regex_search(text, lines)) << text;
}

TEST_F(CorTrace, LinkedFileOrOpenFolderIsIgnored)
{
    const auto run = [] {
        Cor_TraceStart();
        return Cor_Trace(1, "a") ? 1 : 0;
    };
    // A control file that is a link to somebody else's file: the link is not followed.
    const std::string target = octest::MakeTempDir("target") + "/victim.txt";
    octest::WriteFile(target, "1000 2 5\n");
    ASSERT_EQ(symlink(target.c_str(), TraceFile().c_str()), 0);
    EXPECT_EQ(RunTraced(run), 0);
    EXPECT_EQ(octest::ReadFile(target), "1000 2 5\n");
    unlink(TraceFile().c_str());

    // A folder that others may write to is not the user's own.
    octest::WriteFile(TraceFile(), "1000 2 5\n");
    ASSERT_EQ(chmod(TraceFolder().c_str(), 0777), 0);
    EXPECT_EQ(RunTraced(run), 0);
    chmod(TraceFolder().c_str(), 0700);
    EXPECT_EQ(octest::ReadFile(TraceFile()), "1000 2 5\n");
}

namespace
{
const char kQuestion[] =
    "The runtime trace has stopped.\n\nDo you want to send the trace file to support@oculith.invalid?\n"
    "This will use your internet connection.\n";
}  // namespace

// Unattended, the question is answered No: nothing reaches the support server. Without a
// configuration store (early start-up, late shut-down) there is nobody to ask.
TEST_F(CorTrace, StopAsksOnceAndNoSendsNothing)
{
    octest::LocalHttpServer server({{200, "OK http"}, {200, "OK thanks"}});
    app->WriteProfileString("Debug", "http server", wxString(server.Host()));
    const struct
    {
        const char* name;
        std::string control;
        std::function<void()> run;
        size_t questions;
    } cases[] = {
        {"stage limit", "1000 2 2\n", [] {
             Cor_Trace(1, "a");
             Cor_Trace(1, "a");
         }, 1},
        {"off with active categories", "1000 6 100\n",
         [] {
             Cor_Trace(1, "a");
             Cor_Trace(2, "b");
             Cor_TraceOff(false);
         }, 1},
        // The final line of category 1 reaches the size limit and stops the trace from inside the
        // stop: still one question.
        {"final line at the size limit", "2 6 100 " + std::string(900, 'i') + "\n",
         [] {
             Cor_Trace(1, "a");
             Cor_Trace(2, "b", L"%s", std::wstring(100, L'm').c_str());
             Cor_TraceOff(false);
         }, 1},
        {"no line numbered 1", "1000 2 100\n", [] { Cor_TraceOff(false); }, 0},
        {"no configuration store", "1000 2 2\n",
         [] {
             delete wxConfigBase::Set(nullptr);
             Cor_Trace(1, "a");
             Cor_Trace(1, "a");
         }, 0},
    };
    for (const auto& c : cases)
    {
        octest::WriteFile(TraceFile(), c.control);
        std::string errors;
        EXPECT_EQ(RunTraced(
                      [&] {
                          Cor_TraceStart();
                          c.run();
                          return 0;
                      },
                      &errors),
                  0)
            << c.name;
        EXPECT_EQ(Count(errors, kQuestion), c.questions) << c.name << ": " << errors;
        EXPECT_EQ(errors.size(), c.questions * (sizeof kQuestion - 1)) << c.name << ": " << errors;
    }
    app->WriteProfileString("Debug", "http server", "");
    EXPECT_TRUE(server.Requests().empty());
}

namespace
{
std::string RecordedLaunch;

bool RecordLaunchedAddress(const wxString& address, bool)
{
    RecordedLaunch = address.utf8_string();
    return true;
}

// The lines of the uploaded file in a support form, decoded.
std::string UploadedFile(const std::string& body)
{
    const std::string start = "Content-Transfer-Encoding: base64\r\n\r\n";
    const size_t from = body.find(start);
    const size_t to = body.find("--boundary--");
    if (from == std::string::npos || to == std::string::npos || to < from)
        return "(no file in the form)";
    std::string encoded = body.substr(from + start.size(), to - from - start.size());
    encoded.erase(std::remove(encoded.begin(), encoded.end(), '\r'), encoded.end());
    encoded.erase(std::remove(encoded.begin(), encoded.end(), '\n'), encoded.end());
    const wxMemoryBuffer bytes = wxBase64Decode(wxString(encoded));
    return std::string(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
}

// Answers the stop's real question with Yes; every later box goes to standard error.
int SendTraceOnYes()
{
    octest::LocalHttpServer server({{200, "OK http"}, {200, "OK thanks"}});
    app->WriteProfileString("Debug", "http server", wxString(server.Host()));
    ocSetWebPageLauncher(RecordLaunchedAddress);
    octest::WriteFile(TraceFile(), "1000 2 2\n");
    long style = 0;
    {
        octest::Interactive interactive;
        octest::WhenModal([&](wxDialog* box) {
            style = box ? wxStaticCast(box, ocTip)->m_style : 0;
            app->SetInteractive(false);
            octest::Press(box, wxID_YES);
        });
        Cor_TraceStart();
        Cor_Trace(1, "a");
        Cor_Trace(1, "a");
    }
    if (style != long(wxYES_NO | wxICON_QUESTION))
        return 1;
    const std::vector<octest::LocalHttpServer::Request> requests = server.Requests();
    if (requests.size() != 2)
        return 2;
    const std::string& body = requests[1].body;
    const auto field = [](const std::string& name, const std::string& value) {
        return "name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    if (body.find(field("brief", "OC trace")) == std::string::npos || body.find(field("id", "")) == std::string::npos)
        return 3;
    if (body.find("filename=\"" + TraceFile() + "\"") == std::string::npos)
        return 4;
    // The file goes as it is and stays unchanged.
    const std::string text = octest::ReadFile(TraceFile());
    if (UploadedFile(body) != text || text.find("\n2. 1.a\n") == std::string::npos)
        return 5;
    return RecordedLaunch.empty() ? 0 : 6;
}
}  // namespace

// The question is a real dialog here, so the scenario runs in a fresh process of its own.
TEST_F(CorTrace, YesSendsTheTraceFileToSupport)
{
    EXPECT_EXIT(
        {
            std::fflush(nullptr);
            _exit(SendTraceOnYes());
        },
        ::testing::ExitedWithCode(0), "");
}

// The toolkit deletes the active target as the program ends: the target the debug log passes
// messages on to ends with it, instead of coming back as an active target that nobody deletes.
TEST_F(CorTrace, EndingTheDebugLogEndsTheTargetBehindIt)
{
    EXPECT_EQ(RunTraced([] {
                  static bool ended = false;
                  struct Behind : wxLog
                  {
                      ~Behind() override { ended = true; }
                  };
                  wxLog::SetActiveTarget(new Behind);
                  Cor_TraceDebugLog();
                  delete wxLog::SetActiveTarget(nullptr);
                  return ended && !wxLog::SetActiveTarget(nullptr) ? 0 : 1;
              }),
              0);
}

// The debug log of a release build, where the toolkit makes no debug messages: with the trace
// asking for the debug category they are made and go into the trace; other messages still reach
// the log target that was there before.
TEST_F(CorTrace, DebugMessagesGoToTheTraceAndOthersPassOn)
{
    const std::string text = TraceAfter("1000 10 100\n", [] {
        struct Recording : wxLog
        {
            void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { texts += message + "|"; }
            wxString texts;
        };
        Cor_TraceStart();
        Cor_Trace(1, "a");
        Recording* before = new Recording;
        wxLog::SetActiveTarget(before);
        wxLog::SetLogLevel(wxLOG_Info);
        Cor_TraceDebugLog();
        wxLogDebug("note %d", 7);
        wxLogWarning("kept");
        wxLog::FlushActive();
        // A toolkit assertion on the way counts as a failure of this process's test.
        return before->texts.Contains("kept") && !before->texts.Contains("note") && !HasFailure() ? 0 : 1;
    });
    EXPECT_EQ(text, "1000 10 100\n[HEADER]\n1. 4.1 [note 7]\n");
}
