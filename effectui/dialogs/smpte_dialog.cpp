/*
 * A modal dialog that edits a copy of the shared generator settings and writes it back at OK
 * alone. Typed texts are turned into values when a field loses the focus, or at OK if that has not
 * happened; the values are then held to their ranges and shown again. The texts last shown are
 * kept, and comparing with them tells a typed field from an untouched one. While it is open the
 * dialog also changes the program's SMPTE display frame rate, which the length texts depend on,
 * and restores it on closing.
 */
#include "effectui/dialogs/smpte_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/generators/smpte_ltc.h"
#include "effectui/dialogs/generator_lengths.h"
#include "effectui/dialogs/generator_template_lines.h"
#include "engine/core/records.h"
#include "engine/playback/play_project.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/dialog_items.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using rx::ProjektInfo;

namespace {

using S = CGeneratorSMPTE;

// The code is not always the frame rate: 31 is 30 drop, 28 is 29.97 and 29 is 29.97 drop.
constexpr struct {
  int id;
  int32_t code;
} kFrameRates[] = {{S::k24, 24}, {S::k25, 25}, {S::k30, 30}, {S::k30Drop, 31}, {S::k2997, 28}, {S::k2997Drop, 29}};
constexpr struct {
  int id;
  int rate;
} kRateButtons[] = {{S::k44100, 44100}, {S::k48000, 48000}, {S::k96000, 96000}};
// In the order of StartField's fields, because one index serves both, and shownStart_ too.
constexpr int kStartIds[4] = {S::kHours, S::kMinutes, S::kSeconds, S::kFrames};
constexpr size_t kTypedChars = 9;

using namespace generator_lines;

rx::ui::dlg::DialogTemplate SmpteTemplate() {
  rx::ui::dlg::DialogTemplate t;
  t.caption = "SMPTE generator";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 300;
  t.cy = 176;
  t.items = {
      Group("Frame rate", 6, 4, 110, 96),
      Radio(S::k24, "24 Frames/s", 14, 18, 96, true),
      Radio(S::k25, "25 Frames/s", 14, 31, 96, false),
      Radio(S::k30, "30 Frames/s ", 14, 44, 96, false),
      Radio(S::k30Drop, "30 Frames/s drop", 14, 57, 96, false),
      Radio(S::k2997, "29.97 Frames/s ", 14, 70, 96, false),
      Radio(S::k2997Drop, "29.97 Frames/s drop", 14, 83, 96, false),
      Group("Start time", 122, 4, 172, 44),
      Label("Hours", 130, 14, 36),
      Label("Minutes", 170, 14, 36),
      Label("Seconds", 210, 14, 36),
      Label("Frames", 250, 14, 36),
      Edit(S::kHours, 130, 28, 32),
      Edit(S::kMinutes, 170, 28, 32),
      Edit(S::kSeconds, 210, 28, 32),
      Edit(S::kFrames, 250, 28, 32),
      Group("Sample rate", 122, 52, 172, 48),
      Radio(S::k44100, "44.1 kHz", 130, 64, 48, true),
      Radio(S::k48000, "48 kHz", 180, 64, 44, false),
      Radio(S::k96000, "96 kHz", 226, 64, 44, false),
      Edit(S::kRate, 130, 80, 60),
      Label("Hz", 194, 80, 20),
      Group("Length", 6, 104, 288, 46),
      Label("Samples", 14, 114, 80),
      Label("Milliseconds", 106, 114, 80),
      Label("SMPTE", 198, 114, 80),
      Edit(S::kLengthSamples, 14, 128, 86),
      Edit(S::kLengthMs, 106, 128, 86),
      Edit(S::kLengthSmpte, 198, 128, 86),
      Label("Mono, 16 bit, hard disk", 6, 158, 100),
      Push(IDOK, "OK", 118, 156, BS_DEFPUSHBUTTON),
      Push(IDCANCEL, "Break", 172, 156),
      Push(S::kHelp, "Help", 244, 156),
  };
  return t;
}

std::string Text(HWND d, int id) { return GetDlgItemString(d, id); }
void SetText(HWND d, int id, const std::string& text) { ::SetDlgItemText(d, id, text.c_str()); }
void Check(HWND d, int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Points into the caller's time, so writing through it changes that time. The index must be 0 to
// 3; it is not checked.
int32_t* StartField(rx::gen::SmpteTime& t, int index) {
  int32_t* fields[4] = {&t.hours, &t.minutes, &t.seconds, &t.frames};
  return fields[index];
}

}  // namespace

CGeneratorSMPTE::CGeneratorSMPTE(ProjektInfo* project, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT), project_(project) {
  InitModalIndirect(SmpteTemplate(), parent);
}

// Covers a dialog that goes away through neither OnOK nor OnCancel.
CGeneratorSMPTE::~CGeneratorSMPTE() { RestoreDisplayRate(); }

void CGeneratorSMPTE::RestoreDisplayRate() {
  // The flag lets the restore happen once. The destructor runs after OnOK or OnCancel as well, and
  // must not then overwrite a rate set in the meantime.
  if (!displayRateSaved_) return;
  rx::gen::SetSmpteDisplayFrameRate(savedDisplayRate_);
  displayRateSaved_ = false;
}

BOOL CGeneratorSMPTE::OnInitDialog() {
  s_ = GetSmpteGeneratorSettings();
  // For a virtual project the rate of the project being played, when there is one, replaces the
  // remembered rate.
  if (project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual)
    if (const ProjektInfo* playing = rx::GetPlaybackProject(); playing != nullptr && playing->pi_Rate > 0)
      s_.rate = playing->pi_Rate;
  s_.rate = std::clamp(s_.rate > 0 ? s_.rate : 44100, kLowestRate, kHighestRate);
  length_ = rx::gen::HeldLength(static_cast<int64_t>(std::llround(s_.length)));
  // Must be read before the dialog sets its own rate below, or the restore would bring back the
  // dialog's rate.
  savedDisplayRate_ = rx::gen::SmpteDisplayFrameRate();
  displayRateSaved_ = true;
  rx::gen::SetSmpteDisplayFrameRate(rx::gen::FramesCountedPerSecond(s_.code));
  rx::CBeautyDialog::OnInitDialog();
  // The start time is held before it is shown, and the lengths come last because their texts need
  // the final sample rate and display frame rate.
  HoldStart();
  ShowButtons();
  ShowStart();
  ShowRate();
  ShowLengths();
  return TRUE;
}

// Every field of the start time within its range at the frame rate: a drop
// frame count has no frames 0 and 1 at the start of a minute that is not a
// tenth one.
void CGeneratorSMPTE::HoldStart() {
  const rx::gen::LtcRate r = rx::gen::LtcRateOfCode(s_.code);
  rx::gen::SmpteTime& t = s_.start;
  t.hours = std::clamp(t.hours, 0, 23);
  t.minutes = std::clamp(t.minutes, 0, 59);
  t.seconds = std::clamp(t.seconds, 0, 59);
  // The upper bound follows the frame rate: frame 29 becomes 23 when the count per second drops to
  // 24.
  t.frames = std::clamp(t.frames, 0, r.framesPerSecond - 1);
  // Comes after the clamps because it tests their results: 0:01:00 frame 0 becomes frame 2, while
  // 0:10:00 frame 0 stays.
  if (r.dropFrame && t.seconds == 0 && t.minutes % 10 != 0 && t.frames < 2) t.frames = 2;
}

void CGeneratorSMPTE::ShowButtons() {
  HWND d = GetSafeHwnd();
  const int32_t code = rx::gen::LtcRateOfCode(s_.code).type;
  // Compares the types the codes map to, not the codes, so a stored code that is not in the table
  // can still light its button.
  for (const auto& f : kFrameRates) Check(d, f.id, rx::gen::LtcRateOfCode(f.code).type == code);
  // A rate outside the table, such as 22050, leaves all three buttons unchecked.
  for (const auto& r : kRateButtons) Check(d, r.id, s_.rate == r.rate);
}

void CGeneratorSMPTE::ShowStart() {
  HWND d = GetSafeHwnd();
  for (int i = 0; i < 4; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%02ld", static_cast<long>(*StartField(s_.start, i)));
    // Kept exactly as shown, with the leading zero ("05"), because TakeUnreadEdits compares texts,
    // not numbers.
    shownStart_[i] = text;
    SetText(d, kStartIds[i], shownStart_[i]);
  }
}

void CGeneratorSMPTE::ShowRate() {
  char text[32];
  std::snprintf(text, sizeof text, "%d", s_.rate);
  shownRate_ = text;
  SetText(GetSafeHwnd(), kRate, shownRate_);  // its change stores the same rate
  ShowButtons();
}

void CGeneratorSMPTE::ShowLengths() {
  const rx::gen::LengthTexts t = rx::gen::FormatLengths(length_, s_.rate, rx::gen::SmpteDisplayFrameRate());
  // The order samples, milliseconds, SMPTE is also the index order in LengthTyped and
  // TakeUnreadEdits.
  shown_[0] = t.samples;
  shown_[1] = t.ms;
  shown_[2] = t.smpte;
  HWND d = GetSafeHwnd();
  SetText(d, kLengthSamples, shown_[0]);
  SetText(d, kLengthMs, shown_[1]);
  SetText(d, kLengthSmpte, shown_[2]);
}

void CGeneratorSMPTE::StartTyped(int id) {
  std::string text = Text(GetSafeHwnd(), id);
  if (text.size() > kTypedChars) text.resize(kTypedChars);
  // Text that is no number reads as 0 and "12abc" as 12.
  const double value = std::strtod(text.c_str(), nullptr);
  for (int i = 0; i < 4; ++i)
    if (kStartIds[i] == id && std::isfinite(value))
      *StartField(s_.start, i) = static_cast<int32_t>(std::clamp(value, -1e6, 1e6));
  HoldStart();
  ShowStart();
}

// While typing the rate is stored as it stands; leaving the edit (or OK)
// holds it to the rates a project can have.
void CGeneratorSMPTE::RateTyped(bool hold) {
  const double value = std::strtod(Text(GetSafeHwnd(), kRate).c_str(), nullptr);
  const int typed = std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e9, 1e9)) : 0;
  if (!hold) {
    // An emptied field or a 0 keeps the last positive rate, so s_.rate never becomes 0 while
    // typing.
    if (typed > 0) s_.rate = typed;
    ShowButtons();
    return;
  }
  // The typed text is not used here: the edit's change notices have already stored it in s_.rate.
  // The length texts are rewritten in this branch and not while typing, when the rate may be half
  // entered.
  s_.rate = std::clamp(s_.rate, kLowestRate, kHighestRate);
  ShowRate();
  ShowLengths();
}

void CGeneratorSMPTE::LengthTyped(int id) {
  // Only a changed text is read: the texts shown are rounded (the time
  // code to frames), and reading one back would move the length.
  const int at = id == kLengthSamples ? 0 : id == kLengthMs ? 1 : 2;
  if (Text(GetSafeHwnd(), id) == shown_[at]) return;
  const rx::gen::LengthUnit unit = id == kLengthSamples ? rx::gen::LengthUnit::kSamples
                                   : id == kLengthMs    ? rx::gen::LengthUnit::kMs
                                                        : rx::gen::LengthUnit::kSmpte;
  const int64_t typed =
      rx::gen::ParseLength(unit, Text(GetSafeHwnd(), id), s_.rate, rx::gen::SmpteDisplayFrameRate());
  // A negative result keeps the old length, and ShowLengths then puts the old texts back over the
  // typed one.
  if (typed >= 0) length_ = rx::gen::HeldLength(typed);
  // The dialog calculates and displays with length_, a whole number of samples; this is its copy
  // for the settings.
  s_.length = static_cast<float>(length_);
  ShowLengths();
}

BOOL CGeneratorSMPTE::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    for (const auto& f : kFrameRates) {
      if (id != f.id) continue;
      s_.code = f.code;
      // Set before ShowLengths, which formats the time code with it. The length in samples stays;
      // its SMPTE text may change.
      rx::gen::SetSmpteDisplayFrameRate(rx::gen::FramesCountedPerSecond(f.code));
      HoldStart();
      ShowButtons();
      ShowStart();
      ShowLengths();
      return TRUE;
    }
    for (const auto& r : kRateButtons) {
      if (id != r.id) continue;
      // The number of samples stays and the duration changes: 48000 samples are 1000 ms at 48 kHz
      // and 500 ms at 96 kHz.
      s_.rate = r.rate;
      ShowRate();
      ShowLengths();
      return TRUE;
    }
  }
  if (id == kRate && code == EN_CHANGE) {
    RateTyped(false);
    return TRUE;
  }
  if (id == kRate && code == EN_KILLFOCUS) {
    RateTyped(true);
    return TRUE;
  }
  // Start and length fields are read on leaving them, since reading rewrites their texts and would
  // disturb the typing.
  if (code == EN_KILLFOCUS) {
    for (int start : kStartIds) {
      if (id != start) continue;
      StartTyped(id);
      return TRUE;
    }
    if (id == kLengthSamples || id == kLengthMs || id == kLengthSmpte) {
      LengthTyped(id);
      return TRUE;
    }
  }
  // Everything not handled above, OK and Break included, goes on to the base class.
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

// Pressing Enter can trigger OK while an edit still has the focus, so its text may not have been
// read yet.
void CGeneratorSMPTE::TakeUnreadEdits() {
  HWND d = GetSafeHwnd();
  // The rate only when it was typed: holding it rewrites the length fields,
  // which would drop a length typed last.
  if (Text(d, kRate) != shownRate_) RateTyped(true);
  for (int i = 0; i < 4; ++i)
    if (Text(d, kStartIds[i]) != shownStart_[i]) StartTyped(kStartIds[i]);
  constexpr int kIds[3] = {kLengthSamples, kLengthMs, kLengthSmpte};
  for (int i = 0; i < 3; ++i) {
    if (Text(d, kIds[i]) == shown_[i]) continue;
    LengthTyped(kIds[i]);
    // LengthTyped has just rewritten all three texts from the new length, so one changed field is
    // enough; samples come before milliseconds and SMPTE.
    break;
  }
}

void CGeneratorSMPTE::OnOK() {
  // Must run before the display rate is restored, because a typed SMPTE length is read at the
  // dialog's frame rate, and before the settings are stored, because it may change them.
  TakeUnreadEdits();
  s_.length = static_cast<float>(length_);
  GetSmpteGeneratorSettings() = s_;
  RestoreDisplayRate();
  EndDialog(IDOK);
}

void CGeneratorSMPTE::OnCancel() {
  // The edited copy is dropped and the shared settings stay as they were; the display rate is the
  // one thing to undo.
  RestoreDisplayRate();
  rx::CBeautyDialog::OnCancel();
}
