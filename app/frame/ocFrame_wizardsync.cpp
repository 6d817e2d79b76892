// The values that the stitching wizard's pages and the project property dialogs both edit, copied
// between the pages and the document, so that a dialog opened beside the wizard starts from what
// the pages show and the pages show what the dialog accepted.
#include "frame/ocFrame.h"

#include "wizard/ocWizCamera.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizQuality.h"
#include "wizard/ocWizSave.h"

#include "document/ocPanoramaDoc.h"

#include <algorithm>
#include <type_traits>

namespace
{
// The kind page offers perspective, which the document keeps as a spherical projection whose crop
// starts as a rectangle.
const int PerspectiveChoice = 2;

// The camera values the page and the document both hold as they are, handed to `copy` in pairs
// (page member, document member).
template <class Page, class Document, class Copy>
void PairCameraFields(Page& camera, Document& d, Copy copy)
{
    copy(camera.m_FormatName, d.m_CameraFormat);
    copy(camera.m_Make, d.m_CameraManufacturer);
    copy(camera.m_Model, d.m_CameraModel);
    copy(camera.m_FilmHeight, d.m_FilmHeight);
    copy(camera.m_FilmWidth, d.m_FilmWidth);
    copy(camera.m_FocalLength, d.m_FocalLength);
    copy(camera.m_Converter, d.m_FocalLengthConverter);
    copy(camera.m_Confidence, d.m_FocalLengthConfidence);
    copy(camera.m_AutoBarrel, d.m_AutoBarrelCorrection);
    copy(camera.m_AutoFalloff, d.m_AutoFalloffCorrection);
    copy(camera.m_FilmPlane, d.m_FilmPlane);
}

void CameraPageToDocument(const ocWizCamera& camera, ocPanoramaDoc* d)
{
    PairCameraFields(camera, *d, [](const auto& from, auto& to) { to = static_cast<std::decay_t<decltype(to)>>(from); });
    d->m_FilmLongSide = std::max(camera.m_FilmWidth, camera.m_FilmHeight);
    d->m_HFOV = camera.StoredHfov();
    // The stitcher multiplies by the factor whether or not the converter is ticked: a factor typed
    // and then switched off must not scale the focal length.
    d->m_FocalLengthFactor = camera.m_Converter ? camera.m_ConverterFactor : 1.0;
}

void DocumentToCameraPage(const ocPanoramaDoc& d, ocWizCamera* camera)
{
    PairCameraFields(*camera, d, [](auto& to, const auto& from) { to = static_cast<std::decay_t<decltype(to)>>(from); });
    // An unknown field of view ticks "Document stitching" and keeps the angle the page had.
    camera->m_DocumentStitching = d.m_HFOV <= 0;
    if (d.m_HFOV > 0)
        camera->m_Hfov = d.m_HFOV;
    // Without a converter the page keeps the factor it offers when the box is ticked again.
    if (d.m_FocalLengthConverter)
        camera->m_ConverterFactor = d.m_FocalLengthFactor;
    camera->ShowValues();
}
}  // namespace

bool ocFrame::WizardSharesProperties() const
{
    return m_Wizard && m_WizSave && !m_WizSave->m_FinalImage;
}

void ocFrame::WizardValuesToDocument(int values)
{
    ocPanoramaDoc* d = m_Doc;
    if ((values & WizardCameraValues) && m_WizCamera)
        CameraPageToDocument(*m_WizCamera, d);
    if ((values & WizardCameraValues) && m_WizKind)
    {
        const bool perspective = m_WizKind->m_Projection == PerspectiveChoice;
        d->m_Projection = perspective ? 0 : m_WizKind->m_Projection;
        d->m_CropStyle = perspective ? 1 : 0;
    }
    if ((values & WizardBlendingValues) && m_WizQuality)
    {
        d->m_AutoExposure = m_WizQuality->m_AutoExposure;
        d->m_AutoCorrection = m_WizQuality->m_AutoCorrection;
        d->m_Brightness = m_WizQuality->m_Brightness;
    }
    if ((values & WizardFineTuningValues) && m_WizQuality)
        d->m_AutoFineTune = m_WizQuality->m_AutoFineTune;
}

void ocFrame::DocumentToWizardValues(int values)
{
    const ocPanoramaDoc* d = m_Doc;
    if ((values & WizardCameraValues) && m_WizCamera)
        DocumentToCameraPage(*d, m_WizCamera);
    if ((values & WizardCameraValues) && m_WizKind)
    {
        // A perspective choice stays one unless the dialog chose another projection: the
        // document's spherical projection is how perspective is kept.
        if (!(m_WizKind->m_Projection == PerspectiveChoice && d->m_Projection == 0))
            m_WizKind->m_Projection = d->m_Projection;
        m_WizKind->TransferDataToWindow(true);
    }
    if ((values & (WizardBlendingValues | WizardFineTuningValues)) && m_WizQuality)
    {
        if (values & WizardBlendingValues)
        {
            m_WizQuality->m_AutoExposure = d->m_AutoExposure;
            m_WizQuality->m_AutoCorrection = d->m_AutoCorrection;
            m_WizQuality->m_Brightness = d->m_Brightness;
        }
        if (values & WizardFineTuningValues)
            m_WizQuality->m_AutoFineTune = d->m_AutoFineTune;
        m_WizQuality->TransferDataToWindow(true);
    }
}
