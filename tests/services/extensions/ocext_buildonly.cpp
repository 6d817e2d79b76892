// A library that is no extension but names its build for the about box. Like a helper library of
// the core it uses the core, so the core's own symbols are within reach of a look-up in it.
#include "services/CoreGlobals.h"

extern "C" {
__attribute__((visibility("default"))) const char* BuildString =
    "{OcTestComponent.2009.01.06.5.2.00042}";

__attribute__((visibility("default"))) const char* CoreBuild()
{
    return OCCore_BuildString;
}
}
