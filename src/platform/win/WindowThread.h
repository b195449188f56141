// Running work on the window thread from any thread. Calls made on the
// window thread itself run at once.
#pragma once

#include <functional>

namespace win {

// Runs fn on the window thread and waits until it has run. False, with fn
// not run, when the window thread has stopped (or stops while waiting).
bool Invoke(const std::function<void()>& fn);
// Queues fn for the window thread and returns.
void Post(std::function<void()> fn);
// Runs what was queued for the window thread (the test clock uses this to
// settle); returns how many ran.
int DrainPosted();
// How many queued calls have not run yet.
int PendingPosts();
// Records the calling thread as the window thread (at start-up).
void SetWindowThread();
bool OnWindowThread();
// The window thread has left its last loop: calls from other threads that
// wait for it fail from now on instead of waiting for ever.
void StopWindowThread();

}  // namespace win
