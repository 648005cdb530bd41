/*
 * Runs the comb filter bank over the marked range of a wave project or of a file's view, with
 * settings taken from a modal dialog. OpenCombFilterBankDialog checks the project, shows CDSP7 and
 * after OK passes a wave to the bank's own command and a view to RunBankOverView. The dialog edits
 * the shared block of GetCombBankSettings in place while the user types, and a cancelled dialog
 * puts back the copy taken before it opened. Validate stands before both Preview and OK, because
 * the live edits also take over values the bank cannot use.
 */
#include "effectui/dialogs/comb_bank_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effectui/dialogs/view_span.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/range_backup.h"
#include "engine/edit/arr_hooks.h"
#include "engine/periphery/waveview.h"
#include "engine/edit/fx_preview.h"
#include "engine/services/project_checks.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "guikit/controls/dialog_colours.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"

using rx::ProjektInfo;
namespace df = dialog_fields;

namespace {

// Validate's upper limit for the base length. A larger limit must still fit the setting's int16_t,
// which ends at 32767.
constexpr int kLongestBase = 16000;
constexpr rx::ArrStepText kStepCombBank{1562, "Comb filter bank"};
constexpr const char* kBankFailedText = "The filter bank could not run. The project was left as it was.";
// Raised by the first opening in this run of the program, which starts from default settings;
// later openings go on with what the settings hold.
bool g_opened = false;

// A view of one file: its marked range is rendered into a wave of its own
// (the file it shows keeps its samples, as do the older states of the
// history) and filtered there, inside the view's undo step. The render
// starts as many frames before the range as the longest filter delays, so
// that the filters hear what precedes the range as they do in a wave
// project; those frames are copied unchanged.
int RunBankOverView(ProjektInfo* view) {
  CombBankSettings s = GetCombBankSettings();
  rx::comb::CombBankDesign design;
  std::string why;
  // The design is made here for its filter lengths and to refuse unusable settings before an undo
  // step is open. The bank itself gets the settings, not this design.
  if (!rx::comb::DesignCombBank(s, &design, &why)) {
    (void)rx::ShowMessageText(why.c_str(), 0);
    return 0;
  }
  // The ends may be stored in either order, so they are sorted first; a range that starts before
  // the project is cut at 0.
  int64_t left = std::min(view->pi_RangeInfo.ri_Left, view->pi_RangeInfo.ri_Right);
  const int64_t right = std::max(view->pi_RangeInfo.ri_Left, view->pi_RangeInfo.ri_Right);
  left = std::max<int64_t>(0, left);
  // Near the start there are fewer frames to hear than the filter delays. With a longest delay of
  // 1200, a range from 48000 is rendered from 46800, but one from 500 only from 0.
  const int64_t preRoll = std::min<int64_t>(left, design.lengths[rx::comb::kCombFilters - 1]);
  rx::ArrangementEditStep step;
  // Once the step has begun, every way out goes through Fail or Commit, so that no half-made edit
  // stays open.
  if (!step.Begin(view)) return 0;
  rx::periphery::RenderedRange r;
  constexpr uint32_t kOwnRender = rx::periphery::kRenderWriteProtected | rx::periphery::kRenderAlways;
  // A render no longer than the lead-in holds no frame of the range itself and counts as failed.
  if (!rx::periphery::RenderRangeToNewWave(view, kOwnRender, &r, left - preRoll, right) || r.source == nullptr ||
      r.end - r.start <= preRoll) {
    step.Fail(nullptr);
    return 0;
  }
  // The channel loop runs only while this flag is up, so it is raised before the loop and again
  // after it.
  rx::ProcessRunFlag.store(1);
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&r.source->pi_Samples); t; t = rx::ListNextAs(t)) {
    const int channels = t->si_Channels == 2 ? 2 : 1;
    for (int c = 0; c < channels && rx::ProcessRunFlag.load(); ++c) {
      // Positions count inside the render: r.start + preRoll is the first frame of the marked
      // range. Each channel is filtered by its own call.
      if (!rx::comb::RunCombFilterBank(t, r.start + preRoll, r.end, c, channels, s)) {
        step.Fail(kBankFailedText);
        return 0;
      }
    }
  }
  rx::ProcessRunFlag.store(1);
  // A play beside the edit streams the render from its file.
  if (!rx::WriteProjektPages(r.source)) {
    step.Fail(kBankFailedText);
    return 0;
  }
  ++view->pi_ChangeCount;
  rx::RedrawArrangement(view);
  return step.Commit(kStepCombBank) ? 1 : 0;
}

// The dialog is built in memory. The ranges named in the labels are the ones Validate enforces, so
// both have to change together. The three radio buttons need consecutive ids, since the kind is
// worked out from their distance to kComb.
rx::ui::dlg::DialogTemplate CombBankTemplate() {
  using namespace resample_dialog;
  using I = CDSP7;
  rx::ui::dlg::DialogTemplate t = Frame("Comb Filter Bank", 236, 134);
  t.items = {
      Radio(I::kComb, "Comb filters", 14, 16, 100, true),
      Radio(I::kAllPass, "All-pass filters", 14, 30, 100, false),
      Radio(I::kNoFilter, "No filtering (dry)", 14, 44, 100, false),
      Label(1000, "Base length (samples, 1..16000)", 14, 72, 110), EditBox(I::kBaseLength, 128, 72, 36),
      Label(1001, "Feedback coefficient (-1..1)", 14, 88, 110), EditBox(I::kCoefficient, 128, 88, 36),
      Label(1002, "Filters from (0..11)", 14, 104, 110), EditBox(I::kFirst, 128, 104, 36),
      Label(1003, "Filters to (1..12, exclusive)", 14, 118, 110), EditBox(I::kLast, 128, 118, 36),
      PushButton(I::kPreview, "&Preview", 176, 8, 54), DefaultButton(IDOK, "&OK", 176, 26, 54),
      PushButton(IDCANCEL, "&Cancel", 176, 42, 54),
      // Last, so that the frames stay behind what they surround.
      Item("Button", 1004, "Filter kind", 6, 4, 164, 54, BS_GROUPBOX),
      Item("Button", 1005, "Bank", 6, 60, 164, 72, BS_GROUPBOX),
  };
  return t;
}

// Takes a text that is one finite number, with spaces around it at most, and leaves *value alone
// otherwise. " 0.5 " gives 0.5; "0.5x" and an empty text answer false.
bool Number(const std::string& text, double* value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  // strtod also reads "inf" and "nan", and turns "1e999" into infinity; none of them may reach the
  // filters.
  if (*end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

}  // namespace

// The project is kept as a bare pointer and has to outlive the dialog, because Preview reads it.
CDSP7::CDSP7(ProjektInfo* project) : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT), project_(project) {
  InitModalIndirect(CombBankTemplate(), nullptr);
}

BOOL CDSP7::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  if (!g_opened) {
    GetCombBankSettings() = CombBankSettings{};
    g_opened = true;
  }
  // The kind goes back to comb filters at each opening, whereas the other values carry over from
  // the last one.
  GetCombBankSettings().kind = 1;
  ShowValues();
  // Raised after the fields are filled; until then OnCommand leaves every notice to the base
  // class.
  initialised_ = true;
  CenterWindow();
  return TRUE;
}

// Setting an edit's text sends EN_CHANGE at once. While showing_ is up OnCommand drops these
// echoes, which would otherwise write the coefficient back rounded to the six decimals of "%f".
void CDSP7::ShowValues() {
  HWND d = GetSafeHwnd();
  const CombBankSettings& s = GetCombBankSettings();
  showing_ = true;
  // Kinds 1 to 3 map to consecutive buttons, so kind 2 checks 376 + 1 = 377, kAllPass. A kind
  // outside that range shows the first button.
  CheckRadioButton(d, kComb, kNoFilter, kComb + (s.kind >= 1 && s.kind <= 3 ? s.kind - 1 : 0));
  df::SetEdit(d, kCoefficient, "%f", s.coefficient);
  df::SetEditInteger(d, kBaseLength, s.baseLength);
  df::SetEditInteger(d, kFirst, s.first);
  df::SetEditInteger(d, kLast, s.last);
  showing_ = false;
}

// Called at each keystroke. A text that is no number yet, such as the "-" on the way to "-0.5",
// leaves the last good value in place.
void CDSP7::FieldChanged(int id) {
  CombBankSettings& s = GetCombBankSettings();
  const std::string text = df::EditText(GetSafeHwnd(), id, kFieldChars);
  long v = 0;
  double q = 0;
  switch (id) {
    case kBaseLength:
      // Held only while it fits the setting's 16 bits; OK says what is wrong.
      if (df::WholeNumber(text, &v) && v >= -32768 && v <= 32767) s.baseLength = static_cast<int16_t>(v);
      break;
    case kCoefficient:
      if (Number(text, &q)) s.coefficient = static_cast<float>(q);
      break;
    case kFirst:
      // These bounds are wide on purpose of live typing; the real limits of 0 to 11 and 1 to 12
      // are applied by Validate.
      if (df::WholeNumber(text, &v) && v >= -1000 && v <= 1000) s.first = static_cast<int32_t>(v);
      break;
    case kLast:
      if (df::WholeNumber(text, &v) && v >= -1000 && v <= 1000) s.last = static_cast<int32_t>(v);
      break;
    default:
      break;
  }
}

// Reads the fields afresh instead of trusting the settings, which may still hold an older value
// where FieldChanged skipped a text. The settings are written after all checks have passed, so a
// refusal leaves them as they were.
bool CDSP7::Validate() {
  HWND d = GetSafeHwnd();
  // Selects the whole text of the field at fault, ready to be typed over, and answers false so
  // that a check can return its result directly.
  auto refuse = [d](int id, const char* text) {
    (void)rx::ShowMessageText(text, 0);
    if (HWND edit = ::GetDlgItem(d, id)) {
      ::SetFocus(edit);
      ::SendMessage(edit, EM_SETSEL, 0, -1);
    }
    return false;
  };
  long base = 0, first = 0, last = 0;
  double q = 0;
  if (!df::WholeNumber(df::EditText(d, kBaseLength, kFieldChars), &base) || base < 1 || base > kLongestBase)
    return refuse(kBaseLength, "The base length of the filter bank must be a whole number of samples between 1 and 16000.");
  if (!Number(df::EditText(d, kCoefficient, kFieldChars), &q) || q < -1.0 || q > 1.0)
    return refuse(kCoefficient, "The feedback coefficient of the filter bank must be a number between -1 and 1.");
  if (!df::WholeNumber(df::EditText(d, kFirst, kFieldChars), &first) || first < 0 || first > 11)
    return refuse(kFirst, "The first filter of the bank must be a whole number between 0 and 11.");
  if (!df::WholeNumber(df::EditText(d, kLast, kFieldChars), &last) || last < 1 || last > 12)
    return refuse(kLast, "The last filter of the bank must be a whole number between 1 and 12.");
  // The end is exclusive: 3 and 7 run filters 3 to 6, while 5 and 5 would run none.
  if (last <= first) return refuse(kLast, "The last filter of the bank must lie above the first.");
  CombBankSettings& s = GetCombBankSettings();
  s.baseLength = static_cast<int16_t>(base);
  s.coefficient = static_cast<float>(q);
  s.first = static_cast<int32_t>(first);
  s.last = static_cast<int32_t>(last);
  return true;
}

// The button works as a switch: pressed while the preview plays, it stops it and starts no new
// one.
void CDSP7::Preview() {
  if (project_ == nullptr || !Validate()) return;
  // A view plays the wave under its range through the bank.
  const int started = PreviewOnWave(project_, [this](ProjektInfo* wave) {
    if (!rx::StopPreviewIfPlaying(wave, rx::comb::kCombPreviewKind)) {
      // The press stopped a preview that played.
      StopPreview();
      return 0;
    }
    // previewing_ stays set when a play ends by itself, so the filters of that play are released
    // here before new ones are made.
    StopPreview();
    if (!rx::comb::BeginCombBankPreview()) {
      (void)rx::ShowMessageText("The filter bank's preview could not be prepared.", 0);
      return 0;
    }
    // The fill writes the wave's own channels.
    const rx::SampleInfo* first = rx::ListFirstAs<rx::SampleInfo>(&wave->pi_Samples);
    const int channels = first != nullptr && first->si_Channels == 2 ? 2 : 1;
    return rx::StartPreviewPlay(wave, this, rx::comb::kCombPreviewKind, channels);
  });
  // Zero stands for a start that failed as well as for a press that stopped the play; either way
  // the filters are given up.
  previewing_ = started != 0;
  if (previewing_) ++previews_;
  else rx::comb::EndCombBankPreview();
}

void CDSP7::StopPreview() {
  if (!previewing_) return;
  // The playback thread stops calling the fill before its filters go.
  (void)rx::StopForEffectPreview();
  rx::comb::EndCombBankPreview();
  previewing_ = false;
}

LRESULT CDSP7::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The dialog's colouring sees each message first, and a nonzero answer from it ends the
  // handling.
  if (LRESULT face = 0; rx::PlainDialogFace(GetSafeHwnd(), msg, wParam, lParam, {}, face)) return face;
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

BOOL CDSP7::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!initialised_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  if (code == EN_CHANGE) {
    if (!showing_) FieldChanged(id);
    return TRUE;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kComb: case kAllPass: case kNoFilter:
      // The ids are consecutive, so kAllPass gives 377 - 376 + 1 = 2.
      GetCombBankSettings().kind = static_cast<int16_t>(id - kComb + 1);
      CheckRadioButton(GetSafeHwnd(), kComb, kNoFilter, id);
      return TRUE;
    case kPreview:
      Preview();
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

// Validate has already stored the values. The preview ends before the dialog closes, so that the
// run does not start beside it.
void CDSP7::OnOK() {
  if (!Validate()) return;
  StopPreview();
  EndDialog(IDOK);
}

void CDSP7::OnCancel() {
  StopPreview();
  rx::CBeautyDialog::OnCancel();
}

int OpenCombFilterBankDialog(ProjektInfo* project) {
  const bool view = project != nullptr && IsFileView(project);
  if (project == nullptr || (project->pi_Kind != rx::kProjektWave && !view)) {
    (void)rx::ShowMessageText("This operation is only possible with Wave projects!", 0);
    return 0;
  }
  if (view) {
    ProjektInfo* source = FileViewSpan(project);
    if (source == nullptr) {
      rx::ShowNeedsRangeMessage();
      return 0;
    }
    // A view leaves its file's samples alone, so the file is checked for its sample format but,
    // unlike a wave project, not for being writable.
    if (!rx::Require16Bit(source)) return 0;
  } else if (!rx::AskProjektWritable(project, 1, 1) || !rx::Require16Bit(project)) {
    return 0;
  }
  if (project->pi_RangeInfo.ri_Left == project->pi_RangeInfo.ri_Right) {
    rx::ShowNeedsRangeMessage();
    return 0;
  }
  // Copied before the dialog exists, because opening it already resets the kind and typing changes
  // the shared settings.
  const CombBankSettings kept = GetCombBankSettings();
  const bool wasOpened = g_opened;
  CDSP7 dialog(project);
  if (dialog.DoModal() != IDOK) {
    // A cancelled first opening has no earlier values to return to and leaves the defaults.
    GetCombBankSettings() = wasOpened ? kept : CombBankSettings{};
    return 0;
  }
  return view ? RunBankOverView(project) : rx::comb::ApplyCombFilterBank(project);
}
