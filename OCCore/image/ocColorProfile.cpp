/*
 * Keeps the list of installed ICC profiles and builds colour transforms from them with Little CMS.
 * The list is filled on the first lookup: profile folders are scanned, each usable file is read
 * and added, a built-in sRGB profile is supplied if none was found, and the result is sorted by
 * name. A profile lives either in a file, whose bytes are read on demand and cached, or in a
 * memory block it owns. Transforms chain profiles in drawing order, and the caller releases them
 * with DestroyColorTransform.
 */
#include "image/ocColorProfile.h"

#include "image/ocColorWorld.h"
#include "services/Cor_Memory.h"
#include "services/ocApp.h"
#include "services/Cor_Text.h"

#include <wx/arrimpl.cpp>
#include <wx/display.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// The array holds its own copies of the profiles added to it, so Add goes through the copy
// constructor and duplicates a memory block as well.
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfColorProfile);

// The finders return pointers into this list, which hold only until UnloadProfiles clears it.
ArrayOfColorProfile ocColorProfile::s_Profile;
// Failed lookups return the address of this shared empty profile instead of null. It must stay
// empty: a change made through such a pointer would show up in every later miss.
ocColorProfile ocColorProfile::s_NoProfile;
bool ocColorProfile::s_ProfileLoaded = false;

namespace
{
namespace fs = std::filesystem;

using ocColorWorld::kStandardSRGBName;

// An ICC header is 128 bytes; the file signature "acsp" sits at byte 36.
constexpr size_t kIccHeaderSize = 128;
constexpr size_t kIccSignatureOffset = 36;

// A file shorter than the 128-byte header fails the read and counts as not a profile.
bool HasIccSignature(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[kIccHeaderSize];
    if (!in.read(header, sizeof header))
        return false;
    return std::memcmp(header + kIccSignatureOffset, "acsp", 4) == 0;
}

// Profile folders in the order they are scanned. The resource folder holds other files too, so only
// its top level is looked at.
struct ProfileFolder
{
    wxString path;
    bool recursive;
};

std::vector<ProfileFolder> ProfileFolders()
{
    const wxString home = wxGetHomeDir();
    // The order matters for duplicates: when two files share a description and a modification
    // time, AddProfile keeps the one from the folder scanned first.
    std::vector<ProfileFolder> folders = {
        {"/usr/share/color/icc", true},
        {home + "/.local/share/icc", true},
        {home + "/.color/icc", true},
    };
    if (app && !app->m_resourceFolder.empty())
        folders.push_back({app->m_resourceFolder, false});
    return folders;
}

// Regular files of one folder, sorted by name so that the scan order does not depend on the file system.
std::vector<fs::path> FilesIn(const ProfileFolder& folder)
{
    std::vector<fs::path> files;
    const fs::path root(folder.path.fn_str().data());
    // Passing an error code keeps file system failures from throwing. An error while stepping
    // through a folder ends that folder's scan but keeps the files found so far.
    std::error_code error;
    if (!fs::is_directory(root, error))
        return files;
    auto collect = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    };
    const auto options = fs::directory_options::skip_permission_denied;
    if (folder.recursive)
        for (auto it = fs::recursive_directory_iterator(root, options, error); !error && it != fs::end(it);
             it.increment(error))
            collect(*it);
    else
        for (auto it = fs::directory_iterator(root, options, error); !error && it != fs::end(it); it.increment(error))
            collect(*it);
    std::sort(files.begin(), files.end());
    return files;
}

wxString FromPath(const fs::path& path)
{
    return wxString(path.c_str(), *wxConvFileName);
}

// The installed profile a folder scan found: the name the folder lists it under and where it lies.
struct CMProfileIterateData
{
    wxString name;
    CMProfileLocation location;
};

void MyCMProfileIterateProc(const CMProfileIterateData& data)
{
    ocColorProfile profile;
    // The file name is only a provisional name. ReadProfile replaces it with the profile's
    // description if there is one, and it also sets the path and date. AddProfile compares all of
    // these, so reading has to come first.
    profile.m_Description = data.name;
    profile.m_UniqueName = data.name;
    profile.m_Location = data.location;
    profile.ReadProfile();
    profile.AddProfile();
}

// Offers every usable profile file of the profile folders to MyCMProfileIterateProc. A file that
// carries the ICC signature but cannot serve as a profile is left out, with the library's reason.
void IterateInstalledProfiles()
{
    for (const ProfileFolder& folder : ProfileFolders())
        for (const fs::path& file : FilesIn(folder))
        {
            // Files without the signature are passed over silently, so ordinary files in the
            // resource folder do not fill the trace with complaints.
            if (!HasIccSignature(file))
                continue;
            CMProfileIterateData data;
            data.name = FromPath(file.filename());
            data.location.locType = cmFileBasedProfile;
            data.location.path = FromPath(file);
            wxString reason;
            if (!ocColorWorld::IsUsableProfileFile(data.location.path, &reason))
            {
                ocColorWorld::Trace("2.0", wxString::Format("Not a usable profile %s: %s", data.location.path, reason));
                continue;
            }
            MyCMProfileIterateProc(data);
        }
}

// The first listed unique name that the sRGB finder accepts, or "".
wxString FindSRGBName(const ArrayOfColorProfile& list)
{
    // The outer loop runs over the names, so the preferred name wins even if the other stands
    // earlier in the list. Only when both are absent does the first name beginning with "srgb" in
    // any case count.
    for (const char* standard : {kStandardSRGBName, "sRGB Profile"})
        for (size_t i = 0; i < list.GetCount(); i++)
            if (list[i].m_UniqueName == standard)
                return standard;
    for (size_t i = 0; i < list.GetCount(); i++)
        if (list[i].m_UniqueName.Lower().StartsWith("srgb"))
            return list[i].m_UniqueName;
    return wxString();
}

unsigned char* CopyBytes(const unsigned char* data, unsigned long size)
{
    // The block comes from Cor_Malloc because Clear releases profile buffers with Cor_Free.
    unsigned char* copy = static_cast<unsigned char*>(Cor_Malloc(size));
    std::memcpy(copy, data, size);
    return copy;
}

// Reads the profile a file holds into a block from Cor_Malloc: as many bytes as its header declares,
// which must lie within the file. Null when the file cannot be read so.
unsigned char* ReadProfileFile(const wxString& path, unsigned long* size)
{
    *size = 0;
    wxFile file;
    if (!wxFile::Exists(path) || !file.Open(path))
        return nullptr;
    unsigned char header[kIccHeaderSize];
    if (file.Read(header, sizeof header) != static_cast<ssize_t>(sizeof header))
        return nullptr;
    // The header opens with the profile size in big-endian order: bytes 00 00 0C 48 give 12 * 256
    // + 72 = 3144.
    const size_t declared = static_cast<size_t>(header[0]) << 24 | static_cast<size_t>(header[1]) << 16 |
                            static_cast<size_t>(header[2]) << 8 | header[3];
    const wxFileOffset length = file.Length();
    // The declared size is checked before the allocation. At least 128 keeps the subtraction below
    // from wrapping around, and the file length limits what a damaged header can ask for. Bytes
    // beyond the declared size are ignored.
    if (declared < kIccHeaderSize || length < 0 || declared > static_cast<unsigned long long>(length))
        return nullptr;
    unsigned char* data = static_cast<unsigned char*>(Cor_Malloc(declared));
    std::memcpy(data, header, sizeof header);
    const size_t rest = declared - sizeof header;
    if (file.Read(data + sizeof header, rest) != static_cast<ssize_t>(rest))
    {
        // After a short read the block is released and the size is still 0, so the caller has
        // nothing to free.
        Cor_Free(data);
        return nullptr;
    }
    *size = static_cast<unsigned long>(declared);
    return data;
}

bool RectIsOnADisplay(const wxRect& screenRect)
{
    for (unsigned int i = 0; i < wxDisplay::GetCount(); i++)
        if (wxDisplay(i).GetGeometry().Intersects(screenRect))
            return true;
    return false;
}

// Adds a profile to a drawing chain, tracing the opening under the given labels.
bool AddTraced(ocColorWorld::Chain& chain, const ocColorProfile& profile, int intent, const char* openedLabel,
               const char* failedLabel, const char* role, const wxString& text)
{
    if (chain.Add(profile, intent))
    {
        ocColorWorld::Trace(openedLabel, wxString::Format("Opened %s profile %s", role, text));
        return true;
    }
    ocColorWorld::Trace(failedLabel, wxString::Format("CMOpenProfile(%s %s) failed %d", role, text, chain.LastError()));
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Construction and copying

ocColorProfile::ocColorProfile() : m_Modified(wxDefaultDateTime), m_DataSize(0), m_FlatData(nullptr), m_FlatSize(0)
{
}

// Displays use the profile the settings name, else the built-in sRGB profile; other devices have no
// profile of their own on this platform.
ocColorProfile::ocColorProfile(unsigned long deviceClass, unsigned long deviceID) : ocColorProfile()
{
    ocColorWorld::Trace("1.2", wxString::Format("Construct profile %04lx, %lu", deviceClass, deviceID));
    if (deviceClass != cmDisplayDeviceClass)
    {
        ocColorWorld::Trace("1.5", wxString::Format("CMGetDeviceDefaultProfileID failed %d", cmsERROR_NOT_SUITABLE));
        *this = s_NoProfile;
        return;
    }
    ocColorWorld::Trace("1.3", wxString::Format("Profile id %lu", deviceID));
    const wxString named =
        app ? app->GetProfileString("Settings/Color management", "display profile", wxString()) : wxString();
    // A name that is not listed finds the empty profile, not null, so the location type is what
    // tells a miss from a hit. A miss falls through to the built-in sRGB.
    const ocColorProfile* configured = named.empty() ? nullptr : FindProfileByUniqueName(named);
    if (configured && configured->m_Location.locType != ocNoProfileLocation)
    {
        *this = *configured;
        return;
    }
    const std::vector<unsigned char>& builtIn = ocColorWorld::BuiltInSRGB();
    // The cast is needed only for the parameter type: CopyData duplicates the bytes and leaves the
    // built-in block unchanged.
    CopyData(const_cast<unsigned char*>(builtIn.data()), builtIn.size());
}

ocColorProfile::ocColorProfile(const ocColorProfile& other) : ocColorProfile()
{
    *this = other;
}

ocColorProfile& ocColorProfile::operator=(const ocColorProfile& other)
{
    // Without this test, assigning a profile to itself would clear the very data about to be
    // copied.
    if (this == &other)
        return *this;
    Clear();
    m_Description = other.m_Description;
    m_UniqueName = other.m_UniqueName;
    m_PathName = other.m_PathName;
    m_Modified = other.m_Modified;
    m_Location = other.m_Location;
    m_DataSize = other.m_DataSize;
    // The location copied above still points at the other profile's block. Each profile needs its
    // own, because both destructors free what they hold. The cached file bytes are not copied; the
    // new profile reads them again when asked.
    if (m_Location.locType == cmPtrBasedProfile)
        m_Location.buffer = other.m_Location.buffer ? CopyBytes(other.m_Location.buffer, m_DataSize) : nullptr;
    return *this;
}

ocColorProfile::~ocColorProfile()
{
    Clear();
}

// Frees what the profile owns and makes it the empty profile.
void ocColorProfile::Clear()
{
    // The location type decides whether there is a buffer to free, so this has to run before
    // m_Location is reset.
    if (m_Location.locType == cmPtrBasedProfile)
        Cor_Free(m_Location.buffer);
    ProfileDataFree();
    m_Description.clear();
    m_UniqueName.clear();
    m_PathName.clear();
    m_Location = CMProfileLocation();
    m_Modified = wxDefaultDateTime;
    m_DataSize = 0;
}

// ---------------------------------------------------------------------------------------------------
// The installed list

void ocColorProfile::LoadProfiles()
{
    if (s_ProfileLoaded)
        return;
    // Set before the scan, so that a lookup made while the list is being built returns at once and
    // does not start another scan.
    s_ProfileLoaded = true;
    // The empty profile has an empty name and so sorts to index 0, the index that FindProfileName
    // answers with an empty string.
    ocColorProfile().AddProfile();
    IterateInstalledProfiles();
    if (FindSRGBName(s_Profile).empty())
    {
        // No sRGB file is installed: the standard profile still has to be there for working spaces
        // and the display. It lives in memory, so the path rule of AddProfile would refuse it.
        ocColorProfile builtIn;
        const std::vector<unsigned char>& bytes = ocColorWorld::BuiltInSRGB();
        builtIn.CopyData(const_cast<unsigned char*>(bytes.data()), bytes.size());
        s_Profile.Add(builtIn);
    }
    s_Profile.Sort(CompareProfileNames);
}

void ocColorProfile::UnloadProfiles()
{
    // Pointers obtained from the finders dangle after this. The next lookup scans the folders
    // again because the flag is reset.
    s_Profile.Clear();
    s_ProfileLoaded = false;
}

int ocColorProfile::FindProfileIndex(wxString uniqueName)
{
    LoadProfiles();
    for (size_t i = 0; i < s_Profile.GetCount(); i++)
        if (s_Profile[i].m_UniqueName == uniqueName)
            return static_cast<int>(i);
    return -1;
}

ocColorProfile* ocColorProfile::FindProfileByUniqueName(wxString uniqueName)
{
    const int index = FindProfileIndex(uniqueName);
    // The result is never null; callers recognise a miss by its empty location.
    return index < 0 ? &s_NoProfile : &s_Profile[index];
}

ocColorProfile* ocColorProfile::FindProfileByPathName(wxString pathName)
{
    LoadProfiles();
    for (size_t i = 0; i < s_Profile.GetCount(); i++)
        if (s_Profile[i].m_PathName == pathName)
            return &s_Profile[i];
    return &s_NoProfile;
}

wxString ocColorProfile::FindProfileName(int index)
{
    LoadProfiles();
    // Index 0 is the empty profile, and the -1 that FindProfileIndex returns for a miss is also
    // caught here, before the cast to an unsigned type.
    if (index <= 0 || static_cast<size_t>(index) >= s_Profile.GetCount())
        return wxString();
    return s_Profile[index].m_UniqueName;
}

wxString ocColorProfile::sRGBProfile()
{
    LoadProfiles();
    return FindSRGBName(s_Profile);
}

int CompareProfileNames(ocColorProfile** a, ocColorProfile** b)
{
    // Case is ignored at first and decides only between names that are otherwise equal, so "Gray"
    // and "gray" keep a fixed order.
    const int noCase = (*a)->m_UniqueName.CmpNoCase((*b)->m_UniqueName);
    return noCase != 0 ? noCase : (*a)->m_UniqueName.Cmp((*b)->m_UniqueName);
}

void ocColorProfile::AddProfile()
{
    // A path already listed is never added twice. Profiles without a file share the empty path, so
    // once the empty profile is in the list they are turned away here.
    for (size_t i = 0; i < s_Profile.GetCount(); i++)
        if (s_Profile[i].m_PathName == m_PathName)
            return;
    for (size_t i = 0; i < s_Profile.GetCount(); i++)
    {
        ocColorProfile& listed = s_Profile[i];
        if (listed.m_UniqueName != m_UniqueName)
            continue;
        // Of several files with one description the most recently modified one is listed.
        const bool newer = m_Modified.IsValid() &&
                           (!listed.m_Modified.IsValid() || m_Modified.GetValue() > listed.m_Modified.GetValue());
        // A valid date beats a missing one, and equal dates leave the earlier entry in place.
        // Replacing the entry by assignment keeps its position in the list.
        if (newer)
            listed = *this;
        return;
    }
    s_Profile.Add(*this);
}

// ---------------------------------------------------------------------------------------------------
// Reading

void ocColorProfile::ReadProfile()
{
    // Works from m_Location alone. A memory profile skips the file checks and keeps an empty path
    // and no date; a file profile that has vanished becomes the empty profile.
    ocColorWorld::Trace("2", wxString());
    const short type = m_Location.locType;
    if (type == cmFileBasedProfile || type == cmPathBasedProfile)
    {
        const bool isFile = type == cmFileBasedProfile;
        m_PathName = m_Location.path;
        ocColorWorld::Trace(isFile ? "2.1" : "2.4",
                            wxString::Format(isFile ? "Read profile from file %s" : "Read profile from path %s", m_PathName));
        if (!wxFile::Exists(m_PathName))
        {
            ocColorWorld::Trace(isFile ? "2.2" : "2.5", "File not found");
            *this = s_NoProfile;
            return;
        }
        ocColorWorld::Trace(isFile ? "2.3" : "2.6", "File exists");
    }

    // If the profile cannot be opened, or has no description, the names set by the caller remain,
    // such as the file name from the folder scan.
    ocColorWorld::OpenedProfile opened(*this);
    if (opened)
    {
        ocColorWorld::Trace("2.7", wxString::Format("Profile ref %p, profile type %d", opened.Get(), type));
        const wxString description = opened.Description();
        if (description.empty())
            ocColorWorld::Trace("2.13", "CMCopyProfileDescriptionString returned nil string");
        else
        {
            ocColorWorld::Trace("2.12", wxString::Format("Profile description %s", description));
            m_Description = description;
            // Lookups by unique name therefore match the description inside the profile, not the
            // name of its file.
            m_UniqueName = description;
        }
    }
    else
        ocColorWorld::Trace("2.8", wxString::Format("CMOpenProfile failed %d, profile type %d", opened.Error(), type));

    // Only the modification time is wanted; AddProfile uses it to choose between profiles of the
    // same name.
    if (!m_PathName.empty() && wxFile::Exists(m_PathName))
        wxFileName(m_PathName).GetTimes(nullptr, &m_Modified, nullptr);
}

void ocColorProfile::CopyData(unsigned char* data, unsigned long size)
{
    // The caller keeps its own block. Missing data or a zero size is passed on as null, which
    // leaves the profile empty.
    SetData(data && size ? CopyBytes(data, size) : nullptr, size);
}

void ocColorProfile::TakeData(unsigned char* data, unsigned long size)
{
    // The profile takes over the block, which must come from Cor_Malloc and must not be freed by
    // the caller afterwards.
    SetData(data, size);
}

void ocColorProfile::SetData(unsigned char* data, unsigned long size)
{
    // The old contents go first, so the block handed in must not be the one this profile already
    // holds. CopyData is free of that limit because it copies before calling here.
    Clear();
    if (!data || size == 0)
    {
        // Ownership passes even when the data is refused: a block given with size 0 is released
        // here.
        Cor_Free(data);
        return;
    }
    m_Location.locType = cmPtrBasedProfile;
    m_Location.buffer = data;
    m_DataSize = size;
    // Location and size must both be set by now, since ReadProfile opens this very object to find
    // its description.
    ReadProfile();
}

// ---------------------------------------------------------------------------------------------------
// Flattening

unsigned char* ocColorProfile::ProfileData()
{
    // The pointer returned still belongs to the profile. For a memory profile it is the live
    // buffer, for a file profile a cached copy that lasts until ProfileDataFree or Clear.
    switch (m_Location.locType)
    {
    case ocNoProfileLocation:
        return nullptr;
    case cmPtrBasedProfile:
        return m_Location.buffer;
    case cmFileBasedProfile:
    case cmPathBasedProfile:
        if (!m_FlatData)
        {
            // A failed read leaves the cache null, so the next call tries the file again.
            m_FlatData = ReadProfileFile(m_Location.path, &m_FlatSize);
            if (!m_FlatData)
                ocColorWorld::Trace("2.14", wxString::Format("Cannot flatten profile %s", ProfileString()));
        }
        return m_FlatData;
    default:
        return nullptr;
    }
}

unsigned long ocColorProfile::ProfileDataSize()
{
    if (m_Location.locType == cmPtrBasedProfile)
        return m_Location.buffer ? m_DataSize : 0;
    // ProfileData runs first and loads the file if necessary; m_FlatSize is meaningful only after
    // that.
    return ProfileData() ? m_FlatSize : 0;
}

void ocColorProfile::ProfileDataFree()
{
    // Drops just the cached copy of a file. The buffer of a memory profile stays, and a later
    // ProfileData call reads the file anew.
    Cor_Free(m_FlatData);
    m_FlatData = nullptr;
    m_FlatSize = 0;
}

// ---------------------------------------------------------------------------------------------------
// Text forms

wxString ocColorProfile::ProfileString() const
{
    return m_UniqueName + " [" + LocationString() + "]";
}

wxString ocColorProfile::LocationString() const
{
    return LocationString(&m_Location);
}

wxString ocColorProfile::LocationString(const CMProfileLocation* location)
{
    switch (location->locType)
    {
    case cmNoProfileBase:
        return "cmNoProfileBase";
    case cmFileBasedProfile:
        return "cmFileBasedProfile " + (location->path.empty() ? wxString("???") : location->path);
    case cmHandleBasedProfile:
        return "cmHandleBasedProfile";
    case cmPtrBasedProfile:
        return "cmPtrBasedProfile";
    default:
        return "cm???BasedProfile";
    }
}

wxString ocColorProfile::Stringify(int code)
{
    // The code is split into four characters, highest byte first: 0x61637370 becomes "acsp". A
    // zero byte ends the text early.
    const unsigned int bits = static_cast<unsigned int>(code);
    char text[5] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                    static_cast<char>(bits), 0};
    return Cor_FromUtf8(text);
}

// ---------------------------------------------------------------------------------------------------
// Transforms

OpaqueCMWorldRef* ocColorProfile::CreateColorTransform(bool enable, const ocColorProfile* from,
                                                       const ocColorProfile* to, int intent)
{
    // Null means that no transform is to be applied, whether because colour management is off or
    // because one side has no profile.
    if (!enable || !from || !to || from->m_Location.locType == ocNoProfileLocation ||
        to->m_Location.locType == ocNoProfileLocation)
        return nullptr;
    ocColorWorld::Chain chain;
    if (!chain.Add(*from, intent) || !chain.Add(*to, intent))
        return nullptr;
    // The caller owns the transform and gives it back through DestroyColorTransform.
    return chain.Concatenate("3.14");
}

OpaqueCMWorldRef* ocColorProfile::CreateColorTransform(bool enable, const ocColorProfile* working, wxDC*,
                                                       wxRect screenRect, wxString displayName, int displayIntent,
                                                       bool proof, const ocColorProfile* proofing,
                                                       wxString proofingName, int proofingIntent)
{
    if (!enable || !working || working->m_Location.locType == ocNoProfileLocation)
    {
        ocColorWorld::Trace("3.0", wxString::Format("%d", enable));
        return nullptr;
    }
    ocColorWorld::Trace("3.1", wxString());

    // Soft proofing renders into the proofing device and back out of it before the display; the
    // steps that land on a device are absolute, so that the paper's white shows.
    const int absolute = INTENT_ABSOLUTE_COLORIMETRIC;
    // With proofing, the chain is working (proofing intent), proofer (absolute), proofer again
    // (display intent), display (absolute). Without it, the chain is working (absolute), display
    // (display intent). The order of the Add calls is the order in which colours pass through.
    ocColorWorld::Chain chain;
    if (!AddTraced(chain, *working, proof ? proofingIntent : absolute, "3.2", "3.3", "working",
                   working->ProfileString()))
        return nullptr;
    if (proof)
    {
        // A proofing name takes precedence over the profile passed in, which is used only when the
        // name is empty and may then be null.
        const ocColorProfile* proofer = proofingName.empty() ? proofing : FindProfileByUniqueName(proofingName);
        if (!proofer || !AddTraced(chain, *proofer, absolute, "3.11", "3.12", "proofing", proofer->ProfileString()) ||
            !chain.Add(*proofer, displayIntent))
            return nullptr;
    }

    const int displayStep = proof ? absolute : displayIntent;
    if (displayName.empty())
    {
        // The rectangle matters only when no display profile is named; if it touches no display,
        // there is no transform.
        if (!RectIsOnADisplay(screenRect))
        {
            ocColorWorld::Trace("3.8", "CGGetDisplaysWithRect failed");
            return nullptr;
        }
        const ocColorProfile display(cmDisplayDeviceClass, 0);
        if (!AddTraced(chain, display, displayStep, "3.6", "3.7", "display", display.LocationString()))
            return nullptr;
    }
    else
    {
        const ocColorProfile* display = FindProfileByUniqueName(displayName);
        if (!AddTraced(chain, *display, displayStep, "3.9", "3.10", "display", display->ProfileString()))
            return nullptr;
    }
    return chain.Concatenate(proof ? "3.13" : "3.14");
}

void ocColorProfile::DestroyColorTransform(OpaqueCMWorldRef*& world)
{
    // The pointer is taken by reference and reset, so a second call deletes null, which C++
    // permits.
    delete world;
    world = nullptr;
}
