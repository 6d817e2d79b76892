// The LittleCMS side of the colour profiles: the library context and its error reports, opened
// profiles, the chains of profiles that become colour worlds, and the world itself. Only the colour
// profile code includes this header; everyone else sees OpaqueCMWorldRef as an opaque handle.
#pragma once

#include "image/ocColorProfile.h"
#include "image/ocMatrixShaper.h"

#include <lcms2.h>

#include <memory>
#include <vector>

// A colour world: the chain of opened profiles with the intent of each step, and the transforms
// made from it, one per pair of pixel layouts asked for. LittleCMS binds a transform to its layouts,
// while callers use one world for 8- and 16-bit pixels alike.
struct OpaqueCMWorldRef
{
    OpaqueCMWorldRef() = default;
    OpaqueCMWorldRef(const OpaqueCMWorldRef&) = delete;
    OpaqueCMWorldRef& operator=(const OpaqueCMWorldRef&) = delete;
    ~OpaqueCMWorldRef();

    // The transform between two LittleCMS pixel layouts; null when the library refuses the chain.
    cmsHTRANSFORM Transform(cmsUInt32Number inFormat, cmsUInt32Number outFormat);
    // Whether the library can join the steps at all.
    bool CanJoin();
    // The direct 16-bit path when the chain allows one, else null.
    const ocMatrixShaper* MatrixShaper16();

    std::vector<cmsHPROFILE> profiles;
    std::vector<cmsUInt32Number> intents;

private:
    cmsHTRANSFORM Create(cmsUInt32Number inFormat, cmsUInt32Number outFormat, cmsUInt32Number flags);

    struct Entry
    {
        cmsUInt32Number inFormat;
        cmsUInt32Number outFormat;
        cmsHTRANSFORM transform;
    };
    std::vector<Entry> m_transforms;
    std::unique_ptr<ocMatrixShaper> m_shaper;
    bool m_shaperTried = false;
};

namespace ocColorWorld
{
// The description of the built-in sRGB profile: the standard profile's own name, so that settings
// naming it find the built-in one on systems without the file.
inline constexpr const char* kStandardSRGBName = "sRGB IEC61966-2.1";

// The trace category of colour management.
constexpr int kTraceColor = 9;

// One line of the colour-management trace.
void Trace(const char* label, const wxString& text);

// The ICC bytes of the built-in sRGB profile.
const std::vector<unsigned char>& BuiltInSRGB();

// Whether a file opens as a profile that can take part in a transform; otherwise the reason.
bool IsUsableProfileFile(const wxString& path, wxString* reason);

// A profile opened from its location for as long as this object lives.
class OpenedProfile
{
public:
    explicit OpenedProfile(const ocColorProfile& profile);
    OpenedProfile(const OpenedProfile&) = delete;
    OpenedProfile& operator=(const OpenedProfile&) = delete;
    ~OpenedProfile();

    explicit operator bool() const { return m_handle != nullptr; }
    cmsHPROFILE Get() const { return m_handle; }
    // Gives up ownership of the handle.
    cmsHPROFILE Release();
    // The library's error code when opening failed.
    int Error() const { return m_error; }
    // The profile's description, "" when it has none.
    wxString Description() const;

private:
    cmsHPROFILE m_handle;
    int m_error;
};

// The steps of a transform being put together: each profile with its intent, in order.
class Chain
{
public:
    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain();

    // Opens the profile as the next step; false when it cannot be opened.
    bool Add(const ocColorProfile& profile, int intent);
    int LastError() const { return m_error; }
    // The world over the steps; null (traced under failedLabel) when the library cannot join them.
    OpaqueCMWorldRef* Concatenate(const char* failedLabel);

private:
    std::vector<cmsHPROFILE> m_profiles;
    std::vector<cmsUInt32Number> m_intents;
    int m_error = 0;
};
}  // namespace ocColorWorld
