// An extension built for this core: a plain command and a file-type command.
#include "test_extension.h"

#include "webexport/ocExport.h"
#include "webexport/ocImport.h"

namespace
{
class TestRawExporter : public ocExport
{
};

class TestRawImporter : public ocImport
{
};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) const char* BuildString = "{OcTestGood.2009.01.06.5.2.00001}";
}

OC_EXTENSION_EXPORT bool GetExtensionInfo(int32_t index, ocExtensionInfo* info)
{
    // Indexes 0 and 1 name the two commands; any other index, a negative one too, gives false and
    // leaves the record as it was.
    switch (index)
    {
    case 0:
        return Describe(info, 0, L"5.2", L"Test rotate");
    case 1:
        // A record of another size stops here, so neither handler is allocated and none of the
        // file-type fields below is written into a layout they do not fit.
        if (!Describe(info, ocExtensionKindFileType, L"5.2", L"Test raw"))
            return false;
        info->m_imageText = L"test raw source";
        info->m_exportDescription = L"Test raw image";
        info->m_exportWildcard = L"(*.trw)|*.trw";
        info->m_exporter = new TestRawExporter;
        info->m_importDescription = L"Test raw image";
        info->m_importWildcard = L"(*.trw;*.traw)|*.trw;*.traw";
        info->m_importer = new TestRawImporter;
        return true;
    default:
        return false;
    }
}
