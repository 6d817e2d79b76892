// The program's message catalogs, checked whole before the toolkit builds its tables from them.
#include "services/Cor_Catalog.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

namespace
{
const uint32_t kMagic = 0x950412de;
const uint32_t kSwappedMagic = 0xde120495;
const size_t kHeaderBytes = 28;
const size_t kEntryBytes = 8;
// Far beyond the largest translation of the program's texts; a file past it is no catalog of ours.
const wxFileOffset kLargestCatalog = 64 << 20;
// Many times the longest plural formula of any language, which is under two hundred characters.
const size_t kLongestPluralFormula = 1024;

std::set<wxString>& Damaged()
{
    static std::set<wxString> damaged;
    return damaged;
}

class CatalogReader
{
public:
    CatalogReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    bool IsWhole()
    {
        if (m_size < kHeaderBytes)
            return false;
        const uint32_t magic = Word(0);
        if (magic != kMagic && magic != kSwappedMagic)
            return false;
        m_swapped = magic == kSwappedMagic;
        // Only the first two major revisions of the format exist.
        if ((Word(4) >> 16) > 1)
            return false;
        // The toolkit reads the first entry of each table, the catalog's own header, even when
        // the catalog says it has none.
        const uint64_t count = std::max<uint64_t>(Word(8), 1);
        return TableIsWhole(Word(12), count) && TableIsWhole(Word(16), count) && PluralFormulaFits();
    }

private:
    uint32_t Word(uint64_t at) const
    {
        const unsigned char* p = m_data + at;
        const uint32_t little = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        const uint32_t big = p[3] | p[2] << 8 | p[1] << 16 | static_cast<uint32_t>(p[0]) << 24;
        // The magic word tells the byte order the file was written in.
        return m_swapped ? big : little;
    }

    bool TableIsWhole(uint64_t offset, uint64_t count) const
    {
        if (offset > m_size || count > (m_size - offset) / kEntryBytes)
            return false;
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint64_t entry = offset + i * kEntryBytes;
            const uint64_t length = Word(entry), start = Word(entry + 4);
            // Room for the string and the zero byte that ends it.
            if (start >= m_size || length >= m_size - start || m_data[start + length] != 0)
                return false;
        }
        return true;
    }

    // The toolkit reads the plural formula of the header (the translation of the empty text, the
    // first entry) by descending into every bracket and operator: one nested past any language's
    // would run it past the end of its stack.
    bool PluralFormulaFits() const
    {
        const char* const original = Text(Word(12));
        if (*original != '\0')
            return true;
        const char* formula = std::strstr(Text(Word(16)), "Plural-Forms:");
        if (!formula)
            return true;
        const char* const end = std::strchr(formula, '\n');
        return !end || static_cast<size_t>(end - formula) <= kLongestPluralFormula;
    }

    // The text the table entry at `entry` names, whole within the data and ended by its zero byte.
    const char* Text(uint64_t entry) const { return reinterpret_cast<const char*>(m_data + Word(entry + 4)); }

    const unsigned char* m_data;
    uint64_t m_size;
    bool m_swapped = false;
};

bool ReadWhole(const wxString& path, std::vector<unsigned char>* data)
{
    wxLogNull quiet;  // the caller tells of a catalog it cannot use
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    const wxFileOffset length = file.Length();
    if (length < 0 || length > kLargestCatalog)
        return false;
    data->resize(static_cast<size_t>(length));
    return file.Read(data->data(), data->size()) == data->size();
}

// The toolkit's own search, with the program's catalogs checked first: in the program's folder,
// "<language>/LC_MESSAGES" and then "<language>", as the toolkit looks there before anywhere else.
class CheckedCatalogLoader : public wxFileTranslationsLoader
{
public:
    explicit CheckedCatalogLoader(const wxString& folder) : m_folder(folder) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        for (const wxString& sub : {lang + "/LC_MESSAGES", lang})
        {
            const wxString path = m_folder + "/" + sub + "/" + domain + ".mo";
            if (wxFileName::FileExists(path))
                return Checked(path, domain);
        }
        return wxFileTranslationsLoader::LoadCatalog(domain, lang);
    }

private:
    static wxMsgCatalog* Checked(const wxString& path, const wxString& domain)
    {
        std::vector<unsigned char> data;
        if (!ReadWhole(path, &data) || !Cor_IsWholeCatalog(data.data(), data.size()))
        {
            Damaged().insert(path);
            return nullptr;
        }
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(reinterpret_cast<const char*>(data.data()), data.size()), domain);
    }

    const wxString m_folder;
};
}  // namespace

bool Cor_IsWholeCatalog(const unsigned char* data, size_t size)
{
    return CatalogReader(data, size).IsWhole();
}

void Cor_CheckCatalogs(const wxString& folder)
{
    if (wxTranslations* translations = wxTranslations::Get())
        translations->SetLoader(new CheckedCatalogLoader(folder));
}

std::vector<wxString> Cor_TakeDamagedCatalogs()
{
    std::vector<wxString> taken(Damaged().begin(), Damaged().end());
    Damaged().clear();
    return taken;
}
