// A line backend: what stands behind the service's phonebook and calls (the
// simulated line; a modem through pppd). The service keeps the state that
// processes share, the handles, the listings and the notifications; a
// backend places the calls and says how they go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ras/CallRecord.h"

namespace ras {

struct PhonebookEntry {
    std::string name;
    std::string number;     // the entry's own number, dialled when the call gives none
    clk::Ms onlineFor = 0;  // a connection drops by itself after this long; 0: it stays up
    bool prompt = false;    // a drop puts up the reconnect prompt
};

struct DialRequest {
    std::string entry;
    std::string number;  // as dialled: the call's own, else the entry's
    std::string user;
    std::string password;  // never written to the state folder
};

// Counts kept by the service across calls, processes and restarts. Only
// valid while the service holds its lock (inside Line::Place).
class CallCounter {
  public:
    virtual ~CallCounter() = default;
    // The count so far under key; counts this call.
    virtual std::uint64_t Next(const std::string& key) = 0;
};

// What a call in progress reports to the service. Both calls return false
// once the call is over for the backend (hung up here or by another
// process); it then returns at once, and the service tells the caller.
class CallProgress {
  public:
    virtual ~CallProgress() = default;
    // Records the state the call has reached and notifies the caller.
    virtual bool Reach(RASCONNSTATE state) = 0;
    // Waits on the clock.
    virtual bool Wait(clk::Ms delay) = 0;
    // Waits until fd can be read (real I/O: a device, a pipe), until limit
    // has passed on the clock (limit < 0: no limit), or until the call is
    // over. Tests on the test clock let the I/O come before they move the
    // clock past a limit.
    enum class Io { ready, timedOut, over };
    virtual Io WaitReadable(int fd, clk::Ms limit) = 0;
    // The same, until fd can be written.
    virtual Io WaitWritable(int fd, clk::Ms limit) = 0;
    // Waits until the call's record, which a process of the line's own may
    // write too, satisfies done; false when the call is over. Woken by the
    // folder's watch, not by the clock.
    virtual bool WaitRecord(const std::function<bool(const CallRecord&)>& done) = 0;
    // Where the call's record is kept, for a helper process of the line that
    // writes it (under the folder's lock, as StateFolder does).
    virtual std::string Folder() const = 0;
    virtual HRASCONN Handle() const = 0;
    // A text stored with the call for the backend's later use (HangUp, LineUp).
    virtual void Keep(const std::string& key, const std::string& value) = 0;
};

// One call as the backend places it.
class LineCall {
  public:
    virtual ~LineCall() = default;
    // Runs on a thread of the service until the call has connected (0) or
    // failed (an error code); the result is ignored once progress said over.
    virtual DWORD Run(CallProgress& progress) = 0;
};

class Line {
  public:
    virtual ~Line() = default;
    virtual const char* Name() const = 0;
    // The phonebook file or folder; the service keeps one state folder each.
    virtual std::string PhonebookPath() = 0;
    // The entries in phonebook order, read afresh; false with a reason when
    // the phonebook cannot be read.
    virtual bool ReadPhonebook(std::vector<PhonebookEntry>* entries, std::string* error) = 0;
    virtual std::string DeviceType() const = 0;  // at most 16 characters
    virtual std::string DeviceName() const = 0;  // at most 128 characters
    // Prepares a call; runs under the service's lock, so it must be quick.
    virtual std::unique_ptr<LineCall> Place(const DialRequest& request, const PhonebookEntry& entry,
                                            CallCounter& counter) = 0;
    // Whether the line of a connection is still up. Asked once a second
    // while the dialling process runs (when WatchesLine), and whenever a
    // listing or a status meets a connection, so it must be quick.
    virtual bool WatchesLine() const { return false; }
    virtual bool LineUp(const CallRecord&) { return true; }
    // Ends the line of a call that is being hung up (or whose dialling
    // process has gone before it connected), whichever process dialled it;
    // the service then releases the port.
    virtual void HangUp(const CallRecord&) {}
    // Whether the port of a call that is being hung up is free again; asked
    // on the clock from the service's release delay on, for a bounded time,
    // by a thread of the service whose activity is given.
    virtual bool PortFree(const CallRecord&, clk::Activity&) { return true; }
};

}  // namespace ras
