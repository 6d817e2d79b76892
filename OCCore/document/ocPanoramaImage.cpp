// The panorama's life cycle: construction, copying, its wrappers and their document, image
// numbers, and its record in the project file.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignRect.h"
#include "align/ocAlignableFlatSourceImage.h"
#include "decorations/ocSeam.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "services/ocApp.h"

#include <algorithm>
#include <numeric>

// Keeps the wrappers in m_Sources, the seams between them and the stitching points in step when a
// panorama is created, copied, taken over or read from a project. InitFrom sets the plain values
// first, then the wrappers, then the seams and stitching points that refer to them. Wrappers hold
// a pointer to this panorama's exposure table, so the code that brings them in points them at it
// again. Serialize writes one fixed order; ReadRecord follows it with version tests, and AfterRead
// then derives what depends on several items at once.
wxIMPLEMENT_DYNAMIC_CLASS(ocPanoramaImage, ocMultiSourceImage);

namespace
{
// Versions of the project file from which the record holds each item.
const int kUpdateSuspendedAfter = 31;
// An After bound is exclusive, while From and UpTo are inclusive: a version 51 record has no
// stitching method, a version 52 record has one.
const int kMethodAfter = 51;
const int kFloatFocalUpTo = 26;
const int kBarrelAfter = 30;
const int kFalloffAfter = 32;
const int kFilmPlaneAfter = 9;
const int kProjectionFrom = 16;
const int kProjectionUpTo = 29;
const int kConnectEndsAfter = 13;
const int kAutoExposureAfter = 37;
const int kExposureTableAfter = 16;
const int kExposureCorrectionAfter = 45;
const int kFovRecomputedUpTo = 56;
const int kWrapperProjectionAfter = 24;
const int kLensProjectionUpTo = 57;

// Written as a whole int, 0 or 1, because FlagIn reads an int back.
void FlagOut(ocProjectFile& file, bool flag)
{
    file << static_cast<int>(flag ? 1 : 0);
}

bool FlagIn(ocProjectFile& file)
{
    int v = 0;
    file >> v;
    return v != 0;
}

// A choice is read as one of those the dialogs offer.
template <typename E>
E EnumIn(ocProjectFile& file, ocIntRange choices)
{
    // The number is clamped before the cast, so one outside the offered range cannot become an
    // enumerator the code has no case for.
    int v = 0;
    file >> v;
    return static_cast<E>(choices.Clamp(v));
}
} // namespace

ocPanoramaImage::ocPanoramaImage()
    : m_SeamsValid(false), m_UpdateSuspended(false), m_ConnectEnds(false), m_AutoExposure(false),
      m_StitchingMethod(StitchAutomatic), m_FocalLength(1.0), m_BarrelAmount(0.0), m_FalloffAmount(0.0),
      m_FalloffSize(0.0), m_FilmPlane(FilmPlaneFlat), m_Rendered(false), m_ExposureMin(0.0), m_ExposureMax(1.0),
      m_ExposureExp(1.0)
{
    // The identity table: entry 200 holds 200, so a lookup changes no brightness until a real
    // table replaces it.
    std::iota(m_ExposureTable, m_ExposureTable + 256, 0);
    m_Type = wxS("stitched");
    m_Computed = true;
    m_ProjectionEditable = false;
    m_FovEditable = true;
}

ocPanoramaImage::~ocPanoramaImage()
{
    DeleteWrappers();
}

void ocPanoramaImage::DeleteWrappers()
{
    // The node is erased before its image is deleted, and each round starts again at the list's
    // head, so no node pointer is kept across DeleteImage. With a document, deletion goes through
    // it because NewWrapper put the wrapper on the document's all-images list.
    while (wxListOfImagesNode* first = m_Sources.GetFirst())
    {
        ocImage* wrapper = first->GetData();
        m_Sources.Erase(first);
        if (!wrapper)
            continue;
        if (m_Document)
            m_Document->DeleteImage(wrapper);
        else
            delete wrapper;
    }
}

std::vector<ocAlignableImage*> ocPanoramaImage::Wrappers()
{
    // A snapshot, so a caller may change m_Sources while walking it. Null and non-alignable
    // entries are left out, so an index here can be lower than the entry's position in m_Sources.
    std::vector<ocAlignableImage*> wrappers;
    wrappers.reserve(m_Sources.GetCount());
    for (ocImage* image : m_Sources)
        if (ocAlignableImage* wrapper = dynamic_cast<ocAlignableImage*>(image))
            wrappers.push_back(wrapper);
    return wrappers;
}

ocAlignableImage* ocPanoramaImage::NewWrapper(ocImage* photograph, FilmPlane plane, ocAlignableImage* reference,
                                              int projection)
{
    // The film plane alone picks the class. A negative projection leaves the flat-source wrapper
    // with the one it was constructed with, and the full-filter kind ignores the argument.
    ocAlignableImage* wrapper;
    if (plane != FilmPlaneFlat)
        wrapper = new ocAlignableFullFilterImage(photograph);
    else
    {
        wrapper = new ocAlignableFlatSourceImage(photograph);
        if (projection >= 0)
            wrapper->SetProjection(static_cast<Projection>(projection));
    }
    wrapper->m_Type = wxS("warped");
    wrapper->SetDocument(m_Document);
    wrapper->SetColor(m_Document ? &m_Document->m_ColorCorrection : m_DocColor);
    wrapper->SetReferenceImage(reference);
    // Stores the address of the table, not its 256 values: later changes to the table reach the
    // wrapper, and the wrapper must not use it after this panorama is gone.
    wrapper->m_ExposureTable = m_ExposureTable;
    if (m_Document)
        m_Document->AddImageToList(wrapper, &m_Document->m_AllImages);
    return wrapper;
}

// --- copying ---

ocImage* ocPanoramaImage::Clone()
{
    ocPanoramaImage* clone = new ocPanoramaImage;
    clone->CloneInitFrom(this);
    return clone;
}

// Another panorama is copied with new wrappers of its own; an image of a different class can give
// only what the multi-source base knows.
void ocPanoramaImage::CloneInitFrom(ocImage* image)
{
    if (ocPanoramaImage* other = dynamic_cast<ocPanoramaImage*>(image))
        InitFrom(other, true);
    else
        ocMultiSourceImage::CloneInitFrom(image);
}

void ocPanoramaImage::InitFrom(ocPanoramaImage* other, bool copy)
{
    if (!other || other == this)
        return;
    // In a take-over the present wrappers go first, while m_Sources still lists them; later the
    // list holds those of other.
    if (!copy)
        DeleteWrappers();
    // The qualified call matters: the plain virtual one would come back through this class's
    // CloneInitFrom into InitFrom.
    ocMultiSourceImage::CloneInitFrom(other);

    m_WizSettings = other->m_WizSettings;
    m_StitchingMethod = other->m_StitchingMethod;
    m_FocalLength = other->m_FocalLength;
    m_BarrelAmount = other->m_BarrelAmount;
    m_FalloffAmount = other->m_FalloffAmount;
    m_FalloffSize = other->m_FalloffSize;
    m_ConnectEnds = other->m_ConnectEnds;
    m_AutoExposure = other->m_AutoExposure;
    m_FilmPlane = other->m_FilmPlane;
    m_Projection = other->m_Projection;
    m_Rendered = other->m_Rendered;
    m_FovEditable = other->m_FovEditable;

    if (copy)
    {
        // The list is emptied without deleting, since entries taken over by the base copy are
        // still other's wrappers; CopyWrappersFrom then fills it with new ones.
        m_Sources.Clear();
        CopyWrappersFrom(other);
    }
    else
    {
        // The wrappers now belong to this panorama. Were they still listed in other, its
        // destructor would delete them through DeleteWrappers.
        other->m_Sources.Clear();
        for (ocAlignableImage* wrapper : Wrappers())
            wrapper->m_ExposureTable = m_ExposureTable;
    }

    // Only the contents move. The wrappers already point at this array, so they see the copied
    // values although they were linked before this line.
    std::copy(other->m_ExposureTable, other->m_ExposureTable + 256, m_ExposureTable);
    m_ExposureMin = other->m_ExposureMin;
    m_ExposureMax = other->m_ExposureMax;
    m_ExposureExp = other->m_ExposureExp;

    // Must follow the wrapper step, because seams are matched against the new list, and must
    // precede the removal of other's decorations.
    RepointSeams(other, copy);
    if (!copy)
        other->SetDecorations(nullptr);
    RebindStitchingPoints();
    m_SeamsValid = false;
}

// Needs m_FilmPlane already copied from other, as it decides the class of the new wrappers. The
// references are chained anew: copies of A, B and C refer to nothing, to the copy of A and to the
// copy of B, never to the originals.
void ocPanoramaImage::CopyWrappersFrom(ocPanoramaImage* other)
{
    ocAlignableImage* previous = nullptr;
    for (ocAlignableImage* old : other->Wrappers())
    {
        ocAlignableImage* wrapper = NewWrapper(old->m_Source, m_FilmPlane, nullptr, -1);
        // The alignment state, lens model, sizes, projection, fields of view and decorations
        // (stitching points, fine-tune rectangles) come over with the image record.
        wrapper->CloneInitFrom(old);
        // These values are set again after CloneInitFrom, so that nothing taken from the old
        // wrapper ties the copy to other's document, colour correction, neighbours or exposure
        // table.
        wrapper->m_Type = wxS("warped");
        wrapper->SetDocument(m_Document);
        wrapper->SetColor(m_Document ? &m_Document->m_ColorCorrection : m_DocColor);
        wrapper->SetReferenceImage(previous);
        wrapper->m_ExposureTable = m_ExposureTable;
        m_Sources.Append(wrapper);
        previous = wrapper;
    }
}

void ocPanoramaImage::RepointSeams(ocPanoramaImage* other, bool copy)
{
    // Old and new wrappers are paired by index, which works because CopyWrappersFrom makes one
    // wrapper for each entry of other's list, in the same order. A take-over needs no pairing: its
    // seams already name the wrappers that moved here.
    const std::vector<ocAlignableImage*> oldWrappers = copy ? other->Wrappers() : std::vector<ocAlignableImage*>();
    const std::vector<ocAlignableImage*> newWrappers = Wrappers();
    // The wrapper of this panorama at the position `image` has among other's, or null.
    auto counterpart = [&](ocImage* image) -> ocImage* {
        if (!image)
            return nullptr;
        auto at = std::find(oldWrappers.begin(), oldWrappers.end(), image);
        if (at == oldWrappers.end() || size_t(at - oldWrappers.begin()) >= newWrappers.size())
            return nullptr;
        return newWrappers[at - oldWrappers.begin()];
    };

    // Strays are collected first and removed after the loop, since removing a decoration while
    // walking m_Decorations would upset the iteration.
    std::vector<ocSeam*> strays;
    for (ocDecoration* decoration : m_Decorations)
    {
        ocSeam* seam = dynamic_cast<ocSeam*>(decoration);
        if (!seam)
            continue;
        seam->SetPanoramaImage(this);
        if (!copy)
            continue;
        ocImage* left = counterpart(seam->GetLeftImage());
        ocImage* right = counterpart(seam->GetRightImage());
        // A seam between images that other does not list would point at images this panorama
        // does not hold; it is dropped, and the next render makes the seams it needs.
        if (!left || !right)
        {
            strays.push_back(seam);
            continue;
        }
        seam->SetLeftImage(left);
        seam->SetRightImage(right);
        // Unlike left and right, a primary image without a counterpart does not drop the seam; it
        // just becomes null.
        seam->SetPrimaryImage(counterpart(seam->GetPrimaryImage()));
    }
    for (ocSeam* seam : strays)
    {
        RemoveDecoration(seam);
        delete seam;
    }
}

void ocPanoramaImage::RebindStitchingPoints()
{
    // A pair's points are kept among the decorations of its left wrapper, so wrapper i's points
    // are bound to i and i + 1. The last wrapper has no right neighbour and is not visited;
    // writing the test as i + 1 < size also keeps an empty list from wrapping below zero.
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    for (size_t i = 0; i + 1 < wrappers.size(); ++i)
        for (ocDecoration* decoration : *wrappers[i]->GetDecorations())
            if (ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration))
                point->SetThisAndThat(wrappers[i], wrappers[i + 1]);
}

// --- sources, document, colour ---

void ocPanoramaImage::SetSourceImages(const ListOfImages* images)
{
    if (!images)
        return;
    // Present entries stay, so a second call with the same images lists them twice.
    for (ocImage* image : *images)
        m_Sources.Append(image);
}

void ocPanoramaImage::SetDocument(ocPanoramaDoc* document)
{
    ocMultiSourceImage::SetDocument(document);
    for (ocImage* wrapper : m_Sources)
        if (wrapper)
            wrapper->SetDocument(document);
}

void ocPanoramaImage::SetColor(ocColorCorrection* color)
{
    ocMultiSourceImage::SetColor(color);
    for (ocImage* wrapper : m_Sources)
        if (wrapper)
            wrapper->SetColor(color);
}

bool ocPanoramaImage::DoesDependOn(ocImage* image)
{
    // While suspended, the panorama reports no dependency at all, so a caller that asks before
    // passing on a change leaves it alone.
    if (m_UpdateSuspended)
        return false;
    return ocImage::DoesDependOn(image) || (image && m_Sources.Find(image));
}

void ocPanoramaImage::Unmark()
{
    ocMultiSourceImage::Unmark();
    for (ocImage* wrapper : m_Sources)
        if (wrapper)
            wrapper->Unmark();
}

void ocPanoramaImage::SwapOut(bool makeLazy)
{
    // The two-image alignment view over one of this panorama's pairs draws from the panorama's
    // wrappers; the panorama stays while it is shown.
    if (ocAlignImage* view = m_Document ? dynamic_cast<ocAlignImage*>(m_Document->m_CurrentImage) : nullptr)
        if ((view->m_Left && m_Sources.Find(view->m_Left)) || (view->m_Right && m_Sources.Find(view->m_Right)))
            return;
    ocMultiSourceImage::SwapOut(makeLazy);
}

wxMenu* ocPanoramaImage::OnContextMenu(wxContextMenuEvent&, ocImage* image)
{
    return image == this && app ? app->m_stitchMenu : nullptr;
}

// --- state ---

void ocPanoramaImage::SetConnectEnds(bool connect)
{
    m_ConnectEnds = connect;
    // Connected ends rule out editing the field of view. AfterRead applies the same rule, as it
    // reads m_ConnectEnds without this setter.
    m_FovEditable = !connect;
}

bool ocPanoramaImage::IsFinetuned()
{
    for (ocAlignableImage* wrapper : Wrappers())
        if (wrapper->IsFinetuned())
            return true;
    return false;
}

// Numbers each entry together with the chain of images beneath it: of three entries, the second
// wrapper and its photograph both become 2 of 3. A null entry still uses up a number. A photograph
// listed under two wrappers keeps the later number. A count of 0 resets both fields to 0.
void ocPanoramaImage::NumberImages(int count)
{
    int number = 0;
    for (ocImage* entry : m_Sources)
    {
        ++number;
        for (ocImage* image = entry; image; image = image->m_Source)
        {
            image->m_ImageNumber = count ? number : 0;
            image->m_ImageCount = count;
            // An image that is its own source ends the chain here; otherwise the loop would not
            // stop.
            if (image->m_Source == image)
                break;
        }
    }
}

void ocPanoramaImage::SetImageNumbers()
{
    NumberImages(static_cast<int>(m_Sources.GetCount()));
}

void ocPanoramaImage::ResetImageNumbers()
{
    NumberImages(0);
}

// --- project record ---

void ocPanoramaImage::Serialize(ocProjectFile& file)
{
    // The base record comes first, then the wizard settings, then this class's items, both when
    // reading and when writing. An item added to the writing half needs its place in ReadRecord at
    // the same point, behind a version test.
    ocMultiSourceImage::Serialize(file);
    m_WizSettings.Serialize(file);
    if (file.IsLoading())
    {
        ReadRecord(file);
        AfterRead(file.m_Version);
        return;
    }
    FlagOut(file, m_UpdateSuspended);
    file << static_cast<int>(m_StitchingMethod) << m_FocalLength << m_BarrelAmount << m_FalloffAmount
         << m_FalloffSize << static_cast<int>(m_FilmPlane);
    FlagOut(file, m_ConnectEnds);
    FlagOut(file, m_AutoExposure);
    for (unsigned char entry : m_ExposureTable)
        file << entry;
    file << m_ExposureMin << m_ExposureMax << m_ExposureExp;
}

void ocPanoramaImage::ReadRecord(ocProjectFile& file)
{
    // An item the version lacks keeps its present value. A version 28 record, for example, gives a
    // double focal length, film plane, projection, connected ends and exposure table, but no
    // suspension flag, method, barrel, falloff or automatic exposure.
    const int v = file.m_Version;
    if (v > kUpdateSuspendedAfter)
        m_UpdateSuspended = FlagIn(file);
    if (v > kMethodAfter)
        m_StitchingMethod = EnumIn<StitchingMethod>(file, ocSettingRange::kStitchingMethod);
    if (v <= kFloatFocalUpTo)
    {
        // Old records hold a float here; reading it straight into the double would consume the
        // wrong number of bytes and shift the items after it.
        float focal = 0;
        file >> focal;
        m_FocalLength = focal;
    }
    else
        file >> m_FocalLength;
    if (v > kBarrelAfter)
        file >> m_BarrelAmount;
    if (v > kFalloffAfter)
        file >> m_FalloffAmount >> m_FalloffSize;
    if (v > kFilmPlaneAfter)
        m_FilmPlane = EnumIn<FilmPlane>(file, ocSettingRange::kFilmPlane);
    if (v >= kProjectionFrom && v <= kProjectionUpTo)
        m_Projection = EnumIn<Projection>(file, ocSettingRange::kProjection);
    if (v > kConnectEndsAfter)
        m_ConnectEnds = FlagIn(file);
    if (v > kAutoExposureAfter)
        m_AutoExposure = FlagIn(file);
    if (v > kExposureTableAfter)
        for (unsigned char& entry : m_ExposureTable)
            file >> entry;
    if (v > kExposureCorrectionAfter)
        file >> m_ExposureMin >> m_ExposureMax >> m_ExposureExp;
    else
        m_ExposureMin = m_ExposureMax = m_ExposureExp = -1.0;
}

void ocPanoramaImage::AfterRead(int version)
{
    m_FovEditable = !m_ConnectEnds;
    // Must come before the test of m_HFov below, which would otherwise judge a value not yet
    // computed.
    if (version <= kFovRecomputedUpTo)
        ComputeFOV();
    // A rotating camera's panorama without a field of view cannot be mapped: it is read as flat.
    // Saving leaves the panorama in memory as it is; the rule applies to what a file brings back.
    if (m_FilmPlane == FilmPlaneSwing && !(m_HFov > 0))
    {
        // The test is written as !(m_HFov > 0) so that a not-a-number also ends up here, along
        // with zero and negative values.
        m_Projection = ProjectionFlat;
        m_ProjectionEditable = m_FovEditable = true;
    }
    for (ocAlignableImage* wrapper : Wrappers())
    {
        wrapper->m_ExposureTable = m_ExposureTable;
        // A version 24 wrapper takes the panorama's projection in any case. A version 40 wrapper
        // takes it when its own differs. A version 58 flat-source wrapper that differs keeps its
        // own, while a differing full-filter one is still changed.
        if (!(version > kWrapperProjectionAfter && wrapper->m_Projection == m_Projection))
        {
            // A newer file's flat-source wrapper holds the projection its lens model warped the
            // photograph in, which the manual document stitch leaves apart from the panorama's.
            // It is kept, so that the reopened project renders as the one saved; both images
            // compute again from it. Files older than the lens model's own projection take the
            // panorama's.
            if (dynamic_cast<ocAlignableFlatSourceImage*>(wrapper) && version > kLensProjectionUpTo)
            {
                Invalidate();
                wrapper->Invalidate();
            }
            else
                wrapper->SetProjection(m_Projection);
        }
        // Files this old have no panorama-wide flag, so it is taken from the wrappers; the last
        // one in the list decides.
        if (version <= kAutoExposureAfter)
            m_AutoExposure = wrapper->m_AutoExposure;
        if (ocAlignableImage* reference = wrapper->m_Reference)
        {
            // The midpoint between the two image centres is half the offset from either side. For
            // an offset of (101, 20) it is (50.5, 10) seen from the reference and (-50.5, -10)
            // from the wrapper. The offsets go into doubles first, so an odd one keeps its half.
            const double dx = wrapper->m_DeltaX, dy = wrapper->m_DeltaY;
            wrapper->m_ReferenceMidpoint = reference->ToSource(Vector2(dx / 2, dy / 2));
            wrapper->m_SourceMidpoint = wrapper->ToSource(Vector2(-dx / 2, -dy / 2));
            // The fine tuning is made again from the reference's rectangles.
            for (ocDecoration* decoration : *reference->GetDecorations())
                if (ocAlignRect* rect = dynamic_cast<ocAlignRect*>(decoration))
                    wrapper->SetVector(rect, rect->m_Vector);
        }
        else
            wrapper->m_ReferenceMidpoint = wrapper->m_SourceMidpoint = Vector2(0, 0);
    }
    m_Lazy = true;
}

ocProjectFile& operator<<(ocProjectFile& file, ocPanoramaImage* panorama)
{
    file.WriteObject(panorama);
    return file;
}

ocProjectFile& operator>>(ocProjectFile& file, ocPanoramaImage*& panorama)
{
    bool isNew = false;
    panorama = static_cast<ocPanoramaImage*>(file.ReadObjectReference(wxCLASSINFO(ocPanoramaImage), isNew));
    // The record is read only for an object met for the first time; a repeated reference yields
    // the panorama already read. The nested scope lasts until Serialize returns.
    if (isNew && panorama)
    {
        const ocProjectFile::Nested nested(file, panorama);
        panorama->Serialize(file);
    }
    return file;
}
