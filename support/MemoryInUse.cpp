/*
 * Measures the memory the process holds and boils several readings down to one low figure. A
 * reading pairs a heap count, whose source is fixed at compile time by one macro, with the
 * resident set, which the kernel reports either way. The text form shows both in MiB.
 */
#include "MemoryInUse.h"

#include <QFile>
#include <QList>

#include <algorithm>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KSV_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KSV_HEAP_FROM_SANITIZER 1
#endif
#endif

#ifdef KSV_HEAP_FROM_SANITIZER
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

std::size_t heapInUse()
{
#ifdef KSV_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // uordblks covers blocks in use inside the arenas and hblkhd the blocks given their own mmap,
    // so large allocations would be missed without the second term.
    return info.uordblks + info.hblkhd;
#endif
}

// The second field of /proc/self/statm: resident pages.
std::size_t residentSet()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    // The kernel counts in pages: 2560 pages of 4096 bytes make 10485760 bytes, shown as "10.00
    // MiB".
    return fields.at(1).toULongLong() * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

QString mebibytes(std::size_t bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MiB");
}

} // namespace

MemoryInUse MemoryInUse::now()
{
    return {heapInUse(), residentSet()};
}

bool MemoryInUse::heapFromSanitizer()
{
#ifdef KSV_HEAP_FROM_SANITIZER
    return true;
#else
    return false;
#endif
}

MemoryInUse MemoryInUse::least(const QList<MemoryInUse>& samples)
{
    // value(0) yields a zeroed default on an empty list, where first() would be out of bounds.
    // Starting from a real sample matters, because a zero start would win every min: {10, 50} and
    // {12, 40} give {10, 40}.
    MemoryInUse low = samples.value(0);
    for (const MemoryInUse& sample : samples) {
        low.heapBytes = std::min(low.heapBytes, sample.heapBytes);
        low.residentBytes = std::min(low.residentBytes, sample.residentBytes);
    }
    return low;
}

QString MemoryInUse::toString() const
{
    return mebibytes(heapBytes) + QStringLiteral(" heap, ") + mebibytes(residentBytes) +
           QStringLiteral(" resident");
}
