#pragma once
// The AUX sends of a channel strip: the knobs (202) set a send's level,
// the send buttons (272) switch it on and off. A send without a target is
// given the first AUX bus after the track that none of its sends feeds yet
// (the second free send the second such bus, and so on); when there is
// none the knob springs back to 0, the send is remembered as pending and
// the main window is asked (message 1147) to add an AUX bus, which the next
// turn of the send then finds. Buses before the track are never fed: the
// mix has mixed them already when the track comes.
//
// User-interface thread. The lists are published to the mix whole
// (engine/mixing/mixer_services.h).
#include <cstdint>

namespace rx {

struct AuxSend;
struct ProjektInfo;
struct SctrlControl;
struct TrackMixSettings;

// Gives entry n of the track's list the k-th unused AUX bus after the
// track, k being the number of free entries among 0..n. 1 when it did.
int AssignFreeAuxBus(ProjektInfo* project, int trackIndex, TrackMixSettings* tms, int32_t n);
// The target of entry n and its fader bit; -1 without the track, the list
// or the entry.
[[nodiscard]] int32_t GetAuxSendTarget(const ProjektInfo* project, int trackIndex, int32_t n, bool* faderBit);

// The change handlers of 202 and 272 (control, project, track, column,
// value).
void OnAuxSendKnob(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
// The knob's press and release: each move of it (drag, wheel notch, key)
// is one undo step when it changed the track's sends.
void OnAuxSendKnobPressed(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
void OnAuxSendKnobReleased(SctrlControl* control, ProjektInfo* project, int track, int column, float value);
void OnAuxSendButton(SctrlControl* control, ProjektInfo* project, int track, int column, float value);

// The send last pressed in a strip whose knob found no bus; its column.
[[nodiscard]] int GetPendingAuxSendIndex();
// The pending send of the project's current track; null without one.
[[nodiscard]] AuxSend* GetPendingAuxSend(ProjektInfo* project);
// The main window's answer to message 1147: adds one AUX bus at the end of
// the arrangement when the current track's pending send is still without
// a target. Nothing for a wave project, or while it runs already. 1 when a
// bus was added.
int CreatePendingAuxBus(ProjektInfo* project);

// What a strip shows of entry `column` of a send list (null: none): the
// knob's position (level / 2; 0 without the entry), and whether the send
// button lights (the entry has a bus and is on).
[[nodiscard]] double AuxSendKnobPosition(const void* list, int column);
[[nodiscard]] bool AuxSendButtonLit(const void* list, int column);
// Sets the strip's AUX knobs and send buttons of the track from its list.
void UpdateStripAuxSends(ProjektInfo* project, int trackIndex);

// The pre-fader switch of the current track's pending send (command 33878):
// -1 (the item disabled) for a wave project, a console whose strips are
// being built, or without a pending send that has a bus; else 1 when the
// send's pre-fader bit is set, 0 when not.
[[nodiscard]] int IsAuxSendPreFader(const ProjektInfo* project);
// Toggles that bit and sets the strip's send displays; the project is not
// marked modified. The new state, or -1 (nothing done) as above.
int ToggleAuxSendPreFader(ProjektInfo* project);
// Command 33885: the current track's send list goes (freed once the mix has
// let it go) and its strip's send displays follow; the project is not
// marked modified. 1 when the track had a list, 0 when there was nothing to
// reset.
int ResetTrackAuxSends(ProjektInfo* project);
// The console's reset of all sends: every track's list goes (freed once the
// mix has let it go), the output units are chosen again for the routing
// without sends, and the strips' send displays follow. The number of lists
// freed.
int ResetAllAuxSends(ProjektInfo* project);

}  // namespace rx
