// A line's phonebook file beside the hive, read afresh whenever it changes,
// and created from a first text when it is missing. Not locked: its keeper
// (LinePhonebook.h) calls it under its own lock.
#pragma once

#include <string>

namespace ras {

class PhonebookFile {
  public:
    // first: the text a missing file gets.
    PhonebookFile(const char* fileName, const char* first) : m_name(fileName), m_first(first) {}
    // The file's full path, its links resolved once it exists.
    std::string Path();
    // Reads the file; *changed says whether *text is new since the last
    // read (unchanged: *text is left alone). False with the reason.
    bool Read(std::string* text, bool* changed, std::string* error);

  private:
    const char* m_name;
    const char* m_first;
    std::string m_path;
    std::string m_stamp;  // what the last read was made from
};

}  // namespace ras
