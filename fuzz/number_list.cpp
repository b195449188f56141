// A number-list file read as Import reads it: the numbers that come out must
// be those of a plain reference reading (lines split at LF, a NUL ending its
// own line's text, each line cut at its spaces, blanks around each piece
// dropped), one a line, each ended by CR LF, none holding a space or a line
// feed.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "Check.h"
#include "config/NumberList.h"
#include "platform/afx/File.h"

namespace {

constexpr char kBlanks[] = " \t\r\n\v\f";

std::string Reference(const std::string& bytes) {
    std::string normal;
    auto addLine = [&normal](std::string line) {
        line.erase(std::min(line.find('\0'), line.size()));
        const size_t last = line.find_last_not_of(kBlanks);
        if (last == std::string::npos) return;
        line.erase(last + 1);
        for (size_t start = 0; start <= line.size();) {
            size_t space = line.find(' ', start);
            if (space == std::string::npos) space = line.size();
            const std::string piece = line.substr(start, space - start);
            const size_t first = piece.find_first_not_of(kBlanks);
            if (first != std::string::npos) normal += piece.substr(first) + "\r\n";
            start = space + 1;
        }
    };
    size_t start = 0;
    for (size_t lf; (lf = bytes.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string line = bytes.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        addLine(line);
    }
    if (start < bytes.size()) addLine(bytes.substr(start));
    return normal;
}

// One file in memory for the whole run, written again for every input and
// opened by its name as Import opens the file chosen.
const std::string& ScratchFile(int* fd) {
    static int descriptor = ::memfd_create("ql-numbers", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    FUZZ_CHECK(descriptor >= 0);
    *fd = descriptor;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int fd = -1;
    const std::string& path = ScratchFile(&fd);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    CStdioFile in;
    FUZZ_CHECK(in.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    const CString normal = numberlist::ReadNumbers(in);
    FUZZ_CHECK(normal == Reference(bytes));
    // One number a line: every line ends in CR LF and holds neither a space
    // nor a line feed, and none is empty.
    for (size_t start = 0; start < normal.size();) {
        const size_t end = normal.find("\r\n", start);
        FUZZ_CHECK(end != std::string::npos && end > start);
        const std::string number = normal.substr(start, end - start);
        FUZZ_CHECK(number.find_first_of(" \n") == std::string::npos);
        start = end + 2;
    }
    return 0;
}
