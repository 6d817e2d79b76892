// The cap value object, its settings, the band-row renderers of a save and the projection of a
// cap picture onto its pole.
#include "image/ocImageCap.h"

#include "dialogs/ocFileDialog.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const char* const kImage = "Image";
const char* const kMirrorBall = "Mirror ball";
const char* const kFill = "Fill with color";

// A mirror-ball row hands itself to the other band only while the reflection moves away from the
// pole; a bound keeps a degenerate geometry from recursing without end.
const int kMaxHandOvers = 64;

bool RowBlueFirst(ocImage::ColorFormat format)
{
    return format != ocImage::ColorFormatRGB && format != ocImage::ColorFormatRGBX;
}

int RowPixelBytes(ocImage::ColorFormat format)
{
    return format == ocImage::ColorFormatRGBX || format == ocImage::ColorFormatBGRX ? 4 : 3;
}

// Three channel values in the order of the row format; a fourth byte is left alone.
inline void Put(unsigned char* p, bool blueFirst, unsigned r, unsigned g, unsigned b)
{
    p[0] = static_cast<unsigned char>(blueFirst ? b : r);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(blueFirst ? r : b);
}

void Paint(unsigned char* row, int from, int to, int bytes, bool blueFirst, const wxColour& c)
{
    for (int i = from; i < to; ++i)
        Put(row + static_cast<size_t>(i) * bytes, blueFirst, c.Red(), c.Green(), c.Blue());
}
} // namespace

// The picture is pointed at this cap's own m_ColorCorrection, so its tables are computed first.
// The picture's source at this moment becomes m_ImageBase, where DeletePicture later stops.
ocImageCap::ocImageCap(ImageCapType type, wxColour colour, wxString fileName, ocImage* picture)
    : m_Type(type),
      m_Color(colour),
      m_FileName(fileName),
      m_Image(picture),
      m_ImageBase(picture ? picture->m_Source : nullptr)
{
    if (m_Image)
    {
        m_ColorCorrection.Compute();
        m_Image->SetColor(&m_ColorCorrection);
    }
}

ocImageCap::ocImageCap(ocImageCap& other) : m_Image(nullptr), m_ImageBase(nullptr)
{
    TakePictureFrom(other);
}

ocImageCap& ocImageCap::operator=(ocImageCap& other)
{
    if (&other != this)
    {
        DeletePicture();
        TakePictureFrom(other);
    }
    return *this;
}

void ocImageCap::TakePictureFrom(ocImageCap& other)
{
    m_Type = other.m_Type;
    m_Label = other.m_Label;
    m_Color = other.m_Color;
    m_FileName = other.m_FileName;
    m_Image = other.m_Image;
    m_ImageBase = other.m_ImageBase;
    other.m_Image = other.m_ImageBase = nullptr;
    // The picture computed its raster through the giving cap's correction, which may not outlive
    // it: it now uses this cap's own.
    if (m_Image)
    {
        if (!m_ColorCorrection.HasTables())
            m_ColorCorrection.Compute();
        m_Image->SetColor(&m_ColorCorrection);
    }
}

ocImageCap::ocImageCap(wxWindow* parent, wxString section, wxString key, ocPanoramaDoc* document)
    : m_Image(nullptr), m_ImageBase(nullptr)
{
    m_FileName = app->GetProfileString(section, key + wxS(" filename"), wxString());
    m_Color = app->GetProfileColor(section, key + wxS(" color"), *wxWHITE);
    wxString type = app->GetProfileString(section, key + wxS(" type"), wxString());
    if (type == kImage)
        m_Type = ImageCapImage;
    else if (type == kMirrorBall)
        m_Type = ImageCapMirrorBall;
    else if (type == kFill)
        m_Type = ImageCapFill;
    else
    {
        // Without a recognised type text the other settings decide: a file name means a picture,
        // otherwise a valid colour means a fill, otherwise a mirror ball.
        m_Type = !m_FileName.empty() ? ImageCapImage : m_Color.IsOk() ? ImageCapFill : ImageCapMirrorBall;
        type = TypeText(m_Type);
    }
    m_Label = wxGetTranslation(type);
    // Without a document this stays an image cap with no picture, and CapRow then skips its
    // picture branch.
    if (m_Type == ImageCapImage && document && !m_FileName.empty())
        OpenPicture(parent, section, key, document);
}

void ocImageCap::OpenPicture(wxWindow* parent, const wxString& section, const wxString& key,
                             ocPanoramaDoc* document)
{
    const wxString description = wxGetTranslation(wxS("Image file for ") + key + wxS(" cap"));
    ocImage* picture = new ocImage;
    picture->m_Type = wxS("top/bottom cap");
    picture->SetDocument(document);
    m_ColorCorrection.Compute();
    picture->SetColor(&m_ColorCorrection);
    const wxString filter = PictureFilter();
    // The same ocImage is retried with each newly chosen path until one opens. A cancelled choice
    // deletes it and leaves picture null, which ends the loop.
    while (picture && !picture->OpenFile(m_FileName, false))
    {
        app->MessageBox(parent, Cor_Message(_("Cannot find %1 (%2)."), m_FileName, description), wxOK | wxICON_ERROR,
                        0);
        wxString folder, name, ext;
        Cor_SplitPath(m_FileName, &folder, &name, &ext);
        // Unattended there is nobody to choose another file: that is a cancelled choice.
        ocFileDialog* dialog =
            app->IsInteractive() ? new ocFileDialog(parent, Cor_String(_("Alternate file for %1 (%2)"), m_FileName, description),
                                                    folder, name + ext, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST)
                                 : nullptr;
        if (dialog && dialog->ShowModal() == wxID_OK)
            m_FileName = dialog->GetPath();
        else
        {
            delete picture;
            picture = nullptr;
        }
        delete dialog;
    }
    m_Image = picture;
    m_ImageBase = picture ? picture->m_Source : nullptr;
    // This also runs after a cancelled choice, so the setting then holds the last path tried.
    app->WriteProfileString(section, key + wxS(" filename"), m_FileName);
}

ocImageCap::~ocImageCap()
{
    // The body runs before the members are destroyed, so the picture goes while the correction it
    // points to still exists.
    DeletePicture();
}

// Deletes the chain from m_Image down through m_Source and stops before m_ImageBase, which is left
// alone. With a null base the whole chain goes.
void ocImageCap::DeletePicture()
{
    ocImage* image = m_Image;
    while (image && image != m_ImageBase)
    {
        ocImage* source = image->m_Source;
        delete image;
        image = source;
    }
    m_Image = m_ImageBase = nullptr;
}

wxString ocImageCap::TypeText(ImageCapType type)
{
    switch (type)
    {
    case ImageCapImage: return kImage;
    case ImageCapMirrorBall: return kMirrorBall;
    case ImageCapFill: return kFill;
    default: return wxString();
    }
}

wxString ocImageCap::PictureFilter()
{
    return _("All supported formats") + wxS("|*.tiff;*.tif;*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.png|") + _("TIFF") +
           wxS(" (*.tiff;*.tif)|*.tiff;*.tif|") + _("JPEG") + wxS(" (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|") +
           _("Windows BMP") + wxS(" (*.bmp;*.dib)|*.bmp;*.dib|") + _("PNG") + wxS(" (*.png)|*.png|") +
           _("All files") + wxS(" (*.*)|*.*");
}

void ocImageCap::WriteProfile(wxString section, wxString key)
{
    app->WriteProfileString(section, key + wxS(" filename"), m_FileName);
    app->WriteProfileColor(section, key + wxS(" color"), m_Color);
    wxString type = TypeText(m_Type);
    // A label equal to the current translation of a known type text wins over m_Type, and the
    // English text is what gets stored. An empty or unknown label leaves the text of m_Type.
    for (const char* text : {kImage, kMirrorBall, kFill})
        if (m_Label == wxGetTranslation(text))
        {
            type = text;
            break;
        }
    app->WriteProfileString(section, key + wxS(" type"), type);
}

void ocImage::CapAbove(unsigned char* out, ColorFormat format, double y, CapInfo* info)
{
    CapRow(out, format, y, info, true, 0);
}

void ocImage::CapBelow(unsigned char* out, ColorFormat format, double y, CapInfo* info)
{
    CapRow(out, format, y, info, false, 0);
}

// Tries the cap's picture first, then a reflection of the panorama, and falls back to the cap
// colour when neither gives pixels. y counts in image rows, so with T = 20 the top band starts at
// y = -20.
void ocImage::CapRow(unsigned char* out, ColorFormat format, double y, CapInfo* info, bool above, int handOvers)
{
    const ocImageCap* cap = above ? info->top : info->bottom;
    const int bytes = RowPixelBytes(format);
    const bool blueFirst = RowBlueFirst(format);
    const int W = m_Width, H = m_Height, D = info->fullHeight;
    const int T = info->topHeight, B = info->bottomHeight;
    const int count = info->left + W + info->right;

    if (cap->m_Type == ImageCapImage && cap->m_Image)
    {
        if (above)
            cap->m_Image->GetLineAbove(out, bytes, static_cast<int>(std::floor(T + y)), count, T, D);
        else
            cap->m_Image->GetLineBelow(out, bytes, static_cast<int>(std::floor(y - H)), count, B, D);
        if (blueFirst)
            for (int i = 0; i < count; ++i)
                std::swap(out[static_cast<size_t>(i) * bytes], out[static_cast<size_t>(i) * bytes + 2]);
        return;
    }

    // The radius, not m_Type, selects the reflection. A plain colour row therefore needs a radius
    // that is zero, negative or infinite, or no sums buffer.
    const double X = above ? info->topRadius : info->bottomRadius;
    int* sums = above ? info->topSums : info->bottomSums;
    // A band of exactly half the height has an infinite radius: no reflection, only the colour.
    const bool mirror = X > 0 && std::isfinite(X) && sums;
    double y1 = 0, y2 = 0;
    if (mirror)
    {
        const double k = D / (2 * X);
        // Maps band position q to the image row it reflects; D rows span 180 degrees. With D =
        // 180, T = 20, H = 140, B = 20 and q = -20, phi is 90 degrees, the arcsine vanishes and
        // the result is 90 + 90 - 20 = 160, the opposite pole. An arcsine argument above 1 gives
        // NaN, which fails the later y2 > y1 test and leaves the row to the colour.
        auto reflect = [&](double q) {
            if (above)
            {
                const double phi = M_PI * (D / 2.0 - (T + q)) / D;
                return (phi - 2 * std::asin(std::cos(phi) * k)) * D / M_PI + D / 2.0 - T;
            }
            const double sigma = M_PI * (D / 2.0 - (H + B - q)) / D;
            return (2 * std::asin(std::cos(sigma) * k) - sigma) * D / M_PI + D / 2.0 - T;
        };
        const double m = reflect(y);
        // The reflection's centre lies in the opposite band, so that band's cap draws the row. Row
        // 160 of the example goes to the bottom band, which maps it back to about -20. At the
        // bound y1 and y2 stay 0, and the row gets the cap colour.
        if ((above && m >= H) || (!above && m < 0))
        {
            if (handOvers < kMaxHandOvers)
            {
                CapRow(out, format, m, info, !above, handOvers + 1);
                return;
            }
        }
        else
        {
            // Reflection reverses the row order, so the lower edge y + 0.5 gives the smaller image
            // row y1.
            y1 = reflect(y + 0.5);
            y2 = reflect(y - 0.5);
        }
    }

    const int start = std::max(info->left, 0);
    if (info->left > 0)
        Paint(out, 0, info->left, bytes, blueFirst, cap->m_Color);

    // A negative left or right crops the image instead of adding a margin. With W = 100, left =
    // -10 and right = 5, count is 95: columns 10 to 99 fill output pixels 0 to 89, and the colour
    // fills 90 to 94.
    const int cx0 = std::max(0, -info->left), cx1 = W + std::min(0, info->right);
    bool averaged = false;
    if (mirror && y2 > y1 && m_Raster)
    {
        const int columns = cx1 - cx0;
        // The buffer is reused from row to row and must hold three ints for each visible column.
        std::memset(sums, 0, sizeof(int) * 3 * std::max(columns, 0));
        const double mid = (y1 + y2) / 2, span = y2 - y1;
        long long total = 0;
        for (int r = std::max(0, static_cast<int>(std::floor(y1))); r <= std::floor(y2) && r < H; ++r)
        {
            // Triangular weight scaled to 128, highest at the middle of the reflected span. For y1
            // = 10 and y2 = 14, rows 10 to 14 weigh 80, 112, 112, 80 and 48. Dividing by the total
            // of the rows actually used, here 432, keeps the brightness even where the image edge
            // cuts the span.
            const int w = static_cast<int>((1 - std::fabs((r + 0.5 - mid) / span)) * 128);
            if (w <= 0)
                continue;
            total += w;
            const unsigned char* src = m_Raster + (static_cast<size_t>(r) * W + cx0) * 4;
            for (int i = 0; i < columns * 3; i += 3, src += 4)
            {
                sums[i] += w * src[0];
                sums[i + 1] += w * src[1];
                sums[i + 2] += w * src[2];
            }
        }
        if (total > 0)
        {
            unsigned char* p = out + static_cast<size_t>(start) * bytes;
            for (int i = 0; i < columns * 3; i += 3, p += bytes)
                Put(p, blueFirst, static_cast<unsigned>(sums[i] / total), static_cast<unsigned>(sums[i + 1] / total),
                    static_cast<unsigned>(sums[i + 2] / total));
            averaged = true;
        }
    }

    if (averaged)
        Paint(out, start + cx1 - cx0, count, bytes, blueFirst, cap->m_Color);
    else
        Paint(out, start, count, bytes, blueFirst, cap->m_Color);
}

namespace
{
// Samples one band row of a picture seen straight at the pole: ring radius R about the picture's
// centre circle, angles spread over the whole row; `sign` is +1 above and -1 below.
void ProjectRing(ocImage* picture, unsigned char* out, int step, int count, double R, double sign)
{
    const double r = 0.5 * std::min(picture->m_Width, picture->m_Height);
    for (int i = 0; i < count; ++i, out += step)
    {
        // Column 0 lies at -180 degrees and the middle column at 0. With r = 50 and R = 20, the
        // band above samples (50, 30) at column 0 and (50, 70) in the middle; below, the two
        // change places.
        const double a = 2 * M_PI * i / count - M_PI;
        picture->GetHighQPixelAt(r + R * std::sin(a), r + sign * R * std::cos(a), out);
    }
}

double RingRadius(ocImage* picture, double rowsFromPole, int bandHeight, int fullHeight)
{
    // Sampling needs the computed raster. Callers pass this function's result as an argument, so
    // the loading is finished before ProjectRing starts.
    picture->LoadRaw(QualityNormal);
    picture->ComputeRaster();
    const double r = 0.5 * std::min(picture->m_Width, picture->m_Height);
    // The tangent ratio puts the band edge on r and the pole on the centre. With r = 100,
    // fullHeight = 180, bandHeight = 45 and 22.5 rows from the pole, R is 100 * 0.414 / 1 = 41.4.
    return r * std::tan(rowsFromPole * M_PI / fullHeight) / std::tan(bandHeight * M_PI / fullHeight);
}
} // namespace

void ocImage::GetLineAbove(unsigned char* out, int step, int row, int count, int bandHeight, int fullHeight)
{
    ProjectRing(this, out, step, count, RingRadius(this, row + 0.5, bandHeight, fullHeight), 1.0);
}

void ocImage::GetLineBelow(unsigned char* out, int step, int row, int count, int bandHeight, int fullHeight)
{
    // Row 0 is next to the image here, so the pole distance runs backwards: in a band of 45 rows,
    // row 0 lies 44.5 from the pole and row 44 lies 0.5.
    ProjectRing(this, out, step, count, RingRadius(this, bandHeight - row - 0.5, bandHeight, fullHeight), -1.0);
}
