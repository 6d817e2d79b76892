// Projects on disk for the project-file tests: photographs written as BMP files, a document that
// imports them and holds a panorama over them as the wizard leaves it, the messages a step shows,
// and small ZIP archives written entry by entry with any name and attribute.
#pragma once

#include "support/octest.h"

#include "align/align_support.h"
#include "align/ocAlignableFullFilterImage.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace projtest
{
namespace fs = std::filesystem;

// Paths between the file system's bytes and the program's names, through the file-name
// conversion: a name in no encoding of the locale comes out as a folder listing gives it, and
// goes back as the same bytes.
inline wxString W(const std::string& s)
{
    return wxString(s.c_str(), *wxConvFileName);
}

inline std::string S(const wxString& s)
{
    return std::string(s.fn_str());
}

// The 8-bit value of a test photograph's pixel: texture that differs per photograph.
inline int PhotoByte(int photo, int x, int y, int k)
{
    return aligntest::Texture(x + 37 * photo, y, k) >> 8;
}

inline void Put16(std::string& b, unsigned v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A 24-bit BMP of photograph `photo`'s pixels.
inline void WriteBmp(const std::string& path, int photo, int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    std::string b = "BM";
    Put32(b, 54 + stride * height);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, width);
    Put32(b, height);
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
            for (int k = 2; k >= 0; --k)
                b += static_cast<char>(PhotoByte(photo, x, y, k));
        b.append(stride - width * 3, '\0');
    }
    octest::WriteFile(path, b);
}

// Photograph `photo` written as a BMP file at `path` and imported into `doc` from it.
inline ocImage* ImportBmp(ocPanoramaDoc& doc, const std::string& path, int photo, int width, int height)
{
    WriteBmp(path, photo, width, height);
    ocImage* image = new ocImage;
    image->m_Document = &doc;
    image->m_Type = wxS("imported");
    image->SetColor(&doc.m_ColorCorrection);
    EXPECT_TRUE(image->OpenFile(W(path), false));
    doc.AddImageToList(image, &doc.m_ImportedImages);
    return image;
}

// How many images are alive.
inline size_t LiveImages()
{
    return ocImage::EveryImage ? ocImage::EveryImage->GetCount() : 0;
}

// A document with three imported photographs read from BMP files and a panorama over full-filter
// wrappers of them, which is both the wizard's and the built panorama and the one result.
struct Project
{
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    // An existing folder for the photographs.
    struct In
    {
        std::string folder;
    };

    explicit Project(const std::string& hint = "project") : Project(In{octest::MakeTempDir(hint)}) {}

    explicit Project(const In& photographs) : dir(photographs.folder), doc(new ocPanoramaDoc)
    {
        doc->m_SwapOutImages = false;
        for (int i = 0; i < 3; ++i)
            photos.push_back(ImportBmp(*doc, dir + "/photo" + std::to_string(i) + ".bmp", i, kWidth, kHeight));
        panorama = new ocPanoramaImage;
        panorama->SetDocument(doc.get());
        panorama->SetColor(&doc->m_ColorCorrection);
        panorama->m_Type = wxS("stitched");
        panorama->m_FilmPlane = FilmPlaneSwing;
        ocAlignableImage* previous = nullptr;
        for (ocImage* photo : photos)
        {
            ocAlignableImage* wrapper = aligntest::Wrap<ocAlignableFullFilterImage>(*doc, photo, previous).release();
            wrapper->m_ExposureTable = panorama->m_ExposureTable;
            wrapper->m_DeltaX = previous ? 40 : 0;
            wrapper->m_DeltaY = previous ? -2 : 0;
            panorama->m_Sources.Append(wrapper);
            doc->AddImageToList(wrapper, &doc->m_AllImages);
            previous = wrapper;
        }
        doc->AddImageToList(panorama, &doc->m_ResultImages);
        doc->m_WizardPanorama = doc->m_BuiltPanorama = panorama;
        doc->HighlightImage(photos[1], true);
    }

    std::string dir;
    std::unique_ptr<ocPanoramaDoc> doc;
    std::vector<ocImage*> photos;
    ocPanoramaImage* panorama;
};

// Opens `path` into a new document as the framework does; the document is null when it fails.
inline std::unique_ptr<ocPanoramaDoc> Open(const std::string& path)
{
    auto doc = std::make_unique<ocPanoramaDoc>();
    doc->SetFilename(W(path), false);
    if (!doc->OnOpenDocument(W(path)))
        return nullptr;
    return doc;
}

// Imports the photograph at `path` into `doc`, which is then changed; false when it does not open.
inline bool AddPhotograph(ocPanoramaDoc& doc, const std::string& path)
{
    ocImage* photo = new ocImage;
    photo->m_Document = &doc;
    photo->m_Type = wxS("imported");
    photo->SetColor(&doc.m_ColorCorrection);
    if (!photo->OpenFile(W(path), false))
        return false;
    doc.AddImageToList(photo, &doc.m_ImportedImages);
    doc.Modify(true);
    return true;
}

// Opens the project at `project`, adds the photograph at `photograph` and saves the project to
// `target`: 0 once saved, 10 when the project does not open, 11 when the photograph does not, 1
// when the save fails.
inline int SaveWithPhotograph(const std::string& project, const std::string& photograph, const std::string& target)
{
    std::unique_ptr<ocPanoramaDoc> doc = Open(project);
    if (!doc)
        return 10;
    if (!AddPhotograph(*doc, photograph))
        return 11;
    // A package is a copy: its save never reports the document saved.
    const wxString to = W(target);
    return doc->OnSaveDocument(to) || to.EndsWith(".zip") ? 0 : 1;
}

// The text of the message boxes shown meanwhile (unattended boxes write to the error stream).
class Messages
{
public:
    Messages() { testing::internal::CaptureStderr(); }
    ~Messages()
    {
        if (!m_Taken)
            testing::internal::GetCapturedStderr();
    }
    std::string Text()
    {
        if (!m_Taken)
            m_Text = testing::internal::GetCapturedStderr();
        m_Taken = true;
        return m_Text;
    }

private:
    bool m_Taken = false;
    std::string m_Text;
};

// A ZIP archive written entry by entry, stored without compression, with names and attributes
// exactly as given.
class Zip
{
public:
    // `unixMode` non-zero records the entry as made on Unix with that file mode (S_IFLNK for a
    // link); `badCrc` stores a wrong checksum.
    void Add(const std::string& name, const std::string& data, unsigned unixMode = 0, bool badCrc = false)
    {
        Put(name, data, 0, Crc(data) ^ (badCrc ? 1u : 0u), static_cast<uint32_t>(data.size()), unixMode);
    }

    // An entry whose directory declares `declared` unpacked bytes, whatever `data` holds; deflated
    // (in stored deflate blocks) or stored.
    void AddDeclaring(const std::string& name, const std::string& data, uint32_t declared, bool deflated)
    {
        Put(name, deflated ? StoredBlocks(data) : data, deflated ? 8 : 0, Crc(data), declared, 0);
    }

    void Write(const std::string& path) const
    {
        std::string bytes = m_Body + m_Directory + "PK\x05\x06";
        Put16(bytes, 0);
        Put16(bytes, 0);
        Put16(bytes, m_Count);
        Put16(bytes, m_Count);
        Put32(bytes, static_cast<uint32_t>(m_Directory.size()));
        Put32(bytes, static_cast<uint32_t>(m_Body.size()));
        Put16(bytes, 0);
        octest::WriteFile(path, bytes);
    }

private:
    void Put(const std::string& name, const std::string& packed, unsigned method, uint32_t crc, uint32_t unpacked,
             unsigned unixMode)
    {
        const uint32_t offset = static_cast<uint32_t>(m_Body.size());
        m_Body += "PK\x03\x04";
        Put16(m_Body, 20);
        Put16(m_Body, 0);
        Put16(m_Body, method);
        Put32(m_Body, 0);
        Put32(m_Body, crc);
        Put32(m_Body, static_cast<uint32_t>(packed.size()));
        Put32(m_Body, unpacked);
        Put16(m_Body, static_cast<unsigned>(name.size()));
        Put16(m_Body, 0);
        m_Body += name + packed;

        m_Directory += "PK\x01\x02";
        Put16(m_Directory, unixMode ? (3 << 8) | 20 : 20);
        Put16(m_Directory, 20);
        Put16(m_Directory, 0);
        Put16(m_Directory, method);
        Put32(m_Directory, 0);
        Put32(m_Directory, crc);
        Put32(m_Directory, static_cast<uint32_t>(packed.size()));
        Put32(m_Directory, unpacked);
        Put16(m_Directory, static_cast<unsigned>(name.size()));
        Put16(m_Directory, 0);
        Put16(m_Directory, 0);
        Put16(m_Directory, 0);
        Put16(m_Directory, 0);
        Put32(m_Directory, unixMode << 16);
        Put32(m_Directory, offset);
        m_Directory += name;
        ++m_Count;
    }

    // `data` as a deflate stream of stored blocks.
    static std::string StoredBlocks(const std::string& data)
    {
        std::string stream;
        size_t at = 0;
        do
        {
            const size_t n = std::min<size_t>(data.size() - at, 0xFFFF);
            stream += static_cast<char>(at + n == data.size() ? 1 : 0);
            Put16(stream, static_cast<unsigned>(n));
            Put16(stream, static_cast<unsigned>(~n & 0xFFFF));
            stream += data.substr(at, n);
            at += n;
        } while (at < data.size());
        return stream;
    }

    static uint32_t Crc(const std::string& data)
    {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char byte : data)
        {
            c ^= byte;
            for (int i = 0; i < 8; ++i)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    }

    std::string m_Body;
    std::string m_Directory;
    unsigned m_Count = 0;
};

// Automatic recovery on, copies in `folder` (the user's recovery folder when empty).
struct Recovery
{
    explicit Recovery(const std::string& folder)
    {
        app->m_autoRecovery = true;
        app->m_tempPrefix = "__oc5_";
        app->WriteProfileString("Settings/Automatic recovery", "folder", W(folder));
    }
    ~Recovery()
    {
        app->m_autoRecovery = false;
        app->WriteProfileString("Settings/Automatic recovery", "folder", wxString());
    }
};

// How many photographs the project at `path` holds when it opens whole with each of them read
// from its file as it was photographed; -1 when it does not.
inline int PhotographsIn(const std::string& path)
{
    Messages quiet;
    std::unique_ptr<ocPanoramaDoc> doc = Open(path);
    if (!doc || !doc->m_LoadCompleted)
        return -1;
    const int count = static_cast<int>(doc->m_ImportedImages.GetCount());
    for (int n = 0; n < count; ++n)
    {
        ocImage* photo = doc->m_ImportedImages.Item(n)->GetData();
        photo->ComputeRaster(20, 10, 1, 1, 1, 1);
        const unsigned char* p = photo->m_Raster ? photo->m_Raster + (10 * photo->m_Width + 20) * 4 : nullptr;
        for (int k = 0; k < 3; ++k)
            if (!p || photo->m_Width != Project::kWidth || p[k] != PhotoByte(n, 20, 10, k))
                return -1;
    }
    return count;
}

// The files of a folder, by name.
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The numbers of the document's settings that a project holds, by type.
template <typename T> std::vector<T ocPanoramaDoc::*> NumberFields();
template <> inline std::vector<int ocPanoramaDoc::*> NumberFields<int>()
{
    return {
        &ocPanoramaDoc::m_ConversionIntent, &ocPanoramaDoc::m_ProofingIntent, &ocPanoramaDoc::m_TiltAmount,
        &ocPanoramaDoc::m_CropPositionY,    &ocPanoramaDoc::m_CropPositionX,  &ocPanoramaDoc::m_TrimmedHeight,
        &ocPanoramaDoc::m_TrimmedWidth,     &ocPanoramaDoc::m_TrimmingTool,   &ocPanoramaDoc::m_BottomMargin,
        &ocPanoramaDoc::m_LeftMargin,       &ocPanoramaDoc::m_RightMargin,    &ocPanoramaDoc::m_TopMargin,
        &ocPanoramaDoc::m_AlignValue,       &ocPanoramaDoc::m_LowResSize,     &ocPanoramaDoc::m_SearchRange,
        &ocPanoramaDoc::m_MinOverlap,       &ocPanoramaDoc::m_MaxOverlap,     &ocPanoramaDoc::m_MaxOffset,
        &ocPanoramaDoc::m_TileType,         &ocPanoramaDoc::m_TileParam,      &ocPanoramaDoc::m_TileMethod,
        &ocPanoramaDoc::m_CropValue,        &ocPanoramaDoc::m_CropStyle,      &ocPanoramaDoc::m_NewHeight,
        &ocPanoramaDoc::m_NewWidth,         &ocPanoramaDoc::m_AspectStyle,    &ocPanoramaDoc::m_FilterType,
        &ocPanoramaDoc::m_SharpenAmount,    &ocPanoramaDoc::m_SharpenThreshold, &ocPanoramaDoc::m_NewProjection,
        &ocPanoramaDoc::m_NotesWidth,       &ocPanoramaDoc::m_NotesHeight,    &ocPanoramaDoc::m_PaperId,
        &ocPanoramaDoc::m_PaperWidth,       &ocPanoramaDoc::m_PaperHeight,    &ocPanoramaDoc::m_PaperBin,
        &ocPanoramaDoc::m_PrintLayout,      &ocPanoramaDoc::m_WizardStep};
}
template <> inline std::vector<double ocPanoramaDoc::*> NumberFields<double>()
{
    return {
        &ocPanoramaDoc::m_FilmHeight,    &ocPanoramaDoc::m_FilmWidth,        &ocPanoramaDoc::m_HFOV,
        &ocPanoramaDoc::m_FocalLength,   &ocPanoramaDoc::m_FocalLengthFactor, &ocPanoramaDoc::m_BarrelAmount,
        &ocPanoramaDoc::m_FalloffAmount, &ocPanoramaDoc::m_FalloffSize,      &ocPanoramaDoc::m_Pitch,
        &ocPanoramaDoc::m_PitchTolerance, &ocPanoramaDoc::m_Roll,           &ocPanoramaDoc::m_RollTolerance,
        &ocPanoramaDoc::m_Brightness,    &ocPanoramaDoc::m_Generator,        &ocPanoramaDoc::m_SharpenRadius,
        &ocPanoramaDoc::m_PrintMarginLeft, &ocPanoramaDoc::m_PrintMarginRight, &ocPanoramaDoc::m_PrintMarginTop,
        &ocPanoramaDoc::m_PrintMarginBottom};
}

} // namespace projtest
