// Sets the core's worker threads for one scope; the default comes back after it.
#pragma once

#include "services/ocWorkerPool.h"

namespace octest
{
class PoolThreads
{
public:
    explicit PoolThreads(int threads) { ocWorkerPool::SetThreads(threads); }
    ~PoolThreads() { ocWorkerPool::SetThreads(0); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;
};
} // namespace octest
