// The template reader: a template is an HTML page with a marker comment that carries the thumbnail
// settings and names helper files; it may also bring companion files named after it.
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"

#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <climits>

namespace
{
const wxString CommentEnd = "-->";

// Reads the value of `key` at `pos` when the key stands there (ignoring case) and ends before
// `end`. Quoted values run to the same quote, others to the next whitespace; a backslash takes
// the next character literally and "%" with up to two hex digits stands for that character.
bool GetStringParam(const wxString& text, int& pos, int end, const wxString& key, wxString& value)
{
    // The key must fit before `end` as a whole. `pos` and `value` stay untouched until the value
    // is complete, so a caller can try one key after another at the same place.
    const int keyEnd = pos + static_cast<int>(key.length());
    if (keyEnd > end || !text.Mid(pos, key.length()).IsSameAs(key, false))
        return false;
    int p = keyEnd;
    wxUniChar quote = 0;
    if (p < end && (text[p] == '"' || text[p] == '\''))
        quote = text[p++];
    wxString result;
    while (p < end)
    {
        const wxUniChar c = text[p];
        if (quote != 0 && c == quote)
        {
            ++p;
            break;
        }
        if (quote == 0 && Cor_IsSpace(c))
            break;
        ++p;
        if (c == '\\')
        {
            if (p < end)
                result += text[p++];
        }
        else if (c == '%')
        {
            int code = 0, digits = 0;
            // %41 gives 65, the letter A; in %4z the code is 4 and the z follows as plain text. A
            // code of 0, from %00 or from a percent sign with no hex digit after it, adds nothing.
            for (; digits < 2 && p < end && Cor_HexDigit(text[p]) >= 0; ++digits)
                code = code * 16 + Cor_HexDigit(text[p++]);
            if (code != 0)
                result += wxUniChar(code);
        }
        else
            result += c;
    }
    pos = p;
    value = result;
    return true;
}

// The leading decimal integer of a value (0 when there is none), as "%d" would read it.
int LeadingInt(const wxString& value)
{
    size_t i = 0;
    while (i < value.length() && Cor_IsSpace(value[i]))
        ++i;
    bool negative = false;
    if (i < value.length() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long n = 0;
    // The sum is held at 2147483648, one past INT_MAX: a long run of digits cannot overflow, and
    // -2147483648 can still be reached. Without a minus the result is cut to 2147483647 below.
    for (; i < value.length() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (value[i] - '0'), 1LL + INT_MAX);
    n = negative ? -n : n;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n)));
}

bool GetIntParam(const wxString& text, int& pos, int end, const wxString& key, int& value)
{
    wxString s;
    if (!GetStringParam(text, pos, end, key, s))
        return false;
    value = LeadingInt(s);
    return true;
}

// The place of the first text equal to the value, ignoring case, or -1. Finish stores this number
// as the method, so the order of the texts it passes carries meaning.
int MatchText(const wxString& value, std::initializer_list<const char*> texts)
{
    int index = 0;
    for (const char* t : texts)
    {
        if (value.IsSameAs(t, false))
            return index;
        ++index;
    }
    return -1;
}

// The state of one parse, shared by every file of the template.
class TemplateParse
{
public:
    // An empty `divId` asks for no DIV, so it counts as found from the start and Finish does not
    // complain.
    TemplateParse(ExportTemplateInfo* info, const wxString& marker, const wxString& divId)
        : m_info(info), m_marker(marker), m_divId(divId), m_divFound(divId.empty())
    {
    }

    void AddError(const wxString& message)
    {
        if (!m_info->m_Error.empty())
            m_info->m_Error += "\n";
        m_info->m_Error += message;
    }

    void Scan(const wxString& text, const wxString& fileName);
    void Finish(const wxString& path);

    // ParseTemplate sets this before the first scan, with a separator at its end, since AddHelper
    // puts the helper's name right behind it.
    wxString m_folder;

private:
    void ReadParameters(const wxString& text, int start, int end, const wxString& fileName);
    void TakeSide(const char* key, int side, int& setting, const wxString& fileName);
    void AddHelper(const wxString& value, const wxString& fileName);

    ExportTemplateInfo* m_info;
    wxString m_marker;
    wxString m_divId;
    bool m_markerFound = false;
    bool m_divFound;
    // The size for templates that give none. As with the texts below, a value read later replaces
    // an earlier one, across files too.
    int m_width = 120;
    int m_height = 80;
    wxString m_method;
    wxString m_insert;
    wxString m_title;
};

void TemplateParse::Scan(const wxString& text, const wxString& fileName)
{
    // The first marker of a file is the one read, and without a closing --> after it the file
    // counts as having none. The title comes from files with a marker, so a helper page without
    // one cannot replace it.
    const int marker = Cor_IFind(text, m_marker.wc_str(), 0);
    const int close = marker < 0 ? -1 : Cor_IFind(text, CommentEnd.wc_str(), marker + m_marker.length());
    if (close >= 0)
    {
        m_markerFound = true;
        ReadParameters(text, marker + static_cast<int>(m_marker.length()), close, fileName);
        const int title = Cor_IFind(text, L"<title>", 0);
        const int titleEnd = title < 0 ? -1 : Cor_IFind(text, L"</title>", title + 7);
        // The 7 is the length of <title>: with the tag at 100 and its end tag at 111, the title is
        // the four characters from 107.
        if (titleEnd >= 0)
            m_title = text.Mid(title + 7, titleEnd - title - 7);
    }
    // The DIV may stand in another file than the marker. The empty SRC and HREF match nothing, so
    // this looks for the DIV alone.
    if (!m_divId.empty())
    {
        ocFindHtml finder;
        finder.FindThumb(text, wxString(), wxString(), m_divId);
        m_divFound = m_divFound || !finder.m_DivPositions.IsEmpty();
    }
}

void TemplateParse::ReadParameters(const wxString& text, int pos, int end, const wxString& fileName)
{
    while (pos < end)
    {
        // A parameter starts after whitespace, so the rest of the current word is passed over
        // first: text glued to the marker, an unknown word, or what follows a closing quote. This
        // moves `pos` on in each round, so unknown text cannot hold the loop.
        while (pos < end && !Cor_IsSpace(text[pos]))
            ++pos;
        while (pos < end && Cor_IsSpace(text[pos]))
            ++pos;
        wxString value;
        int side = 0;
        if (GetIntParam(text, pos, end, "width=", side))
            TakeSide("width", side, m_width, fileName);
        else if (GetIntParam(text, pos, end, "height=", side))
            TakeSide("height", side, m_height, fileName);
        else if (GetStringParam(text, pos, end, "file=", value))
            AddHelper(value, fileName);
        else if (!GetStringParam(text, pos, end, "method=", m_method) &&
                 !GetStringParam(text, pos, end, "insert=", m_insert))
            GetStringParam(text, pos, end, "action=", value);
    }
}

void TemplateParse::TakeSide(const char* key, int side, int& setting, const wxString& fileName)
{
    // A page from anywhere must not size the thumbnails beyond what the index dialog allows.
    if (side >= ThumbnailSideMin && side <= ThumbnailSideMax)
        setting = side;
    else
        AddError(Cor_Message(_("%1 uses %2=%3 but thumbnail sizes must be between %4 and %5."), fileName, key, side,
                             ThumbnailSideMin, ThumbnailSideMax));
}

void TemplateParse::AddHelper(const wxString& value, const wxString& fileName)
{
    // Helpers must stand beside the template: a name with a folder could reach anywhere.
    wxString bare = value;
    // A leading ./ names the same folder, so it comes off before the slash test: ./a.css passes,
    // ../a.css and sub/a.css are refused.
    bare.StartsWith("./", &bare);
    if (bare.Contains("/"))
    {
        AddError(Cor_Message(_("%1 uses file=%2 but folder names are not allowed."), fileName, value));
        return;
    }
    const wxString path = m_folder + value;
    // A path listed already, ignoring case, is not added again. ParseTemplate walks the list while
    // it grows, so two pages naming each other would otherwise keep it going.
    for (size_t i = 0; i < m_info->m_Files.GetCount(); ++i)
        if (m_info->m_Files[i].m_Path.IsSameAs(path, false))
            return;
    m_info->m_Files.Add(ExportFileInfo(path, false));
}

void TemplateParse::Finish(const wxString& path)
{
    if (!m_markerFound)
        AddError(Cor_Message(_("%1 does not contain %2."), path, m_marker + " ... " + CommentEnd));
    if (!m_divFound)
        AddError(Cor_Message(_("%1 does not contain %2."), path, "<DIV ID=\"" + m_divId + "\" ... >"));
    // After an error the size, method, insert order and title in `info` stay as the caller had
    // them.
    if (!m_info->m_Error.empty())
        return;
    m_info->m_Valid = true;
    m_info->m_Width = m_width;
    m_info->m_Height = m_height;
    const int method = MatchText(m_method, {"scale to fit height and crop", "scale to fit width and crop", "scale to fit"});
    m_info->m_Method = method < 0 ? ThumbMethodFitHeightAndCrop : method;
    m_info->m_Insert = MatchText(m_insert, {"insert newest thumbnail first", "insert newest thumbnail last"}) == 1
                           ? ThumbInsertLast
                           : ThumbInsertFirst;
    m_info->m_Title = m_title;
}

bool IsHtmlName(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt();
    return ext.IsSameAs("html", false) || ext.IsSameAs("htm", false);
}

bool OpensForReading(const wxString& path)
{
    // Asked first because wxFile::Open logs an error of its own for a missing file, which
    // ParseTemplate already reports.
    if (!wxFileName::FileExists(path))
        return false;
    wxFile file;
    return file.Open(path);
}
}  // namespace

// On false `m_Error` tells why. An unreadable template ends the work at once; an unreadable helper
// is noted and the walk goes on, so one call gathers the errors of the remaining files too.
bool ocExport::ParseTemplate(wxString path, ExportTemplateInfo* info, wxString marker, wxString divId,
                             bool companions)
{
    info->m_Name.clear();
    info->m_Error.clear();
    info->m_Path = path;
    info->m_Valid = false;
    info->m_Files.Clear();

    TemplateParse parse(info, marker, divId);
    if (path.empty())
    {
        parse.AddError(_("The template name is empty."));
        return false;
    }

    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    const wxString fullPath = name.GetFullPath();
    parse.m_folder = name.GetPathWithSep();
    info->m_Name = name.GetName();

    // The template must come first: the walk below reads entry 0 as HTML whatever its extension
    // and gives up without it.
    info->m_Files.Add(ExportFileInfo(fullPath, true));
    if (companions && wxDir::Exists(parse.m_folder))
    {
        wxArrayString files;
        // For page.html this finds names such as page_menu.css. They are listed before the scan,
        // so a marker naming one adds no second entry.
        Cor_GetAllFiles(parse.m_folder, &files, info->m_Name + "_*", wxDIR_FILES);
        for (const wxString& file : files)
            info->m_Files.Add(ExportFileInfo(file, true));
    }

    // Helpers found while scanning are appended to the list being walked, so they are walked too.
    for (size_t i = 0; i < info->m_Files.GetCount(); ++i)
    {
        // A copy, because Scan may add helpers to the list this comes from.
        const wxString filePath = info->m_Files[i].m_Path;
        const bool html = i == 0 || IsHtmlName(filePath);
        info->m_Files[i].m_Html = html;
        wxString text;
        wxString charset;
        const bool readable = html ? Cor_ReadHtml(filePath, &text, &charset, nullptr) : OpensForReading(filePath);
        if (!readable && i == 0)
        {
            parse.AddError(Cor_Message(_("Cannot open file %1."), filePath));
            return false;
        }
        if (!readable)
            parse.AddError(Cor_Message(_("Cannot open helper file %1."), filePath));
        else if (html)
            parse.Scan(text, wxFileName(filePath).GetFullName());
    }

    parse.Finish(fullPath);
    return info->m_Valid;
}
