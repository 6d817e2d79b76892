#include "startup/ocSplash.h"

#include "startup/ocApplication.h"
#include "startup/ocPaintNow.h"

#include "dialogs/ocBitmap.h"
#include "dialogs/ocRLE.h"
#include "splash_mac_rle.h"

#include <wx/file.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <cstring>
#include <vector>

wxIMPLEMENT_CLASS(ocSplash, ocLocalizedDialog);

namespace
{
const char kMagic[] = "ocRLE\n";
const size_t kMagicSize = 6;
// The picture record follows the magic and two unread bytes.
const size_t kRecordOffset = 8;
// A splash picture is a screenful at most; anything larger is not read.
const wxFileOffset kMaximumFileSize = 64 * 1024 * 1024;
// How long the picture may take to come to the screen; a busy window manager past it leaves it to
// come later.
const int kPaintMilliseconds = 2000;

// The bytes of the loaded file and its record, kept while the program runs.
struct LoadedSplash
{
    std::vector<unsigned char> bytes;
    ocRLE record;
};

LoadedSplash& Loaded()
{
    static LoadedSplash loaded;
    return loaded;
}

ocRLE* SplashImage()
{
    ocApplication* application = ocApplication::Get();
    return application ? application->m_SplashImage : nullptr;
}
}  // namespace

ocSplash::ocSplash(wxWindow* parent) : ocLocalizedDialog(ID_SPLASH), m_Bitmap(nullptr)
{
    Create(parent, ID_SPLASH, wxString());
}

bool ocSplash::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                      long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    if (SplashImage())
    {
        Show();
        Refresh();
        Update();
        // Shown, the dialog is painted only once the window manager has mapped it, which the
        // start-up's wait would hold back: the picture would stand black for its three seconds.
        ocPaintNow(this, kPaintMilliseconds);
    }
    return true;
}

void ocSplash::CreateControls()
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_Bitmap = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap);
    sizer->Add(m_Bitmap, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    if (ocRLE* picture = SplashImage())
        m_Bitmap->SetBitmap(picture->ConvertToBitmap(*wxWHITE, 255));
}

ocRLE* ocSplash::BuiltInImage()
{
    return &splash_mac_rle;
}

ocRLE* ocSplash::LoadImage(const wxString& path)
{
    wxLogNull quiet;
    wxFile file;
    if (!wxFile::Exists(path) || !file.Open(path))
        return BuiltInImage();
    const wxFileOffset length = file.Length();
    if (length < static_cast<wxFileOffset>(kRecordOffset) || length > kMaximumFileSize)
        return BuiltInImage();
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
        return BuiltInImage();
    ocRLE record;
    if (!ocRLE::FromFileData(bytes.data(), bytes.size(), kRecordOffset, record))
        return BuiltInImage();
    // The record points into the bytes: both move into storage that outlives every window (the
    // buffer itself does not move).
    LoadedSplash& loaded = Loaded();
    loaded.bytes.swap(bytes);
    loaded.record = record;
    return &loaded.record;
}

wxBitmap ocSplash::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon ocSplash::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool ocSplash::ShowToolTips()
{
    return true;
}
