// The files an export makes beside the files it replaces while it is under way: the fresh files
// it writes and the previous files it keeps. Each is named in a note in the running copy's scratch
// folder before it is made and again once it is (or is gone), so that the next start or export
// after a kill removes exactly these, found without following links: never a file of another
// running copy, whose scratch folder is held, nor one the user made. A kept previous file whose
// file is gone is put back in its place.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <set>
#include <string>
#include <vector>

class OCCORE_API ocFilesUnderWay
{
public:
    // Notes, while this lives, the files made beside each of `targets` (empty ones are left out).
    explicit ocFilesUnderWay(const std::vector<wxString>& targets);
    // The note goes: every file it names was placed or removed by the write.
    ~ocFilesUnderWay();
    ocFilesUnderWay(const ocFilesUnderWay&) = delete;
    ocFilesUnderWay& operator=(const ocFilesUnderWay&) = delete;

    // What the file makers tell, for the target `target` (as they name it): the file `path` beside
    // it, a fresh file or a previous file kept, is about to be made; it was made (`made`) or not;
    // it is gone. Nothing is noted for a target no note is kept for.
    enum Role
    {
        Fresh,
        Kept,
        // A kept previous file whose target now holds what the write made: it only goes.
        Leftover
    };
    static void Making(const wxString& target, const wxString& path, Role role);
    static void Made(const wxString& target, const wxString& path, Role role, bool made);
    static void Gone(const wxString& target, const wxString& path);

    // Of a run that is gone, with its notes in `folder`: removes the files they name that are still
    // the ones it made, or puts a kept previous file back where its file is gone. The previous files
    // in `handled` were dealt with already.
    static void TidyAfter(const wxString& folder, const std::set<std::string>& handled);

private:
    void Note(char state, Role role, const std::string& path, const std::string& target) const;
    static ocFilesUnderWay* For(const wxString& target);

    std::vector<wxString> m_targets;
    std::string m_note;
    int m_fd = -1;
};
