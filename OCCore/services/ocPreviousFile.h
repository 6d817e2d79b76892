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
    // The second name begins with `keptBeside`, the file's own path when empty: a file whose
    // previous version goes to a name of its own (KeepAs) is kept beside that name. Without
    // `throughLinks` a link at `path` is kept as the link, for names of the program's own making.
    explicit ocPreviousFile(const wxString& path, const wxString& keptBeside = wxString(), bool throughLinks = true);
    ~ocPreviousFile();
    ocPreviousFile(const ocPreviousFile&) = delete;
    ocPreviousFile& operator=(const ocPreviousFile&) = delete;

    // Whether a write may replace the file: nothing was there, or it is kept.
    bool Safe() const { return !m_existed || !m_kept.empty(); }
    // The second name the previous file is kept under; empty when there was none.
    const wxString& Kept() const { return m_kept; }

    // Undoes a write that replaced the file and then was not accepted.
    void Restore();

    // After a write that was accepted: the previous file takes `name`, in place of whatever had
    // it. True when nothing was there before or the previous file now has that name.
    bool KeepAs(const wxString& name);

    // After a write that was accepted: what a write of the same name that was killed left beside
    // the file, its file written part way and the previous file it kept beside itself.
    void RemoveLeftovers() const;
    // The same for the file at `path`, with no write of it under way.
    static void RemoveLeftoversOf(const wxString& path);

private:
    static void RemoveLeftovers(const wxString& path, const wxString& keptBeside, const wxString& kept);
    bool Keep(bool (*make)(const char* from, const char* to));

    wxString m_path;
    wxString m_keptBeside;
    bool m_existed = false;
    wxString m_kept;
};
