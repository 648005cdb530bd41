#pragma once
// Internal failures (impossible states, bad arguments) are written to the
// crash log by the engine and otherwise stay silent. A test runner installs a
// watcher here so that such a failure cannot pass unseen in a test.
namespace rx::platform {

using FailureWatcher = void (*)(const char* text, const char* file, long line);

// Any thread. Null removes the watcher.
void SetFailureWatcher(FailureWatcher watcher);
// Called by the failure reporter for every internal failure; any thread.
void NotifyFailureWatcher(const char* text, const char* file, long line);

}  // namespace rx::platform
