// What every benchmark program needs: the application object the document relies on, set up in a
// private folder; a stopwatch; result lines in fixed columns; and a large synthetic source image.
#pragma once

#include "image/ocImage.h"

#include <chrono>
#include <functional>
#include <string>

class ocPanoramaDoc;

namespace ocbench
{
// The application object for the length of a run: HOME, the XDG folders and TMPDIR point into a
// private folder that goes away at the end, and message boxes go to stderr. Needs an X display
// (xvfb-run -a). The first two arguments, when both are given, are the width and height of the
// images the run works on; otherwise the program's defaults hold. A run that cannot be set up
// ends the program with status 2, the reason on stderr.
class Session
{
public:
    Session(int& argc, char** argv, int width = 0, int height = 0);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

private:
    std::string m_Folder;
    int m_Width;
    int m_Height;
};

// Runs `run` on the calling thread alone, then on as many threads as the machine's cores allow
// (the environment variable OC_THREADS caps them), each after a heading line; true when both runs
// succeeded.
bool OneThreadThenAll(const std::function<bool()>& run);

// Wall-clock seconds that f() takes.
template <typename F>
double Seconds(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints one line a measurement: the label, the time and the rate in millions of units a second.
// Each program keeps its own column widths, so its output lines up with earlier runs.
class Table
{
public:
    Table(int labelWidth, int rateWidth) : m_LabelWidth(labelWidth), m_RateWidth(rateWidth) {}

    void Report(const std::string& what, double seconds, double units, const char* unit) const;

private:
    int m_LabelWidth;
    int m_RateWidth;
};

// A computed image whose bands are a smooth picture with fine texture, written row by row, in the
// document's sample mode. Nothing is computed until asked.
class Synthetic : public ocImage
{
public:
    Synthetic(ocPanoramaDoc* doc, int w, int h);

    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override;
};

// A view of a plane with irregular texture at every scale, its corner at (left, top): pair
// alignment and fine tuning need a scene that does not repeat. Computed whole on construction.
class PlaneView : public ocImage
{
public:
    PlaneView(ocPanoramaDoc* doc, int w, int h, int left, int top);

    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override;
    // The plane point that pixel (col, row) shows: moved by (left, top). A view that maps it
    // otherwise computes its pixels again once made (InvalidateRaw, ComputeRaw).
    virtual void Position(int col, int row, int* x, int* y) const;

private:
    int m_Left, m_Top;
};
} // namespace ocbench
