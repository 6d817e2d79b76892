/*
 * Checks the ocHotspot record: its defaults, its copies, its form in a project file and the
 * cleaned versions of its text fields. Filled supplies a record, RoundTrip sends it through a
 * project file held in memory, and ExpectSameFields compares the result. The number and the three
 * flags are checked by the tests themselves, because a copy or an older file does not carry them
 * all.
 */
#include "support/octest.h"

#include "decorations/ocHotspot.h"
#include "document/ocProjectFile.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <memory>

namespace
{
// Each value differs from what a new record has, so a field lost on the way shows up as a default.
// The caller owns the result.
ocHotspot* Filled()
{
    ocHotspot* h = new ocHotspot;
    h->SetNumber(7);
    h->SetName("Tower");
    h->SetURL("http://example.invalid/t.html");
    h->SetTarget("_blank");
    h->SetShow(HotspotShowAlways);
    h->SetColor(wxColour(0x12, 0x34, 0x56));
    h->SetText("Gr\u00fc\u00dfe");
    h->SetIsBookmark(true);
    h->SetIsDefaultView(true);
    h->SetIsUntilted(false);
    return h;
}

void ExpectSameFields(ocHotspot& a, ocHotspot& b)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetURL(), b.GetURL());
    EXPECT_EQ(a.GetTarget(), b.GetTarget());
    EXPECT_EQ(a.GetShow(), b.GetShow());
    EXPECT_EQ(a.GetColor(), b.GetColor());
    EXPECT_EQ(a.GetText(), b.GetText());
}

// The record written in `writeVersion` and read back in `readVersion`.
std::unique_ptr<ocHotspot> RoundTrip(ocHotspot* h, int writeVersion, int readVersion)
{
    wxMemoryOutputStream out;
    {
        // The inner block ends the writer's life before the bytes are taken from the stream.
        ocProjectFile file(out);
        file.m_Version = writeVersion;
        file << h;
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    // The stream reads straight from this buffer without taking it over, so bytes must outlive the
    // reading.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    file.m_Version = readVersion;
    ocHotspot* back = nullptr;
    file >> back;
    return std::unique_ptr<ocHotspot>(back);
}
} // namespace

TEST(Hotspot, NewRecordDefaults)
{
    ocHotspot h;
    EXPECT_EQ(h.GetNumber(), -1);
    EXPECT_TRUE(h.GetName().empty() && h.GetURL().empty() && h.GetTarget().empty() && h.GetText().empty());
    EXPECT_EQ(h.GetShow(), HotspotShowNormal);
    EXPECT_EQ(h.GetColor(), wxColour(255, 0, 0));
    EXPECT_FALSE(h.GetIsBookmark());
    EXPECT_FALSE(h.GetIsDefaultView());
    EXPECT_TRUE(h.GetIsUntilted());
}

TEST(Hotspot, CloneDropsOnlyTheNumber)
{
    std::unique_ptr<ocHotspot> h(Filled());
    std::unique_ptr<ocHotspot> copy(h->Clone());
    EXPECT_EQ(copy->GetNumber(), -1);
    ExpectSameFields(*h, *copy);
    EXPECT_TRUE(copy->GetIsBookmark());
    EXPECT_TRUE(copy->GetIsDefaultView());
    EXPECT_FALSE(copy->GetIsUntilted());
}

TEST(Hotspot, RecordRoundTripsInBothForms)
{
    std::unique_ptr<ocHotspot> h(Filled());
    // Writer and reader get the same version, so both use the same layout. The number 7 is not
    // part of the record and comes back as -1.
    for (int version : {ocProjectFile::kCurrentVersion, 58})
    {
        std::unique_ptr<ocHotspot> back = RoundTrip(h.get(), version, version);
        ASSERT_TRUE(back) << version;
        ExpectSameFields(*h, *back);
        EXPECT_EQ(back->GetNumber(), -1);
        EXPECT_TRUE(back->GetIsBookmark());
        EXPECT_FALSE(back->GetIsUntilted());
    }
}

TEST(Hotspot, Version44FilesKeepTheFlagDefaults)
{
    // A writer of version 44 did not write the three flags: read what it wrote.
    std::unique_ptr<ocHotspot> h(Filled());
    wxMemoryOutputStream out;
    {
        ocProjectFile file(out);
        file.m_Version = 44;
        // The record is built by hand: the header, then the fields in the order the reader
        // expects, with the show mode as an int.
        file.WriteObjectHeader(h.get());
        file << h->GetName() << h->GetURL() << h->GetTarget() << static_cast<int>(h->GetShow())
             << h->GetColor() << h->GetText();
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    file.m_Version = 44;
    ocHotspot* back = nullptr;
    file >> back;
    // Ownership is taken before the ASSERT, which would otherwise leave the test without freeing
    // the record.
    std::unique_ptr<ocHotspot> owned(back);
    ASSERT_TRUE(back);
    // Reaching the end exactly shows that the reader consumed the six fields and left nothing
    // over. The flags checked below are the opposite of those in Filled, so they can only be the
    // defaults.
    EXPECT_TRUE(file.AtEnd());
    ExpectSameFields(*h, *back);
    EXPECT_FALSE(back->GetIsBookmark());
    EXPECT_FALSE(back->GetIsDefaultView());
    EXPECT_TRUE(back->GetIsUntilted());
}

TEST(Hotspot, SafeFieldsKeepOnlyLettersDigitsAndTheAllowed)
{
    ocHotspot h;
    h.SetName("a<b> c");
    h.SetURL("x y/z");
    h.SetTarget("_top!");
    h.SetText("1+1");
    // The first argument lists extra characters to keep, the second is the replacement. Here the
    // space stays and both angle brackets become "_".
    EXPECT_EQ(h.SafeName(" ", "_"), "a_b_ c");
    // With "%" as replacement the character's hex code follows it, so a space becomes "%20". An
    // empty replacement, as in the next check, simply drops the character.
    EXPECT_EQ(h.SafeURL("/", "%"), "x%20y/z");
    EXPECT_EQ(h.SafeTarget("_", ""), "_top");
    EXPECT_EQ(h.SafeText("", "-"), "1-1");
}
