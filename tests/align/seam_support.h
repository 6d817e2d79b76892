// Seams for the painting tests: a band of fixed columns on every row, and a seam that stops the
// enclosing operation when a pass reaches a row, so that an interruption lands at a known place.
#pragma once

#include "decorations/ocSeam.h"
#include "services/ocApp.h"

#include <functional>

namespace aligntest
{
// Gives the seam `rows` rows whose band covers panorama columns [left, right).
inline void SetBand(ocSeam& seam, ocImage* leftImage, ocImage* rightImage, int rows, int left, int right)
{
    seam.SetLeftImage(leftImage);
    seam.SetRightImage(rightImage);
    seam.SetSize(1, rows);
    for (int row = 0; row < rows; ++row)
    {
        seam.SetLeftX(left, row);
        seam.SetRightX(right, row);
    }
}

class StoppingSeam : public ocSeam
{
public:
    int stopAt = -1;
    int GetLeftX(int row) override
    {
        if (row == stopAt)
            app->CancelProgress();
        return ocSeam::GetLeftX(row);
    }
};

// Runs a pass inside an operation the user may interrupt, which the seam interrupts at `row`.
inline void RunStoppedAt(StoppingSeam& seam, int row, const std::function<void()>& pass)
{
    seam.stopAt = row;
    app->ShowProgress(0.0, L"Stitching", ProgressInterrupt);
    pass();
    app->ResetProgress();
    app->HideProgress();
}
} // namespace aligntest
