// What a document tells its views when it changed, passed as the hint of UpdateAllViews. Views
// treat a null hint as "everything may have changed".
#pragma once

#include "image/ocImage.h"
#include "services/ocCoreApi.h"

#include <wx/object.h>

enum PanoramaHint
{
    PanoramaHintLayout = 0,      // lay everything out again
    PanoramaHintUnused = 1,
    PanoramaHintImage = 2,       // one image changed: added to a list, (un)highlighted, edited
    PanoramaHintList = 3,        // one list changed
    PanoramaHintColorPreview = 4 // the colour or exposure preview changed
};

// Built on the stack for one UpdateAllViews call; it owns nothing.
class OCCORE_API ocHint : public wxObject
{
public:
    explicit ocHint(PanoramaHint hint, ocImage* image = nullptr) : m_Hint(hint), m_Image(image), m_List(nullptr) {}
    ocHint(PanoramaHint hint, ListOfImages* list) : m_Hint(hint), m_Image(nullptr), m_List(list) {}

    PanoramaHint m_Hint;
    ocImage* m_Image;
    ListOfImages* m_List;
};
