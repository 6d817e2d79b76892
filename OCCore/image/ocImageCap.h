// A top or bottom cap that a save can add to a panorama; cap type 0 means no cap.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class ocImage;

class OCCORE_API ocImageCap
{
public:
    int m_type = 0;
    wxColour m_colour = *wxWHITE;
    wxString m_fileName;
    ocImage* m_image = nullptr;
};
