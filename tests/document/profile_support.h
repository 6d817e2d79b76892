// A new document always starts from the stored new-project profile; tests that want it absent,
// unless they store one themselves, hold this guard.
#pragma once

#include "document/ocPanoramaDoc.h"

#include <wx/config.h>

namespace octest
{
struct NoNewProjectProfile
{
    NoNewProjectProfile() { wxConfigBase::Get()->DeleteGroup(ocPanoramaDoc::NewProjectProfile); }
    ~NoNewProjectProfile() { wxConfigBase::Get()->DeleteGroup(ocPanoramaDoc::NewProjectProfile); }
};

} // namespace octest
