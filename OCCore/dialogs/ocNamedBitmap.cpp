#include "dialogs/ocNamedBitmap.h"

void ocNamedBitmap::Cleanup()
{
}
