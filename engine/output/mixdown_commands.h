#pragma once
// The command-level ways into the mixdown: the e-mail export, the quiet
// bounce other code uses, the bounce into a temporary wave project for the
// commands that save an arrangement as a wave file, the bounce dialog's
// driver, the render of an arrangement's range into an open wave project,
// and the marking of the tracks a track bounce includes.
//
// User-interface thread.
#include <cstdint>
#include <functional>
#include <string>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
class AudioExporter;

// Clears the "Flags" and "Flags2" bits that open result windows for its
// scope and gives back only those it cleared.
class QuietBounceScope {
 public:
  QuietBounceScope();
  ~QuietBounceScope();
  QuietBounceScope(const QuietBounceScope&) = delete;
  QuietBounceScope& operator=(const QuietBounceScope&) = delete;

 private:
  uint32_t flags_, flags2_;
};

// 1 when the file was made.
int ExportProjectForMail(ProjektInfo* project, const char* fileName, int quality);
// rangeFlag 0: the marked range, else up to the last object; temporaryFlag
// 0 asks for a wave file name, else for a temporary project.
ProjektInfo* BounceQuietly(ProjektInfo* project, const char* fileName, int rangeFlag, int temporaryFlag,
                           int placeResult, AudioExporter* exporter, int kind, int float32, int channelMode,
                           uint32_t options);
// The wave file of the commands that save an arrangement as 16-bit or
// float wave; longer than 2 GB of data is cut to the most that fits.
ProjektInfo* BounceToTemporaryWave(ProjektInfo* project, int float32);
void DiscardTemporaryBounce(ProjektInfo* project);
// Closes the wave project a bounce loaded from the file it wrote at `path`:
// the file stays, the project's own side files beside it (overview, RAM
// project, project file) go.
void CloseBounceKeepingFile(ProjektInfo* bounced, const std::string& path);
ProjektInfo* RunBounceDialogMixdown(ProjektInfo* project, int whole, int keepStereo, int rangeMode, int placeResult,
                                    int float32, AudioExporter* exporter, int kind, ProjektInfo* targetProject,
                                    int channelMode, uint32_t options, int rate, const char* fileName,
                                    int trackIndex);
// Renders the arrangement's marked range as 16-bit stereo into the wave
// project from frame `position` on (as far as the wave project reaches).
// 1 / 0.
int MixRangeIntoWaveProject(ProjektInfo* arrangement, ProjektInfo* wave, int64_t position);

// ---- track bounce marks (in each track's mix flag word) --------------------------------------
inline constexpr uint32_t kTrackBounceExcluded = 0x400;
inline constexpr uint32_t kTrackBounceOutsideHead = 0x8000;
inline constexpr uint32_t kTrackBounceBusFeeder = 0x10000;
inline constexpr uint32_t kTrackBounceMarks = 0x18600;

// What a track is in the arrangement's track groups: 0x1 member of the
// group `group` (the index of its head), 0x2 the head of group `group`
// (its own index), 0x4 a bus. The arrangement view, which owns the groups,
// installs the source; without one no track is in a group and buses are
// the routing's.
struct TrackRole {
  uint32_t bits = 0;
  int32_t group = -1;
};
inline constexpr uint32_t kRoleMember = 0x1;
inline constexpr uint32_t kRoleHead = 0x2;
inline constexpr uint32_t kRoleBus = 0x4;
using TrackRoleSource = std::function<TrackRole(const ProjektInfo*, int trackIndex)>;
void SetTrackRoleSource(TrackRoleSource source);

// first or last negative: the marked range's tracks, or the current track.
void MarkTracksForBounce(ProjektInfo* arrangement, int first, int last);
void ClearBounceTrackMarks(ProjektInfo* arrangement);
void UnmarkGroupMembers(ProjektInfo* arrangement, int head);
// flag 1 includes the feeders of the bus; 0 moves their mute bit 0x10 to
// 0x80000.
void MarkBusFeeders(ProjektInfo* arrangement, int bus, int flag);
void UnmuteBusWithAudibleFeeder(ProjektInfo* arrangement, int bus);

}  // namespace rx
