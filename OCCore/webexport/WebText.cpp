#include "webexport/WebText.h"

#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/HtmlSource.h"
#include "services/ocApp.h"
#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace
{
// Whether the tag around a match holds `context`, as the text stands with the matches before it
// replaced: `done` (the text changed so far) followed by rest[from, ...). The match is [at, end)
// of the two together.
bool InTagWith(const wxString& done, const wxString& rest, size_t from, size_t at, size_t end,
               const wxString& context)
{
    const size_t shift = done.length() - from;  // from `rest` to the two together
    const size_t inRest = rest.rfind('<', at - shift);
    size_t open = inRest == wxString::npos || inRest < from ? wxString::npos : inRest + shift;
    if (open == wxString::npos && !done.empty())
        open = done.rfind('<');
    const size_t close = rest.find('>', end - shift);
    if (open == wxString::npos || close == wxString::npos)
        return false;
    // The context must begin inside the tag, before its ">".
    const size_t limit = close + shift + context.length();
    const wxString tag = open < done.length() ? done.substr(open) + rest.substr(from, limit - done.length())
                                              : rest.substr(open - shift, limit - open);
    const int found = Cor_IFind(tag, context.wc_str(), 0);
    return found >= 0 && open + found < close + shift;
}
}  // namespace

void Substitute(wxString* text, Substitution* table)
{
    for (Substitution* record = table; record->m_Key; ++record)
    {
        const wxString key = record->m_Key;
        const bool attribute = key.Last() == '"';
        // The text is built anew as the matches are found, in one pass: `done` holds it up to
        // text[copied], whose rest is still to come.
        wxString done;
        size_t copied = 0;
        unsigned long start = 0;
        for (int p; (p = Cor_IFind(*text, record->m_Key, start)) >= 0;)
        {
            size_t end = p + key.length();
            if (attribute)
            {
                const size_t quote = text->find('"', end);
                if (quote == wxString::npos)
                    break;
                end = quote + 1;
            }
            const size_t shift = done.length() - copied;  // from the text to the text changed so far
            if (!record->m_Context.empty() &&
                !InTagWith(done, *text, copied, p + shift, end + shift, record->m_Context))
            {
                start = end;
                continue;
            }
            done.append(*text, copied, p - copied);
            done += record->m_Value;
            copied = end;
            start = end;
        }
        if (copied == 0)
            continue;
        done.append(*text, copied, wxString::npos);
        text->swap(done);
    }
}

wxString EncodeForComment(wxString text)
{
    text.Replace("<", "%3c");
    text.Replace("-", "%2d");
    text.Replace(">", "%3e");
    return text;
}

wxString HtmlEscape(const wxString& text)
{
    return Cor_SafeString(text, "^&<>\"", "&");
}

wxString UrlEscape(const wxString& text, const wxString& allowed)
{
    // One character per UTF-8 byte, so that every byte of a character gets its own escape.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Cor_SafeString(wxString(utf8.data(), wxConvISO8859_1, utf8.length()), allowed, "%");
}

wxString LinkEscape(const wxString& text, const wxString& allowed)
{
    wxString link, run;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const bool escaped = text[i] == '%' && i + 2 < text.length() && Cor_HexDigit(text[i + 1]) >= 0 &&
                             Cor_HexDigit(text[i + 2]) >= 0;
        if (!escaped)
        {
            run += text[i];
            continue;
        }
        link += UrlEscape(run, allowed) + text.substr(i, 3);
        run.clear();
        i += 2;
    }
    return link + UrlEscape(run, allowed);
}

wxString UrlUnescape(const wxString& text)
{
    const wxString bytes = Cor_Decode_URL(text);
    bool wide = false;
    for (wxUniChar c : bytes)
    {
        if (c.GetValue() > 0xFF)
            return bytes;
        wide = wide || c.GetValue() >= 0x80;
    }
    if (!wide)
        return bytes;
    const wxScopedCharBuffer raw = bytes.mb_str(wxConvISO8859_1);
    const wxString utf8 = Cor_FromUtf8(raw.data(), raw.length());
    return utf8.empty() ? bytes : utf8;
}

void FillTitles(wxString& text, const wxString& title)
{
    // In one pass, however many title elements the text holds.
    wxString filled;
    size_t copied = 0;
    for (unsigned long from = 0;;)
    {
        const int open = Cor_IFind(text, L"<title>", from);
        const int close = open < 0 ? -1 : Cor_IFind(text, L"</title>", open + 7);
        if (close < 0)
            break;
        filled.append(text, copied, open + 7 - copied);
        filled += title;
        copied = from = close;
    }
    if (copied == 0)
        return;
    filled.append(text, copied, wxString::npos);
    text.swap(filled);
}

const wchar_t FillerParagraph[] =
    L"Lorem ipsum dolor sit amet, consectetuer adipiscing elit, sed diam nonummy nibh euismod tincidunt ut "
    L"laoreet dolore magna aliquam erat volutpat. Ut wisi enim ad minim veniam, quis nostrud exerci tation "
    L"ullamcorper suscipit lobortis nisl ut aliquip ex ea commodo consequat. Duis autem vel eum iriure dolor in "
    L"hendrerit in vulputate velit esse molestie consequat, vel illum dolore eu feugiat nulla facilisis at vero "
    L"eros et accumsan et iusto odio dignissim qui blandit praesent luptatum zzril delenit augue duis dolore te "
    L"feugait nulla facilisi.";

wxString LineFeedsOnly(wxString text)
{
    text.Replace("\r\n", "\n");
    return text;
}

wxString BackupName(const wxString& path)
{
    wxString folder, name, ext;
    Cor_SplitPath(path, &folder, &name, &ext);
    return folder + ocSafeFile::NameWithin(name + ext, 4) + ".BAK";
}

namespace
{
// The converter of the set a page declares; ISO-8859-1 for none, for a name no converter knows
// and for sets that are not byte-oriented, which is how such pages were read.
std::unique_ptr<wxMBConv> PageConverter(const wxString& text)
{
    const wxString name = Cor_DeclaredCharset(text);
    if (!name.empty())
    {
        std::unique_ptr<wxCSConv> conv(new wxCSConv(name));
        char probe[8];
        if (conv->IsOk() && conv->FromWChar(probe, sizeof probe, L"<a>", 3) == 3 &&
            std::string(probe, 3) == "<a>")
            return conv;
    }
    return std::unique_ptr<wxMBConv>(new wxCSConv(wxFONTENCODING_ISO8859_1));
}

// The text in the converter's bytes, characters it cannot hold written as references.
std::string PageBytes(const wxString& text, wxMBConv& conv)
{
    const wxScopedCharBuffer whole = text.mb_str(conv);
    if (whole.length() > 0 || text.empty())
        return std::string(whole.data(), whole.length());
    wxString held;
    held.reserve(text.length());
    for (wxUniChar c : text)
    {
        const wchar_t w = static_cast<wchar_t>(c.GetValue());
        if (c.IsAscii() || conv.FromWChar(nullptr, 0, &w, 1) != wxCONV_FAILED)
            held += c;
        else
            held += wxString::Format("&#%u;", static_cast<unsigned>(c.GetValue()));
    }
    const wxScopedCharBuffer bytes = held.mb_str(conv);
    return std::string(bytes.data(), bytes.length());
}

// The page in the character set its text declares.
std::string WebPageBytes(const wxString& text)
{
    const std::unique_ptr<wxMBConv> conv = PageConverter(text);
    return PageBytes(text, *conv);
}

bool SayIfNotWritten(wxWindow* parent, const wxString& failure)
{
    if (!failure.empty())
        app->MessageBox(parent, failure, wxOK | wxICON_ERROR, 0);
    return failure.empty();
}

// The page as it stood becomes its backup only once the new page is in place: until then it is
// kept under a second name beside the backup, so a page that fails to replace it leaves the backup
// as it was. A page behind a link is kept as the file the link points to, which the write replaces.
// A backup that cannot take its name puts the previous page back, so the two never disagree; what
// the user is to be told of that goes to `failure`.
bool CommitKeepingBackup(ocSafeFile& file, const wxString& path, wxString& failure)
{
    ocPreviousFile previous(path, BackupName(path));
    if (!previous.Safe() || !file.Commit())
        return false;
    if (previous.KeepAs(BackupName(path)))
        return true;
    failure = BackupNotKeptMessage(path, BackupName(path), errno);
    previous.Restore();
    return false;
}

// Writes a page as WritePageBytes does; with `read`, only while the page still holds the bytes it
// was read as. What the user is to be told of a page not written; empty when it was.
wxString PageNotWritten(const wxString& path, const std::string& bytes, bool backup, const std::string* read)
{
    ocSafeFile file(path);
    if (read)
        file.ReplaceOnlyHolding(*read);
    if (!file.IsOpen() || !file.Write(bytes.data(), bytes.size()))
        return ocSafeFile::NotWritten(path);
    wxString failure;
    // A page held with its image is backed up as the two are put in place.
    const bool written =
        backup && !ocHeldTarget::Holds(path) ? CommitKeepingBackup(file, path, failure) : file.Commit();
    if (written)
        return wxString();
    if (file.Changed())
        return PageChangedMessage(path);
    return failure.empty() ? ocSafeFile::NotWritten(path) : failure;
}
}  // namespace

wxString PageChangedMessage(const wxString& path)
{
    return Cor_Message(_("%1 was changed while the image was being saved. The page was not updated."), path);
}

wxString BackupNotKeptMessage(const wxString& path, const wxString& backup, int error)
{
    // The backup stands beside the page: its name says which file it is.
    return Cor_Message(_("%1 was not updated: its previous version could not be kept as %2 (%3)."), path,
                       wxFileName(backup).GetFullName(), wxSysErrorMsgStr(error));
}

bool CopyWebFile(const wxString& from, const wxString& to, bool overwrite)
{
    if (!overwrite && wxFileExists(to))
        return false;
    wxFFile in;
    {
        wxLogNull quiet;
        if (!wxFileExists(from) || !in.Open(from, "rb"))
            return false;
    }
    ocSafeFile out(to);
    if (!out.IsOpen())
        return false;
    char buffer[65536];
    for (size_t n; (n = in.Read(buffer, sizeof buffer)) > 0;)
        if (!out.Write(buffer, n))
            return false;
    return !in.Error() && out.Commit();
}

bool WriteWebPage(const wxString& path, const wxString& text, bool backup)
{
    return WritePageBytes(path, WebPageBytes(text), backup);
}

bool WritePageBytes(const wxString& path, const std::string& bytes, bool backup)
{
    return PageNotWritten(path, bytes, backup, nullptr).empty();
}

bool WriteWebPageOrSay(wxWindow* parent, const wxString& path, const wxString& text, bool backup)
{
    return SayIfNotWritten(parent, PageNotWritten(path, WebPageBytes(text), backup, nullptr));
}

bool RewritePageOrSay(wxWindow* parent, const wxString& path, const HtmlSource& page)
{
    return SayIfNotWritten(parent, PageNotWritten(path, page.Bytes(), true, &page.ReadBytes()));
}

bool ReadPageOrSay(wxWindow* parent, const wxString& path, HtmlSource& page)
{
    const Cor_HtmlRefusal why = page.Read(path);
    const wxString message = Cor_HtmlRefusalMessage(why, path);
    if (!message.empty())
        app->MessageBox(parent, message, wxOK | wxICON_ERROR, 0);
    return why == Cor_HtmlTaken;
}
