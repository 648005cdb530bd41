#pragma once
// One unit's take: recorded buffers are put back into recording order,
// paused and out-of-punch blocks are dropped or cut, and the rest goes to
// the target file through the record write-behind. The stop writes out
// everything queued, sizes the target and, for an arrangement, places the
// take as an object with the undo step "Recording". User-interface thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
struct RecordUnit;
class FirstLevelBuilder;

inline constexpr int64_t kRecordFileLimit = 0x78000000;  // data bytes of one record file
inline constexpr int kTextRecording = 563;
// Why a recording was ended for the user: the file limit, a full disk.
inline constexpr int kTextRecordFileLimit = 623;
inline constexpr int kTextRecordDiskFull = 1189;

// A punch recording without a punch-in marker writes nothing.
inline constexpr int64_t kPunchInNever = INT64_MAX;

struct RecordTake {
  RecordUnit* unit = nullptr;
  ProjektInfo* target = nullptr;    // the wave project recorded into
  SampleInfo* sample = nullptr;     // its interleaved sample
  int channels = 2;
  int bytesPerSample = 2;
  int rate = 44100;
  int64_t startBytes = 0;           // data the target held before the take
  int64_t writePosition = 0;        // data bytes, existing data included
  int64_t recordPosition = 0;       // frames since the start, punch or not
  int64_t punchIn = -1;             // frames from the start; -1 none, kPunchInNever in punch mode without one
  int64_t punchOut = -1;            // -1: to the range end
  int64_t rangeEnd = -1;            // frames; -1 none
  bool paused = false;
  bool autoStop = false;            // Flags3 0x80000
  int64_t silence = -1;             // frames below 1400 after the signal
  uint32_t nextSequence = 1;
  std::map<uint32_t, std::vector<uint8_t>> held;  // buffers ahead of their turn
  bool stopped = false;             // the unit was stopped: short buffers are padded
  int bufferBytes = 0;
  bool failed = false;              // a block could not be written: the take takes no more
  std::string stopReason;
  // The target's overview grows with every block written (disk targets).
  std::shared_ptr<FirstLevelBuilder> overview;
  // A take into a memory target has no file to write behind: its blocks
  // wait here and enter the sample when the take ends, as a file's take
  // grows its sample only then.
  std::vector<uint8_t> memoryBlocks;
  // The compressed file the take was also recorded into, once finished.
  std::string encodedFile;
};

// Starts a take into the target's first sample after its existing data.
void BeginTake(RecordTake& take, RecordUnit* unit, ProjektInfo* target, int bufferBytes);
// A recorded buffer with its sequence number. 0 when the recording must end
// (disk full, write error, 2 GB, automatic stop).
int SubmitRecordedBuffer(RecordTake& take, uint32_t sequence, const uint8_t* data, int bytes);
// Whether a punch recording writes the next block of `frames` frames (from
// the take's record position): 0 write the frames first .. last (record
// frames from the start, clipped to the punch window), 1 write nothing.
// Takes without punch write every block whole. The block that holds the
// first punch-in of a start marks the arrangement's undo state before the
// recording (MarkUndoBeforeRecording). User-interface thread.
int HandlePunchForSlot(RecordTake& take, int64_t frames, int64_t& first, int64_t& last);
// The writer of one block in order. 0 ends the recording.
int WriteRecordedBlock(RecordTake& take, const uint8_t* data, int bytes);
// Ends the take: everything queued reaches the file and the target grows to
// it. With `keep` false the take is discarded and the target keeps its old
// length, and the object that grew while recording goes. With an
// arrangement, the object that grew while recording (or, when there is
// none, a new one at `objectStart` on `track`, over whatever lay there)
// becomes the take's, named after the take name, with the undo step
// "Recording". A compressed copy being recorded is finished (encodedFile)
// or, discarded, removed.
// A CD-layout arrangement also gets a CD track-start marker named after
// the take at the object's start, or, with `wizardMarkers` (Flags3
// 0x20000) on the first unit, the CD wizard's track-marker steps.
// Notes a take of `frames` frames that ended the target's data as a take
// range of the target: its span and name, where in the arrangement it was
// recorded (its original time, at the target's rate), when and on which
// track; the object made of it carries the track and the time too. The
// range, null when none could be made. EndTake calls it for every take
// kept in an arrangement.
struct MarkerListEntry;
MarkerListEntry* NoteTake(const RecordTake& take, const ProjektInfo* arrangement, int track, int64_t objectStart,
                          int64_t frames, const std::string& name, PlayListEntry* object);
struct TakeCdOptions {
  bool cdLayout = false;
  bool wizardMarkers = false;
};
PlayListEntry* EndTake(RecordTake& take, bool keep, ProjektInfo* arrangement, int track, int64_t objectStart,
                       const std::string& name, const TakeCdOptions& cd = {}, bool undoStep = true);

// The handler of recorded buffers (message 960): the take of the buffer's
// unit gets it in recording order, then the buffer goes back to the device.
// A stopped unit's short buffer is zero-filled behind its data, an empty
// one dropped. A failed write asks for the recording to end.
void SetUnitTake(RecordUnit* unit, RecordTake* take);
// A stereo device split into two mono targets: the left channel goes to
// `left`, the right to `right` (either may be null).
void SetUnitTakes(RecordUnit* unit, RecordTake* left, RecordTake* right);
void InstallRecordTakeHandler();

// Ends a recording that cannot go on (a block that could not be written,
// the file limit, an abort request): through the handler the shell installs
// (the running record window's or status dialog's stop), else the
// transport's StopRecording; then the user is told why (the file limit, a
// full disk, a write error with the file's name). User-interface thread; a
// call while the stop runs does nothing. The handler answers whether it
// stopped a recording.
using RecordStopHandler = bool (*)(RecordUnit* unit);
void SetRecordStopHandler(RecordStopHandler handler);
void EndRecordingThatCannotGoOn(RecordUnit* unit, const RecordTake* take);

}  // namespace rx
