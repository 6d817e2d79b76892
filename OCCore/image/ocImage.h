// The node of the image graph from which every image class derives.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/list.h>
#include <wx/object.h>

class ocImage;
class ocImageCap;
WX_DECLARE_LIST_WITH_DECL(ocImage, ListOfImages, class OCCORE_API);

class OCCORE_API ocImage : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocImage);

public:
    ocImage();
    ~ocImage() override;

    // Deletes every image still alive, the registry and the shared no-cap object.
    static void ApplicationCleanup();

    static ListOfImages* EveryImage;
    static ocImageCap* m_ImageCapNone;
};
