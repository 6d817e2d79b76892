// Thrown (by value) to abandon a project load, a cut-short project file or an operation the user refused.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

enum ocExceptionType : int
{
    ocExceptionAbandon = 0,
    ocExceptionImageRecord = 2,
};

class OCCORE_API ocException
{
public:
    explicit ocException(ocExceptionType kind) : m_kind(kind) {}

    ocExceptionType m_kind;
    wxString m_message;
};
