#pragma once
// The document's commands on the objects of an arrangement: delete, keep
// only the selection, duplicate, split, join split pieces again, lock and
// release, mute, colours, hotspot, trim, selection, and the object groups
// with the numbering that keeps group numbers unique over all open
// arrangements. Each runs one operation of the object walker and ends the
// same way: change counter raised, arrangement redrawn, undo step recorded
// (ArrangementEditStep), notification sent. A command whose work fails half
// way (the pool ran out) leaves the arrangement as it was, takes no step
// and says so. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"

namespace rx {

// Command ids.
inline constexpr int kCmdDeleteObjects = 32819;
inline constexpr int kCmdExtractObjects = 32864;
inline constexpr int kCmdDuplicateObjects = 32939;
inline constexpr int kCmdDuplicateBehind = 39834;
inline constexpr int kCmdSplitObjects = 32942;
inline constexpr int kCmdSplitObjectsCut = 33973;
inline constexpr int kCmdJoinObjects = 33941;
inline constexpr int kCmdLockObjects = 32815;
inline constexpr int kCmdReleaseObjects = 32817;
inline constexpr int kCmdMuteObjects = 33676;
inline constexpr int kCmdObjectBackground = 32910;
inline constexpr int kCmdObjectForeground = 32933;
inline constexpr int kCmdHotspot = 32818;
inline constexpr int kCmdClearHotspot = 42054;
inline constexpr int kCmdTrimObjects = 33235;
inline constexpr int kCmdSelectObjects = 32940;
inline constexpr int kCmdSelectAllObjects = 33951;
inline constexpr int kCmdInvertSelection = 32941;
inline constexpr int kCmdGroupObjects = 32812;
inline constexpr int kCmdUngroupObjects = 32813;
inline constexpr int kCmdToggleObjectGroup = 42327;

// Undo step texts of the commands.
inline constexpr ArrStepText kStepDeleteObjects{540, "Delete selected objects"};
inline constexpr ArrStepText kStepSetObjects{541, "Set objects"};
inline constexpr ArrStepText kStepReleaseObjects{543, "Release objects"};
inline constexpr ArrStepText kStepDuplicateObjects{544, "Duplicate objects"};
inline constexpr ArrStepText kStepUndoObjectSplit{545, "Undo object split"};
inline constexpr ArrStepText kStepSetHotspot{546, "Set Hotspot"};
inline constexpr ArrStepText kStepTrimObjects{547, "Trim objects"};
inline constexpr ArrStepText kStepSwitchSelection{548, "Switch object selection"};
inline constexpr ArrStepText kStepGroupObjects{549, "Group objects"};
inline constexpr ArrStepText kStepDissolveGroup{550, "Dissolve Group"};
inline constexpr ArrStepText kStepForegroundColour{551, "Object foreground colour"};
inline constexpr ArrStepText kStepSplitObjects{552, "Split objects"};
inline constexpr ArrStepText kStepBackgroundColour{553, "Object background colour"};
inline constexpr ArrStepText kStepObjectVolume{537, "Change object volume"};

// Shown when a command could not finish and the arrangement went back.
inline constexpr const char* kObjectsTroubleText =
    "Trouble while Changing Objects: not enough memory. The objects are as they were before.";
// Shown when grouping finds every group number in use.
inline constexpr const char* kNoGroupNumberText =
    "All 59999 group numbers are in use. No group was made.";
// Join question (text 1648).
inline constexpr int kJoinGainQuestionId = 1648;
inline constexpr const char* kJoinGainQuestion =
    "Objects has different volume settings!\n\nContinue with unsplit?\n(The second object will "
    "loose the volume setting)";

// Runs a command id of the table above with the arrangement; 0 for an id
// that is no object command, for no project, or when the command did not
// change anything. Colour and group commands use the installed hooks.
int RunObjectCommand(ProjektInfo* project, int commandId);

// The commands. Each returns 1 when it changed the arrangement and took
// its step, 0 when it did nothing, was refused or rolled back.
// code 1 deletes the selection (27 the same, locked ones spared while they
// are protected), 9 everything but the selection.
int DeleteSelectedObjects(ProjektInfo* project, int code);
int LockSelectedObjects(ProjektInfo* project, bool lock);
int DuplicateSelectedObjects(ProjektInfo* project, int behind, int undo);
int SplitObjectsCommand(ProjektInfo* project, int64_t left, int64_t right, int undo, int preset4);
// queryOnly: 1 when two selected pieces could be joined, nothing changed.
int JoinSplitObjects(ProjektInfo* project, int queryOnly);
// mode 0 clears, 1 sets the mute bits of the selected objects, other modes
// only ask. 0 none of them was muted before, 1 all were, 2 some were.
int MuteSelectedObjects(ProjektInfo* project, int mode);
// The colour dialog, then the colour on the selected objects.
int ChooseObjectColour(ProjektInfo* project, bool foreground);
int SetHotspot(ProjektInfo* project, int clear);
int TrimObjects(ProjektInfo* project);
int InvertObjectSelection(ProjektInfo* project);
int GroupSelectedObjects(ProjektInfo* project);
int UngroupSelectedObjects(ProjektInfo* project);
int ToggleObjectGroup(ProjektInfo* project, PlayListEntry* object, int restore);

// Selection (no undo step).
void SelectObject(ProjektInfo* project, PlayListEntry* object, int select, int withGroup);
void SelectObjectsInRange(ProjektInfo* project, int all);
void SelectObjectsInRegion(ProjektInfo* project, int64_t left, int64_t right, int32_t firstTrack,
                           int32_t lastTrack, int draw);
int ApplyToSelectedObjects(ProjektInfo* project, int64_t value, int code);

// Group numbers: 1..59999 over every open arrangement. The renumbering
// cursor is program-wide and reset to 1 before each renumbering pass.
uint16_t NextUnusedGroupId();
void ResetGroupCursor();
int IsGroupNumberUsed(const ProjektInfo* project, uint16_t number);
int IsGroupNumberUsedElsewhere(const ProjektInfo* project, uint16_t number);
uint16_t HighestGroupNumber(const ProjektInfo* project);
void ReplaceGroupNumber(ProjektInfo* project, uint16_t from, uint16_t to);
// Every group or saved group number of the project that another open
// arrangement uses gets a fresh one (the clip before its objects are
// pasted).
void MakeGroupNumbersUnique(ProjektInfo* project);
// After a split or duplication: the touched members of each group form a
// new group (with untouched members starting at or behind `position`
// when it is >= 0); the rest of the group is deselected.
void RenumberSplitGroups(ProjektInfo* project, int64_t position);
void ClearTouchedFlags(ProjektInfo* project);

}  // namespace rx
