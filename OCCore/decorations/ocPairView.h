// What a stitching point and an alignable image ask of an image that shows a neighbouring pair of
// alignable images side by side: which image it shows at its origin, and the other one. The
// two-image alignment view implements it; the points move and zoom about their first end only in
// a view of their own pair, and a press in a pane of the view makes or completes points.
#pragma once

#include "services/ocCoreApi.h"

class ocAlignableImage;

class OCCORE_API ocPairView
{
public:
    virtual ~ocPairView() = default;

    // The image shown at the view's origin; the other image lies at its offset to this one.
    virtual ocAlignableImage* GetFirstImage() = 0;
    // The other image of the pair, aligned to the first.
    virtual ocAlignableImage* GetSecondImage() = 0;
};
