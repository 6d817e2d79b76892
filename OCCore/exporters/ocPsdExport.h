// The layered Photoshop exporter.
#pragma once

#include "exporters/ocSectionExport.h"

class OCCORE_API ocPsdExport : public ocLayerSectionExport
{
    wxDECLARE_DYNAMIC_CLASS(ocPsdExport);

public:
    ocPsdExport();

    wxString TypeName() override;
};
