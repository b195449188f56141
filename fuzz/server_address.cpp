// A server entry split into host and port gives them back: written again as
// an entry, it splits into the same host and port. The scheme in front,
// however it is spelled, gives its own security mode, read here on its own:
// nothing gives a plain or opportunistic connection for an entry that asks
// for TLS (pop3s://) or for STLS (pop3+stls://).
#include <string>

#include "Check.h"
#include "mail/ServerAddress.h"

namespace {

using mail::TlsMode;

// The first byte picks a scheme put in front of the rest, and which of its
// letters are capitals; the scheme may also come from the input itself.
std::string Entry(const unsigned char* data, size_t size) {
    if (size == 0) return {};
    static const char* const kFront[] = {"", "pop3s://", "pop3+stls://", "pop3://", "pop3s:/", "pop3+stls:"};
    std::string front = kFront[data[0] % 6];
    for (size_t i = 0; i < front.size(); ++i)
        if ((data[0] >> (3 + i % 5)) & 1 && front[i] >= 'a' && front[i] <= 'z')
            front[i] = char(front[i] - 32);
    return front + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
}

// The mode an entry asks for, by its first letters in any case.
TlsMode Asked(const std::string& entry) {
    std::string lower;
    for (size_t i = 0; i < entry.size() && i < 12; ++i)
        lower += char(entry[i] >= 'A' && entry[i] <= 'Z' ? entry[i] + 32 : entry[i]);
    if (lower.rfind("pop3s://", 0) == 0) return TlsMode::Implicit;
    if (lower.rfind("pop3+stls://", 0) == 0) return TlsMode::RequireStls;
    if (lower.rfind("pop3://", 0) == 0) return TlsMode::Plain;
    return TlsMode::UpgradeWhenOffered;
}

void CheckMode(const std::string& entry) {
    mail::ServerAddress address;
    if (!mail::ParseServer(entry, 110, address)) return;
    FUZZ_CHECK(!address.host.empty() && address.host.find('/') == std::string::npos);
    FUZZ_CHECK(address.port >= 1 && address.port <= 65535);
    const TlsMode asked = Asked(entry);
    FUZZ_CHECK(address.tls == asked);
    // What is left of an entry with a scheme of its own is never taken for a
    // host, whatever its spelling ("pop3s:/host" is no host "pop3s").
    if (asked == TlsMode::UpgradeWhenOffered) FUZZ_CHECK(entry.find("://") == std::string::npos);
    if (asked == TlsMode::Implicit && entry.find(':', 8) == std::string::npos)
        FUZZ_CHECK(address.port == 995);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string entry(reinterpret_cast<const char*>(data), size);
    CheckMode(entry);
    CheckMode(Entry(data, size));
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
