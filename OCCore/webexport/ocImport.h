// The importer base: an HTML parser that turns a page into something the document can take.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/object.h>

class OCCORE_API ocImport : public wxObject
{
public:
    ocImport() = default;
    ~ocImport() override = default;
};
