#pragma once
// Running work on the user-interface thread (the thread of the Qt
// application object). Only that thread may touch windows; any other thread
// hands its work over with these functions. No Qt in this header.
#include <functional>

namespace rx::ui {

// True on the thread of the application object; false on every other thread
// and while there is no application object.
bool IsUiThread();

// Queues job to run on the user-interface thread and returns at once (also
// when called on that thread: the job runs from the event loop later). False
// when there is no application object to run it; the job is then dropped.
bool PostToUiThread(std::function<void()> job);

// Runs job on the user-interface thread and waits for it to end. On that
// thread the job runs at once. From another thread the caller waits at most
// timeoutMs (negative = no limit) for the user-interface thread to take the
// job up; once it has begun the caller waits for its end, so that a job may
// safely use the caller's locals. Returns true when the job ran to its end;
// false when it never ran and never will (timed out, no application object,
// the application ended first) or when it threw.
bool InvokeOnUiThread(std::function<void()> job, int timeoutMs);

}  // namespace rx::ui
