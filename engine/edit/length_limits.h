#pragma once
// Every change of a project's length: the largest length each kind of
// project holds, room on the disk before a wave project grows, the samples
// of every track resized, and positions kept inside the new length.
// User-interface thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx {

// 604800 s at 44100 Hz.
inline constexpr int64_t kMaxVirtualLength = 0x635C18A00LL;
// A wave project, and an arrangement shown as the wave view of a file.
inline constexpr int64_t kMaxWaveLength = 0x78000000LL;

// 1 set; 0 refused with the project as it was: a wave length above
// kMaxWaveLength (message 183), a negative length, no room on the disk
// (the user was told), or a track that could not change its size. An
// arrangement asked above kMaxVirtualLength gets kMaxVirtualLength.
[[nodiscard]] int SetProjektLength(ProjektInfo* project, int64_t length);
// The entry of the arrangement edits: the length is limited to the
// arrangement's largest first.
[[nodiscard]] int SetProjektLengthAndRedraw(ProjektInfo* project, int64_t length, int flag);
// Sets every track back to `length` frames (after one could not grow).
void RestoreSampleSizes(ProjektInfo* project, int64_t length);
// Keeps the range, the display sections and the objects' positions inside
// the project's length; a section keeps its width where the length allows.
void ClampPositionsToProjektLength(ProjektInfo* project);
// A section past `length` moves left, one before 0 moves right, its width
// kept up to the length.
void ClampSectionToLength(ViewMapping* section, int64_t length);
// After a step that changed a project's length (an edit, its undo or its
// redo): a pane that showed the whole project, [0, oldLength], shows the
// whole of it again (an undone deletion shows the file as it was).
void KeepWholeSections(ProjektInfo* project, int64_t oldLength);
// The bytes a wave project needs on its disk to grow by `frames` (the
// overview included).
[[nodiscard]] int64_t GrowthBytes(const ProjektInfo* project, int64_t frames);

// The free bytes of a folder's file system, -1 when unknown (the probe's
// answer while a test has set one).
[[nodiscard]] int64_t FreeDiskBytes(const std::string& folder);
// For tests: the free bytes of a folder's file system (-1 unknown).
void SetFreeBytesProbe(std::function<int64_t(const std::string& folder)> probe);

}  // namespace rx
