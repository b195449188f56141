// No write is lost or torn: threads and processes writing at once, writers
// killed in the middle, and a hive that cannot be parsed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "TempHive.h"
#include "platform/reg/HiveText.h"
#include "platform/reg/RegApi.h"
#include "settings/Registry.h"

namespace {

constexpr const char* kKey = "Software\\Kelvane Software\\QuorLine";

std::string Name(int writer, int i) {
    // Appended in steps: GCC 12 at -O3 reads "w" + std::string as a
    // possible overlapping copy (-Wrestrict).
    std::string name = "w";
    name += std::to_string(writer);
    name += '-';
    name += std::to_string(i);
    return name;
}
// A value of some size, so that a write takes a while.
std::string Data(int writer, int i) {
    return Name(writer, i) + std::string(200 + i % 50, 'a' + writer % 26);
}

// The hive as a fresh reader finds it: the file must parse as it is.
reg::Hive ParseFile(const TempHive& hive) {
    std::string error;
    auto parsed = reg::ParseHive(hive.Text(), &error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : reg::Hive();
}

bool Holds(const reg::Hive& hive, const std::string& name, const std::string& data) {
    const reg::Key* key = hive.Find(kKey);
    const reg::Value* value = key ? key->Find(name) : nullptr;
    return value && value->data == data;
}

// One write as the store makes it; the writers use the calls themselves, so
// that a failure is counted, not shown in a box.
bool Write(int writer, int i) {
    HKEY key = nullptr;
    const std::string data = Data(writer, i);
    bool ok =
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS &&
        RegSetValueExA(key, Name(writer, i).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// A child process that waits for a byte on go, then writes count values,
// reporting each one written with a byte on done; it never returns.
pid_t StartWriter(int writer, int count, int go, int done) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    char byte;
    if (go >= 0 && read(go, &byte, 1) != 1) _exit(2);
    for (int i = 0; i < count; ++i) {
        if (!Write(writer, i)) _exit(3);
        if (done >= 0 && write(done, "+", 1) != 1) _exit(4);
    }
    _exit(0);
}

}  // namespace

TEST(HiveRobustness, ThreadsAndProcessesWritingAtOnceLoseNothing) {
    TempHive hive;
    constexpr int kThreads = 8, kProcesses = 2, kEach = 40;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The processes first, while this one has no threads of its own yet.
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) children.push_back(StartWriter(kThreads + p, kEach, go[0], -1));

    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, fd = go[0], &failed] {
            char byte;
            if (read(fd, &byte, 1) != 1) return;
            for (int i = 0; i < kEach; ++i) failed += !Write(t, i);
        });
    }
    // One byte lets each writer go; they start within a moment of each other.
    ASSERT_EQ(write(go[1], std::string(kThreads + kProcesses, 'g').data(), kThreads + kProcesses),
              kThreads + kProcesses);
    for (auto& t : threads) t.join();
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    close(go[0]);
    close(go[1]);
    EXPECT_EQ(failed, 0);

    const reg::Hive file = ParseFile(hive);
    CRegistry store(kKey, HKEY_CURRENT_USER);
    int lost = 0;
    for (int w = 0; w < kThreads + kProcesses; ++w) {
        for (int i = 0; i < kEach; ++i) {
            lost += !Holds(file, Name(w, i), Data(w, i));
            EXPECT_EQ(store.ReadString(Name(w, i).c_str()), Data(w, i));
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(file.Find(kKey)->values().size(), size_t{(kThreads + kProcesses) * kEach});
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(HiveRobustness, AWriterKilledAnywhereLeavesEveryWriteItFinished) {
    TempHive hive;
    for (int round = 0; round < 24; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = StartWriter(round, 1000, -1, done[1]);
        close(done[1]);
        // Kill it after a different number of finished writes each round;
        // it is in the middle of the next one by then.
        const int finished = 1 + (round * 7) % 13;
        char byte;
        for (int i = 0; i < finished; ++i) ASSERT_EQ(read(done[0], &byte, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        close(done[0]);

        const reg::Hive file = ParseFile(hive);
        for (int r = 0; r <= round; ++r) {
            const int mustHold = r == round ? finished : 1 + (r * 7) % 13;
            for (int i = 0; i < mustHold; ++i)
                ASSERT_TRUE(Holds(file, Name(r, i), Data(r, i))) << r << " " << i;
        }
    }
    const auto files = hive.Files();
    EXPECT_TRUE(std::none_of(files.begin(), files.end(),
                             [](const std::string& f) { return f.find("unreadable") != std::string::npos; }));
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(HiveRobustness, AWriterKilledAnywhereLeavesTheBackupOnceThereWasOne) {
    TempHive hive;
    ASSERT_TRUE(Write(0, 0) && Write(0, 1));
    const std::string backup = hive.path + ".bak";
    ASSERT_TRUE(hive.Exists(backup));
    std::srand(19);
    int lost = 0;
    for (int round = 0; round < 100; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = StartWriter(round, 1000, -1, done[1]);
        close(done[1]);
        char byte;
        for (int i = 0; i < 1 + round % 3; ++i) ASSERT_EQ(read(done[0], &byte, 1), 1);
        // Somewhere in the next write: a spread of kill points, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 2000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        if (!hive.Exists(backup)) {
            ++lost;
            ASSERT_TRUE(Write(0, round + 2));  // the next round starts with a backup again
        }
    }
    EXPECT_EQ(lost, 0) << "kills out of 100 that left no backup";
    // A backup that is the hive itself (renewed once already) is replaced by
    // a rename that does nothing: its temporary name goes all the same.
    reg::RenewBackup();
    reg::RenewBackup();
    const auto files = hive.Files();
    EXPECT_EQ(std::count(files.begin(), files.end(), "hkcu.reg.bak.tmp"), 0) << "no temporary name is left";
}

TEST(HiveRobustness, AnUnparseableHiveIsKeptAsideAndReportedOnce) {
    for (const bool writeFirst : {false, true}) {
        SCOPED_TRACE(writeFirst ? "found by a write" : "found by a read");
        TempHive hive;
        const std::string garbage = "not a hive at all\n\"Name\"=\"kept\"\n";
        hive.SetText(garbage);
        // The box must come once the hive's lock is let go.
        bool lockFree = false;
        modal::Hook recorder = modal::SetHook(nullptr);
        modal::SetHook([&](const modal::Event& e) {
            const int fd = open((hive.path + ".lock").c_str(), O_RDWR);
            lockFree = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0) close(fd);
            return recorder(e);
        });

        CRegistry store(kKey, HKEY_CURRENT_USER);
        if (writeFirst) {
            store.WriteString("Name", "new");
        } else {
            EXPECT_EQ(store.ReadString("Name"), "");
        }
        store.WriteString("Other", "value");
        EXPECT_EQ(store.ReadString("Other"), "value");
        EXPECT_EQ(store.ReadString("Name"), writeFirst ? "new" : "");

        ASSERT_EQ(hive.boxes.size(), 1u);
        EXPECT_TRUE(lockFree);
        EXPECT_NE(hive.boxes[0].caption.find("Registry Error"), std::string::npos);
        EXPECT_EQ(hive.boxes[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
        std::string aside;
        for (const std::string& f : hive.Files()) {
            if (f.rfind("hkcu.reg.unreadable-", 0) == 0) aside = hive.folder + "/" + f;
        }
        ASSERT_FALSE(aside.empty());
        EXPECT_NE(hive.boxes[0].text.find(aside), std::string::npos) << hive.boxes[0].text;
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
        ParseFile(hive);
        modal::SetHook(recorder);
    }
}
