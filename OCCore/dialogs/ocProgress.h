// The modeless progress dialog driven by the application's progress stack.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class OCCORE_API ocProgress : public ocLocalizedDialog
{
public:
    using ocLocalizedDialog::ocLocalizedDialog;
};
