// One file operation of a project save that waits until the whole project record is written.
#pragma once

#include <wx/string.h>

#include <vector>

class ocImage;

struct SerializeCompletion
{
    // What happens to the files once the record is complete.
    enum Kind
    {
        Rename = 0,    // the project's own file moves to the new name
        Replace = 1,   // a new file replaces the project's old one, which is removed
        KeepOrAdd = 2, // the file stays, or a new one (written under its name + "$") is put in place
    };

    ocImage* m_Image = nullptr;
    int m_Kind = KeepOrAdd;
    wxString m_OldName;
    wxString m_NewName;
    int m_Rotation = 0;
    // The new file has its final name: it was put there by this save.
    bool m_Placed = false;
    // The staged file still stands under its staged name too, until the new project is in place.
    bool m_StagedKept = false;
    // The file holds the image's pixels, which the image may give back once the save is complete.
    bool m_HoldsPixels = false;
    // The completion of an earlier image of the save whose file this image shares: the images
    // were bound to one file, which the save stores once. -1 for an image of its own file.
    int m_SharesWith = -1;

    // Whether the save makes a file of the new name: written or copied under that name + "$", or
    // the project's own file under a new name.
    bool MakesNewFile() const
    {
        return m_SharesWith < 0 &&
               (m_Kind == Rename || m_Kind == Replace || (!m_NewName.empty() && m_NewName != m_OldName));
    }
};

typedef std::vector<SerializeCompletion> ArrayOfSerializeCompletion;
