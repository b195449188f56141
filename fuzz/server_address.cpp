// A server entry split into host and port gives them back: written again as
// an entry, it splits into the same host and port.
#include <string>

#include "Check.h"
#include "mail/ServerAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string entry(reinterpret_cast<const char*>(data), size);
    // With a scheme in front: a host that is never empty and holds no path.
    mail::ServerAddress address;
    if (mail::ParseServer(entry, 110, address)) {
        FUZZ_CHECK(!address.host.empty() && address.host.find('/') == std::string::npos);
        FUZZ_CHECK(address.port >= 1 && address.port <= 65535);
    }
    CString host = "untouched";
    UINT port = 7;
    if (!mail::SplitServerPort(entry, 110, host, port)) {
        FUZZ_CHECK(host == "untouched" && port == 7);
        return 0;
    }
    FUZZ_CHECK(port >= 1 && port <= 65535);
    FUZZ_CHECK(entry.find(host) != std::string::npos);
    // A host with brackets of its own (only a bare address with colons can
    // have them) cannot be written as an entry again.
    if (host.find_first_of("[]") != std::string::npos) return 0;
    const bool bracketed = host.find(':') != std::string::npos;
    const std::string again = (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
    CString host2;
    UINT port2 = 0;
    FUZZ_CHECK(mail::SplitServerPort(again, 110, host2, port2));
    FUZZ_CHECK(host2 == host && port2 == port);
    return 0;
}
