// What an extension library says of one command it offers. The on-disk original was a packed
// 32-bit record; here each field has its natural width, and the loader checks m_size and
// m_interfaceVersion before it trusts anything else.
#pragma once

#include "services/ocCoreApi.h"

#include <cstdint>

class ocExport;
class ocImport;
class wxClassInfo;
class wxUpdateUIEvent;
class ocImage;

struct OCCORE_API ocExtensionInfo
{
    uint32_t m_size;                    // sizeof(ocExtensionInfo) as the extension was built
    const wchar_t* m_interfaceVersion;  // must equal the core's version
    int32_t m_kind;
    int32_t m_commandId;                // given by the core, from 3000 on
    const wchar_t* m_toolName;
    const wchar_t* m_imageText;
    const wchar_t* m_aboutName;
    int32_t m_menuPlacement;
    bool (*m_update)(wxUpdateUIEvent& event, ocImage* current, void* thumbSelection);
    const wchar_t* m_menuLabel;
    const wchar_t* m_menuHelp;
    wxClassInfo* m_imageClass;
    wxClassInfo* m_dialogClass;
    bool m_hasSettings;
    const wchar_t* m_exportDescription;
    const wchar_t* m_exportWildcard;
    ocExport* m_exporter;               // owned by the core once accepted
    const wchar_t* m_importDescription;
    const wchar_t* m_importWildcard;
    ocImport* m_importer;               // owned by the core once accepted
    const wchar_t* m_dialogTitle;
    const char* m_buildString;          // ISO-8859-1
};
