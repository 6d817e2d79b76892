/*
 * Keeps an image's list of source images in step as it is cloned, stored, rewired and swapped out.
 * The list holds pointers to images that live elsewhere, so nothing here deletes them. Marking and
 * swapping recurse through sources of sources, which relies on no image being its own source.
 */
#include "image/ocMultiSourceImage.h"

#include "document/ocProjectFile.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocMultiSourceImage, ocImage);

ocMultiSourceImage::ocMultiSourceImage() = default;

ocMultiSourceImage::ocMultiSourceImage(const ListOfImages* sources)
{
    if (sources)
        for (ocImage* image : *sources)
            m_Sources.Append(image);
}

ocMultiSourceImage::~ocMultiSourceImage() = default;

ocImage* ocMultiSourceImage::Clone()
{
    ocMultiSourceImage* clone = new ocMultiSourceImage;
    clone->CloneInitFrom(this);
    return clone;
}

void ocMultiSourceImage::CloneInitFrom(ocImage* from)
{
    // The clone points at the same source images. The base copy comes second, so whatever it sets
    // wins over the resolution taken from the first source.
    SetSourceImages(from->GetSourceImages());
    ocImage::CloneInitFrom(from);
}

void ocMultiSourceImage::Serialize(ocProjectFile& file)
{
    ocImage::Serialize(file);
    if (file.IsStoring())
    {
        file << m_Sources;
        return;
    }
    file >> m_Sources;
    // An image listing itself would make UnmarkSources recurse without end, so the list is emptied
    // before the load fails.
    if (m_Sources.Find(this))
    {
        m_Sources.Clear();
        file.Throw();
    }
}

void ocMultiSourceImage::SetSourceImages(const ListOfImages* sources)
{
    if (!sources || sources->IsEmpty())
        return;
    for (ocImage* image : *sources)
        m_Sources.Append(image);
    const ocImage* first = sources->GetFirst()->GetData();
    m_ResolutionUnits = first->m_ResolutionUnits;
    m_XResolution = first->m_XResolution;
    m_YResolution = first->m_YResolution;
}

bool ocMultiSourceImage::DoesDependOn(ocImage* image)
{
    return ocImage::DoesDependOn(image) || (image && m_Sources.Find(image));
}

void ocMultiSourceImage::UnmarkSources()
{
    ocImage::UnmarkSources();
    for (ocImage* source : m_Sources)
    {
        source->Mark(false);
        source->UnmarkSources();
    }
}

void ocMultiSourceImage::SubstituteSourceImage(ocImage* old, ocImage* replacement)
{
    // Refused because it would make the image its own source.
    if (replacement == this)
        return;
    bool replaced = false;
    for (wxListOfImagesNode* node = m_Sources.GetFirst(); node; node = node->GetNext())
        if (node->GetData() == old)
        {
            node->SetData(replacement);
            replaced = true;
        }
    if (replaced)
        Invalidate();
}

void ocMultiSourceImage::SwapOutUnmarkedSources()
{
    ocImage::SwapOutUnmarkedSources();
    // A marked source shields its own sources too, as the walk doesn't descend into it.
    for (ocImage* source : m_Sources)
        if (!source->IsMarked())
        {
            source->SwapOut(true);
            source->SwapOutUnmarkedSources();
        }
}
