#pragma once
// The commands that change the length or content of the marked range of a
// wave project: delete, insert silence, silence, extract, cut and copy into
// the wave clip, and lengthen with silence. Each takes its range undo step
// first and either completes, or leaves the project as it was and says why
// (a track that cannot grow, a page that cannot be written, a refused
// length). Escape keeps a partial result only where it leaves the project
// consistent (silencing); a partial move of samples is taken back.
// Arrangements reach their object edits through ArrangementRangeEdits,
// which the arrangement editing installs. User-interface thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx {

// Command ids of the document.
inline constexpr int kCmdInsertSilence = 32807;
inline constexpr int kCmdSilenceRange = 33296;
inline constexpr int kCmdExtractRange = 32806;
inline constexpr int kCmdCutToClip = 57635;
inline constexpr int kCmdCopyToClip = 57634;

// Undo switches of the steps.
inline constexpr int kUndoFnDelete = 40;
inline constexpr int kUndoFnInsertClip = 41;
inline constexpr int kUndoFnOverwrite = 43;
inline constexpr int kUndoFnExtract = 45;
inline constexpr int kUndoFnSilence = 46;
inline constexpr int kUndoFnInsertSilence = 48;
inline constexpr int kUndoFnMix = 56;
inline constexpr int kUndoFnCrossfade = 57;
inline constexpr int kUndoFnAttach = 61;

// Texts.
inline constexpr const char* kUsedByVipText =
    "This Field in the physical project is being used by VIP objects and can therefore not be "
    "manipulated.";
inline constexpr const char* kFrontUsedText =
    "The highlighted Field cannot be manipulated, because the Field in the front is being used "
    "by VIP objects.";
inline constexpr const char* kBackUsedText =
    "The highlighted Field cannot be manipulated, because the Field in the back is being used by "
    "VIP objects.";
inline constexpr const char* kClipToClipText = "The contents of the Clip may not be clipped to the Clip!";
inline constexpr const char* kWriteFailedText =
    "The project could not be written. The edit was taken back and the project is as it was.";
inline constexpr const char* kRestoreFailedText =
    "The project could not be written, and putting it back failed too. Free disk space, then "
    "use Undo.";
// An edit failed, putting it back failed too and no undo step could keep
// the way back: from which frame the project may hold both versions.
std::string NotPutBackText(int64_t from);
inline constexpr const char* kHeaderNotWrittenText =
    "The edit is done, but the project's files could not be brought up to date. Save the project "
    "again once the disk has room.";

// Settings ("Factors" "InsertSilenceSamples": 0 none stored).
struct WaveEditSettings {
  int64_t insertSilenceSamples = 0;
};
WaveEditSettings& GetWaveEditSettings();
void ReadWaveEditSettings(const std::string& programIni);
void WriteWaveEditSettings(const std::string& programIni);
// The time-input dialog of "Insert silence with length:": the length, -1
// for Cancel. Without one installed the proposal is taken.
void SetInsertSilenceDialog(std::function<int64_t(ProjektInfo*, int64_t proposal)> dialog);

// The object edits of an arrangement (installed by the arrangement
// editing); an empty member makes the command do nothing for arrangements.
struct ArrangementRangeEdits {
  std::function<int(ProjektInfo*, int textId, uint32_t flags)> deleteRange;
  std::function<int(ProjektInfo*, int64_t position, int64_t length)> insertSilence;
  std::function<int(ProjektInfo*, int channelMode)> silenceRange;
  std::function<int(ProjektInfo*)> extractRange;
  std::function<int(ProjektInfo*, uint32_t flags)> cutRangeToClip;
  std::function<int(ProjektInfo*)> copyRangeToClip;
  std::function<int(ProjektInfo*, int count, int redraw, uint32_t objectFlags)> insertClip;
  std::function<int(ProjektInfo* target, ProjektInfo* source)> attachProject;
};
ArrangementRangeEdits& GetArrangementRangeEdits();

// 1 done; 0 refused, stopped or failed (the project as it was).
int DeleteRange(ProjektInfo* project, int progressTextId, uint32_t flags);
int InsertSilence(ProjektInfo* project, int64_t position, int64_t length);
int SilenceRange(ProjektInfo* project, int channelMode);
int ExtractRange(ProjektInfo* project);
int CutRangeToClip(ProjektInfo* project, uint32_t flags);
int CopyRangeToWaveClip(ProjektInfo* project);
int ExtendWithSilence(ProjektInfo* project, int64_t newLength);

// True when an arrangement object plays from one of the project's tracks
// with a source window overlapping [from, to) (from == to: touching it).
[[nodiscard]] bool IsWaveRangeUsedByVip(const ProjektInfo* project, int64_t from, int64_t to);
// Moves the source offsets of the objects that play from the track: a
// deletion of [from, to) moves those at or behind `to` back, an insertion
// at `from` moves those at or behind `from` on by to - from.
void ShiftObjectSourceOffsets(SampleInfo* track, int64_t from, int64_t to, int deleting);
void ShiftSourceOffsetsAfterWaveEdit(ProjektInfo* project, int64_t from, int64_t to, int deleting);

// Shared by the clip pastes.
namespace waveedit {
// Sets the progress, continue and Escape words for a command, and back to
// 0, 1 and 0 when it ends.
class CommandRun {
 public:
  CommandRun();
  ~CommandRun();
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;
};
void Message(int id, const char* text);
// While it lives, a failed or stopped edit is put back without Escape
// stopping the take-back half way (that would leave neither the old nor the
// new project); the run and Escape words are restored after it.
class TakeBack {
 public:
  TakeBack();
  ~TakeBack();
  TakeBack(const TakeBack&) = delete;
  TakeBack& operator=(const TakeBack&) = delete;

 private:
  int32_t run_;
  int32_t abortAllowed_;
};
int Channels(const SampleInfo* s);
// Writes the pages of the project (and of its undo copy); false when one
// could not be written.
bool WritePages(ProjektInfo* project);
// After a finished edit: change counter, the arrangements that play from
// the project redrawn, quick save.
void Finish(ProjektInfo* project);
// The same after the values were written: the header of the new length too.
void FinishWritten(ProjektInfo* project);
}  // namespace waveedit

}  // namespace rx
