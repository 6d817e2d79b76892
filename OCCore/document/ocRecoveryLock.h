// The mark a running copy of the program keeps on a recovery copy for as long as the copy is in
// its hands: an advisory lock on a file beside the copy. The system lets go of it however the
// process ends, so a copy nobody holds was left by a run that is over. A lock that cannot be taken
// never reads as "nobody holds it".
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

class OCCORE_API ocRecoveryLock
{
public:
    enum Result
    {
        Held,
        InUse,    // another open file, of this process or another, holds it
        Blocked,  // something that is no lock file of the program's (a link, a folder) has its name
        Failed    // no lock can be made or taken there (a write-protected folder, a system without locks)
    };

    ocRecoveryLock() = default;
    ~ocRecoveryLock();
    ocRecoveryLock(ocRecoveryLock&& other) noexcept;
    ocRecoveryLock& operator=(ocRecoveryLock&& other) noexcept;
    ocRecoveryLock(const ocRecoveryLock&) = delete;
    ocRecoveryLock& operator=(const ocRecoveryLock&) = delete;

    // The lock of the copy `copy` (its path without ".ocp"), after letting go of any held before.
    // A lock file this made for a lock it could not take goes again.
    Result Take(const wxString& copy);
    // The lock's file, beside the copy.
    static wxString FileOf(const wxString& copy);
    // `removeFile`: the copy is dealt with, so its lock file goes too, while the name is still the
    // file that was held.
    void Release(bool removeFile);
    // Whether the lock held was taken on a file made for it.
    bool Made() const { return m_made; }

private:
    int m_fd = -1;
    wxString m_path;
    bool m_made = false;
};
