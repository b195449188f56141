// One mail check of one mailbox as the program's callers make it: Login,
// Stat, Top for every message, Quit. The line check is answered "up" through
// the client's seam, so no Remote Access connection is needed.
// Usage: bench_pop3_session SERVER USER [CHECKS]   (the password in QL_BENCH_PASSWORD)
// CHECKS checks one after another in the one process, as the program makes
// them in one run (the later ones find the headers read by the first).
// Prints "messages N seconds S summary_bytes B" for each; exits 1 when a step fails.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "mail/Pop3Client.h"

namespace {

// One check; false when a step failed.
bool Check(const char* server, const char* user, const char* password) {
    const auto start = std::chrono::steady_clock::now();
    CPop3Client client;
    client.SetLineCheck([] { return TRUE; });
    if (!client.Login(server, 110, user, password) || !client.Stat()) {
        std::fprintf(stderr, "login or STAT failed: %s\n", client.GetFailureReason().c_str());
        return false;
    }
    int failed = 0;
    size_t shown = 0;
    for (int n = 1; n <= client.GetMessageCount(); ++n) {
        client.m_from = client.m_subject = client.m_size = "";
        if (!client.Top(n, 20) || client.m_from.empty() || client.m_size.empty()) ++failed;
        shown += client.m_from.size() + client.m_subject.size() + client.m_size.size();
    }
    if (!client.Quit()) ++failed;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("messages %d seconds %.4f summary_bytes %zu\n", client.GetMessageCount(), seconds, shown);
    if (failed) std::fprintf(stderr, "%d steps failed\n", failed);
    return failed == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* password = std::getenv("QL_BENCH_PASSWORD");
    if (argc < 3 || argc > 4 || !password) {
        std::fprintf(stderr, "usage: QL_BENCH_PASSWORD=... %s SERVER USER [CHECKS]\n", argv[0]);
        return 2;
    }
    const int checks = argc == 4 ? std::atoi(argv[3]) : 1;
    for (int i = 0; i < checks; ++i) {
        if (!Check(argv[1], argv[2], password)) return 1;
    }
    return 0;
}
