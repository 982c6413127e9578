#pragma once

namespace transfer {

// The caller's request to end a running call at once (the abort export), seen
// by every step of a transfer; it stays until the caller clears it.
void setAbortRequested(bool on);
bool abortRequested();
// A TransferFailure saying the exchange was broken off, when it was.
void throwIfAborted();

} // namespace transfer
