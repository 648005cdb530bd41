/*
 * Lets the user state one conversion factor in several ways and then converts the project with it.
 * factor_ is the hub: the halftone, length, rate, duration and tempo fields are turned into a
 * factor in OnCommand, and WriteFactor shows it and has FactorChanged derive the other values.
 * Program writes raise the same EN_CHANGE as typing, so updating_ marks the writes that must not
 * be handled as input. OnOK checks the entries and copies them to the shared values, from which
 * OpenDSP4Dialog takes ratio and mode. Block size, overlap, FFT, phase and a clicked mode are
 * stored at once, so Cancel does not take them back.
 */
#include "effectui/resample/dsp4_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/resample/resample_projects.h"
#include "effects/resample/resample_settings.h"
#include "effectui/resample/resample_dialog_items.h"
#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using rx::ProjektInfo;

namespace {

// Program-wide for the run; block size 1..5 is the stretch's quality.
struct Dsp4Options {
  // True until the first dialog of the run has set the defaults in OnInitDialog.
  bool first = true;
  int overlap = 2;
  int fftOn = 1;
  double phase = 1.0;
};
// The function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
Dsp4Options& Options() {
  static Dsp4Options o;
  return o;
}


rx::ui::dlg::DialogTemplate Dsp4Template() {
  using namespace resample_dialog;
  using I = CDSP4;
  rx::ui::dlg::DialogTemplate t = Frame("DSP 4", 300, 220);
  // The mode radios need consecutive ids: CheckRadioButton works on the run from kMode0 to kMode3,
  // and OnCommand gets the mode as id minus kMode0, so 173 gives mode 2.
  t.items = {
      Label(1000, "Factor:", 8, 8, 60),           EditBox(I::kFactor, 80, 6, 60),
      Label(1001, "Halftones:", 150, 8, 60),      EditBox(I::kHalftones, 220, 6, 60),
      Label(1002, "Length old:", 8, 24, 60),      EditBox(I::kOldLength, 80, 22, 60),
      Label(1003, "Length new:", 150, 24, 60),    EditBox(I::kNewLength, 220, 22, 60),
      Label(1004, "Sample rate old:", 8, 40, 70), EditBox(I::kOldRate, 80, 38, 60),
      Label(1005, "Sample rate new:", 150, 40, 70), EditBox(I::kNewRate, 220, 38, 60),
      Label(1006, "Duration old:", 8, 56, 70),    EditBox(I::kOldDuration, 80, 54, 60),
      Label(1007, "Duration new:", 150, 56, 70),  EditBox(I::kNewDuration, 220, 54, 60),
      Radio(I::kMode0, "Resampling 1", 8, 74, 120, true),
      Radio(I::kMode1, "Resampling 2", 8, 86, 120, false),
      Radio(I::kMode2, "Pitch Shifting", 8, 98, 120, false),
      Radio(I::kMode3, "Time Stretching", 8, 110, 120, false),
      Label(1008, "Fade Range:", 150, 76, 60),    EditBox(I::kFade, 220, 74, 40),
      PushButton(I::kGetLength, "Get Length", 220, 90, 60),
      Label(1009, "BPM old:", 8, 128, 60),        EditBox(I::kBpmOld, 80, 126, 60),
      Label(1010, "BPM new:", 150, 128, 60),      EditBox(I::kBpmNew, 220, 126, 60),
      Label(1011, "Internal Block Size (1-5)", 8, 146, 100), EditBox(I::kBlockSize, 110, 144, 30),
      Label(1012, "Window Overlap (1-4)", 150, 146, 80),     EditBox(I::kOverlap, 240, 144, 30),
      CheckBox(I::kFftOn, "FFTOn", 8, 162, 60),
      Label(1013, "Phase 0.0 - 1.0", 150, 162, 80), EditBox(I::kPhase, 240, 160, 40),
      DefaultButton(IDOK, "OK", 60, 196, 50),     PushButton(IDCANCEL, "Cancel", 120, 196, 50),
      PushButton(I::kHelp, "&Help", 180, 196, 50),
  };
  return t;
}

// Reads the number at the start of the field's first ten characters: "1234567.89012" is cut to
// 1234567.89. An empty or non-numeric field gives 0, which callers that divide by the result have
// to test for.
double Number(HWND d, int id) {
  std::string text = ::GetDlgItemString(d, id);
  if (text.size() > 10) text.resize(10);
  return std::strtod(text.c_str(), nullptr);
}

// A product of a factor that came from a division (48000 / 44100) lies a
// hair below the whole number the user typed; truncating it would take
// one off.
int64_t Truncated(double v) { return static_cast<int64_t>(v + 1e-6); }

// The semitone step is a hair above the twelfth root of two, so the
// halftones at their bounds (+-36) come to 8.0000015 and 0.12499998: taken
// as they are, the dialog would refuse the very values its halftone field
// allows. A product that close to a bound is the bound (a typed factor is
// taken as typed).
double SnappedToBounds(double factor) {
  // The slack is relative, one millionth of the bound: up to 8.000008 counts as 8, while 8.1
  // passes unchanged and is refused by OnOK.
  constexpr double kLow = 0.125, kHigh = 8.0, kSlack = 1e-6;
  if (factor > kHigh && factor <= kHigh * (1.0 + kSlack)) return kHigh;
  if (factor < kLow && factor >= kLow * (1.0 - kSlack)) return kLow;
  return factor;
}

}  // namespace

void ResetDsp4DialogRun() { Options() = Dsp4Options{}; }

CDSP4::CDSP4(ProjektInfo* project, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT), project_(project) {
  InitModalIndirect(Dsp4Template(), parent);
  // Without a project, length and rate are 0, and the handlers that divide by an old value skip
  // that case.
  oldLength_ = project ? project->pi_Length : 0;
  oldRate_ = project ? project->pi_Rate : 0;
  factor_ = ResampleRatio;
  newLength_ = Truncated(static_cast<double>(oldLength_) * factor_);
  fadeLength_ = SpliceFadeLength;
  mode_ = std::clamp(ResampleMode, 0, 3);
  bpmNew_ = bpmOld_ / factor_;
  // The duration is in whole milliseconds: 441000 samples at 44100 Hz give 10000. A rate of 0 must
  // not reach the division.
  oldDuration_ = oldRate_ > 0 ? oldLength_ * 1000 / oldRate_ : 0;
  // These figures stand until OnInitDialog, whose WriteFactor recomputes them by mode for a
  // nonzero factor.
  if (mode_ == 1 || mode_ == 3) {
    newRate_ = oldRate_;
    newDuration_ = Truncated(factor_ * static_cast<double>(oldDuration_));
  } else {
    newDuration_ = oldDuration_;
    newRate_ = Truncated(factor_ * static_cast<double>(oldRate_));
  }
}

void CDSP4::SetNumber(int id, double value, const char* format) {
  char text[64];
  // "%d" serves as a marker for whole numbers and never reaches snprintf. The value arrives as a
  // double, so it is cast and printed with %lld, which also holds 64-bit lengths.
  if (std::string(format) == "%d") {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(text, sizeof text, format, value);
  }
  ::SetDlgItemText(GetSafeHwnd(), id, text);
}

BOOL CDSP4::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  Dsp4Options& o = Options();
  if (o.first) {
    Dspc4BlockSize = 3;
    o = Dsp4Options{false, 2, 1, 1.0};
  }
  // Filling the fields raises EN_CHANGE, and without the flag the handlers would read the
  // half-filled dialog back into the options.
  updating_ = true;
  HWND d = GetSafeHwnd();
  SetNumber(kOldLength, static_cast<double>(oldLength_), "%d");
  SetNumber(kOldRate, static_cast<double>(oldRate_), "%d");
  SetNumber(kOldDuration, static_cast<double>(oldDuration_), "%d");
  SetNumber(kHalftones, halftones_, "%d");
  SetNumber(kFade, fadeLength_, "%d");
  SetNumber(kBpmOld, bpmOld_, "%3.3f");
  SetNumber(kBlockSize, Dspc4BlockSize, "%d");
  SetNumber(kOverlap, o.overlap, "%d");
  SetNumber(kPhase, o.phase, "%f");
  ::CheckDlgButton(d, kFftOn, o.fftOn ? BST_CHECKED : BST_UNCHECKED);
  ::CheckRadioButton(d, kMode0, kMode3, kMode0 + mode_);
  updating_ = false;
  WriteFactor();
  return TRUE;
}

// Every write of the factor recomputes what follows from it.
void CDSP4::WriteFactor() {
  // With updating_ clear, this write raises EN_CHANGE and FactorChanged runs from there too. The
  // direct call then repeats the same calculation with the same result.
  SetNumber(kFactor, factor_, "%f");
  FactorChanged();
}

// The factor field shows six decimals; while it shows the factor as it was
// written, the exact factor stands (a typed rate of 48000 stays 48000 Hz).
double CDSP4::FieldFactor() const {
  HWND d = GetSafeHwnd();
  char written[64];
  std::snprintf(written, sizeof written, "%f", factor_);
  // An example: 48000 / 44100 is shown as 1.088435, and that times 44100 truncates to 47999. As
  // long as the text is unchanged, the exact factor is used and the rate stays 48000.
  if (::GetDlgItemString(d, kFactor) == written) return factor_;
  return Number(d, kFactor);
}

// Derives the new values by mode. With factor 2 and 44100 samples at 44100 Hz, mode 0 gives 88200
// samples at 88200 Hz and still 1000 ms; modes 1 and 3 give 88200 samples at 44100 Hz and 2000 ms;
// mode 2 keeps length, rate and duration.
void CDSP4::FactorChanged() {
  const double f = FieldFactor();
  // An empty field reads as 0 while the user is typing. The last factor then stays, which also
  // keeps the tempo division below away from zero.
  if (f == 0.0) return;
  factor_ = f;
  newLength_ = Truncated(factor_ * static_cast<double>(oldLength_));
  if (mode_ == 0) {
    newRate_ = Truncated(factor_ * static_cast<double>(oldRate_));
    newDuration_ = oldDuration_;
  } else if (mode_ == 2) {
    newRate_ = oldRate_;
    newDuration_ = oldDuration_;
    newLength_ = oldLength_;
  } else {
    newRate_ = oldRate_;
    newDuration_ = Truncated(factor_ * static_cast<double>(oldDuration_));
  }
  bpmNew_ = bpmOld_ / factor_;
  updating_ = true;
  SetNumber(kBpmNew, bpmNew_, "%3.3f");
  SetNumber(kNewRate, static_cast<double>(newRate_), "%d");
  SetNumber(kNewDuration, static_cast<double>(newDuration_), "%d");
  SetNumber(kNewLength, static_cast<double>(newLength_), "%d");
  updating_ = false;
}

BOOL CDSP4::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (id >= kMode0 && id <= kMode3 && code == BN_CLICKED) {
    mode_ = id - kMode0;
    ResampleMode = mode_;
    WriteFactor();
    return TRUE;
  }
  if (updating_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  // Fields that are converted into a factor act when they are left, because rewriting the dialog
  // after each digit would disturb the typing.
  if (code == EN_KILLFOCUS) {
    switch (id) {
      case kHalftones: {
        const int n = static_cast<int>(Number(d, kHalftones));
        // In modes 1 and 3 the sign is turned round, as a larger factor there means a longer
        // result at the same rate. An entry of 12 gives a factor of about 2 in modes 0 and 2 and
        // about 0.5 in modes 1 and 3.
        halftones_ = (mode_ == 1 || mode_ == 3) ? -n : n;
        double f = 1.0;
        for (int i = 0; i < std::abs(halftones_); ++i) f *= halftones_ > 0 ? 1.0594631 : 0.9438743076563968;
        factor_ = SnappedToBounds(f);
        WriteFactor();
        return TRUE;
      }
      case kNewLength:
      case kNewRate:
      case kNewDuration: {
        const double v = Number(d, id);
        const double old = static_cast<double>(id == kNewLength ? oldLength_ : id == kNewRate ? oldRate_ : oldDuration_);
        // Both numbers must be positive; otherwise the factor stays as it was. A new rate of 22050
        // against an old one of 44100 gives 0.5.
        if (old > 0 && v > 0) {
          factor_ = v / old;
          WriteFactor();
        }
        return TRUE;
      }
      case kFade:
        fadeLength_ = static_cast<int>(Number(d, kFade));
        return TRUE;
      case kBpmNew: {
        bpmNew_ = Number(d, kBpmNew);
        // A tempo of 0 cannot be divided by, so the field goes back to the old tempo and the
        // factor is kept.
        if (bpmNew_ != 0.0) {
          factor_ = bpmOld_ / bpmNew_;
          WriteFactor();
        } else {
          bpmNew_ = bpmOld_;
          SetNumber(kBpmNew, bpmNew_, "%f");
        }
        return TRUE;
      }
      default:
        break;
    }
  }
  if (code == EN_CHANGE) {
    switch (id) {
      case kFactor:
        FactorChanged();
        return TRUE;
      case kBpmOld:
        bpmOld_ = Number(d, kBpmOld);
        // Here the factor stays and the new tempo follows: 100 BPM at factor 0.5 gives 200.
        bpmNew_ = bpmOld_ / factor_;
        updating_ = true;
        SetNumber(kBpmNew, bpmNew_, "%3.3f");
        updating_ = false;
        return TRUE;
      case kBlockSize: {
        const int n = static_cast<int>(Number(d, kBlockSize));
        // Values outside 1..5 are not stored, so the last valid size stays in force while the user
        // types.
        if (n >= 1 && n <= 5) Dspc4BlockSize = n;
        return TRUE;
      }
      case kOverlap:
        Options().overlap = static_cast<int>(Number(d, kOverlap));
        return TRUE;
      case kPhase:
        Options().phase = Number(d, kPhase);
        return TRUE;
      default:
        break;
    }
  }
  if (id == kFftOn && code == BN_CLICKED) {
    Options().fftOn = ::IsDlgButtonChecked(d, kFftOn) == BST_CHECKED ? 1 : 0;
    return TRUE;
  }
  if (id == kGetLength && code == BN_CLICKED) {
    // The fade is taken from the marked range, so 1000 to 1600 gives 600. An empty or reversed
    // range brings up the message instead.
    if (!project_ || project_->pi_RangeInfo.ri_Right <= project_->pi_RangeInfo.ri_Left) {
      rx::ShowNeedsRangeMessage();
    } else {
      fadeLength_ = static_cast<int>(project_->pi_RangeInfo.ri_Right - project_->pi_RangeInfo.ri_Left);
      SetNumber(kFade, fadeLength_, "%d");
    }
    return TRUE;
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

void CDSP4::OnOK() {
  HWND d = GetSafeHwnd();
  // The factor and tempo tests are written as "not inside the range", which also refuses a typed
  // nan: strtod accepts it, and ordered comparisons with NaN are false.
  factor_ = FieldFactor();
  const int halftones = static_cast<int>(Number(d, kHalftones));
  const double bpmOld = Number(d, kBpmOld), bpmNew = Number(d, kBpmNew);
  const int block = static_cast<int>(Number(d, kBlockSize));
  // Out-of-range entries keep the dialog open.
  if (!(factor_ >= 0.125 && factor_ <= 8.0) || halftones < -36 || halftones > 36 || !(bpmOld >= 1 && bpmOld <= 999) ||
      !(bpmNew >= 1 && bpmNew <= 999) || block < 1 || block > 5) {
    ::MessageBeep(0);
    return;
  }
  // Read again here because Enter can press OK while the focus is still in the field, and then no
  // EN_KILLFOCUS has stored the entry.
  fadeLength_ = static_cast<int>(Number(d, kFade));
  ResampleRatio = factor_;
  SpliceFadeLength = fadeLength_;
  ResampleMode = mode_;
  EndDialog(IDOK);
}

ProjektInfo* OpenDSP4Dialog(ProjektInfo* project) {
  if (!project) return nullptr;
  {
    // The inner block destroys the dialog before the conversion starts.
    CDSP4 dialog(project);
    if (dialog.DoModal() != IDOK) return nullptr;
  }
  rx::ProcessRunFlag.store(1);
  ProjektInfo* made = ResampleToNewProjektDSP4(project, ResampleRatio, "RESAMPLE", ResampleMode);
  // Set again so that a value the conversion left in the flag does not carry over.
  rx::ProcessRunFlag.store(1);
  return made;
}
