// The binary archive of a project: scalar values in the encoding of the file's version, checks
// that every read stays inside the file, and an object graph in which each object is written once,
// its class named the first time it occurs and every later mention turned into a back reference.
// Loading recreates objects from their class names through the wxWidgets class records.
//
// Versions 500 and later use the current form; older versions use the older form, which differs
// in the width of booleans, counts, string lengths, colours and object tags. Multi-byte values are
// stored least significant byte first.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocRect.h"

#include <wx/colour.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class wxInputStream;
class wxOutputStream;
class wxDataInputStream;
class wxDataOutputStream;
class ocPanoramaDoc;
class ocColorProfile;

typedef std::unordered_map<const wxClassInfo*, uint32_t> MapClassToUint32;
typedef std::unordered_map<const wxObject*, uint32_t> MapObjectToUint32;

// One number as the reader meets it: the record it belongs to, its place among that record's
// numbers, and its value, which a watch may change before the record takes it.
struct ocNumberRead
{
    // The class of the record being read; the document's own fields belong to "document".
    const wchar_t* record = nullptr;
    // How many numbers the record read before this one (a record read inside it counts its own).
    int index = 0;
    // A double or a float; otherwise an integer, held in `integer`.
    bool real = false;
    double value = 0;
    long long integer = 0;
    // The field the number is read into, when the reader reads it straight into one.
    const void* field = nullptr;
};

class OCCORE_API ocProjectFile : public wxObject
{
public:
    // Called with every number any reader reads, when set: a test lists them and tries each with
    // hostile values. Every number of a file passes through the one function that calls it.
    static std::function<void(ocNumberRead&)> s_NumberWatch;

    // The version this program writes.
    static constexpr int kCurrentVersion = 507;
    // The first version of the current form.
    static constexpr int kFirstCurrentForm = 500;

    // For reading: the input must be seekable; reading starts at its beginning.
    explicit ocProjectFile(wxInputStream& in);
    // For writing: the version is -1 until the document record sets it.
    explicit ocProjectFile(wxOutputStream& out);
    ~ocProjectFile() override;
    ocProjectFile(const ocProjectFile&) = delete;
    ocProjectFile& operator=(const ocProjectFile&) = delete;

    bool IsStoring() const { return m_DataOut != nullptr; }
    bool IsLoading() const { return m_DataOut == nullptr; }
    void BigEndianOrdered(bool bigEndian);
    // Raises the format exception that abandons a load or save.
    [[noreturn]] void Throw();

    ocProjectFile& operator<<(bool v);
    ocProjectFile& operator<<(unsigned char v);
    ocProjectFile& operator<<(int v);
    ocProjectFile& operator<<(long long v);
    ocProjectFile& operator<<(double v);
    ocProjectFile& operator<<(float v);
    ocProjectFile& operator<<(const wxString& v);
    ocProjectFile& operator<<(const wxColour& v);
    ocProjectFile& operator<<(const ocPoint& v);
    ocProjectFile& operator<<(const ocSize& v);
    ocProjectFile& operator<<(const Vector2& v);
    ocProjectFile& operator<<(ocColorProfile& v);

    ocProjectFile& operator>>(bool& v);
    ocProjectFile& operator>>(unsigned char& v);
    ocProjectFile& operator>>(int& v);
    ocProjectFile& operator>>(long long& v);
    ocProjectFile& operator>>(double& v);
    ocProjectFile& operator>>(float& v);
    ocProjectFile& operator>>(wxString& v);
    ocProjectFile& operator>>(wxColour& v);
    ocProjectFile& operator>>(ocPoint& v);
    ocProjectFile& operator>>(ocSize& v);
    ocProjectFile& operator>>(Vector2& v);
    ocProjectFile& operator>>(ocColorProfile& v);

    void WriteCount(int count);
    int ReadCount();

    // True for null and for an object this stream has already registered.
    bool AlreadyWritten(const wxObject* object) const;
    // The tag of a new object; the caller writes its record right after.
    void WriteObjectHeader(const wxObject* object);
    // The tag of an object already registered, or of null.
    void WriteObjectReference(const wxObject* object);
    // Null, an object read earlier, or a new object of `expected` or a class derived from it whose
    // record the caller must read now (isNew).
    wxObject* ReadObjectReference(wxClassInfo* expected, bool& isNew);
    // A back reference once the object is in the stream, else its header and its record.
    template <typename T> void WriteObject(T* object)
    {
        if (AlreadyWritten(object))
            WriteObjectReference(object);
        else
        {
            WriteObjectHeader(object);
            object->Serialize(*this);
        }
    }

    // The deepest nesting of records a file may have. A project's records nest as deep as its
    // chains of stages, a few dozen at most; a file nested deeper is made to exhaust the stack.
    static constexpr int kDeepestNesting = 1000;
    // A record read inside the records still open, for as long as it lives; the one past the
    // deepest nesting refuses the file as damaged.
    class Nested
    {
    public:
        Nested(ocProjectFile& file, const wxObject* record);
        ~Nested();
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        ocProjectFile& m_File;
    };

    // Reads the record of `object`, new in the stream, and notes what a copy of it costs: the bytes
    // of its record and of the copies made while it was read.
    template <typename T> void ReadRecord(T* object)
    {
        const Nested nested(*this, object);
        OpenRecord(object);
        object->Serialize(*this);
        CloseRecord(object);
    }
    // Counts a copy of `object`, which the stream names again where its reader keeps copies;
    // throws once the copies together pass what a file of this size can sensibly need.
    void CountCopy(const wxObject* object);

    // The position of the next read, and whether the whole input has been read.
    long long Tell() const;
    bool AtEnd() const { return Tell() == m_Length; }

    wxInputStream* m_Input = nullptr;
    wxDataInputStream* m_DataIn = nullptr;
    wxOutputStream* m_Output = nullptr;
    wxDataOutputStream* m_DataOut = nullptr;
    ocPanoramaDoc* m_Document = nullptr;
    wxString m_FileName;
    int m_Version = -1;
    long long m_Length = 0;
    std::vector<wxClassInfo*> m_Classes;
    std::vector<wxObject*> m_Objects;
    // The thumbnails read, each owned by its image: no list may name one as well.
    std::unordered_set<const wxObject*> m_Thumbnails;
    MapClassToUint32 m_ClassMap;
    MapObjectToUint32 m_ObjectMap;
    int m_NextClass = 1;
    int m_NextObject = 1;

private:
    // Where a record began, and what its copies cost once it has been read (-1 until then).
    struct RecordCost
    {
        long long start = 0;
        long long copiedBefore = 0;
        long long cost = -1;
    };
    void OpenRecord(const wxObject* object);
    void CloseRecord(const wxObject* object);
    std::unordered_map<const wxObject*, RecordCost> m_RecordCosts;
    long long m_Copied = 0;
    int m_Nesting = 0;
    // The records being read, innermost last, each with the numbers it has read so far.
    std::vector<std::pair<const wchar_t*, int>> m_OpenRecords;

    // The one place every number read passes: the watch sees it, and an integer it changes is
    // brought into [low, high], the range of the type read.
    long long Integer(long long raw, long long low, long long high, const void* field);
    double Real(double raw, const void* field);
    ocNumberRead NextNumber();

    bool OlderForm() const { return m_Version >= 0 && m_Version < kFirstCurrentForm; }
    bool ExtendedVectors() const { return m_Version >= kFirstCurrentForm && m_Version < kCurrentVersion; }

    // Throws unless `bytes` more bytes lie inside the input.
    void Need(long long bytes);
    // Throws when the output refused what was just written.
    void Written();
    void ReadBytes(void* buffer, size_t bytes);
    void WriteBytes(const void* buffer, size_t bytes);
    uint16_t Read16();
    uint32_t Read32();
    void Write16(uint16_t v);
    void Write32(uint32_t v);

    void WriteOlderString(const wxString& v);
    wxString ReadOlderString();
    void WriteOlderTagValue(uint32_t index);
    void WriteExtended(double v);
    double ReadExtended();

    wxObject* ReadCurrentReference(wxClassInfo* expected, bool& isNew);
    wxObject* ReadOlderReference(wxClassInfo* expected, bool& isNew);
    wxClassInfo* FindOlderClass(const wxString& name) const;
    wxClassInfo* ExpectClass(wxClassInfo* found, wxClassInfo* expected);
    wxObject* CreateRegistered(wxClassInfo* info, bool& isNew);
    wxObject* ExistingObject(uint32_t index, wxClassInfo* expected);
};
