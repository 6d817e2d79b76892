// The lock of a whole open file or folder, as the open-file-description locks of fcntl take and
// ask for it: held by the open file itself, which the system lets go of however the process ends.
#pragma once

#include <cstring>

#include <fcntl.h>

inline struct flock ocWholeFileLock(short type)
{
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}
