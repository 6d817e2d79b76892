// Help: the topic of a help id comes from the help topic maps ("*.hm") in the resource folder,
// and opens from the installed help or, without it, from the web help, at the topic's section.
#include "startup/ocApplication.h"

#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp_help.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include <cstdio>

namespace
{
const wxString kStartPage = "help.html";

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

// An installed page at its section: a browser opens a page at a section only from an address.
wxString InstalledPage(const wxString& page, const wxString& section)
{
    return section.empty() ? page : wxFileSystem::FileNameToURL(page) + "#" + section;
}

// The topic of one map line when its number is `id`; empty otherwise.
wxString TopicOfLine(wxString line, int id)
{
    line.Trim(true).Trim(false);
    size_t blank = 0;
    while (blank < line.length() && !IsBlank(line[blank]))
        ++blank;
    if (blank == line.length())
        return wxString();
    wxString rest = line.substr(blank);
    rest.Trim(false);
    int number = 0;
    if (std::sscanf(rest.utf8_str(), "%d", &number) != 1 || number != id)
        return wxString();
    return line.substr(0, blank);
}
}  // namespace

wxString ocApplication::HelpTopic(int id) const
{
    wxArrayString maps;
    Cor_GetAllFiles(m_resourceFolder, &maps, "*.hm", wxDIR_FILES);
    // The listing order decides between maps that name one id twice, so it is made the same on
    // every file system.
    maps.Sort();
    wxString topic;
    for (const wxString& path : maps)
    {
        wxTextFile map;
        wxLogNull quiet;
        if (!map.Open(path, wxConvUTF8))
            continue;
        for (size_t i = 0; i < map.GetLineCount(); ++i)
        {
            const wxString found = TopicOfLine(map[i], id);
            if (!found.empty())
                topic = found;
        }
    }
    return topic;
}

void ocApplication::Help(int id)
{
    const wxString topic = HelpTopic(id);
    wxLogDebug("Help %d %s", id, topic);
    if (!topic.empty())
    {
        wxString address;
        if (!m_helpFolder.empty())
            address = InstalledPage(m_helpFolder + topic.BeforeFirst('#'), topic.AfterFirst('#'));
        else
        {
            wxString page = topic == kStartPage ? topic : "help.html?p=" + topic;
            page.Replace("#", "&a=");
            address = m_helpUrl + page;
        }
        if (!address.empty())
        {
            wxLogDebug("--> %s\n", address);
            if (OpenWebPage(address))
                return;
        }
    }
    const wxString start = (m_helpFolder.empty() ? m_helpUrl : m_helpFolder) + kStartPage;
    wxLogDebug("--> %s\n", start);
    wxLogDebug("No help for %d %s\n", id, start);
    if (OpenWebPage(start))
        return;
    // A page that is there but was not shown means the desktop started no browser for it.
    if (ocIsWebAddress(start) || wxFileName::FileExists(start))
        MessageBox(Cor_Message(_("No web browser could be started to show the help page %1."), start),
                   wxOK | wxICON_ERROR, 0);
    else
        MessageBox(Cor_Message(_("No help file found -- visit %1 for an updated help file."), m_webSite),
                   wxOK | wxICON_ERROR, 0);
}
