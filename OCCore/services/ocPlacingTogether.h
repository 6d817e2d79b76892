// Files that stand together (the numbered files of a set, an image and its page) put in place one
// after the other. Before the first is placed, a note of what is about to change is written into
// the running copy's scratch folder, and it goes once all are placed. A run killed among them
// leaves its note, and the next start or export of any copy puts every file back as it was, from
// the previous file kept beside it, or tells the user which it could not put back; a run killed
// after its last change is completed instead.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

class OCCORE_API ocPlacingTogether
{
public:
    ocPlacingTogether() = default;
    // The note goes: the files are placed, or were put back as they were.
    ~ocPlacingTogether();
    ocPlacingTogether(const ocPlacingTogether&) = delete;
    ocPlacingTogether& operator=(const ocPlacingTogether&) = delete;

    // `target` is to be replaced by the complete file `fresh`, or removed when `fresh` is empty;
    // its previous file is kept as `kept`, empty when there was none, and goes to `keptTo` (a
    // backup) once all are placed, or nowhere when that is empty.
    void Add(const wxString& target, const wxString& fresh, const wxString& kept,
             const wxString& keptTo = wxString());
    // Writes the note, complete on the disk. Where no note can be written (the temporary folder
    // gone), the files are placed without one, as they were before notes were kept.
    void Begin();
    // Every file is placed, or was put back as it was: the note goes. Called before the previous
    // files kept beside them go, which the note names.
    void Done();

    // Undoes what the notes in the folder `folder` (of a run that is gone) say was under way, and
    // takes away what it was writing beside its files.
    static void PutBack(const wxString& folder);

private:
    // The targets and the previous files kept beside them.
    std::vector<std::pair<wxString, wxString>> m_kept;
    // What the note says, one file after the other.
    std::string m_record;
    wxString m_note;
};
