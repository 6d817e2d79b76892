// An extension built against another version of the interface, whose record has another layout.
// It keeps the two leading fields every version shares and writes nothing else.
#include <cstdint>

namespace
{
struct OldExtensionInfo
{
    uint32_t m_size;
    const wchar_t* m_interfaceVersion;
    int32_t m_kind;
    const wchar_t* m_toolName;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) bool GetExtensionInfo(int32_t index,
                                                                         OldExtensionInfo* info)
{
    if (index > 0)
        return false;
    info->m_size = sizeof(OldExtensionInfo);
    info->m_interfaceVersion = L"4.0";
    return true;
}
