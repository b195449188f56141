// One running instance per settings file: two on the same hive would keep
// the same line with the same settings and dial against each other. The
// first start holds a lock beside the hive for as long as it runs and
// answers a later start's request to bring its window forward.
#pragma once

#include <functional>
#include <string>

namespace afx {

class Instance {
  public:
    enum class Claim { First, Running, Unknown };

    Instance() = default;
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Claims the hive for this process. Running: another process has it, and
    // runningPid() says which. Unknown: the lock could not be taken (error()
    // says why); the program goes on then.
    Claim Take(const std::string& hive);
    long runningPid() const { return m_runningPid; }
    const std::string& error() const { return m_error; }

    // Asks the instance running on the hive to bring its window forward;
    // true once it has.
    bool AskToShow() const;
    // Answers such requests on the window thread (the toolkit's loop runs).
    void Listen(std::function<void()> onShow);

  private:
    std::string SocketName() const;
    int m_lock = -1;
    int m_listen = -1;
    unsigned long long m_device = 0, m_inode = 0;
    long m_runningPid = 0;
    std::string m_error;
    std::function<void()> m_onShow;
};

}  // namespace afx
