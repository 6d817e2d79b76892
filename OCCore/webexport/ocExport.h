// The exporter interface that the save dialog drives; the JPEG and web-page exporter itself.
// The image-file writers derive from it.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/object.h>

class OCCORE_API ocExport : public wxObject
{
public:
    ocExport() = default;
    ~ocExport() override = default;
};
