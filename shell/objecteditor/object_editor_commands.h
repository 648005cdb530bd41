#pragma once
#include <cstdint>
// Project-window commands of the object editor: object and track properties, object steps, crossfade editing. User-interface thread.

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// The pan settings of the selected object (the object menus).
inline constexpr int kCmdObjectPanSettings = 34461;
// The object editor (Ctrl+O), the object's own effect rack and the switch
// of the crossfade editor's option.
inline constexpr int kCmdObjectEditor = 32973;
inline constexpr int kCmdObjectEffectRack = 34455;
inline constexpr int kCmdCrossfadeEditorOption = 39747;
// The crossfade editor's option word is the setting CrossFadePrefFlags;
// the switch owns this bit of it.
inline constexpr uint32_t kCrossfadeEditorOption = 0x400;

// Runs the project window's command `commandId` of this area: the
// crossfade commands of the object menu (39778 linear, 39779 exp., 39780
// log. crossfade; 33597 asymmetric on/off; 33642 crossfade on/off) on the
// first selected object, each one undo step; 34461 the pan settings of the
// first selected object, one undo step when OK changed its placement;
// 34443..34454, 39919, 42333 and 42334 the editors of the selected
// object's effect slots; 32921 the crossfade editor, one undo step when its
// edit is kept; 32981 the object manager; 33394 the take manager, 33395
// selected objects to their original recording position, 33397 their
// original position set; 32911 the new name of the selected objects; 33352
// the track dialog of the current track; 33023 the repeated copy and 33953
// the even arrangement of the selected objects; 33159, 33174 and 33635 the
// CD pause settings; 32973 the object editor on the selected object (or
// the one under the cursor on the current track, else those of the
// range); 34455 the selected object's own rack effect, after a snapshot;
// 39747 the crossfade editor's option while a crossfade is edited; 1 when
// it changed the arrangement (or a setting), or an editor opened. The
// other commands of the area are not built yet: the user is told so,
// nothing changes and the answer is 0.
int RunObjectEditorCommand(ProjektInfo* project, int commandId);
// The object editor is the object page of the effect section: it opens
// for `object`, or with null for the first selected object of track
// `track`, else of any track (track -1: any track at once). Without one
// the user is told "No objects selected!" and the message's answer comes
// back; 1 when the page was bound, 0 for a project that is no arrangement.
int OpenObjectEditor(ProjektInfo* project, int track, PlayListEntry* object);
// The first selected object of track `trackIndex` (-1: of any track), null
// for none; the current fade shapes take its fade-in and fade-out shapes.
PlayListEntry* FindSelectedObjectOfTrack(ProjektInfo* project, int trackIndex);
// While the object page shows an object (the check of the editor's item).
[[nodiscard]] bool IsObjectEditorOpen();
// The switch 39747 stands on.
[[nodiscard]] bool IsCrossfadeEditorOptionOn();
// The resample factor that plays an object stretched by `stretch` (its
// length over its source's): the source is read 1/stretch times as fast.
// 1 for a stretch that is not positive.
[[nodiscard]] double StretchToResampleFactor(double stretch);

}  // namespace rx
