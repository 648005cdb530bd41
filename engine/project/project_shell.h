#pragma once
// What the project model needs of the application shell: the undo and
// overview settings, the new-project command, the destructive history of
// wave projects, saving and the project windows. The shell installs the
// real handlers; without them the engine works window-less (tests, batch).
// No Qt here: the engine includes this header.
#include <cstdint>
#include <functional>
#include <string>

namespace rx {

struct ProjektInfo;
struct NewProjectRequest;
struct RangeInfo;

struct ProjectSettings {
  bool undoVirtual = true;        // "Factors" "UndoFlags" bit 0
  int32_t undoDepth = 20;         // "Factors" "UndoLevels"
  bool deferOverviewUntilShown = false;
  bool readerOverviewWaits = false;
  int32_t clipStorage = 0;        // 0 source format, 1 hard disk, 2 RAM
  bool showClip = false;
  // The overview question: never ask, and the remembered answer bits
  // (0x8 rebuild, 0x10 do not) until the next load of files begins.
  bool neverAskOverview = false;
  uint32_t overviewAnswer = 0;
  uint32_t flags2 = 0;            // "Factors" "Flags2"
  uint32_t flags7 = 0;            // "Factors" "Flags7"
  uint32_t hqResampleFlags = 0;   // bit 2 marks new objects for high-quality stretching
  // New objects get the fade lengths of crossfade preset 0
  // (shell/services/crossfade_presets.h), edits crossfade their cuts.
  bool autoCrossfade = false;
  int32_t defaultTimeUnit = 0;    // the time display unit new projects start with
};
ProjectSettings& GetProjectSettings();

// The pointer the new-document command (57648) reads, and its result word.
extern NewProjectRequest* GlobalNewProjekt;
extern ProjektInfo* GlobalNewProjektResult;
inline constexpr int kCmdNewProjectWindow = 57648;
// Sends command 57648 for the request: the installed command handler (given
// the request), or CreateProjekt when the shell has installed none. The
// pending pointer names the request only while the command runs and is
// given back as it was found. The result stays in GlobalNewProjektResult
// until the caller clears it.
ProjektInfo* SendNewProjectCommand(NewProjectRequest* request);

// Shell handlers. Any may be empty.
struct ShellHooks {
  std::function<ProjektInfo*(NewProjectRequest*)> newProjectWindow;
  std::function<int(ProjektInfo*)> saveProjekt;          // 0 on failure
  std::function<int(ProjektInfo*)> quickSaveHdProjekt;
  // Windows: close (sends the close message), activate, create/show.
  std::function<void(ProjektInfo*)> closeWindow;
  // The project is being deleted while it still has a window (a hidden
  // window of a file an effect made, the run then stopped): the window lets
  // go of the project and goes at once, without a question.
  std::function<void(ProjektInfo*)> dropWindow;
  std::function<void(ProjektInfo*, int options)> activateWindow;
  std::function<void(ProjektInfo*, int show)> showWindow;
  // The project's marked range changed: its window repaints it.
  std::function<void(ProjektInfo*)> repaintRange;
  // The project's window repaints (mode 0 plain, 1 after a bounce or a
  // grown recording, 2 before a bounce).
  std::function<void(ProjektInfo*, int mode)> refreshWindow;
  // Destructive history of wave projects.
  std::function<int(ProjektInfo*)> waveCanUndo;
  std::function<int(ProjektInfo*)> waveCanRedo;
  std::function<int(ProjektInfo*)> waveUndoStep;
  std::function<int(ProjektInfo*)> waveRedoStep;
  // The id slot of the wave step with this id (bit 31 masked), or null.
  std::function<uint32_t*(ProjektInfo*, uint32_t id)> findWaveStep;
  // The id (bit 31 masked) of the step the wave's next undo (towardsNewer
  // 0) or redo (1) would apply; 0 when it has none.
  std::function<uint32_t(ProjektInfo*, int towardsNewer)> nextWaveStepId;
  // The id of the listed step whose copy is `undo` (bit 31 masked); 0 for
  // a private copy or none. An arrangement step taken with the edit keeps
  // it as its link.
  std::function<uint32_t(ProjektInfo*, ProjektInfo* undo)> waveStepId;
  std::function<void(ProjektInfo*)> forgetWaveUndoHistory;
  // The range step whose copy is `undo`: apply it (1 undo, 2 redo; 1 done),
  // and take it off the history closing the copy. An edit that fails half
  // way restores the project with them.
  std::function<int(ProjektInfo*, ProjektInfo* undo, int direction)> waveApplyStep;
  std::function<void(ProjektInfo*, ProjektInfo* undo)> waveForgetStep;
  // An edit failed and putting the project back failed too: the history
  // keeps a step of `kind` (with `undo` as its copy: a listed step, a
  // private copy, or null for none) whose Undo runs `putBack` again until
  // it answers true. 1 kept; 0 when there is no room for the step.
  std::function<int(ProjektInfo*, ProjektInfo* undo, int kind, std::function<bool()> putBack)> waveKeepPutBack;
  // The peers of the inter-program sync: an edit of a file was closed.
  std::function<void(const char* path)> notifyPeersEditClosed;
  // The project windows, which the engine asks to show what it changed.
  // Repaint as RefreshProjectWindow's flags say; 0 without a window.
  std::function<int(ProjektInfo*, int flags)> refreshProjectWindow;
  // The panes showing the project centre on a position; true when one moved.
  std::function<bool(ProjektInfo*, int64_t position)> centerSectionOn;
  // An arrangement's panes widen their track span to show a track.
  std::function<void(ProjektInfo*, int trackIndex)> widenVisibleTracks;
  // Views and marker displays forget a project that goes away.
  std::function<void(ProjektInfo*)> forgetProjectInViews;
  // The video program of the family, started if need be, loads the disc
  // project: the number of copies told, -1 when none could be.
  std::function<int(const std::string& discProject)> openVideoProgram;
  // A new marked range: the window's lanes turn `before` into `after` at
  // once (called before the project holds it); a cursor that only moved
  // redraws its glyphs; the status line, time displays and video window
  // tell the range. Without them ApplyRangeSelection tells the time
  // displays and the read-ahead only, as a program without windows.
  std::function<void(ProjektInfo*, const RangeInfo& before, const RangeInfo& after)> redrawRangeChange;
  std::function<void(ProjektInfo*)> refreshPlayCursors;
  std::function<void(ProjektInfo*, int notify)> updateRangeStatus;
};
ShellHooks& GetShellHooks();
// Rewrites a changed hard-disk wave project's header through the installed
// shell handler; 0 without one or for no project.
int QuickSaveHDProjekt(ProjektInfo* project);
// The window hooks above with the answers of a program without windows
// where none is installed: nothing repainted (a known project's
// refreshWindow is still told), no pane moved.
int RefreshProjectWindowOf(ProjektInfo* project, int flags);
bool CenterSectionsOn(ProjektInfo* project, int64_t position);
void WidenVisibleTracksTo(ProjektInfo* project, int trackIndex);
void ForgetProjectInViews(ProjektInfo* project);
// The video program's hook; -1 (none told) where none is installed.
int OpenVideoProgramWith(const std::string& discProject);

int WaveUndoStep(ProjektInfo* project);
int WaveRedoStep(ProjektInfo* project);

}  // namespace rx
