// The core's worker threads: a loop over bands of rows (or any other items) shared between the
// calling thread and a few workers, one per core by default. Pixel code runs its whole-image loops
// through it; everything that talks to the user stays on the calling thread, which alone polls
// the progress display and Cancel between the bands it runs.
#pragma once

#include "services/ocCoreApi.h"

#include <cstddef>
#include <functional>

class OCCORE_API ocWorkerPool
{
public:
    // Runs items [begin, end) of one band; `slot` (0 for the calling thread, below Threads())
    // tells the bands that run at the same time apart, for scratch memory of their own.
    typedef std::function<void(int begin, int end, int slot)> Band;
    // Called on the calling thread between bands, and once more when every band has run, with the
    // number of items done so far; false stops the loop: no further band starts.
    typedef std::function<bool(long long done)> Poll;

    // The threads a loop runs on, the calling one included: the CPUs the process may use (its
    // affinity mask and CPU quota), no more than the environment variable OC_THREADS says (1: the
    // calling thread alone).
    static int Threads();
    // Sets that number for the rest of the process (tests and benchmarks); 0 returns to the
    // default.
    static void SetThreads(int threads);

    // Whether the calling thread is running a band of a loop on several threads, or polling one.
    static bool InsideLoop();
    // Whether the calling thread is running a band of any loop, on one thread or on several: what
    // it does then must leave the progress display, the stage timers and shared members alone,
    // so that a run gives the same results and the same reports on one thread as on many.
    static bool InBand();

    // Whether the calling thread is one of the pool's workers.
    static bool OnWorker();
    // Called on a worker whose memory ran out: stops the loop and waits for the end of the process,
    // which the loop's calling thread brings about with the out-of-memory message, since only it
    // may talk to the user.
    [[noreturn]] static void WorkerOutOfMemory();

    // Rows of `width` pixels that make a band of a pixel loop: enough work to outweigh handing
    // the band out, few enough that every thread gets several bands and the caller polls often.
    static int BandRows(long long width);
    // The number of bands ForBands cuts [begin, end) into; band k starts at begin + k * grain.
    static int BandCount(int begin, int end, int grain);

    // memset and memcpy of a large block in pieces on the workers, so that its fresh pages are
    // faulted in and cleared on every core at once.
    static void Fill(void* block, int value, size_t bytes);
    static void Copy(void* to, const void* from, size_t bytes);

    // Runs `band` over [begin, end) cut into bands of `grain` items (the last may be shorter).
    // The cut never depends on the number of threads, so a band that starts state of its own
    // (a search walk, a partial sum) gives the same result however many run. Bands may run in any
    // order and at the same time: they must write disjoint memory, allocate no large blocks (the
    // big buffers come before the loop; small ones are fine, the memory trace passes over bands),
    // touch no window, trace or progress state, and not throw. A loop started
    // inside a band or inside `poll` runs on its own thread alone; inside a band it is not polled.
    // True unless `poll` stopped it.
    static bool ForBands(int begin, int end, int grain, const Band& band, const Poll& poll = Poll());
};
