#pragma once
// The varispeed factor of the transport (1.0 normal, negative backwards, 0
// standing), handed to each output unit at the unit's own output position,
// so that several devices that run slightly apart change speed at the same
// point of the material. A change is a step; smoothing it is the
// renderer's business.
//
// The playback thread never waits here: the registered units are one
// record published whole (a registration publishes a new one and frees the
// old once no read holds it), the speeds are single words, and the change
// history belongs to the thread that advances the units.
#include <cstdint>

namespace rx {

struct AudioOutUnit;

// Any thread, without a lock: the current speed.
[[nodiscard]] double GetPlaySpeed();

// The fastest speed either way: the output units' read buffers hold this
// many device buffers of material.
inline constexpr int kMaxPlaySpeed = 4;

// ---- user-interface thread (the scrub follower also on the playback thread) -----------
// The speed to change to, limited to +-kMaxPlaySpeed; with no unit
// registered it holds at once. TRUE. Takes no lock itself; the listener
// runs on the calling thread.
int SetPlaySpeed(double speed);
// SetPlaySpeed of minus the current speed.
int ReversePlaySpeed();
// Called on this thread with the speed set (after the limit) by each
// SetPlaySpeed and ReversePlaySpeed; installed by the mix, which hands the
// speed to its stages here rather than in a buffer. Null: none.
using PlaySpeedListener = void (*)(double speed);
void SetPlaySpeedListener(PlaySpeedListener listener);
// ---- user-interface thread: may allocate, free and wait the few loads a read takes ----
// Unit open and close, also while other units play. Register gives nonzero
// on success (a unit already registered keeps its entry); unregister TRUE
// when an entry went. When the last entry goes, the target holds at once.
int RegisterSpeedUnit(AudioOutUnit* unit);
int UnregisterSpeedUnit(AudioOutUnit* unit);

// ---- playback thread (or the user-interface thread for its own buffers) ----------------
// None of these allocates, frees or takes a lock.
// The unit's speed; the current speed without an entry; 1.0 for no unit.
[[nodiscard]] double GetUnitSpeed(const AudioOutUnit* unit);
// Nonzero when the unit's last advance changed its direction / its speed.
[[nodiscard]] int GetUnitDirectionChanged(const AudioOutUnit* unit);
[[nodiscard]] int GetUnitSpeedChanged(const AudioOutUnit* unit);
// Once per returned buffer: applies the changes due at the unit's output
// position and moves it on by the unit's frames per buffer; sets the
// unit's renderer flags. Nonzero when the unit has an entry. Units are
// advanced on one thread at a time: a second advancing at once waits for
// the first (and notes the wait).
int AdvanceSpeedUnit(AudioOutUnit* unit);

// Tests: no entries, every speed 1.0.
void ResetPlaySpeedControl();

}  // namespace rx
