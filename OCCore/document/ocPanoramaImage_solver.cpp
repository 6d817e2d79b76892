// The stitching points the camera solver reads for a pair of the panorama's wrappers.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"

int ocPanoramaImage::GetPairMarkers(ocAlignableImage* left, Vector2* thisSpots, Vector2* thatSpots, int capacity)
{
    int n = 0;
    for (ocDecoration* decoration : *left->GetDecorations())
    {
        ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration);
        if (!point || !point->IsDefined() || n >= capacity)
            continue;
        thisSpots[n] = point->GetThisSpotSource();
        thatSpots[n] = point->GetThatSpotSource();
        ++n;
    }
    return n;
}
