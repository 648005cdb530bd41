/*
 * Runs the modal editor for one crossfade of a virtual project at a time. RunCrossFadeEditor opens
 * an undo frame, lets SelectCrossFadeFades choose the fade pair, loads its shapes into the shared
 * CurrentFadeIn and CurrentFadeOut settings and starts the dialog. The dialog's handlers write
 * changes straight into the objects marked kFadeInSelected or kFadeOutSelected, mostly through
 * ApplyCrossFadeSettings, so the arrangement already shows them while the dialog is open. When it
 * closes, the undo frame is either kept or cancelled; "<<" and ">>" keep it, select the
 * neighbouring objects and start another round. The length is edited against previousLength, which
 * must hold the length last reached.
 */
#include "shell/objecteditor/crossfade_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/runtime.h"
#include "engine/core/time_texts.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/crossfade_ops.h"
#include "engine/edit/crossfade_presets.h"
#include "engine/edit/crossfade_undo.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/transport.h"
#include "engine/services/strings.h"
#include "engine/storage/storage_diskspace.h"
#include "guikit/controls/child_rects.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/frame/window_placement.h"
#include "shell/objecteditor/fade_preview.h"
#include "shell/objecteditor/move_steps_dialog.h"
#include "shell/objecteditor/nudge_selection.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/settings/program_settings.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {

// These ids tie RegisterTemplate to the handlers: OnCommand and WindowProc branch on them, so a
// control changed in one place must be changed in the other. The preset buttons are listed in
// kPresets instead.
enum : int {
  kSamples = 205, kMs = 206, kSmpte = 207, kBars = 689,
  kFieldLength = 173,
  kLenMinus2 = 506, kLenMinus1 = 507, kLenPlus1 = 509, kLenPlus2 = 508, kSteps = 510,
  kShiftMinus2 = 513, kShiftMinus1 = 511, kShiftPlus1 = 512, kShiftPlus2 = 514,
  kInEdit = 143, kInFader = 1148, kOutEdit = 149, kOutFader = 1147,
  kInCosine = 471, kOutCosine = 470,
  kAsymmetric = 573,
  kInOffset = 580, kOutOffset = 581,
  kOffsetsInside = 584, kOffsetsSymmetric = 583, kOffsetsOutside = 582,
  kGetDefaults = 270, kSetDefaults = 271,
  kCrossFadeOff = 3, kPlayStop = 101,
  kPreview = 606,
  kNext = 715, kPrevious = 716,
  kHelp = 57670,
};
constexpr int kLengthTextLimit = 20;
constexpr int kShapeTextLimit = 10;
constexpr UINT_PTR kRedrawTimer = 1;
// Each shape change restarts the timer, so dragging a fader redraws the arrangement once, 200 ms
// after the last change, and not at every step.
constexpr UINT kRedrawDelayMs = 200;
// The faders run from 0 at the top to 200 at the bottom, and a shape is 100 minus the position:
// position 0 is shape 100, position 100 is 0 and position 200 is -100.
constexpr int kFaderRange = 200;

constexpr int kMsgNotPossible = 620;
constexpr int kMsgNoMaterial = 630;
constexpr const char* kPlacement = "CrossFade";

// The project flag of an arrangement whose crossfade is being edited: the
// document keeps undo and burning away meanwhile (no undo step can be
// taken while it is up).
constexpr uint32_t kPiCrossfadeEditing = 0x20000;

// The preset buttons of both sides: shape and cosine variant.
struct Preset {
  int button;
  bool fadeIn;
  int16_t shape;
  bool cosine;
};
// ShapePreset looks entries up by button id, so the order here is free. The shapes use the same
// -100 to 100 scale as the edits and faders; cosine sets or clears kFadeSideCosine.
constexpr Preset kPresets[] = {
    {141, true, 100, false},  {142, true, 0, false},  {145, true, -100, false},
    {155, true, 100, true},   {154, true, -100, true},
    {147, false, 100, false}, {148, false, 0, false}, {151, false, -100, false},
    {153, false, 100, true},  {152, false, -100, true},
};

// Points at a dialog on RunCrossFadeEditor's stack. It is set just before DoModal and cleared
// right after it, so it is null whenever no editor is up.
CCrossFadeOneTrack* g_current = nullptr;

bool IsLengthField(int id) { return id == kSamples || id == kMs || id == kSmpte || id == kBars; }

// Builds the dialog in code and registers it under kCrossFadeEditorDialog, the id the constructor
// passes to its base. It therefore has to run before the dialog is opened.
void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Crossfade-Editor", 420, 248);
  // The length in its four units, its steps and the shift of the crossfade.
  Frame(t, 844, 4, 4, 412, 58);
  Static(t, 1205, "Samples:", 8, 10, 56);
  Edit(t, kSamples, 8, 20, 60);
  Static(t, 1206, "Millisec.:", 72, 10, 52);
  Edit(t, kMs, 72, 20, 52);
  Static(t, 1207, "SMPTE:", 128, 10, 60);
  Edit(t, kSmpte, 128, 20, 60);
  Static(t, 1689, "Zudove:", 192, 10, 60);
  Edit(t, kBars, 192, 20, 60);
  Push(t, kFieldLength, "Get Field length", 256, 19, 70, 14);
  Push(t, kLenMinus2, "--", 8, 40, 20, 14);
  Push(t, kLenMinus1, "-", 30, 40, 20, 14);
  Push(t, kSteps, "-?+", 52, 40, 24, 14);
  Push(t, kLenPlus1, "+", 78, 40, 20, 14);
  Push(t, kLenPlus2, "++", 100, 40, 20, 14);
  Static(t, 1513, "Shift Cross-fade Position", 140, 43, 96);
  Push(t, kShiftMinus2, "--", 238, 40, 20, 14);
  Push(t, kShiftMinus1, "-", 260, 40, 20, 14);
  Push(t, kShiftPlus1, "+", 282, 40, 20, 14);
  Push(t, kShiftPlus2, "++", 304, 40, 20, 14);
  // The two sides: shape edit, fader, presets, cosine variant.
  const auto side = [&](int frame, const char* title, short x, int edit, int fader, const int* buttons, int cosine) {
    Frame(t, frame, x, 66, 106, 110);
    // The title's id is the frame's plus 1000: frame 1143 gets title 2143, frame 1144 gets 2144.
    Static(t, frame + 1000, title, static_cast<short>(x + 4), 70, 60);
    Edit(t, edit, static_cast<short>(x + 4), 82, 30);
    Trackbar(t, fader, static_cast<short>(x + 38), 80, 16, 76, true);
    // names[i] labels buttons[i], so inButtons and outButtons must list their ids in this order.
    // The effect of a button comes from kPresets, not from its place here.
    const char* names[] = {"Exp.", "Linear", "Log.", "Cosine", "Sin/Cos"};
    for (int i = 0; i < 5; ++i) {
      // Rows are 15 units apart, from y = 80 for "Exp." to y = 140 for "Sin/Cos".
      Push(t, buttons[i], names[i], static_cast<short>(x + 58), static_cast<short>(80 + i * 15), 44, 13);
    }
    Check(t, cosine, "Sin/Cos", static_cast<short>(x + 4), 160, 50);
  };
  const int inButtons[] = {141, 142, 145, 155, 154};
  const int outButtons[] = {147, 148, 151, 153, 152};
  side(1143, "Fade In", 4, kInEdit, kInFader, inButtons, kInCosine);
  side(1144, "Fade Out", 114, kOutEdit, kOutFader, outButtons, kOutCosine);
  // Owner drawn: the dialog draws both sides' curves into it.
  t.items.push_back({"Static", kPreview, "", 224, 70, 110, 84, SS_OWNERDRAW | WS_VISIBLE});
  Check(t, kAsymmetric, "Enable asymmetric Cross-fade", 224, 160, 140);
  Frame(t, 1145, 340, 66, 76, 60);
  Static(t, 2145, "Global", 346, 70, 60);
  Push(t, kGetDefaults, "Get", 346, 84, 64, 14);
  Push(t, kSetDefaults, "Set", 346, 102, 64, 14);
  // The fade offsets.
  Frame(t, 144, 4, 180, 412, 42);
  Static(t, 1580, "Fade In %", 8, 188, 40);
  Edit(t, kInOffset, 50, 186, 50);
  Static(t, 1581, "Fade Out %", 112, 188, 44);
  Edit(t, kOutOffset, 158, 186, 50);
  Push(t, kOffsetsInside, "Fade inside object borders", 8, 203, 130, 14);
  Push(t, kOffsetsSymmetric, "Fade symmetric to object borders", 142, 203, 134, 14);
  Push(t, kOffsetsOutside, "Fade outside object borders", 280, 203, 130, 14);
  Push(t, kCrossFadeOff, "Cross-fade off", 4, 228, 62, 14);
  Push(t, kPlayStop, "Play / Stop", 70, 228, 54, 14);
  Push(t, kPrevious, "<<", 130, 228, 24, 14);
  Push(t, kNext, ">>", 156, 228, 24, 14);
  Push(t, IDOK, "OK", 262, 228, 48, 14);
  Push(t, IDCANCEL, "Break", 314, 228, 48, 14);
  Push(t, kHelp, "&Help", 366, 228, 48, 14);
  Register(kCrossFadeEditorDialog, std::move(t));
}

// Calls fn for each entry of kind kEntryObject, track by track in list order, and passes over
// entries of other kinds. The next entry is read from the current one after fn returns, so fn must
// not unlink or free the object it is given.
template <typename Fn>
void ForEachObject(ProjektInfo* p, Fn fn) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) fn(t, o);
    }
  }
}

// Runs after edits of fade lengths, flags or positions, since a change can touch objects on
// several tracks.
void UpdateAllTrackFades(ProjektInfo* p) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    UpdateTrackObjectFades(p, t);
  }
}

// Searches the same track only and skips entries that are no objects. Returns null when there is
// no further object in that direction.
PlayListEntry* NeighbourObject(PlayListEntry* o, bool next) {
  for (PlayListEntry* n = next ? ListNextAs(o) : ListPrevAs(o); n != nullptr; n = next ? ListNextAs(n) : ListPrevAs(n)) {
    if (n->ple_Kind == kEntryObject) return n;
  }
  return nullptr;
}

// Gives the first object with this id, or null when there is none. RunCrossFadeEditor relies on it
// because its object pointers may be stale once the undo frame has ended.
PlayListEntry* FindObject(ProjektInfo* p, decltype(PlayListEntry::ple_Id) id) {
  PlayListEntry* found = nullptr;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (found == nullptr && o->ple_Id == id) found = o;
  });
  return found;
}

// The cut matters for the shape edits, which get no EM_LIMITTEXT in OnInitDialog; the length and
// offset fields are held to their limit there as well.
std::string Text(HWND d, int id, size_t limit) {
  std::string s = ::GetDlgItemString(d, id);
  if (s.size() > limit) s.resize(limit);
  return s;
}

// The defaults of the program settings ("CrossFade").
CrossfadePreset& Defaults() { return CrossfadePresets()[0]; }

// Turns the default time from milliseconds into samples and drops the fraction: 500 ms at a rate
// of 44100 gives 22050.
int64_t DefaultLength(const ProjektInfo* p) {
  return static_cast<int64_t>(static_cast<double>(p->pi_Rate) * Defaults().time * 0.001);
}

// The fade windows that may decide which crossfade is edited: the marked
// range on its tracks and the visible section of the active pane.
FadeWindow RangeWindow(const ProjektInfo* p) {
  const RangeInfo& r = p->pi_RangeInfo;
  FadeWindow w;
  // The range's two ends, in time and in tracks, may be stored in either order, so both are sorted
  // here. A negative first track becomes 0.
  w.start = std::min(r.ri_Left, r.ri_Right);
  w.end = std::max(r.ri_Left, r.ri_Right);
  w.firstTrack = std::max(0, std::min(r.ri_StartChannel, r.ri_EndChannel));
  w.lastTrack = std::max(r.ri_StartChannel, r.ri_EndChannel);
  return w;
}
FadeWindow ViewWindow(const ProjektInfo* p) {
  FadeWindow w;
  // The pane number indexes the arrays of visible tracks and views, so it is held to 0 to 2.
  const int pane = std::clamp(p->pi_ActiveDisplay, 0, 2);
  w.firstTrack = p->pi_VisibleStartChannels[pane];
  w.lastTrack = p->pi_VisibleEndChannels[pane];
  // The visible time comes from the first visible track's view. Without such a track, start and
  // end keep the values a new FadeWindow has.
  if (const SampleInfo* t = GetTrackByIndex(p, w.firstTrack)) {
    w.start = t->si_Views[pane].vm_First;
    w.end = t->si_Views[pane].vm_Last;
  }
  return w;
}

// Whether every selected fade-out can reach the crossfade's position
// within its source (loop objects always can).
bool Feasible(ProjektInfo* p, int64_t position) {
  // Extending a fade-out to the position needs as much more source as the object's end has to
  // move. With source end 1000, end 5000 and position 5400, source is needed up to 1400; an object
  // length of 1200 fails, one of exactly 1400 still passes. One failing object is enough to refuse
  // the whole selection.
  bool ok = true;
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if ((o->ple_Flags2 & kFadeOutSelected) == 0 || (o->ple_Flags & kObjectLoop) != 0) return;
    if (o->ple_SourceEnd + position - o->ple_EndZeit > GetObjectLength(o)) ok = false;
  });
  return ok;
}

// The project flag raised while the editor runs.
class EditingFlag {
 public:
  // Bound to a scope so that every way out of a round lowers the flag. RunCrossFadeEditor lowers
  // it earlier by resetting the optional, before the undo frame is kept or cancelled.
  explicit EditingFlag(ProjektInfo* p) : p_(p) { p_->pi_Flags |= kPiCrossfadeEditing; }
  ~EditingFlag() { p_->pi_Flags &= ~kPiCrossfadeEditing; }
  EditingFlag(const EditingFlag&) = delete;
  EditingFlag& operator=(const EditingFlag&) = delete;

 private:
  ProjektInfo* p_;
};

}  // namespace

// Applies the shapes first, then asks for the difference between the two lengths and returns the
// change really made, which can be smaller than asked. Equal lengths ask for no change and so just
// renew the shapes. Callers pass -1.0 for an offset they are not editing. The redraw needs both
// final and a change of length; other callers redraw themselves. Returns 0 for a null project or
// one that is not virtual.
int64_t ApplyCrossFadeSettings(ProjektInfo* project, int64_t newLength, int64_t oldLength, bool final,
                               double fadeInOffset, double fadeOutOffset) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  (void)ApplyCrossFadeShapes(project, newLength, fadeInOffset, fadeOutOffset);
  const int64_t d = ChangeCrossfadeLength(project, newLength - oldLength, false);
  UpdateAllTrackFades(project);
  if (final && d != 0) RedrawArrangement(project);
  return d;
}

CCrossFadeOneTrack* CurrentCrossFadeEditor() { return g_current; }

CCrossFadeOneTrack::CCrossFadeOneTrack(ProjektInfo* project, PlayListEntry* fadeIn, PlayListEntry* fadeOut,
                                       CWnd* parent)
    : CBeautyDialog(kCrossFadeEditorDialog, parent, BDF_PROGRAM_DEFAULT),
      project_(project),
      in_(fadeIn),
      out_(fadeOut) {}

// Setting an edit's text sends EN_CHANGE back to the dialog, so callers raise filling_ around
// this; otherwise ShapeEdited would run for a value the program wrote itself.
void CCrossFadeOneTrack::SetInt(int id, int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  ::SetDlgItemText(GetSafeHwnd(), id, text);
}

void CCrossFadeOneTrack::ShowLength(int64_t n) {
  HWND d = GetSafeHwnd();
  // Each of the four texts below sends EN_CHANGE. With filling_ up, OnCommand does not take them
  // for typing, so edited_ stays as it was.
  filling_ = true;
  ::SetDlgItemText(d, kSamples, FormatGroupedNumber64(n).c_str());
  ::SetDlgItemText(d, kMs, FormatSamplesAsMs(project_, n).c_str());
  ::SetDlgItemText(d, kSmpte, FormatTimeCode(project_, n, true).c_str());
  ::SetDlgItemText(d, kBars, FormatBarsBeats(project_, n, true).c_str());
  filling_ = false;
}

// Brings the objects from previousLength to length, then sets both to what was reached, so that
// the next difference starts from the real state. With no fade on either side it just records the
// length.
void CCrossFadeOneTrack::ApplyLength() {
  if (in_ == nullptr && out_ == nullptr) {
    // Nothing to fade: the length typed stands (for "Set").
    previousLength = length;
    ShowLength(length);
    edited_ = false;
    return;
  }
  const int64_t asked = length;
  const int64_t d = ApplyCrossFadeSettings(project_, length, previousLength, true, -1.0, -1.0);
  // Counts from the old length because the objects may give less than asked: from 1000 with 5000
  // typed, a change of 2000 leaves a length of 3000, which the fields then show.
  length = previousLength + d;
  // Warns only when a length was wanted and none came about; typing 0 to remove the fade stays
  // silent.
  if (length == 0 && asked != 0) {
    (void)ShowMessageText(ResString(kMsgNoMaterial, "No Audio Material available to execute a Cross-fade !").c_str(),
                          mb::kOk | mb::kIconWarning);
  }
  previousLength = length;
  ShowLength(length);
  edited_ = false;
  Repaint();
}

// Reads the one field that was typed in, by its own unit, and carries the result to the other
// three through ShowLength. A negative value marks a text that could not be used.
void CCrossFadeOneTrack::ReadLengthField(int id) {
  const std::string text = Text(GetSafeHwnd(), id, kLengthTextLimit);
  int64_t v = -1;
  switch (id) {
    case kSamples: v = ParseNumber64(text); break;
    case kMs: v = ParseMsToSamples(project_, text); break;
    case kSmpte: v = ParseSmpte(project_, text, true); break;
    default: v = ParseBarsBeats(project_, text, true); break;
  }
  // Cleared before the length is applied: ApplyLength may open a message box, and the field losing
  // focus to it would otherwise read the text a second time.
  edited_ = false;
  // A text that is no length shows the length again.
  if (v < 0) {
    ShowLength(length);
    return;
  }
  length = v;
  ApplyLength();
}

// Changes the length by a step, where ApplyLength sets it to a typed value. The new length is read
// back from the edited object, the fade-in first, so the fields show what the objects hold even
// when the step was cut short.
void CCrossFadeOneTrack::StepLength(int64_t delta) {
  // The fade-outs are included when there is no fade-in to lead, or when the fade-in object is
  // marked asymmetric.
  const bool withFadeOuts = in_ == nullptr || (in_->ple_Flags & kObjCrossfadeAsymmetric) != 0;
  const int64_t d = ChangeCrossfadeLength(project_, delta, withFadeOuts);
  if (in_ != nullptr) length = in_->ple_FadeIn;
  else if (out_ != nullptr) length = out_->ple_FadeOut;
  else length = std::max<int64_t>(0, length + d);
  ShowLength(length);
  previousLength = length;
  if (d != 0) RedrawArrangement(project_);
  Repaint();
}

void CCrossFadeOneTrack::MoveBy(int64_t amount) {
  if (MoveCrossfade(project_, amount) == 0) return;
  // CrossFadeOff works out its meeting point from position, so position has to follow each move
  // that succeeds.
  if (in_ != nullptr) position = in_->ple_StartZeit;
  RedrawArrangement(project_);
}

// Gives the crossfade the length of the marked range, then centres it on the range. An empty range
// changes nothing and shows a message.
void CCrossFadeOneTrack::GetFieldLength() {
  const RangeInfo& r = project_->pi_RangeInfo;
  if (r.ri_Left == r.ri_Right) {
    ShowNeedsRangeMessage();
    return;
  }
  const int64_t left = std::min(r.ri_Left, r.ri_Right), right = std::max(r.ri_Left, r.ri_Right);
  length = right - left;
  // The length goes first because the move below is measured from the fade-in as it really came
  // out, which may be shorter than the range.
  ApplyLength();
  PlayListEntry* first = nullptr;
  ForEachObject(project_, [&](SampleInfo*, PlayListEntry* o) {
    if (first == nullptr && (o->ple_Flags2 & kFadeInSelected) != 0) first = o;
  });
  if (first == nullptr) return;
  // Moves the middle of the first selected fade-in onto the middle of the range. For a range of
  // 1000 to 3000 and an object starting at 1500 with a fade of 2000, the middles are 2000 and
  // 2500, so the move is -500.
  const int64_t move = (left + right) / 2 - (first->ple_StartZeit + first->ple_FadeIn / 2);
  MoveBy(move);
}

// Passes the same length twice, so no change of length is asked for. The preview is repainted at
// once, while the arrangement waits for the timer.
void CCrossFadeOneTrack::ApplyShapes() {
  (void)ApplyCrossFadeSettings(project_, length, length, false, -1.0, -1.0);
  StartRedrawTimer();
  Repaint();
}

// Runs on each keystroke, so it must cope with half-typed texts: an empty field or a lone "-"
// counts as 0. The fader is moved along, which sends no scroll message and so does not call Fader.
void CCrossFadeOneTrack::ShapeEdited(int edit) {
  if (filling_) return;
  const std::string text = Text(GetSafeHwnd(), edit, kShapeTextLimit);
  const long typed = std::strtol(text.c_str(), nullptr, 10);
  const int v = static_cast<int>(std::clamp<long>(typed, -100, 100));
  FadeShapeSettings& side = edit == kInEdit ? CurrentFadeIn() : CurrentFadeOut();
  side.LinLog = static_cast<int16_t>(v);
  // The text is rewritten only when the value was out of range, 250 becoming 100 for instance.
  // Rewriting it every time would put the caret back to the start during typing.
  if (v != typed) {
    filling_ = true;
    SetInt(edit, v);
    filling_ = false;
  }
  ::SendDlgItemMessage(GetSafeHwnd(), edit == kInEdit ? kInFader : kOutFader, TBM_SETPOS, TRUE, kFaderRange / 2 - v);
  ApplyShapes();
}

void CCrossFadeOneTrack::ShapePreset(int button) {
  for (const Preset& p : kPresets) {
    if (p.button != button) continue;
    FadeShapeSettings& side = p.fadeIn ? CurrentFadeIn() : CurrentFadeOut();
    side.LinLog = p.shape;
    // Only the cosine bit changes; the side's other flags are kept.
    side.Flags = p.cosine ? (side.Flags | kFadeSideCosine) : (side.Flags & ~kFadeSideCosine);
    ShowSides();
    ApplyShapes();
    return;
  }
}

void CCrossFadeOneTrack::Fader(int id) {
  // The fader's top is the "Exp." end of the shapes.
  const auto pos = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), id, TBM_GETPOS, 0, 0));
  // Position 30 gives shape 70.
  const int v = std::clamp(kFaderRange / 2 - pos, -100, 100);
  FadeShapeSettings& side = id == kInFader ? CurrentFadeIn() : CurrentFadeOut();
  // The trackbar also sends scroll messages that leave the position as it was, such as at the end
  // of a drag; those must not restart the redraw timer.
  if (side.LinLog == v) return;
  side.LinLog = static_cast<int16_t>(v);
  filling_ = true;
  SetInt(id == kInFader ? kInEdit : kOutEdit, v);
  filling_ = false;
  ApplyShapes();
}

void CCrossFadeOneTrack::ShowOffsets() {
  char text[32];
  // Keeps OffsetEdited from taking these texts as new input and applying them to the objects.
  filling_ = true;
  std::snprintf(text, sizeof text, "%.4f", fadeInOffsetPercent);
  ::SetDlgItemText(GetSafeHwnd(), kInOffset, text);
  std::snprintf(text, sizeof text, "%.4f", fadeOutOffsetPercent);
  ::SetDlgItemText(GetSafeHwnd(), kOutOffset, text);
  filling_ = false;
}

// Handles each change of an offset field, whether typed or set by the three offset buttons. The
// value is kept as a percentage in the dialog and stored in the object as a fraction, 50 becoming
// 0.5. Without an object on that side only the dialog's value changes, which SetDefaults can still
// save.
void CCrossFadeOneTrack::OffsetEdited(int edit) {
  if (filling_) return;
  const bool in = edit == kInOffset;
  double& stored = in ? fadeInOffsetPercent : fadeOutOffsetPercent;
  const std::string text = Text(GetSafeHwnd(), edit, kLengthTextLimit);
  double typed = 0.0;
  // An empty field or one that does not start with a number leaves the offset alone, so clearing
  // the field to type a new value has no effect yet.
  if (std::sscanf(text.c_str(), "%lf", &typed) != 1) return;
  const double v = std::clamp(typed, 0.0, 100.0);
  if (v != typed) {
    // An offset out of range is written back as the nearest one.
    char back[32];
    std::snprintf(back, sizeof back, "%.4f", v);
    filling_ = true;
    ::SetDlgItemText(GetSafeHwnd(), edit, back);
    filling_ = false;
    // The written-back value may be the one already in force: 150 typed over a stored 100 shows
    // 100 again and applies nothing.
    if (std::fabs(v - stored) <= 1e-6) return;
    stored = v;
  } else if (std::fabs(v - stored) > 1e-6) {
    stored = v;
  } else {
    return;
  }
  if (in && in_ != nullptr) {
    CommitEffectiveFadeIn(in_);
    in_->ple_FadeInOffset = stored / 100.0;
    (void)UpdateObjectDerivedPositions(in_, 0x10, 0x20000);
    (void)ApplyCrossFadeSettings(project_, length, length, false, stored / 100.0, -1.0);
    RedrawArrangement(project_);
  } else if (!in && out_ != nullptr) {
    CommitEffectiveEnd(out_);
    out_->ple_FadeOutOffset = stored / 100.0;
    (void)UpdateObjectDerivedPositions(out_, 0x20, 0x20000);
    (void)ApplyCrossFadeSettings(project_, length, length, false, -1.0, stored / 100.0);
    RedrawArrangement(project_);
  }
  Repaint();
}

void CCrossFadeOneTrack::AsymmetricClicked() {
  const bool checked = ::IsDlgButtonChecked(GetSafeHwnd(), kAsymmetric) == BST_CHECKED;
  // Acts only when the tick and the fade-in object's flag differ, so a click that changes nothing
  // leaves the objects untouched.
  if (in_ != nullptr && ((in_->ple_Flags & kObjCrossfadeAsymmetric) != 0) != checked) {
    if (checked) {
      MakeCrossFadeAsymmetric(in_);
    } else {
      in_->ple_Flags &= ~kObjCrossfadeAsymmetric;
      PlayListEntry* p = NeighbourObject(in_, false);
      // The fades are joined into a symmetric crossfade again only if the object has a fade-in and
      // its predecessor on the track is the selected fade-out. Otherwise clearing the asymmetric
      // flag is all that happens.
      if (in_->ple_FadeIn != 0 && p != nullptr && (p->ple_Flags2 & kFadeOutSelected) != 0) {
        in_->ple_Flags |= kObjectAutoCrossfade;
        MakeCrossFadeSymmetric(in_);
      }
    }
    UpdateAllTrackFades(project_);
    RedrawArrangement(project_);
  }
  Repaint();
}

void CCrossFadeOneTrack::GetDefaults() {
  const CrossfadePreset& s = Defaults();
  CurrentFadeIn().LinLog = s.shapeIn;
  CurrentFadeIn().Flags = s.inFlags;
  CurrentFadeOut().LinLog = s.shapeOut;
  CurrentFadeOut().Flags = s.outFlags;
  // previousLength is left as it is on purpose: ApplyLength at the end needs the difference to
  // change the objects.
  length = DefaultLength(project_);
  fadeInOffsetPercent = s.inRatio * 100.0;
  fadeOutOffsetPercent = s.outRatio * 100.0;
  const bool asymmetric = (s.flags & 1u) != 0;
  ::CheckDlgButton(GetSafeHwnd(), kAsymmetric, asymmetric ? BST_CHECKED : BST_UNCHECKED);
  if (in_ != nullptr) {
    if (asymmetric) in_->ple_Flags |= kObjCrossfadeAsymmetric;
    else in_->ple_Flags &= ~kObjCrossfadeAsymmetric;
  }
  ShowSides();
  ShowOffsets();
  ApplyLength();
}

// Stores the dialog's present values in the first crossfade preset, the one that GetDefaults and
// RunCrossFadeEditor read. No object is changed, unless a length still being typed is applied
// first.
void CCrossFadeOneTrack::SetDefaults() {
  if (edited_ && editedField_ != 0) ReadLengthField(editedField_);
  CrossfadePreset& s = Defaults();
  s.shapeIn = CurrentFadeIn().LinLog;
  s.inFlags = CurrentFadeIn().Flags;
  s.shapeOut = CurrentFadeOut().LinLog;
  s.outFlags = CurrentFadeOut().Flags;
  // The length is kept in milliseconds, rounded to the nearest: 22050 samples at a rate of 44100
  // give 500. A rate of 0 would divide by zero, so the old time stays then.
  const int32_t ms = project_->pi_Rate > 0
                         ? static_cast<int32_t>(std::lround(static_cast<double>(length) * 1000.0 / project_->pi_Rate))
                         : s.time;
  s.time = ms;
  s.outTime = ms;
  s.inRatio = static_cast<float>(std::clamp(fadeInOffsetPercent, 0.0, 100.0) / 100.0);
  s.outRatio = static_cast<float>(std::clamp(fadeOutOffsetPercent, 0.0, 100.0) / 100.0);
  // Only bit 0 holds the asymmetric setting; the other flags keep their values.
  if (::IsDlgButtonChecked(GetSafeHwnd(), kAsymmetric) == BST_CHECKED) s.flags |= 1u;
  else s.flags &= ~1u;
}

// Removes the crossfade and lets the two objects meet at one point. Fade-in objects are moved to
// it by their start, fade-out objects by their end, and every track with a selected fade is
// treated alike.
void CCrossFadeOneTrack::CrossFadeOff() {
  if (project_->pi_Kind != kProjektVirtual) return;
  // The meeting point is the present position plus half the fade-in length found on opening:
  // position 1000 and a fade of 400 give 1200.
  const int64_t meet = position + initialFadeIn / 2;
  ForEachObject(project_, [&](SampleInfo*, PlayListEntry* o) {
    if ((o->ple_Flags2 & kFadeInSelected) == 0) return;
    o->ple_Flags &= ~kObjectAutoCrossfade;
    o->ple_FadeIn = 0;
    const int64_t shift = meet - o->ple_StartZeit;
    o->ple_StartZeit += shift;
    // The source offset moves by the same amount as the start, so the object is trimmed and the
    // sound that remains keeps its place in time.
    o->ple_SourceOffset += shift;
    (void)UpdateObjectDerivedPositions(o, 0x1 | 0x10, 0x20000);
  });
  ForEachObject(project_, [&](SampleInfo*, PlayListEntry* o) {
    if ((o->ple_Flags2 & kFadeOutSelected) == 0) return;
    o->ple_FadeOut = 0;
    // Without a fade-in object there is no meeting point, as position was set to 0 on opening; the
    // fade-outs then lose their fade and keep their ends.
    if (in_ != nullptr) {
      const int64_t shift = meet - o->ple_EndZeit;
      o->ple_EndZeit += shift;
      o->ple_SourceEnd += shift;
    }
    (void)UpdateObjectDerivedPositions(o, 0x2 | 0x20, 0x20000);
  });
  UpdateAllTrackFades(project_);
  // Both lengths go to 0 so that a length typed afterwards is counted from no fade at all.
  length = previousLength = 0;
  ShowLength(0);
  RedrawArrangement(project_);
  Repaint();
}

// Shows the shared settings of both sides in the edits, faders and ticks. Only the edits need
// filling_, since setting a trackbar position or a tick from code sends the dialog no command.
void CCrossFadeOneTrack::ShowSides() {
  HWND d = GetSafeHwnd();
  filling_ = true;
  SetInt(kInEdit, CurrentFadeIn().LinLog);
  SetInt(kOutEdit, CurrentFadeOut().LinLog);
  filling_ = false;
  ::SendDlgItemMessage(d, kInFader, TBM_SETPOS, TRUE, kFaderRange / 2 - CurrentFadeIn().LinLog);
  ::SendDlgItemMessage(d, kOutFader, TBM_SETPOS, TRUE, kFaderRange / 2 - CurrentFadeOut().LinLog);
  ::CheckDlgButton(d, kInCosine, (CurrentFadeIn().Flags & kFadeSideCosine) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kOutCosine, (CurrentFadeOut().Flags & kFadeSideCosine) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Begins the delay anew when one is already running. WindowProc stops the timer at its first tick
// and then redraws.
void CCrossFadeOneTrack::StartRedrawTimer() {
  if (timer_ != 0) KillTimer(timer_);
  timer_ = SetTimer(kRedrawTimer, kRedrawDelayMs);
}

void CCrossFadeOneTrack::UpdateNavigationButtons() {
  // Going on to a neighbour replaces the selection with at most two objects, so with three or more
  // selected both buttons are disabled.
  int selected = 0;
  ForEachObject(project_, [&](SampleInfo*, PlayListEntry* o) {
    if ((o->ple_Flags & kObjectSelected) != 0) ++selected;
  });
  HWND d = GetSafeHwnd();
  ::EnableWindow(::GetDlgItem(d, kNext), selected <= 2);
  ::EnableWindow(::GetDlgItem(d, kPrevious), selected <= 2);
}

RECT CCrossFadeOneTrack::PreviewArea() {
  RECT r{0, 0, 0, 0};
  if (!DlgItemRectInDialog(GetSafeHwnd(), kPreview, &r)) return r;
  return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void CCrossFadeOneTrack::DrawCrossFadePreview(HDC dc, const RECT& r) {
  HBRUSH black = ::CreateSolidBrush(RGB(0, 0, 0));
  ::FillRect(dc, &r, black);
  ::DeleteObject(black);
  // A side without an object is still drawn, from its default shape, but carries the dim flag.
  const unsigned dimIn = in_ == nullptr ? kPreviewDim : 0u, dimOut = out_ == nullptr ? kPreviewDim : 0u;
  // Follows the tick box and not the object's flag, so the layout is also right when there is no
  // fade-in object.
  if (::IsDlgButtonChecked(GetSafeHwnd(), kAsymmetric) == BST_CHECKED) {
    // Asymmetric: each side in its own half, the fade-out above.
    const int middle = (r.top + r.bottom) / 2;
    // The old pen is selected back before the white one is deleted, because a pen must not be
    // deleted while it is selected into a device context.
    HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = ::SelectObject(dc, white);
    ::MoveToEx(dc, r.left, middle, nullptr);
    ::LineTo(dc, r.right, middle);
    ::SelectObject(dc, old);
    ::DeleteObject(white);
    DrawFadePreview(CurrentFadeOut(), CurrentFadeIn(), dimOut, dc, r.left, r.right, r.top + 1, middle - 1,
                    fadeOutOffsetPercent / 100.0);
    DrawFadePreview(CurrentFadeOut(), CurrentFadeIn(), kPreviewFadeIn | dimIn, dc, r.left, r.right, middle + 1,
                    r.bottom - 1, fadeInOffsetPercent / 100.0);
  } else {
    // Both curves share the whole height here, and the fade-out is passed -1.0 in place of its
    // offset.
    DrawFadePreview(CurrentFadeOut(), CurrentFadeIn(), dimOut, dc, r.left, r.right, r.top + 1, r.bottom - 1, -1.0);
    DrawFadePreview(CurrentFadeOut(), CurrentFadeIn(), kPreviewFadeIn | dimIn, dc, r.left, r.right, r.top + 1,
                    r.bottom - 1, fadeInOffsetPercent / 100.0);
  }
}

void CCrossFadeOneTrack::Repaint() {
  // No background erase is asked for, as the drawing fills its area with black first; erasing
  // would only add flicker.
  if (HWND area = ::GetDlgItem(GetSafeHwnd(), kPreview)) ::InvalidateRect(area, nullptr, FALSE);
}

BOOL CCrossFadeOneTrack::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  (void)RestoreWindowPlacement(this, kPlacement, false, false);
  HWND d = GetSafeHwnd();
  for (int id : {kSamples, kMs, kSmpte, kBars, kInOffset, kOutOffset}) {
    ::SendDlgItemMessage(d, id, EM_LIMITTEXT, kLengthTextLimit, 0);
  }
  ShowLength(length);
  // The fade-out runs from full level to zero and the fade-in from zero to full.
  // RunCrossFadeEditor loads only shape and flags into these shared settings, so the levels are
  // set here for each dialog.
  CurrentFadeOut().StartLevel = 0x7FFFFFFF;
  CurrentFadeOut().EndLevel = 0;
  CurrentFadeIn().StartLevel = 0;
  CurrentFadeIn().EndLevel = 0x7FFFFFFF;
  const bool asymmetric =
      in_ != nullptr ? (in_->ple_Flags & kObjCrossfadeAsymmetric) != 0 : (Defaults().flags & 1u) != 0;
  ::CheckDlgButton(d, kAsymmetric, asymmetric ? BST_CHECKED : BST_UNCHECKED);
  // The range has to come before ShowSides sets the positions: a new trackbar ends at 100 and
  // would cut off anything beyond it, which is every negative shape.
  for (int id : {kInFader, kOutFader}) ::SendDlgItemMessage(d, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, kFaderRange));
  ShowSides();
  ShowOffsets();
  UpdateNavigationButtons();
  return TRUE;
}

// Length fields are applied when they lose the focus, since a half-typed time would change the
// objects wrongly. Shape and offset fields take effect on each change. Everything after them
// reacts to button clicks only.
BOOL CCrossFadeOneTrack::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (IsLengthField(id)) {
    // Remembers which field was typed in, because Finish, OnOK and SetDefaults may have to read it
    // before it loses the focus.
    if (code == EN_CHANGE && !filling_) {
      edited_ = true;
      editedField_ = id;
    } else if (code == EN_KILLFOCUS && edited_) {
      ReadLengthField(id);
    }
    return TRUE;
  }
  if (id == kInEdit || id == kOutEdit) {
    if (code == EN_CHANGE) ShapeEdited(id);
    return TRUE;
  }
  if (id == kInOffset || id == kOutOffset) {
    if (code == EN_CHANGE) OffsetEdited(id);
    return TRUE;
  }
  if (code != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  const auto steps = Settings().ObjectMoveTimeInSamples;
  // "-" and "+" use the step width chosen in the settings, with its index held to the ten entries
  // 0 to 9; "--" and "++" use entry 1.
  const int64_t width1 = steps[std::clamp(SelectedObjectStepWidth(), 0, 9)], width2 = steps[1];
  switch (id) {
    case kLenMinus2: StepLength(-width2); return TRUE;
    case kLenMinus1: StepLength(-width1); return TRUE;
    case kLenPlus1: StepLength(width1); return TRUE;
    case kLenPlus2: StepLength(width2); return TRUE;
    case kSteps: (void)EditMoveSteps(project_); return TRUE;
    case kShiftMinus2: MoveBy(-width2); return TRUE;
    case kShiftMinus1: MoveBy(-width1); return TRUE;
    case kShiftPlus1: MoveBy(width1); return TRUE;
    case kShiftPlus2: MoveBy(width2); return TRUE;
    case kFieldLength: GetFieldLength(); return TRUE;
    case kInCosine: case kOutCosine: {
      FadeShapeSettings& side = id == kInCosine ? CurrentFadeIn() : CurrentFadeOut();
      if (::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED) side.Flags |= kFadeSideCosine;
      else side.Flags &= ~kFadeSideCosine;
      ApplyShapes();
      return TRUE;
    }
    case kAsymmetric: AsymmetricClicked(); return TRUE;
    case kOffsetsInside: case kOffsetsSymmetric: case kOffsetsOutside: {
      // The offsets in percent: 0 for inside the object borders, 50 for symmetric, 100 for
      // outside.
      const double v = id == kOffsetsInside ? 0.0 : id == kOffsetsSymmetric ? 50.0 : 100.0;
      char text[32];
      std::snprintf(text, sizeof text, "%.4f", v);
      // Each field takes its value through its own change handling.
      ::SetDlgItemText(GetSafeHwnd(), kInOffset, text);
      ::SetDlgItemText(GetSafeHwnd(), kOutOffset, text);
      return TRUE;
    }
    case kGetDefaults: GetDefaults(); return TRUE;
    case kSetDefaults: SetDefaults(); return TRUE;
    case kCrossFadeOff: CrossFadeOff(); return TRUE;
    case kPlayStop: MySpace(project_); return TRUE;
    // The number tells RunCrossFadeEditor which way to go on: 1 for the previous crossfade, 2 for
    // the next.
    case kNext: Finish(2); return TRUE;
    case kPrevious: Finish(1); return TRUE;
    default: break;
  }
  // Any other button is looked up among the presets, and what is not found there, such as OK and
  // Cancel, goes to the base class.
  for (const Preset& p : kPresets) {
    if (p.button == id) {
      ShapePreset(id);
      return TRUE;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

// Closes with IDOK, so the present crossfade is kept before the loop in RunCrossFadeEditor moves
// on to its neighbour.
void CCrossFadeOneTrack::Finish(int withResult) {
  if (edited_ && editedField_ != 0) ReadLengthField(editedField_);
  SaveWindowPlacement(this, kPlacement);
  result = withResult;
  EndDialog(IDOK);
}

void CCrossFadeOneTrack::OnOK() {
  // Enter can press OK while a length field still has the focus. No EN_KILLFOCUS has arrived then,
  // so the typed text is read here before the dialog ends.
  if (edited_ && editedField_ != 0) ReadLengthField(editedField_);
  SaveWindowPlacement(this, kPlacement);
  (void)ApplyCrossFadeSettings(project_, length, length, true, -1.0, -1.0);
  EndDialog(IDOK);
}

LRESULT CCrossFadeOneTrack::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM && wParam == static_cast<WPARAM>(kPreview) && lParam != 0) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const RECT r{item->rcItem.left + 1, item->rcItem.top + 1, item->rcItem.right - 1, item->rcItem.bottom - 1};
    DrawCrossFadePreview(item->hDC, r);
    return TRUE;
  }
  // lParam holds the trackbar's window handle; it is 0 for a scroll bar of the window itself,
  // which is left to the base class.
  if (msg == WM_VSCROLL && lParam != 0) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    if (id == kInFader || id == kOutFader) {
      Fader(id);
      return 0;
    }
  }
  if (msg == WM_TIMER && wParam == kRedrawTimer) {
    // A window timer repeats until it is killed, so this makes it fire once. timer_ is cleared to
    // match.
    KillTimer(kRedrawTimer);
    timer_ = 0;
    RedrawArrangement(project_);
    return 0;
  }
  if (msg == WM_DESTROY) {
    // A redraw still waiting is dropped; RunCrossFadeEditor redraws the arrangement after the
    // dialog anyway.
    if (timer_ != 0) KillTimer(timer_);
    timer_ = 0;
    const LRESULT r = CBeautyDialog::WindowProc(msg, wParam, lParam);
    // The Escape that closed the dialog stays out of the arrangement: its
    // pending key messages are taken from the queue.
    MSG m;
    // Stops at the first key message that is not Escape, so other keys typed meanwhile stay in the
    // queue.
    while (::PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE) &&
           m.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
      (void)::PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE);
    }
    return r;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// Returns how many crossfades were edited and kept. Each round of the loop handles one crossfade
// with its own undo frame, and a Cancel in a later round leaves the earlier ones in place.
int RunCrossFadeEditor(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  RegisterStandardControls();
  RegisterTemplate();
  // Set by ">>" for the next round's selection alone, and cleared again as soon as
  // SelectCrossFadeFades has used it.
  uint32_t options = 0;
  int kept = 0;
  for (;;) {
    CrossFadeEditUndo undo;
    // Cancel leaves the arrangement as unchanged as it found it.
    const int32_t changes = project->pi_ChangeCount;
    if (!undo.Begin(project)) return kept;
    // Raised only while the dialog runs: the same bit keeps undo steps
    // away, and the frame's own step comes after it.
    std::optional<EditingFlag> editing(std::in_place, project);
    UpdateAllTrackFades(project);
    const FadeWindow range = RangeWindow(project), view = ViewWindow(project);
    const SampleInfo* current = GetTrackByIndex(project, GetCurrentTrack(project));
    PlayListEntry* in = nullptr;
    PlayListEntry* out = nullptr;
    (void)SelectCrossFadeFades(project, &range, &view, current, &in, &out, options);
    options = 0;
    CCrossFadeOneTrack dialog(project, in, out, AfxGetMainWnd());
    dialog.position = in != nullptr ? in->ple_StartZeit : 0;
    dialog.initialFadeIn = in != nullptr ? in->ple_FadeIn : 0;
    // Tested before the dialog opens. On failure the round is undone and the change count
    // restored, so the refusal does not leave the project marked as changed.
    if (!Feasible(project, dialog.position)) {
      editing.reset();
      (void)undo.Cancel();
      project->pi_ChangeCount = changes;
      (void)ShowMessageText(ResString(kMsgNotPossible, "A Cross-fade with the selected objects is not possible.").c_str(),
                            mb::kOk | mb::kIconWarning);
      RedrawArrangement(project);
      return kept;
    }
    const CrossfadePreset& defaults = Defaults();
    if (out != nullptr) {
      CurrentFadeOut().LinLog = out->ple_FadeShape[1];
      CurrentFadeOut().Flags = (out->ple_Flags & kObjCosineFadeOut) != 0 ? kFadeSideCosine : 0u;
      dialog.fadeOutOffsetPercent = out->ple_FadeOutOffset * 100.0;
      dialog.length = dialog.previousLength = out->ple_FadeOut;
    } else {
      CurrentFadeOut().LinLog = defaults.shapeOut;
      CurrentFadeOut().Flags = defaults.outFlags;
      dialog.fadeOutOffsetPercent = defaults.outRatio * 100.0;
    }
    // Comes after the fade-out so that, with both objects present, the fade-in's length is the one
    // shown and edited.
    if (in != nullptr) {
      CurrentFadeIn().LinLog = in->ple_FadeShape[0];
      CurrentFadeIn().Flags = (in->ple_Flags & kObjCosineFadeIn) != 0 ? kFadeSideCosine : 0u;
      dialog.fadeInOffsetPercent = in->ple_FadeInOffset * 100.0;
      dialog.length = dialog.previousLength = in->ple_FadeIn;
    } else {
      CurrentFadeIn().LinLog = defaults.shapeIn;
      CurrentFadeIn().Flags = defaults.inFlags;
      dialog.fadeInOffsetPercent = defaults.inRatio * 100.0;
      // With neither fade there is no object to take a length from, so the default is offered for
      // "Set" to store.
      if (out == nullptr) dialog.length = dialog.previousLength = DefaultLength(project);
    }
    RedrawArrangement(project);
    // The undo frame's end may rebuild the object lists: the pair is found
    // again by its ids afterwards.
    const auto inId = in != nullptr ? in->ple_Id : 0, outId = out != nullptr ? out->ple_Id : 0;
    INT_PTR answer = IDCANCEL;
    // Set as late as possible and cleared right after DoModal, because the dialog object dies at
    // the end of this round.
    g_current = &dialog;
    {
      ModalGuard guard(-1);
      answer = dialog.DoModal();
    }
    g_current = nullptr;
    editing.reset();
    if (answer == IDOK) {
      // The count goes up for every dialog closed with IDOK, while kept rises only when the undo
      // frame reports that it was kept.
      EndFadeSelection(project);
      ++project->pi_ChangeCount;
      if (undo.Keep()) ++kept;
    } else {
      (void)undo.Cancel();
      project->pi_ChangeCount = changes;
    }
    RedrawArrangement(project);
    if (answer != IDOK || dialog.result == 0) return kept;
    in = in != nullptr ? FindObject(project, inId) : nullptr;
    out = out != nullptr ? FindObject(project, outId) : nullptr;
    // On with the neighbouring crossfade.
    PlayListEntry* a = nullptr;
    PlayListEntry* b = nullptr;
    // With objects A, B, C and D on a track and the crossfade between B and C open, going back
    // selects B and A, and going on selects C and D.
    if (dialog.result == 1) {
      if (out != nullptr) {
        a = out;
        b = NeighbourObject(out, false);
      } else if (in != nullptr) {
        a = NeighbourObject(in, false);
      }
    } else {
      if (in != nullptr) {
        a = in;
        b = NeighbourObject(in, true);
        // The fade-in object is the last on its track and has no crossfade after it, so the next
        // round is told to prefer the fade-out side.
        if (b == nullptr) options |= kFadeOutSideFirst;
      } else if (out != nullptr) {
        a = NeighbourObject(out, true);
      }
    }
    // There is nothing further to edit in this direction, so the editor ends with what has been
    // kept so far.
    if (a == nullptr && b == nullptr) return kept;
    RangeInfo& r = project->pi_RangeInfo;
    // Collapses the marked range to its left end, so that the old range does not decide the next
    // choice through RangeWindow.
    r.ri_Right = r.ri_Left;
    // The old selection is cleared on all tracks, so that only the chosen pair, or the single
    // object at the end of a track, leads the next round.
    ForEachObject(project, [](SampleInfo*, PlayListEntry* o) { o->ple_Flags &= ~kObjectSelected; });
    for (PlayListEntry* o : {a, b}) {
      if (o != nullptr) o->ple_Flags |= kObjectSelected;
    }
    RedrawArrangement(project);
  }
}

}  // namespace rx
