#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace yw
{

// Progress of file work that runs away from the window's thread: the worker counts, the window reads and may ask
// the worker to stop. Every member may be touched from both threads.
struct FileProgress {
    std::atomic<qint64> bytesDone{0};
    std::atomic<qint64> bytesTotal{0};
    std::atomic<int> filesDone{0};
    std::atomic<int> fileCount{0};
    std::atomic<bool> cancelRequested{false};

    bool cancelled() const { return cancelRequested.load(std::memory_order_relaxed); }
    void addBytes(qint64 bytes) { bytesDone.fetch_add(bytes, std::memory_order_relaxed); }
    // The share done, from 0 to 1000.
    int permille() const
    {
        const qint64 total = bytesTotal.load(std::memory_order_relaxed);
        const qint64 done = bytesDone.load(std::memory_order_relaxed);
        return total <= 0 ? 0 : int(std::clamp<qint64>(done * 1000 / total, 0, 1000));
    }
};

} // namespace yw
