// A line's phonebook as its backend keeps it: the file (PhonebookFile.h),
// parsed again whenever it changes, its problems told once for each version
// on standard error, and the entries of the last good read. Threads may
// share it.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ras/Line.h"
#include "platform/ras/PhonebookFile.h"

namespace ras {

// Entry has a member PhonebookEntry entry.
template <class Entry>
class LinePhonebook {
  public:
    using Parse = std::vector<Entry> (*)(const std::string& text, std::vector<std::string>* problems);
    LinePhonebook(const char* fileName, const char* first, Parse parse)
        : m_file(fileName, first), m_parse(parse) {}

    std::string Path() {
        std::lock_guard lock(m_mutex);
        return m_file.Path();
    }

    // The entries in phonebook order, read afresh; false with a reason.
    bool Read(std::vector<PhonebookEntry>* entries, std::string* error) {
        std::lock_guard lock(m_mutex);
        std::string text;
        bool changed = false;
        if (!m_file.Read(&text, &changed, error)) return false;
        if (changed) {
            std::vector<std::string> problems;
            m_entries = m_parse(text, &problems);
            for (const auto& p : problems)
                std::fprintf(stderr, "quorline: %s: %s; skipped\n", m_file.Path().c_str(), p.c_str());
        }
        entries->clear();
        for (const auto& e : m_entries) entries->push_back(e.entry);
        return true;
    }

    // The entry of that name as last read (a default one when there is none).
    Entry Find(const std::string& name) {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries)
            if (e.entry.name == name) return e;
        return Entry{};
    }

  private:
    std::mutex m_mutex;
    PhonebookFile m_file;
    Parse m_parse;
    std::vector<Entry> m_entries;
};

}  // namespace ras
