#pragma once
// The destructive history of wave projects. Before an edit changes samples
// it takes a range step: the part of every track that the edit changes is
// copied into a hidden undo project at the head of the project's list.
// Applying a step exchanges the project's range with the undo project, so
// the same step undoes and, applied again, redoes. User-interface thread.
// No Qt here: the engine's edits reach it through the hooks it installs.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "engine/services/import_waveundo.h"

namespace rx {

// "Factors" keys of the program ini.
struct WaveUndoSettings {
  int32_t physicalUndoLevels = 10;       // "PhysicalUndoLevels", 1..100
  uint32_t undoFlags = 0x23;             // "UndoFlags": bit 1 wave undo on, bit 4 RAM copies on disk
  uint32_t undoFunctionFlags = 0xFFFFFFFFu;  // "UndoFunctionFlags" (text "%ld", default "-1")
};
WaveUndoSettings& GetWaveUndoSettings();
// The program's settings block reads and writes these keys and hands them
// here at start; dialogs change this copy.

// Where an undo copy finds no room and the user asks for another folder
// for the temporary files: the shell's folder dialog (given the title's
// text id and the folder to start in, true with the chosen folder, which it
// keeps for the next start). Empty: the copy is cancelled, as where no
// dialog can be shown. User-interface thread.
using TempFolderChooserFn = std::function<bool(int titleId, std::string* folder)>;
void SetTempFolderChooser(TempFolderChooserFn chooser);

// Nonzero when undo is on for the processing function.
[[nodiscard]] int IsUndoEnabledForFunction(const ProjektInfo* project, int functionId);
// Name of an undo project: "<title>_MM_DD_YY_HH_MM_SS_mmm".
std::string MakeTimeStampedName(const ProjektInfo* project);
// The same name for a file name (folder and extension dropped), a local
// time and a millisecond count (taken modulo 1000).
[[nodiscard]] std::string FormatTimeStampedName(const std::string& fileName, const std::tm& when, long milliseconds);

// The handler behind CreateUndoProjektForRange.
ProjektInfo* TakeRangeUndoStep(const WaveRangeUndoRequest& request);

inline constexpr const char* kUndoCopyGoneText =
    "This step cannot be undone or redone: its undo copy is no longer there. It and the older steps "
    "were taken off the list; the project is unchanged.";
inline constexpr const char* kUndoApplyFailedText =
    "This step could not be undone or redone (the disk or memory did not take the change). The project "
    "is unchanged.";
// The message of a step that failed half way and could not be put back:
// from which frame the samples may be mixed and the project's length now.
std::string UndoNotRestoredText(int64_t from, int64_t length);

// Undo and Redo of a wave project: 0 with the message 21284 / 21283 when
// there is nothing to apply; 0 with kUndoCopyGoneText when the step's copy
// is gone (it and the older steps leave the list), kUndoApplyFailedText
// when the apply failed and was put back (the history stays), or
// UndoNotRestoredText when it could not be put back (the history goes);
// else 1.
int UndoRangeStep(ProjektInfo* project);
int RedoRangeStep(ProjektInfo* project);
[[nodiscard]] int CanUndoRangeStep(const ProjektInfo* project);
[[nodiscard]] int CanRedoRangeStep(const ProjektInfo* project);

// Applies the step that holds `undo` (listed or a private copy) in a
// direction: 1 undo, 2 redo. 1 done; 0 when a part failed (a track could
// not change its size, a copy or exchange stopped) and what was done was
// taken back, so the project and the copy hold their old values and
// lengths; -1 when `undo` is no longer an open project (nothing read); -2
// when a part failed and the way back failed too.
[[nodiscard]] int ApplyRangeUndoStep(ProjektInfo* project, ProjektInfo* undo, int direction);
// An edit failed and could not put the project back: the step of `undo`
// (listed, a private copy, or null: then a step without material) stays at
// the head of the history, and its Undo runs `putBack` (which goes on from
// where it last stopped) in place of the exchange; once it succeeds the
// step leaves the history, as the edit never happened. 1 kept, 0 without
// room for the step (a private copy then stays the caller's).
int KeepRangeStepPutBack(ProjektInfo* project, ProjektInfo* undo, int kind, std::function<bool()> putBack);
inline constexpr const char* kPutBackPendingText =
    "The project could not be put back yet (the disk or memory did not take the change). Free disk "
    "space or memory, then use Undo again.";

// Takes the step of `undo` off the history (or forgets the private copy)
// and closes the undo project with its files.
void ForgetRangeUndoStep(ProjektInfo* project, ProjektInfo* undo);
// Closes every undo project of the list and frees the entries; TRUE.
int DiscardRangeUndoList(ProjektInfo* project);

// The id slot of the listed step with `id` (bit 31 masked; the slot's bit
// 31 is set while the step is undone), or null.
[[nodiscard]] uint32_t* FindRangeUndoStep(ProjektInfo* project, uint32_t id);
// The id of the listed step whose copy is `undo`; 0 for none.
[[nodiscard]] uint32_t RangeUndoStepId(ProjektInfo* project, ProjektInfo* undo);
// The id of the step the next undo (towardsNewer 0) or redo (1) applies;
// 0 when there is none.
[[nodiscard]] uint32_t NextRangeUndoStepId(ProjektInfo* project, int towardsNewer);

// The state of the list, for the commands' enablers and for tests.
int RangeUndoPosition(const ProjektInfo* project);
int RangeUndoLastAction(const ProjektInfo* project);  // 0, 1 undo, 2 redo, 4 new step

// Installs the handler and the wave-undo hooks of ShellHooks.
void InstallWaveRangeUndo();
void RemoveWaveRangeUndo();

}  // namespace rx
