// Help: the choice of help folder and web address, the localised copy of the English help with its
// search index, and opening pages for the user.
#include "services/ocApp.h"
#include "services/ocApp_help.h"

#include "dialogs/ocTip.h"
#include "services/Cor_Format.h"
#include "services/Cor_Html.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/ocBrowser.h"
#include "services/ocSafeFile.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filesys.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool DesktopLauncher(const wxString& address, bool isFile)
{
    if (isFile)
        return wxLaunchDefaultApplication(address);
    if (address.BeforeFirst(':').Lower() != "file")
        return wxLaunchDefaultBrowser(address);
    const wxString handed = ocHelpPageHandOver(address);
    return !handed.empty() && ocOpenInBrowser(handed);
}

ocWebPageLauncher launcher = DesktopLauncher;

const wxString kSeparator = wxString(wxFileName::GetPathSeparator());
const wxString kSearchData = "search_data.js";
const wxString kCatalog = "oculith.mo";

// "$XDG_CACHE_HOME/oculith/help/", else under "~/.cache".
wxString HelpCacheFolder()
{
    wxString cache;
    if (!wxGetEnv("XDG_CACHE_HOME", &cache) || !wxIsAbsolutePath(cache))
        cache = wxGetHomeDir() + "/.cache";
    if (!cache.EndsWith(kSeparator))
        cache += kSeparator;
    return cache + "oculith" + kSeparator + "help" + kSeparator;
}

// The folder exists (made with mode 0700 where missing), is a real folder of this user, and no one
// else may write to it or to the user's "oculith" cache above it.
bool MakePrivateFolder(const wxString& folder)
{
    if (!wxDirExists(folder) && !wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
        return false;
    for (const wxString& path : {folder, HelpCacheFolder() + ".."})
    {
        struct stat st;
        if (lstat(path.fn_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
            (st.st_mode & (S_IWGRP | S_IWOTH)))
            return false;
    }
    return true;
}

// The copy refers to the English help's shared subfolders (such as "images/") one level up: each
// is linked into the cache beside the language folders.
void LinkSharedFolders(const wxString& englishFolder)
{
    wxDir dir(englishFolder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more;
         more = dir.GetNext(&name))
    {
        const std::string target(wxString(englishFolder + name).fn_str());
        const std::string link(wxString(HelpCacheFolder() + name).fn_str());
        char current[4096];
        const ssize_t n = readlink(link.c_str(), current, sizeof current - 1);
        if (n >= 0 && std::string(current, static_cast<size_t>(n)) == target)
            continue;
        if (n >= 0)
            unlink(link.c_str());
        if (symlink(target.c_str(), link.c_str()) != 0)
            continue;  // a real folder of that name stays; the pages then miss their pictures
    }
}

// The file's modification time as the "timestamps" record writes it; empty when it has none.
wxString ModificationTime(const wxString& path)
{
    wxStructStat st;
    if (wxStat(path, &st) != 0)
        return wxString();
    return wxDateTime(st.st_mtime).Format("%Y.%m.%d.%H.%M.%S");
}

// True when the file holds exactly `lines`, each ended by a line feed.
bool HoldsExactly(const wxString& path, const wxString& expected)
{
    wxFile file;
    if (!file.Open(path))
        return false;
    wxString text;
    return file.ReadAll(&text, wxConvUTF8) && text == expected;
}

// A text in a double-quoted JavaScript string of the search index: quotes and backslashes escaped,
// everything outside printable ASCII as "\u" escapes (UTF-16 pairs above the basic plane).
wxString JsText(const wxString& text)
{
    wxString out;
    for (wxUniChar c : text)
    {
        const unsigned long code = c.GetValue();
        if (code == '"' || code == '\\')
            out << '\\' << c;
        else if (code >= 0x20 && code <= 0x7e)
            out << c;
        else if (code > 0xffff)
            out << wxString::Format("\\u%04lx\\u%04lx", 0xd800 + ((code - 0x10000) >> 10),
                                    0xdc00 + ((code - 0x10000) & 0x3ff));
        else
            out << wxString::Format("\\u%04lx", code);
    }
    return out;
}

// Replaces, from the start, each "(" that has a ")" after it, through that ")", by one blank.
void BlankParenthesised(wxString& text)
{
    for (size_t open = text.find('('); open != wxString::npos; open = text.find('(', open + 1))
    {
        const size_t close = text.find(')', open);
        if (close != wxString::npos)
            text.replace(open, close - open + 1, " ");
    }
}

// Replaces each "%" with its number (and a "!d!" after it) by one blank.
void BlankPlaceholders(wxString& text)
{
    for (size_t at = text.find('%'); at != wxString::npos; at = text.find('%', at + 1))
    {
        size_t end = at + 1;
        while (end < text.length() && wxIsdigit(text[end]))
            ++end;
        if (end == at + 1)
            continue;
        if (text.compare(end, 3, "!d!") == 0)
            end += 3;
        text.replace(at, end - at, " ");
    }
}

// Drops arrow ends made of hyphens: "<--" and "-->".
void RemoveArrows(wxString& text)
{
    for (size_t at = text.find('<'); at != wxString::npos; at = text.find('<', at))
    {
        size_t end = at + 1;
        while (end < text.length() && text[end] == '-')
            ++end;
        if (end > at + 1)
            text.erase(at, end - at);
        else
            ++at;
    }
    for (size_t at = text.find("->"); at != wxString::npos; at = text.find("->", at))
    {
        size_t start = at;
        while (start > 0 && text[start - 1] == '-')
            --start;
        text.erase(start, at + 2 - start);
        at = start;
    }
}

// The text a phrase marker is replaced by: the interface term as the current catalog translates it,
// without accelerator, shortcut, placeholders or arrows, made safe as HTML text, then " / ".
wxString PhraseText(const wxString& encoded)
{
    wxString text = Cor_Decode_URL(encoded);
    text.Replace("\\n", "\n");
    text.Replace("\\t", "\t");
    text = wxGetTranslation(text);
    text = text.BeforeFirst('\n').BeforeFirst('\t');
    BlankParenthesised(text);
    BlankPlaceholders(text);
    RemoveArrows(text);
    text.Replace("%%", "%");
    text.Replace("&&", "##");
    text.Replace("&", "");
    text.Replace("##", "&amp;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    text.Replace("\"", "&quot;");
    while (text.Replace("  ", " "))
        ;
    text.Trim(false).Trim(true);
    return text + " / ";
}

void ReplacePhraseMarkers(wxString& text)
{
    static const wxString open = "<!--:", close = ":-->";
    for (size_t at = text.find(open); at != wxString::npos; at = text.find(open, at))
    {
        const size_t end = text.find(close, at + open.length());
        if (end == wxString::npos)
            return;
        const wxString phrase = PhraseText(text.substr(at + open.length(), end - at - open.length()));
        text.replace(at, end + close.length() - at, phrase);
        at += phrase.length();
    }
}

void RemoveSearchExclusions(wxString& text)
{
    static const wxString off = "<!--searcher off-->", on = "<!--searcher on-->";
    for (size_t at = text.find(off); at != wxString::npos; at = text.find(off, at))
    {
        const size_t end = text.find(on, at + off.length());
        if (end == wxString::npos)
            return;
        text.erase(at, end + on.length() - at);
    }
}

void RemoveTags(wxString& text)
{
    for (size_t at = text.find('<'); at != wxString::npos; at = text.find('<', at))
    {
        const size_t end = text.find('>', at);
        if (end == wxString::npos)
            return;
        text.erase(at, end - at + 1);
    }
}

wxString PageTitle(const wxString& text, const wxString& fileName)
{
    const int open = Cor_IFind(text, L"<title>", 0);
    const int close = open < 0 ? -1 : Cor_IFind(text, L"</title>", open + 7);
    if (close < 0)
        return Cor_SafeString(fileName, "^&<>\"", "&");
    return text.substr(open + 7, close - open - 7);
}

// The search index of one run: pages by number, and per word its entries "page.count".
class SearchIndex
{
public:
    SearchIndex() : m_words(100) {}

    void AddPage(wxString text, const wxString& fileName)
    {
        RemoveSearchExclusions(text);
        const size_t page = m_pages.size();
        m_pages.push_back({fileName, PageTitle(text, fileName)});
        RemoveTags(text);
        text = Cor_Decode_Entities(text).Lower();

        std::map<wxString, int> counts;
        wxString word;
        for (size_t i = 0; i <= text.length(); ++i)
        {
            if (i < text.length() && wxIsalpha(text[i]))
                word += text[i];
            else if (!word.empty())
            {
                ++counts[word];
                word.clear();
            }
        }
        for (const auto& [w, count] : counts)
        {
            wxString& entries = m_words[w];
            if (!entries.empty())
                entries += ' ';
            entries << page << '.' << count;
        }
    }

    wxString Script() const
    {
        wxString out = "var compressed=0;\n";
        for (const auto& [name, title] : m_pages)
            out << "g(\"" << JsText(name) << "\",\"" << JsText(title) << "\");\n";
        std::vector<wxString> words;
        for (const auto& entry : m_words)
            words.push_back(entry.first);
        std::sort(words.begin(), words.end());
        for (const wxString& w : words)
            out << "v(\"" << JsText(w) << "\",\"" << m_words.find(w)->second << "\");\n";
        return out;
    }

private:
    std::vector<std::pair<wxString, wxString>> m_pages;
    MapStringToString m_words;
};

const unsigned kRetryStyle = wxICON_EXCLAMATION | wxCANCEL | ocRETRY;

// Asks whether to try writing `path` again; Cancel, the unattended answer, says no.
bool RetryWrite(const wxString& path)
{
    const wxString text = Cor_Message(_("Could not write %1. Is the disk full or write protected?"), path);
    return app->MessageBox(nullptr, text, kRetryStyle, wxID_CANCEL) != wxID_CANCEL;
}

// Each file of the copy is written beside its place and put there whole in one step: another
// running copy of the program may be showing these pages, or writing the same copy, meanwhile.
// Failures are reported by the caller's own message, not by the toolkit's log.
bool WriteWhole(const wxString& path, const void* bytes, size_t size)
{
    wxLogNull quiet;
    ocSafeFile file(path);
    return file.Write(bytes, size) && file.Commit();
}

bool WriteUtf8(const wxString& path, const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return WriteWhole(path, bytes.data(), bytes.length());
}

bool CopyWhole(const wxString& from, const wxString& to)
{
    wxLogNull quiet;
    wxFile in;
    const wxFileOffset size = in.Open(from) ? in.Length() : wxInvalidOffset;
    if (size == wxInvalidOffset)
        return false;
    std::vector<char> bytes(static_cast<size_t>(size));
    return in.Read(bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
           WriteWhole(to, bytes.data(), bytes.size());
}

bool IsTextFile(const wxString& ext)
{
    return ext.IsSameAs(".html", false) || ext.IsSameAs(".shtml", false) ||
           ext.IsSameAs(".js", false);
}

bool IsPage(const wxString& ext)
{
    return ext.IsSameAs(".html", false) || ext.IsSameAs(".shtml", false);
}

enum class Outcome
{
    Done,
    Cancelled
};

// One text file of the English help: read in its declared character set, phrases inserted, links
// pointed at the copy's place, written as UTF-8 and indexed when it is a page.
Outcome LocalizeTextFile(const wxString& input, const wxString& output, const wxString& name,
                         const wxString& ext, const wxString& language, SearchIndex& index)
{
    wxString text, charset;
    Cor_HtmlRefusal why = Cor_HtmlTaken;
    if (!Cor_ReadHtml(input, &text, &charset, ext.IsSameAs(".js", false) ? L"utf-8" : nullptr, &why))
    {
        if (why == Cor_HtmlStopped)
            return Outcome::Cancelled;
        const wxString message = Cor_HtmlRefusalMessage(why, input);
        const unsigned style = wxICON_EXCLAMATION | wxCANCEL | wxOK;
        return app->MessageBox(nullptr, message, style, wxID_CANCEL) == wxID_CANCEL ? Outcome::Cancelled
                                                                                   : Outcome::Done;
    }
    if (!charset.empty())
        text.Replace("charset=" + charset, "charset=utf-8");
    ReplacePhraseMarkers(text);
    text.Replace("/help/", "/" + language + "/help/");
    text.Replace("\"images/", "\"../images/");
    while (!WriteUtf8(output, text))
        if (!RetryWrite(output))
            return Outcome::Cancelled;
    if (IsPage(ext))
        index.AddPage(text, name + ext);
    return Outcome::Done;
}

// Text files are localised, any other file is copied as it is.
Outcome LocalizeFile(const wxString& input, const wxString& targetFolder, const wxString& language,
                     SearchIndex& index)
{
    wxString name, ext;
    Cor_SplitPath(input, nullptr, &name, &ext);
    const wxString output = targetFolder + kSeparator + name + ext;
    if (IsTextFile(ext))
        return LocalizeTextFile(input, output, name, ext, language, index);
    while (!CopyWhole(input, output))
        if (!RetryWrite(output))
            return Outcome::Cancelled;
    return Outcome::Done;
}

Outcome LocalizeFiles(const wxArrayString& files, const wxString& targetFolder,
                      const wxString& language, SearchIndex& index)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (wxFileExists(files[i]) &&
            LocalizeFile(files[i], targetFolder, language, index) == Outcome::Cancelled)
            return Outcome::Cancelled;
        app->UpdateProgress(double(i + 1) / double(files.size()));
    }
    return Outcome::Done;
}

// The part of a name that any file system keeps as it is.
wxString SafeNamePart(const wxString& text)
{
    wxString safe;
    for (wxUniChar c : text)
        safe += (c < 128 && (wxIsalnum(c) || c == '-' || c == '_')) ? c : wxUniChar('_');
    return safe;
}

// A short fingerprint of an address, so that pages of two help folders get pages of their own.
wxString Fingerprint(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < bytes.length(); ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    return wxString::Format("%08x", hash);
}

wxString AttributeText(wxString text)
{
    text.Replace("&", "&amp;");
    text.Replace("\"", "&quot;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    return text;
}
}  // namespace

wxString ocHelpPageHandOver(const wxString& url)
{
    const wxString section = url.AfterFirst('#');
    if (section.empty())
        return url.BeforeFirst('#');
    // Desktops open a file's address at its section only sometimes: "xdg-open" outside a known
    // desktop hands the browser the file's name alone. A page of the user's own that leads on to
    // the section is opened whole by all of them.
    const wxString folder = HelpCacheFolder() + ".." + kSeparator + "sections" + kSeparator;
    if (!MakePrivateFolder(folder))
        return wxString();
    wxString page;
    wxFileName::SplitPath(wxFileSystem::URLToFileName(url.BeforeFirst('#')).GetFullPath(), nullptr, &page, nullptr);
    const wxString path = folder + SafeNamePart(page) + "-" + SafeNamePart(section) + "-" + Fingerprint(url) + ".html";
    const wxString target = AttributeText(url);
    const wxString name = AttributeText(page + "#" + section);
    const wxString text = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">\n<title>" + name +
                          "</title></head>\n<body><p><a href=\"" + target + "\">" + name + "</a></p></body></html>\n";
    wxLogNull quiet;
    ocSafeFile file(path, false);
    const wxScopedCharBuffer bytes = text.utf8_str();
    if (!file.Write(bytes.data(), bytes.length()) || !file.Commit())
        return wxString();
    return wxFileSystem::FileNameToURL(path);
}

wxString ocHelpSearchData(const wxString& folder)
{
    wxArrayString files;
    Cor_GetAllFiles(folder, &files, "*", wxDIR_FILES);
    files.Sort();
    SearchIndex index;
    for (const wxString& path : files)
    {
        wxString name, ext, text, charset;
        Cor_SplitPath(path, nullptr, &name, &ext);
        if (IsPage(ext) && Cor_ReadHtml(path, &text, &charset, nullptr))
            index.AddPage(text, name + ext);
    }
    return index.Script();
}

ocWebPageLauncher ocSetWebPageLauncher(ocWebPageLauncher replacement)
{
    const ocWebPageLauncher previous = launcher;
    launcher = replacement ? replacement : DesktopLauncher;
    return previous;
}

wxString ocLocalHelpFolder(const wxString& language)
{
    if (language.empty() || language.StartsWith(".") ||
        language.find_first_of(wxFileName::GetPathSeparators()) != wxString::npos)
        return wxString();
    return HelpCacheFolder() + language + kSeparator;
}

bool ocIsWebAddress(const wxString& address)
{
    const wxString scheme = address.BeforeFirst(':').Lower();
    return address.Contains(":") && (scheme == "http" || scheme == "https");
}

bool ocApp::IsInstalledHelpPage(const wxString& path) const
{
    // Both as the file system has them: the installed program finds its help through
    // "bin/../share/", a configured folder may be a link, and a link inside the help may lead out.
    const wxString folder = Cor_RealPath(m_helpFolder);
    const wxString page = Cor_RealPath(path);
    return !folder.empty() && wxFileName::FileExists(page) && page.StartsWith(folder + kSeparator);
}

bool ocApp::OpenWebPage(wxString address)
{
    if (ocIsWebAddress(address))
        return launcher(address, false);
    // A page of the installed help is given by its address to be opened at a section, which only
    // the browser does; no other file is opened from an address.
    if (address.BeforeFirst(':').Lower() == "file")
        return IsInstalledHelpPage(wxFileSystem::URLToFileName(address.BeforeFirst('#')).GetFullPath()) &&
               launcher(address, false);
    return wxFileName::FileExists(address) && launcher(address, true);
}

void ocApp::HelpInitialize(wxString language)
{
    const wxString englishFolder = m_resourceFolder + "help" + kSeparator;
    if (language == "en" || language == "en_US")
        language.clear();
    m_helpUrl = m_webSite.empty() ? wxString() : "https://" + m_webSite + "/help/";
    m_helpFolder = GetProfileString("Settings/Help", "help folder", wxString());
    if (!m_helpFolder.empty())
    {
        if (!wxFileName::IsPathSeparator(m_helpFolder.Last()))
            m_helpFolder += kSeparator;
        if (!wxDirExists(m_helpFolder))
            m_helpFolder.clear();
        return;
    }
    const bool englishInstalled = wxFileExists(englishFolder + "index.html");
    if (language.empty())
    {
        m_helpFolder = englishInstalled ? englishFolder : wxString();
        return;
    }

    const wxString catalog = m_resourceFolder + "languages" + kSeparator + language + kSeparator + kCatalog;
    const wxString indexTime = ModificationTime(englishFolder + kSearchData);
    const wxString catalogTime = ModificationTime(catalog);
    const wxString localFolder = ocLocalHelpFolder(language);
    if (indexTime.empty() || catalogTime.empty() || localFolder.empty())
        return;
    const wxString record = kSearchData + " " + indexTime + "\n" + language + kSeparator + kCatalog +
                            " " + catalogTime + "\n";
    if (wxFileExists(localFolder + "index.html") && HoldsExactly(localFolder + "timestamps", record))
    {
        m_helpFolder = localFolder;
        return;
    }
    if (!englishInstalled || !HelpLocalize(englishFolder, language))
        return;
    WriteUtf8(localFolder + "timestamps", record);
    m_helpFolder = localFolder;
}

bool ocApp::HelpLocalize(wxString englishFolder, wxString language)
{
    wxString targetFolder = ocLocalHelpFolder(language);
    if (targetFolder.empty())
        return false;
    while (!MakePrivateFolder(targetFolder))
        if (!RetryWrite(targetFolder))
            return false;
    targetFolder.RemoveLast();
    LinkSharedFolders(englishFolder);

    wxArrayString files;
    Cor_GetAllFiles(englishFolder, &files, "*", wxDIR_FILES);
    ShowProgress(0, _("Inserting ?? phrases into local help files").wc_str(), 0, wxString(), wxString());
    SearchIndex index;
    bool done = LocalizeFiles(files, targetFolder, language, index) == Outcome::Done;
    if (done)
    {
        const wxString path = targetFolder + kSeparator + kSearchData;
        while (!(done = WriteUtf8(path, index.Script())) && RetryWrite(path))
            ;
    }
    HideProgress();
    return done;
}
