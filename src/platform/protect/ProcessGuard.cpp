/*
 * Keeps the old core limit and SIGXFSZ action in g_saved before changing them, so that a forked
 * child can put both back.
 */
#include "platform/protect/ProcessGuard.h"

#include <signal.h>
#include <sys/resource.h>

#include <mutex>

namespace protect {

namespace {

// Written once, before any child is started; read in children after fork.
struct Saved {
    bool guarded = false;
    rlimit core{};
    struct sigaction xfsz {};
};
Saved g_saved;

}  // namespace

void GuardProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::getrlimit(RLIMIT_CORE, &g_saved.core) != 0) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::sigaction(SIGXFSZ, &ignore, &g_saved.xfsz) != 0) return;
        rlimit none = g_saved.core;
        // The hard limit stays, so a child may raise the soft one again.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &none);
        // Set last: UnguardChild acts only when both old values are saved.
        g_saved.guarded = true;
    });
}

void UnguardChild() {
    if (!g_saved.guarded) return;
    ::setrlimit(RLIMIT_CORE, &g_saved.core);
    ::sigaction(SIGXFSZ, &g_saved.xfsz, nullptr);
}

}  // namespace protect
