// Shared pieces of the settings-profile tests: a clean "/Profiles" store and a frame to parent
// dialogs to.
#pragma once

#include "support/octest.h"

#include "dialogs/ocProfile.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/translation.h>

namespace octest
{
// The new-project profile's name in the German catalog.
const wchar_t* const kGermanNewProject = L"Vorgaben f\u00fcr neue Projekte";

class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup("/Profiles");
        // What the start-up makes sure of: both built-in profiles exist, with the document's tools.
        Store("Factory default settings", "Project properties", "sample size", 0);
        Store("New project default settings", "Project properties", "sample size", 0);
        m_frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(100, 80), wxSize(700, 500));
    }

    void TearDown() override
    {
        wxTranslations::Set(nullptr);
        m_frame->Destroy();
        wxConfigBase* config = wxConfigBase::Get();
        config->SetPath("/");
        config->DeleteGroup("/Profiles");
    }

    // A key in the tool's group of a profile, which makes the profile hold settings for the tool.
    static void Store(const wxString& profile, const wxString& tool, const wxString& key, long value)
    {
        wxConfigBase::Get()->Write("/Profiles/" + profile + "/" + tool + "/" + key, value);
    }

    static bool HasGroup(const wxString& path) { return wxConfigBase::Get()->HasGroup(path); }

    // The profile groups in the store, sorted.
    static wxArrayString ProfileNames()
    {
        wxConfigBase* config = wxConfigBase::Get();
        config->SetPath("/Profiles");
        wxArrayString names;
        wxString group;
        long cookie = 0;
        for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
            names.Add(group);
        config->SetPath("/");
        names.Sort();
        return names;
    }

    wxFrame* m_frame = nullptr;
};
}  // namespace octest
