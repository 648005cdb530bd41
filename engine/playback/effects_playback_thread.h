#pragma once
// Which thread is the playback thread. The effect framework keeps a separate
// list position for it and never lets it wait on an engine update.
#include <thread>

// True when the calling thread is the one registered as playback thread.
bool IsPlaybackThread();
// The playback thread registers itself when it starts (its own id) and
// unregisters when it ends (a default-constructed id).
void SetPlaybackThreadId(std::thread::id id);
