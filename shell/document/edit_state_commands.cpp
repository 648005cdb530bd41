#include "shell/document/edit_state_commands.h"

#include <algorithm>
#include <limits>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/systembase.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/range_commands.h"
#include "engine/mixing/mix_job.h"
#include "engine/project/view_snap.h"
#include "engine/services/cd_markers.h"
#include "engine/services/strings.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/document/vel4_doc.h"
#include "shell/services/frame_palette.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "shell/view/object_handles.h"

namespace rx {

namespace {

constexpr uint32_t kCmdColourFirst = 33110, kCmdColourLast = 33129, kCmdColourTarget = 33131;
constexpr uint32_t kCmdSnapOff = 32944, kCmdSnapCheck = 32945, kCmdSnapOn = 33047, kCmdSnapToggle = 33048;
constexpr uint32_t kCmdSnapObjects = 33978, kCmdSnapRangeGrid = 33979, kCmdSnapBeats = 33980, kCmdSnapFrames = 33981;
constexpr uint32_t kCmdVerticalLock = 32881;
constexpr int kSnapRangeGrid = 2;
constexpr uint32_t kCmdCrossfadeOn = 33049, kCmdCrossfadeToggle = 33050, kCmdCrossfadeOff = 33051;
constexpr uint32_t kCmdCdLayout = 33583, kCmdDeselectAll = 33926;
constexpr uint32_t kCmdLeftOnly = 33834, kCmdRightOnly = 33835;
constexpr uint32_t kPiLeftOnly = kPi2OnlyLeft, kPiRightOnly = kPi2OnlyRight;  // pi_Flags2, as the mix reads them
constexpr int kSnapBeats = 3;
// The selection styles in menu order: 33346 chooses 0, 33348 1, 33347 2, 33349 3, 33350 4.
constexpr uint32_t kCmdSelectionStyleFirst = 33346, kCmdSelectionStyleLast = 33350;
constexpr int kSelectionStyleOfCommand[] = {0, 2, 1, 3, 4};
// The mix option switches, bits 0x1, 0x2, 0x4 of the mixer option word.
constexpr uint32_t kCmdMixOptionFirst = 39888, kCmdMixOptionLast = 39890;
constexpr ArrStepText kColourStep{516, "object-colour"};

bool g_colourKeysForeground = false;

uint32_t MixOptionBit(uint32_t id) { return 1u << (id - kCmdMixOptionFirst); }

bool IsVirtual(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool IsPlainVirtual(const ProjektInfo* p) { return IsVirtual(p) && (p->pi_Flags & kPiWaveView) == 0; }
bool SnapOn(const ProjektInfo* p) { return p != nullptr && (p->pi_SnapFlags & kSnapOn) != 0; }

// Colour n of the display palette for the selected objects, one undo step;
// nothing selected changes nothing and takes no step.
int ColourSelectedObjects(ProjektInfo* p, int n) {
  if (!IsVirtual(p) || CountSelectedObjects(p, 0, 0) == 0) return 0;
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  const bool foreground = g_colourKeysForeground;
  ApplyObjectOperationAllTracks(p, FramePaletteColour(n), 0,
                                foreground ? objop::kForegroundColour : objop::kBackgroundColour);
  if (ObjectOperationFailed()) {
    step.Fail(kObjectsTroubleText);
    RedrawArrangement(p);
    return 0;
  }
  ++p->pi_ChangeCount;
  RedrawArrangement(p);
  const bool recorded = step.Commit(kColourStep);
  NotifyObjectChanged(p, nullptr, 15);
  return recorded ? 1 : 0;
}

bool FirstTrackStereo(const ProjektInfo* p) {
  const SampleInfo* s = p != nullptr ? ListFirstAs<SampleInfo>(&p->pi_Samples) : nullptr;
  return s != nullptr && s->si_Channels == 2;
}

// Whether one channel alone can be chosen for processing: a stereo wave
// project, any arrangement (its objects may be stereo), or the wave view
// of a stereo wave project.
bool IsStereoProcessable(const ProjektInfo* p) {
  if (p == nullptr) return false;
  if (p->pi_Kind == kProjektWave) return FirstTrackStereo(p);
  if (IsPlainVirtual(p)) return true;
  return IsVirtual(p) && FirstTrackStereo(p->pi_LinkedWaveProjekt);
}

// Only the left (or right) channel is processed, or both again. Switching
// the choice off in an arrangement also clears it in every open wave
// project, which the arrangement's objects are processed in.
void ToggleChannelChoice(ProjektInfo* p, uint32_t bit, uint32_t other) {
  p->pi_Flags2 ^= bit;
  p->pi_Flags2 &= ~other;
  if ((p->pi_Flags2 & bit) == 0 && IsPlainVirtual(p) && SysBase != nullptr) {
    for (ProjektInfo* w = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); w; w = ListNextAs(w)) {
      w->pi_Flags2 &= ~(kPiLeftOnly | kPiRightOnly);
    }
  }
  RedrawArrangement(p);
}

void SetSnap(ProjektInfo* p, bool on, int kind) {
  if (on) {
    p->pi_SnapFlags |= kSnapOn;
  } else {
    p->pi_SnapFlags &= ~kSnapOn;
  }
  if (kind > 0) p->pi_SnapMode = kind;
  RedrawArrangement(p);
}

// The grid becomes the marked range's length, its lines starting where
// the range does; without a range the user is told and nothing changes.
int SnapToRangeLength(ProjektInfo* p) {
  const int64_t left = std::min(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right);
  const int64_t length = std::max(p->pi_RangeInfo.ri_Left, p->pi_RangeInfo.ri_Right) - left;
  if (length <= 0) {
    ShowNeedsRangeMessage();
    return 0;
  }
  p->pi_GridLength = static_cast<double>(length);
  p->pi_GridOrigin = left % length;
  SetSnap(p, true, kSnapRangeGrid);
  return 1;
}

// Every arrangement window shows its selected objects in the new style.
void RepaintArrangementWindows() {
  if (SysBase == nullptr) return;
  for (ProjektInfo* v = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); v; v = ListNextAs(v)) {
    (void)RefreshProjectWindow(v, 1);
  }
}

}  // namespace

bool ObjectColourKeysSetForeground() { return g_colourKeysForeground; }
void SetObjectColourKeysSetForeground(bool on) { g_colourKeysForeground = on; }

// The pane count and the disc shown come from their windows; the snap
// grid from the snap kinds.
bool IsCheckOnlyCommand(uint32_t id) { return id == kCmdSnapCheck || (id >= 32787 && id <= 32789) || id == 39809; }

bool IsEditStateCommand(uint32_t id) {
  return (id >= kCmdColourFirst && id <= kCmdColourLast) || id == kCmdColourTarget || id == kCmdSnapOff ||
         id == kCmdSnapCheck || id == kCmdSnapOn || id == kCmdSnapToggle || id == kCmdSnapObjects ||
         id == kCmdSnapRangeGrid || id == kCmdSnapBeats || id == kCmdSnapFrames || id == kCmdVerticalLock ||
         (id >= kCmdCrossfadeOn && id <= kCmdCrossfadeOff) ||
         id == kCmdCdLayout || id == kCmdDeselectAll || id == kCmdLeftOnly || id == kCmdRightOnly ||
         (id >= kCmdSelectionStyleFirst && id <= kCmdSelectionStyleLast) || (id >= kCmdMixOptionFirst && id <= kCmdMixOptionLast);
}

bool EditStateCommandRule(ProjektInfo* p, uint32_t id, CCmdUI* ui, bool virtualWithOption) {
  auto check = [ui](bool on) {
    if (ui != nullptr) ui->SetCheck(on ? 1 : 0);
  };
  const int kind = p != nullptr ? p->pi_SnapMode : 0;
  const bool crossfade = GetProjectSettings().autoCrossfade;
  if (id >= kCmdSelectionStyleFirst && id <= kCmdSelectionStyleLast) {
    check(GetObjectSelectionStyle() == kSelectionStyleOfCommand[id - kCmdSelectionStyleFirst]);
    return true;
  }
  if (id >= kCmdMixOptionFirst && id <= kCmdMixOptionLast) {
    // The first switch shows its bit the other way round.
    const bool set = (MixEnv().mixerOptions.load() & MixOptionBit(id)) != 0;
    check(id == kCmdMixOptionFirst ? !set : set);
    return true;
  }
  switch (id) {
    case kCmdColourTarget: check(g_colourKeysForeground); return true;
    case kCmdSnapOff: check(!SnapOn(p)); return true;
    case kCmdSnapCheck: case kCmdSnapOn: case kCmdSnapToggle: check(SnapOn(p)); return true;
    case kCmdSnapObjects: check(kind == kSnapObjectEdges); return true;
    case kCmdSnapRangeGrid: check(kind == kSnapRangeGrid); return true;
    case kCmdVerticalLock: check(p != nullptr && p->pi_FullHeight != 0); return true;
    case kCmdSnapBeats: check(kind == 3 || kind == 4); return true;
    case kCmdSnapFrames: check(kind == kSnapFrames); return true;
    case kCmdCrossfadeOn: case kCmdCrossfadeToggle: check(crossfade); return IsVirtual(p);
    case kCmdCrossfadeOff: check(!crossfade); return IsVirtual(p);
    case kCmdCdLayout:
      check(p != nullptr && (p->pi_Flags & kPiCdLayout) != 0);
      return p != nullptr && virtualWithOption;
    case kCmdDeselectAll: return IsPlainVirtual(p) && CountSelectedObjects(p, 0, 0) > 0;
    case kCmdLeftOnly: case kCmdRightOnly:
      check(p != nullptr && (p->pi_Flags2 & (id == kCmdLeftOnly ? kPiLeftOnly : kPiRightOnly)) != 0);
      return IsStereoProcessable(p);
    default: return true;
  }
}

int RunEditStateCommand(ProjektInfo* p, uint32_t id) {
  if (p == nullptr) return 0;
  if (id >= kCmdColourFirst && id <= kCmdColourLast) return ColourSelectedObjects(p, static_cast<int>(id - kCmdColourFirst));
  if (id >= kCmdSelectionStyleFirst && id <= kCmdSelectionStyleLast) {
    SetObjectSelectionStyle(kSelectionStyleOfCommand[id - kCmdSelectionStyleFirst]);
    RepaintArrangementWindows();
    return 1;
  }
  if (id >= kCmdMixOptionFirst && id <= kCmdMixOptionLast) {
    MixEnv().mixerOptions.fetch_xor(MixOptionBit(id));
    return 1;
  }
  switch (id) {
    case kCmdColourTarget: g_colourKeysForeground = !g_colourKeysForeground; return 1;
    case kCmdSnapOff: SetSnap(p, false, 0); return 1;
    case kCmdSnapOn: SetSnap(p, true, 0); return 1;
    case kCmdSnapToggle: SetSnap(p, !SnapOn(p), 0); return 1;
    case kCmdSnapObjects: SetSnap(p, true, kSnapObjectEdges); return 1;
    case kCmdSnapRangeGrid: return SnapToRangeLength(p);
    // Ranges then keep the whole value span: only their time is marked.
    case kCmdVerticalLock:
      p->pi_FullHeight = p->pi_FullHeight != 0 ? 0 : 1;
      RedrawArrangement(p);
      return 1;
    // The grid is one beat (a tempo below 1 counts as 120 BPM, as when it
    // snaps); the snap itself works the beat out afresh from rate and tempo.
    case kCmdSnapBeats:
      p->pi_GridLength = p->pi_Rate * 60.0 / (p->pi_Tempo < 1.0 ? 120.0 : p->pi_Tempo);
      SetSnap(p, true, kSnapBeats);
      return 1;
    case kCmdSnapFrames: SetSnap(p, true, kSnapFrames); return 1;
    case kCmdCrossfadeOn: case kCmdCrossfadeToggle: case kCmdCrossfadeOff: {
      bool& on = GetProjectSettings().autoCrossfade;
      on = id == kCmdCrossfadeOn || (id == kCmdCrossfadeToggle && !on);
      return 1;
    }
    case kCmdCdLayout:
      p->pi_Flags ^= kPiCdLayout;
      ++p->pi_ChangeCount;
      RedrawArrangement(p);
      return 1;
    case kCmdDeselectAll:
      (void)DeselectObjectsAllTracks(p, 0, std::numeric_limits<int64_t>::max(), 1);
      SyncObjectSelectionMarks(p);
      RedrawArrangement(p);
      return 1;
    case kCmdLeftOnly: case kCmdRightOnly:
      if (!IsStereoProcessable(p)) return 0;
      if (id == kCmdLeftOnly) {
        ToggleChannelChoice(p, kPiLeftOnly, kPiRightOnly);
      } else {
        ToggleChannelChoice(p, kPiRightOnly, kPiLeftOnly);
      }
      return 1;
    default: return 0;  // a check mark only
  }
}

}  // namespace rx
