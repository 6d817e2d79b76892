/*
 * Opens ICC profiles with LittleCMS, links them into colour worlds and runs 8- and 16-bit bitmap
 * rows through those worlds. A chain opens profiles step by step and hands their handles to a new
 * world, which builds transforms on demand and owns both until it is deleted. The bitmap matchers
 * get the conversion from the world first, then spread rows over worker bands, and merely move or
 * rearrange pixels when there is no conversion to use. Library calls share one context whose error
 * handler fills a single last-error record, so that record has to be cleared before a call and
 * read before the next one.
 */
#include "image/ocColorWorld.h"

#include "services/Cor_Trace.h"
#include "services/ocWorkerPool.h"
#include "services/Cor_Text.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// What the library said last: its error code and its own English text.
struct LibraryError
{
    cmsUInt32Number code = 0;
    wxString text;
};
LibraryError g_lastError;

void OnLibraryError(cmsContext, cmsUInt32Number code, const char* text)
{
    g_lastError.code = code;
    g_lastError.text = Cor_FromUtf8(text);
    ocColorWorld::Trace("cms", g_lastError.text);
}

// One context for all colour work, so that the error handler does not reach into other users of
// the library in the process.
cmsContext Context()
{
    // Built on first use and kept for the life of the process, since profiles and transforms made
    // in it may exist at any time.
    static const cmsContext context = [] {
        cmsContext created = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(created, OnLibraryError);
        return created;
    }();
    return context;
}

// Has to run before a library call whose failure will be reported; otherwise the code of an
// earlier failure would be taken for the new one.
void ResetError()
{
    g_lastError = LibraryError();
}

// The size matters only for memory locations. An unknown or absent location gives null without
// calling the library, so no error is recorded and callers need a fallback of their own.
cmsHPROFILE OpenLocation(const CMProfileLocation& location, unsigned long dataSize)
{
    switch (location.locType)
    {
    case cmFileBasedProfile:
    case cmPathBasedProfile:
        return cmsOpenProfileFromFileTHR(Context(), location.path.fn_str(), "r");
    case cmPtrBasedProfile:
        // The library takes a 32-bit size. Where unsigned long has 64 bits, a larger block would
        // be silently cut short by the cast, so it is refused here.
        if (!location.buffer || dataSize > std::numeric_limits<cmsUInt32Number>::max())
            return nullptr;
        return cmsOpenProfileFromMemTHR(Context(), location.buffer, static_cast<cmsUInt32Number>(dataSize));
    default:
        return nullptr;
    }
}

// "Best quality" of the colour worlds: the finest precalculated tables.
constexpr cmsUInt32Number kTransformFlags = cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_COPY_ALPHA;

int PixelBytes(BitmapFormat format)
{
    return (format & bitmapFourBytes) ? 4 : 3;
}

bool BlueFirst(BitmapFormat format)
{
    return (format & bitmapBlueFirst) != 0;
}

// Only the blue-first and four-byte flags are tested: 5 gives RGBA and 6 gives BGRA, while 1 gives
// RGB and 2 gives BGR.
cmsUInt32Number LibraryFormat8(BitmapFormat format)
{
    if (format & bitmapFourBytes)
        return BlueFirst(format) ? TYPE_BGRA_8 : TYPE_RGBA_8;
    return BlueFirst(format) ? TYPE_BGR_8 : TYPE_RGB_8;
}

// Moves one row between layouts, exchanging red and blue when SWAP; a fourth byte is carried over,
// dropped or set to 0. Safe in place when the destination pixel is no larger than the source's.
template <int SN, int DN, bool SWAP>
void RearrangeRow(const unsigned char* s, unsigned char* d, int width)
{
    constexpr int first = SWAP ? 2 : 0;
    constexpr int last = SWAP ? 0 : 2;
    for (int x = 0; x < width; x++, s += SN, d += DN)
    {
        // The whole pixel is read before any byte is written, because in place both pointers may
        // name the same pixel. Going from 4 to 3 bytes, pixel 1 is read from bytes 4 to 7 and
        // written to 3 to 5, behind the reading position.
        const unsigned char c0 = s[first], c1 = s[1], c2 = s[last];
        const unsigned char extra = SN == 4 ? s[3] : 0;
        d[0] = c0;
        d[1] = c1;
        d[2] = c2;
        if (DN == 4)
            d[3] = extra;
    }
}

typedef void (*RowFunction)(const unsigned char*, unsigned char*, int);

// Turns the run-time pixel sizes into one of the compiled row loops, so the choice is made once
// per bitmap and not per pixel. A size other than 4 counts as 3.
template <bool SWAP>
RowFunction RearrangerFor(int sn, int dn)
{
    if (sn == 4)
        return dn == 4 ? RearrangeRow<4, 4, SWAP> : RearrangeRow<4, 3, SWAP>;
    return dn == 4 ? RearrangeRow<3, 4, SWAP> : RearrangeRow<3, 3, SWAP>;
}

void ZeroFourthBytes(unsigned char* row, int width)
{
    for (int x = 0; x < width; x++)
        row[x * 4 + 3] = 0;
}

// Runs work(first, count) over bands of a bitmap's rows on the workers. A transform only reads
// its tables while it converts, so bands share it.
template <typename Work>
void EachBand(int width, int height, const Work& work)
{
    ocWorkerPool::ForBands(0, height, ocWorkerPool::BandRows(width),
                           [&](int first, int end, int) { work(first, end - first); });
}

template <typename T>
T* RowAt(T* base, int row, int rowBytes)
{
    typedef typename std::conditional<std::is_const<T>::value, const unsigned char, unsigned char>::type Byte;
    // Row bytes count bytes even when T is a 16-bit sample, hence the step through a byte pointer.
    // The product is formed in size_t, as row 50000 of 60000-byte rows starts at 3000000000,
    // beyond a 32-bit int.
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<size_t>(row) * rowBytes);
}

// The geometry of one bitmap call.
struct Bitmap
{
    const unsigned char* src;
    int srcPixel;
    int srcRowBytes;
    unsigned char* dst;
    int dstPixel;
    int dstRowBytes;
    int width;
    int height;

    // Writing a row in place would overrun source bytes not yet read.
    bool NeedsRowBuffer() const
    {
        // Only equal start addresses count as in place. Growing 3-byte pixels to 4 in the same
        // row, pixel 0 would write bytes 0 to 3, and byte 3 is the first byte of pixel 1, still
        // unread.
        return src == dst && (dstPixel > srcPixel || dstRowBytes > srcRowBytes);
    }

    // Runs work(srcRow, dstRow) for every row, through a scratch row where in place is unsafe.
    // Rows go to the workers unless a row written in place could reach a row not yet read.
    template <typename Work>
    void ForEachRow(Work work) const
    {
        // With separate buffers, or in place with equal row steps and pixels that do not grow, a
        // row touches no bytes of another row, so bands can run in any order.
        if (src != dst || (srcRowBytes == dstRowBytes && dstPixel <= srcPixel))
        {
            EachBand(width, height, [&](int first, int count) {
                for (int y = first; y < first + count; y++)
                    work(RowAt(src, y, srcRowBytes), RowAt(dst, y, dstRowBytes));
            });
            return;
        }
        // An empty scratch row doubles as the sign that rows are written directly. That relies on
        // the top-down order: with rows shrinking from 400 to 300 bytes, row 1 lands on bytes 300
        // to 599, while unread row 2 starts at 800.
        std::vector<unsigned char> scratch(NeedsRowBuffer() ? static_cast<size_t>(width) * dstPixel : 0);
        for (int y = 0; y < height; y++)
        {
            const unsigned char* s = src + static_cast<size_t>(y) * srcRowBytes;
            unsigned char* d = dst + static_cast<size_t>(y) * dstRowBytes;
            if (scratch.empty())
                work(s, d);
            else
            {
                work(s, scratch.data());
                std::memcpy(d, scratch.data(), scratch.size());
            }
        }
    }

    void CopyRows() const
    {
        if (src == dst)
            return;
        // Only the pixels are copied, so padding at the end of destination rows keeps its old
        // content. Both sides must have the same pixel size, which callers ensure by using this
        // for equal layouts only.
        const size_t rowBytes = static_cast<size_t>(width) * srcPixel;
        for (int y = 0; y < height; y++)
            std::memmove(dst + static_cast<size_t>(y) * dstRowBytes, src + static_cast<size_t>(y) * srcRowBytes,
                         rowBytes);
    }
};
}  // namespace

// ---------------------------------------------------------------------------------------------------

OpaqueCMWorldRef::~OpaqueCMWorldRef()
{
    // Entries may hold null, because refused layout pairs are remembered too. The profiles are
    // owned by the world and closed after its transforms.
    for (const Entry& entry : m_transforms)
        if (entry.transform)
            cmsDeleteTransform(entry.transform);
    for (cmsHPROFILE profile : profiles)
        cmsCloseProfile(profile);
}

// A refusal is stored as a null entry, so the same pair is not tried again for each bitmap. The
// list grows here, which is why the matchers fetch their transform before handing bands to the
// workers.
cmsHTRANSFORM OpaqueCMWorldRef::Transform(cmsUInt32Number inFormat, cmsUInt32Number outFormat)
{
    for (const Entry& entry : m_transforms)
        if (entry.inFormat == inFormat && entry.outFormat == outFormat)
            return entry.transform;
    cmsHTRANSFORM transform = Create(inFormat, outFormat, kTransformFlags);
    m_transforms.push_back({inFormat, outFormat, transform});
    return transform;
}

bool OpaqueCMWorldRef::CanJoin()
{
    // Without the optimisation the library only links the steps, which is quick; the tables of the
    // real transforms are computed for the layouts callers ask for.
    cmsHTRANSFORM probe = Create(TYPE_RGB_16, TYPE_RGB_16, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    // The probe is not kept in the list, as its flags differ from those of the real transforms.
    // When it fails, the error record still holds the library's reason for the caller to trace.
    if (probe)
        cmsDeleteTransform(probe);
    return probe != nullptr;
}

const ocMatrixShaper* OpaqueCMWorldRef::MatrixShaper16()
{
    if (!m_shaperTried)
    {
        // Set before the attempt, so that a chain without a direct path is examined once and
        // afterwards answers null at once. The world keeps ownership of the result.
        m_shaperTried = true;
        m_shaper = ocMatrixShaper::For(profiles, intents);
    }
    return m_shaper.get();
}

cmsHTRANSFORM OpaqueCMWorldRef::Create(cmsUInt32Number inFormat, cmsUInt32Number outFormat, cmsUInt32Number flags)
{
    // The library reads one element per profile from each array, so these and the intents must be
    // as long as the profile list. Black point compensation is off for every step, and 1.0 means
    // full adaptation to the white point.
    std::vector<cmsBool> bpc(profiles.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(profiles.size(), 1.0);
    ResetError();
    return cmsCreateExtendedTransform(Context(), static_cast<cmsUInt32Number>(profiles.size()), profiles.data(),
                                      bpc.data(), intents.data(), adaptation.data(), nullptr, 0, inFormat, outFormat,
                                      flags);
}

namespace ocColorWorld
{
void Trace(const char* label, const wxString& text)
{
    // The text goes through a format argument, so a percent sign in a library message or path is
    // printed and not interpreted.
    if (text.empty())
        Cor_Trace(kTraceColor, label);
    else
        Cor_Trace(kTraceColor, label, L"%s", text.wc_str());
}

const std::vector<unsigned char>& BuiltInSRGB()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> data;
        cmsHPROFILE profile = cmsCreate_sRGBProfileTHR(Context());
        cmsMLU* description = cmsMLUalloc(Context(), 1);
        cmsUInt32Number size = 0;
        // Each step runs only if the one before succeeded. The save without a buffer just reports
        // the size needed, and the second save then fills the resized block. Any failure leaves
        // the result empty, and it stays so because it is computed once.
        if (profile && description && cmsMLUsetASCII(description, "en", "US", kStandardSRGBName) &&
            cmsWriteTag(profile, cmsSigProfileDescriptionTag, description) &&
            cmsSaveProfileToMem(profile, nullptr, &size))
        {
            data.resize(size);
            if (!cmsSaveProfileToMem(profile, data.data(), &size))
                data.clear();
        }
        if (description)
            cmsMLUfree(description);
        if (profile)
            cmsCloseProfile(profile);
        return data;
    }();
    return bytes;
}

// The reason is written only when the answer is false, and must not be null.
bool IsUsableProfileFile(const wxString& path, wxString* reason)
{
    CMProfileLocation location;
    location.locType = cmFileBasedProfile;
    location.path = path;
    ResetError();
    cmsHPROFILE profile = OpenLocation(location, 0);
    if (!profile)
    {
        *reason = g_lastError.text.empty() ? wxString("it cannot be opened") : g_lastError.text;
        return false;
    }
    bool usable = false;
    // Tries the four standard intents, 0 to 3, and stops at the first one the profile supports as
    // either input or output. One direction is enough.
    for (cmsUInt32Number intent = 0; intent <= INTENT_ABSOLUTE_COLORIMETRIC && !usable; intent++)
        usable = cmsIsIntentSupported(profile, intent, LCMS_USED_AS_INPUT) ||
                 cmsIsIntentSupported(profile, intent, LCMS_USED_AS_OUTPUT);
    cmsCloseProfile(profile);
    if (!usable)
        *reason = "it holds no colour conversion tables";
    return usable;
}

OpenedProfile::OpenedProfile(const ocColorProfile& profile) : m_handle(nullptr), m_error(0)
{
    ResetError();
    m_handle = OpenLocation(profile.m_Location, profile.m_DataSize);
    // Falls back to the file error when the library reported nothing, as for a location kind that
    // is never passed to it, so a failed opening always has a nonzero code.
    if (!m_handle)
        m_error = g_lastError.code ? static_cast<int>(g_lastError.code) : cmsERROR_FILE;
}

OpenedProfile::~OpenedProfile()
{
    if (m_handle)
        cmsCloseProfile(m_handle);
}

// Clearing the member keeps the destructor from closing a handle that now belongs to the caller.
cmsHPROFILE OpenedProfile::Release()
{
    cmsHPROFILE handle = m_handle;
    m_handle = nullptr;
    return handle;
}

// Needs an open profile. The first library call only returns the length in bytes, and the second
// fetches the text.
wxString OpenedProfile::Description() const
{
    const cmsUInt32Number bytes = cmsGetProfileInfo(m_handle, cmsInfoDescription, "en", "US", nullptr, 0);
    if (bytes < sizeof(wchar_t))
        return wxString();
    // One extra zero element guarantees an end to the string: 10 bytes of 2-byte characters give 5
    // + 1 = 6 elements.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, 0);
    cmsGetProfileInfo(m_handle, cmsInfoDescription, "en", "US", text.data(), bytes);
    return wxString(text.data());
}

// Closes only profiles that were never handed on, since concatenating leaves this list empty.
Chain::~Chain()
{
    for (cmsHPROFILE profile : m_profiles)
        cmsCloseProfile(profile);
}

bool Chain::Add(const ocColorProfile& profile, int intent)
{
    OpenedProfile opened(profile);
    if (!opened)
    {
        m_error = opened.Error();
        return false;
    }
    // Ownership moves from the opened profile to the chain. Handle and intent are added together,
    // as the library pairs them by position; a failed opening adds neither.
    m_profiles.push_back(opened.Release());
    m_intents.push_back(static_cast<cmsUInt32Number>(intent));
    return true;
}

OpaqueCMWorldRef* Chain::Concatenate(const char* failedLabel)
{
    OpaqueCMWorldRef* world = new OpaqueCMWorldRef;
    // The swap empties the chain whatever the outcome. If the steps cannot be joined, deleting the
    // world closes the profiles, so another attempt has to add them again.
    world->profiles.swap(m_profiles);
    world->intents.swap(m_intents);
    if (!world->CanJoin())
    {
        Trace(failedLabel, wxString::Format("NCWConcatColorWorld failed %d", static_cast<int>(g_lastError.code)));
        delete world;
        return nullptr;
    }
    return world;
}
}  // namespace ocColorWorld

bool ocColorProfile::HoldsRgb() const
{
    const ocColorWorld::OpenedProfile opened(*this);
    // A profile that cannot be opened counts as not RGB, and the test order keeps a null handle
    // away from the library.
    return opened && cmsGetColorSpace(opened.Get()) == cmsSigRgbData;
}

// ---------------------------------------------------------------------------------------------------
// Bitmap matching

bool ocColorProfile::TranslateBitmapBits_8(OpaqueCMWorldRef* world, unsigned char* src, BitmapFormat srcFormat,
                                           int width, int height, int srcRowBytes, unsigned char* dst,
                                           BitmapFormat dstFormat, int dstRowBytes)
{
    if (width <= 0 || height <= 0)
        return true;
    const Bitmap bitmap = {src,         PixelBytes(srcFormat), srcRowBytes, dst, PixelBytes(dstFormat),
                           dstRowBytes, width,                 height};
    cmsHTRANSFORM transform = world ? world->Transform(LibraryFormat8(srcFormat), LibraryFormat8(dstFormat)) : nullptr;
    // Also taken when a world exists but the library refused this layout pair, so the destination
    // still receives pixels, unmatched.
    if (!transform)
    {
        if (srcFormat == dstFormat)
            bitmap.CopyRows();
        else
        {
            // Red and blue change places only if the orders differ: 1 to 5 just adds a zero fourth
            // byte, while 2 to 5 swaps as well.
            const bool swap = BlueFirst(srcFormat) != BlueFirst(dstFormat);
            const RowFunction rearrange = swap ? RearrangerFor<true>(bitmap.srcPixel, bitmap.dstPixel)
                                               : RearrangerFor<false>(bitmap.srcPixel, bitmap.dstPixel);
            bitmap.ForEachRow([&](const unsigned char* s, unsigned char* d) { rearrange(s, d, width); });
        }
        return true;
    }

    if (bitmap.NeedsRowBuffer())
        bitmap.ForEachRow(
            [&](const unsigned char* s, unsigned char* d) { cmsDoTransform(transform, s, d, width); });
    else
        EachBand(width, height, [&](int first, int count) {
            // Each band starts at its own first row and the library steps by the row bytes from
            // there. The two zeros are plane strides, which interleaved pixels do not use.
            cmsDoTransformLineStride(transform, RowAt(src, first, srcRowBytes), RowAt(dst, first, dstRowBytes), width,
                                     count, srcRowBytes, dstRowBytes, 0, 0);
        });
    // The library copies a fourth byte only between four-byte layouts; a new one starts at 0.
    if (bitmap.srcPixel == 3 && bitmap.dstPixel == 4)
        EachBand(width, height, [&](int first, int count) {
            for (int y = first; y < first + count; y++)
                ZeroFourthBytes(RowAt(dst, y, dstRowBytes), width);
        });
    return true;
}

bool ocColorProfile::TranslateBitmapBits_16(OpaqueCMWorldRef* world, unsigned short* src, BitmapFormat,
                                            int width, int height, int srcRowBytes, unsigned short* dst,
                                            BitmapFormat, int dstRowBytes)
{
    if (width <= 0 || height <= 0)
        return false;
    const ocMatrixShaper* shaper = world ? world->MatrixShaper16() : nullptr;
    // The direct matrix path comes first; a library transform is requested, and its tables
    // computed, only when the chain does not allow that path.
    cmsHTRANSFORM transform = world && !shaper ? world->Transform(TYPE_RGB_16, TYPE_RGB_16) : nullptr;
    if (shaper)
        EachBand(width, height, [&](int first, int count) {
            shaper->Run(RowAt(src, first, srcRowBytes), width, count, srcRowBytes, RowAt(dst, first, dstRowBytes),
                        dstRowBytes);
        });
    else if (transform)
        EachBand(width, height, [&](int first, int count) {
            cmsDoTransformLineStride(transform, RowAt(src, first, srcRowBytes), RowAt(dst, first, dstRowBytes), width,
                                     count, srcRowBytes, dstRowBytes, 0, 0);
        });
    else
    {
        // Both pixel sizes are 6 bytes, three samples of 2 bytes, so the plain row copy applies.
        const Bitmap bitmap = {reinterpret_cast<const unsigned char*>(src), 6, srcRowBytes,
                               reinterpret_cast<unsigned char*>(dst), 6, dstRowBytes, width, height};
        bitmap.CopyRows();
    }
    return false;
}
