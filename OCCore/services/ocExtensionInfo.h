// What an extension library says of one command it offers. An extension exports, with C linkage,
//     bool GetExtensionInfo(int32_t index, ocExtensionInfo* info);
// which fills the record for command `index` and returns false past its last command, and may
// export `const char* BuildString`, its build string in braces.
//
// The original record was a packed 32-bit block; here each field has its natural width. Before
// each call the core clears the record and sets m_size to the room it offers; the extension
// writes a record only when that room equals sizeof(ocExtensionInfo) as it was built, and sets
// m_size to that size. The core accepts a record only when m_size is its own sizeof and
// m_interfaceVersion equals the core's version; m_size and m_interfaceVersion stay the first two
// fields in every version so that a mismatch can be reported.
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
    int32_t m_kind;                     // negative: always disabled; 3 also adds file types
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
    ocExport* m_exporter;               // made with new; owned by the core once accepted
    const wchar_t* m_importDescription;
    const wchar_t* m_importWildcard;
    ocImport* m_importer;               // made with new; owned by the core once accepted
    const wchar_t* m_dialogTitle;
    const char* m_buildString;          // ISO-8859-1
};

// The extension record kind that adds an export and an import file type.
constexpr int32_t ocExtensionKindFileType = 3;
// The command id of the first accepted record.
constexpr int32_t ocExtensionFirstCommandId = 3000;

extern "C" typedef bool (*ocGetExtensionInfoFunction)(int32_t index, ocExtensionInfo* info);
