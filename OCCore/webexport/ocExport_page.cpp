// Web pages of a run: a new page from the page template with its keys filled, and the update of
// a page written before, in which only the image code and the one-off block change.
#include "webexport/ocExport.h"

#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/HtmlSource.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/WebText.h"
#include "webexport/ocFindHtml.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include <cwctype>
#include <string>

namespace
{
const wxString UnknownSize = "[could not determine size]";

// The characters that stay as they are in a link to a file.
const wxString FileLinkCharacters = "-$_.+!*()&,/";

// The values of the page keys, in the order the key table takes them.
struct PageValues
{
    wxString image;
    wxString thumb;
    wxString title;
    wxString description;
    wxString info;
    wxString warning;
    wxString imageFile;
    wxString bytes = UnknownSize;
    wxString kbytes = UnknownSize;
    wxString mbytes = UnknownSize;
};

void SetSizes(PageValues& values, const wxString& path)
{
    wxStructStat st;
    if (path.empty() || wxStat(path, &st) != 0)
        return;
    const long long size = st.st_size;
    values.bytes = wxString::Format("%lld", size);
    values.kbytes = wxString::Format("%.3g", size / 1024.0);
    values.mbytes = wxString::Format("%.3g", size / 1048576.0);
}

// A template that names a set no converter knows (the "=charset=" key itself, say) was read as
// ISO-8859-1; the finished page declares UTF-8, so a template written in UTF-8 is read as such.
wxString TemplateText(const wxString& text, const wxString& charset)
{
    if (charset.empty() || wxCSConv(charset).IsOk())
        return text;
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    const wxString utf8 = Cor_FromUtf8(bytes.data(), bytes.length());
    return utf8.empty() ? text : utf8;
}

// Whether `text` ends with `marker`, letter case aside.
bool EndsWith(const std::wstring& text, const std::wstring& marker)
{
    if (text.length() < marker.length())
        return false;
    const size_t from = text.length() - marker.length();
    for (size_t i = marker.length(); i-- > 0;)
        if (std::towlower(text[from + i]) != std::towlower(marker[i]))
            return false;
    return true;
}

// Every marker comment goes, up to the first "-->" after it, as though each were cut out in turn
// from the start of the text (text a cut joins into a marker is one too); one pass over the text,
// however many markers it holds. A marker with no "-->" after it stays, and so does all after it.
void RemoveMarkerComments(wxString& text)
{
    const std::wstring marker = L"<!--webtemplate";
    if (Cor_IFind(text, marker.c_str(), 0) < 0)
        return;
    const wchar_t* s = text.wc_str();
    const size_t length = text.length();
    std::wstring kept;
    kept.reserve(length);
    for (size_t p = 0; p < length;)
    {
        kept += s[p++];
        if (!EndsWith(kept, marker))
            continue;
        const int close = Cor_IFind(text, L"-->", p);
        if (close < 0)
        {
            kept.append(s + p, length - p);
            break;
        }
        kept.resize(kept.length() - marker.length());
        p = close + 3;
    }
    text = wxString(kept);
}

// Past a carriage return, a line feed, or both, standing at `p`.
size_t PastLineBreak(const wxString& text, size_t p)
{
    if (p < text.length() && text[p] == '\r')
        ++p;
    if (p < text.length() && text[p] == '\n')
        ++p;
    return p;
}

// Just after the body tag and the line break that follows it; -1 when there is no body tag.
int AfterBodyTag(const wxString& text)
{
    const int body = Cor_IFind(text, L"<body", 0);
    const size_t close = body < 0 ? wxString::npos : text.find('>', body);
    return close == wxString::npos ? -1 : static_cast<int>(PastLineBreak(text, close + 1));
}

// Where the one-off block of an update goes: before the end of the head, else before the body
// tag, else at the start of the text after a leading line break.
size_t OneOffPoint(const wxString& text)
{
    int p = Cor_IFind(text, L"</head", 0);
    if (p < 0)
        p = Cor_IFind(text, L"<body", 0);
    return PastLineBreak(text, p < 0 ? 0 : p);
}
}  // namespace

wxString ocExport::ExportHtml(bool sample)
{
    if (!m_PageTemplate)
        return wxString();
    PageValues values;
    wxString oneOff;
    const wxString page = PagePath(nullptr);
    if (sample)
    {
        const bool viewer = CanSetViewerSize();
        const int width = viewer ? GetProfileViewerWidth() : m_Image ? m_Image->m_Width : 400;
        const int height = viewer ? GetProfileViewerHeight() : m_Image ? m_Image->m_Height : 300;
        wxString folder;
        Cor_SplitPath(m_PageTemplate->m_Path, &folder, nullptr, nullptr);
        const wxString source = Cor_RelativePath(page, false, folder + "sample.jpg", false, true);
        values.image = wxString::Format("<img src=\"%s\" width=\"%d\" height=\"%d\">",
                                        UrlEscape(source, FileLinkCharacters), width, height);
        values.title = "Lorem ipsum dolor sit amet";
        values.description = FillerParagraph;
        values.info = "Ut wisi enim ad minim veniam, quis nostrud exerci:<br><a href=\"" + HtmlEscape(app->m_helpUrl) +
                      "\">iusto odio dignissim</a><br>ea<br><a href=\"https://" + HtmlEscape(app->m_webSite) +
                      "/\">" + HtmlEscape(app->m_webSite) + "</a>.";
    }
    else
    {
        values.image = ViewHtml();
        values.thumb = UrlEscape(wxFileName(ThumbnailFilename()).GetFullName(), FileLinkCharacters);
        values.title = HtmlEscape(m_Image->m_NotesTitle);
        values.description = m_Image->m_NotesText;
        values.info = InfoMessage();
        values.warning = WarningMessage();
        oneOff = OneOffHtml();
        // The image waits beside its name until the page is written too.
        SetSizes(values, ocHeldTarget::CurrentOf(m_Path));
    }
    values.imageFile = HtmlEscape(Cor_RelativePath(page, false, m_Path, false, true));
    if (!oneOff.empty())
    {
        const wxString marker = EncodeForComment(TypeName());
        oneOff = "<!--oneoffbegin " + marker + "-->" + oneOff + "<!--oneoffend " + marker + "-->";
    }

    Substitution keys[] = {
        {L"=image=", values.image, wxString()},
        {L"=thumb=", values.thumb, wxString()},
        {L"=title=", values.title, wxString()},
        {L"=description=", values.description, wxString()},
        {L"=info=", values.info, wxString()},
        {L"=warning=", values.warning, wxString()},
        {L"=charset=", "utf-8", wxString()},
        {L"=imagefile=", values.imageFile, wxString()},
        {L"=imageb=", values.bytes, wxString()},
        {L"=imagekb=", values.kbytes, wxString()},
        {L"=imagemb=", values.mbytes, wxString()},
        {nullptr, wxString(), wxString()},
    };

    HtmlSource source;
    if (!ReadPageOrSay(m_Parent, m_PageTemplate->m_Path, source))
        return wxString();
    wxString text = TemplateText(source.TakeText(), source.Charset());
    RemoveMarkerComments(text);
    const int body = AfterBodyTag(text);
    if (body >= 0)
        text.insert(body, oneOff);
    Substitute(&text, keys);
    FillTitles(text, values.title);
    return WriteWebPageOrSay(m_Parent, page, text, false) ? page : wxString();
}

// The page changes in its bytes: what the user wrote around the image code and the one-off block
// stays byte for byte, line ends and bytes its character set lacks included. The code is found
// again in the bytes rewritten, as the page may have changed since the caller's scan (while the
// user was asked, or the image written), and the page is put in place only while it still holds
// them.
wxString ocExport::UpdateHtml(ocFindHtml* findHtml)
{
    wxString oneOff = OneOffHtml();
    const wxString marker = EncodeForComment(TypeName());
    const wxString begin = "<!--oneoffbegin " + marker + "-->";
    const wxString end = "<!--oneoffend " + marker + "-->";
    if (!oneOff.empty())
        oneOff = begin + oneOff + end;

    HtmlSource page;
    if (!ReadPageOrSay(m_Parent, m_HtmlPath, page))
        return wxString();
    const wxString image = findHtml->m_Handler->m_ImageName;
    if (!findHtml->FindImage(page.Text(), image))
        return wxString();
    const ArrayOfFindHtmlPosition& positions = findHtml->m_ImagePositions;
    if (positions.IsEmpty())
    {
        app->MessageBox(m_Parent,
                        Cor_Message(_("%1 was changed while the image was being saved and no longer holds the code "
                                      "of image %2. The page was not updated."),
                                    m_HtmlPath, image),
                        wxOK | wxICON_ERROR, 0);
        return wxString();
    }

    size_t insertion = 0;
    for (size_t i = 0; i < positions.GetCount(); ++i)
        if (positions[i].m_IsCode)
        {
            insertion = i;
            break;
        }
    for (size_t i = 0; i < positions.GetCount(); ++i)
        page.Replace(positions[i].m_Start, positions[i].m_End,
                     i == insertion ? page.InPageLineBreaks(ViewHtml()) : wxString());
    bool applied = page.Apply();

    if (applied && !oneOff.empty())
    {
        const wxString& text = page.Text();
        const int first = Cor_IFind(text, begin.wc_str(), 0);
        const int last = first < 0 ? -1 : Cor_IFind(text, end.wc_str(), first + begin.length());
        // The block goes with the line break the update put after it, so updates do not pile
        // up empty lines.
        if (last >= 0)
        {
            page.Replace(first, PastLineBreak(text, last + end.length()), wxString());
            applied = page.Apply();
        }
        const size_t at = OneOffPoint(page.Text());
        page.Replace(at, at, page.InPageLineBreaks(oneOff + "\n"));
        applied = applied && page.Apply();
    }
    if (!applied)
    {
        app->MessageBox(m_Parent,
                        Cor_Message(_("%1 was not updated: in its character set %2 the image code cannot be replaced "
                                      "without changing the text around it."),
                                    m_HtmlPath, page.Charset()),
                        wxOK | wxICON_ERROR, 0);
        return wxString();
    }
    return RewritePageOrSay(m_Parent, m_HtmlPath, page) ? m_HtmlPath : wxString();
}
