/*
 * Tests sending files to support against small HTTP and FTP servers run on this machine, so both
 * the requests that went out and the replies that came back are under the test's control. A test
 * scripts the replies, writes the server address into the settings, makes the calls, and only then
 * takes the recorded requests apart into form parts to compare them. Sending is a conversation in
 * two steps: a check form asks for consent, and the reply to it names the transport, HTTP or FTP,
 * by which the file then goes. The pages that would be opened are collected in a shared list,
 * which has to be emptied before each case that looks at it.
 */
#include "LocalServers.h"

#include "services/Cor_SendFile.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/base64.h>

#include <regex>
#include <string>
#include <vector>

using octest::Str;

namespace
{
using Http = octest::LocalHttpServer;

wxString Wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// One part of a form as it stood on the wire. Headers and value are kept as separate whole lines,
// so a test can tell an empty value from a value of several lines.
struct Part
{
    std::vector<std::string> headers;
    std::vector<std::string> lines;  // the value, line by line

    // Gives the first line only, and an empty text for a part without lines; tests that care about
    // the number of lines look at `lines` itself.
    std::string Value() const { return lines.empty() ? std::string() : lines[0]; }
};

// Splits a multipart body by its boundary; every line must end with CR LF and the body with the
// closing delimiter.
std::vector<Part> ParseForm(const std::string& body, const std::string& boundary)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Each round moves `start` past the line end just found. Text after the last CR LF is not
    // collected, so `start` equals the body size only if the body ends with a line end: for
    // "a\r\n" both are 3.
    for (size_t end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(body.substr(start, end - start));
    EXPECT_EQ(start, body.size()) << "body does not end with a line end";
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "--" + boundary + "--");
    std::vector<Part> parts;
    bool inHeaders = false;
    // Stops before the last line, which is the closing delimiter checked above; written as `i + 1
    // < size` it also holds for an empty list, where `size - 1` would wrap around.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        // Any whole line equal to the delimiter opens a new part, even in the middle of a value. A
        // field that smuggled in such a line would therefore change the number of parts and fail
        // the callers' counts.
        if (lines[i] == "--" + boundary)
        {
            parts.emplace_back();
            inHeaders = true;
        }
        else if (parts.empty())
            ADD_FAILURE() << "text before the first part: " << lines[i];
        else if (inHeaders && lines[i].empty())
            inHeaders = false;
        else
            (inHeaders ? parts.back().headers : parts.back().lines).push_back(lines[i]);
    }
    return parts;
}

std::string FieldHeader(const std::string& name)
{
    return "Content-Disposition: form-data; name=\"" + name + "\"";
}

// The parts of a request, with its content type checked against the boundary.
std::vector<Part> FormOf(const Http::Request& request, const std::string& boundary = "boundary")
{
    // These are EXPECT checks because the ASSERT forms return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/cgi-bin/upload_file.pl");
    EXPECT_EQ(request.headers.at("content-type"), "multipart/form-data; boundary=" + boundary);
    return ParseForm(request.body, boundary);
}

// Checks the form that asks for consent: exactly four fields in this order. Header lists are
// compared whole, so an additional header fails as well as a wrong one.
void ExpectCheckForm(const Http::Request& request, const std::string& file, const std::string& brief,
                     const std::string& kbytes, const std::string& boundary = "boundary")
{
    const std::vector<Part> parts = FormOf(request, boundary);
    // Leaves this helper on a wrong count, which keeps the indexing below within the list.
    ASSERT_EQ(parts.size(), 4u);
    const std::pair<std::string, std::string> expected[] = {
        {"kind", "upload"}, {"brief", brief}, {"check_file_name", file}, {"check_file_kbytes", kbytes}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(parts[i].headers, std::vector<std::string>{FieldHeader(expected[i].first)});
        EXPECT_EQ(parts[i].lines, std::vector<std::string>{expected[i].second}) << expected[i].first;
    }
}

// Lives outside the fixture because the launcher below is a free function without access to a test
// object.
std::vector<std::string> openedPages;

bool RecordOpenedPage(const wxString& address, bool)
{
    openedPages.push_back(Str(address));
    return true;
}

// Each test points the "Debug" settings at its own servers and records the pages it opens.
class SupportUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openedPages.clear();
        // The setter hands back the launcher it replaces; TearDown puts that one back so that
        // later tests do not record into this list.
        m_previousLauncher = ocSetWebPageLauncher(RecordOpenedPage);
        m_folder = octest::MakeTempDir("upload");
        SetServers("", "");
    }

    void TearDown() override
    {
        ocSetWebPageLauncher(m_previousLauncher);
        SetServers("", "");
    }

    // Writes both settings every time, so an empty argument clears what an earlier case left
    // behind.
    static void SetServers(const std::string& http, const std::string& ftp)
    {
        app->WriteProfileString("Debug", "http server", Wx(http));
        app->WriteProfileString("Debug", "ftp server", Wx(ftp));
    }

    std::string MakeFile(const std::string& name, size_t size)
    {
        std::string bytes(size, '\0');
        // As 131 is odd, any 256 consecutive bytes hold every byte value once (7, 138, 13, ...).
        // Zero bytes and line ends are thus among them in larger files, and a transfer that treats
        // the file as text would alter it.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + 7) % 256);
        const std::string path = m_folder + "/" + name;
        octest::WriteFile(path, bytes);
        return path;
    }

    // Sends and returns the result with the text of the message boxes shown.
    std::string Send(const std::string& file, std::string* messages)
    {
        testing::internal::CaptureStderr();
        const wxString result = Cor_SendFile(Wx(file), "Screen capture", "case-7", false);
        *messages = testing::internal::GetCapturedStderr();
        // Checked after every send, failed ones included: no progress state may be left on the
        // application's list.
        EXPECT_TRUE(app->m_progressStates.IsEmpty());
        return Str(result);
    }

    std::string m_folder;
    ocWebPageLauncher m_previousLauncher = nullptr;
};

TEST_F(SupportUpload, CheckPostsTheFileNameAndItsSizeInKilobytes)
{
    // Sizes are rounded up to whole kilobytes: 1 byte counts as 1, 1024 still as 1, and 1025 as 2,
    // while an empty file stays 0.
    const std::pair<size_t, std::string> sizes[] = {{0, "0"}, {1, "1"}, {1024, "1"}, {1025, "2"}};
    // One reply for each size and two more for the calls with a missing file and with no file
    // name.
    std::vector<Http::Response> replies(std::size(sizes) + 2, {200, "OK http"});
    Http server(replies);
    SetServers(server.Host(), "");

    std::vector<std::string> files;
    for (const auto& [size, kbytes] : sizes)
    {
        files.push_back(MakeFile("capture" + std::to_string(size) + ".png", size));
        EXPECT_EQ(Str(Cor_CheckSendFile(Wx(files.back()), "Screen capture")), "OK http");
    }
    EXPECT_TRUE(Cor_CanSendFile(Wx(m_folder + "/missing.log"), "Mac crash report"));
    EXPECT_TRUE(Cor_CanSendFile(wxString(), "Mac crash report"));

    const std::vector<Http::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(sizes) + 2);
    for (size_t i = 0; i < std::size(sizes); ++i)
        ExpectCheckForm(requests[i], files[i], "Screen capture", sizes[i].second);
    // Requests 4 and 5 follow the four sizes. A file that cannot be found is still asked about,
    // with a size of 0.
    ExpectCheckForm(requests[4], m_folder + "/missing.log", "Mac crash report", "0");
    ExpectCheckForm(requests[5], "", "Mac crash report", "0");
}

// The boundary avoids the path only; line ends in fields cannot break the form.
TEST_F(SupportUpload, BoundaryAvoidsThePathAndFieldsAreEscaped)
{
    Http server({{200, "OK http"}, {200, "OK http"}, {200, "OK http"}});
    SetServers(server.Host(), "");
    // The first path contains "boundary", so "boundary1" is used; the second contains that too, so
    // it becomes "boundary2".
    const std::string once = MakeFile("boundary.txt", 3);
    const std::string twice = MakeFile("boundary1-boundary.txt", 3);
    Cor_CheckSendFile(Wx(once), "boundary");
    Cor_CheckSendFile(Wx(twice), "brief");
    // The path is free of the word, so the plain boundary stays although the brief contains it.
    // What protects the form is that CR and LF are sent as %0D%0A, which keeps the forged
    // delimiter inside one line.
    Cor_CheckSendFile(Wx(m_folder + "/a\"b.txt"), "line\r\n--boundary\r\nforged");

    const std::vector<Http::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    ExpectCheckForm(requests[0], once, "boundary", "1", "boundary1");
    ExpectCheckForm(requests[1], twice, "brief", "1", "boundary2");
    ExpectCheckForm(requests[2], m_folder + "/a\"b.txt", "line%0D%0A--boundary%0D%0Aforged", "0");
}

TEST_F(SupportUpload, ConsentNeedsSuccessStatusAndTheOkToken)
{
    // The reply must begin with a capital "OK" and name a transport; "OK" alone or "OKAY" is not
    // consent, and neither is the right text under an error status.
    const std::pair<Http::Response, bool> cases[] = {
        {{200, "OK http"}, true},          {{200, "OK ftp"}, true},   {{200, "ok http"}, false},
        {{200, "OK"}, false},              {{200, "OKAY"}, false},    {{200, "Not today."}, false},
        {{500, "OK http"}, false},         {{404, ""}, false},
    };
    std::vector<Http::Response> replies;
    for (const auto& c : cases)
        replies.push_back(c.first);
    Http server(replies);
    SetServers(server.Host(), "");
    for (const auto& [reply, consent] : cases)
        EXPECT_EQ(Cor_CanSendFile("", "brief"), consent) << reply.status << " " << reply.body;

    // A failed exchange is described with the address and the status.
    Http failing({{503, "busy"}});
    SetServers(failing.Host(), "");
    EXPECT_EQ(Str(Cor_CheckSendFile("", "brief")),
              "Could not connect to " + failing.Host() + "/cgi-bin/upload_file.pl. (503)");
    // Nobody listens on this port, so no HTTP status ever arrives and the message shows 0 in its
    // place.
    const std::string closed = "127.0.0.1:" + std::to_string(octest::ClosedPort());
    SetServers(closed, "");
    EXPECT_EQ(Str(Cor_CheckSendFile("", "brief")), "Could not connect to " + closed + "/cgi-bin/upload_file.pl. (0)");
    SetServers("", "");
    EXPECT_EQ(Str(Cor_CheckSendFile("", "brief")), "Sending files to support is not configured.");
}

// By HTTP the file travels in the form in Base64, 54 bytes a line; the reference in the reply
// opens the report page.
TEST_F(SupportUpload, HttpUploadCarriesTheFileInBase64)
{
    Http server({{200, "OK HTTP"}, {200, "OK received\nREF-123"}});
    SetServers(server.Host(), "");
    // 55 bytes are one more than a full line: 54 bytes give 72 characters, and the remaining byte
    // gives 4, of which two are padding.
    const std::string file = MakeFile("trace.txt", 55);
    std::string messages;
    EXPECT_EQ(Send(file, &messages), "OK received");
    EXPECT_EQ(messages, "");

    const std::vector<Http::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    ExpectCheckForm(requests[0], file, "Screen capture", "1");
    const std::vector<Part> parts = FormOf(requests[1]);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].Value(), "upload");
    EXPECT_EQ(parts[1].headers, std::vector<std::string>{FieldHeader("id")});
    EXPECT_EQ(parts[1].Value(), "case-7");
    EXPECT_EQ(parts[2].Value(), "Screen capture");
    EXPECT_EQ(parts[3].headers,
              (std::vector<std::string>{FieldHeader("other_file") + "; filename=\"" + file + "\"",
                                        "Content-Type: application/octet-stream",
                                        "Content-Transfer-Encoding: base64"}));
    ASSERT_EQ(parts[3].lines.size(), 2u);
    EXPECT_EQ(parts[3].lines[0].size(), 72u);
    EXPECT_EQ(parts[3].lines[1].size(), 4u);
    EXPECT_EQ(parts[3].lines[1].substr(2), "==");
    // The lines are joined before decoding, as the line ends belong to the form and not to the
    // Base64 text.
    wxString encoded;
    for (const std::string& line : parts[3].lines)
        encoded += Wx(line);
    const wxMemoryBuffer decoded = wxBase64Decode(encoded);
    EXPECT_EQ(std::string(static_cast<const char*>(decoded.GetData()), decoded.GetDataLen()),
              octest::ReadFile(file));

    EXPECT_EQ(openedPages, std::vector<std::string>{"http://" + server.Host() +
                                               "/cgi-bin/report_upload.html?upload_file=REF-123"});
}

TEST_F(SupportUpload, ReplyAddressOpensOnlyForWebAddresses)
{
    // The second line of the reply decides the page: a web address opens as it is, anything else
    // is taken as a reference for the report page on the configured server, and without a second
    // line nothing opens.
    const std::pair<std::string, std::string> cases[] = {
        {"OK sent\nhttps://support.invalid/case/9", "https://support.invalid/case/9"},
        {"OK sent\nhttp://support.invalid/case/9", "http://support.invalid/case/9"},
        {"OK sent\nfile:///etc/passwd", "/cgi-bin/report_upload.html?upload_file=file:///etc/passwd"},
        {"OK done", ""},
    };
    for (const auto& [reply, page] : cases)
    {
        openedPages.clear();
        Http server({{200, "OK http"}, {200, reply}});
        SetServers(server.Host(), "");
        std::string messages;
        Send(MakeFile("em\"pty.bin", 0), &messages);
        // A page starting with a slash is relative to this round's server, whose address is known
        // only now.
        const std::string expected = page.empty() || page[0] != '/' ? page : "http://" + server.Host() + page;
        EXPECT_EQ(openedPages, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
            << reply;
        // An empty file gives the part's headers and directly the closing line; a quote cannot
        // end the file name early.
        const Part file = FormOf(server.Requests().at(1)).back();
        EXPECT_TRUE(file.lines.empty());
        // Only the end of the header is compared, because the folder before it is a temporary one.
        // The last quote is the one that closes the file name.
        const std::string header = file.headers.at(0), name = "/em%22pty.bin\"";
        EXPECT_EQ(header.substr(header.size() - name.size()), name);
    }
}

TEST_F(SupportUpload, FtpUploadStoresTheFileAndPostsItsLink)
{
    Http web({{200, "OK ftp"}, {200, "OK thanks"}});
    octest::LocalFtpServer ftp;
    SetServers(web.Host(), ftp.Host());
    const std::string file = MakeFile("project.zip", 10000);
    std::string messages;
    EXPECT_EQ(Send(file, &messages), "OK thanks");
    EXPECT_EQ(messages, "");

    const octest::LocalFtpServer::Session session = ftp.Finish();
    EXPECT_EQ(session.folder, "incoming");
    ASSERT_EQ(session.stored.size(), 1u);
    const std::string remote = session.stored.begin()->first;
    // The stored name ends in a dot, at least seven digits and the original extension.
    EXPECT_TRUE(std::regex_match(remote, std::regex(R"(.*\.\d{4,}\d{3}\.zip)"))) << remote;
    EXPECT_EQ(session.stored.begin()->second, octest::ReadFile(file));
    EXPECT_TRUE(session.deleted.empty());

    const std::vector<Http::Request> requests = web.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::vector<Part> parts = FormOf(requests[1]);
    ASSERT_EQ(parts.size(), 4u);
    // No file name or encoding headers here: the field carries a link to the stored file instead
    // of its content.
    EXPECT_EQ(parts[3].headers, std::vector<std::string>{FieldHeader("other_file")});
    EXPECT_EQ(parts[3].Value(),
              "<a href=\"ftp://" + ftp.Host() + "/incoming/" + remote + "\">" + file + "</a>");
    EXPECT_TRUE(openedPages.empty());
}

// Every failure is shown, and the call returns an empty text.
TEST_F(SupportUpload, FailuresAreReported)
{
    struct Case
    {
        const char* name;
        // Also the number of requests expected: a case lists just the replies that are used before
        // the upload gives up.
        std::vector<Http::Response> replies;
        bool ftpRefuses;
        bool ftpMissing;
        const char* message;
    };
    const Case cases[] = {
        {"refusal", {{200, "Uploads are closed for maintenance."}}, false, false,
         "Uploads are closed for maintenance."},
        {"OK without transport", {{200, "OK"}}, false, false, "OK"},
        {"upload answered with an error status", {{200, "OK http"}, {500, "OK anyway"}}, false, false,
         "(500)"},
        {"upload answered without the token", {{200, "OK http"}, {200, "Disk full"}}, false, false,
         "Disk full"},
        {"FTP refuses the file", {{200, "OK ftp"}}, true, false, "Could not create"},
        {"FTP server unreachable", {{200, "OK ftp"}}, false, true, "Could not connect to"},
    };
    for (const Case& c : cases)
    {
        openedPages.clear();
        Http web(c.replies);
        octest::LocalFtpServer ftp(c.ftpRefuses);
        // With `ftpMissing` the address leads to a closed port, while the local FTP server exists
        // all the same and must end up with nothing stored.
        SetServers(web.Host(), c.ftpMissing ? "127.0.0.1:" + std::to_string(octest::ClosedPort()) : ftp.Host());
        std::string messages;
        EXPECT_EQ(Send(MakeFile("shot.png", 100), &messages), "") << c.name;
        EXPECT_NE(messages.find("Cannot send the file at this time."), std::string::npos) << c.name;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
        EXPECT_NE(messages.find("support@oculith.invalid"), std::string::npos) << c.name;
        EXPECT_TRUE(openedPages.empty()) << c.name;
        // After a failed FTP transfer this is 1, so no link to a file that is not there has been
        // posted.
        EXPECT_EQ(web.Requests().size(), c.replies.size()) << c.name;
        EXPECT_TRUE(ftp.Finish().stored.empty()) << c.name;
    }
}

TEST_F(SupportUpload, NotConfiguredOrMissingFile)
{
    std::string messages;
    // SetUp left both server settings empty, which is the unconfigured state.
    EXPECT_EQ(Send(MakeFile("crash.log", 10), &messages), "");
    EXPECT_NE(messages.find("Sending files to support is not configured."), std::string::npos);

    // A missing file still costs a check, then ends without a message.
    Http server({{200, "OK http"}});
    SetServers(server.Host(), "");
    EXPECT_EQ(Send(m_folder + "/gone.log", &messages), "");
    // Send replaces the text, so the message from the first half of the test is no longer in it.
    EXPECT_EQ(messages, "");
    EXPECT_EQ(server.Requests().size(), 1u);
}
}  // namespace
