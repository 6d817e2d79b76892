/*
 * Offers a file to the support server and, once the server agrees, delivers it. Cor_SendFile first
 * calls Cor_CheckSendFile, whose reply of "OK " plus a word chooses the route: "http" puts the
 * file into a form as Base64, other words upload it by FTP and put a link into the same form. Post
 * carries both HTTP exchanges, and a FormBody must be complete before it gets there, since Post
 * closes it. Once a progress display is open, each way out has to hide it before a message box
 * appears.
 */
#include "services/Cor_SendFile.h"

#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/Cor_Text.h"

#include <wx/base64.h>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/protocol/ftp.h>
#include <wx/protocol/http.h>
#include <wx/utils.h>

#include <memory>
#include <string>

namespace
{
// The timeout applies to the HTTP exchanges. The Base64 piece is a multiple of 3, so a full piece
// of 54 bytes encodes to 72 characters without padding, and "=" can appear only at the end of the
// last line.
const int kTimeoutSeconds = 10;
const size_t kReplyLimit = 1000;
const size_t kFtpBlock = 4096;
const size_t kBase64Piece = 54;

wxString Setting(const wxString& key, const wxString& def = wxString())
{
    return app->GetProfileString("Debug", key, def);
}

// A host setting: a host name with an optional ":port".
struct Server
{
    // "host:8080" splits into the host and port 8080. With "host:0", "host:70000" or "host:abc"
    // the whole text stays the host and the port stays 0. The test for a colon is needed because
    // AfterLast returns the whole string when there is none, so a setting of digits alone would
    // pass for a port.
    explicit Server(const wxString& setting) : text(setting), host(setting)
    {
        unsigned long value = 0;
        const wxString after = setting.AfterLast(':');
        if (setting.Contains(":") && after.ToULong(&value) && value > 0 && value < 65536)
        {
            host = setting.BeforeLast(':');
            port = static_cast<unsigned short>(value);
        }
    }

    // The setting as written, port included, for messages, links and the report page.
    wxString text;
    wxString host;
    // 0 means that none was given; the connecting code then leaves the port to the toolkit.
    unsigned short port = 0;
};

// The address is part of the translation key, so a change to it needs the same change in the
// catalogs, or the sentence appears untranslated.
wxString ContactSentence()
{
    return _("Contact support@oculith.invalid for assistance if this problem persists.");
}

wxString NotConfigured()
{
    return _("Sending files to support is not configured.");
}

// A field value stays on its one line: a CR or LF could start a forged part, so each is written
// as its URL escape, as browsers do.
wxString FieldText(wxString text)
{
    text.Replace("\r", "%0D");
    text.Replace("\n", "%0A");
    return text;
}

// A file name inside its header's quotes: a quote would end it early.
wxString HeaderText(wxString text)
{
    text = FieldText(text);
    text.Replace("\"", "%22");
    return text;
}

// A multipart/form-data body; its boundary does not occur in the file's path.
class FormBody
{
public:
    // Tries "boundary", then "boundary1", "boundary2" and so on until the path lacks it:
    // "/tmp/boundary.txt" gets "boundary1". The file's data needs no such test, because the Base64
    // alphabet has no hyphen and so cannot form a delimiter line.
    explicit FormBody(const wxString& file) : m_boundary("boundary")
    {
        for (int n = 1; file.Contains(m_boundary); ++n)
            m_boundary = wxString::Format("boundary%d", n);
    }

    wxString ContentType() const { return "multipart/form-data; boundary=" + m_boundary; }

    // One complete part: delimiter, header, the empty line that ends the headers, value. Only the
    // value is escaped, so `name` must be a plain literal as the callers pass it.
    void Field(const wxString& name, const wxString& value)
    {
        Line("--" + m_boundary);
        Line("Content-Disposition: form-data; name=\"" + name + "\"");
        Line(wxString());
        Line(FieldText(value));
    }

    // Opens the file's part and stops after the empty line. The Base64 lines must follow directly,
    // before another Field or Close.
    void FileHeader(const wxString& file)
    {
        Line("--" + m_boundary);
        Line("Content-Disposition: form-data; name=\"other_file\"; filename=\"" + HeaderText(file) + "\"");
        Line("Content-Type: application/octet-stream");
        Line("Content-Transfer-Encoding: base64");
        Line(wxString());
    }

    void Line(const wxString& text) { m_body << text << "\r\n"; }

    // Ends the body with the delimiter that carries a second "--". Call it once, after the last
    // part; the reference it returns lives only as long as the form.
    const wxString& Close()
    {
        Line("--" + m_boundary + "--");
        return m_body;
    }

private:
    wxString m_boundary;
    wxString m_body;
};

// What came back from posting a form.
struct Reply
{
    // The stages of an exchange in order: a connection, a readable answer, its status and text.
    // The status stays 0 when no connection was made, and that 0 then shows in the failure
    // message.
    bool connected = false;
    bool responded = false;
    int status = 0;
    wxString text;

    // The blank after "OK" counts: "OK 17" is accepted, "OKAY" is not.
    bool Accepted() const { return status >= 200 && status < 300 && text.StartsWith("OK "); }
};

// Reads the reply until it ends or reaches the limit.
wxString ReadReply(wxInputStream& in)
{
    std::string bytes;
    char buffer[kReplyLimit];
    while (bytes.size() < kReplyLimit)
    {
        // Asks only for the room that is left, so the reply cannot outgrow the limit however the
        // data arrives.
        in.Read(buffer, kReplyLimit - bytes.size());
        if (in.LastRead() == 0)
            break;
        bytes.append(buffer, in.LastRead());
    }
    // Decoded only when all bytes are together, since a UTF-8 sequence may be split between two
    // reads. Bytes that are no UTF-8 are read as Latin-1, which has a character for each byte, so
    // an error page in an old encoding still shows.
    const wxString text = Cor_FromUtf8(bytes.data(), bytes.size());
    return text.empty() ? wxString(bytes.data(), wxConvISO8859_1, bytes.size()) : text;
}

// Closes `form`, so a form can be posted once. The result tells a failed connection from a missing
// answer, which Cor_SendFile reports differently.
Reply Post(const Server& server, const wxString& path, FormBody& form)
{
    Reply reply;
    wxLogNull quiet;  // failures are the caller's to report
    wxHTTP http;
    const wxString contentType = form.ContentType();
    http.SetPostText(contentType, form.Close());
    // Set before connecting, so that the wait for the connection is limited too.
    http.SetTimeout(kTimeoutSeconds);
    reply.connected = server.port ? http.Connect(server.host, server.port) : http.Connect(server.host);
    if (!reply.connected)
        return reply;
    // Asking for the stream is what sends the request, so the status can be read only afterwards.
    // The stream is declared after `http` and therefore destroyed before the connection it reads
    // from.
    std::unique_ptr<wxInputStream> in(http.GetInputStream(path));
    reply.status = http.GetResponse();
    if (!in)
        return reply;
    reply.responded = true;
    reply.text = ReadReply(*in);
    return reply;
}

wxString ConnectFailure(const wxString& where, int status)
{
    return Cor_String(_("Could not connect to %1."), where) + wxString::Format(" (%d)", status);
}

void ShowMessage(const wxString& text)
{
    app->MessageBox(text, wxOK, 0);
}

// For a server that was reached but declined or failed; ShowUnreachable adds the advice to check
// the connection.
void ShowRefusal(const wxString& why)
{
    ShowMessage(Cor_Message("%1\n\n%2\n\n%3", _("Cannot send the file at this time."), why, ContactSentence()));
}

void ShowUnreachable(const wxString& what)
{
    ShowMessage(Cor_Message("%1\n\n%2\n\n%3\n\n%4", _("Cannot send the file at this time."), what,
                            _("Please check your internet connection or try again later."),
                            ContactSentence()));
}

// The name of the upload on the FTP server: the user's address, the time to the millisecond and
// the file's extension.
wxString RemoteName(const wxString& ext)
{
    // 5042 ms gives "5" and "042": the padding keeps the milliseconds three digits wide, so that
    // names of one address sort by time within equal lengths of seconds. The first character of
    // `ext` is dropped because the format supplies the dot.
    const wxLongLong now = wxGetUTCTimeMillis();
    return wxString::Format("%s.%lld%03lld.%s", wxGetEmailAddress(), (now / 1000).GetValue(),
                            (now % 1000).GetValue(), ext.Mid(1));
}

// Appends the file in Base64 lines of 54 bytes each, reporting progress as it goes.
bool AppendBase64(wxFFile& in, wxFileOffset total, FormBody& form)
{
    // A file of 100 bytes gives pieces of 54 and 46, thus lines of 72 and 64 characters. The whole
    // encoded file is held in memory, and the progress measures the encoding, not the sending that
    // follows. A read of 0 bytes is either the end or an error, which in.Error() tells apart.
    unsigned char piece[kBase64Piece];
    wxFileOffset count = 0;
    for (;;)
    {
        const size_t n = in.Read(piece, kBase64Piece);
        if (n == 0)
            return !in.Error();
        form.Line(wxBase64Encode(piece, n));
        count += static_cast<wxFileOffset>(n);
        app->UpdateProgress(total > 0 ? double(count) / double(total) : 1.0);
    }
}

// Failed and Cancelled both lead to the removal of the partial upload, but only Failed shows a
// message.
enum class Transfer
{
    Sent,
    Failed,
    Cancelled
};

// Streams the file to the FTP server in blocks; a cancel removes the partial upload.
Transfer SendBlocks(wxFFile& in, wxFileOffset total, wxOutputStream& out)
{
    char buffer[kFtpBlock];
    wxFileOffset count = 0;
    // A value other than 0 counts as a cancel. It is looked at once per block, and the removal is
    // left to the caller.
    while (app->Progress() == 0)
    {
        const size_t n = in.Read(buffer, sizeof buffer);
        if (n == 0)
            return in.Error() ? Transfer::Failed : Transfer::Sent;
        // The stream may take fewer bytes than offered, so writing resumes behind those it took.
        // Taking none counts as a failure; otherwise the loop would never end.
        for (size_t done = 0; done < n;)
        {
            out.Write(buffer + done, n - done);
            if (out.LastWrite() == 0)
                return Transfer::Failed;
            done += out.LastWrite();
            count += static_cast<wxFileOffset>(out.LastWrite());
            app->UpdateProgress(total > 0 ? double(count) / double(total) : 1.0);
        }
    }
    return Transfer::Cancelled;
}

// Sends the file by FTP; on success `link` receives the HTML link to the copy on the server and
// the progress display stays open for the form that follows.
bool SendByFtp(const wxString& file, wxFFile& in, wxFileOffset total, wxString* link)
{
    const Server server(Setting("ftp server"));
    const wxString folder = Setting("ftp folder", "incoming");
    if (server.host.empty())
    {
        ShowRefusal(NotConfigured());
        return false;
    }
    wxLogNull quiet;
    wxFTP ftp;
    const bool connected = server.port ? ftp.Connect(server.host, server.port) : ftp.Connect(server.host);
    if (!connected)
    {
        ShowUnreachable(Cor_String(_("Could not connect to %1."), server.text) + " (" + ftp.GetLastResult() + ")");
        return false;
    }
    ftp.ChDir(folder);
    wxString ext;
    Cor_SplitPath(file, nullptr, nullptr, &ext);
    const wxString remote = RemoteName(ext);
    std::unique_ptr<wxOutputStream> out(ftp.GetOutputStream(remote));
    if (!out)
    {
        ShowRefusal(Cor_String(_("Could not create %1."), server.text + "/" + folder + "/" + remote) + " (" +
                    ftp.GetLastResult() + ")");
        return false;
    }
    // Opened only once the server has accepted the new file, so the earlier returns have no
    // display to hide.
    app->ShowProgress(0, _("Sending file").wc_str(), ProgressCancel, wxString(), wxString());
    Transfer result = SendBlocks(in, total, *out);
    out.reset();  // ends the transfer
    // Catches a cancel made during the last block or while the transfer was being finished.
    if (result == Transfer::Sent && app->Progress() != 0)
        result = Transfer::Cancelled;
    if (result != Transfer::Sent)
    {
        // Possible only after the stream is gone, since the FTP connection takes no other command
        // during a transfer.
        ftp.RmFile(remote);
        app->HideProgress();
        if (result == Transfer::Failed)
            ShowRefusal(Cor_String(_("Could not create %1."), server.text + "/" + folder + "/" + remote));
        return false;
    }
    ftp.Close();
    *link = "<a href=\"ftp://" + Cor_Encode_Entities(server.text + "/" + folder + "/" + remote) + "\">" +
            Cor_Encode_Entities(file) + "</a>";
    return true;
}

// Opens the page the reply names after its first line: a web address as it is, else the report
// page for the upload reference.
void OpenReportPage(const wxString& rest, const Server& server)
{
    if (rest.empty())
        return;
    const wxString scheme = rest.BeforeFirst(':').Lower();
    if (rest.Contains(":") && (scheme == "http" || scheme == "https"))
        app->OpenWebPage(rest);
    else
        app->OpenWebPage("http://" + server.text +
                         Cor_String(Setting("report url", "/cgi-bin/report_upload.html?upload_file=%1"), rest));
}
}  // namespace

wxString Cor_SupportAddress()
{
    return "support@oculith.invalid";
}

wxString Cor_CheckSendFile(wxString file, wxString brief)
{
    const Server server(Setting("http server"));
    const wxString path = Setting("upload url", "/cgi-bin/upload_file.pl");
    if (server.host.empty())
        return NotConfigured();
    wxLongLong size = 0;
    wxStructStat st;
    if (!file.empty() && wxStat(file, &st) == 0)
        size = st.st_size;
    FormBody form(file);
    form.Field("kind", "upload");
    form.Field("brief", brief);
    form.Field("check_file_name", file);
    // Rounded up to whole KB: 1 and 1024 bytes give 1, 1025 gives 2. A file whose size cannot be
    // read is announced with 0.
    form.Field("check_file_kbytes", wxString::Format("%lld", ((size + 1023) / 1024).GetValue()));
    const Reply reply = Post(server, path, form);
    // A refusal is returned just like a consent, in the server's own words; callers tell them
    // apart by the leading "OK ".
    if (reply.responded && reply.status >= 200 && reply.status < 300 && !reply.text.empty())
        return reply.text;
    return ConnectFailure(server.text + path, reply.status);
}

// Each call is a full exchange with the server and can wait for the timeout.
bool Cor_CanSendFile(wxString file, wxString brief)
{
    return Cor_CheckSendFile(file, brief).StartsWith("OK ");
}

wxString Cor_SendFile(wxString file, wxString brief, wxString id, bool)
{
    const Server server(Setting("http server"));
    const wxString path = Setting("upload url", "/cgi-bin/upload_file.pl");
    const wxString check = Cor_CheckSendFile(file, brief);
    if (!check.StartsWith("OK "))
    {
        ShowRefusal(check);
        return wxString();
    }
    // All the text after "OK " must be "http", in either letter case; a reply such as "OK ftp"
    // takes the FTP route.
    const bool byHttp = check.Mid(3).IsSameAs("http", false);

    wxStructStat st;
    if (wxStat(file, &st) != 0)
        return wxString();
    wxLogNull quiet;
    wxFFile in(file, "rb");
    if (!in.IsOpened())
        return wxString();
    const wxFileOffset total = st.st_size;

    wxString link;
    // The upload comes before the form because the form needs its link. On failure SendByFtp has
    // already told the user and hidden its display.
    if (!byHttp && !SendByFtp(file, in, total, &link))
        return wxString();
    if (byHttp)
        app->ShowProgress(0, _("Sending file").wc_str(), ProgressCannotCancel, wxString(), wxString());

    FormBody form(file);
    form.Field("kind", "upload");
    form.Field("id", id);
    form.Field("brief", brief);
    // The field "other_file" carries either the link or the file itself, so the form has the same
    // fields on both routes.
    if (!byHttp)
        form.Field("other_file", link);
    else
    {
        form.FileHeader(file);
        if (!AppendBase64(in, total, form))
        {
            app->HideProgress();
            ShowRefusal(Cor_String(_("Cannot open file %1."), file));
            return wxString();
        }
    }
    const Reply reply = Post(server, path, form);
    app->HideProgress();
    if (!reply.connected)
    {
        ShowUnreachable(ConnectFailure(server.text + path, reply.status));
        return wxString();
    }
    if (!reply.responded)
    {
        ShowRefusal(ConnectFailure(server.text + path, reply.status));
        return wxString();
    }
    if (!reply.Accepted())
    {
        // The server's own words are preferred; the status is shown only when it sent none.
        ShowRefusal(reply.text.empty() ? ConnectFailure(server.text + path, reply.status) : reply.text);
        return wxString();
    }
    // From "OK 17\n1234" the caller gets "OK 17" and the page is opened for "1234". Without a line
    // break the whole reply is returned and no page opens.
    OpenReportPage(reply.text.AfterFirst('\n'), server);
    return reply.text.BeforeFirst('\n');
}
