// The program as a process: one run of build/src/quorline on a hive of the
// test's own (made once, with an empty phonebook beside it, so a box opens at
// start-up), with its standard output and error in files.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class ProgramRun {
  public:
    // Environment changes: a value sets the variable, nothing removes it.
    using Environment = std::map<std::string, std::optional<std::string>>;
    ProgramRun(std::vector<std::string> args, const Environment& env,
               const std::string& hiveName = "process");
    ~ProgramRun();  // kills the process if it still runs

    // Waits until the file holds the text; false after the limit.
    static bool WaitFor(const std::string& path, const std::string& text, int seconds = 30);
    // The exit status (128 + signal when a signal ended it), or nothing
    // when it still runs after the limit.
    std::optional<int> Wait(int seconds);
    static std::string ReadAll(const std::string& path);
    // In a forked child: standard output and error into the files (a child
    // that cannot make them ends with 127, as a failed exec does).
    static void RedirectOutput(const std::string& outPath, const std::string& errPath);

    std::string hive, out, err;
    pid_t pid = -1;

  private:
    bool m_ended = false;
};
