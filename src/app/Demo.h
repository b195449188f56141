// CDemo: the demonstration run. The main job runs end to end on a throwaway
// hive and phonebook in a fresh temporary folder, seeded like the settings of
// a configured user, on a simulated line whose calls go busy, silent (the
// time limit cuts it), unanswered, and then connect. The line's state is kept
// in the same folder, so the demo never meets the user's own line, and the
// folder goes at exit.
#pragma once

#include <string>

class CDemo {
  public:
    // Makes the folder with its phonebook and gives the hive's path; false
    // with the reason when the folder cannot be made.
    bool Prepare(std::string* hive, std::string* error);
    // Seeds the hive and points the line at the folder; once the hive path
    // is in place, before the first Remote Access call.
    void Seed();
    // Hangs up the demo's calls. The folder itself is removed at exit, after
    // the Remote Access service has ended its part.
    void End();

    bool active() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }

    // The demo's phonebook entry.
    static constexpr char kEntry[] = "Demo ISP";

  private:
    std::string m_folder;
};
