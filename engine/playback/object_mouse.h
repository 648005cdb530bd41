#pragma once
// Editing arrangement objects with the mouse: the press picks what a drag
// changes (the whole object, an edge, a fade, a fade's overlap ratio, the
// gain), each drag step changes it for the pressed object and for every
// object linked to it, and the release takes one undo step named after the
// change. The view calls these from its mouse messages and its auto-scroll
// timer; the positions and limits applied are object_positions.h and
// object_limits.h.
//
// User-interface thread only. The playback thread reads the objects while
// they move.
#include <cstdint>
#include <functional>

#include "engine/core/records.h"
#include "engine/project/handle_rects.h"

namespace rx {

// Key flags of the mouse messages.
inline constexpr uint32_t kMouseLeftButton = 0x1;
inline constexpr uint32_t kMouseRightButton = 0x2;
inline constexpr uint32_t kMouseShift = 0x4;
inline constexpr uint32_t kMouseControl = 0x8;

// Mouse modes of the view that change what a press does.
inline constexpr int kMouseModeVolumeCurve = 32;
inline constexpr int kMouseModeScrub = 128;
inline constexpr int kMouseModePanCurve = 64;
inline constexpr int kMouseModeResample = 0x2000;
inline constexpr int kMouseModeDelete = 0x4000;

// Hit zones of an object.
inline constexpr int kZoneNone = 0;
inline constexpr int kZoneBody = 1;
inline constexpr int kZoneLeftEdge = 2;
inline constexpr int kZoneRightEdge = 3;
inline constexpr int kZoneFadeIn = 4;
inline constexpr int kZoneFadeOut = 5;
inline constexpr int kZoneFadeInRatio = 6;
inline constexpr int kZoneFadeOutRatio = 7;
inline constexpr int kZoneVolume = 8;
inline constexpr int kZoneEffects = 10;
inline constexpr int kZoneMenu = 12;
inline constexpr int kZoneOverlap = 0x20;  // added to 1, 2 and 12 over the previous object

// Drag cursors the view shows (SetViewCursor); -1 the normal one.
inline constexpr int kCursorVolume = 0;
inline constexpr int kCursorLeftEdge = 1;
inline constexpr int kCursorRightEdge = 2;
inline constexpr int kCursorFadeIn = 3;
inline constexpr int kCursorFadeOut = 4;
inline constexpr int kCursorMove = 5;
inline constexpr int kCursorFadeInRatio = 6;
inline constexpr int kCursorFadeOutRatio = 7;
inline constexpr int kCursorNoDrop = 8;

// Undo texts of the release.
inline constexpr int kUndoTextMoveObjects = 510;
inline constexpr int kUndoTextObjectStart = 566;
inline constexpr int kUndoTextObjectEnd = 567;
inline constexpr int kUndoTextObjectVolume = 568;
inline constexpr int kUndoTextFadeIn = 569;
inline constexpr int kUndoTextFadeOut = 570;
inline constexpr int kUndoTextFadeRatio = 1126;
inline constexpr int kUndoTextContentSlide = 1127;
inline constexpr int kUndoTextNewVolumeHandles = 515;
inline constexpr int kUndoTextEditCurves = 572;
inline constexpr int kMessageDropFormats = 21423;
inline constexpr int kMessageSplitForEffects = 2138;
inline constexpr int kCaptionSplit = 1169;
inline constexpr int kCaptionContinue = 21247;
// Takes longer than this many seconds are offered a split before their
// effects open.
inline constexpr int64_t kSplitQuestionSeconds = 900;
inline constexpr uint32_t kSplitAsked = 0x1000;  // ObjectExtension::oe_EditMarks

// One drag at a time, program-wide.
struct ObjectDragState {
  int active = 0;
  ProjektInfo* project = nullptr;        // the window dragged in
  ProjektInfo* sourceProject = nullptr;  // where the objects come from
  ProjektInfo* holder = nullptr;         // where the dragged objects are now
  PlayListEntry* pressed = nullptr;      // after a copy-drag the copy
  int pressedTrack = -1;
  int pane = 0;
  int zone = kZoneNone;
  int64_t pressPosition = 0;
  int32_t pressX = 0, pressY = 0;
  int64_t reference0 = 0;  // the reference position at the press
  int64_t reference = 0;   // where the dragged point is now
  int moveState = 0;       // 1 move; 3 pressed near the object's fade-out
  int leftEdge = 0;        // 1, +0x100 with Alt at the press
  int rightEdge = 0;       // 1, 128 the previous object's end at a cut, +0x100 with Alt
  int fadeIn = 0, fadeOut = 0;
  int volumeDrag = 0, fadeInRatioDrag = 0, fadeOutRatioDrag = 0;
  // The volume drag: the pressed object's gain at the press (pressY), which
  // the pointer's way is measured from.
  int64_t volumePressGain = 0;
  int contentSlide = 0;
  int copyPending = 0;  // -1 copy on the first movement beyond 5 pixels, 1 made
  int copyFlag = 0;
  int selectionChanged = 0, moved = 0;
  int firstTrack = -1, lastTrack = -1;  // tracks that hold selected objects
  int trackOffset = 0;                  // tracks the selection has been moved by
  int formatMismatch = 0;
  int lockedReported = 0;
  // The window of the last drag step: a drop refused there (beyond its
  // last track) leaves the objects in the source.
  ProjektInfo* lastStepProject = nullptr;
  PlayListEntry* pressedOriginal = nullptr;  // the pressed object before any copy
  // The envelope drag of the curve modes: the point, its track curve (0
  // volume, 1 pan) and where it was last put on the screen.
  int envelopeDrag = 0;
  SampleInfo* envelopeTrack = nullptr;
  int envelopeLane = 0;
  RubberListEntry* envelopePoint = nullptr;
  int64_t envelopePressPosition = 0;
  float envelopePressValue = 0.0f;
  int32_t envelopeLastX = 0, envelopeLastY = 0;
  // The same point on the other track of a linked left/right pair.
  SampleInfo* envelopePartnerTrack = nullptr;
  RubberListEntry* envelopePartner = nullptr;
  double speedDragFactor = 1.0, speedReferenceFactor = 1.0;
  int64_t speedReferenceLength = 0;
};
ObjectDragState& GetObjectDragState();
void ResetDragState();

// What the view does for the mouse editing; each hook may stay empty.
struct ObjectMouseHooks {
  std::function<int(const ProjektInfo*)> mouseMode;       // GetMouseMode; 0 when empty
  std::function<bool()> rightKeyScheme;                   // edits with the right button
  std::function<int()> modalKind;                         // GetModalGuardKind
  std::function<void(ProjektInfo*, int kind)> setViewCursor;
  std::function<void(ProjektInfo*)> redraw;
  std::function<void(const char*)> statusText;
  std::function<void(ProjektInfo*, PlayListEntry*)> openObjectEffects;
  std::function<void(ProjektInfo*, PlayListEntry*)> showObjectPopup;
  // Splits a long take into parts (the editing operations); the part to
  // go on with, null to keep the take.
  std::function<PlayListEntry*(ProjektInfo*, PlayListEntry*)> splitTake;
  // A double click: the object editor, the object's source opened as a
  // wave project, the value of a curve point to edit.
  std::function<void(ProjektInfo*, PlayListEntry*)> openObjectEditor;
  std::function<void(ProjektInfo*, PlayListEntry*)> openObjectSource;
  std::function<void(ProjektInfo*, SampleInfo*, int lane, RubberListEntry*)> editEnvelopePoint;
  // The handles the view laid out for the object in pane `pane` and the
  // object's own effect icon at its bottom: the hit test grabs what the
  // user sees. Without them (no view) it uses zones of its own at the
  // object's edges, fades and bottom left.
  std::function<ObjectHandles(const PlayListEntry*, int pane)> handleRects;
  std::function<bool(const ProjektInfo*, const SampleInfo*, const PlayListEntry*, const ViewMapping*, int32_t x,
                     int32_t y)>
      hitObjectIcon;
  // True when the track's objects are trimmed by their trim handles, not
  // by their frames' edges.
  std::function<bool(const ProjektInfo*, const SampleInfo*)> trimHandlesShown;
  // After every drag step: the figures of the part being dragged (0 gain,
  // 1 start, 2 end, 3 fade-in, 4 fade-out, 5 the whole object, 6 and 7 the
  // fade factors) for the status line and the tip.
  std::function<void(ProjektInfo*, const PlayListEntry*, int part)> editStatus;
};
ObjectMouseHooks& GetObjectMouseHooks();

// ---- gestures ------------------------------------------------------------------------
// 1 when the press started a drag or acted on an object.
int ObjectPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// The curve modes (and single-track views): selects the point of the
// volume (mouse mode 32) or pan (64) curve under the mouse, or inserts one
// there, and starts its drag. Inside the marked range the range's ends get
// points first (unless one lies within 100 samples), so that the curve
// outside the range stays as it was. 1 when a drag started.
int EnvelopePointPress(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// One step while the button is held (also from auto-scroll).
void ObjectDragStep(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
void ObjectRelease(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// Zoom by a click: zoomIn with the left button (Alt turns it into a zoom
// out); Shift zooms the tracks shown (an arrangement) or the value range (a
// wave project), else the time around the clicked position; a zoom in
// keeps the section it leaves in the pane's zoom history.
void ZoomModeClick(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags, int zoomIn);
// A double click: on a point of the curve modes its value is edited, on a
// curve where there is none a point is inserted (one undo step); on an
// object the object editor opens, with Shift (not in the scrub mode) the
// object's source as a wave project when it is a plain file on disk. 1
// when it acted.
int ObjectDoubleClick(ProjektInfo* project, int32_t x, int32_t y, uint32_t keyFlags);
// The cut mouse mode of an arrangement: the clicked object joins the
// selection and the selected objects are cut at the clicked position, one
// undo step. 1 when something was cut.
int CutModeClick(ProjektInfo* project, int32_t x, int32_t y);

// ---- parts of the gestures -------------------------------------------------------------
// The zone under (x, y) of the object in pane `paneIndex`: the view's
// handles first (the volume handle on a selected object only), then the
// span. 0 outside.
[[nodiscard]] int HitTestObject(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* pane,
                                int paneIndex, const PlayListEntry* object, int32_t x, int32_t y, int64_t position);
// True when (x, y) lies in the lane of `track` over the fade-in or the
// fade-out of `object` (any object of the track when null); a fade of no
// length has no area. CanGrabObjectAt: true where the body of `object` (or
// of any object of the track) lies under the point, so that a press there
// can move it.
[[nodiscard]] bool IsInFadeArea(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* pane,
                                const PlayListEntry* object, int32_t x, int32_t y);
[[nodiscard]] bool CanGrabObjectAt(const ProjektInfo* project, const SampleInfo* track, const ViewMapping* pane,
                                   const PlayListEntry* object, int32_t x, int32_t y);
// Moves every movable object of `project` by delta and the selected ones of
// the track range by trackOffset tracks into `target`. A locked object
// stops the whole move (counted). A move that would put an object on a
// track the target lacks is refused as a whole: nothing moves. The delta
// used.
int64_t MoveSelectedObjectsStep(ProjektInfo* project, ProjektInfo* target, int64_t delta, int trackOffset, int code);
// The current edge, fade or ratio drag for every object sharing it. The
// delta used.
int64_t EditObjectEdgesStep(ProjektInfo* project, PlayListEntry* pressed, int64_t delta, int code);
// Marks what moves with the pressed object under the edit mode (follow
// mark); FinishLinkedMove clears the marks.
void PrepareLinkedObjects(ProjektInfo* project, PlayListEntry* object, uint32_t options);
void FinishLinkedMove(ProjektInfo* project, PlayListEntry* object, int64_t delta, int cancel);
// Curves that move with their objects (edit mode 64). Break points: the
// four curves of the track get points at start and end (where a curve has
// points around them) so that the segment between can move alone. Carry:
// each selected or follow-marked object takes a copy of the curve points
// over its span into its own four envelope blocks (positions from its
// start). Write back: at the object's place now, the track's points over
// its span give way to the carried ones (the curve just outside keeps its
// values) and the blocks are freed; FreeObjectEnvelopes frees them
// unwritten. ShowTrackCurveLane switches a track's volume (0) or pan (1)
// curve on.
void AddEnvelopeBreakPoints(SampleInfo* track, int64_t start, int64_t end);
void CarryEnvelopeWithObjects(ProjektInfo* project);
void WriteBackObjectEnvelopes(ProjektInfo* project);
void FreeObjectEnvelopes(ProjektInfo* project);
void ShowTrackCurveLane(ProjektInfo* project, SampleInfo* track, int lane);
// The earliest start among the objects of the object's group (its own
// start without a group), and the track index that holds it.
int64_t FindGroupStart(ProjektInfo* project, const PlayListEntry* object, int* track);
void SetDragCursor(ProjektInfo* project, const PlayListEntry* object);
void MarkSelectedTrackRange(ProjektInfo* project, int draw);
// 1 when every selected object's sample fits the track it lands on
// (stereo only on stereo tracks, mono only on mono tracks); at most 1024
// tracks are compared.
[[nodiscard]] int CheckDropFormats(const ProjektInfo* sourceProject, const ProjektInfo* project, int trackOffset);
[[nodiscard]] int IsCopyModifier(uint32_t keyFlags);
[[nodiscard]] int IsUpperHalfClick(const ProjektInfo* project, const ViewMapping* pane, int32_t y);
[[nodiscard]] int IsNearVolumeLine(const ViewMapping* pane, const PlayListEntry* object, int32_t y);
void ExtendObjectSelection(ProjektInfo* project, PlayListEntry* object, int track);
// The speed drag of the resample mode's right edge.
int64_t ScaleSpeedDragFactors(ProjektInfo* project, PlayListEntry* pressed, int64_t delta);
void SetSpeedDragReference(ProjektInfo* project, PlayListEntry* pressed);

}  // namespace rx
