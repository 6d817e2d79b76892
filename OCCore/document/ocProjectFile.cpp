/*
 * Reads and writes a graph of wxObject-derived records, and the plain values inside them, as one
 * binary stream in either a current or an older layout. Reads go through a length check before the
 * wx data stream is touched, writes are followed by a check of the output stream, and a failure on
 * either side leaves through Throw. Objects and classes are numbered in the order they appear, and
 * reader and writer must advance those counters in the same way for a later reference to resolve.
 * Integers and reals pass through a hook that can observe and replace them while loading.
 */
#include "document/ocProjectFile.h"

#include "document/ocSettingRanges.h"
#include "image/ocColorProfile.h"
#include "services/Cor_Memory.h"
#include "services/Cor_Multibyte.h"
#include "services/ocException.h"
#include "services/Cor_Text.h"

#include <wx/datstrm.h>
#include <wx/log.h>
#include <wx/math.h>
#include <wx/stream.h>

#include <algorithm>
#include <climits>
#include <string>

namespace
{
// Has the class bit set as well, so readers must test for it before testing kClassBit.
constexpr uint32_t kNewClassTag = 0xFFFFFFFFu;
constexpr uint32_t kClassBit = 0x80000000u;
constexpr uint16_t kOlderNewClass = 0xFFFF;
constexpr uint16_t kOlderClassBit = 0x8000;
// Announces that a 32-bit value follows. It is also the first number that cannot be written in 16
// bits: as a class it would become 0xFFFF, the tag for a new class.
constexpr uint16_t kOlderLargeIndex = 0x7FFF;
constexpr uint16_t kOlderCountEscape = 0xFFFF;
constexpr size_t kExtendedBytes = 10;
// Records that a file names again are read as copies. A file of the program's own holds a record
// twice at most, so copies worth a few times the file mean a file made to exhaust memory.
constexpr long long kCopiesPerFile = 4;
// Keeps small files from reaching the limit through ordinary sharing. A file of 1,000,000 bytes
// may be charged 4,000,000 + 1,048,576 = 5,048,576 bytes of copies.
constexpr long long kCopyAllowance = 1 << 20;

// Class names of older files that no longer name a class of their own.
struct RetiredName
{
    const wchar_t* older;
    const wchar_t* current;
};
constexpr RetiredName kRetiredNames[] = {
    {L"ocOmbrixImage", L"ocPanoramaImage"},
    {L"ocOmbrixDoc", L"ocPanoramaDoc"},
    {L"ocTiffImage", L"ocImage"},
};

// The characters of Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their
// Latin-1 meaning, so that every byte decodes.
constexpr wchar_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Older-form text is in its writer's 8-bit encoding, which the file does not name. This build
// writes UTF-8; the earlier editions wrote their Western encoding, Windows-1252. Bytes that are
// valid UTF-8 are read as UTF-8, anything else as Windows-1252, so no text is lost.
wxString DecodeOlderText(const std::string& bytes)
{
    const wxString utf8 = Cor_FromUtf8(bytes.data(), bytes.size());
    // An empty result from non-empty input is taken as a sign that the bytes are not UTF-8. Empty
    // input has to be returned here too, since it gives the same empty result.
    if (!utf8.empty() || bytes.empty())
        return utf8;
    std::wstring text;
    text.reserve(bytes.size());
    // The byte must be unsigned for the range test to work. Byte 0x93 takes table entry 0x13,
    // while 0x41 and 0xE9 lie outside 0x80 to 0x9F and keep their own value as the character code.
    for (unsigned char byte : bytes)
        text += byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : static_cast<wchar_t>(byte);
    return wxString(text);
}
} // namespace

ocProjectFile::ocProjectFile(wxInputStream& in) : m_Input(&in)
{
    // Seeking to the end yields the length that Need later measures against, so the stream must be
    // seekable. A failed seek gives a negative offset, which becomes length 0 and makes any read
    // of one byte or more throw.
    m_Length = in.SeekI(0, wxFromEnd);
    in.SeekI(0, wxFromStart);
    if (m_Length < 0)
        m_Length = 0;
    m_DataIn = new wxDataInputStream(in, wxConvUTF8);
    m_DataIn->BigEndianOrdered(false);
    // Makes doubles 8 bytes and floats 4, the sizes the Need calls in the readers count on. The
    // writer has to make the same choice.
    m_DataIn->UseBasicPrecisions();
    // Slot 0 of both tables stays null, because number 0 stands for the null reference and never
    // for a real class or object.
    m_Classes.push_back(nullptr);
    m_Objects.push_back(nullptr);
    // What no record of its own holds belongs to the document's.
    m_OpenRecords.emplace_back(L"document", 0);
}

ocProjectFile::ocProjectFile(wxOutputStream& out) : m_Output(&out)
{
    m_DataOut = new wxDataOutputStream(out, wxConvUTF8);
    m_DataOut->BigEndianOrdered(false);
    m_DataOut->UseBasicPrecisions();
    // Mirrors the null entries of the reading side, so a null object is found in the map and
    // written as reference 0.
    m_ClassMap[nullptr] = 0;
    m_ObjectMap[nullptr] = 0;
}

ocProjectFile::~ocProjectFile()
{
    // Just the wrappers made by the constructors are deleted. The streams themselves and the
    // objects created while reading are left alone.
    delete m_DataIn;
    delete m_DataOut;
}

// Affects values that go through the data streams from here on. Items sent as raw bytes, such as
// text and 80-bit reals, keep their order.
void ocProjectFile::BigEndianOrdered(bool bigEndian)
{
    if (m_DataIn)
        m_DataIn->BigEndianOrdered(bigEndian);
    if (m_DataOut)
        m_DataOut->BigEndianOrdered(bigEndian);
}

void ocProjectFile::Throw()
{
    throw ocException(ocExceptionAbandon);
}

// While this is empty, numbers pass through unchanged and are not counted. Being static, it
// applies to every ocProjectFile at once.
std::function<void(ocNumberRead&)> ocProjectFile::s_NumberWatch;
std::function<void(const void*, double, double)> ocSettingRange::s_KeepWatch;

// Marks one level of record nesting for as long as the instance lives, which bounds the recursion
// and gives NextNumber the record that numbers belong to.
ocProjectFile::Nested::Nested(ocProjectFile& file, const wxObject* record) : m_File(file)
{
    if (++m_File.m_Nesting > kDeepestNesting)
    {
        // The destructor does not run for an object whose constructor throws, so the level has to
        // be taken back by hand.
        --m_File.m_Nesting;
        m_File.Throw();
    }
    const wxClassInfo* info = record ? record->GetClassInfo() : nullptr;
    // Numbering starts at 0 for this record. A null record gets an empty name.
    m_File.m_OpenRecords.emplace_back(info ? info->GetClassName() : L"", 0);
}

ocProjectFile::Nested::~Nested()
{
    --m_File.m_Nesting;
    m_File.m_OpenRecords.pop_back();
}

// Must be called before the contents are read, since the current position and copy total are the
// baseline that CloseRecord subtracts.
void ocProjectFile::OpenRecord(const wxObject* object)
{
    RecordCost& record = m_RecordCosts[object];
    record.start = Tell();
    record.copiedBefore = m_Copied;
    // A negative cost marks the record as still open, and CountCopy relies on that.
    record.cost = -1;
}

void ocProjectFile::CloseRecord(const wxObject* object)
{
    RecordCost& record = m_RecordCosts[object];
    // Copies charged while the record was open count towards its cost, so nested repetition
    // multiplies as it would in memory. Opened at 100 with 50 copied and closed at 400 with 70
    // copied, it costs 300 + 20 = 320.
    record.cost = Tell() - record.start + m_Copied - record.copiedBefore;
}

// Charges a repeated reference with the cost of the record it names, and throws once the total
// passes the limit. Objects without a cost entry are free.
void ocProjectFile::CountCopy(const wxObject* object)
{
    const auto found = m_RecordCosts.find(object);
    if (found == m_RecordCosts.end())
        return;
    // A record still being read costs what has been read of it so far.
    const RecordCost& record = found->second;
    m_Copied += record.cost >= 0 ? record.cost : Tell() - record.start + m_Copied - record.copiedBefore;
    if (m_Copied > kCopiesPerFile * m_Length + kCopyAllowance)
        Throw();
}

long long ocProjectFile::Tell() const
{
    return m_Input ? static_cast<long long>(m_Input->TellI()) : 0;
}

ocNumberRead ocProjectFile::NextNumber()
{
    ocNumberRead read;
    // The innermost open record owns the number. When a nested record closes, the outer one
    // carries on from the index it had reached.
    read.record = m_OpenRecords.back().first;
    read.index = m_OpenRecords.back().second++;
    return read;
}

// Lets the watch see and replace an integer. The field address identifies the destination, and the
// clamp keeps a replacement inside what the caller's type can hold; without a watch the raw value
// is returned as it is.
long long ocProjectFile::Integer(long long raw, long long low, long long high, const void* field)
{
    if (!s_NumberWatch)
        return raw;
    ocNumberRead read = NextNumber();
    read.field = field;
    read.integer = raw;
    s_NumberWatch(read);
    return std::clamp(read.integer, low, high);
}

// Counterpart of Integer for reals, sharing the same running index. The replacement is not
// clamped.
double ocProjectFile::Real(double raw, const void* field)
{
    if (!s_NumberWatch)
        return raw;
    ocNumberRead read = NextNumber();
    read.field = field;
    read.real = true;
    read.value = raw;
    s_NumberWatch(read);
    return read.value;
}

// ---------------------------------------------------------------------------------------------------
// Raw items

void ocProjectFile::Need(long long bytes)
{
    // Comparing with the bytes left avoids an addition that could overflow. At position 90 of 100,
    // a request for 10 passes and one for 11 throws. A size too large for long long arrives as a
    // negative number and is refused.
    const long long at = Tell();
    if (bytes < 0 || at < 0 || bytes > m_Length - at)
        Throw();
}

// Called after each write because wx output streams report failure through their state and not by
// throwing.
void ocProjectFile::Written()
{
    if (!m_Output->IsOk())
        Throw();
}

void ocProjectFile::ReadBytes(void* buffer, size_t bytes)
{
    Need(static_cast<long long>(bytes));
    // The length check cannot foresee a device error, so a short read is caught here as well.
    if (bytes > 0 && m_Input->Read(buffer, bytes).LastRead() != bytes)
        Throw();
}

void ocProjectFile::WriteBytes(const void* buffer, size_t bytes)
{
    if (bytes > 0)
        m_Output->Write(buffer, bytes);
    Written();
}

uint16_t ocProjectFile::Read16()
{
    Need(2);
    return m_DataIn->Read16();
}

uint32_t ocProjectFile::Read32()
{
    Need(4);
    return m_DataIn->Read32();
}

void ocProjectFile::Write16(uint16_t v)
{
    m_DataOut->Write16(v);
    Written();
}

void ocProjectFile::Write32(uint32_t v)
{
    m_DataOut->Write32(v);
    Written();
}

// ---------------------------------------------------------------------------------------------------
// Scalars

ocProjectFile& ocProjectFile::operator<<(bool v)
{
    // A flag takes four bytes in the older form and one in the current form. Both readers accept
    // any non-zero value as true.
    if (OlderForm())
        Write32(v ? 1 : 0);
    else
        *this << static_cast<unsigned char>(v ? 1 : 0);
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(bool& v)
{
    if (OlderForm())
        v = Read32() != 0;
    else
    {
        unsigned char c;
        *this >> c;
        v = c != 0;
    }
    return *this;
}

ocProjectFile& ocProjectFile::operator<<(unsigned char v)
{
    m_DataOut->Write8(v);
    Written();
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(unsigned char& v)
{
    Need(1);
    v = m_DataIn->Read8();
    return *this;
}

ocProjectFile& ocProjectFile::operator<<(int v)
{
    Write32(static_cast<uint32_t>(v));
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(int& v)
{
    // The cast to int32_t restores the sign before widening: 0xFFFFFFFF becomes -1, not
    // 4294967295.
    v = static_cast<int>(Integer(static_cast<int32_t>(Read32()), INT_MIN, INT_MAX, &v));
    return *this;
}

ocProjectFile& ocProjectFile::operator<<(long long v)
{
    m_DataOut->Write64(static_cast<wxUint64>(v));
    Written();
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(long long& v)
{
    Need(8);
    v = Integer(static_cast<long long>(m_DataIn->Read64()), LLONG_MIN, LLONG_MAX, &v);
    return *this;
}

ocProjectFile& ocProjectFile::operator<<(double v)
{
    m_DataOut->WriteDouble(v);
    Written();
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(double& v)
{
    Need(8);
    v = Real(m_DataIn->ReadDouble(), &v);
    return *this;
}

ocProjectFile& ocProjectFile::operator<<(float v)
{
    m_DataOut->WriteFloat(v);
    Written();
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(float& v)
{
    Need(4);
    // The watch works on a double, and its answer is narrowed to float afterwards.
    v = static_cast<float>(Real(m_DataIn->ReadFloat(), &v));
    return *this;
}

ocProjectFile& ocProjectFile::operator<<(const ocPoint& v)
{
    return *this << static_cast<int>(v.x) << static_cast<int>(v.y);
}

ocProjectFile& ocProjectFile::operator>>(ocPoint& v)
{
    // Checks both halves together, so a file that ends inside the pair throws before x is changed.
    Need(8);
    return *this >> v.x >> v.y;
}

ocProjectFile& ocProjectFile::operator<<(const ocSize& v)
{
    return *this << static_cast<int>(v.width) << static_cast<int>(v.height);
}

ocProjectFile& ocProjectFile::operator>>(ocSize& v)
{
    Need(8);
    return *this >> v.width >> v.height;
}

// The 80-bit extended form of versions 500 to 506 keeps its bytes most significant first.
void ocProjectFile::WriteExtended(double v)
{
    wxInt8 bytes[kExtendedBytes];
    wxConvertToIeeeExtended(v, bytes);
    WriteBytes(bytes, kExtendedBytes);
}

double ocProjectFile::ReadExtended()
{
    wxInt8 bytes[kExtendedBytes];
    ReadBytes(bytes, kExtendedBytes);
    // The value has no destination address at this point, so the watch gets a null field and can
    // tell it only by record and index.
    return Real(wxConvertFromIeeeExtended(bytes), nullptr);
}

ocProjectFile& ocProjectFile::operator<<(const Vector2& v)
{
    if (ExtendedVectors())
    {
        WriteExtended(v.x);
        WriteExtended(v.y);
        return *this;
    }
    return *this << v.x << v.y;
}

ocProjectFile& ocProjectFile::operator>>(Vector2& v)
{
    if (ExtendedVectors())
    {
        // Two extended values take 20 bytes, against 16 for two plain doubles.
        Need(2 * kExtendedBytes);
        v.x = ReadExtended();
        v.y = ReadExtended();
        return *this;
    }
    Need(16);
    return *this >> v.x >> v.y;
}

ocProjectFile& ocProjectFile::operator<<(const wxColour& v)
{
    // The older form packs the colour into 32 bits with red lowest: red 255, green 128, blue 0
    // gives 0x000080FF. The top byte is written as 0 and ignored on reading. The current form
    // stores three separate bytes.
    if (OlderForm())
        Write32(static_cast<uint32_t>(v.Red()) | static_cast<uint32_t>(v.Green()) << 8 |
                static_cast<uint32_t>(v.Blue()) << 16);
    else
        *this << v.Red() << v.Green() << v.Blue();
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(wxColour& v)
{
    if (OlderForm())
    {
        const uint32_t rgb = Read32();
        v.Set(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
        return *this;
    }
    Need(3);
    unsigned char r, g, b;
    *this >> r >> g >> b;
    v.Set(r, g, b);
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// Strings, counts and profiles

ocProjectFile& ocProjectFile::operator<<(const wxString& v)
{
    if (OlderForm())
    {
        WriteOlderString(v);
        return *this;
    }
    const wxScopedCharBuffer utf8 = v.utf8_str();
    // The length counts UTF-8 bytes, not characters, and no terminator is stored.
    Write32(static_cast<uint32_t>(utf8.length()));
    WriteBytes(utf8.data(), utf8.length());
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(wxString& v)
{
    if (OlderForm())
    {
        v = ReadOlderString();
        return *this;
    }
    const uint32_t n = Read32();
    // The length must lie inside the file before it sizes the buffer.
    Need(n);
    std::string bytes(n, '\0');
    ReadBytes(bytes.data(), n);
    v = Cor_FromUtf8(bytes.data(), bytes.size());
    return *this;
}

// The older form has no length field beyond 65535 bytes: a longer text is cut there.
void ocProjectFile::WriteOlderString(const wxString& v)
{
    std::string bytes = Cor_Multibyte(v);
    if (bytes.size() > 0xFFFF)
        bytes.resize(0xFFFF);
    // Lengths up to 254 take one byte. From 255 on, that byte is the marker 0xFF and a 16-bit
    // length follows, so 255 itself already needs the long form.
    if (bytes.size() < 0xFF)
        *this << static_cast<unsigned char>(bytes.size());
    else
    {
        *this << static_cast<unsigned char>(0xFF);
        Write16(static_cast<uint16_t>(bytes.size()));
    }
    WriteBytes(bytes.data(), bytes.size());
}

wxString ocProjectFile::ReadOlderString()
{
    unsigned char shortLength;
    *this >> shortLength;
    const size_t n = shortLength == 0xFF ? Read16() : shortLength;
    // The length is at most 65535, so the buffer stays small even before ReadBytes compares it
    // with the file.
    std::string bytes(n, '\0');
    ReadBytes(bytes.data(), n);
    return DecodeOlderText(bytes);
}

void ocProjectFile::WriteCount(int count)
{
    if (!OlderForm())
    {
        *this << count;
        return;
    }
    // 65535 is the escape value, so a count of exactly 65535 has to take the long form, as do
    // negative ones. 65534 is the largest that fits in two bytes.
    if (count >= 0 && count < kOlderCountEscape)
        Write16(static_cast<uint16_t>(count));
    else
    {
        Write16(kOlderCountEscape);
        *this << count;
    }
}

int ocProjectFile::ReadCount()
{
    int count;
    if (!OlderForm())
        *this >> count;
    else
    {
        count = static_cast<int>(Integer(Read16(), 0, UINT16_MAX, &count));
        // The escape means the real count follows as a 32-bit integer. With a watch set, such a
        // count uses up two indexes in the record.
        if (count == kOlderCountEscape)
            *this >> count;
    }
    return count;
}

ocProjectFile& ocProjectFile::operator<<(ocColorProfile& v)
{
    unsigned char* data = v.ProfileData();
    // A profile without data is written as size 0, which the reader turns back into a default
    // profile.
    const unsigned long size = data ? v.ProfileDataSize() : 0;
    Write32(static_cast<uint32_t>(size));
    WriteBytes(data, size);
    // The data is released only after its bytes have been written.
    v.ProfileDataFree();
    return *this;
}

ocProjectFile& ocProjectFile::operator>>(ocColorProfile& v)
{
    const uint32_t size = Read32();
    if (size == 0)
    {
        v = ocColorProfile();
        return *this;
    }
    // Checks the stored size against the file before it is used to allocate memory.
    Need(size);
    unsigned char* data = static_cast<unsigned char*>(Cor_Malloc(size));
    try
    {
        ReadBytes(data, size);
    }
    catch (...)
    {
        // Until TakeData is called the buffer belongs to this method, so a failed read has to free
        // it. Afterwards it must not be freed here.
        Cor_Free(data);
        throw;
    }
    v.TakeData(data, size);
    return *this;
}

// ---------------------------------------------------------------------------------------------------
// Writing objects

bool ocProjectFile::AlreadyWritten(const wxObject* object) const
{
    // Returns true for null as well, since the constructor enters it under number 0.
    return m_ObjectMap.count(object) != 0;
}

// The marker goes first, then the full 32-bit value. For a class that value carries kClassBit, for
// an object it does not.
void ocProjectFile::WriteOlderTagValue(uint32_t value)
{
    Write16(kOlderLargeIndex);
    Write32(value);
}

// Writes the class tag, with the class name at its first use, and gives the object its number. The
// object must not be null. Registering it here, ahead of its contents, lets a reference from
// inside those contents find it.
void ocProjectFile::WriteObjectHeader(const wxObject* object)
{
    const wxClassInfo* info = object->GetClassInfo();
    const auto known = m_ClassMap.find(info);
    if (known != m_ClassMap.end())
    {
        const uint32_t c = known->second;
        if (!OlderForm())
            Write32(kClassBit + c);
        else if (c < kOlderLargeIndex)
            Write16(static_cast<uint16_t>(kOlderClassBit + c));
        else
            WriteOlderTagValue(kClassBit + c);
        if (OlderForm())
            wxLogDebug("Old class %d (%s)", c, info->GetClassName());
    }
    else
    {
        wxString name = info->GetClassName();
        if (!OlderForm())
        {
            Write32(kNewClassTag);
            *this << name;
        }
        else
        {
            // The older form stores names with a leading "C" in place of "oc", so "ocImage" is
            // written as "CImage". FindOlderClass reverses this.
            if (name.StartsWith("oc"))
                name = "C" + name.Mid(2);
            const std::string bytes = name.ToStdString(wxConvISO8859_1);
            Write16(kOlderNewClass);
            Write16(1);
            Write16(static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFFF)));
            WriteBytes(bytes.data(), std::min<size_t>(bytes.size(), 0xFFFF));
            wxLogDebug("New class %d (%s)", m_NextClass, name);
            // In the older form classes and objects draw on one sequence, so a new class uses up
            // an object number too. With both counters at 5, the class gets 5, its object gets 6,
            // and both end at 7.
            m_NextObject++;
        }
        m_ClassMap[info] = m_NextClass++;
    }
    if (OlderForm())
    {
        wxLogDebug("New object %d", m_NextObject);
        // The object about to be registered takes a number from the class counter as well, which
        // keeps the two in step.
        m_NextClass++;
    }
    m_ObjectMap[object] = m_NextObject++;
}

void ocProjectFile::WriteObjectReference(const wxObject* object)
{
    const auto found = m_ObjectMap.find(object);
    // An object that has not been registered is written as 0 and reads back as null, so its header
    // must be written before any reference that should resolve to it.
    const uint32_t index = found == m_ObjectMap.end() ? 0 : found->second;
    if (!OlderForm())
        Write32(index);
    else if (index < kOlderLargeIndex)
        Write16(static_cast<uint16_t>(index));
    else
        WriteOlderTagValue(index);
}

// ---------------------------------------------------------------------------------------------------
// Reading objects

wxClassInfo* ocProjectFile::ExpectClass(wxClassInfo* found, wxClassInfo* expected)
{
    // A null class means the name or number in the file led nowhere. A null expected accepts any
    // class.
    if (!found || (expected && !found->IsKindOf(expected)))
        Throw();
    return found;
}

// A class that cannot make instances is as bad as a tag naming no class.
wxObject* ocProjectFile::CreateRegistered(wxClassInfo* info, bool& isNew)
{
    wxObject* object = info->CreateObject();
    if (!object)
        Throw();
    // Entered before any of its contents are read, at the position that matches the writer's
    // numbering. The object is only constructed here, not filled.
    m_Objects.push_back(object);
    m_NextObject++;
    isNew = true;
    return object;
}

wxObject* ocProjectFile::ExistingObject(uint32_t index, wxClassInfo* expected)
{
    if (index >= static_cast<uint32_t>(m_NextObject) || index >= m_Objects.size())
        Throw();
    wxObject* object = m_Objects[index];
    // In the older form the slots taken by classes hold null, so a reference to one is refused
    // here along with objects of the wrong kind.
    if (!object || (expected && !object->IsKindOf(expected)))
        Throw();
    return object;
}

// Sets isNew only when an object has just been created, whose contents are still ahead in the
// stream. For null and for an object met before it stays false.
wxObject* ocProjectFile::ReadObjectReference(wxClassInfo* expected, bool& isNew)
{
    isNew = false;
    return OlderForm() ? ReadOlderReference(expected, isNew) : ReadCurrentReference(expected, isNew);
}

wxObject* ocProjectFile::ReadCurrentReference(wxClassInfo* expected, bool& isNew)
{
    const uint32_t tag = Read32();
    if (tag == 0)
        return nullptr;
    // Has to come before the class-bit test, which this tag would also satisfy.
    if (tag == kNewClassTag)
    {
        wxString name;
        *this >> name;
        wxClassInfo* info = ExpectClass(wxClassInfo::FindClass(name), expected);
        // Current files number classes and objects separately, so a new class advances only the
        // class table.
        m_Classes.push_back(info);
        m_NextClass++;
        return CreateRegistered(info, isNew);
    }
    if (tag & kClassBit)
    {
        const uint32_t c = tag - kClassBit;
        if (c >= static_cast<uint32_t>(m_NextClass) || c >= m_Classes.size())
            Throw();
        return CreateRegistered(ExpectClass(m_Classes[c], expected), isNew);
    }
    return ExistingObject(tag, expected);
}

wxClassInfo* ocProjectFile::FindOlderClass(const wxString& name) const
{
    // A name registered exactly as stored wins; translation is tried only after that.
    if (wxClassInfo* info = wxClassInfo::FindClass(name))
        return info;
    if (!name.StartsWith("C"))
        return nullptr;
    wxString current = "oc" + name.Mid(1);
    // The table is keyed by "oc" names, so the prefix is swapped first: "COmbrixDoc" becomes
    // "ocOmbrixDoc" and then "ocPanoramaDoc".
    for (const RetiredName& retired : kRetiredNames)
        if (current == retired.older)
            current = retired.current;
    return wxClassInfo::FindClass(current);
}

wxObject* ocProjectFile::ReadOlderReference(wxClassInfo* expected, bool& isNew)
{
    const uint16_t tag = Read16();
    if (tag == kOlderNewClass)
    {
        Read16();  // schema number
        const uint16_t length = Read16();
        std::string bytes(length, '\0');
        ReadBytes(bytes.data(), length);
        // The length is passed explicitly because the stored name has no terminator.
        const wxString name(bytes.data(), wxConvISO8859_1, bytes.size());
        wxLogDebug("New class %d [%d], (%s)", m_NextClass, static_cast<int>(m_Classes.size()), name);
        wxClassInfo* info = ExpectClass(FindOlderClass(name), expected);
        // Fills one slot in each table for the class, then one in each for the object, with null
        // where the slot belongs to the other kind. This repeats the numbering of
        // WriteObjectHeader; dropping a push would shift every later reference.
        m_Classes.push_back(info);
        m_Objects.push_back(nullptr);
        m_NextClass++;
        m_NextObject++;
        wxLogDebug("New object %d [%d]", m_NextObject, static_cast<int>(m_Objects.size()));
        m_Classes.push_back(nullptr);
        m_NextClass++;
        return CreateRegistered(info, isNew);
    }
    uint32_t v = tag;
    if (tag == kOlderLargeIndex)
        v = Read32();
    else if (tag & kOlderClassBit)
        v = kClassBit + (tag - kOlderClassBit);
    if (v == 0)
    {
        wxLogDebug("NULL");
        return nullptr;
    }
    if (v & kClassBit)
    {
        const uint32_t c = v - kClassBit;
        if (c >= static_cast<uint32_t>(m_NextClass) || c >= m_Classes.size())
            Throw();
        wxClassInfo* info = ExpectClass(m_Classes[c], expected);
        wxLogDebug("Old class %d (%s)", c, info->GetClassName());
        // The new object uses a number of the shared sequence, so the class table needs an empty
        // slot for it.
        m_Classes.push_back(nullptr);
        m_NextClass++;
        return CreateRegistered(info, isNew);
    }
    wxObject* object = ExistingObject(v, expected);
    wxLogDebug("Existing object %p with class %s", static_cast<void*>(object),
               object->GetClassInfo()->GetClassName());
    return object;
}
