#pragma once
// What recording and the CD layout need of the CD services: the project
// length an arrangement's CD layout ends at, the CD marker kinds, counting
// CD track markers and setting one, and the CD wizard's automatic
// track-marker steps that a recording may run on its new object.
#include <cstdint>
#include <functional>

namespace rx {

struct ProjektInfo;
struct PlayListEntry;
struct MarkerListEntry;

// MarkerTypeBits of CD markers.
inline constexpr uint32_t kMarkerCdTrackStart = 0x200;
inline constexpr uint32_t kMarkerCdSubIndex = 0x400;
inline constexpr uint32_t kMarkerCdPause = 0x800;
inline constexpr uint32_t kMarkerCdOther = 0x1000;
inline constexpr uint32_t kMarkerCopyPermitted = 0x800000;
inline constexpr uint32_t kMarkerEmphasis = 0x1000000;

// pi_Flags: the arrangement is laid out as a CD.
inline constexpr uint32_t kPiCdLayout = 0x8000;

// Whether CD start pauses apply to the project (a CD-layout arrangement);
// `flag` is kept for callers that ask on behalf of a wave view, which has
// none. User-interface thread.
[[nodiscard]] bool UsesCdStartPause(const ProjektInfo* project, int flag);
// The pause in frames before a track appended to a CD layout (ini "Factors"
// "CDPauseInSamples", two seconds at 44.1 kHz unless set; never negative).
[[nodiscard]] int64_t CdStartPauseTime();

bool IsCdTrackMarker(const MarkerListEntry* marker);
bool IsCdSubIndexMarker(const MarkerListEntry* marker);
bool IsCdPauseMarker(const MarkerListEntry* marker);

// A wave project's length; an arrangement's end of its last object.
int64_t GetProjectLength(const ProjektInfo* project);
int CountCdTrackMarkers(const ProjektInfo* project);
// Where the project's CD layout begins; the CD image starts there. 0 until
// the layout sets one. User-interface thread.
[[nodiscard]] int64_t GetCdStartPosition(const ProjektInfo* project);
void SetCdStartPosition(const ProjektInfo* project, int64_t position);
// Position of the first CD track marker, 0 without one.
int64_t GetFirstCdTrackMarker(const ProjektInfo* project);
// A CD marker of the kind (type 0 a track start, 1 a sub-index, 2 a pause)
// named `name`, kept in position order. Null when memory ran out.
MarkerListEntry* AddCdMarker(ProjektInfo* arrangement, int64_t position, int type, const char* name);
// The CD marker the user picked last (the project's current marker, a CD
// kind) while the cursor still stands on it with nothing marked; null
// otherwise. A range marked since then means the marker is no longer what
// an edit command acts on.
[[nodiscard]] MarkerListEntry* GetSelectedCdMarker(const ProjektInfo* project);
// Deletes that marker (the CD track starts are numbered again). True when
// one was deleted. Takes no undo step. User-interface thread.
bool DeleteSelectedCdMarker(ProjektInfo* project);

// The position on a CD frame (75 a second): floor(position x 75 / rate)
// frames, one more with `next`, back in samples; never below 0.
[[nodiscard]] int64_t AlignToCdFrame(const ProjektInfo* project, int64_t position, bool next);
// Whether a track start may stand at the position: no track start other
// than `ignore` lies within 4 s of it.
inline constexpr int kCdTrackMinDistanceMs = 4000;
[[nodiscard]] bool CheckCdTrackPosition(const ProjektInfo* project, const MarkerListEntry* ignore,
                                        int64_t position);
// Flags of GetCdTrackEnd.
inline constexpr int kCdEndTracksOnly = 1;   // pauses do not end a track
inline constexpr int kCdEndLastPlusTwo = 2;  // past the last marker: it + 2 s
// The next track start (or pause, without kCdEndTracksOnly) or the CD end
// marker after the position, whichever comes first; else the project length
// (or the last marker + 2 s). `next` gets that track start or pause (null at
// the end); `pause` whether a pause lies between.
[[nodiscard]] int64_t GetCdTrackEnd(const ProjektInfo* project, int64_t position, MarkerListEntry** next, int flags,
                                    bool* pause);
// The last track start at or before the position (0 when none); `marker`
// gets it (null when none). `flags` is kept for callers that pass one.
[[nodiscard]] int64_t GetCdTrackStart(const ProjektInfo* project, int64_t position, MarkerListEntry** marker,
                                      int flags);
// Whether the position lies in a pause: the last track start or pause
// marker at or before it is a pause marker.
[[nodiscard]] bool IsInCdPause(const ProjektInfo* project, int64_t position);

// The origin of the project time display, in samples and in milliseconds;
// 0 until something moves it. User-interface thread.
struct TimeDisplayOrigin {
  int64_t samples = 0;
  int64_t milliseconds = 0;
};
TimeDisplayOrigin& GetTimeDisplayOrigin();

// Puts marker list 0 in position order (entries at one position keep
// their order) and numbers the CD track starts from 1.
void SortMarkersAndNumberCdTracks(ProjektInfo* project);

// The CD wizard's automatic track-marker steps on a newly recorded object;
// the wizard installs them. False when none are installed.
void SetCdWizardTrackMarkerSteps(std::function<void(ProjektInfo*, PlayListEntry*)> steps);
bool RunCdWizardTrackMarkerSteps(ProjektInfo* arrangement, PlayListEntry* object);

}  // namespace rx
