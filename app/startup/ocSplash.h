// The splash picture shown while the program starts: from the resource folder's "splash.rle"
// when that file holds a sound picture in the run-length format, else the built-in one.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

class wxStaticBitmap;
struct ocRLE;

class ocSplash : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocSplash);

public:
    enum
    {
        ID_SPLASH = 12316
    };

    // Creates the dialog, and shows it when the application has a splash picture.
    explicit ocSplash(wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_SIMPLE) override;
    void CreateControls() override;

    // The picture of a splash file, or the built-in picture when the file is missing, cannot be
    // read, lacks the format's header or describes data outside itself. A loaded picture stays
    // for the life of the program.
    static ocRLE* LoadImage(const wxString& path);
    // The picture built into the program.
    static ocRLE* BuiltInImage();

    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();

    wxStaticBitmap* m_Bitmap;
};
