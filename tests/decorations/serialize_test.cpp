/*
 * Writes decoration lists to project-file bytes and reads them back, and feeds hand-built records
 * of older versions to the same list reader. The older bytes come from OlderDecorationRecord
 * wrapped by OlderList, and the version passed with them tells the reader which fields to expect,
 * so the two must match. ReadOne hands its decoration to the caller to delete, while lists set to
 * delete their contents free what they hold.
 */
#include "support/octest.h"
#include "record_io.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "services/ocException.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

using namespace std::string_literals;

using dectest::Int;
using dectest::Read;
using dectest::Written;

namespace
{
// A decoration record of the given version as the writer of that time laid it out.
std::string OlderDecorationRecord(bool withHotspot, bool withMovable, int movable)
{
    // Place (5, 6) and extent (10, 20) come first, which read back as left 5, right 15, top 6,
    // bottom 26.
    std::string s = Int(5) + Int(6) + Int(10) + Int(20) + Int(1) + Int(1);
    if (withHotspot)
        s += std::string(2, '\0');  // null reference, older form
    if (withMovable)
        s += Int(movable);
    return s;
}

ocDecoration* ReadOne(const std::string& bytes, int version)
{
    // This list does not own its contents, so the decoration outlives it and passes to the caller;
    // an empty list gives null.
    ListOfDecorations list;
    EXPECT_TRUE(Read(bytes, version, [&](ocProjectFile& f) { f >> list; }));
    EXPECT_EQ(list.GetCount(), 1u);
    return list.GetCount() ? list.GetFirst()->GetData() : nullptr;
}

// An older-form list of one new object of the named class followed by `record`.
std::string OlderList(const std::string& className, const std::string& record)
{
    // The s suffix keeps the zero bytes, where a plain literal would stop. The name length takes
    // two bytes, low byte first: CDecoration has 11 letters, giving 0B 00. The high byte is fixed
    // at zero, so names must stay under 256 letters.
    std::string s = "\x01\x00"s;
    s += "\xFF\xFF\x01\x00"s;
    s += static_cast<char>(className.size());
    s += '\0';
    return s + className + record;
}
} // namespace

// The second list is compared with the first place by place; equal class info shows that the
// reader rebuilt the concrete class and not just the base.
TEST(DecorationRecord, RoundTripKeepsEveryKindAndField)
{
    ListOfDecorations list;
    list.DeleteContents(true);
    ocRectDecoration* rect = new ocRectDecoration(1, 2, 30, 40);
    rect->SetMovable(true);
    ocHotspot* hotspot = new ocHotspot;
    hotspot->SetURL("http://example.invalid/a?b=c");
    hotspot->SetColor(wxColour(1, 2, 3));
    rect->SetHotspot(hotspot);
    list.Append(rect);
    list.Append(new ocCircleDecoration(ocRect(5, 25, 5, 25)));
    list.Append(new ocSpotDecoration(ocPoint(100, 50)));
    list.Append(new ocFlagDecoration(ocPoint(7, 8)));
    ocDecoration* hidden = new ocDecoration(ocPoint(3, 3), ocSize(1, 1));
    hidden->SetVisible(false);
    list.Append(hidden);

    const std::string bytes = Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f << list; });
    ListOfDecorations back;
    back.DeleteContents(true);
    ASSERT_TRUE(Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> back; }));
    ASSERT_EQ(back.GetCount(), list.GetCount());
    for (size_t i = 0; i < list.GetCount(); i++)
    {
        ocDecoration* a = list[i];
        ocDecoration* b = back[i];
        EXPECT_EQ(a->GetClassInfo(), b->GetClassInfo()) << i;
        EXPECT_EQ(a->GetRect(), b->GetRect()) << i;
        EXPECT_EQ(a->GetSpot(), b->GetSpot()) << i;
        EXPECT_EQ(a->GetMovable(), b->GetMovable()) << i;
    }
    ASSERT_NE(back[0]->GetHotspot(), nullptr);
    EXPECT_EQ(back[0]->GetHotspot()->GetURL(), "http://example.invalid/a?b=c");
    EXPECT_EQ(back[0]->GetHotspot()->GetColor(), wxColour(1, 2, 3));
}

TEST(DecorationRecord, OlderVersionsLackHotspotAndMovable)
{
    // Version 27: neither field; the creation function's movable (true) stays.
    std::unique_ptr<ocDecoration> v27(ReadOne(OlderList("CDecoration", OlderDecorationRecord(false, false, 0)), 27));
    ASSERT_TRUE(v27);
    EXPECT_EQ(v27->GetRect(), ocRect(5, 15, 6, 26));
    EXPECT_EQ(v27->GetHotspot(), nullptr);
    EXPECT_TRUE(v27->GetMovable());

    // Version 36: a hotspot field, but the writer's movable value is not in the record.
    std::unique_ptr<ocDecoration> v36(ReadOne(OlderList("CDecoration", OlderDecorationRecord(true, false, 0)), 36));
    EXPECT_TRUE(v36->GetMovable());

    // Here the record does carry the flag, so the stored 0 replaces the true set at creation.
    std::unique_ptr<ocDecoration> v37(ReadOne(OlderList("CDecoration", OlderDecorationRecord(true, true, 0)), 37));
    EXPECT_FALSE(v37->GetMovable());
}

// Where the flag sits depends on the version. At 20 nothing is stored and it is false, at 30 and
// 36 an extra int follows the base record, and at 40 it is the base record's own last field. The 7
// shows that a nonzero value other than 1 also reads as true.
TEST(DecorationRecord, RectangleMovableFlagByVersion)
{
    const struct
    {
        int version;
        std::string record;
        bool movable;
    } cases[] = {
        {20, OlderDecorationRecord(false, false, 0), false},
        {30, OlderDecorationRecord(true, false, 0) + Int(1), true},
        {36, OlderDecorationRecord(true, false, 0) + Int(7), true},
        {40, OlderDecorationRecord(true, true, 1), true},
        {40, OlderDecorationRecord(true, true, 0), false},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<ocDecoration> d(ReadOne(OlderList("CRectDecoration", c.record), c.version));
        ASSERT_TRUE(d) << c.version;
        // The older name CRectDecoration has to map to the present class.
        EXPECT_EQ(d->GetClassInfo(), wxCLASSINFO(ocRectDecoration));
        EXPECT_EQ(d->GetMovable(), c.movable) << c.version;
    }
}

// A place or an extent no drag could give comes within reach, so that a place and an extent
// summed into the decoration's rectangle still make a rectangle.
TEST(DecorationRecord, PlacesAndExtentsNoDragGivesComeWithinReach)
{
    const int reach = ocSettingRange::kDecorationPlace.high;
    // Both int extremes, and one step past the lower bound. Unclamped, INT_MAX + INT_MAX would
    // overflow in the right edge; clamped first, place and extent are both reach and the edge is 2
    // * reach. Negative extents keep their sign, giving -2 * reach.
    for (const int v : {INT_MIN, -reach - 1, INT_MAX})
    {
        const std::string record = Int(v) + Int(v) + Int(v) + Int(v) + Int(1) + Int(1) + std::string(2, '\0') + Int(1);
        std::unique_ptr<ocDecoration> d(ReadOne(OlderList("CRectDecoration", record), 40));
        ASSERT_TRUE(d) << v;
        const ocRect r = d->GetRect();
        const int place = v < 0 ? -reach : reach;
        EXPECT_EQ(r.left, place) << v;
        EXPECT_EQ(r.top, place) << v;
        EXPECT_EQ(r.right, 2 * place) << v;
        EXPECT_EQ(r.bottom, 2 * place) << v;
    }
}

TEST(DecorationRecord, DecorationNamedTwiceIsWrittenOnceAndEachListOwnsItsOwn)
{
    ocRectDecoration* shared = new ocRectDecoration(1, 1, 9, 9);
    ListOfDecorations list;
    list.DeleteContents(true);
    list.Append(shared);
    list.Append(shared);
    const std::string bytes = Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f << list; });
    // The list holds one pointer twice, so it must give up ownership before Clear, or the
    // rectangle would be deleted twice.
    list.DeleteContents(false);
    list.Clear();
    delete shared;
    // Count, header of the first, a back reference to object 1 at the end.
    EXPECT_EQ(bytes.substr(0, 8), Int(2) + "\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Int(1));

    ListOfDecorations back;
    back.DeleteContents(true);
    ASSERT_TRUE(Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> back; }));
    ASSERT_EQ(back.GetCount(), 2u);
    // Two equal decorations, not one object twice: deleting the list frees each once.
    EXPECT_NE(back[0], back[1]);
    EXPECT_EQ(back[0]->GetRect(), back[1]->GetRect());
    EXPECT_EQ(back[1]->GetClassInfo(), wxCLASSINFO(ocRectDecoration));
}

TEST(DecorationRecord, EmptyListAndReadingReplacesContents)
{
    const std::string bytes = Written(ocProjectFile::kCurrentVersion, [](ocProjectFile& f) {
        ListOfDecorations empty;
        f << empty;
    });
    EXPECT_EQ(bytes, Int(0));
    ListOfDecorations list;
    list.DeleteContents(true);
    // Starting with one decoration makes the zero count below prove that reading replaces the
    // contents instead of adding to them.
    list.Append(new ocDecoration);
    ASSERT_TRUE(Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> list; }));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(DecorationRecord, CutShortOrForeignRecordAbandonsTheLoad)
{
    ListOfDecorations list;
    list.DeleteContents(true);
    list.Append(new ocSpotDecoration(ocPoint(4, 4)));
    const std::string bytes = Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f << list; });
    // Cuts at each length short of the whole, so the break falls in the count, the class name and
    // the fields in turn. The fresh owning list frees whatever it had received before the
    // exception.
    for (size_t cut = 1; cut < bytes.size(); cut++)
    {
        ListOfDecorations back;
        back.DeleteContents(true);
        EXPECT_THROW(Read(bytes.substr(0, cut), ocProjectFile::kCurrentVersion,
                          [&](ocProjectFile& f) { f >> back; }),
                     ocException)
            << cut;
    }
    // A hotspot where a decoration is expected.
    const std::string foreign = Int(1) + "\xFF\xFF\xFF\xFF"s + Int(9) + "ocHotspot";
    // The bytes above use the current form with four-byte fields: count 1, FF bytes for a new
    // object, name length 9, then the name.
    ListOfDecorations back;
    EXPECT_THROW(Read(foreign, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> back; }),
                 ocException);
}
