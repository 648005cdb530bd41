#pragma once
// Project-window commands of the object editor: object and track properties, object steps, crossfade editing. User-interface thread.

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

// The pan settings of the selected object (the object menus).
inline constexpr int kCmdObjectPanSettings = 34461;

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
// CD pause settings; 1 when it changed the arrangement (or a setting). The
// other commands of the area are not built yet: the user
// is told so, nothing changes and the answer is 0.
int RunObjectEditorCommand(ProjektInfo* project, int commandId);
// The object editor for `object` (track -1 and null: the selected object).
// This version has no editor window yet: nothing opens and the answer is 0.
int OpenObjectEditor(ProjektInfo* project, int track, PlayListEntry* object);
// The resample factor that plays an object stretched by `stretch` (its
// length over its source's): the source is read 1/stretch times as fast.
// 1 for a stretch that is not positive.
[[nodiscard]] double StretchToResampleFactor(double stretch);

}  // namespace rx
