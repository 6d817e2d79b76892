// One level of the progress stack, and the stack itself (newest level first).
#pragma once

#include "services/ocCoreApi.h"

#include <wx/list.h>
#include <wx/string.h>

// How an operation may be stopped by the user.
typedef int ProgressOption;
enum
{
    ProgressCannotCancel = 0,
    ProgressInterrupt = 1,
    ProgressCancel = 2,
};

struct ProgressState
{
    int m_position = 0;
    wxString m_text;
};

WX_DECLARE_LIST_WITH_DECL(ProgressState, ListOfProgressState, class OCCORE_API);
