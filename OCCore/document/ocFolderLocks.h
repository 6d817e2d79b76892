// The marks a running copy of the program keeps on the folders where a document keeps files of
// its own (swap files, files of a save under way), for as long as the document holds them: a
// shared lock on each folder, which the system lets go of however the process ends. A save tidies
// up what a killed run left in its folder only while no one else marks it, since the files of a
// copy at work there look just like those of a copy that is gone.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <sys/types.h>

#include <map>
#include <utility>
#include <vector>

class OCCORE_API ocFolderLocks
{
public:
    ocFolderLocks() = default;
    ~ocFolderLocks();
    ocFolderLocks(const ocFolderLocks&) = delete;
    ocFolderLocks& operator=(const ocFolderLocks&) = delete;

    // Marks `folder` as in use; a folder marked already keeps its mark.
    void Hold(const wxString& folder);
    // Whether anyone but these marks (another running copy, or another document) may mark
    // `folder`. True where the system keeps no such locks or the folder cannot be asked: a copy at
    // work there could not be told from one that is gone.
    bool OthersHold(const wxString& folder) const;
    void ReleaseAll();
    // Lets go of every folder but those of `kept`, where the document still keeps files.
    void ReleaseAllBut(const std::vector<wxString>& kept);

private:
    typedef std::pair<dev_t, ino_t> FolderId;
    std::map<FolderId, int> m_held;
};
