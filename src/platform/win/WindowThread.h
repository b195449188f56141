// Running work on the window thread from any thread. Calls made on the
// window thread itself run at once.
#pragma once

#include <functional>

namespace win {

// Runs fn on the window thread and waits until it has run.
void Invoke(const std::function<void()>& fn);
// Queues fn for the window thread and returns.
void Post(std::function<void()> fn);

}  // namespace win
