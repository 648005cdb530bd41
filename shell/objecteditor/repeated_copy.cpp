/*
 * Places a row of evenly spaced copies behind each selected object of an arrangement.
 * CopySelectedObjectsRepeatedly gathers the selection, runs CMultiObject for distance, count and
 * grouping, gathers the selection again and lets CopyObjectRepeatedly work on each source inside
 * one undo step. In the dialog distance, duration and count depend on one another, and an edit of
 * one recomputes another. SnapStepToBeat can turn the whole-sample distance into a fractional one.
 * A refusal before the step begins changes no object; a failed copy goes through step.Fail.
 */
#include "shell/objecteditor/repeated_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/runtime.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/length_limits.h"
#include "engine/playback/object_positions.h"
#include "engine/services/project_engine.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/app.h"

namespace rx {

namespace {

constexpr ArrStepText kStepCopyRepeatedly{507, "Copying objects repeatedly"};
constexpr const char* kTooFarText =
    "The copies would reach beyond the longest possible arrangement. Choose a smaller distance or fewer copies.";
// A source whose beats were analysed carries a tempo of its own.
constexpr int32_t kAnalysedBeats = 3;

constexpr std::initializer_list<TimeFieldGroup::Field> kDifferenceFields = {
    {kMultiDifferenceSamples, TimeUnitField::kSamples},
    {kMultiDifferenceMs, TimeUnitField::kMilliseconds},
    {kMultiDifferenceSmpte, TimeUnitField::kTimeCode},
    {kMultiDifferenceBars, TimeUnitField::kBarsBeats}};
constexpr std::initializer_list<TimeFieldGroup::Field> kDurationFields = {
    {kMultiDurationSamples, TimeUnitField::kSamples},
    {kMultiDurationMs, TimeUnitField::kMilliseconds},
    {kMultiDurationSmpte, TimeUnitField::kTimeCode},
    {kMultiDurationBars, TimeUnitField::kBarsBeats}};

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Objects multiple Copy", 252, 142);
  Group(t, 1310, "Time difference", 4, 4, 244, 40);
  AddTimeFieldRow(t, kDifferenceFields, 1300, 8, 14);
  Group(t, 1311, "Duration", 4, 48, 244, 40);
  AddTimeFieldRow(t, kDurationFields, 1320, 8, 58);
  Static(t, 1312, "Number of copies:", 8, 96, 70);
  Edit(t, kMultiCount, 80, 94, 40);
  Check(t, kMultiGroupCheck, "Group new objects", 130, 95, 110);
  OkCancel(t, 122);
  Register(kMultiObjectDialog, std::move(t));
}

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }
bool Selected(const PlayListEntry* o) { return (o->ple_Flags & kObjFlagSelected) != 0; }

// The next object is read from the current one after the callback returns, so the callback may
// change an object but not unlink or free it.
template <typename F>
void ForEachObject(ProjektInfo* p, F&& f) {
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr; o = ListNextAs(o)) {
      if (o->ple_Kind == kEntryObject) f(t, o);
    }
  }
}

// A source's own tempo counts only with at least three beats and a value above 1. Without a
// project the result is 0.0, which SnapStepToBeat takes as having no grid.
double TempoOf(const ProjektInfo* project, const PlayListEntry* object) {
  const ProjektInfo* source = object != nullptr ? object->ple_PI : nullptr;
  if (source != nullptr && source->pi_BeatCount >= kAnalysedBeats && source->pi_Tempo > 1.0) return source->pi_Tempo;
  return project != nullptr ? project->pi_Tempo : 0.0;
}

}  // namespace

int& RepeatedCopyCount() {
  static int count = 10;
  return count;
}

double SnapStepToBeat(const ProjektInfo* project, const PlayListEntry* object, int64_t step) {
  const double tempo = TempoOf(project, object);
  const int rate = project != nullptr ? project->pi_Rate : 0;
  if (tempo <= 1.0 || rate <= 1) return static_cast<double>(step);
  const double beat = rate * 60.0 / tempo;
  const double perBar = project->pi_TimeSigNum > 0 ? project->pi_TimeSigNum : 4;
  const double snapped = beat * std::round(perBar * static_cast<double>(step) / beat) / perBar;
  return std::fabs(snapped - static_cast<double>(step)) < 1.0 ? snapped : static_cast<double>(step);
}

// The copies go straight into the track's list with no undo handling of their own, so the caller
// has to hold an open step. A count below 1 makes nothing and returns TRUE.
BOOL CopyObjectRepeatedly(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, int64_t difference,
                          int count) {
  if (track == nullptr || object == nullptr) return FALSE;
  const double step = SnapStepToBeat(project, object, difference);
  for (int i = 1; i <= count; ++i) {
    PlayListEntry* c = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    if (c == nullptr) return FALSE;
    if (!CopyObjectProperties(project, c, object, 0x200004)) {
      // This copy is in no list yet, so it has to be freed here.
      FreePlayListEntry(c, 0);
      return FALSE;
    }
    c->ple_SavedGroup = 0;
    c->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
    c->ple_Changed = 1;
    // Each copy from the source, so that the fractions of a beat grid do
    // not add up copy by copy.
    ShiftObject(c, static_cast<int64_t>(static_cast<double>(i) * step));
    // The copy plays the same sample as its source and takes a lock of its own on it, provided the
    // sample belongs to a known project.
    if (c->ple_SI != nullptr && FindProjektOfSample(c->ple_SI) != nullptr) LockSample(c->ple_SI);
    // Inserted only after the shift, because the start time decides the place in the sorted list.
    InsertObjectSorted(c, track);
  }
  return TRUE;
}

// ---- the dialog ---------------------------------------------------------------------------

CMultiObject::CMultiObject(ProjektInfo* project, int64_t difference, int count, bool group, CWnd* parent)
    : CBeautyDialog(kMultiObjectDialog, parent, BDF_PROGRAM_DEFAULT),
      difference_(project, kDifferenceFields, true, 0, kMaxVirtualLength),
      duration_(project, kDurationFields, true, 0, kMaxVirtualLength * int64_t{kMaxRepeatedCopies}),
      count_(std::clamp(count, kMinRepeatedCopies, kMaxRepeatedCopies)),
      group_(group) {
  // The distance is set first, as DurationFromDifference multiplies it by the clamped count_. The
  // duration's upper limit is the longest distance times the largest count, so the field can hold
  // any such product.
  difference_.SetValue(difference);
  DurationFromDifference();
}

void CMultiObject::DurationFromDifference() { duration_.SetValue(difference_.Value() * count_); }

void CMultiObject::ShowCount() {
  // SetDlgItemInt raises EN_CHANGE just as typing does; filling_ keeps OnCommand from taking that
  // for an edit.
  filling_ = true;
  ::SetDlgItemInt(GetSafeHwnd(), kMultiCount, static_cast<UINT>(count_), FALSE);
  filling_ = false;
  countChanged_ = false;
}

// Parsing stops at the first character that is no digit: "12x" gives 12, "0" becomes 1 and an
// empty field keeps the old count. The field is rewritten in each case, but the result is true
// only if the count moved, so "0" typed over 1 recalculates nothing.
bool CMultiObject::ReadCount() {
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), kMultiCount);
  char* end = nullptr;
  const long long typed = std::strtoll(text.c_str(), &end, 10);
  const int before = count_;
  // A text that holds no number keeps the count; a number is held to what
  // the copy can make (no count of 0, which would leave the distance
  // undefined).
  if (end != text.c_str()) {
    count_ = static_cast<int>(std::clamp<long long>(typed, kMinRepeatedCopies, kMaxRepeatedCopies));
  }
  ShowCount();
  return count_ != before;
}

BOOL CMultiObject::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  difference_.Init(d);
  duration_.Init(d);
  ::SendDlgItemMessage(d, kMultiCount, EM_LIMITTEXT, 5, 0);
  ShowCount();
  ::CheckDlgButton(d, kMultiGroupCheck, group_ ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CMultiObject::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (difference_.Has(id)) {
    if (difference_.OnCommand(d, id, code)) {
      DurationFromDifference();
      duration_.Show(d);
    }
    return TRUE;
  }
  if (duration_.Has(id)) {
    if (duration_.OnCommand(d, id, code)) {
      // Whole-number division: a duration of 1000 for 3 copies gives a distance of 333. The
      // duration field keeps the 1000 until the distance or the count changes.
      difference_.SetValue(duration_.Value() / count_);
      difference_.Show(d);
    }
    return TRUE;
  }
  if (id == kMultiCount) {
    if (code == EN_CHANGE && !filling_) countChanged_ = true;
    // Read on leaving the field and not at each keystroke, so the passing 1 of a typed 12 does not
    // alter the duration.
    if (code == EN_KILLFOCUS && countChanged_ && ReadCount()) {
      DurationFromDifference();
      duration_.Show(d);
    }
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CMultiObject::OnOK() {
  HWND d = GetSafeHwnd();
  // Enter in an edited field does not move the focus: that field first.
  if (difference_.TakePending(d)) DurationFromDifference();
  // Divides by the count from before this OK; an edited count is read next and recomputes the
  // duration from the distance found here.
  if (duration_.TakePending(d)) difference_.SetValue(duration_.Value() / count_);
  if (countChanged_ && ReadCount()) DurationFromDifference();
  group_ = ::IsDlgButtonChecked(d, kMultiGroupCheck) == BST_CHECKED;
  EndDialog(IDOK);
}

// ---- the command --------------------------------------------------------------------------

int CopySelectedObjectsRepeatedly(ProjektInfo* p) {
  if (!IsArrangement(p)) return 0;
  // The selected objects in track and list order, and their span over
  // every track; taken again after the dialog, which lets the window run.
  int64_t first = 0, last = 0;
  std::vector<std::pair<SampleInfo*, PlayListEntry*>> sources;
  const auto takeSelection = [&] {
    // Starting from the full length and 0, an empty selection makes last - first zero or negative,
    // and the dialog is then offered a distance of 0.
    first = p->pi_Length;
    last = 0;
    sources.clear();
    ForEachObject(p, [&](SampleInfo* t, PlayListEntry* o) {
      if (!Selected(o)) return;
      first = std::min(first, o->ple_StartZeit);
      last = std::max(last, o->ple_EndZeit);
      sources.emplace_back(t, o);
    });
  };
  takeSelection();
  RegisterStandardControls();
  RegisterTemplate();
  CMultiObject dialog(p, std::max<int64_t>(0, last - first), RepeatedCopyCount(), true, AfxGetMainWnd());
  INT_PTR result = IDCANCEL;
  {
    ModalGuard guard(-1);
    result = dialog.DoModal();
  }
  if (result != IDOK) return 0;
  RepeatedCopyCount() = dialog.Count();
  takeSelection();
  const int64_t difference = dialog.Difference();
  const int count = dialog.Count();
  // The last copy must still lie in an arrangement (64 bits: count x
  // distance passes 32 bits long before that).
  if (!sources.empty() && last + difference * count > kMaxVirtualLength) {
    (void)ShowMessageText(kTooFarText, mb::kOk | mb::kIconWarning);
    return 0;
  }
  // 0 stands for no group. Without the check the sources lose their group too, and a 0 from
  // GetUnusedGroupId means that no number was free.
  const uint16_t group = dialog.Group() ? GetUnusedGroupId() : 0;
  if (dialog.Group() && group == 0) {
    (void)ShowMessageText(kNoGroupNumberText, mb::kOk | mb::kIconWarning);
    return 0;
  }
  ArrangementEditStep step;
  if (!step.Begin(p)) return 0;
  for (auto& [track, object] : sources) {
    object->ple_SavedGroup = object->ple_Group;
    // Set before the copying, since the copies take the group over from their source and are found
    // by it for the new selection.
    object->ple_Group = group;
    object->ple_Changed = 1;
    if (!CopyObjectRepeatedly(p, track, object, difference, count)) {
      // The arrangement goes back whole: copies without an undo step would
      // be left behind by the next Undo.
      (void)step.Fail(kObjectsTroubleText);
      RedrawArrangement(p);
      return 0;
    }
  }
  // The copies with their sources as the new selection, nothing else.
  ForEachObject(p, [&](SampleInfo*, PlayListEntry* o) {
    if (dialog.Group() && o->ple_Group == group) {
      o->ple_Flags |= kObjFlagSelected;
    } else {
      o->ple_Flags &= ~(kObjFlagSelected | kObjFlagSelectionDrawn);
    }
  });
  SyncObjectSelectionMarks(p);
  if (!sources.empty()) {
    const int64_t reach = first + difference * (count + 2);
    if (reach > p->pi_Length) (void)SetProjektLengthAndRedraw(p, std::min(reach, kMaxVirtualLength), 0);
  }
  ++p->pi_ChangeCount;
  RedrawArrangement(p);
  const bool recorded = step.Commit(kStepCopyRepeatedly);
  NotifyObjectChanged(p, nullptr, 15);
  return recorded ? 1 : 0;
}

}  // namespace rx
