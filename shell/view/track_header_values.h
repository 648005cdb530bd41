#pragma once
// The values behind an arrangement track header's volume and pan
// controls: their texts, the dB drag of the texts, and the volume of a
// linked stereo pair's partner, which follows the dragged track by the
// same ratio. Volume: 65535 x 10^(dB/20) - 32768, so 32767 is 0 dB and
// -32768 is off. Pan: -32768 (left) to 32768 (right).
//
// User-interface thread (the mixer reads the words).
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

inline constexpr int32_t kVolumeOff = -32768;
// The loudest volume the header's slider reaches (+6 dB).
inline constexpr int32_t kVolumeMax = 98303;
inline constexpr int kUndoTextSwitchControl = 584;  // "Switch/Control"
// si_Flags of a track that is one half of a linked stereo pair.
inline constexpr uint32_t kTrackStereoLinked = 0x8000;

// "off" (-90 dB), "0 dB" within 0.01 dB of unity, else "%.1f"; the gain in dB.
std::string TrackVolumeText(int32_t volume, double* db);
// "%.1f" of the pan in dB, left negative, within +-90.
std::string TrackPanText(int32_t pan, double* db);
// The output button's text: " Bn" for a track feeding the submix bus of
// track n, else "Out n" with the number its device has in the output list
// (the device's first channel, 1, 3, 5 ...), "Out -" without a device. In
// a box wider than 30 px ": " and the bus track's name (the project's
// track n) or the device's name follow, the whole at most 29 characters.
// `colour` (when given) receives the colour the label is drawn in: the bus
// track's colour where its name is shown, else -1 (the plain text colour).
std::string TrackOutputLabel(const SampleInfo* track, int boxWidth = 0, const ProjektInfo* project = nullptr,
                             int32_t* colour = nullptr);
// The record device button's text: the input device's number (index + 1)
// with the channel as a suffix, "l" left, "r" right, "m" mono, none for
// stereo: " R1" stereo, " 1l" otherwise, "   10l" from the tenth device
// on. In a box wider than 30 px ": " and the device's name follow, the
// whole at most 29 characters.
std::string TrackRecordLabel(const SampleInfo* track, int boxWidth);
// The change of a dB text dragged from startY to y: 0.1 dB for each whole
// 10 px upwards, a tenth of it with Shift (keyFlags 0x4), ten times with
// Ctrl (0x8).
[[nodiscard]] double TextDragDb(int32_t startY, int32_t y, uint32_t keyFlags);
[[nodiscard]] int32_t VolumeFromDb(double db);
[[nodiscard]] int32_t PanFromDb(double db);
// The partner's volume when the dragged track went from oldVolume to
// newVolume: scaled by the same ratio of distances from -32768. An old
// volume of -32768 counts as -32767 (no division by zero); a result at or
// below -32768 becomes -32767, one above kVolumeMax becomes kVolumeMax.
[[nodiscard]] int32_t ScaleLinkedVolume(int32_t oldVolume, int32_t newVolume, int32_t partner);
// Sets the track's volume, and its linked partner's by ScaleLinkedVolume;
// the project counts as changed and its window repaints. 1 when it changed.
int SetTrackVolume(ProjektInfo* project, SampleInfo* track, int32_t volume);

}  // namespace rx
