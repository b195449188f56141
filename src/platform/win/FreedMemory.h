// Handing memory the allocator holds free back to the system. A closed
// window or an ended worker frees a lot at once (a notice with hundreds of
// lines and its backing store, a mailbox's headers); the allocator keeps
// those pages and reuses them only in part, so without this the resident
// size of a long run climbs with every mail check. Internal to the layer.
#pragma once

namespace win {

// Returns the free pages of every allocator arena now (any thread).
void ReleaseFreedMemory();
// The same once the window thread's event loop is back, after the deletions
// queued until then; several requests before that are one release. Window
// thread only.
void ReleaseFreedMemoryLater();

}  // namespace win
