/*
 * Throttles progress reports: each call may emit at most one line through the sink, no more than
 * one a second.
 */
#include "ProgressLines.h"

namespace transfer {

namespace {

constexpr qint64 kLineIntervalMs = 1000;

} // namespace

ProgressLines::ProgressLines(InfoSink info, QString what, qint64 total)
    : info_(std::move(info)), what_(std::move(what)), total_(total)
{
    clock_.start();
}

void ProgressLines::moved(qint64 bytes)
{
    // Silent for files of 1,000,000 bytes or less, and at 0 or the full size, so 100% is never
    // printed.
    if (total_ <= kProgressFromBytes || !info_ || bytes <= 0 || bytes >= total_)
        return;
    const qint64 now = clock_.elapsed();
    // lastLineMs_ starts at 0, so no line appears in the first second.
    if (now - lastLineMs_ < kLineIntervalMs)
        return;
    lastLineMs_ = now;
    info_(QStringLiteral("%1: %2 из %3 байт (%4%)").arg(what_).arg(bytes).arg(total_).arg(bytes * 100 / total_));
}

} // namespace transfer
