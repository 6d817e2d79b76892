// The wizard's built-in pictures (see ocWizBitmaps.cpp).
#pragma once

#include <wx/bitmap.h>

// A learn page icon by its file-like name ("learn_bitmaps/misalign.xpm"); the null bitmap for
// any other name. The learn page's use of it also keeps the named registrations in the program.
wxBitmap ocWizLearnPicture(const wxString& name);
