#pragma once
// An object's stereo placement as the user sees and types it: its pan
// mode, the two values on their 0..200 scales, the texts the pan dialog
// shows for them and the stored values a typed number stands for. The mix
// reads the same fields (engine/mixing/object_placement.*).
// User-interface thread; nothing here touches the mix's locks, the mix
// takes whatever values are current at each block.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

enum class ObjectPanMode : int {
  kBalance = 0,      // balance + stereo enhancer (no mode bit)
  kPan45 = 1,        // -4.5 dB pan + stereo enhancer
  kPanorama = 2,     // two-channel panorama
  kVolume = 3,       // two-channel volume
};

// The mode bits: two of the flag word, one of the switch word.
inline constexpr uint32_t kPanModePan45 = 0x08000000;
inline constexpr uint32_t kPanModePanorama = 0x10000000;
inline constexpr uint32_t kPanSwapBit = 0x00040000;
inline constexpr uint32_t kPanModeVolume = 0x2;  // of ple_Flags1
inline constexpr uint32_t kPanFlagBits = kPanModePan45 | kPanModePanorama | kPanSwapBit;

// The mode as the mix reads it (the bits are exclusive; should more than
// one be set, the mix's order decides). Balance for a null object.
[[nodiscard]] ObjectPanMode GetObjectPanMode(const PlayListEntry* object);

// The mode's radio buttons 160..163 in the dialog's order.
inline constexpr int kPanModeButtonFirst = 160;
// Sets the mode of button 160..163 with its start values (every other mode
// bit cleared). False, and nothing changed, for another id or no object.
bool SelectObjectPanMode(PlayListEntry* object, int button);
// Back to the plain placement: balance mode, no swap, pan and width 0.
void ResetObjectPan(PlayListEntry* object);

// The two values on the dialog's scales (100 the centre).
[[nodiscard]] double ObjectPanLeftScale(const PlayListEntry* object);
[[nodiscard]] double ObjectPanRightScale(const PlayListEntry* object);

// What the dialog shows for the object: each side's text and the number
// (dB, or the width in percent) behind it.
struct ObjectPanTexts {
  std::string left, right;
  double leftValue = 0.0, rightValue = 0.0;
};
[[nodiscard]] ObjectPanTexts FormatObjectPanTexts(const PlayListEntry* object);

// A typed number turned into a stored value by the object's mode:
// b for the left value (stored as trunc(b x 32768 + 0.1)), c for the right
// (stored as it is); both held to -1..1.
[[nodiscard]] double ParseObjectPanDb(const PlayListEntry* object, double typed);
[[nodiscard]] double ParseObjectWidthDb(const PlayListEntry* object, double typed);
// The stored forms of the typed numbers; nothing without an object.
void SetTypedObjectPan(PlayListEntry* object, double typed);
void SetTypedObjectWidth(PlayListEntry* object, double typed);

// The knobs (0..200): their positions for the object, their centres by
// mode, and the values a turned knob stores (the knob path scales the pan
// by 32767, the typed path by 32768).
inline constexpr int kPanKnobRange = 200;
[[nodiscard]] int ObjectPanLeftKnobPosition(const PlayListEntry* object);
[[nodiscard]] int ObjectPanRightKnobPosition(const PlayListEntry* object);
[[nodiscard]] int ObjectPanLeftKnobCentre(const PlayListEntry* object);
[[nodiscard]] int ObjectPanRightKnobCentre(const PlayListEntry* object);
void SetObjectPanFromLeftKnob(PlayListEntry* object, int position);
void SetObjectPanFromRightKnob(PlayListEntry* object, int position);

// The placement the dialog changes (the mode and swap bits, pan, width),
// kept to be put back on Cancel.
struct ObjectPanSnapshot {
  uint32_t flags = 0, flags1 = 0;
  int32_t pan = 0;
  float width = 0.0f;
};
[[nodiscard]] ObjectPanSnapshot TakeObjectPanSnapshot(const PlayListEntry* object);
void RestoreObjectPanSnapshot(PlayListEntry* object, const ObjectPanSnapshot& saved);
[[nodiscard]] bool SameObjectPan(const ObjectPanSnapshot& a, const ObjectPanSnapshot& b);

}  // namespace rx
