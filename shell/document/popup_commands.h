#pragma once
// The commands 34600 to 36399 stand for the items of the last popup list a
// project window showed; the list's kind says what they do (1 the undo
// steps, 2 the redo steps, ...). Before any popup they do nothing.
// User-interface thread.
#include <cstdint>

namespace rx {

struct ProjektInfo;

inline constexpr uint32_t kPopupCommandFirst = 34600;
inline constexpr uint32_t kPopupCommandLast = 36399;

inline constexpr int kPopupNone = 0;
inline constexpr int kPopupUndoList = 1;
inline constexpr int kPopupRedoList = 2;
// A popup about the current track whose items only ask for a repaint.
inline constexpr int kPopupTrackRepaint = 29;

// Kinds of the popups about one subject: view and track snapshots, the
// numbered markers, the punch markers.
inline constexpr int kPopupTrackSnapshot = 19;
inline constexpr int kPopupViewSnapshot = 20;
inline constexpr int kPopupNumberedMarker = 24;
inline constexpr int kPopupPunchMarker = 25;
// The surround transitions of an object's crossfade popup.
inline constexpr int kPopupSurroundTransitions = 50;
// Lists of preset files and choices: the mixer set-ups, the current
// track's surround presets, the analyser's set-ups (items from 35500 its
// palettes), the skins of the project windows and of the mixer, and the
// tutorial videos.
inline constexpr int kPopupMixerSetups = 3;
inline constexpr int kPopupSurroundPresets = 4;
inline constexpr int kPopupAnalyserPresets = 5;
inline constexpr int kPopupProjectSkins = 8;
inline constexpr int kPopupMixerSkins = 10;
inline constexpr int kPopupTutorialVideos = 58;
inline constexpr uint32_t kPopupFirstPaletteItem = 35500;
// The tutorial menu lists at most this many videos.
inline constexpr int kTutorialVideoItems = 20;

// The kind of the list whose items the commands now stand for, and the
// number its builder keeps with it (a track, slot, snapshot or marker
// number; 0 or -1 when it has none).
[[nodiscard]] int PopupCommandKind();
[[nodiscard]] int PopupCommandArgument();
void SetPopupCommandKind(int kind, int argument = 0);
// The undo and redo lists act on the project they were built for, not on
// whichever window is active when the item arrives: set right after the
// kind (which forgets it). Null: the document's own project.
void SetPopupCommandProject(ProjektInfo* project);

// Whether an item of the current list is enabled (kinds this document does
// not serve are disabled; before any popup the item stays as it is).
[[nodiscard]] bool IsPopupCommandEnabled();
// Whether item `id` shows checked; only the palette and skin lists check
// an item (the one in use), the others leave the mark as it is (false).
[[nodiscard]] bool IsPopupCommandChecked(uint32_t id, bool* decided);
// The commands on the subject of a popup (39710 to 39712 and the snapshot
// options): whether they are enabled for the current popup kind, and what
// they do. The snapshot options toggle bits of the two option words the
// view and track snapshots read.
[[nodiscard]] bool IsPopupSubjectCommandEnabled(uint32_t id);
int RunPopupSubjectCommand(ProjektInfo* project, uint32_t id);
[[nodiscard]] uint32_t& SnapshotOptionWord(int kind);

// Runs item `id` - 34600 of the current list on the project. 0 when the
// kind gives the item no action here (nothing changes), else 1.
int RunPopupCommand(ProjektInfo* project, uint32_t id);

}  // namespace rx
