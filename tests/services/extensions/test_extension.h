// Shared by the extension libraries that the loader tests build: how an extension built against
// this core exports itself and describes one command.
#pragma once

#include "services/ocExtensionInfo.h"

#define OC_EXTENSION_EXPORT extern "C" __attribute__((visibility("default")))

// Fills the fields every command has; false when the core offers a record of another layout.
inline bool Describe(ocExtensionInfo* info, int32_t kind, const wchar_t* version, const wchar_t* tool)
{
    if (info->m_size != sizeof(ocExtensionInfo))
        return false;
    info->m_interfaceVersion = version;
    info->m_kind = kind;
    info->m_toolName = tool;
    info->m_menuLabel = tool;
    info->m_aboutName = tool;
    info->m_menuPlacement = 0;
    info->m_buildString = "{OcTestExtension.2009.01.06.5.2.00001}";
    return true;
}
