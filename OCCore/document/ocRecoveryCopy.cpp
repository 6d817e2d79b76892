/*
 * Sorts whatever stands at a recovery copy's name into four kinds, and removes copies on the
 * strength of that answer. Each status taken of a name goes through KindOf, so the tests of owner
 * and type are the same for a full path and for a name inside an open folder. Removal opens the
 * folder once through Split, lists it with NamesIn and has RemoveFile look at each name again just
 * before unlinking it. No state is kept between calls, and whoever receives a folder descriptor
 * closes it.
 */
#include "document/ocRecoveryCopy.h"

#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"

#include <wx/log.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kProjectFile[] = "OCP.ocp";

ocRecoveryCopy::Kind KindOf(int status, const struct stat& about)
{
    // Only ENOENT counts as Missing. Any other failure, such as a folder that may not be searched,
    // says nothing about the name being free, so it reads as Foreign.
    if (status != 0)
        return errno == ENOENT ? ocRecoveryCopy::Missing : ocRecoveryCopy::Foreign;
    if (about.st_uid != geteuid())
        return ocRecoveryCopy::Foreign;
    if (S_ISREG(about.st_mode))
        return ocRecoveryCopy::File;
    // A link ends up Foreign here because the callers take the status of the link itself, which is
    // neither a regular file nor a folder.
    return S_ISDIR(about.st_mode) ? ocRecoveryCopy::Folder : ocRecoveryCopy::Foreign;
}

ocRecoveryCopy::Kind KindIn(int folder, const char* name)
{
    struct stat about;
    const int status = fstatat(folder, name, &about, AT_SYMLINK_NOFOLLOW);
    return KindOf(status, about);
}

// A folder of the program's opened by its name, the name not followed; -1 for anything else.
int OpenOwnFolder(int parent, const char* name)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat about;
    if (fd >= 0 && (fstat(fd, &about) != 0 || about.st_uid != geteuid()))
    {
        close(fd);
        return -1;
    }
    return fd;
}

struct Closer
{
    void operator()(DIR* dir) const { closedir(dir); }
};

// The names in the folder `fd` (the descriptor stays the caller's).
std::vector<std::string> NamesIn(int fd)
{
    std::vector<std::string> names;
    // closedir also closes the descriptor its stream was made from, so the stream gets a
    // duplicate.
    const int listed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<DIR, Closer> dir(listed >= 0 ? fdopendir(listed) : nullptr);
    if (!dir)
    {
        // A failed fdopendir does not take the descriptor over, so it is closed here.
        if (listed >= 0)
            close(listed);
        return names;
    }
    while (const dirent* entry = readdir(dir.get()))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    return names;
}

void RemoveFile(int folder, const std::string& name)
{
    if (KindIn(folder, name.c_str()) != ocRecoveryCopy::File)
        return;
    wxLogDebug("%s", name);
    unlinkat(folder, name.c_str(), 0);
}

struct FolderAndName
{
    int folder;
    std::string name;
};

// The folder of `path` opened, and the last part of the path.
FolderAndName Split(const wxString& path)
{
    wxString folder, name, ext;
    Cor_SplitPath(path, &folder, &name, &ext);
    const int fd = open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return {fd, std::string((name + ext).fn_str())};
}
}  // namespace

ocRecoveryCopy::Kind ocRecoveryCopy::At(const wxString& path)
{
    struct stat about;
    const int status = lstat(path.fn_str(), &about);
    return KindOf(status, about);
}

ocRecoveryCopy::Kind ocRecoveryCopy::ProjectIn(const wxString& folder)
{
    // A folder that cannot be opened, even one that does not exist, gives Foreign; Missing means
    // the folder is there without the project file.
    const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Foreign;
    struct stat about;
    const Kind kind = fstat(fd, &about) == 0 && about.st_uid == geteuid() ? KindIn(fd, kProjectFile) : Foreign;
    close(fd);
    return kind;
}

bool ocRecoveryCopy::NamesFree(const wxString& copy)
{
    if (At(copy + ".ocp") != Missing)
        return false;
    const FolderAndName place = Split(copy);
    if (place.folder < 0)
        return false;
    // For the copy "Pano1" the prefix is "Pano1_": "Pano1_2.tif" makes the names taken,
    // "Pano10.ocp" does not.
    const std::string companion = place.name + "_";
    bool free = true;
    for (const std::string& name : NamesIn(place.folder))
        free = free && name.compare(0, companion.size(), companion) != 0;
    close(place.folder);
    return free;
}

void ocRecoveryCopy::Remove(const wxString& path, bool folder)
{
    const FolderAndName place = Split(path);
    if (place.folder < 0)
        return;
    if (folder)
    {
        const int inside = OpenOwnFolder(place.folder, place.name.c_str());
        if (inside >= 0)
        {
            for (const std::string& name : NamesIn(inside))
                if (name[0] != '.' || !ocSafeFile::FreshFileTarget(wxString(name.c_str(), *wxConvFileName)).empty())
                    RemoveFile(inside, name);
            close(inside);
            // A folder that still holds something else stays.
            unlinkat(place.folder, place.name.c_str(), AT_REMOVEDIR);
        }
    }
    else
    {
        // The companions are found by the copy's name as it is: as a listing's pattern its own
        // characters would act as wildcards.
        const std::string companion = place.name.substr(0, place.name.size() - 4) + "_";
        // "Pano1.ocp" less its last four characters gives the prefix "Pano1_". The copy itself
        // goes last, so a removal cut short leaves it at its name.
        for (const std::string& name : NamesIn(place.folder))
            if (name.compare(0, companion.size(), companion) == 0)
                RemoveFile(place.folder, name);
        RemoveFile(place.folder, place.name);
    }
    close(place.folder);
}
