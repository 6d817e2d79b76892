// ZIP packages of a project: the project stream first, named after the package, then the pixel files
// of the packed images under their bare names. A package is written beside its target and put in
// place once complete; it is unpacked only into a fresh private folder, and only when every entry is
// a plain file whose name stays inside that folder.
#include "document/ocPanoramaDoc.h"

#include "dialogs/ocTip.h"
#include "document/ocProjectFile.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Format.h"
#include "services/Cor_Libraries.h"
#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"
#include "services/Cor_Text.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unzip.h>

namespace
{
constexpr size_t kCopyBuffer = 1048576;
const wxString kUnpackStem = "_oc_archive";
// The flag of an entry whose name is UTF-8, and the host system of Unix file attributes.
constexpr unsigned kUtf8Name = 0x800;
constexpr unsigned kUnixHost = 3;

// One entry of a package as its directory describes it.
struct Entry
{
    wxString name;  // as stored, separators included
    bool folder = false;
    bool link = false;
    unsigned long long size = 0;  // unpacked, as the directory declares it
};

// The folder packages are unpacked in, with a trailing separator.
wxString UnpackBase()
{
    wxString base = ocImageWriters::TempFolder();
    if (!base.empty() && !wxFileName::IsPathSeparator(base.Last()))
        base += wxFileName::GetPathSeparator();
    return base;
}

// Bytes free to this user on the file system of `folder`; the most a number holds when unknown.
unsigned long long FreeSpace(const wxString& folder)
{
    struct statvfs fs;
    if (folder.empty() || statvfs(folder.fn_str(), &fs) != 0)
        return ULLONG_MAX;
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

bool IsSeparator(wxUniChar c)
{
    return c == '/' || c == '\\';
}

// An entry that would land outside the unpack folder, or that is not a plain file.
bool Unsafe(const Entry& e)
{
    if (e.link || e.name.empty() || IsSeparator(e.name[0]) || (e.name.length() > 1 && e.name[1] == ':'))
        return true;
    size_t start = 0;
    for (size_t i = 0; i <= e.name.length(); ++i)
        if (i == e.name.length() || IsSeparator(e.name[i]))
        {
            const wxString part = e.name.substr(start, i - start);
            if (part == ".." || (i == e.name.length() && (part.empty() || part == ".")))
                return true;
            start = i + 1;
        }
    return false;
}

bool HasFolderPart(const wxString& name)
{
    for (wxUniChar c : name)
        if (IsSeparator(c))
            return true;
    return false;
}

wxString BareName(const wxString& name)
{
    size_t i = name.length();
    while (i > 0 && !IsSeparator(name[i - 1]))
        --i;
    return name.substr(i);
}

// Reads the package's directory; false when the file is no ZIP archive that the reader accepts.
bool ReadDirectory(void* zip, std::vector<Entry>& entries)
{
    for (int status = Cor_unzGoToFirstFile(zip); status == UNZ_OK; status = Cor_unzGoToNextFile(zip))
    {
        unz_file_info info;
        if (Cor_unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // The directory gives name lengths in 16 bits.
        if (info.size_filename > 0xFFFF)
            return false;
        std::string raw(info.size_filename, '\0');
        if (Cor_unzGetCurrentFileInfo(zip, &info, raw.data(), static_cast<unsigned long>(raw.size()), nullptr, 0,
                                      nullptr, 0) != UNZ_OK)
            return false;
        Entry e;
        e.name = info.flag & kUtf8Name ? Cor_FromUtf8(raw.data(), raw.size())
                                       : wxString(raw.data(), wxConvLocal, raw.size());
        if (e.name.empty() && !raw.empty())
            e.name = wxString(raw.data(), wxConvISO8859_1, raw.size());
        e.folder = !e.name.empty() && IsSeparator(e.name.Last());
        e.link = (info.version >> 8) == kUnixHost && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
        e.size = info.uncompressed_size;
        entries.push_back(e);
    }
    return true;
}

// Creates a new file in the private unpack folder; a name there already is never followed.
int CreateUnpacked(const wxString& path)
{
    return open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

wxString CreateFailureText(const wxString& path)
{
    return Cor_Message(_("Could not create temporary file %1. Is the disk full or write protected?"), path);
}

bool WriteAll(int fd, const char* data, size_t bytes)
{
    while (bytes > 0)
    {
        const ssize_t n = write(fd, data, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Writing a package

bool ocPanoramaDoc::WritePackage(const wxString& file)
{
    ocSafeFile target(file);
    if (!target.IsOpen())
        return false;
    ocSafeFileOutputStream out(target);
    bool written = true;
    {
        wxZipOutputStream zip(out, -1, wxConvLocal);
        wxString name;
        Cor_SplitPath(file, nullptr, &name, nullptr);
        if (zip.PutNextEntry(name + ".ocp", wxDateTime::Now(), wxInvalidOffset))
        {
            written = WritePackagedProject(zip, file);
            zip.CloseEntry();
        }
        std::vector<char> buffer(kCopyBuffer);
        app->ShowProgress(0.0, Cor_Message(_("Packing image files into %1"), file).wc_str(), 0, wxString(),
                          wxString());
        const size_t count = m_AllImages.GetCount();
        size_t done = 0;
        std::set<wxString> packed;
        for (ocImage* image : m_AllImages)
        {
            written = PackImageFile(zip, image, buffer, packed) && written;
            if (image->m_Thumbnail)
                written = PackImageFile(zip, image->m_Thumbnail, buffer, packed) && written;
            app->UpdateProgress(static_cast<double>(++done) / count);
        }
        app->HideProgress();
        written = zip.Close() && written;
    }
    if (!written || !out.IsOk() || !target.Commit())
        app->MessageBox(Cor_Message(_("The project could not be saved to %1."), file), wxOK | wxICON_ERROR, 0);
    // A package is a copy: the document keeps its own name and state.
    return false;
}

bool ocPanoramaDoc::WritePackagedProject(wxOutputStream& zip, const wxString& file)
{
    const bool savingArchive = m_SavingArchive;
    const bool writingPackage = m_WritingPackage;
    m_SavingArchive = m_WritingPackage = true;
    bool written = true;
    try
    {
        ocProjectFile project(zip);
        project.m_FileName = file;
        Serialize(project);
    }
    catch (const ocException&)
    {
        written = false;
    }
    m_SavingArchive = savingArchive;
    m_WritingPackage = writingPackage;
    return written;
}

// Copies one image's pixel file into the package under its packed name; false when the file
// cannot be read whole, since the package would lack the image. A file made only for the package
// goes afterwards; an imported image's file is the user's and stays, whatever its name. A file that
// several images are bound to is packed once (`packed`: the names packed so far).
bool ocPanoramaDoc::PackImageFile(wxZipOutputStream& zip, ocImage* image, std::vector<char>& buffer,
                                  std::set<wxString>& packed)
{
    if (image->m_PackageName.empty())
        return true;
    if (!packed.insert(image->m_PackageName).second)
    {
        image->m_PackageName.clear();
        return true;
    }
    bool written = false;
    {
        wxLogNull quiet;
        wxFileInputStream in(Cor_OpenRegularFile(image->m_FileName));
        if (in.IsOk() && zip.PutNextEntry(wxFileName(image->m_PackageName).GetFullName(), wxDateTime::Now(),
                                          wxInvalidOffset))
        {
            written = true;
            while (written)
            {
                const size_t n = in.Read(buffer.data(), buffer.size()).LastRead();
                if (n == 0)
                    break;
                written = zip.Write(buffer.data(), n).LastWrite() == n;
            }
            written = zip.CloseEntry() && written && in.GetLastError() == wxSTREAM_EOF;
        }
    }
    if (ocImage::DeleteCoreFile(image->m_FileName))
        image->m_FileName.clear();
    image->m_PackageName.clear();
    return written;
}

// ---------------------------------------------------------------------------------------------------
// Unpacking a package

ocPanoramaDoc::Unpacked ocPanoramaDoc::UnpackPackage(const wxString& file, wxString& project)
{
    void* zip = Cor_unzOpen(file.wc_str());
    if (!zip)
        return Unpacked::NotOpened;
    std::vector<Entry> entries;
    const bool readable = ReadDirectory(zip, entries);
    Cor_unzClose(zip);

    std::vector<Entry> kept;
    unsigned long long unpacked = 0;
    int projects = 0;
    bool subfolders = false, unsafe = !readable;
    std::set<wxString> names;
    for (const Entry& e : entries)
    {
        if (e.folder)
            continue;
        kept.push_back(e);
        unpacked += e.size;
        const wxString bare = BareName(e.name);
        subfolders = subfolders || HasFolderPart(e.name);
        unsafe = unsafe || Unsafe(e) || !names.insert(bare).second;
        wxString ext;
        Cor_SplitPath(bare, nullptr, nullptr, &ext);
        if (ext.IsSameAs(".ocp", false))
        {
            ++projects;
            project = bare;
        }
    }

    wxString refusal;
    if (!readable)
        refusal = _("%1 is damaged and cannot be unpacked.");
    else if (projects == 0)
        refusal = _("%1 does not contain any project files.");
    else if (projects > 1)
        refusal = _("%1 contains multiple project files.\n\nYou must manually unpack the ZIP archive and then open "
                    "one of the project files directly.");
    else if (unsafe)
        refusal = _("%1 cannot be unpacked safely: it holds links, names that lead outside the folder it is unpacked "
                    "into, or several files of one name.");
    else if (subfolders)
        refusal = _("%1 contains subdirectories.\n\nYou must manually unpack the ZIP archive and then open the "
                    "project file directly.");
    if (!refusal.empty())
    {
        app->MessageBox(Cor_Message(refusal, file), wxOK | wxICON_EXCLAMATION, 0);
        return Unpacked::Failed;
    }
    // What a package says it unpacks to is checked before a byte is written: a small package can
    // declare gigabytes.
    const wxString base = UnpackBase();
    const unsigned long long free = FreeSpace(base);
    if (unpacked > free)
    {
        app->MessageBox(Cor_Message(_("%1 cannot be unpacked: its files need %2, and the temporary folder %3 has only "
                                      "%4 free."),
                                    file, Cor_ByteSize(unpacked), base, Cor_ByteSize(free)),
                        wxOK | wxICON_EXCLAMATION, 0);
        return Unpacked::Failed;
    }

    if (!MakeUnpackFolder() || !UnpackEntries(file))
    {
        DeleteUnpackedFiles();
        return Unpacked::Failed;
    }
    project = m_UnpackFolder + project;
    return Unpacked::Done;
}

// A fresh folder that only this user can enter, in the core's private temporary folder.
bool ocPanoramaDoc::MakeUnpackFolder()
{
    const wxString base = UnpackBase();
    for (;;)
    {
        std::string pattern = std::string((base + kUnpackStem).fn_str()) + "XXXXXX";
        if (!base.empty() && mkdtemp(&pattern[0]))
        {
            m_UnpackFolder = wxString(pattern.c_str(), *wxConvFileName) + wxFileName::GetPathSeparator();
            return true;
        }
        if (!AskRetryCreate(base + kUnpackStem))
            return false;
    }
}

bool ocPanoramaDoc::AskRetryCreate(const wxString& path)
{
    return app->MessageBox(CreateFailureText(path), ocRETRY | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL) == wxID_OK;
}

bool ocPanoramaDoc::UnpackEntries(const wxString& file)
{
    void* zip = Cor_unzOpen(file.wc_str());
    if (!zip)
        return false;
    std::vector<char> buffer(kCopyBuffer);
    std::vector<Entry> entries;
    EntryResult result = ReadDirectory(zip, entries) ? EntryResult::Unpacked : EntryResult::Damaged;
    size_t kept = 0, done = 0;
    for (const Entry& e : entries)
        kept += e.folder ? 0 : 1;
    app->ShowProgress(0.0, Cor_Message(_("Unpacking %1 into temporary folder %2"), file, m_UnpackFolder).wc_str(), 2,
                      _("unpacking"), wxString());
    int status = Cor_unzGoToFirstFile(zip);
    for (size_t i = 0; result == EntryResult::Unpacked && status == UNZ_OK && i < entries.size();
         ++i, status = Cor_unzGoToNextFile(zip))
    {
        if (entries[i].folder)
            continue;
        result = UnpackEntry(zip, m_UnpackFolder + BareName(entries[i].name), buffer);
        app->UpdateProgress(static_cast<double>(++done) / kept);
        if (result == EntryResult::Unpacked && app->Progress() != ProgressCannotCancel)
            result = EntryResult::Cancelled;
    }
    app->HideProgress();
    Cor_unzClose(zip);
    if (result == EntryResult::Damaged)
        app->MessageBox(Cor_Message(_("%1 is damaged and cannot be unpacked."), file), wxOK | wxICON_EXCLAMATION, 0);
    return result == EntryResult::Unpacked;
}

ocPanoramaDoc::EntryResult ocPanoramaDoc::UnpackEntry(void* zip, const wxString& target, std::vector<char>& buffer)
{
    int fd;
    while ((fd = CreateUnpacked(target)) < 0)
        if (!AskRetryCreate(target))
            return EntryResult::Cancelled;
    m_UnpackedFiles.Add(target);
    EntryResult result = EntryResult::Unpacked;
    if (Cor_unzOpenCurrentFile(zip) == UNZ_OK)
    {
        int n;
        while ((n = Cor_unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            if (!WriteAll(fd, buffer.data(), static_cast<size_t>(n)))
                break;
        // Bad data or a wrong checksum spoil the package; a write that stopped short is the disk's.
        const int closed = Cor_unzCloseCurrentFile(zip);
        if (n > 0)
        {
            app->MessageBox(CreateFailureText(target), wxOK | wxICON_EXCLAMATION, 0);
            result = EntryResult::Cancelled;
        }
        else if (n < 0 || closed != UNZ_OK)
            result = EntryResult::Damaged;
    }
    if (close(fd) != 0 && result == EntryResult::Unpacked)
        result = EntryResult::Cancelled;
    return result;
}
