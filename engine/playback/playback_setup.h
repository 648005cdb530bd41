#pragma once
// Start and end of the playback and recording machinery, where the
// SystemBase is set up and torn down (user-interface thread).
namespace rx {

// Counts the wave-out and wave-in devices into the SystemBase (the list
// always ends with the null devices, so there is at least one of each),
// starts the playback thread and clears the record fill state. 1 on success.
int InitPlayback();
// Stops what plays, closes the units and ends the playback thread and the
// record worker.
void ExitPlayback();

}  // namespace rx
