#pragma once
// References a block took on an effect (to keep a member alive while it
// runs it) are dropped without ever freeing on the audio thread: when the
// block's is the last one, the effect is handed to the settings side, which
// releases it when it next drains the queue (an edit of a chain, play stop).
#include <cstddef>

class CAudioEffect;

// Audio thread: drops one reference on `effect`. Never frees, allocates or
// waits; the last reference goes to the queue. (Should the queue ever be
// full, the effect is released here after all and the failure reported.)
void ReleaseFromBlock(CAudioEffect* effect);

// Not on the audio thread: releases what the blocks handed over. The
// number released.
size_t DrainBlockReleases();

// Any thread: effects waiting in the queue (for tests).
[[nodiscard]] size_t PendingBlockReleases();
