// What the frame checks for its thumbnail strips.
#include "frame/ocFrame.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/intl.h>

// Returns true, after telling the user, if an image is one of the document's two panoramas or
// depends on them. Marks serve as the set of forbidden images, so one pass over the list is
// enough.
bool ocFrame::RefuseDerivedFromPanorama(const ListOfImages* images)
{
    if (!m_Doc)
        return false;
    // Marks left from earlier use would refuse unrelated images.
    ocImage::UnmarkAll();
    for (ocPanoramaImage* panorama : {m_Doc->m_WizardPanorama, m_Doc->m_BuiltPanorama})
        if (panorama)
        {
            panorama->Mark(true);
            panorama->MarkDependents();
        }
    for (ocImage* image : *images)
        if (image->IsMarked())
        {
            app->MessageBox(Cor_Message(_("Cannot add the selected image(s) to the panorama because one or more of "
                                          "them is derived from the panorama.")),
                            wxOK | wxICON_ERROR, 0);
            return true;
        }
    return false;
}
