#pragma once
// The option words of the project windows' view option sets: each window
// shows its project by one set (the project's pi_ViewOptionSet), so windows
// of one kind look alike and a change reaches all of them. The mix and the
// meters read them too. User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

inline constexpr int kViewOptionSetCount = 8;
inline constexpr uint32_t kViewTrackHeaders = 0x40;
inline constexpr uint32_t kViewMetersReversed = 0x80;   // meters run right to left
inline constexpr uint32_t kViewMeters = 0x200;          // the track headers show meters
inline constexpr uint32_t kViewCurveDrag = 0x800;
inline constexpr uint32_t kViewIndirectDrawing = 0x80000000u;
// The mouse input of the window: cursor shapes by what lies under the
// mouse, no drag auto-scroll, a press becomes a drag only after the move
// threshold or a far move.
inline constexpr uint32_t kViewCursorShapes = 0x400;
inline constexpr uint32_t kViewNoAutoScroll = 0x8000;
inline constexpr uint32_t kViewDragStartTest = 0x40000;

// kViewOptionSetCount words; every set starts with track headers and their
// meters shown, waveforms in the objects (0x1) and their names (0x2),
// cursor shapes and the drag start test.
uint32_t* ViewOptionWords();
// The second option word of each set (outline, automatic scaling, labels).
uint32_t* ViewOptionWords2();
// The words of the set a project is shown by; 0 for no project or a set
// out of range.
[[nodiscard]] uint32_t ProjectViewOptions(const ProjektInfo* project);
[[nodiscard]] uint32_t ProjectViewOptions2(const ProjektInfo* project);

}  // namespace rx
