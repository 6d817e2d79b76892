// The file a name stands for before a write replaces it, kept under a second name until the
// write is accepted, and given back when it is not.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

// The file the user's name stands for, through any links, kept under a second name beside it: a
// hard link, so that the original is never moved or copied, or a copy where the file system makes
// no hard links (FAT, exFAT). A previous file that can be kept neither way must not be written over
// at all. The second name goes when this goes.
class OCCORE_API ocPreviousFile
{
public:
    explicit ocPreviousFile(const wxString& path);
    ~ocPreviousFile();
    ocPreviousFile(const ocPreviousFile&) = delete;
    ocPreviousFile& operator=(const ocPreviousFile&) = delete;

    // Whether a write may replace the file: nothing was there, or it is kept.
    bool Safe() const { return !m_existed || !m_kept.empty(); }

    // Undoes a write that replaced the file and then was not accepted.
    void Restore();

    // After a write that was accepted: what a write of the same name that was killed left beside
    // the file, its file written part way and the previous file it kept.
    void RemoveLeftovers() const;

private:
    bool Keep(bool (*make)(const char* from, const char* to));

    wxString m_path;
    bool m_existed = false;
    wxString m_kept;
};
