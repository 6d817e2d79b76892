// The files around an export: those it would overwrite, those another program holds locked, and
// helper files that a page needs beside the image.
#include "webexport/ocExport.h"

#include "dialogs/ocFileDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "webexport/WebText.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// The paths of the files an export to the exporter's current path writes, in listing order.
wxArrayString FilesWritten(ocExport& e, bool defaultPage, bool thumbnail, const wxString& htmlPath)
{
    // Both callers set m_Image, m_Path and the split name before they come here, since the names
    // are asked of the exporter itself.
    wxArrayString files;
    files.Add(e.ImageFilename());
    files.Add(e.OtherFilename());
    if (thumbnail)
        files.Add(e.ThumbnailFilename());
    if (defaultPage)
        files.Add(e.HtmlDefaultFilename());
    files.Add(htmlPath);
    return files;
}

// Gives one path per line, each ended by a line feed, so an empty result means that no file
// qualified. Empty names are skipped before the test sees them.
template <typename Test>
wxString ListFiles(const wxArrayString& files, Test qualifies)
{
    wxString list;
    for (const wxString& file : files)
        if (!file.empty() && qualifies(file))
            list += file + "\n";
    return list;
}
}  // namespace

// Lends the image and path to the exporter so that the file names can be formed, then takes both
// back. The folder, name and extension stay as split from the path. The unnamed flag has no effect
// here.
wxString ocExport::ExistingFiles(ocImage* image, wxString path, bool defaultPage, bool, bool thumbnail,
                                 wxString htmlPath)
{
    m_Image = image;
    m_Path = path;
    Cor_SplitPath(path, &m_Folder, &m_Name, &m_Extension);
    const wxString list = ListFiles(FilesWritten(*this, defaultPage, thumbnail, htmlPath),
                                    [](const wxString& file) { return wxFileName::FileExists(file); });
    m_Image = nullptr;
    m_Path.clear();
    return list;
}

// Works like ExistingFiles, but lists the files that IsSharedFile finds locked. With preview set
// it first tries to make a browser release them, and only if at least one is locked.
wxString ocExport::SharedFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                               wxString htmlPath)
{
    m_Image = image;
    m_Path = path;
    Cor_SplitPath(path, &m_Folder, &m_Name, &m_Extension);
    const wxArrayString files = FilesWritten(*this, defaultPage, thumbnail, htmlPath);
    if (preview && !ListFiles(files, IsSharedFile).empty())
    {
        // A browser showing the old page lets go of its files once it shows another page.
        app->OpenWebPage(app->m_resourceFolder + "preview.html");
        // The image may be null or have no document; then there is no window to raise, and the
        // second test follows without a wait.
        wxWindow* window = image && image->m_Document ? image->m_Document->GetDocumentWindow() : nullptr;
        if (window)
        {
            // Gives the browser a second to load the other page, then brings the document window
            // back in front of it.
            wxMilliSleep(1000);
            window->Raise();
        }
    }
    // Tested afresh, because locks found above may be gone by now.
    const wxString list = ListFiles(files, IsSharedFile);
    m_Image = nullptr;
    m_Path.clear();
    return list;
}

// Tries to take an exclusive lock without waiting. These locks are advisory, so only programs that
// lock with flock themselves are noticed. A file that cannot be opened for writing, such as a
// missing one, counts as not shared.
bool ocExport::IsSharedFile(wxString path)
{
    // Never created, never followed into a FIFO's wait for a reader.
    const int fd = open(path.fn_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool shared = false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        flock(fd, LOCK_UN);
    else
        shared = errno == EWOULDBLOCK;
    close(fd);
    return shared;
}

// An existing file gives an empty string, so the results of several checks can simply be joined
// into one list.
wxString ocExport::CheckSourceFile(wxString label, wxString path)
{
    return wxFileName::FileExists(path) ? wxString() : path + " (" + label + ")\n";
}

bool ocExport::CopyFile(wxString source, wxString label, bool ask, bool overwrite)
{
    wxString folder, stem, extension;
    Cor_SplitPath(source, &folder, &stem, &extension);
    const wxString name = stem + extension;
    // Fixed before the loop: if the user picks b.gif in place of a missing a.jpg, its content is
    // still written as a.jpg, the name asked for.
    const wxString destination = m_Folder + name;
    const wxString unavailable = Cor_Message(_("Some %1 functions may be unavailable."), TypeName());
    for (;;)
    {
        // Returns false without a message, so false does not always mean that the user was told of
        // a failure.
        if (!overwrite && wxFileName::FileExists(destination))
            return false;
        if (wxFileName::FileExists(source))
        {
            if (CopyWebFile(source, destination, overwrite))
                return true;
            app->MessageBox(m_Parent, Cor_Message(_("Could not write %1 (%2)."), name, label) + "\n\n" + unavailable,
                            wxOK | wxICON_ERROR, 0);
            return false;
        }
        const wxString missing = Cor_Message(_("Cannot find %1 (%2)."), name, label);
        if (!ask)
        {
            app->MessageBox(m_Parent, missing + "\n\n" + unavailable, wxOK | wxICON_ERROR, 0);
            return false;
        }
        app->MessageBox(m_Parent, missing, wxOK | wxICON_ERROR, 0);
        if (!app->IsInteractive())
            return false;  // nobody to choose another file: a cancelled choice
        const wxString wildcard = _("All supported formats") + "|*.jpg;*.gif|" + _("JPEG") + " (*.jpg)|*.jpg|" +
                                  _("GIF") + " (*.gif)|*.gif|" + _("All files") + " (*.*)|*.*";
        ocFileDialog chooser(m_Parent, Cor_String(_("Alternate file for %1 (%2)"), name, label), folder, name, wildcard,
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK)
            return false;
        // The next round tests the chosen file like the first one, while the messages keep the
        // original name.
        source = chooser.GetPath();
    }
}
