// What the Remote Access tests share: the test clock, a phonebook written by
// the test, a recorder of the notifications, and the line tool run as a
// second process on the same line.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/TestClock.h"
#include "platform/ras/RasApi.h"
#include "platform/reg/RegApi.h"
#include "platform/win/WinApi.h"

struct Note {
    HRASCONN handle;
    UINT message;
    RASCONNSTATE state;
    DWORD error;
    bool onWindowThread;
};

class RasTest : public testing::Test {
  protected:
    void SetUp() override {
        auto clock = std::make_unique<clk::TestClock>();
        m_clock = clock.get();
        clk::Install(std::move(clock));
        Notes().clear();
        HangUpOnError() = false;
    }

    static void WritePhonebook(const std::string& text) {
        std::ofstream(reg::HiveFolder() + "/simulated-line.conf") << text;
    }

    // The notification: records, and (like the program) hangs a failed call up.
    static void Notify(HRASCONN handle, UINT message, RASCONNSTATE state, DWORD error, DWORD) {
        {
            std::lock_guard lock(NotesMutex());
            Notes().push_back({handle, message, state, error, IsWindowThread() != FALSE});
        }
        if (error != 0 && HangUpOnError()) RasHangUpA(handle);
        if (OnNote()) OnNote()(handle, state);
    }
    // Runs in each notification, on the service's thread (set before dialling).
    static std::function<void(HRASCONN, RASCONNSTATE)>& OnNote() {
        static std::function<void(HRASCONN, RASCONNSTATE)> hook;
        return hook;
    }

    static std::vector<Note> NotesOf(HRASCONN handle) {
        std::lock_guard lock(NotesMutex());
        std::vector<Note> notes;
        for (const auto& n : Notes())
            if (n.handle == handle) notes.push_back(n);
        return notes;
    }

    static DWORD Dial(const std::string& entry, HRASCONN* handle, const std::string& number = "",
                      const std::string& user = "", const std::string& password = "") {
        RASDIALPARAMS params{};
        params.dwSize = sizeof params;
        entry.copy(params.szEntryName, RAS_MaxEntryName);
        number.copy(params.szPhoneNumber, RAS_MaxPhoneNumber);
        user.copy(params.szUserName, UNLEN);
        password.copy(params.szPassword, PWLEN);
        *handle = 0;
        return RasDialA(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&Notify), handle);
    }

    // The state of a call, or -1 when the handle is not valid.
    static long State(HRASCONN handle, DWORD* error = nullptr) {
        RASCONNSTATUS status{};
        status.dwSize = sizeof status;
        if (RasGetConnectStatusA(handle, &status) != 0) return -1;
        if (error) *error = status.dwError;
        return status.rasconnstate;
    }

    static std::vector<RASCONN> Connections() {
        std::vector<RASCONN> list(1);
        list[0].dwSize = sizeof(RASCONN);
        DWORD bytes = sizeof(RASCONN), count = 0;
        DWORD rc = RasEnumConnectionsA(list.data(), &bytes, &count);
        if (rc == ERROR_BUFFER_TOO_SMALL) {
            list.assign(count, RASCONN{});
            list[0].dwSize = sizeof(RASCONN);
            rc = RasEnumConnectionsA(list.data(), &bytes, &count);
        }
        EXPECT_EQ(rc, 0u);
        list.resize(rc == 0 ? count : 0);
        return list;
    }

    struct ToolResult {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    // Built beside the program: src/ of the build folder, which holds tests/.
    static QString ToolPath() {
        if (const char* bin = std::getenv("QL_BINARY_DIR"))
            return QString::fromUtf8(bin) + "/src/quorline-line";
        return QCoreApplication::applicationDirPath() + "/../src/quorline-line";
    }

    // Runs the line tool to its end; it finds the same phonebook and state
    // folder through the environment.
    static ToolResult Tool(const QStringList& args) {
        QProcess p;
        p.start(ToolPath(), args);
        EXPECT_TRUE(p.waitForFinished(20000))
            << ToolPath().toStdString() << ": " << p.errorString().toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    // For what another process sets off, which reaches this one in real
    // time: settles the clock, without moving it, until done() or a bound.
    bool SettleUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            m_clock->Settle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }

    static HRASCONN ParseHandle(const std::string& text) { return std::stoul(text, nullptr, 16); }

    clk::TestClock* m_clock = nullptr;

  private:
    static std::mutex& NotesMutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<Note>& Notes() {
        static std::vector<Note> notes;
        return notes;
    }
    static std::atomic<bool>& HangUpOnError() {
        static std::atomic<bool> on{false};
        return on;
    }

  protected:
    static void SetHangUpOnError(bool on) { HangUpOnError() = on; }
};
