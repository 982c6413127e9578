/*
 * One process-wide atomic flag: the caller sets and clears it, and throwIfAborted polls it at each
 * transfer step, so another thread can stop a running call.
 */
#include "TransferControl.h"

#include "TransferFailure.h"

#include <atomic>

namespace transfer {

namespace {

std::atomic<bool> abortFlag{false};

} // namespace

void setAbortRequested(bool on) { abortFlag.store(on); }

bool abortRequested() { return abortFlag.load(); }

void throwIfAborted()
{
    if (abortRequested())
        throw TransferFailure(QStringLiteral("Обмен прерван пользователем"));
}

} // namespace transfer
