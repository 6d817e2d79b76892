// Thumbnail index pages: a new index page made from an index template, the settings comment of
// an existing one rewritten, and the entry of each exported image added to it.
#include "webexport/ocExport.h"

#include "image/ocImage.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/HtmlSource.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/WebText.h"
#include "webexport/ocFindHtml.h"

#include <wx/filename.h>

namespace
{
const wchar_t HeaderMarker[] = L"<!--thumbtemplate";
const wchar_t CodeMarker[] = L"<!--thumbcode ";
const wxString ThumbnailsDiv = "thumbnails";
// The characters that stay as they are in the links of index entries.
const wxString EntryLinkCharacters = "-$_.+!*()&,/";

struct PathParts
{
    wxString folder;
    wxString stem;
    wxString extension;  // without its dot
};

// The extension follows the last dot of the name; a name whose only dot is its first character
// has none.
PathParts Split(const wxString& path)
{
    PathParts parts;
    const size_t sep = path.find_last_of(wxFileName::GetPathSeparators());
    if (sep != wxString::npos)
        parts.folder = path.substr(0, sep + 1);
    const wxString name = sep == wxString::npos ? path : path.substr(sep + 1);
    const size_t dot = name.rfind('.');
    if (dot == wxString::npos || dot == 0)
        parts.stem = name;
    else
    {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
    }
    return parts;
}

wxString NameOf(const wxString& path)
{
    const PathParts parts = Split(path);
    return parts.extension.empty() ? parts.stem : parts.stem + "." + parts.extension;
}

bool IsPageName(const wxString& path)
{
    const wxString extension = Split(path).extension;
    return extension.IsSameAs("html", false) || extension.IsSameAs("htm", false);
}

// The name a file of the template takes beside the new page: files named after the template
// are named after the page, and pages among them take its extension. A picture or style sheet
// keeps its own, or a web server would no longer hand it out as what it is.
wxString ConvertName(const wxString& filePath, const wxString& templateName, const wxString& newPagePath,
                     bool renameAfterPage)
{
    const PathParts file = Split(filePath);
    const PathParts page = Split(newPagePath);
    wxString stem = file.stem;
    wxString extension = file.extension;
    if (renameAfterPage)
    {
        stem = page.stem + (file.stem.length() > templateName.length() ? file.stem.substr(templateName.length())
                                                                          : wxString());
        if (IsPageName(filePath) || file.extension.empty())
            extension = page.extension;
    }
    return page.folder + stem + (extension.empty() ? wxString() : "." + extension);
}

// A name as a quoted value of the settings comment, read back exactly by the template reader
// and unable to end the comment.
wxString CommentValue(const wxString& name)
{
    wxString value;
    for (wxUniChar c : name)
    {
        if (c == '\\' || c == '"' || c == '%' || c == '>')
            value += '\\';
        value += c;
    }
    return value;
}

// The settings comment of an index page; `helperName` gives the name each helper is listed by.
template <typename NameFor>
wxString IndexHeader(const ExportTemplateInfo& info, NameFor helperName)
{
    wxString header = wxString::Format("<!--thumbtemplate\n    width=%d\n    height=%d\n", info.m_Width, info.m_Height);
    const char* method = info.m_Method == ThumbMethodFitWidthAndCrop ? "scale to fit width and crop"
                         : info.m_Method == ThumbMethodFit         ? "scale to fit"
                                                                    : "scale to fit height and crop";
    header += wxString::Format("    method=\"%s\"\n", method);
    header += wxString::Format("    insert=\"%s\"\n", info.m_Insert == ThumbInsertFirst ? "insert newest thumbnail first"
                                                                                       : "insert newest thumbnail last");
    for (size_t i = 0; i < info.m_Files.GetCount(); ++i)
        if (!info.m_Files[i].m_Template)
            header += "    file=\"" + CommentValue(helperName(info.m_Files[i])) + "\"\n";
    return header + "-->";
}

// Where the page's settings comment stands, [start, end); false when it has none.
bool FindHeader(const wxString& text, size_t& start, size_t& end)
{
    const int first = Cor_IFind(text, HeaderMarker, 0);
    const int last = first < 0 ? -1 : Cor_IFind(text, L"-->", first);
    if (last < 0)
        return false;
    start = first;
    end = last + 3;
    return true;
}

// Puts `header` in place of the page's settings comment; false when it has none.
bool ReplaceHeader(wxString& text, const wxString& header)
{
    size_t start, end;
    if (!FindHeader(text, start, end))
        return false;
    text.replace(start, end - start, header);
    return true;
}

// Moves the content of the thumbnail block into the thumbnail code comment, where entries are
// made from.
void MoveThumbnailCode(wxString& text)
{
    ocFindHtml finder;
    finder.FindThumb(text, wxString(), wxString(), ThumbnailsDiv);
    if (finder.m_DivPositions.IsEmpty())
        return;
    const FindHtmlPosition& block = finder.m_DivPositions[0];
    const wxString code = text.Mid(block.m_Start, block.m_End - block.m_Start);
    text.erase(block.m_Start, block.m_End - block.m_Start);
    int at = Cor_IFind(text, L"</head", 0);
    if (at < 0)
        at = Cor_IFind(text, L"<body", 0);
    text.insert(at < 0 ? 0 : at, CodeMarker + EncodeForComment(code) + "-->\n");
}

// One page of the template as a page of the new index.
wxString IndexPageText(wxString text, const ExportTemplateInfo& info, const wxString& pagePath)
{
    const wxString pageName = NameOf(pagePath);
    const wxString title = HtmlEscape(info.m_Title);
    MoveThumbnailCode(text);
    text = LineFeedsOnly(text);
    ReplaceHeader(text, IndexHeader(info, [&](const ExportFileInfo& helper) {
                      return ConvertName(NameOf(helper.m_Path), info.m_Name, pageName, false);
                  }));
    FillTitles(text, title);
    text.Replace("=indextitle=", title);
    const wxString linkCharacters = "-$_.+!*()&,/:;=?#";
    for (size_t i = 0; i < info.m_Files.GetCount(); ++i)
    {
        const ExportFileInfo& file = info.m_Files[i];
        const wxString oldName = NameOf(file.m_Path);
        const wxString newName = ConvertName(oldName, info.m_Name, pageName, file.m_Template);
        text.Replace("\"" + UrlEscape(oldName, linkCharacters) + "\"", "\"" + UrlEscape(newName, linkCharacters) + "\"");
    }
    return text;
}
}  // namespace

bool ocExport::ThumbIndexCreate(wxString pagePath, const ExportTemplateInfo& templateInfo)
{
    for (size_t i = 0; i < templateInfo.m_Files.GetCount(); ++i)
    {
        const ExportFileInfo& file = templateInfo.m_Files[i];
        const wxString destination = ConvertName(file.m_Path, templateInfo.m_Name, pagePath, file.m_Template);
        if (!file.m_Html)
        {
            CopyWebFile(file.m_Path, destination, false);
            continue;
        }
        wxString text;
        if (Cor_ReadHtml(file.m_Path, &text, nullptr, nullptr) &&
            !WriteWebPageOrSay(nullptr, destination, IndexPageText(text, templateInfo, pagePath), false))
            return false;
    }
    return true;
}

void ocExport::ThumbIndexChange(wxString, const ExportTemplateInfo& templateInfo)
{
    const wxString header =
        IndexHeader(templateInfo, [](const ExportFileInfo& helper) { return NameOf(helper.m_Path); });
    for (size_t i = 0; i < templateInfo.m_Files.GetCount(); ++i)
    {
        const ExportFileInfo& file = templateInfo.m_Files[i];
        HtmlSource page;
        size_t start, end;
        if (!file.m_Html || page.Read(file.m_Path) != Cor_HtmlTaken || !FindHeader(page.Text(), start, end))
            continue;
        page.Replace(start, end, page.InPageLineBreaks(header));
        page.Apply();
        RewritePageOrSay(nullptr, file.m_Path, page);
    }
}

wxString ocExport::ExportIndex(bool sample)
{
    const ArrayOfExportFileInfo& files = m_IndexTemplate->m_Files;
    if (files.IsEmpty())
        return wxString();

    const wxString base = files[0].m_Path;
    const auto address = [&](const wxString& target) {
        return UrlEscape(Cor_RelativePath(base, false, target, false, true), EntryLinkCharacters);
    };
    const wxString thumb = address(sample ? m_Folder + m_Name + ".jpg" : ThumbnailFilename());
    const wxString page = sample ? thumb : address(m_HtmlFile);
    const wxString title = HtmlEscape(sample ? m_IndexTemplate->m_Title : m_Image->m_NotesTitle);
    const wxString source = "src=\"" + thumb + "\"";
    const wxString width = wxString::Format("width=\"%d\"", m_ThumbWidth);
    const wxString height = wxString::Format("height=\"%d\"", m_ThumbHeight);
    Substitution entryKeys[] = {
        {L"=thumb=", thumb, wxString()},
        {L"=page=", page, wxString()},
        {L"=title=", title, wxString()},
        {L"=description=", sample ? wxString(FillerParagraph) : m_Image->m_NotesText, wxString()},
        {L"width=\"", width, source},
        {L"height=\"", height, source},
        {L"alt=\"", "alt=\"" + title + "\"", source},
        {nullptr, wxString(), wxString()},
    };
    Substitution sizeKeys[] = {
        {L"width=\"", width, source},
        {L"height=\"", height, source},
        {nullptr, wxString(), wxString()},
    };

    wxString result;
    for (size_t i = 0; i < files.GetCount(); ++i)
    {
        const wxString path = files[i].m_Path;
        if (!files[i].m_Html)
            continue;
        // An index the user stopped reading is left as it is.
        HtmlSource index;
        const Cor_HtmlRefusal read = index.Read(path);
        if (read == Cor_HtmlStopped)
            return wxString();
        if (read != Cor_HtmlTaken)
            continue;
        ocFindHtml finder;
        if (!finder.FindThumb(index.Text(), thumb, page, ThumbnailsDiv))
            return wxString();
        if (Cor_IFind(index.Text(), HeaderMarker, 0) >= 0)
            result = path;

        bool changed = false;
        for (size_t k = 0; k < finder.m_ThumbPositions.GetCount(); ++k)
        {
            const FindHtmlPosition& p = finder.m_ThumbPositions[k];
            const wxString element = index.Text().Mid(p.m_Start, p.m_End - p.m_Start);
            wxString sized = element;
            Substitute(&sized, sizeKeys);
            if (sized != element)
            {
                index.Replace(p.m_Start, p.m_End, sized);
                changed = true;
            }
        }
        index.Apply();

        const int code = Cor_IFind(index.Text(), CodeMarker, 0);
        const int codeStart = code < 0 ? -1 : code + static_cast<int>(wxStrlen(CodeMarker));
        const int codeEnd = code < 0 ? -1 : Cor_IFind(index.Text(), L"-->", codeStart);
        if (finder.m_LinkPositions.IsEmpty() && !finder.m_DivPositions.IsEmpty() && codeEnd >= 0)
        {
            wxString entry = Cor_Decode_URL(index.Text().Mid(codeStart, codeEnd - codeStart));
            Substitute(&entry, entryKeys);
            // The size updates may have moved the block: find it again in the text as it is now.
            if (changed && !finder.FindThumb(index.Text(), wxString(), wxString(), ThumbnailsDiv))
                return wxString();
            const FindHtmlPosition& block = finder.m_DivPositions[0];
            const size_t at = m_IndexTemplate->m_Insert == ThumbInsertFirst ? block.m_Start : block.m_End;
            index.Replace(at, at, index.InPageLineBreaks(entry));
            index.Apply();
            changed = true;
        }
        // An index that could not be brought up to date is not named as written.
        if (changed && !RewritePageOrSay(m_Parent, path, index))
            return wxString();
    }
    return result;
}
