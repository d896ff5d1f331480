#pragma once

#include <QList>
#include <QString>

#include <cstddef>

// What the process holds at one moment: the bytes its heap hands out and its resident set. The
// heap is the allocator's own count (glibc's mallinfo2, or the address sanitizer's allocator when
// the build runs under it), so freed memory the allocator keeps for later does not count.
struct MemoryInUse {
    std::size_t heapBytes = 0;
    std::size_t residentBytes = 0;

    static MemoryInUse now();
    // True when the heap count comes from the address sanitizer's allocator, whose quarantine
    // keeps freed blocks resident: the resident set then says little about growth.
    static bool heapFromSanitizer();

    // "12.3 MiB heap, 45.6 MiB resident"
    QString toString() const;

    // The least heap and the least resident set of `samples` (each on its own): a block on its way
    // out at one sample does not count. Empty samples give zeros.
    static MemoryInUse least(const QList<MemoryInUse>& samples);
    // How much `to` is above `from`; 0 when it is not.
    static std::size_t growth(std::size_t from, std::size_t to)
    {
        return to > from ? to - from : 0;
    }
};
