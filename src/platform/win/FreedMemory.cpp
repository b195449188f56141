#include "platform/win/FreedMemory.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QTimer>

namespace win {

void ReleaseFreedMemory() {
    ::malloc_trim(0);
}

void ReleaseFreedMemoryLater() {
    static bool pending = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (pending || !app) return;
    pending = true;
    // Queued behind the deferred deletions posted so far.
    QTimer::singleShot(0, app, [] {
        pending = false;
        ReleaseFreedMemory();
    });
}

}  // namespace win
