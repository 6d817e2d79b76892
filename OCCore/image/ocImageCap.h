// How one end of a spherical panorama is capped when it is saved: a flat colour, a picture of the
// sky or the ground projected onto the pole, or a mirror ball that reflects the panorama itself.
// A cap is a value; copying or assigning hands its picture over to the receiving cap.
#pragma once

#include "services/ocCoreApi.h"
#include "stages/ocColorCorrection.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class ocImage;
class ocPanoramaDoc;
class wxWindow;

typedef int ImageCapType;
enum
{
    ImageCapNone = 0,
    ImageCapMirrorBall = 1,
    ImageCapFill = 2,
    ImageCapImage = 3,
};

class OCCORE_API ocImageCap
{
public:
    // Takes ownership of `picture`; the label stays empty.
    ocImageCap(ImageCapType type = ImageCapNone, wxColour colour = *wxWHITE, wxString fileName = wxString(),
               ocImage* picture = nullptr);
    ocImageCap(ocImageCap& other);
    ocImageCap& operator=(ocImageCap& other);
    // Reads the cap stored under `key` in `section`; with a document an image cap opens its
    // picture, asking over `parent` for another file while it cannot be found.
    ocImageCap(wxWindow* parent, wxString section, wxString key, ocPanoramaDoc* document);
    ~ocImageCap();

    void WriteProfile(wxString section, wxString key);

    // The English type text stored in the settings for a type ("" for none).
    static wxString TypeText(ImageCapType type);
    // The file chooser's filters for cap pictures: all supported formats, TIFF, JPEG, Windows
    // BMP, PNG and all files, in this order.
    static wxString PictureFilter();

    ImageCapType m_Type;
    wxString m_Label;
    wxColour m_Color;
    wxString m_FileName;
    ocImage* m_Image;
    ocImage* m_ImageBase;
    ocColorCorrection m_ColorCorrection;

private:
    void TakePictureFrom(ocImageCap& other);
    void DeletePicture();
    void OpenPicture(wxWindow* parent, const wxString& section, const wxString& key, ocPanoramaDoc* document);
};
