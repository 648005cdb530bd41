/*
 * Lets the user set time factor, pitch and algorithm of a tempo/pitch/resample effect and previews
 * them on the project. tf_, new length over old, is the centre: edits, faders and buttons turn
 * into a factor, which is clamped, passed to the effect through access_ and spread to the linked
 * edits by RefreshFromEffect. The effect's tempo and the object's stretch are its inverse.
 * OnInitDialog saves length, range and factor; ApplyObjectStretch previews from those, and OnOK
 * and OnCancel use it to take the preview back. writing_ and initialised_ keep the dialog's own
 * writes from counting as typing.
 */
#include "effectui/resample/stretch_dialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>

#include "effects/beats/beat_finder.h"
#include "effects/beats/beat_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/resample/resample_settings.h"
#include "effects/services/project_beats.h"
#include "effects/tempo/object_tempo.h"
#include "effects/tempo/tempo_container.h"
#include "engine/core/failure.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effects/framework/effdlg_registry.h"
#include "effectui/services/stretch_algorithm_items.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/wave_chunks.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_options.h"
#include "engine/playback/transport.h"
#include "engine/recording/punch_markers.h"
#include "engine/periphery/waveview.h"
#include "engine/services/strings.h"
#include "effectui/resample/wave_patcher.h"
#include "engine/services/project_engine.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

using rx::ProjektInfo;

namespace {

constexpr const char* kCaption = "Resampling / Time Stretching / Pitch Shifting";
// As a resampling pitch this is a factor of 0.1 or 10, the limits ClampTimeFactor sets for
// resampling.
constexpr double kSemitoneLimit = 39.863137;  // 12 x log2(10)

// The algorithms of the list that cut or stretch between beat markers.
bool IsBeatMarkerAlgorithm(int algorithm) { return algorithm == 2 || algorithm == 3 || algorithm == 6 || algorithm == 8; }

// Tempo/pitch parameters the dialog edits.
enum : int {
  // Ids for Param and SetParam. Their first argument picks the member: -1 the one in use, 0
  // tempo/pitch, 1 resampling.
  kTempo = 0, kPitch = 1, kAlgorithmParam = 3, kPatchedParam = 6, kFormantParam = 8, kCorrectionParam = 9,
  kLongOverlapParam = 14, kQualityParam = 15, kSmoothParam = 16, kAutomationParam = 17, kSliceParam = 18,
  kFindBeatsParam = 20, kSensitivityParam = 21,
};

// The open master (kinds 1, 7) and object (kinds 2, 8) dialogs. The
// master's factor is read by the playback thread, so it is kept apart from
// the dialog as an atomic value.
CDSPB_TSPSRES* g_master = nullptr;
// Both point to a dialog on the stack of OpenTempoPitchResampleDialog and are valid only while its
// DoModal runs.
CDSPB_TSPSRES* g_object = nullptr;
std::atomic<double> g_masterFactor{1.0};
std::atomic<const ProjektInfo*> g_masterProject{nullptr};
// When set, it names the project to open the dialog for, ahead of the request; a request of kind 6
// with a project still wins.
ProjektInfo* (*g_mixerQuery)() = nullptr;
bool g_optionFlag = false;  // check box 469

// The tooltips of the algorithms (string id, text of its role), by item
// data of the list.
struct AlgorithmTip {
  int stringId;
  const char* text;
};
// Indexed by the item data of the list, not by the algorithm's number: entry 3 is the text of
// algorithm 5.
constexpr AlgorithmTip kAlgorithmTips[] = {
    {1176, "Resamples: length and pitch change together, as a tape played at another speed."},
    {1172, "Standard time stretching and pitch shifting for most material."},
    {1177, "Beat marker stretching, smoothed: stretches between the beat markers with soft transitions."},
    {1177, "Smoothed: long, soft grains for sustained sounds; the widest range of time factors."},
    {1173, "Beat Marker Slicing: cuts the material at its beat markers and moves the slices (drum loops)."},
    {1175, "Beat marker stretching: stretches the material between its beat markers."},
    {1174, "Monophone voice: pitch-synchronous shifting for single voices and instruments, with formant control."},
    {1179, "Multi-band beat marker stretching."},
};

// Tooltips off: "Flags2" bit 0x400 or "Flags3" bit 0x8000000.
bool TooltipsOff() {
  const rx::TransportSettings& t = rx::GetTransportSettings();
  return (t.flags2 & 0x400u) != 0 || (t.flags3 & 0x8000000u) != 0;
}

// The frames by colour index (1 group frames, 2 inner frames, 4 the outer
// frame) and the colour buttons.
struct FrameLook {
  int id;
  UINT style;
};
constexpr FrameLook kFrames[] = {
    {885, rx::kFrameEtched},   {887, rx::kFrameEtched},   {894, rx::kFrameEtched},  {903, rx::kFrameEtched},
    {891, rx::kFrameEtched},   {893, rx::kFrameEtched},   {898, rx::kFrameSeparator}, {899, rx::kFrameSeparator},
    {904, rx::kFrameSeparator}, {844, rx::kFrameRaised},  {1146, rx::kFrameRaised}, {1147, rx::kFrameRaised},
};
constexpr int kColourButtons[] = {114, 115, 579, 1840, 189, 465, 4144, IDOK, IDCANCEL, 8, 57670};

// An absolute tolerance: 1e-6 lies below the five decimals the factor edit shows, so a change of
// its last digit still counts as one.
bool Near(double a, double b, double eps = 1e-6) { return std::fabs(a - b) < eps; }

// The list's entries: item data (entry - 1) and the algorithm each sets.
int AlgorithmOfData(int data) {
  // Item data 0 is resampling, algorithm 7 of the tempo/pitch member; data outside 0 to 7 gives 0,
  // no algorithm.
  static constexpr int kAlgorithms[] = {7, 1, 8, 5, 2, 3, 4, 6};
  return data >= 0 && data < 8 ? kAlgorithms[data] : 0;
}
// The inverse of AlgorithmOfData: data 2 gives algorithm 8, and 8 gives 2 again. Algorithm 7 is
// the exception and gives -1, since SelectCurrentAlgorithm tests for resampling itself. A change
// in one table needs the same change in the other.
int DataOfAlgorithm(int algorithm) {
  switch (algorithm) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 3;
    case 6: return 7;
    case 8: return 2;
    default: return -1;
  }
}

rx::ui::dlg::DialogTemplate StretchTemplate() {
  using namespace resample_dialog;
  using I = CDSPB_TSPSRES;
  rx::ui::dlg::DialogTemplate t = Frame(kCaption, 466, 194);
  const DWORD vfader = TBS_VERT | WS_TABSTOP;
  const DWORD hfader = TBS_HORZ | WS_TABSTOP;
  // Some controls share a place and depend on the code to show one of them: "Cross Fade Length:"
  // lies on "Find Beat Markers", and Close on Cancel. OnInitDialog and UpdateControls hide the
  // spare ones.
  t.items = {
      Label(890, "Algorithm", 8, 8, 40),
      ListBox(I::kAlgorithmList, 50, 6, 100),
      Label(886, "Time factor:", 8, 26, 50),
      EditBox(I::kFactor, 60, 24, 50),
      rx::MakeDialogItem("msctls_trackbar32", I::kFactorFader, "", 116, 22, 14, 80, vfader),
      rx::MakeDialogItem("Static", 1165, "Pitch\n(Half steps) :", 8, 42, 50, 18, 0),
      EditBox(I::kSemitones, 60, 42, 50),
      rx::MakeDialogItem("msctls_trackbar32", I::kPitchFader, "", 134, 22, 14, 80, vfader),
      Label(I::kFormantLabel, "Formant Factor:", 8, 62, 50),
      EditBox(I::kFormant, 60, 60, 50),
      rx::MakeDialogItem("msctls_trackbar32", I::kFormantFader, "", 8, 76, 100, 12, hfader),
      CheckBox(I::kFormantCorrection, "Formant Factor Correction", 8, 92, 100),
      CheckBox(I::kUseResampling, "Use Resampling", 8, 104, 100),
      Label(888, "Time Factor Calculation", 160, 8, 100),
      Label(1160, "Old Length:", 160, 24, 50),
      Label(I::kOldLength, "0", 212, 24, 70),
      Label(1161, "New &Length:", 160, 40, 50),
      EditBox(I::kNewLength, 212, 38, 70),
      PushButton(I::kGetLength, "Get Length", 286, 38, 56),
      Label(1162, "Old BPM:", 160, 56, 50),
      EditBox(I::kOldBpm, 212, 54, 40),
      Label(1163, "New &BPM:", 160, 72, 50),
      EditBox(I::kNewBpm, 212, 70, 40),
      Label(I::kOldRate, "Sample rate old:", 160, 88, 120),
      Label(1164, "Sample Rate new:", 160, 104, 60),
      EditBox(I::kNewRate, 222, 102, 50),
      PushButton(I::kRateAdaption, "Samplerate Adaption", 276, 102, 66),
      PushButton(I::kCalculate, "Calculate Time Factor", 256, 54, 86),
      PushButton(I::kReset, "Reset", 256, 70, 50),
      Label(892, "Anti-Aliasing Filter (Resampling with high quality)", 160, 122, 180),
      CheckBox(I::kHighQuality, "High Quality Resampling", 160, 132, 120),
      CheckBox(I::kAntiAliasing, "Anti Aliasing Filter (High Quality Resampling)", 160, 144, 180),
      Label(I::kSmoothLabel, "Smooth degree:", 346, 8, 60),
      ListBox(I::kSmoothList, 346, 20, 80),
      Label(I::kCrossfadeLabel, "Cross Fade Length:", 346, 36, 60),
      EditBox(I::kCrossfade, 346, 48, 50),
      CheckBox(I::kFindBeats, "Find Beat Markers", 346, 36, 90),
      PushButton(I::kResetBeats, "Reset Beat Marker ", 346, 48, 90),
      // Two lines: the text is wider than the column beside the dialog's edge.
      rx::MakeDialogItem("Button", I::kPatched, "Patched (use beat markers from wave file)", 346, 61, 118, 18,
                         BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP),
      CheckBox(I::kLongOverlap, "Long overlap", 346, 80, 90),
      Label(I::kThresholdLabel, "Beat Detection Threshold:", 346, 90, 90),
      rx::MakeDialogItem("msctls_trackbar32", I::kDensityFader, "", 346, 102, 90, 12, hfader),
      EditBox(I::kThreshold, 346, 116, 50),
      rx::MakeDialogItem("ScrollBar", I::kBeatBar, "", 400, 116, 30, 10, SBS_HORZ),
      PushButton(I::kEighthMarkers, "Set 1/8 marker from BPM and beat markers", 346, 130, 90),
      CheckBox(I::kOptionFlag, "", 346, 144, 10),
      CheckBox(I::kReopen, "Open the wave again after patching", 8, 150, 140),
      CheckBox(I::kKeepPatcherOpen, "Keep the patcher open", 8, 160, 140),
      CheckBox(I::kCreateCopy, "Create copy", 160, 156, 80),
      CheckBox(I::kCreateCrossfade, "Create crossfade", 246, 156, 90),
      PushButton(I::kDestructOptions, "Options...", 136, 174, 56),
      PushButton(I::kPlay, "&Play / Stop", 8, 174, 60),
      PushButton(I::kPlayOriginal, "Play Ori&ginal", 72, 174, 60),
      DefaultButton(IDOK, "&OK", 270, 174, 50),
      PushButton(IDCANCEL, "C&ancel", 326, 174, 50),
      PushButton(I::kClose, "&Close", 326, 174, 50),
      PushButton(I::kHelp, "&Help", 382, 174, 50),
      rx::MakeDialogItem("Static", 844, "", 2, 2, 462, 168, 0),
      rx::MakeDialogItem("Static", 885, "", 4, 2, 150, 134, 0),
      rx::MakeDialogItem("Static", 887, "", 156, 2, 186, 116, 0),
      rx::MakeDialogItem("Static", 891, "", 156, 118, 186, 50, 0),
      rx::MakeDialogItem("Static", 893, "", 344, 2, 120, 166, 0),
  };
  return t;
}

}  // namespace

CDSPB_TSPSRES::CDSPB_TSPSRES(ProjektInfo* project, TempoPitchResampleAccess* access, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, 0x1c000),
      project_(project),
      access_(access),
      patcher_(project == nullptr && access == nullptr),
      create_(StretchDialogCreateOptions()) {
  InitModalIndirect(StretchTemplate(), parent);
}

CDSPB_TSPSRES::~CDSPB_TSPSRES() = default;

// Without an access these give null or 0 and writes are dropped, so code that uses them need not
// test access_ first.
CAudioEffect* CDSPB_TSPSRES::Member(int which) const { return access_ ? access_->GetMemberEffect(which) : nullptr; }
float CDSPB_TSPSRES::Param(int which, int id) const { return access_ ? access_->GetEffectParameter(which, id) : 0.0f; }
void CDSPB_TSPSRES::SetParam(int which, int id, float value) {
  if (access_) access_->SetEffectParameter(which, id, value, 1);
}
int CDSPB_TSPSRES::Algorithm() const { return static_cast<int>(std::lround(Param(0, kAlgorithmParam))); }
bool CDSPB_TSPSRES::ResampleMode() const {
  if (!access_) return false;
  // Resynchronised first, so that the question which member is in use gets a current answer.
  // Algorithm 7 counts too: it is resampling done by the tempo/pitch member, which ChooseResample
  // picks for high quality and automation.
  access_->ResyncResampleSelection();
  return Member(-1) == Member(1) || Algorithm() == 7;
}
bool CDSPB_TSPSRES::Automation() const { return Param(-1, kAutomationParam) != 0.0f; }

double CDSPB_TSPSRES::Read(int id) const {
  // At most nine characters of the number count, as the edits hold them.
  const std::string text = ::GetDlgItemString(GetSafeHwnd(), id).substr(0, 9);
  // Text that is no number reads as 0. Callers rely on that: a new tempo of 0 is ignored or
  // replaced, and a factor of 0 is clamped up to the lower limit.
  return std::strtod(text.c_str(), nullptr);
}

void CDSPB_TSPSRES::SetText(int id, const char* format, double value) {
  const std::string text = resample_dialog::FieldText(format, value);
  // Setting an edit's text sends EN_CHANGE at once. With writing_ set OnCommand does not take it
  // for typing; the old value is put back instead of false, so an outer write stays marked.
  const bool was = writing_;
  writing_ = true;
  ::SetDlgItemText(GetSafeHwnd(), id, text.c_str());
  writing_ = was;
}

void CDSPB_TSPSRES::Show(int id, bool shown) {
  if (HWND h = ::GetDlgItem(GetSafeHwnd(), id)) ::ShowWindow(h, shown ? SW_SHOW : SW_HIDE);
}
// Missing controls are passed over; UpdateControls names some, such as kFactorBar, that
// StretchTemplate does not lay out.
void CDSPB_TSPSRES::Enable(int id, bool enabled) {
  if (HWND h = ::GetDlgItem(GetSafeHwnd(), id)) ::EnableWindow(h, enabled ? TRUE : FALSE);
}

void CDSPB_TSPSRES::PlayStateChanged(bool playing) {
  playing_ = playing;
  if (GetSafeHwnd()) UpdateControls();
}

// ---- opening ---------------------------------------------------------------

BOOL CDSPB_TSPSRES::OnInitDialog() {
  if (!project_) return FALSE;
  HWND d = GetSafeHwnd();
  // The close is posted rather than done inside the initialisation. initialised_ stays false on
  // these early ways out, so OnCancel has nothing to take back.
  if (!access_) {
    ::PostMessage(d, WM_CLOSE, 0, 0);
    return TRUE;
  }
  object_ = access_->FindObjectOfActiveEffect(project_);
  if (project_->pi_Length <= 0) {
    ::PostMessage(d, WM_CLOSE, 0, 0);
    return TRUE;
  }
  // Three cases: a project that is not virtual is its own wave, a wave view uses the linked wave,
  // and otherwise the object's wave is taken. For the last waveSource_ stays unset; UpdateControls
  // hides the beat controls then, and AlgorithmChosen starts the redraw timer.
  if (project_->pi_Kind != rx::kProjektVirtual) {
    wave_ = project_;
    waveSource_ = project_;
  } else if ((project_->pi_Flags & rx::kPiWaveView) != 0 && rx::periphery::GetLinkedWaveProjekt(project_)) {
    wave_ = rx::periphery::GetLinkedWaveProjekt(project_);
    waveSource_ = wave_;
  } else if (object_ && object_->ple_PI) {
    wave_ = object_->ple_PI;
    ratesEqual_ = wave_->pi_Rate == project_->pi_Rate;
  }
  if (!wave_) {
    ::PostMessage(d, WM_CLOSE, 0, 0);
    return TRUE;
  }
  savedBeats_.clear();
  if (kind_ == 1 || kind_ == 7) {
    (void)SaveBeatMarkerPositions(wave_, &savedBeats_, 0, wave_->pi_Length);
    beatsSaved_ = true;
  }
  ::SetWindowText(d, kCaption);
  // The opening state, taken before the first preview. ApplyObjectStretch computes from these
  // values and not from the current ones, so that repeated steps do not multiply.
  projectLength_ = project_->pi_Length;
  savedRange_ = project_->pi_RangeInfo;
  openFactor_ = object_ ? object_->ple_Stretch : 1.0;
  if (savedRange_.ri_Left == savedRange_.ri_Right) {
    savedRange_.ri_Left = 0;
    savedRange_.ri_Right = projectLength_;
  }
  rx::CBeautyDialog::OnInitDialog();
  if (tooltip_.Create(this)) {
    tooltip_.SetMaxTipWidth(400);
    tooltip_.SetDelayTime(TTDT_AUTOPOP, 32767);
    if (CWnd* list = GetDlgItem(kAlgorithmList)) tooltip_.AddTool(list, "");
    tooltip_.Activate(!TooltipsOff());
  }
  oldLength_ = GetProcessingLength(wave_);
  oldRate_ = GetProcessingSampleRate(wave_);
  // oldLength_ and oldRate_ are divisors later on, so a result of 0 or less gives way to the
  // wave's own values.
  if (oldLength_ <= 0) oldLength_ = wave_->pi_Length;
  if (oldRate_ <= 0) oldRate_ = wave_->pi_Rate;
  // The tempo of the wave's loop record names the material's own tempo;
  // the wave's tempo only stands in for a record without one.
  const double loopTempo = rx::GetLoopInfoValue(wave_->pi_LoopInfo, 0);
  // 120 stands in when neither tempo is valid, so a new tempo can be worked out in any case.
  oldBpm_ = rx::IsValidTempo(loopTempo) ? loopTempo : rx::IsValidTempo(wave_->pi_Tempo) ? wave_->pi_Tempo : 120.0;
  // Density and the effect's sensitivity are the same setting counted from opposite ends:
  // sensitivity 30 is density 70.
  density_ = lastDensity_ = 100.0f - Param(0, kSensitivityParam);
  AttachLook();
  Show(IDOK, true);
  Show(IDCANCEL, true);
  Show(kClose, false);

  const float tempo = Param(-1, kTempo);
  // The effect keeps tempo, the inverse: 0.5 there is a factor of 2 here. A tempo of 0 is read as
  // factor 1.
  tf_ = lastTf_ = Near(tempo, 0.0) ? 1.0 : 1.0 / tempo;
  // Both faders have 500 as their centre: one octave to each side, a factor of 0.5 to 2 or -12 to
  // 12 half steps. The formant fader counts tenths, starting at -12.
  for (int id : {kFactorFader, kPitchFader}) ::SendDlgItemMessage(d, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1000));
  ::SendDlgItemMessage(d, kDensityFader, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  ::SendDlgItemMessage(d, kFormantFader, TBM_SETRANGE, TRUE, MAKELPARAM(0, 240));
  UpdateTimeFader();
  semitones_ = Param(-1, kPitch);
  SetPitchFaderFromSemitones();
  ::SendDlgItemMessage(d, kDensityFader, TBM_SETPOS, TRUE, static_cast<LPARAM>(100 - density_));
  formant_ = Param(0, kFormantParam);
  ::SendDlgItemMessage(d, kFormantFader, TBM_SETPOS, TRUE, static_cast<LPARAM>(std::lround((formant_ + 12) * 10)));
  ::CheckDlgButton(d, kUseResampling, Param(0, kSliceParam) > 0.5f ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kFormantCorrection, Param(0, kCorrectionParam) > 0.5f ? BST_CHECKED : BST_UNCHECKED);
  const bool hq = object_ && (object_->ple_Flags2 & 0x80) && Member(-1) == Member(0) && Algorithm() == 7;
  ::CheckDlgButton(d, kHighQuality, hq ? BST_CHECKED : BST_UNCHECKED);
  const bool beats = HasBeatMarkersInRange(project_, 3, 0, 0, projectLength_) != 0;
  // With a wave source the setting simply follows whether there are markers. For an object in an
  // arrangement it keeps its value as long as markers exist.
  if (waveSource_ || !beats) SetParam(0, kPatchedParam, beats ? 1.0f : 0.0f);
  UpdatePatchedCheck();
  ::CheckDlgButton(d, kLongOverlap, Param(0, kLongOverlapParam) > 0.5f ? BST_CHECKED : BST_UNCHECKED);
  for (const char* degree : {"0", "1", "2", "3", "4", "5"})
    ::SendDlgItemMessage(d, kSmoothList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(degree));

  algorithms_.Attach(kAlgorithmList, this);
  FillAlgorithmList();
  SelectCurrentAlgorithm();
  (void)rx::EnableAlgorithmItems(&algorithms_, Automation(), 1, patcher_);
  // Its UpdateControls does nothing yet, as initialised_ is still false; the full update follows
  // at the end.
  AlgorithmChosen();

  for (int id : {kEighthMarkers, kOptionFlag}) {
    Show(id, false);
    Enable(id, false);
  }
  newLength_ = static_cast<int64_t>(static_cast<double>(oldLength_) * tf_);
  UpdateLengthDisplay(false);
  // Searching is not preset for more than 2000000 samples, about 45 seconds at 44100 Hz, nor where
  // markers exist already.
  if (wave_->pi_RangeInfo.ri_Right - wave_->pi_RangeInfo.ri_Left > 2000000 || beats) {
    SetParam(0, kFindBeatsParam, 0.0f);
    ::CheckDlgButton(d, kFindBeats, BST_UNCHECKED);
  }
  SetText(kOldBpm, "%.3f", oldBpm_);
  // The options of destructive processing belong to the patcher of the
  // master kinds only; the patcher's own check boxes stay hidden here.
  Show(kDestructOptions, patcher_ && (kind_ == 1 || kind_ == 7));
  Show(kKeepPatcherOpen, false);
  Show(kReopen, false);
  // Hidden: a copy is always made; both keep their values for the next run.
  Show(kCreateCopy, false);
  create_.createCopy = true;
  ::CheckDlgButton(d, kCreateCopy, BST_CHECKED);
  ::CheckDlgButton(d, kCreateCrossfade, create_.createCrossfade ? BST_CHECKED : BST_UNCHECKED);
  Show(kCreateCrossfade, false);
  if (object_ && kind_ != 2 && kind_ != 8) object_->ple_Flags |= 1u;
  // An effect that comes with a factor other than 1 shows its stretched length from the start.
  if ((kind_ == 1 || kind_ == 6 || kind_ == 7) && !Near(tf_, 0.0) && !Near(1.0 / tf_, 1.0)) ApplyObjectStretch(1.0 / tf_, 0);
  if (Automation()) {
    char text[256] = {};
    (void)::GetWindowText(d, text, sizeof text - 16);
    const std::string caption = std::string(text) + " [Automation]";
    ::SetWindowText(d, caption.c_str());
  }
  playing_ = rx::IsPlaybackRunning();
  // Playback already running counts as started by Play: a press on Play stops it, and so does the
  // end of the dialog.
  if (playing_) playingButton_ = kPlay;
  // Set last, so that edit changes, fader moves and list selections made while the dialog was
  // being filled were not handled as the user's.
  initialised_ = true;
  UpdateControls();
  return TRUE;
}

void CDSPB_TSPSRES::FillAlgorithmList() {
  // The algorithm of the wave's last patch is marked; its option bit does
  // not name another algorithm.
  const int patchCode = wave_ != nullptr ? (wave_->pi_PatchCode & 0xff) : 0;
  // Entries without a name and codes 6 and 7 are left out, so a position in the list says nothing
  // about the algorithm; the item data carries entry - 1 instead, together with the enabled bit
  // that readers mask off.
  for (int entry = 1; entry <= 8; ++entry) {
    int code = 0;
    const char* name = GetStretchAlgorithmName(entry, &code);
    if (!name || code == 7 || code == 6) continue;
    std::string text = name;
    if (code != 0 && code == patchCode) text += " *";
    const int at = algorithms_.AddEnabledString(text.c_str());
    if (at >= 0) algorithms_.SetItemData(at, static_cast<uintptr_t>(entry - 1) | rx::kPZCB_ItemEnabled);
  }
}

void CDSPB_TSPSRES::SelectCurrentAlgorithm() {
  int data = 0;
  if (!(Member(-1) == Member(1) || Algorithm() == 7)) {
    if (Algorithm() == 0) SetParam(0, kAlgorithmParam, 1.0f);
    data = DataOfAlgorithm(Algorithm());
  }
  int found = -1;
  for (int i = 0; i < algorithms_.GetCount(); ++i)
    if (static_cast<int>(algorithms_.GetItemData(i) & ~rx::kPZCB_ItemEnabled) == data) found = i;
  // With no entry for the algorithm found is -1, which clears the selection, and AlgorithmChosen
  // then does nothing.
  algorithms_.SetCurSel(found);
}

// Resampling has two carriers. With the high quality box or under automation the tempo/pitch
// member does it as algorithm 7; otherwise the resampling member is put in use. ResampleMode is
// meant to be true for both.
void CDSPB_TSPSRES::ChooseResample() {
  HWND d = GetSafeHwnd();
  if (::IsDlgButtonChecked(d, kHighQuality) == BST_CHECKED) {
    access_->SelectTempoPitch();
    SetParam(0, kAlgorithmParam, 7.0f);
  } else if (Automation()) {
    access_->SelectTempoPitch();
    SetParam(0, kAutomationParam, 1.0f);
    SetParam(0, kAlgorithmParam, 7.0f);
  } else {
    access_->SelectResample();
    SetParam(1, 3, 0.0f);
  }
}

void CDSPB_TSPSRES::AlgorithmChosen() {
  const int at = algorithms_.GetCurSel();
  if (at < 0 || !access_) return;
  const int data = static_cast<int>(algorithms_.GetItemData(at) & ~rx::kPZCB_ItemEnabled);
  if (data == 0) {
    ChooseResample();
  } else {
    access_->SelectTempoPitch();
    SetParam(0, kAlgorithmParam, static_cast<float>(AlgorithmOfData(data)));
    // Item data 4 to 6 are the algorithms 2, 3 and 4. Their density is held at 1 or more, so
    // sensitivity, fader and edit go to 99 together.
    if (data >= 4 && data <= 6 && density_ < 1.0f) {
      density_ = 1.0f;
      SetParam(0, kSensitivityParam, 99.0f);
      ::SendDlgItemMessage(GetSafeHwnd(), kDensityFader, TBM_SETPOS, TRUE, 99);
      SetText(kThreshold, "%#.4f", 100.0 - density_);
    }
  }
  // Written first because RefreshFromEffect(false) reads the factor from this edit. It also
  // applies the new algorithm's limits: a factor of 8 from resampling becomes 4 with algorithm 1.
  SetText(kFactor, "%.5f", tf_);
  RefreshFromEffect(false);
  UpdateControls();
  SetAlgorithmTooltip(data);
  if (!waveSource_) StartRedrawTimer();
}

void CDSPB_TSPSRES::SetAlgorithmTooltip(int data) {
  if (!tooltip_.GetSafeHwnd() || TooltipsOff() || data < 0 || data >= static_cast<int>(std::size(kAlgorithmTips)))
    return;
  CWnd* list = GetDlgItem(kAlgorithmList);
  if (!list) return;
  const std::string text = rx::ResString(kAlgorithmTips[data].stringId, kAlgorithmTips[data].text);
  tooltip_.UpdateTipText(text.c_str(), list);
}

void CDSPB_TSPSRES::AttachLook() {
  for (const FrameLook& f : kFrames) {
    if (!::GetDlgItem(GetSafeHwnd(), f.id)) continue;
    // Held by pointer: an attached control object must keep its address while the vector grows.
    auto frame = std::make_unique<rx::CColoredFrame>();
    if (frame->Attach(static_cast<UINT>(f.id), this, f.style)) frames_.push_back(std::move(frame));
  }
  for (int id : kColourButtons) {
    if (!::GetDlgItem(GetSafeHwnd(), id)) continue;
    auto button = std::make_unique<rx::CColorButton>();
    if (rx::AttachDialogButton(*button, static_cast<UINT>(id), this)) buttons_.push_back(std::move(button));
  }
}

// ---- redraw timer ----------------------------------------------------------

// The arrangement follows the preview once the edits rest: every step
// restarts the one timer.
void CDSPB_TSPSRES::StartRedrawTimer() {
  if (!GetSafeHwnd()) return;
  if (redrawTimer_) KillTimer(redrawTimer_);
  redrawTimer_ = SetTimer(kRedrawTimer, kRedrawDelayMs);
}

// Ends the wait whether the timer fired or not. The id is cleared, as WM_DESTROY takes a set one
// for a redraw still due.
void CDSPB_TSPSRES::RedrawNow() {
  if (redrawTimer_) KillTimer(redrawTimer_);
  redrawTimer_ = 0;
  if (project_) rx::RedrawArrangement(project_);
}

// ---- linked values ---------------------------------------------------------

void CDSPB_TSPSRES::ClampTimeFactor(bool writeAlways) {
  // A quarter to fourfold in general, resampling 0.1 to 10, algorithm 5 0.02 to 50. A factor of 0
  // from an empty edit thus becomes the lower limit, which keeps later divisions valid.
  double lo = 0.25, hi = 4.0;
  if (ResampleMode()) {
    lo = 0.1;
    hi = 10.0;
  } else if (Algorithm() == 5) {
    lo = 0.02;
    hi = 50.0;
  }
  const double was = tf_;
  tf_ = std::clamp(tf_, lo, hi);
  // Without writeAlways the edit is left alone if the factor was within the limits, so the typed
  // text keeps its form.
  if (writeAlways || tf_ != was) SetText(kFactor, "%.5f", tf_);
}

void CDSPB_TSPSRES::UpdateTimeFader() {
  // Logarithmic: factor 0.5 gives 0, 1 gives 500 and 2 gives 1000. Factors beyond that are legal
  // but pin the fader at its end.
  const double p = Near(tf_, 0.0) ? 0.0 : (std::log2(tf_) + 1.0) * 500.0;
  ::SendDlgItemMessage(GetSafeHwnd(), kFactorFader, TBM_SETPOS, TRUE, std::clamp<long>(std::lround(p), 0, 1000));
}

void CDSPB_TSPSRES::SetPitchFaderFromSemitones() {
  const long p = std::lround(500.0 + semitones_ * 500.0 / 12.0);
  ::SendDlgItemMessage(GetSafeHwnd(), kPitchFader, TBM_SETPOS, TRUE, std::clamp<long>(p, 0, 1000));
}

// As on a tape, length and pitch are tied while resampling: factor 2 is -12 half steps, 0.5 is 12.
// Other algorithms leave the pitch alone.
void CDSPB_TSPSRES::FollowPitchFromTime() {
  if (!ResampleMode() || Near(tf_, 0.0)) return;
  semitones_ = -12.0 * std::log2(tf_);
  SetText(kSemitones, "%#.5f", semitones_);
  SetParam(-1, kPitch, static_cast<float>(semitones_));
  const long p = std::lround(1000.0 - (std::log2(tf_) + 1.0) * 500.0);
  ::SendDlgItemMessage(GetSafeHwnd(), kPitchFader, TBM_SETPOS, TRUE, std::clamp<long>(p, 0, 1000));
}

void CDSPB_TSPSRES::UpdateLengthDisplay(bool keepEdit) {
  // The 0.1 keeps a product that rounding left just below a whole number, such as 44099.9999, from
  // being cut to 44099.
  if (!keepEdit) SetText(kNewLength, "%ld", static_cast<double>(static_cast<int64_t>(oldLength_ * tf_ + 0.1)));
  const std::string old = std::to_string(oldLength_) + "  ";
  ::SetDlgItemText(GetSafeHwnd(), kOldLength, old.c_str());
  const std::string rate = "Sample rate old: " + std::to_string(oldRate_);
  ::SetDlgItemText(GetSafeHwnd(), kOldRate, rate.c_str());
}

void CDSPB_TSPSRES::UpdateRateAdaptionButton() {
  // Off once the factor already bridges the two rates: a 48000 Hz wave in a 44100 Hz project
  // reaches that at 0.91875.
  const bool on = !ratesEqual_ && project_ && wave_ && std::fabs(oldRate_ * tf_ - project_->pi_Rate) >= 0.001;
  Enable(kRateAdaption, on);
}

// Where the changes come together: takes the factor from the effect or from the edit, clamps it,
// recomputes tempo, length and rate from it and writes effect, edits and faders.
void CDSPB_TSPSRES::RefreshFromEffect(bool fromEffect) {
  if (fromEffect) {
    // The member keeps the inverse in single precision: the factor the
    // dialog wrote itself stays exact, so 48000 x 0.91875 is still 44100.
    const float tempo = Param(-1, kTempo);
    if (Near(tf_, 0.0) || static_cast<float>(1.0 / tf_) != tempo) tf_ = Near(tempo, 0.0) ? 1.0 : 1.0 / tempo;
  } else {
    tf_ = Read(kFactor);
  }
  ClampTimeFactor(fromEffect);
  UpdateTimeFader();
  UpdateRateAdaptionButton();
  const bool resample = ResampleMode();
  // While resampling the pitch follows the factor; otherwise it is a setting of its own and is
  // read back from the effect.
  if (resample) {
    FollowPitchFromTime();
  } else {
    semitones_ = Param(-1, kPitch);
    SetPitchFaderFromSemitones();
  }
  // Past the clamp tf_ is at least 0.02 and can be divided by. 120 BPM at factor 2 gives 60.
  newBpm_ = oldBpm_ / tf_;
  SetText(kNewBpm, "%.3f", newBpm_);
  newLength_ = static_cast<int64_t>(static_cast<double>(oldLength_) * tf_);
  newRate_ = static_cast<int>(oldRate_ * tf_);
  SetText(kNewRate, "%ld", newRate_);
  UpdateLengthDisplay(false);
  // SetTempoFactor takes the time factor itself, not the inverse that the tempo parameter holds.
  if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
  SetParam(-1, kPitch, static_cast<float>(semitones_));
  if (!resample) SetParam(0, kFormantParam, static_cast<float>(formant_));
  ApplyTimeFactorIfChanged(false);
  if (kind_ == 1 || kind_ == 7) g_masterFactor.store(tf_);
}

void CDSPB_TSPSRES::ApplyTimeFactorIfChanged(bool force) {
  // Stored even when nothing else changes, since the playback side reads the atomic value and not
  // tf_.
  if (kind_ == 1 || kind_ == 7) g_masterFactor.store(tf_);
  // A factor within 1e-6 of the one last applied ends here, so refreshing the display does not
  // stretch the object again.
  if (!force && (Near(lastTf_, tf_) || Near(lastTf_, 0.0))) return;
  lastTf_ = tf_;
  if (Near(tf_, 0.0)) return;
  ApplyObjectStretch(1.0 / tf_, 0);
}

// tempoFactor is the inverse of tf_. Mode 0 is a preview step with a delayed redraw; mode 1, from
// OnOK and OnCancel, ends the preview.
void CDSPB_TSPSRES::ApplyObjectStretch(double tempoFactor, int mode) {
  if (!project_ || !access_ || !object_) return;
  const float kept = Param(-1, kTempo);
  rx::SetObjectStretchFactor(project_, object_, tempoFactor, 1);
  // Apart from the kinds 1, 6 and 7 only the object changes; the project's length and range stay.
  if (!(kind_ == 1 || kind_ == 6 || kind_ == 7)) {
    StartRedrawTimer();
    return;
  }
  {
    // Computed from the saved values: 100000 samples at tempo factor 0.5 become 200000. The
    // opening factor brings back the exact saved length and range, without rounding.
    if (!Near(tempoFactor, openFactor_) && !Near(tempoFactor, 0.0)) {
      project_->pi_Length = std::llround(static_cast<double>(projectLength_) / tempoFactor);
      project_->pi_RangeInfo.ri_Left = std::llround(static_cast<double>(savedRange_.ri_Left) / tempoFactor);
      project_->pi_RangeInfo.ri_Right = std::llround(static_cast<double>(savedRange_.ri_Right) / tempoFactor);
    } else {
      project_->pi_Length = projectLength_;
      project_->pi_RangeInfo = savedRange_;
    }
  }
  if (mode == 0) {
    StartRedrawTimer();
    return;
  }
  RedrawNow();
  access_->SetEffectParameter(-1, kTempo, kept, 1);
  CAudioEffect* active = Member(-1);
  if (active && !active->IsOn() && active->HasAudibleSetting(0)) (void)active->SetOn(true);
}

// ---- control states --------------------------------------------------------

void CDSPB_TSPSRES::UpdatePatchedCheck() {
  HWND d = GetSafeHwnd();
  if (!::GetDlgItem(d, kPatched) || !project_) return;
  const bool enough = HasBeatMarkersInRange(project_, 3, 0, 0, projectLength_) != 0;
  Enable(kPatched, enough);
  if (!enough) SetParam(0, kPatchedParam, 0.0f);
  ::CheckDlgButton(d, kPatched, enough && Param(0, kPatchedParam) > 0.5f ? BST_CHECKED : BST_UNCHECKED);
}

void CDSPB_TSPSRES::UpdateControls() {
  if (!initialised_ || !access_) return;
  HWND d = GetSafeHwnd();
  const int a = Algorithm();
  const bool resample = ResampleMode();
  const bool chosen = resample || a != 0;
  const bool automation = Automation();
  const bool beatAlgorithm = !resample && IsBeatMarkerAlgorithm(a);
  // Shown and enabled are separate: the controls need a wave source to appear, and are greyed
  // while the patched setting takes the markers already in the wave. The density fader stays
  // enabled even then.
  const bool beatsShown = beatAlgorithm && waveSource_;
  const bool beatsEnabled = beatAlgorithm && Param(0, kPatchedParam) < 0.5f;
  Enable(kPlay, chosen);
  Enable(IDOK, chosen);
  ::CheckDlgButton(d, kAntiAliasing, Param(0, kQualityParam) > 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kFindBeats, Param(0, kFindBeatsParam) != 0 ? BST_CHECKED : BST_UNCHECKED);
  UpdateRateAdaptionButton();

  for (int id : {kCrossfadeLabel, kCrossfade, kUseResampling}) Show(id, false);
  for (int id : {kThresholdLabel, kThreshold, kFindBeats, kResetBeats, kDensityFader}) {
    Show(id, beatsShown);
    Enable(id, id == kDensityFader ? beatAlgorithm : beatsEnabled);
  }
  Enable(kBeatBar, beatsEnabled);
  Show(kPatched, beatAlgorithm);
  UpdatePatchedCheck();
  Show(kLongOverlap, !resample && (a == 3 || a == 6));
  const bool formant = !resample && a == 4;
  for (int id : {kFormantFader, kFormant, kFormantLabel, kFormantCorrection}) {
    Show(id, formant);
    Enable(id, Param(0, kSliceParam) == 0.0f);
  }
  Show(kSmoothLabel, !resample && a == 5);
  Show(kSmoothList, !resample && a == 5);
  Enable(kSmoothList, !resample && a == 5);
  if (!resample && a == 5)
    ::SendDlgItemMessage(d, kSmoothList, CB_SETCURSEL, static_cast<WPARAM>(std::lround(Param(0, kSmoothParam))), 0);
  Enable(kGetLength, !resample && (a == 1 || a == 8));
  Show(kRateAdaption, resample && !ratesEqual_);
  Show(kHighQuality, resample);
  Enable(kHighQuality, resample && !automation);
  Show(kAntiAliasing, !resample);
  Enable(kAntiAliasing, !resample && a != 2 && a != 4 && !automation);
  // Automation locks the factor throughout while resampling, with other algorithms only during
  // playback.
  const bool timeOn = resample ? !automation : !(automation && playing_);
  for (int id : {kFactor, kFactorFader, kFactorBar, kNewLength}) Enable(id, timeOn);
  for (int id : {kSemitones, kPitchFader, kPitchBar}) Enable(id, !automation);
  Enable(kNewBpm, resample ? !automation : !(automation && playing_));
  Enable(kOldBpm, resample ? !automation : !(automation && playing_));
  Enable(kReset, !automation);
  (void)rx::EnableAlgorithmItems(&algorithms_, automation, 1, patcher_);
  SetText(kFactor, "%.5f", tf_);
  UpdateTimeFader();
  if (resample) {
    semitones_ = Near(tf_, 0.0) ? 0.0 : -12.0 * std::log2(tf_);
    density_ = std::clamp(density_, 1.0f, 100.0f);
    SetParam(0, kSensitivityParam, 100.0f - density_);
  } else {
    semitones_ = Param(-1, kPitch);
    SetPitchFaderFromSemitones();
  }
  SetText(kSemitones, "%#.5f", semitones_);
  // Last, so that what the effect holds has the final word in the edits. RefreshFromEffect must
  // not call UpdateControls in turn, or the two would never end.
  RefreshFromEffect(true);
}

// ---- handlers --------------------------------------------------------------

void CDSPB_TSPSRES::NewBpmLeft() {
  double bpm = Read(kNewBpm);
  // An empty or zero tempo means the old one, factor 1; it would otherwise be a divisor.
  if (Near(bpm, 0.0)) {
    bpm = oldBpm_;
    SetText(kNewBpm, "%.3f", bpm);
  }
  newBpm_ = bpm;
  tf_ = oldBpm_ / bpm;
  // The typed tempo may not give a factor beyond the algorithm's limits:
  // the edit would show one factor while the members play another.
  ClampTimeFactor(true);
  // Worked back from the clamped factor: with 120 BPM old, a typed 20 asks for factor 6, algorithm
  // 1 allows 4, and the edit shows 30.
  newBpm_ = oldBpm_ / tf_;
  SetText(kNewBpm, "%.3f", newBpm_);
  UpdateTimeFader();
  UpdateRateAdaptionButton();
  if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
  FollowPitchFromTime();
  UpdateLengthDisplay(false);
  ApplyTimeFactorIfChanged(false);
}

void CDSPB_TSPSRES::SemitonesLeft() {
  semitones_ = Read(kSemitones);
  const bool resample = ResampleMode();
  // 24 half steps in general; resampling and algorithm 5 go up to the pitch of a tenfold factor.
  const double limit = resample || Algorithm() == 5 ? kSemitoneLimit : 24.0;
  const double clamped = std::clamp(semitones_, -limit, limit);
  if (clamped != semitones_) {
    semitones_ = clamped;
    SetText(kSemitones, "%.5f", semitones_);
  }
  if (resample) {
    // 12 half steps up halve the length: factor 0.5. Without resampling the factor stays as it is.
    tf_ = std::pow(2.0, -semitones_ / 12.0);
    SetText(kFactor, "%.5f", tf_);
    if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
  }
  SetParam(-1, kPitch, static_cast<float>(semitones_));
  RefreshFromEffect(true);
}

void CDSPB_TSPSRES::RateAdaption() {
  if (ratesEqual_ || oldRate_ <= 0 || !project_ || project_->pi_Rate <= 0) return;
  // A 48000 Hz wave in a 44100 Hz project gets 0.91875, which makes 48000 samples into 44100.
  tf_ = static_cast<double>(project_->pi_Rate) / oldRate_;
  if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
  SetText(kFactor, "%.5f", tf_);
  RefreshFromEffect(true);
}

void CDSPB_TSPSRES::Reset() {
  tf_ = 1.0;
  semitones_ = 0.0;
  formant_ = 0.0;
  oldLength_ = std::max<int64_t>(GetProcessingLength(wave_), 0);
  oldRate_ = GetProcessingSampleRate(wave_);
  if (oldLength_ <= 0) oldLength_ = wave_->pi_Length;
  if (oldRate_ <= 0) oldRate_ = wave_->pi_Rate;
  // The effect is set before the refresh, which takes the factor from there and would bring the
  // old one back.
  SetParam(-1, kTempo, 1.0f);
  SetParam(-1, kPitch, 0.0f);
  SetParam(0, kFormantParam, 0.0f);
  SetText(kFactor, "%.5f", 1.0);
  SetText(kSemitones, "%.5f", 0.0);
  UpdateLengthDisplay(false);
  RefreshFromEffect(true);
}

namespace {
bool BeatMarkerAt(const ProjektInfo* p, int64_t position) {
  std::vector<int64_t> at;
  (void)SaveBeatMarkerPositions(p, &at, 0, p->pi_Length);
  return std::find(at.begin(), at.end(), position) != at.end();
}
}  // namespace

// Clears the range's markers in project and wave and searches anew, in two passes. It may change
// the wave's marked range and leaves it so; FindBeatMarkers saves and restores it.
bool CDSPB_TSPSRES::DetectBeatMarkers(ProjektInfo* wave, ProjektInfo* project, const rx::RangeInfo& range,
                                      int64_t projectLength, float density) {
  if (!wave) return false;
  BeatAnalyzer analysis;
  analysis.Load(wave);
  if (wave->pi_RangeInfo.ri_Left == 0 && wave->pi_RangeInfo.ri_Right == 0) wave->pi_RangeInfo.ri_Right = wave->pi_Length;
  if (project) {
    const bool none = range.ri_Left == 0 && range.ri_Right == 0;
    (void)DeleteBeatMarkersInRange(project, none ? 0 : range.ri_Left, none ? projectLength : range.ri_Right);
  }
  const int64_t start = wave->pi_RangeInfo.ri_Left, end = wave->pi_RangeInfo.ri_Right;
  (void)DeleteBeatMarkersInRange(wave, start, end);
  // The first pass works with the sensitivity, 100 - density. The range is emptied again after it,
  // so the second pass starts with just the two end markers.
  analysis.FirstPass(wave, 100.0f - density);
  analysis.FreeBuffers();
  (void)DeleteBeatMarkersInRange(wave, start, end);
  (void)AddBeatMarker(wave, start);
  (void)AddBeatMarker(wave, end);
  (void)analysis.DetectBeats(wave, start, end);
  return true;
}

// The part of the wave that `range` of the dialog's project plays: the
// range itself for a wave; for a wave's view, whose objects play pieces of
// the file (a part deleted in the view is skipped), the file's places
// under the range's ends, and the whole file for the whole view.
rx::RangeInfo CDSPB_TSPSRES::WaveRangeOf(const rx::RangeInfo& range) const {
  if (!project_ || !wave_ || project_ == wave_ || (project_->pi_Flags & rx::kPiWaveView) == 0) return range;
  rx::RangeInfo out = range;
  // Taken first, so that a whole view means the whole file, parts cut out of the view included.
  if (range.ri_Left <= 0 && range.ri_Right >= projectLength_) {
    out.ri_Left = 0;
    out.ri_Right = wave_->pi_Length;
    return out;
  }
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&project_->pi_Samples);
  const auto inWave = [&](int64_t x, bool end) {
    for (auto* o = track ? rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects) : nullptr; o; o = rx::ListNextAs(o)) {
      // Where two objects meet, a left end belongs to the one that starts there and a right end to
      // the one that stops there. Otherwise the range would reach into a neighbour's piece of the
      // file.
      if (o->ple_PI != wave_ || x < o->ple_StartZeit || x > o->ple_EndZeit || (end ? x == o->ple_StartZeit : x == o->ple_EndZeit))
        continue;
      // Distance into the object times its stretch, from its offset: an object at 500 with offset
      // 1000 and stretch 2 maps 600 to 1200.
      const double stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
      return std::clamp<int64_t>(o->ple_SourceOffset + std::llround(static_cast<double>(x - o->ple_StartZeit) * stretch), 0,
                                 wave_->pi_Length);
    }
    return std::clamp<int64_t>(x, 0, wave_->pi_Length);
  };
  out.ri_Left = inWave(range.ri_Left, false);
  out.ri_Right = inWave(range.ri_Right, true);
  // Objects that play the file in another order can turn the ends around; the range is then made
  // empty, which FindBeatMarkers takes as the whole wave.
  if (out.ri_Right < out.ri_Left) out.ri_Right = out.ri_Left;
  return out;
}

// A wave's view shows the markers of its own list: the beats found in the
// wave's marked range go there too, in the view's time, each where the
// view plays its place of the file (nowhere for a place the view left out).
// The wave's other markers are in the view's list already.
void CDSPB_TSPSRES::CopyFoundBeatsToView() {
  // With project_ and wave_ the same, the loop would add to the marker list it walks.
  if (!project_ || !wave_ || project_ == wave_ || (project_->pi_Flags & rx::kPiWaveView) == 0) return;
  rx::SampleInfo* track = rx::ListFirstAs<rx::SampleInfo>(&project_->pi_Samples);
  const auto plays = [&](const rx::PlayListEntry* o, int64_t position) {
    return o->ple_PI == wave_ && position >= o->ple_SourceOffset && position <= o->ple_SourceEnd;
  };
  for (auto* m = rx::ListFirstAs<rx::MarkerListEntry>(&wave_->pi_Markers[0]); m; m = rx::ListNextAs(m)) {
    // Relies on the wave's marked range, so FindBeatMarkers has to call this before it puts the
    // old range back.
    if (!IsBeatMarker(m) || m->ml_Position < wave_->pi_RangeInfo.ri_Left || m->ml_Position > wave_->pi_RangeInfo.ri_Right)
      continue;
    // The object of the view that plays this place of the wave.
    const rx::PlayListEntry* at = object_ && plays(object_, m->ml_Position) ? object_ : nullptr;
    for (auto* o = track ? rx::ListFirstAs<rx::PlayListEntry>(&track->si_Objects) : nullptr; o && !at; o = rx::ListNextAs(o))
      if (plays(o, m->ml_Position)) at = o;
    if (!at) continue;
    // An object at 500 with offset 1000 shifts by -500: the beat at 1200 in the wave lands at 700
    // in the view.
    const int64_t shift = at->ple_StartZeit - at->ple_SourceOffset;
    (void)rx::NewCursorEntry(project_, m->ml_Position + shift, m->ml_Name ? m->ml_Name : "", m->ml_Flags);
  }
}

void CDSPB_TSPSRES::FindBeatMarkers() {
  HWND d = GetSafeHwnd();
  const bool on = ::IsDlgButtonChecked(d, kFindBeats) == BST_CHECKED;
  SetParam(0, kFindBeatsParam, on ? 1.0f : 0.0f);
  if (!on || !wave_) return;
  const rx::RangeInfo kept = wave_->pi_RangeInfo;
  const rx::RangeInfo inWave = WaveRangeOf(savedRange_);
  if (patcher_ || inWave.ri_Left == inWave.ri_Right) {
    wave_->pi_RangeInfo.ri_Left = 0;
    wave_->pi_RangeInfo.ri_Right = wave_->pi_Length;
  } else {
    wave_->pi_RangeInfo = inWave;
  }
  const int64_t start = inWave.ri_Left, end = inWave.ri_Right;
  const bool partial = wave_->pi_RangeInfo.ri_Left != 0 || wave_->pi_RangeInfo.ri_Right != wave_->pi_Length;
  // Asked before the search, which deletes the markers in the range and puts its own at both ends.
  const bool atStart = partial && BeatMarkerAt(wave_, start);
  const bool atEnd = partial && BeatMarkerAt(wave_, end);
  if (DetectBeatMarkers(wave_, project_, savedRange_, projectLength_, density_)) {
    searched_ = true;
    // The markers the run put at the ends of a part of the wave are told
    // apart from beats the user had there.
    if (partial && !atStart) (void)FlagBeatMarkerAt(wave_, start);
    if (partial && !atEnd) (void)FlagBeatMarkerAt(wave_, end);
    CopyFoundBeatsToView();
    if (project_) rx::RedrawArrangement(project_);
    ::CheckDlgButton(d, kPatched, BST_CHECKED);
    // The found markers now count as the wave's own, so the effect is told to use them.
    SetParam(0, kPatchedParam, 1.0f);
  }
  wave_->pi_RangeInfo = kept;
  UpdateControls();
}

void CDSPB_TSPSRES::ResetBeatMarkers() {
  const int64_t start = savedRange_.ri_Left, end = savedRange_.ri_Right;
  if (project_) (void)DeleteBeatMarkersInRange(project_, start, end);
  if (wave_ && wave_ != project_) {
    // A wave's view resets the beats of the file's part under its range,
    // those it stops showing; the file keeps the beats shown elsewhere.
    rx::RangeInfo inWave = WaveRangeOf(savedRange_);
    // For an object of an ordinary arrangement the whole file is cleared, as it is when the range
    // is empty.
    if (!project_ || (project_->pi_Flags & rx::kPiWaveView) == 0 || inWave.ri_Left == inWave.ri_Right) {
      inWave.ri_Left = 0;
      inWave.ri_Right = wave_->pi_Length;
    }
    (void)DeleteBeatMarkersInRange(wave_, inWave.ri_Left, inWave.ri_Right);
  }
  HWND d = GetSafeHwnd();
  ::CheckDlgButton(d, kFindBeats, BST_UNCHECKED);
  SetParam(0, kFindBeatsParam, 0.0f);
  ::CheckDlgButton(d, kOptionFlag, BST_UNCHECKED);
  UpdatePatchedCheck();
  UpdateControls();
}

void CDSPB_TSPSRES::DensityMoved(int position) {
  // Fader 30 gives density 70 and sensitivity 30. At 100 the density stops at 1, sensitivity 99.
  density_ = std::max(1.0f, static_cast<float>(100 - position));
  SetParam(0, kSensitivityParam, 100.0f - density_);
  SetText(kThreshold, "%#.4f", Param(0, kSensitivityParam));
  if (::IsDlgButtonChecked(GetSafeHwnd(), kFindBeats) == BST_CHECKED) {
    // Scroll messages can repeat a position, and the markers are searched anew just for a new
    // density.
    if (density_ != lastDensity_) FindBeatMarkers();
    lastDensity_ = density_;
  }
}

void CDSPB_TSPSRES::Play(int button) {
  if (rx::IsPlaybackRunning()) {
    rx::StopPlayback(0x11);
    // The button that started playback only stops it; the other one stops it and then starts its
    // own.
    if (playingButton_ == button) {
      playingButton_ = 0;
      return;
    }
  }
  playingButton_ = 0;
  if (button == kPlay) {
    if (object_ && rx::PlayObjectPreview(project_, object_, 1)) playingButton_ = kPlay;
  } else if (wave_ && rx::PlayFromDialog(wave_, 0, 0)) {
    playingButton_ = kPlayOriginal;
  }
}

// What one of the two buttons started ends with the dialog.
void CDSPB_TSPSRES::StopOwnPlay() {
  // Playback begun elsewhere during the dialog goes on, as playingButton_ is 0 then.
  if (playingButton_ && rx::IsPlaybackRunning()) rx::StopPlayback(0x11);
  playingButton_ = 0;
}

BOOL CDSPB_TSPSRES::PreTranslateMessage(MSG* msg) {
  if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(msg);
  if (msg && msg->message == WM_KEYDOWN && initialised_) {
    HWND focus = ::GetFocus();
    if (msg->wParam == VK_SPACE) {
      // Space plays or stops from any control but kSpaceExempt, before the focused button or edit
      // gets it.
      if (::GetDlgCtrlID(focus) != kSpaceExempt || !::IsChild(GetSafeHwnd(), focus)) {
        Play(kPlay);
        return TRUE;
      }
    } else if ((msg->wParam >= 'A' && msg->wParam <= 'Z') || (msg->wParam >= 'a' && msg->wParam <= 'z')) {
      char cls[32] = {};
      if (focus) (void)::GetClassName(focus, cls, sizeof cls);
      // Letters typed into an edit stay there; elsewhere they go to the main window, for its
      // shortcuts. The test against this keeps the call from coming back here.
      const bool edit = strcasecmp(cls, "Edit") == 0 || strcasecmp(cls, "RichEdit") == 0 ||
                        strcasecmp(cls, "MixerEdit") == 0;
      CWnd* main = AfxGetMainWnd();
      if (!edit && main && main != this && main->PreTranslateMessage(msg)) return TRUE;
    }
  }
  return rx::CBeautyDialog::PreTranslateMessage(msg);
}

BOOL CDSPB_TSPSRES::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (code == BN_CLICKED) {
    switch (id) {
      case kCalculate: RefreshFromEffect(true); return TRUE;
      case kReset: Reset(); return TRUE;
      case kRateAdaption: RateAdaption(); return TRUE;
      case kFindBeats: FindBeatMarkers(); return TRUE;
      case kResetBeats: ResetBeatMarkers(); return TRUE;
      case kPatched: {
        const bool on = ::IsDlgButtonChecked(d, kPatched) == BST_CHECKED;
        SetParam(0, kPatchedParam, on ? 1.0f : 0.0f);
        // Without the patched markers the search setting goes off as well, so it has to be asked
        // for again.
        if (!on) {
          ::CheckDlgButton(d, kFindBeats, BST_UNCHECKED);
          SetParam(0, kFindBeatsParam, 0.0f);
        }
        UpdateControls();
        return TRUE;
      }
      case kUseResampling: {
        const bool on = ::IsDlgButtonChecked(d, id) == BST_CHECKED;
        SetParam(0, kSliceParam, on ? 1.0f : 0.0f);
        for (int c : {kFormantFader, kFormant, kFormantLabel, kFormantCorrection}) Enable(c, !on);
        return TRUE;
      }
      case kFormantCorrection: SetParam(0, kCorrectionParam, ::IsDlgButtonChecked(d, id) == BST_CHECKED); return TRUE;
      case kLongOverlap: SetParam(0, kLongOverlapParam, ::IsDlgButtonChecked(d, id) == BST_CHECKED); return TRUE;
      case kAntiAliasing:
        SetParam(0, kQualityParam, ::IsDlgButtonChecked(d, id) == BST_CHECKED ? 24.0f : 0.0f);
        return TRUE;
      case kHighQuality:
        if (::IsDlgButtonChecked(d, id) == BST_CHECKED) {
          access_->SelectTempoPitch();
          SetText(kFactor, "%.5f", tf_);
          RefreshFromEffect(false);
          SetParam(0, kAlgorithmParam, 7.0f);
        } else {
          ChooseResample();
          SetParam(1, 3, 0.0f);
        }
        UpdateControls();
        return TRUE;
      case kPlay:
      case kPlayOriginal: Play(id); return TRUE;
      case kClose: OnOK(); return TRUE;
      case kDestructOptions: (void)rx::ShowDestructEffectOptions(); return TRUE;
      case kReopen: GetWavePatcherState().reopen = ::IsDlgButtonChecked(d, id) == BST_CHECKED; return TRUE;
      case kKeepPatcherOpen: g_optionFlag = ::IsDlgButtonChecked(d, id) == BST_CHECKED; return TRUE;
      default: break;
    }
  }
  if (code == CBN_SELCHANGE && id == kSmoothList) {
    SetParam(0, kSmoothParam, static_cast<float>(::SendDlgItemMessage(d, kSmoothList, CB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  if (code == EN_KILLFOCUS && initialised_) {
    switch (id) {
      case kNewBpm: NewBpmLeft(); return TRUE;
      case kSemitones: SemitonesLeft(); return TRUE;
      // A factor is taken when the edit is left, not while typing, so "0." on the way to "0.5"
      // changes nothing.
      case kFactor:
        RefreshFromEffect(false);
        SetText(kFactor, "%.5f", tf_);
        return TRUE;
      case kNewLength: RefreshFromEffect(true); return TRUE;
      default: break;
    }
  }
  // Only changes from outside SetText pass, as writing_ is set during it. The length and tempo
  // edits act with each key.
  if (code == EN_CHANGE && initialised_ && !writing_) {
    if (id == kNewLength && oldLength_ > 0) {
      newLength_ = static_cast<int64_t>(Read(kNewLength));
      tf_ = static_cast<double>(newLength_) / static_cast<double>(oldLength_);
      // The factor edit follows at once, while the typed length is not rewritten until the edit is
      // left: with 48000 old, 96000 gives factor 2.
      ClampTimeFactor(true);
      UpdateTimeFader();
      if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
      FollowPitchFromTime();
      ApplyTimeFactorIfChanged(false);
      return TRUE;
    }
    if (id == kNewBpm && ::GetFocus() == ::GetDlgItem(d, kNewBpm)) {
      const double bpm = Read(kNewBpm);
      if (!Near(bpm, 0.0)) {
        tf_ = oldBpm_ / bpm;
        ClampTimeFactor(true);
        UpdateLengthDisplay(false);
        UpdateTimeFader();
        if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
        FollowPitchFromTime();
        ApplyTimeFactorIfChanged(false);
      }
      return TRUE;
    }
    if (id == kOldBpm) {
      oldBpm_ = Read(kOldBpm);
      // The factor stays and the new tempo follows: at factor 2 an old tempo of 100 gives 50.
      newBpm_ = Near(tf_, 0.0) ? oldBpm_ : oldBpm_ / tf_;
      SetText(kNewBpm, "%.3f", newBpm_);
      return TRUE;
    }
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CDSPB_TSPSRES::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kRedrawTimer) {
    RedrawNow();
    return 0;
  }
  // The timer dies with the window, so a redraw still due is done now.
  if (msg == WM_DESTROY && redrawTimer_) RedrawNow();
  if (msg == rx::PZCBN_SELECTED && initialised_) {
    AlgorithmChosen();
    return 0;
  }
  // lParam is null for the window's own scroll bars, which have no control to ask.
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && initialised_ && lParam) {
    HWND bar = reinterpret_cast<HWND>(lParam);
    const int id = ::GetDlgCtrlID(bar);
    const int p = static_cast<int>(::SendMessage(bar, TBM_GETPOS, 0, 0));
    if (id == kFactorFader) {
      // The inverse of UpdateTimeFader: 250 gives about 0.707, 1000 gives 2. The fader reaches 0.5
      // to 2; factors beyond need an edit.
      tf_ = std::pow(2.0, (p - 500) / 500.0);
      if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
      RefreshFromEffect(true);
      return 0;
    }
    if (id == kPitchFader) {
      // Position 750 is 6 half steps. Unless resampling, the factor is not touched.
      semitones_ = (p - 500) * 12.0 / 500.0;
      SetParam(-1, kPitch, static_cast<float>(semitones_));
      SetText(kSemitones, "%#.5f", semitones_);
      if (ResampleMode()) {
        tf_ = std::pow(2.0, -semitones_ / 12.0);
        if (access_) access_->SetTempoFactor(-1, static_cast<float>(tf_), 1);
        RefreshFromEffect(true);
      }
      return 0;
    }
    if (id == kFormantFader) {
      // 0 to 240 become -12 to 12: position 150 is 3.
      formant_ = p * 0.1 - 12.0;
      SetText(kFormant, "%.3f", formant_);
      RefreshFromEffect(true);
      return 0;
    }
    if (id == kDensityFader) {
      DensityMoved(p);
      return 0;
    }
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CDSPB_TSPSRES::OnOK() {
  if (GetWavePatcherState().running) return;
  StopOwnPlay();
  if (kind_ == 6 && wave_ && !ResampleMode() && !searched_) {
    // A beat-marker stretch of material without beat markers finds them
    // first, as "Find Beat Markers" does: the stretch follows them, and
    // they move with it.
    const bool beatAlgorithm = IsBeatMarkerAlgorithm(Algorithm());
    const rx::RangeInfo inWave = WaveRangeOf(savedRange_);
    int64_t l = inWave.ri_Left, r = inWave.ri_Right;
    if (l == r) l = 0, r = wave_->pi_Length;
    if (beatAlgorithm && !HasBeatMarkersInRange(wave_, 3, 0, l, r)) {
      ::CheckDlgButton(GetSafeHwnd(), kFindBeats, BST_CHECKED);
      FindBeatMarkers();
    }
  }
  if (kind_ == 1 || kind_ == 6 || kind_ == 7) {
    SetStretchDialogCreateOptions(create_);
    // The preview is taken back: the object returns to stretch 1 and the project to its saved
    // length and range, while the effect keeps the chosen tempo.
    ApplyObjectStretch(1.0, 1);
    if (project_->pi_RangeInfo.ri_Left == project_->pi_RangeInfo.ri_Right)
      project_->pi_RangeInfo.ri_Right = project_->pi_Length;
  }
  int patchCode = -1;
  if (patcher_) {
    // Asked while the window is there, since PatcherCode reads its position and a check box. A
    // negative code means a message was shown and keeps the dialog open.
    patchCode = PatcherCode();
    if (patchCode < 0) return;
  }
  EndDialog(IDOK);
  if (patchCode >= 0 && wave_) (void)RunWavePatch(project_, wave_, patchCode, GetWavePatcherState().reopen);
}

int CDSPB_TSPSRES::PatcherCode() {
  WavePatcherState& state = GetWavePatcherState();
  RECT r{};
  GetWindowRect(&r);
  state.left = r.left;
  state.top = r.top;
  const int engineCode = object_ ? GetObjectStretchAlgorithm(object_, 0) : 0;
  const int code = PatchCodeOfAlgorithm(engineCode, ::IsDlgButtonChecked(GetSafeHwnd(), kOptionFlag) == BST_CHECKED);
  if (state.skipChecks) return code;
  // The low byte is the patch code of the algorithm, numbered apart from the dialog's own
  // algorithms.
  const int algorithm = code & 0xff;
  if (algorithm == 0) {
    (void)rx::ShowMessageText("No algorithm was selected!", rx::mb::kIconWarning);
    return -1;
  }
  // These four follow beat markers and need some in the marked range. Any other code has the
  // project's markers removed instead.
  if (algorithm == 1 || algorithm == 5 || algorithm == 6 || algorithm == 7) {
    const int64_t l = project_->pi_RangeInfo.ri_Left, rr = project_->pi_RangeInfo.ri_Right;
    if (!HasBeatMarkersInRange(project_, 3, 0, l, rr)) {
      (void)rx::ShowMessageText("No beat markers found!", rx::mb::kIconWarning);
      return -1;
    }
  } else {
    (void)DeleteBeatMarkersInRange(project_, 0, project_->pi_Length);
  }
  return code;
}

void CDSPB_TSPSRES::OnCancel() {
  if (GetWavePatcherState().running) return;
  StopOwnPlay();
  // Unset after an early way out of OnInitDialog, when there is no preview to undo.
  if (initialised_) {
    // The opening factor makes ApplyObjectStretch restore the saved length and range.
    ApplyObjectStretch(openFactor_, 1);
    if (beatsSaved_ && wave_) {
      RestoreBeatMarkerPositions(wave_, savedBeats_, 0, wave_->pi_Length);
      if (project_ != wave_ && project_->pi_Kind != rx::kProjektVirtual)
        RestoreBeatMarkerPositions(project_, savedBeats_, 0, project_->pi_Length);
    }
  }
  rx::CBeautyDialog::OnCancel();
}

// ---- opening and the queries -----------------------------------------------

BOOL OpenTempoPitchResampleDialog(TempoPitchResampleAccess* access, EffectDialogContext* request) {
  if (!access) return FALSE;
  ProjektInfo* project = g_mixerQuery ? g_mixerQuery() : (request ? request->project : nullptr);
  if (request && request->kind == 6 && request->project) project = request->project;
  if (!project) return FALSE;
  CDSPB_TSPSRES dialog(project, access);
  if (request) dialog.SetRequest(request->kind, request->number);
  const int kind = dialog.RequestKind();
  const bool master = kind == 1 || kind == 7, object = kind == 2 || kind == 8;
  if (master) {
    // Set up before DoModal and cleared right after it, as the dialog is gone when this function
    // returns. Clearing the project makes readers fall back to 1.0.
    g_master = &dialog;
    g_masterProject.store(project);
    g_masterFactor.store(1.0);
  }
  if (object) g_object = &dialog;
  const INT_PTR r = dialog.DoModal();
  if (master) {
    g_master = nullptr;
    g_masterProject.store(nullptr);
    g_masterFactor.store(1.0);
  }
  if (object) g_object = nullptr;
  return r == IDOK;
}

// Reads the two atomics and no dialog, so the playback thread can call it. 1.0 means no change: no
// master dialog is open, or it belongs to another project. A null project takes whichever is open.
double GetStretchDialogTimeFactor(const ProjektInfo* project) {
  const ProjektInfo* open = g_masterProject.load();
  if (!open || (project && project != open)) return 1.0;
  return g_masterFactor.load();
}

void RefreshStretchDialogPlayState() {
  CDSPB_TSPSRES* d = g_object;
  // Only an object dialog on an arrangement is followed, and it is told only when the state has
  // changed, since each call updates the controls.
  if (!d || !d->Project() || d->Project()->pi_Kind != rx::kProjektVirtual) return;
  const bool playing = rx::IsPlaybackRunning();
  if (playing != d->SeenPlaying()) d->PlayStateChanged(playing);
}

void SetStretchDialogMixerQuery(ProjektInfo* (*query)()) { g_mixerQuery = query; }

bool StretchDialogOptionFlag() { return g_optionFlag; }

StretchCreateOptions StretchDialogCreateOptions() {
  // Both option words hold one bit per effect kind; reading and writing use the bit of this one.
  const uint32_t bit = rx::FxKindBit(rx::kFxResampleChainId);
  const rx::FxOptionWords& w = rx::GetFxOptionWords();
  return {(w.undoFunctionFlags & bit) != 0, (w.crossfade & bit) != 0};
}

void SetStretchDialogCreateOptions(const StretchCreateOptions& options) {
  const uint32_t bit = rx::FxKindBit(rx::kFxResampleChainId);
  rx::FxOptionWords& w = rx::GetFxOptionWords();
  w.undoFunctionFlags = options.createCopy ? w.undoFunctionFlags | bit : w.undoFunctionFlags & ~bit;
  w.crossfade = options.createCrossfade ? w.crossfade | bit : w.crossfade & ~bit;
}

void InstallStretchDialog() {
  CreateWavePatcher();
  // The rack effect "Resampling / Timestretching" of the destructive
  // effects is the chain whose first member is the container.
  rx::SetFxChainDialog([](ProjektInfo* project, CAudioEffect* chain, int effectId) {
    if (effectId != rx::kFxResampleChainId) return true;
    // The container is the chain itself or, failing that, the first member with id 150.
    CAudioEffect* first = chain && chain->GetEffectId() == 150 ? chain : nullptr;
    auto* members = dynamic_cast<CAudioEffChain*>(chain);
    for (int i = 0; !first && members && i < members->GetMemberCount(); ++i)
      if (members->MemberAt(i) && members->MemberAt(i)->GetEffectId() == 150) first = members->MemberAt(i);
    if (!first) return false;
    EffectDialogContext request;
    // Kind 6 makes the dialog take this project even if a mixer query is set.
    request.kind = 6;
    request.project = project;
    return rx::OpenEffectDialog(first, nullptr, false, &request) == 1;
  });
  (void)RegisterEffectDialog(150, [](CAudioEffect* effect, EffectDialogContext* context) -> int {
    auto* container = dynamic_cast<CTempoPitchResampleEffContainer*>(effect);
    // -1 refuses an effect that is no such container or has no dialog link; after that 2 is OK and
    // 3 everything else.
    if (!container || !container->DialogLink()) return -1;
    TempoPitchResampleAccess access;
    access.SetContainer(container);
    return OpenTempoPitchResampleDialog(&access, context) ? 2 : 3;
  });
}
