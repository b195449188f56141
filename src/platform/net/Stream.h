// A byte stream to a peer, as CSocket talks through it. The plain TCP stream
// is one kind; an encrypting layer over a connected TCP stream would be
// another, so callers never see which one carries their bytes.
#pragma once

#include <chrono>
#include <cstddef>

namespace net {

// Socket limits are real time: the peer is real, so they never follow the
// program's clock.
using Deadline = std::chrono::steady_clock::time_point;

// Why the last operation failed.
enum class Error { None, NoSocket, NotFound, Refused, TimedOut, Closed, Reset, Failed };

class Stream {
  public:
    virtual ~Stream() = default;
    // Sends every byte before the deadline; false on failure (error() says why).
    virtual bool SendAll(const char* data, std::size_t size, Deadline deadline) = 0;
    // Waits until bytes arrive or the deadline passes. Returns the count
    // received (at most size), 0 when the peer closed the stream, -1 on
    // failure or when the deadline passed first.
    virtual long Receive(char* buffer, std::size_t size, Deadline deadline) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual Error error() const = 0;
};

// A deadline that never comes, for the calls that wait without a limit.
inline Deadline Forever() {
    return Deadline::max();
}

}  // namespace net
