/*
 * Records the state of a folder tree and lists what changed between two recordings. SnapshotOf
 * walks the tree and has StateOf read each entry without following links, then goes along each
 * link hop by hop and records the stops outside the folder. Differences compares the texts that
 * Describe makes of both sides, path by path.
 */
#include "support/folder_snapshot.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace octest
{
namespace
{
namespace fs = std::filesystem;

// FNV-1a over the file's bytes; a FIFO or a file that cannot be read is never opened for it.
uint64_t Digest(const std::string& path)
{
    uint64_t hash = 1469598103934665603ull;
    std::ifstream in(path, std::ios::binary);
    char buffer[1 << 16];
    // The last block is usually short: read fails, but gcount is still positive. A file of 70000
    // bytes comes as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
        {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
        if (!in)
            break;
    }
    return hash;
}

EntryState StateOf(const std::string& path)
{
    EntryState state;
    struct stat about;
    if (lstat(path.c_str(), &about) != 0)
        return state;
    state.mode = about.st_mode & 07777;
    // Only a regular file is opened for a digest, as opening a FIFO would wait for a writer.
    if (S_ISREG(about.st_mode))
    {
        state.type = 'f';
        state.digest = Digest(path);
    }
    else if (S_ISDIR(about.st_mode))
        state.type = 'd';
    else if (S_ISLNK(about.st_mode))
    {
        state.type = 'l';
        state.mode = 0;
        state.linkTarget = fs::read_symlink(path).string();
    }
    else
        state.type = S_ISFIFO(about.st_mode) ? 'p' : 'o';
    return state;
}

bool Inside(const std::string& path, const std::string& folder)
{
    // The slash is part of the match, so /tmp/ab is not inside /tmp/a, nor is the folder itself;
    // folder must come without a trailing slash.
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

std::string Describe(const FolderSnapshot& snapshot, const std::string& path)
{
    const auto found = snapshot.find(path);
    // The missing target of a dangling link reads the same as a path not recorded, so going from
    // one to the other is no change.
    if (found == snapshot.end() || found->second.type == '-')
        return "absent";
    const EntryState& s = found->second;
    std::ostringstream text;
    text << s.type << " 0" << std::oct << s.mode << std::dec;
    if (s.type == 'l')
        text << " -> " << s.linkTarget;
    if (s.type == 'f')
        text << " #" << std::hex << s.digest;
    return text.str();
}
}  // namespace

FolderSnapshot SnapshotOf(const std::string& folder, const FolderSnapshot& earlier)
{
    FolderSnapshot snapshot;
    // Paths inside the folder are left to the walk below, so a deleted one is simply missing from
    // the result.
    for (const auto& entry : earlier)
        if (!Inside(entry.first, folder))
            snapshot[entry.first] = StateOf(entry.first);
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string path = entry->path().string();
        snapshot[path] = StateOf(path);
        if (snapshot[path].type != 'l')
            continue;
        // Every link of a chain, and the file at its end, wherever it leads.
        fs::path at = entry->path();
        // The bound ends a chain of links that runs in a circle.
        for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(at)); ++hop)
        {
            const fs::path to = fs::read_symlink(at);
            // A relative target counts from the link's own folder: ../c in /a/b/link gives
            // /a/b/../c, then /a/c.
            at = to.is_absolute() ? to : at.parent_path() / to;
            at = at.lexically_normal();
            if (!Inside(at.string(), folder))
                snapshot[at.string()] = StateOf(at.string());
        }
    }
    return snapshot;
}

std::vector<std::string> Differences(const FolderSnapshot& before, const FolderSnapshot& after)
{
    std::set<std::string> paths;
    for (const FolderSnapshot* side : {&before, &after})
        for (const auto& entry : *side)
            paths.insert(entry.first);
    std::vector<std::string> changed;
    for (const std::string& path : paths)
    {
        const std::string was = Describe(before, path), is = Describe(after, path);
        if (was != is)
            changed.push_back(path + ": " + was + " => " + is);
    }
    return changed;
}
}  // namespace octest
