#include "frame/ocPanoramicCheck.h"

#include "stages/ocSingleSourceImage.h"

Panoramic PanoramicState(ocImage* image)
{
    bool altered = false;
    while (image)
    {
        // A conversion's composition no longer matches its panorama, whatever projection it has.
        altered = altered || image->m_CompositionAltered;
        if (image->m_Projection != ProjectionFlat)
            return altered ? Panoramic::Altered : Panoramic::Yes;
        ocSingleSourceImage* stage = dynamic_cast<ocSingleSourceImage*>(image);
        if (!stage || !stage->m_Source)
            return Panoramic::No;
        // A stage that takes its projection from its source keeps the composition.
        altered = altered || stage->m_OwnsProjection;
        image = stage->m_Source;
    }
    return Panoramic::No;
}
