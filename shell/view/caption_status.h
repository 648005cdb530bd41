#pragma once
// The texts a project window shows of its project: the caption (name,
// channels, resolution, rate, length, size, the modified mark), the
// position or range in the status line, an envelope point's value while it
// is edited; and the split of the range into the two lower panes.
// User-interface thread.
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kCmdSplitRange = 32890;
inline constexpr uint32_t kPi2Mono = 0x40;

// String-table text appended to a wave project window's caption.
inline constexpr int kTextWaveCaptionMark = 875;

// The caption of a project: "name  channels bits Hz L: length M: size *";
// a wave view of an arrangement is described by its linked wave.
[[nodiscard]] std::string BuildProjectCaption(const ProjektInfo* project);
// The project whose data a window's caption shows: the arrangement the
// mixer shows, else the window's own project.
[[nodiscard]] const ProjektInfo* CaptionSubject(const ProjektInfo* window);
// A window's caption: its subject's, with " - " and text 875 after it in a
// wave project's window (when the string table holds that text).
[[nodiscard]] std::string BuildWindowCaption(const ProjektInfo* window);
// Sets the caption as the title of the project's frame where it changed.
void UpdateProjectCaption(ProjektInfo* project);
// "P: pos" for a cursor, "S: start  L: length E: end" for a range (ordered).
[[nodiscard]] std::string BuildRangeStatusText(const ProjektInfo* project);
// Writes the range text into the main window's status line; 0 when nothing was shown.
int UpdateRangeStatus(ProjektInfo* project, int notify, int videoA, int videoB);
// The value of an envelope point: volume (kind 0) in dB, pan (other kinds)
// as "Left"/"Right" dB; "P: position   value".
[[nodiscard]] std::string EnvelopePointStatusText(const ProjektInfo* project, int64_t position, float value, int kind);
// While an envelope point is dragged: its position and value in the status
// line and in the project's tooltip at the mouse (kind 0 volume, other
// kinds pan; a negative kind is volume, its tip told -1).
void ShowEnvelopePointStatus(ProjektInfo* project, SampleInfo* owner, const RubberListEntry* point, int kind);
// The parts of an object a drag edits, as the edit status names them.
inline constexpr int kEditPartGain = 0;
inline constexpr int kEditPartStart = 1;
inline constexpr int kEditPartEnd = 2;
inline constexpr int kEditPartFadeIn = 3;
inline constexpr int kEditPartFadeOut = 4;
inline constexpr int kEditPartWhole = 5;
inline constexpr int kEditPartFadeInFactor = 6;   // tooltip only
inline constexpr int kEditPartFadeOutFactor = 7;  // tooltip only
inline constexpr int kEditPartNone = 8;
// The status line of a part being dragged: "V: -6.0 dB", "S: start",
// "E: end", "SO: fade-in", "EO: fade-out", "S: start [X: sync] E: end";
// empty for the parts that show only a tip.
[[nodiscard]] std::string ObjectEditStatusText(const ProjektInfo* project, const PlayListEntry* object, int part);
// While a part of an object is dragged: its figures in the status line and
// the time displays (0 position, 1 length, 2 end) and, unless the
// context-menu button is held, in the project's tooltip at the mouse.
// Wave projects and arrangements only.
void ShowObjectEditStatus(ProjektInfo* project, const PlayListEntry* object, int part);
// Pane 0 the whole project, panes 1 and 2 the range's start and end at one
// sample per pixel; returns `status` (0 repaints).
int SplitRange(ProjektInfo* project, int status);
// The same at one video frame (of the project's time unit) per pixel.
inline constexpr int kCmdSplitRangeForVideo = 33223;
int SplitRangeForVideo(ProjektInfo* project, int status);

}  // namespace rx
