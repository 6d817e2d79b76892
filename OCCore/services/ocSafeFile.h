// A file written under a fresh name beside its target that replaces the target only once it is
// complete, so a failed or abandoned save leaves the previous file as it was.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/stream.h>
#include <wx/string.h>

#include <cstdio>
#include <memory>
#include <string>

class OCCORE_API ocSafeFile
{
public:
    // Creates the fresh file exclusively (a symbolic link is never followed) beside the file the
    // target names, through any symbolic links, with that file's permission bits, or mode 0666
    // less the umask when there is none; IsOpen tells whether that succeeded. A target that is
    // one of the program's own files (IsOwnFileName) is never reached through a link: it is made
    // anew, exclusively, and written under its own name, which whatever was there gives up in the
    // same step. Without `throughLinks` a link at the target's name is never followed either: the
    // complete file replaces the link, for files whose names are the program's own in a folder
    // others may write to.
    explicit ocSafeFile(const wxString& target, bool throughLinks = true);
    ~ocSafeFile();
    ocSafeFile(const ocSafeFile&) = delete;
    ocSafeFile& operator=(const ocSafeFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor for libraries that take one; a library that closes what it is given gets
    // a duplicate (DuplicateDescriptor).
    int Descriptor() const { return m_fd; }
    int DuplicateDescriptor() const;
    // A buffered stream on the descriptor, made on first use.
    FILE* Stream();
    bool Write(const void* data, size_t bytes);
    // Checks every write, the flush to the disk and the close and keeps the complete file beside
    // the target for Commit; false, the fresh file removed, when any of them failed.
    bool Close();
    // Closes as Close does, renames the file over the target and puts the folder's new entry on
    // the disk; anything short of the rename removes the fresh file and leaves the target as it was.
    // The program's own file is complete under its name once closed.
    bool Commit();
    // The fresh file the write goes to until Commit; empty once committed or discarded.
    wxString FreshName() const { return wxString(m_temp.c_str(), *wxConvFileName); }
    // The file rewrites what the target held when it was read, `bytes`: Commit replaces the target
    // (or, for a held target, Place does) only while it holds exactly those bytes. A target that
    // another program changed or replaced meanwhile, even at the last moment, stays as it left it,
    // and Commit fails with Changed() true.
    void ReplaceOnlyHolding(std::string bytes);
    bool Changed() const { return m_changed; }

    // The program's own staging and scratch files carry a mark at the end of their names: "$" for
    // a file staged under its final name or a swap file, "#" for a temporary file of a package.
    // Only the file the user named is followed through links.
    static bool IsOwnFileName(const wxString& path);
    // The file a save of `path` replaces: a symbolic link there, or a chain of them, stands for the
    // file it points to, which is what the user means to change.
    static wxString FileBehind(const wxString& path);
    // The name of the target whose fresh file `name` (a name without folder) is, as a write cut
    // short leaves it: "." + the target's name + "." + six hexadecimal digits + ".part"; empty
    // for any other name.
    static wxString FreshFileTarget(const wxString& name);
    // Whether `name` is a fresh file of the target named `target` (both names without folder).
    static bool IsFreshFileOf(const wxString& name, const wxString& target);
    // `name` as the program's names beside it carry it, so that with `extra` bytes added they keep
    // within the longest name a folder holds: as it is when it fits, else cut at a character and
    // followed by "~" and eight hexadecimal digits of the whole name.
    static wxString NameWithin(const wxString& name, size_t extra);
    // What the user is told of a file at `path` that could not be written: that its folder does
    // not exist, when it does not, else that the disk may be full or write protected.
    static wxString NotWritten(const wxString& path);

private:
    void OpenOwnFile();
    void Discard();
    bool Replace();

    wxString m_target;
    bool m_own;
    std::string m_temp;
    int m_fd = -1;
    FILE* m_stream = nullptr;
    bool m_failed = false;
    std::unique_ptr<const std::string> m_expected;
    bool m_changed = false;
};

// A wxWidgets output stream into an ocSafeFile: what the stream classes (data, ZIP) write goes
// into the fresh file, and the target is replaced only by the file's Commit, which refuses a file
// any write of the stream failed for.
class OCCORE_API ocSafeFileOutputStream : public wxOutputStream
{
public:
    explicit ocSafeFileOutputStream(ocSafeFile& file) : m_file(file) {}
    bool IsOk() const override { return wxOutputStream::IsOk() && m_file.IsOpen(); }
    // Bytes written so far.
    wxFileOffset Written() const { return m_written; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysTell() const override { return m_written; }

private:
    ocSafeFile& m_file;
    wxFileOffset m_written = 0;
};

// Gives the file `from` the name `to` only when nothing of that name exists; an existing file,
// folder or link there is never replaced. False when `to` was not made, `from` then unchanged.
OCCORE_API bool ocRenameExclusive(const wxString& from, const wxString& to);

// A target whose writes wait to be accepted: while this lives, each file a write of the target
// completes (Commit) stays under its fresh name beside it, in place of the one before, and only
// Place puts the last one over the target. What is not placed goes with this; what a run killed
// meanwhile leaves is a fresh file, which the next accepted write of that name takes away. Files
// that stand together (an image and its page) are held together and placed one after the other.
class OCCORE_API ocHeldTarget
{
public:
    explicit ocHeldTarget(const wxString& target);
    ~ocHeldTarget();
    ocHeldTarget(const ocHeldTarget&) = delete;
    ocHeldTarget& operator=(const ocHeldTarget&) = delete;

    // The file the last completed write is in: the held one, or the target when none was held.
    wxString Current() const;
    // The same for whatever target `path` names: `path` itself when it is not held.
    static wxString CurrentOf(const wxString& path);
    static bool Holds(const wxString& path);
    // Puts the held file over the target; true when nothing was held or it is now in place. A
    // held file that rewrites what the target held is put there only while the target still holds
    // that; otherwise the target stays as it is, and Changed() tells.
    bool Place();
    bool Changed() const { return m_changed; }
    const wxString& Target() const { return m_target; }

private:
    friend class ocSafeFile;
    bool Take(const std::string& fresh, std::unique_ptr<const std::string> expected);

    wxString m_target;
    std::string m_held;
    std::unique_ptr<const std::string> m_expected;
    bool m_changed = false;
};
