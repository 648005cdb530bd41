#pragma once
// The destructive processing engine: runs one effect kind over one frame
// range of a wave project and writes the result in place or at a write
// position of the same or another wave project. Around the kind's own
// offline processor it adds what every kind shares: the usage event, the
// progress window above 441000 frames, the one-channel restriction, the
// crossfade into the untouched audio at both ends, and the quick save.
// Frames and positions are 64-bit throughout.
//
// The kinds' processors belong to their effect subsystems and are installed
// here by kind; a kind without one refuses with a message and changes
// nothing. User-interface thread.
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/core/records.h"

class CAudioEffect;

namespace rx {

inline constexpr int kFxProgressTextId = 234;     // "Calculating Audio Effect....."
inline constexpr int kFxCreateUndoTextId = 176;   // "Create Undo-file"
inline constexpr int kFxCopyProjectTextId = 21371; // "Copy project"
inline constexpr int kFxCuttingTextId = 21303;     // "Cutting..."
// Ranges of more frames than this get the cancelable progress window.
inline constexpr int64_t kFxProgressWindowFrames = 441000;

// Channel modes (bits 0-1 of the mode word) and the keep-both bit of kind 38.
inline constexpr int kFxOnlyRight = 1;
inline constexpr int kFxOnlyLeft = 2;
inline constexpr int kFxKeepBothChannels = 0x10;
// si_SkipChannels bits: 0x2000 protects the first value of a frame, 0x1000
// the second. Set only while a run writes in place; cleared on every exit.
inline constexpr uint32_t kSkipRight = 0x1000;
inline constexpr uint32_t kSkipLeft = 0x2000;

// Set while the engine runs: the abort command asks "Abort the process ?"
// only then.
extern std::atomic<int32_t> DestructFxRunning;

// The arguments of one run.
struct FxRunArgs {
  ProjektInfo* destination = nullptr;  // null: the source
  ProjektInfo* source = nullptr;       // a wave project
  void* dialogObject = nullptr;        // settings the kind's dialog returned
  PlayListEntry* object = nullptr;     // the object being edited, or null
  int kind = 0;
  int effectId = 0;                    // kind 200
  int64_t start = 0, end = 0;          // source frames [start, end)
  int64_t write = 0;                   // destination frame of the result
  int copyFirst = 0;
  int crossfade = 0;
  double* factor = nullptr;            // in: chain speed; out: length factor
  int callSite = 0;                    // 1..8
  int mode = 0;                        // channel mode | kFxKeepBothChannels
  CAudioEffect** chain = nullptr;      // kind 200
  int64_t offset = 0;                  // added to the crossfade positions
};

// 1 done (the normalise kind: its processor's result; ProcessRunFlag 0
// when the user stopped it); 0 when the source is not a wave project, the
// copy first was stopped, or the kind's processor refused or failed.
[[nodiscard]] int ProcessFxRange(const FxRunArgs& args);
[[nodiscard]] int ProcessFxRange(ProjektInfo* destination, ProjektInfo* source, void* dialogObject,
                                 PlayListEntry* object, int kind, int effectId, int64_t start, int64_t end,
                                 int64_t write, int copyFirst, int crossfade, double* factor, int callSite,
                                 int mode, CAudioEffect** chain, int64_t offset);
// Kind 200: [start, end) of `source` through `chain` into `destination` at
// `write` (the factor only for the resampling id, else 1.0).
[[nodiscard]] int RenderObjectRangeThroughChain(ProjektInfo* destination, ProjektInfo* source, CAudioEffect** chain,
                                                int effectId, int64_t start, int64_t end, int64_t write,
                                                double* factor, int mode);

// For each track of the source (and the destination's track of the same
// index) frames x channels values from start x channels to write x
// channels. 1 also without tracks; 0 when stopped or a page failed.
[[nodiscard]] int CopySampleRangeAllChannels(ProjektInfo* source, ProjektInfo* destination, int64_t start,
                                             int64_t frames, int64_t write, int textId);

// ---- the kinds' offline processors ------------------------------------------------
// Gets the engine's arguments with destination set (never null). 1 ran
// (ProcessRunFlag 0 when stopped), 0 failed: the engine ends with 0 and
// the caller puts the project back.
using FxProcessor = std::function<int(const FxRunArgs& args)>;
// Returns the previous one; an empty processor removes the kind's.
FxProcessor SetFxProcessor(int kind, FxProcessor processor);
[[nodiscard]] bool HasFxProcessor(int kind);
// The message of a kind whose processor is not part of this build.
inline constexpr const char* kFxNotAvailableText =
    "This effect cannot be applied in this version. Nothing was changed.";

// ---- the progress window -----------------------------------------------------------
// Opened for ranges above kFxProgressWindowFrames and closed at the end of
// the run (the shell shows its cancelable window; cancel clears
// ProcessRunFlag).
struct FxProgressWindowHooks {
  std::function<void(int textId)> open;
  std::function<void()> close;
};
void SetFxProgressWindowHooks(FxProgressWindowHooks hooks);

}  // namespace rx
