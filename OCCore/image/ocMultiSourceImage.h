// An image computed from a list of source images: the base of the panorama and of the two-image
// alignment view. The list refers to its images; the document owns them.
#pragma once

#include "image/ocImage.h"

class OCCORE_API ocMultiSourceImage : public ocImage
{
    wxDECLARE_DYNAMIC_CLASS(ocMultiSourceImage);

public:
    ocMultiSourceImage();
    explicit ocMultiSourceImage(const ListOfImages* sources);
    ~ocMultiSourceImage() override;

    ocImage* Clone() override;
    void CloneInitFrom(ocImage* from) override;
    // The image record, then the sources as object references.
    void Serialize(ocProjectFile& file) override;
    ListOfImages* GetSourceImages() override { return &m_Sources; }
    void SetSourceImages(const ListOfImages* sources) override;
    bool DoesDependOn(ocImage* image) override;
    void UnmarkSources() override;
    void SubstituteSourceImage(ocImage* old, ocImage* replacement) override;
    void SwapOutUnmarkedSources() override;

    ListOfImages m_Sources;
};
