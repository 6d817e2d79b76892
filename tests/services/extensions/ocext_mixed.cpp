// An extension whose second command was built for an older core.
#include "test_extension.h"

OC_EXTENSION_EXPORT bool GetExtensionInfo(int32_t index, ocExtensionInfo* info)
{
    switch (index)
    {
    case 0:
        return Describe(info, 1, L"5.2", L"Test warp");
    case 1:
        return Describe(info, 0, L"5.1", L"Old stitcher");
    case 2:
        return Describe(info, 2, L"5.2", L"Test blend");
    default:
        return false;
    }
}
