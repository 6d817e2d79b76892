// ICC colour profiles and the colour transforms between them, on LittleCMS 2.
//
// A profile names one ICC profile by where its bytes live (a file, a path or a block of memory it
// owns). The class also keeps the sorted list of installed profiles that settings and the colour
// dialogs refer to by unique name, finds the standard sRGB profile, and turns pairs (or, for soft
// proofing, chains) of profiles into colour worlds that match 8- and 16-bit bitmaps.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/datetime.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
class ocColorProfile;

// The colour world of a transform: opaque to callers, owned by whoever created it and released with
// ocColorProfile::DestroyColorTransform. Null means "no colour matching".
struct OpaqueCMWorldRef;

// Kinds of profile location. The numbers are stored and compared elsewhere; -1 marks "no profile".
enum
{
    ocNoProfileLocation = -1,
    cmNoProfileBase = 0,
    cmFileBasedProfile = 1,
    cmHandleBasedProfile = 2,
    cmPtrBasedProfile = 3,
    cmPathBasedProfile = 5
};

// Where a profile's ICC bytes are found.
struct CMProfileLocation
{
    short locType = ocNoProfileLocation;
    wxString path;                    // file and path locations: the file's full name
    unsigned char* buffer = nullptr;  // memory locations: the bytes, owned by the profile
};

// Pixel layouts of the bitmap matchers: a set of flags. Values in use: 1, 2, 5 and 6.
typedef int BitmapFormat;
enum
{
    bitmapRedFirst = 1,   // red, green, blue
    bitmapBlueFirst = 2,  // blue, green, red
    bitmapFourBytes = 4   // a fourth byte follows the colours and is carried along unmatched
};

// Device classes of the device constructor (four-character codes).
enum : unsigned long
{
    cmDisplayDeviceClass = 0x6D6E7472,  // 'mntr'
    cmPrinterDeviceClass = 0x70727472   // 'prtr'
};

WX_DECLARE_USER_EXPORTED_OBJARRAY(ocColorProfile, ArrayOfColorProfile, OCCORE_API);

class OCCORE_API ocColorProfile
{
public:
    ocColorProfile();
    ocColorProfile(unsigned long deviceClass, unsigned long deviceID);
    ocColorProfile(const ocColorProfile& other);
    ocColorProfile& operator=(const ocColorProfile& other);
    virtual ~ocColorProfile();

    // The installed list. Every look-up loads it first.
    static void LoadProfiles();
    // Forgets the installed list, so that the next look-up scans the profile folders again.
    static void UnloadProfiles();
    static int FindProfileIndex(wxString uniqueName);
    static ocColorProfile* FindProfileByUniqueName(wxString uniqueName);
    static ocColorProfile* FindProfileByPathName(wxString pathName);
    static wxString FindProfileName(int index);
    static wxString sRGBProfile();

    // Completes the profile from its location: path, description and modification time.
    void ReadProfile();
    // Adds a copy to the installed list, keeping one entry per file and per unique name.
    void AddProfile();
    // Make the profile memory-based over ICC bytes: CopyData copies them, TakeData takes a block
    // allocated with Cor_Malloc and frees it with the profile.
    void CopyData(unsigned char* data, unsigned long size);
    void TakeData(unsigned char* data, unsigned long size);

    // The ICC bytes: a memory profile's own, else a flattened copy made on first use; null and 0
    // when there is no profile or its bytes cannot be had.
    unsigned char* ProfileData();
    unsigned long ProfileDataSize();
    void ProfileDataFree();

    // Whether the profile describes RGB colours, the only ones the image writers put in files.
    bool HoldsRgb() const;
    wxString ProfileString() const;
    wxString LocationString() const;
    static wxString LocationString(const CMProfileLocation* location);
    static wxString Stringify(int code);

    // A world from one profile to another, for loading and saving. Null unless enabled and both
    // profiles can be opened.
    static OpaqueCMWorldRef* CreateColorTransform(bool enable, const ocColorProfile* from,
                                                  const ocColorProfile* to, int intent);
    // A world for drawing: working profile to the display's profile (the named one, else the one of
    // the display under screenRect), optionally through a proofing profile. dc is not used.
    static OpaqueCMWorldRef* CreateColorTransform(bool enable, const ocColorProfile* working, wxDC* dc,
                                                  wxRect screenRect, wxString displayName, int displayIntent,
                                                  bool proof, const ocColorProfile* proofing,
                                                  wxString proofingName, int proofingIntent);
    static void DestroyColorTransform(OpaqueCMWorldRef*& world);

    // Matches width x height pixels; rows step by their row bytes. src and dst may be the same
    // buffer. Without a world the pixels are only rearranged between the formats. Returns true.
    static bool TranslateBitmapBits_8(OpaqueCMWorldRef* world, unsigned char* src, BitmapFormat srcFormat,
                                      int width, int height, int srcRowBytes, unsigned char* dst,
                                      BitmapFormat dstFormat, int dstRowBytes);
    // Matches pixels of three 16-bit samples, red first; the formats are ignored. Without a world
    // the pixels are copied. The result carries no meaning (false).
    static bool TranslateBitmapBits_16(OpaqueCMWorldRef* world, unsigned short* src, BitmapFormat srcFormat,
                                       int width, int height, int srcRowBytes, unsigned short* dst,
                                       BitmapFormat dstFormat, int dstRowBytes);

    wxString m_Description;
    wxString m_UniqueName;
    wxString m_PathName;
    CMProfileLocation m_Location;
    wxDateTime m_Modified;
    unsigned long m_DataSize;
    unsigned char* m_FlatData;
    unsigned long m_FlatSize;

    static ArrayOfColorProfile s_Profile;
    static ocColorProfile s_NoProfile;
    static bool s_ProfileLoaded;

private:
    void Clear();
    void SetData(unsigned char* data, unsigned long size);
};

// The sort order of the installed list: unique names ignoring case, then case-sensitively.
OCCORE_API int CompareProfileNames(ocColorProfile** a, ocColorProfile** b);
