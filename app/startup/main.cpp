#include "startup/ocApplication.h"

wxIMPLEMENT_APP(ocApplication);
