// The state of a folder as a writer may change it: every name below it with its type, permission
// bits, link target and a digest of its bytes, and every file outside it that a link in it points
// to, so that a write through a link shows where it landed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace octest
{
struct EntryState
{
    // 'f' file, 'd' folder, 'l' link, 'p' FIFO, 'o' anything else, '-' nothing there (a link's
    // target not made yet).
    char type = '-';
    mode_t mode = 0;
    std::string linkTarget;
    uint64_t digest = 0;
    bool operator==(const EntryState& other) const
    {
        return type == other.type && mode == other.mode && linkTarget == other.linkTarget && digest == other.digest;
    }
};

// By absolute path.
typedef std::map<std::string, EntryState> FolderSnapshot;

// The folder now; every path outside it that `earlier` holds is looked at again, so that a file a
// link pointed to is seen even when the link is gone.
FolderSnapshot SnapshotOf(const std::string& folder, const FolderSnapshot& earlier = {});

// The paths that are not in both or differ, each with what it was and is ("f 0644 …" or "absent").
std::vector<std::string> Differences(const FolderSnapshot& before, const FolderSnapshot& after);
}  // namespace octest
