// The common base of every processing stage: an image computed from exactly one other image, its
// source (never owned). It carries the stage protocol: lazy computation of the whole stage from
// its source, recomputation by rectangles after a parameter change, progress with batch texts,
// cancellation between rows, stage timers, and giving the source's memory back once computed.
#pragma once

#include "image/ocImage.h"
#include "services/ocCoreApi.h"
#include "services/ocWorkerPool.h"

#include <wx/string.h>

#include <vector>

class OCCORE_API ocSingleSourceImage : public ocImage
{
    wxDECLARE_DYNAMIC_CLASS(ocSingleSourceImage);

public:
    ocSingleSourceImage();
    explicit ocSingleSourceImage(ocImage* source);

    ocImage* Clone() override;
    // Sets the source and copies its print resolution; size, pixels and dependents stay as they are.
    void SetSourceImage(ocImage* source) override;
    virtual bool IsModal() { return true; }

    // The translated progress text: the batch form with this image's place in its batch, or
    // the single form.
    wxString ProgressText(const wchar_t* batch, const wchar_t* single) const;

    // Before a row of work: false once the user has cancelled the enclosing operation (from
    // then on for every later row of the computation). An interrupt does not stop a stage.
    bool NextRow();
    // After a row of work: one progress step.
    void StepProgress();
    // Runs band(first, end, slot) over rows [0, rows) of about `width` pixels on the workers.
    // Between bands the progress moves on a step a row and, when `cancellable`, a cancel stops the
    // computation, so that no further band starts; a computation already stopped starts none.
    // False when stopped.
    bool EachBand(int rows, int width, const ocWorkerPool::Band& band, bool cancellable = true);

    // The progress counters of a whole-image computation, and whether it was cancelled.
    int m_ProgressTotal;
    int m_ProgressDone;
    bool m_ProgressActive;
    bool m_Stopped;

protected:
    // The stage computation shared by the sharpen and filter stages.
    void LoadRawFromSource(Quality quality);
    // The first steps of every stage's computation: a request for a higher quality drops the
    // current pixels; true when nothing remains to be done (not lazy, or filled from the
    // stage's saved file).
    bool LoadRawDone(Quality quality);
    // The source's state and the document's resident pair before a computation.
    struct SourceState
    {
        bool lazy = false;
        ocImage* resident[2] = {nullptr, nullptr};
    };
    SourceState RememberSource() const;
    // Gives the source's memory back after a computation. Making a thumbnail neither keeps its
    // image loaded nor changes which imported images stay resident: a source that was loaded
    // before is left alone, and a lazy one is swapped out with the resident pair as it was.
    void ReleaseSource(const SourceState& before, bool thumbnail);
    // The creation shared by the sharpen and filter stages: lazy, no buffers, dependents lazy,
    // the source's size.
    bool CreateLazyFromSource();
    // A parameter given the value it has keeps the pixels computed with it: a panel approved
    // unchanged sets every parameter again, and a large image would be computed anew for nothing.
    template <typename T>
    void SetParameter(T& parameter, const T& value)
    {
        if (parameter == value)
            return;
        InvalidateRaw();
        parameter = value;
    }
    // True when the stage keeps only its 8-bit raster and reads its source's raster.
    bool EightBit() { return !Has45BitImage(); }
    // The source's rows as this stage's sample mode reads them (the raster's in 8-bit mode, which
    // is computed first); with `stopOnCancel` it stops at a cancel, leaving the rest null.
    std::vector<const void*> SourceRows(bool stopOnCancel);

    // Shows progress for a computation of `total` steps when `whole` (the computation is the
    // whole image); the text is made only then.
    template <typename MakeText>
    void BeginProgress(bool whole, int total, MakeText text)
    {
        m_ProgressActive = whole;
        m_ProgressTotal = total;
        m_ProgressDone = 0;
        m_Stopped = false;
        if (whole)
            ShowProgress(text());
    }
    void EndProgress();
    static bool Cancelled();

private:
    void ShowProgress(const wxString& text);
    void StepProgress(long long steps);
};
