// What the service keeps of a call this process dialled, and the service's
// side of it as the backend sees it (CallProgress). Private to the service.
#pragma once

#include <poll.h>

#include <functional>
#include <memory>

#include "platform/ras/Service.h"

namespace ras {

// How often a process looks at its calls for changes made by others, where
// nothing tells it of them.
inline constexpr clk::Ms kLookInterval = 1000;
// How long a port takes to be free after a hang-up, as a modem's does, and
// how long the service waits at most for a line that ends more slowly.
inline constexpr clk::Ms kReleaseDelay = 1000;
inline constexpr clk::Ms kReleaseBound = 7000;
// How long a call waits for the port of its entry's previous call, which is
// being released (as long as a release can take), and how often it looks
// meanwhile.
inline constexpr clk::Ms kPortWait = kReleaseDelay + kReleaseBound;
inline constexpr clk::Ms kPortLook = 100;
// The longest a connection's thread sleeps when only a change wakes it: kept
// well inside what a real-time wait can measure.
inline constexpr clk::Ms kLongWait = 24 * 3600 * 1000;

struct Service::LocalCall {
    HRASCONN handle = 0;
    RASDIALFUNC1 notify = nullptr;
    int ownerFd = -1;
    bool over = false;                // hung up, here or by another process
    bool awaitPort = false;           // the entry's previous call is being released
    DWORD refused = 0;                // why the call never got its port
    bool watched = false;             // changes of its record wake it
    bool changed = false;             // its record changed since it last looked
    std::shared_ptr<clk::Wait> wait;  // the wait in progress, to cut short
    RASCONNSTATE reached = RASCS_OpenPort;
    clk::Ms dialled = 0;  // clock time of RasDialA
};

class Service::Progress : public CallProgress {
  public:
    // The call's waits follow one another from start, the moment it was
    // dialled, however soon its thread gets to run.
    Progress(Service& service, LocalCall& call, clk::Ms start, clk::Activity& activity)
        : m_service(service), m_call(call), m_activity(activity), m_cursor(start) {}

    bool Reach(RASCONNSTATE state) override;
    bool Wait(clk::Ms delay) override;
    void Keep(const std::string& key, const std::string& value) override;
    std::string Folder() const override { return m_service.m_folder.path(); }
    HRASCONN Handle() const override { return m_call.handle; }
    Io WaitReadable(int fd, clk::Ms limit) override { return WaitIo(fd, POLLIN, limit); }
    Io WaitWritable(int fd, clk::Ms limit) override { return WaitIo(fd, POLLOUT, limit); }
    bool WaitRecord(const std::function<bool(const CallRecord&)>& done) override;

  private:
    Io WaitIo(int fd, short events, clk::Ms limit);
    // Applies change to the call's record; false (and the call over) when
    // the call has been hung up.
    bool Update(const std::function<void(CallRecord&)>& change);

    Service& m_service;
    LocalCall& m_call;
    clk::Activity& m_activity;
    clk::Ms m_cursor;
};

}  // namespace ras
