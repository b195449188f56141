// A modem on a pseudo-terminal for the modem line's tests: it echoes each
// command, answers the set-up string with OK (or as the test says), and a
// dial with the result the test gave for its number (nothing: silence).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ras/UucpLock.h"

class FakeModem {
  public:
    FakeModem() {
        int slave = -1;
        char name[256] = "";
        if (openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            m_device = name;
            close(slave);  // the line opens it by its name
            DropStaleLocks();
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~FakeModem() {
        m_stop = true;
        m_thread.join();
        DropStaleLocks();
        if (m_master >= 0) close(m_master);
    }

    const std::string& device() const { return m_device; }
    // The answer to the set-up string ("OK", "ERROR", "" for none).
    void SetInitAnswer(const std::string& answer) {
        std::lock_guard lock(m_mutex);
        m_init = answer;
    }
    // The result of a dial of number ("CONNECT 33600", "BUSY", "" for none).
    void SetResult(const std::string& number, const std::string& result) {
        std::lock_guard lock(m_mutex);
        m_results[number] = result;
    }
    std::vector<std::string> Commands() {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    // When the last dial command came, on a real-time clock (for the overhead measure).
    std::chrono::steady_clock::time_point AnsweredAt() {
        std::lock_guard lock(m_mutex);
        return m_answeredAt;
    }

  private:
    // Terminal numbers are reused at once, and the lock folder is the
    // system's: a lock a test's pppd or supervisor left naming an ended
    // process would meet the next test on that number, and a dial as another
    // user may not remove a stale lock of root's. Whoever had the number
    // before, no live process of ours holds it now.
    void DropStaleLocks() const {
        for (const std::string& path : ras::UucpLock::PathsFor(m_device)) {
            const pid_t holder = ras::UucpLock::Read(path);
            if (holder > 0 && !ras::UucpLock::Running(holder)) unlink(path.c_str());
        }
    }

    void Run() {
        std::string pending;
        while (!m_stop) {
            pollfd fd{m_master, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                usleep(5000);  // nobody has the line open
                continue;
            }
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\r')) != std::string::npos; pending.erase(0, end + 1))
                Answer(pending.substr(0, end));
        }
    }

    void Answer(const std::string& command) {
        std::string reply = command + "\r";  // the echo
        std::string result;
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(command);
            if (command.rfind("ATD", 0) == 0) {
                const std::string number = command.substr(command.rfind("ATDT", 0) == 0 ? 4 : 3);
                auto it = m_results.find(number);
                result = it == m_results.end() ? "CONNECT 33600" : it->second;
                m_answeredAt = std::chrono::steady_clock::now();
            } else if (command.rfind("AT", 0) == 0) {
                result = m_init;
            }
        }
        if (!result.empty()) reply += "\r\n" + result + "\r\n";
        (void)!write(m_master, reply.data(), reply.size());
    }

    int m_master = -1;
    std::string m_device;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_init = "OK";
    std::map<std::string, std::string> m_results;
    std::vector<std::string> m_commands;
    std::chrono::steady_clock::time_point m_answeredAt;
    std::thread m_thread;
};
