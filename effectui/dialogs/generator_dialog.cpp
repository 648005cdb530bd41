/*
 * Lets the user edit a copy of the generator settings through linked controls. OnInitDialog fills
 * the copy and the controls, OnCommand turns clicks and edits into changes of it, and OnOK writes
 * it back to the program's settings. The length is kept as a whole sample count in length_, from
 * which the three length texts are written again after a change of length, rate or take-over. The
 * texts last written are remembered, so that an edit is read back only when its text differs.
 */
#include "effectui/dialogs/generator_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effectui/dialogs/generator_lengths.h"
#include "effectui/dialogs/generator_template_lines.h"
#include "engine/core/records.h"
#include "engine/playback/play_project.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/dialog_items.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using rx::ProjektInfo;

namespace {

using G = CGenerator;

// Read in both directions: ShowButtons finds the button to check for a waveform, OnCommand the
// waveform for a clicked button.
constexpr struct {
  int id;
  int32_t waveform;
} kWaveforms[] = {{G::kSquare, kWaveSquare}, {G::kTriangle, kWaveTriangle}, {G::kSine, kWaveSine},
                  {G::kSawUp, kWaveSawUp},   {G::kSawDown, kWaveSawDown},   {G::kNoise, kWaveNoise}};
// A rate outside this table, such as 22050, leaves the three buttons unchecked and shows in the
// combo box alone.
constexpr struct {
  int id;
  int rate;
} kRateButtons[] = {{G::k44100, 44100}, {G::k48000, 48000}, {G::k96000, 96000}};
// The format controls the take-over replaces.
constexpr int kFormatIds[] = {G::kRam,    G::kHardDisk, G::k16Bit,  G::kFloat, G::k44100,
                              G::k48000,  G::k96000,    G::kStereo, G::kMono,  G::kRateCombo};
// The order counts: the index of the combo box's selection is used directly as an index into this
// array, so the list must be filled in the same order and stay unsorted.
constexpr int kComboRates[] = {22050, 32000, 44100, 48000};
// Texts typed into the frequency and level edits count up to this many characters.
constexpr size_t kTypedChars = 9;
// Project type bits of projects whose format is not taken over.
constexpr int32_t kNoTakeOverTypes = 0x8008;

using namespace generator_lines;

rx::ui::dlg::DialogTemplate GeneratorTemplate() {
  rx::ui::dlg::DialogTemplate t;
  t.caption = "Wave generator";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 330;
  t.cy = 206;
  t.items = {
      Group("Waveform", 6, 4, 104, 96),
      Radio(G::kSquare, "Square", 14, 18, 90, true),
      Radio(G::kTriangle, "Triangle", 14, 31, 90, false),
      Radio(G::kSine, "Sine", 14, 44, 90, false),
      Radio(G::kSawUp, "Saw-teeth (upwa.)", 14, 57, 90, false),
      Radio(G::kSawDown, "saw-tooth (down.)", 14, 70, 90, false),
      Radio(G::kNoise, "White hissing", 14, 83, 90, false),
      Group("Signal", 116, 4, 208, 44),
      Label("Frequency (Hz):", 124, 16, 70),
      Edit(G::kFrequency, 196, 16, 60),
      Label("Level (dB):", 124, 31, 70),
      Edit(G::kLevel, 196, 31, 60),
      Label("0 ... -144", 262, 31, 56),
      Group("Length", 116, 52, 208, 48),
      Label("Samples", 124, 62, 60),
      Label("Milliseconds", 190, 62, 60),
      Label("SMPTE", 256, 62, 60),
      Edit(G::kLengthSamples, 124, 76, 62),
      Edit(G::kLengthMs, 190, 76, 62),
      Edit(G::kLengthSmpte, 256, 76, 62),
      Group("Format", 6, 104, 318, 76),
      Label("Channels:", 14, 116, 48),
      Radio(G::kMono, "Mono", 64, 116, 40, true),
      Radio(G::kStereo, "Stereo", 108, 116, 48, false),
      Label("Storage:", 14, 130, 48),
      Radio(G::kRam, "RAM", 64, 130, 40, true),
      Radio(G::kHardDisk, "Hard disk", 108, 130, 56, false),
      Label("Resolution:", 14, 144, 48),
      Radio(G::k16Bit, "16 bit", 64, 144, 40, true),
      Radio(G::kFloat, "32 bit float", 108, 144, 60, false),
      Label("Sample rate:", 176, 116, 60),
      Radio(G::k44100, "44.1 kHz", 176, 130, 46, true),
      Radio(G::k48000, "48 kHz", 224, 130, 42, false),
      Radio(G::k96000, "96 kHz", 268, 130, 42, false),
      Item("ComboBox", G::kRateCombo, "", 176, 143, 60, 80, CBS_DROPDOWN | WS_TABSTOP | WS_GROUP),
      Label("Hz", 240, 144, 20),
      Item("Button", G::kTakeOver, "Take over the format of the active project", 14, 162, 300, 10,
           BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP),
      Push(IDOK, "OK", 112, 186, BS_DEFPUSHBUTTON),
      Push(IDCANCEL, "Break", 168, 186),
      Push(G::kHelp, "Help", 274, 186),
  };
  return t;
}

std::string Text(HWND d, int id) { return GetDlgItemString(d, id); }
void SetText(HWND d, int id, const std::string& text) { ::SetDlgItemText(d, id, text.c_str()); }
void Check(HWND d, int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) {
  if (HWND w = ::GetDlgItem(d, id)) ::EnableWindow(w, on ? TRUE : FALSE);
}
// Cuts the text before it is converted: "1234567890" is read as "123456789".
std::string Typed(HWND d, int id) {
  std::string text = Text(d, id);
  if (text.size() > kTypedChars) text.resize(kTypedChars);
  return text;
}

}  // namespace

namespace rx::gen {

ProjektInfo* TakeOverSource() {
  ProjektInfo* p = GetPlaybackProject();
  // Either one of the two type bits is enough to rule a project out.
  if (p == nullptr || p->pi_Kind != kProjektWave || (p->pi_ProjectType & kNoTakeOverTypes) != 0) return nullptr;
  return p;
}

}  // namespace rx::gen

CGenerator::CGenerator(ProjektInfo* project, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT), project_(project) {
  InitModalIndirect(GeneratorTemplate(), parent);
}

// The source is looked up at each call and not remembered, so if it has gone or has no rate, the
// count falls back to the dialog's own rate.
int CGenerator::LengthRate() const {
  if (s_.takeOver != 0)
    if (const ProjektInfo* source = rx::gen::TakeOverSource(); source != nullptr && source->pi_Rate > 0)
      return source->pi_Rate;
  return s_.rate > 0 ? s_.rate : 44100;
}

BOOL CGenerator::OnInitDialog() {
  s_ = GetGeneratorSettings();
  // An arrangement's rate replaces the remembered one in the copy, so Break leaves the program's
  // setting alone. The sample count is not converted here: 441000 samples are 10 seconds at 44100
  // but 9.188 seconds at 48000.
  if (project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & rx::kPiWaveView) == 0 &&
      project_->pi_Rate > 0)
    s_.rate = project_->pi_Rate;
  length_ = rx::gen::HeldLength(static_cast<int64_t>(std::llround(s_.length)));
  takeOverOffered_ = rx::gen::TakeOverSource() != nullptr;
  // A take-over remembered from an earlier use is dropped when there is nothing to take over now;
  // otherwise the format controls would be disabled with no source behind them.
  if (!takeOverOffered_) s_.takeOver = 0;
  // s_ must be filled before this call, since the exchange copies s_.level into its edit.
  rx::CBeautyDialog::OnInitDialog();  // the level through the data exchange
  HWND d = GetSafeHwnd();
  if (HWND combo = ::GetDlgItem(d, kRateCombo)) {
    for (int rate : kComboRates) {
      // The combo box keeps its own copy of the string, so the local one may end with the loop
      // pass.
      const std::string text = std::to_string(rate);
      ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(s_.frequency));
  SetText(d, kFrequency, text);
  ShowButtons();
  ShowRate();
  ShowLengths();
  EnableFormat();
  return TRUE;
}

// Runs in both directions: at the start it shows the level, at OK it reads it and checks the
// range. The lower bound is applied here and not while typing, so -200 is accepted by OnCommand
// and stopped by this check.
void CGenerator::DoDataExchange(CDataExchange* dx) {
  rx::CBeautyDialog::DoDataExchange(dx);
  int level = s_.level;
  DDX_Text(dx, kLevel, level);
  DDV_MinMaxInt(dx, level, kLowestLevel, 0);
  s_.level = level;
}

// Sets the buttons from s_ alone, so calling it after any change of s_ brings them back in step,
// whatever the click itself did to them.
void CGenerator::ShowButtons() {
  HWND d = GetSafeHwnd();
  for (const auto& w : kWaveforms) Check(d, w.id, s_.waveform == w.waveform);
  // Noise has no frequency, so its edit is disabled while noise is chosen.
  Enable(d, kFrequency, s_.waveform != kWaveNoise);
  // One of the two channel buttons, mono when the settings say neither.
  Check(d, kStereo, s_.channels == 2);
  Check(d, kMono, s_.channels != 2);
  Check(d, kRam, s_.storage == 1);
  Check(d, kHardDisk, s_.storage != 1);
  Check(d, k16Bit, s_.resolution != 24);
  Check(d, kFloat, s_.resolution == 24);
  for (const auto& r : kRateButtons) Check(d, r.id, s_.rate == r.rate);
  Enable(d, kTakeOver, takeOverOffered_);
  Check(d, kTakeOver, takeOverOffered_ && s_.takeOver != 0);
}

// Records the text it writes in shownRate_; TakeUnreadEdits compares with it to tell a typed rate
// from one shown by the dialog.
void CGenerator::ShowRate() {
  char text[32];
  std::snprintf(text, sizeof text, "%d", s_.rate);
  shownRate_ = text;
  SetText(GetSafeHwnd(), kRateCombo, shownRate_);
  for (const auto& r : kRateButtons) Check(GetSafeHwnd(), r.id, s_.rate == r.rate);
}

// The order of shown_ (samples, milliseconds, time code) is relied on by LengthTyped and
// TakeUnreadEdits, which index it by edit.
void CGenerator::ShowLengths() {
  const rx::gen::LengthTexts t = rx::gen::FormatLengths(length_, LengthRate(), rx::gen::SmpteDisplayFrameRate());
  shown_[0] = t.samples;
  shown_[1] = t.ms;
  shown_[2] = t.smpte;
  HWND d = GetSafeHwnd();
  SetText(d, kLengthSamples, shown_[0]);
  SetText(d, kLengthMs, shown_[1]);
  SetText(d, kLengthSmpte, shown_[2]);
}

void CGenerator::EnableFormat() {
  const bool free = s_.takeOver == 0;
  for (int id : kFormatIds) Enable(GetSafeHwnd(), id, free);
}

// For example, 441100 samples at 44100 Hz and 25 frames show as "00:00:10:00"; reading that text
// back would give 441000 and lose 100 samples.
void CGenerator::LengthTyped(int id) {
  // Only a changed text is read: the texts shown are rounded (the time
  // code to frames), and reading one back would move the length.
  const int at = id == kLengthSamples ? 0 : id == kLengthMs ? 1 : 2;
  if (Text(GetSafeHwnd(), id) == shown_[at]) return;
  const rx::gen::LengthUnit unit = id == kLengthSamples ? rx::gen::LengthUnit::kSamples
                                   : id == kLengthMs    ? rx::gen::LengthUnit::kMs
                                                        : rx::gen::LengthUnit::kSmpte;
  const int64_t typed = rx::gen::ParseLength(unit, Text(GetSafeHwnd(), id), LengthRate(),
                                             rx::gen::SmpteDisplayFrameRate());
  // A text that is no length leaves the length as it was, shown again.
  if (typed >= 0) length_ = rx::gen::HeldLength(typed);
  // A float holds whole numbers exactly only up to 16777216, so the dialog reckons with length_
  // and merely copies it here.
  s_.length = static_cast<float>(length_);
  ShowLengths();
}

// Reads the leading number: "48000 Hz" gives 48000, while "abc" gives 0 and brings the old rate
// back into the box. A rate of 5000 becomes 8000; the clamp is done on the long, before it is
// narrowed to int.
void CGenerator::RateTyped(const std::string& text) {
  const long rate = std::strtol(text.c_str(), nullptr, 10);
  if (rate <= 0) {
    ShowRate();
    return;
  }
  ChangeRate(static_cast<int>(std::clamp<long>(rate, kLowestRate, kHighestRate)));
}

// Keeps the duration, not the sample count: 441000 samples at 44100 become 480000 at 48000. The
// length has to be converted before s_.rate is overwritten, because the old rate is needed for it.
void CGenerator::ChangeRate(int rate) {
  if (s_.rate > 0) length_ = rx::gen::LengthAtRate(length_, s_.rate, rate);
  s_.length = static_cast<float>(length_);
  s_.rate = rate;
  ShowRate();
  ShowLengths();
}

// Returns TRUE for what it handles itself; the rest, such as the OK and Break buttons, goes on to
// the base class.
BOOL CGenerator::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (code == BN_CLICKED) {
    for (const auto& w : kWaveforms) {
      if (id != w.id) continue;
      s_.waveform = w.waveform;
      ShowButtons();
      return TRUE;
    }
    for (const auto& r : kRateButtons) {
      if (id != r.id) continue;
      ChangeRate(r.rate);
      return TRUE;
    }
    switch (id) {
      case kMono: s_.channels = 1; ShowButtons(); return TRUE;
      case kStereo: s_.channels = 2; ShowButtons(); return TRUE;
      case kRam: s_.storage = 1; ShowButtons(); return TRUE;
      case kHardDisk: s_.storage = 2; ShowButtons(); return TRUE;
      case k16Bit: s_.resolution = 16; ShowButtons(); return TRUE;
      case kFloat: s_.resolution = 24; ShowButtons(); return TRUE;
      case kTakeOver:
        // The check box switches itself, so its state is read back here instead of being toggled
        // in s_.
        s_.takeOver = takeOverOffered_ && ::IsDlgButtonChecked(d, kTakeOver) == BST_CHECKED ? 1 : 0;
        EnableFormat();
        ShowLengths();  // the lengths count at the taken rate
        return TRUE;
      default: break;
    }
  }
  if (id == kLevel && code == EN_CHANGE) {
    // A lone "-" reads as 0 and is left standing, so that "-20" can be typed character by
    // character; a number above 0 is replaced in the edit at once.
    const long level = std::strtol(Typed(d, kLevel).c_str(), nullptr, 10);
    if (level > 0) {
      SetText(d, kLevel, "0");  // its own change stores the 0
      return TRUE;
    }
    s_.level = static_cast<int32_t>(std::max<long>(level, -100000));
    return TRUE;
  }
  if (id == kFrequency && code == EN_CHANGE) {
    const float f = std::strtof(Typed(d, kFrequency).c_str(), nullptr);
    // Texts such as "inf" or "nan" convert to values that are not finite; the former frequency
    // then stays.
    s_.frequency = std::isfinite(f) ? f : s_.frequency;
    return TRUE;
  }
  // Lengths are read on leaving the edit, not at each change, because reading one rewrites the
  // three texts and would disturb the typing.
  if ((id == kLengthSamples || id == kLengthMs || id == kLengthSmpte) && code == EN_KILLFOCUS) {
    LengthTyped(id);
    return TRUE;
  }
  if (id == kRateCombo && code == CBN_KILLFOCUS) {
    RateTyped(Text(d, kRateCombo));
    return TRUE;
  }
  // This message comes before the box's edit part shows the new choice, so the rate is taken by
  // index and not from the text. With nothing selected the index is CB_ERR, which is below 0 and
  // changes nothing.
  if (id == kRateCombo && code == CBN_SELCHANGE) {
    HWND combo = ::GetDlgItem(d, kRateCombo);
    const LRESULT at = combo != nullptr ? ::SendMessage(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (at >= 0 && at < static_cast<LRESULT>(std::size(kComboRates))) ChangeRate(kComboRates[at]);
    return TRUE;
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

// Pressing Enter triggers OK without taking the focus from an edit, so its kill-focus message has
// not come and the typed text is still unread.
void CGenerator::TakeUnreadEdits() {
  HWND d = GetSafeHwnd();
  if (Text(d, kRateCombo) != shownRate_) RateTyped(Text(d, kRateCombo));
  constexpr int kIds[3] = {kLengthSamples, kLengthMs, kLengthSmpte};
  for (int i = 0; i < 3; ++i) {
    if (Text(d, kIds[i]) == shown_[i]) continue;
    LengthTyped(kIds[i]);
    break;  // the others now show the new length
  }
}

// Unread edits come first because they can still change s_. If the level is refused, the dialog
// stays open and the program's settings are untouched; they are replaced as a whole just before
// the dialog ends.
void CGenerator::OnOK() {
  TakeUnreadEdits();
  if (!UpdateData(TRUE)) return;  // the level edit keeps the focus
  s_.length = static_cast<float>(length_);
  GetGeneratorSettings() = s_;
  EndDialog(IDOK);
}
