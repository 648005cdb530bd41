#pragma once
// The punch-in ("PI", type 0x2000) and punch-out ("PO", type 0x4000)
// markers of an arrangement, and the plain candidate markers "Punch In+"
// and "Punch Out+" that become the punch points at the start of a punch
// recording. User-interface thread.
#include <atomic>
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct MarkerListEntry;

inline constexpr uint32_t kMarkerPunchIn = 0x2000;
inline constexpr uint32_t kMarkerPunchOut = 0x4000;
inline constexpr int kTextCreatePunchMarker = 577;
inline constexpr int kTextErasePunchMarker = 564;

// The punch state word (set by the transport and the record units).
std::atomic<uint32_t>& PunchState();

struct PunchSettings {
  bool punchRecording = false;       // Flags 0x4
  bool noPunchMarkerOnRange = false; // "Setup" "NoPunchMarkerOnRange"
  bool crossfade = false;            // the arrangement crossfades at cuts
  int crossfadeMs = 0;
};
PunchSettings& GetPunchSettings();

MarkerListEntry* FindMarkerByType(ProjektInfo* project, uint32_t mask);
// A named marker at the position, in order; flags 0x40 marks a recording
// error ("E1", "E2", ... where the device ran out of buffers).
inline constexpr uint32_t kMarkerRecordError = 0x40;
MarkerListEntry* NewCursorEntry(ProjektInfo* project, int64_t position, const char* name, uint32_t flags);
// which: 1 punch-in, 2 punch-out, 4 punch-in candidate, 8 punch-out
// candidate; a negative position is chosen automatically.
MarkerListEntry* SetPunchMarker(ProjektInfo* project, int which, int64_t position);
// which: bit 1 punch-in, bit 2 punch-out, bit 4 / bit 8 the candidates.
// 0 when nothing was removed.
int RemovePunchMarkers(ProjektInfo* project, int which);
void OrderPunchMarkers(ProjektInfo* project);
// The record position of the furthest armed unit, -1 without one.
int64_t GetRecordPositionOfProjekt(ProjektInfo* project);
void SetRecordPositionProbe(int64_t (*probe)(ProjektInfo* project));
void ApplyPunchRange(ProjektInfo* project, int64_t start);

}  // namespace rx
