/*
 * Runs the modal dialog of the multiband stereo enhancer: it builds its own template, shows the
 * effect's values in edits, faders, knobs and a band graph, and writes changes straight to the
 * effect. Input arrives in OnCommand, WindowProc or the graph's callbacks, goes through the
 * parameter bridge and is read back as the bridge held it, before the other controls follow.
 * RefreshEnhancer then tells the engine, rebuilds the crossover where needed and redraws the
 * graph. The count busy_ silences what the dialog's own writes would set off, and initialised_
 * keeps input from the handlers outside the dialog's working life.
 */
#include "effectui/dynamics/enhancer_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/enhancers/multiband_enhancer.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effectui/services/engine_dialogs.h"
#include "effectui/services/preset_combo_text.h"
#include "effectui/analysers/visu_dlg.h"
#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/edit/fx_options.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/storage/progress.h"
#include "guikit/controls/color_controls.h"
#include "guikit/controls/knob.h"
#include "guikit/controls/point_plane.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/toolkit_state.h"
#include "guikit/skin/skin_pictures.h"
#include "io/services/mixer_strips.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "effectui/services/effect_dialog_caption.h"

namespace df = dialog_fields;
namespace ids = enhancer_ids;
namespace pf = rx::platform;
using rx::ProjektInfo;

namespace {

constexpr const char* kCaption = "MB Stereo Enhancer";
constexpr const char* kSoloQuestion =
    "SOLO mode is Active !\nDo you want to use this setting for the Effect calculation ?";
constexpr int kContinueButton = 21247, kCancelButton = 21368;

// These tables are indexed by band, 0 to 2, in step with parameter ids such as kStereo1 + i. A
// control's place in its row decides which band's parameter it moves.
const int kStereoEdits[3] = {CDSP10::kStereoEdit1, CDSP10::kStereoEdit2, CDSP10::kStereoEdit3};
const int kGainEdits[3] = {CDSP10::kGainEdit1, CDSP10::kGainEdit2, CDSP10::kGainEdit3};
const int kStereoKnobs[3] = {CDSP10::kStereoKnob1, CDSP10::kStereoKnob2, CDSP10::kStereoKnob3};
const int kPanKnobs[3] = {CDSP10::kPanKnob1, CDSP10::kPanKnob2, CDSP10::kPanKnob3};
const int kGainKnobs[3] = {CDSP10::kGainKnob1, CDSP10::kGainKnob2, CDSP10::kGainKnob3};
const int kStereoSliders[3] = {CDSP10::kStereoSlider1, CDSP10::kStereoSlider2, CDSP10::kStereoSlider3};
const int kSoloBands[3] = {CDSP10::kSoloBand1, CDSP10::kSoloBand2, CDSP10::kSoloBand3};
const int kPanTexts[3][2] = {{CDSP10::kPanLeft1, CDSP10::kPanRight1},
                             {CDSP10::kPanLeft2, CDSP10::kPanRight2},
                             {CDSP10::kPanLeft3, CDSP10::kPanRight3}};
// The order matters: knobs_ uses the same index, and OnInitDialog takes entries 6 to 8 for the
// gain knobs and i - 6 for their band.
const int kAllKnobs[9] = {CDSP10::kStereoKnob1, CDSP10::kStereoKnob2, CDSP10::kStereoKnob3,
                          CDSP10::kPanKnob1,    CDSP10::kPanKnob2,    CDSP10::kPanKnob3,
                          CDSP10::kGainKnob1,   CDSP10::kGainKnob2,   CDSP10::kGainKnob3};

// The opening copy is one for all enhancer dialogs of the run.
EnhancerSnapshot& Snapshot() {
  // OnInitDialog overwrites it at each opening, so it holds the values found by the dialog opened
  // last.
  static EnhancerSnapshot s;
  return s;
}

// The preset row's height and the top of the dialog-button row.
constexpr short kTopRow = 22, kButtonRow = 288;

rx::ui::dlg::DialogTemplate EnhancerTemplate() {
  using namespace resample_dialog;
  using I = CDSP10;
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  constexpr DWORD hfader = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
  rx::ui::dlg::DialogTemplate t = Frame(kCaption, 420, 262);
  auto knob = [](int id, short x, short y) { return Item("Static", id, "", x, y, 22, 22, SS_NOTIFY); };
  auto value = [](int id, short x, short y, short cx) { return Item("Static", id, "", x, y, cx, 9, SS_CENTER); };
  t.items = {
      // The graph's place and the split frequencies under it.
      Item("Static", 4435, "", 8, 8, 260, 70, SS_SUNKEN),
      Label(4474, "Split 1", 8, 82, 30), EditBox(I::kFreqEdit1, 40, 82, 34), Label(4472, "Hz", 76, 82, 12),
      value(I::kSplitText1, 90, 84, 40),
      Label(4475, "Split 2", 140, 82, 30), EditBox(I::kFreqEdit2, 172, 82, 34), Label(4473, "Hz", 208, 82, 12),
      value(I::kSplitText2, 222, 84, 40),
      Item("msctls_trackbar32", I::kFreqSlider1, "", 8, 98, 126, 14, hfader),
      Item("msctls_trackbar32", I::kFreqSlider2, "", 140, 98, 126, 14, hfader),
      // The three bands, each a column.
      Label(905, "Bass", 12, 122, 36), Label(906, "Mid", 96, 122, 36), Label(907, "High", 180, 122, 36),
      Label(4463, "Stereo", 12, 134, 26), Label(4464, "Stereo", 96, 134, 26), Label(4444, "Stereo", 180, 134, 26),
      knob(I::kStereoKnob1, 12, 142), knob(I::kStereoKnob2, 96, 142), knob(I::kStereoKnob3, 180, 142),
      Item("msctls_trackbar32", I::kStereoSlider1, "", 38, 130, 14, 44, vfader),
      Item("msctls_trackbar32", I::kStereoSlider2, "", 122, 130, 14, 44, vfader),
      Item("msctls_trackbar32", I::kStereoSlider3, "", 206, 130, 14, 44, vfader),
      EditBox(I::kStereoEdit1, 54, 146, 26), EditBox(I::kStereoEdit2, 138, 146, 26),
      EditBox(I::kStereoEdit3, 222, 146, 26),
      Label(4454, "Pan", 12, 178, 20), Label(4455, "Pan", 96, 178, 20), Label(4456, "Pan", 180, 178, 20),
      knob(I::kPanKnob1, 12, 188), knob(I::kPanKnob2, 96, 188), knob(I::kPanKnob3, 180, 188),
      value(I::kPanLeft1, 38, 192, 20), value(I::kPanRight1, 60, 192, 20),
      value(I::kPanLeft2, 122, 192, 20), value(I::kPanRight2, 144, 192, 20),
      value(I::kPanLeft3, 206, 192, 20), value(I::kPanRight3, 228, 192, 20),
      Label(4436, "Gain", 12, 214, 20), Label(4437, "Gain", 96, 214, 20), Label(4438, "Gain", 180, 214, 20),
      knob(I::kGainKnob1, 12, 224), knob(I::kGainKnob2, 96, 224), knob(I::kGainKnob3, 180, 224),
      EditBox(I::kGainEdit1, 38, 228, 30), EditBox(I::kGainEdit2, 122, 228, 30), EditBox(I::kGainEdit3, 206, 228, 30),
      Label(4476, "dB", 70, 228, 12), Label(4477, "dB", 154, 228, 12), Label(4478, "dB", 238, 228, 12),
      RateButton(I::kSoloBand1, "Solo", 54, 120, 26), RateButton(I::kSoloBand2, "Solo", 138, 120, 26),
      RateButton(I::kSoloBand3, "Solo", 222, 120, 26),
      // Mode, quality, axes, volume.
      Label(4467, "Mode", 276, 8, 60),
      CheckBox(I::kMultiband, "Multiband", 276, 20, 60), CheckBox(I::kDirPan, "Direction pan", 276, 32, 70),
      CheckBox(I::kSolo, "Solo", 276, 44, 40),
      Label(4468, "Band separation", 276, 58, 80),
      AutoCheck(I::kQuality1, "1", 276, 70, 20), AutoCheck(I::kQuality2, "2", 298, 70, 20),
      AutoCheck(I::kQuality3, "3", 320, 70, 20), AutoCheck(I::kQuality4, "4", 342, 70, 20),
      ListBox(I::kQualityList, 276, 84, 70),
      Label(4479, "Level", 276, 102, 30), AutoCheck(I::kScaleYLinear, "lin", 306, 102, 24),
      AutoCheck(I::kScaleYLog, "log", 332, 102, 24),
      Label(4480, "Frequency", 276, 114, 36), AutoCheck(I::kScaleXLinear, "lin", 314, 114, 24),
      AutoCheck(I::kScaleXLog, "log", 340, 114, 24),
      Label(4469, "Volume", 276, 130, 30), EditBox(I::kVolumeEdit, 310, 130, 26), Label(4470, "dB", 338, 130, 12),
      Item("msctls_trackbar32", I::kVolumeSlider, "", 356, 126, 14, 44, vfader),
      RateButton(I::kCorrelator, "Correlator", 276, 176, 60), PushButton(I::kReset, "Reset", 340, 176, 40),
      AutoCheck(I::kBypass, "Bypass", 276, 192, 50),
      RateButton(I::kSetup1, "1", 276, 210, 20), RateButton(I::kSetup2, "2", 298, 210, 20),
      RateButton(I::kSetup3, "3", 320, 210, 20),
      // Last, so that the frame stays behind what it surrounds.
      Item("Button", 902, "Bands", 4, 114, 262, 146, BS_GROUPBOX),
  };
  // The graph, the bands and the options lie in the big frame, between the
  // preset row and the dialog buttons.
  for (rx::ui::dlg::DialogItem& item : t.items) item.y = static_cast<short>(item.y + kTopRow);
  // These rows carry their final y and are appended after the shift above; listed with the others
  // they would slide down by another 22 units. The lowest shifted item, the Bands box, ends at 114
  // + 146 + 22 = 282, just above the button row at 288.
  const rx::ui::dlg::DialogItem rows[] = {
      Label(4365, "Presets", 6, 4, 30), ListBox(I::kPresetList, 38, 4, 130),
      PushButton(I::kLoad, "&Load", 172, 4, 30), PushButton(I::kSave, "&Save", 204, 4, 30),
      PushButton(I::kDelete, "Delete", 236, 4, 30),
      PushButton(I::kDestructOptions, "Options...", 290, 4, 56),
      CheckBox(I::kCreateCopy, "Create copy", 356, 3, 58), CheckBox(I::kCrossfade, "Crossfade", 356, 12, 58),
      PushButton(I::kTest, "&Test", 6, kButtonRow + 4, 44), DefaultButton(IDOK, "&OK", 276, kButtonRow + 4, 44),
      PushButton(IDCANCEL, "&Cancel", 324, kButtonRow + 4, 44),
      PushButton(I::kHelp, "&Help", 372, kButtonRow + 4, 44),
      // Frames behind everything.
      Item("Static", I::kPresetsFrame, "", 0, 0, 270, kTopRow, 0),
      Item("Static", I::kOptionsFrame, "", 200, 0, 150, kTopRow, 0),
      Item("Static", I::kBigFrame, "", 0, kTopRow, 420, kButtonRow - kTopRow, 0),
      Item("Static", I::kButtonFrame, "", 0, kButtonRow, 420, 22, 0),
  };
  t.items.insert(t.items.end(), std::begin(rows), std::end(rows));
  // The dialog ends 22 units below the top of the button row, at 310, which replaces the 262 given
  // to Frame.
  t.cy = kButtonRow + 22;
  return t;
}

std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// Text written without its change notice reaching the handlers.
void Quietly(HWND d, int id, const std::string& text) {
  // A control the layout lacks is skipped. For an edit the caller must hold busy_ raised around
  // this call: SetDlgItemText sends EN_CHANGE before it returns, and OnCommand drops that notice
  // only while busy_ is not 0. Static texts send no such notice.
  if (::GetDlgItem(d, id) != nullptr) SetDlgItemText(d, id, text.c_str());
}

}  // namespace

PresetFolders& EnhancerPresetFolders() {
  static PresetFolders folders;
  return folders;
}

CDSP10::CDSP10(CDSPEngine* engine)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      engine_(engine),
      response_(std::make_unique<EnhancerBandResponse>()) {
  InitModalIndirect(EnhancerTemplate(), nullptr);
  PresetFormat format{"ste", "Pre-set for Multi-band-Stereo-enhancer(*.ste)|*.ste|All Files (*.*)|*.*||", ""};
  format.offlineEntry = false;
  EffectPresetList::Hooks hooks;
  hooks.read = [this](const std::string& path) {
    // The count is lowered again before the controls are reloaded, because ReloadEnhancerControls
    // ends in a refresh that a raised count would skip.
    ++busy_;
    ReadEnhancerPreset(engine_, path);
    --busy_;
    ReloadEnhancerControls();
    SyncEnhancerKnobs();
    PlaceCrossoverHandles();
  };
  hooks.write = [this](PresetWrite& w) { return WritePresetFile(w); };
  hooks.restore = [this](EffectPresetList::Special which) {
    if (which != EffectPresetList::Special::kMixer) return;
    RestoreEnhancerSnapshot(Bridge(), Snapshot());
    ReloadEnhancerControls();
    SyncEnhancerKnobs();
  };
  // The hooks look presets_ up when they run. It is filled only by the last statement of this
  // constructor, so they must not be called before that.
  hooks.refresh = [this] { df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, *presets_); };
  // The list remembers its entry in the engine, which outlives the dialog;
  // the folders are those of every enhancer dialog.
  EnhancerState* state = engine_ != nullptr ? engine_->Enhancer() : nullptr;
  // With an engine state, the chosen entry and the modified mark live in the engine; otherwise
  // they live in this dialog and end with it. OnOK writes through presetMemory_.modified, so the
  // pointer has to stay valid while the dialog is open.
  presetMemory_ = state != nullptr ? PresetMemory{&state->presetIndex, &state->modified}
                                   : PresetMemory{&ownPresetIndex_, &ownModified_};
  presets_ = std::make_unique<EffectPresetList>(format, &EnhancerPresetFolders(), presetMemory_, std::move(hooks));
}

CDSP10::~CDSP10() {
  // The field goes first because its painting draws from graph_. Both calls can be repeats:
  // WM_DESTROY has normally removed the field already, and OnOK and OnCancel free the graph too.
  DestroyBandGraph();
  FreeEnhancerGraph(&graph_);
}

void CDSP10::SetOpening(ProjektInfo* project, int contextKind, int contextIndex) {
  project_ = project;
  contextKind_ = contextKind;
  contextIndex_ = contextIndex;
}

CDSPParamBridge* CDSP10::Bridge() const { return engine_ != nullptr ? engine_->Bridge() : nullptr; }

bool CDSP10::WritePresetFile(PresetWrite& w) const {
  if (Bridge() == nullptr) return false;
  bool ok = true;
  auto real = [&](const char* key, float value) {
    // The write stands before "&& ok" on purpose. The other way round, one failed key would stop
    // the remaining keys from being written; this way all are tried and a single failure still
    // makes the result false.
    ok = pf::WriteProfileString(w.ini(), kEnhancerPresetSection, key, PresetReal(value)) && ok;
  };
  auto integer = [&](const char* key, float value) {
    ok = pf::WriteProfileInt(w.ini(), kEnhancerPresetSection, key, static_cast<int>(value)) && ok;
  };
  real("Pan1", Param(ids::kPan1));
  real("Pan2", Param(ids::kPan1 + 1));
  real("Pan3", Param(ids::kPan1 + 2));
  real("Gain1", Param(ids::kGain1));
  real("Gain2", Param(ids::kGain1 + 1));
  real("Gain3", Param(ids::kGain1 + 2));
  integer("Freq_1", Param(ids::kFreq1));
  integer("Freq_2", Param(ids::kFreq2));
  real("Stereo1", Param(ids::kStereo1));
  real("Stereo2", Param(ids::kStereo1 + 1));
  real("Stereo3", Param(ids::kStereo1 + 2));
  real("Filter_Flatness", Param(ids::kSlope));
  integer("Quality", Param(ids::kQuality));
  integer("MuteFlag", Param(ids::kSolo));
  integer("MuteChannel", Param(ids::kSoloBand));
  integer("TwoChannelFlag", Param(ids::kMultiband));
  integer("scalex", Param(ids::kScaleX));
  integer("scaley", Param(ids::kScaleY));
  integer("EnhancerFlag", Param(ids::kDirPan));
  integer("Enhance", Param(ids::kVolume));
  return ok;
}

// Compares the live values with the engine's preset record, which ReadEnhancerPreset leaves
// filled. Whole-number values are cut to int before comparing, while widths, pans, gains and the
// volume must match exactly, so a width of 100.1 against 100 counts as a change. The axis scales
// are not compared: switching a graph axis does not mark the preset as modified.
bool CDSP10::IsEnhancerModified() const {
  if (Bridge() == nullptr) return false;
  const EnhancerValues& p = engine_->EnhancerPreset();
  const auto whole = [this](int id) { return static_cast<int>(Param(id)); };
  if (whole(ids::kFreq1) != p.freq1 || whole(ids::kFreq2) != p.freq2) return true;
  for (int i = 0; i < 3; ++i)
    if (Param(ids::kStereo1 + i) != p.stereo[i]) return true;
  for (int i = 0; i < 3; ++i)
    if (Param(ids::kPan1 + i) != p.pan[i]) return true;
  for (int i = 0; i < 3; ++i)
    if (Param(ids::kGain1 + i) != p.gain[i]) return true;
  if (Param(ids::kVolume) != p.volume) return true;
  if (whole(ids::kQuality) != p.quality || whole(ids::kSolo) != p.solo || whole(ids::kSoloBand) != p.soloBand)
    return true;
  if (Param(ids::kMultiband) != static_cast<float>(p.multiband)) return true;
  return whole(ids::kDirPan) != p.directionPan;
}

float CDSP10::Param(int id) const {
  CDSPParamBridge* b = Bridge();
  // Without a bridge 0 is returned, which callers cannot tell from a real 0; OnInitDialog
  // therefore refuses to open without one.
  return b != nullptr ? b->GetEnhancerParameter(id) : 0.0f;
}

void CDSP10::SetParam(int id, float value) {
  // The bridge may hold the value to its range, so what was passed in need not be what the effect
  // now has. Code that shows the result reads it back with Param.
  if (CDSPParamBridge* b = Bridge()) b->SetEnhancerParameter(id, value);
}

bool CDSP10::MultibandChecked() const {
  HWND d = GetSafeHwnd();
  // Reads the check box, not the parameter. A layout without the box counts as multiband, so the
  // outer bands stay usable there.
  return ::GetDlgItem(d, kMultiband) == nullptr || IsDlgButtonChecked(d, kMultiband) == BST_CHECKED;
}

int CDSP10::GainPosition(int band) const {
  float mn = 0, mx = 0;
  CDSPParamBridge* b = Bridge();
  const float g = b != nullptr ? b->GetEnhancerParameter(ids::kGain1 + band, &mn, &mx) : 0.0f;
  // An empty range, which is also what a missing bridge leaves, gives -1: callers take this as "no
  // knob". Otherwise the gain is spread over 0 to 200; with a range of -12 to 12, a gain of 6
  // gives 18 * 200 / 24 = 150. KnobMoved does the reverse.
  if (std::fabs(mx - mn) < 1e-6f) return -1;
  return static_cast<int>((g - mn) * 200.0f / (mx - mn));
}

void CDSP10::SetKnob(int id, int position) {
  // Ids without a knob are ignored quietly, since a knob is missing when its place is not in the
  // layout, its gain has no range or its creation failed.
  for (int i = 0; i < 9; ++i)
    if (kAllKnobs[i] == id && knobs_[i] != nullptr && knobs_[i]->GetSafeHwnd() != nullptr)
      knobs_[i]->SetPos(position, FALSE);
}

BOOL CDSP10::OnInitDialog() {
  initialised_ = false;
  if (engine_ == nullptr || Bridge() == nullptr) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // Changes made while no block ran are taken up before the values are read.
  (void)engine_->NotifyEffectChanged();
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  SetWindowText(kCaption);
  rx::SetEffectDialogCaption(GetSafeHwnd(), contextKind_, contextIndex_, nullptr);
  // Taken before the lines below change anything: the keep-level parameter is cleared and gains
  // are cut to whole decibels further down, and the list's mixer entry has to bring back the gains
  // as they were found.
  Snapshot() = TakeEnhancerSnapshot(Bridge());
  // Held at 1 until the controls are filled. Until then the refreshes inside the reload return at
  // once, and texts written to the edits do not come back as user input.
  busy_ = 1;
  SetParam(ids::kKeepLevel, 0.0f);
  rx::ProcessRunFlag.store(1);
  EngineControlFlags& flags = engine_->ControlFlags();
  flags.accepted = 0;
  flags.dialogOpen = 1;
  CreateBandGraph();
  // The knobs in the places the layout keeps for them.
  for (int i = 0; i < 9; ++i) {
    knobs_[i].reset();
    if (::GetDlgItem(d, kAllKnobs[i]) == nullptr) continue;
    if (i >= 6 && GainPosition(i - 6) < 0) continue;
    auto k = std::make_unique<rx::CQV_Knob>();
    rx::QVKnobInitData init;
    init.options = rx::QVK_OPT_SUBCLASS | rx::QVK_OPT_INIT | rx::QVK_OPT_KNOBCOLOR;
    init.maximum = 200;
    init.defaultValue = 100;
    init.needleColour = RGB(20, 40, 120);
    init.needleColourAtDefault = RGB(120, 120, 120);
    if (i >= 6) {
      float mn = 0, mx = 0, def = 0;
      // The double role of this call is the current gain and the knob's rest position. The default
      // gain is turned into a position as in GainPosition, so the knob's default lies where the
      // effect's default is rather than always at 100.
      const float g = Bridge()->GetEnhancerParameter(ids::kGain1 + i - 6, &mn, &mx, &def);
      // A gain starts on whole decibels.
      SetParam(ids::kGain1 + i - 6, std::trunc(g));
      init.defaultValue = static_cast<int>((def - mn) * 200.0f / (mx - mn));
    }
    if (k->InitFromData(this, static_cast<UINT>(kAllKnobs[i]), &init)) knobs_[i] = std::move(k);
  }
  for (int s : kStereoSliders) df::SetupFader(d, s, 200);
  df::SetupFader(d, kVolumeSlider, 200);
  df::SetupFader(d, kFreqSlider1, kSplitSliderMax);
  df::SetupFader(d, kFreqSlider2, kSplitSliderMax);
  for (const char* entry : {"Low", "Medium", "High"})
    SendDlgItemMessage(d, kQualityList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  // A one-time request: all three memories start from the present values, with the slope each
  // memory already had, and the request is then cleared so that a later opening keeps what the
  // user stored.
  if (flags.setupCaptureRequest == 1) {
    for (int i = 0; i < 3; ++i) CaptureEnhancerSetup(Bridge(), &engine_->EnhancerSetups()[i], false);
    flags.setupCaptureRequest = 0;
  }
  // Relies on the ids of the three setup buttons following one another and on currentSetup lying
  // in 0 to 2.
  CheckRadioGroup(kSetup1 + flags.currentSetup, true);
  for (int id : {static_cast<int>(kPresetsFrame), static_cast<int>(kOptionsFrame), static_cast<int>(kButtonFrame),
                 static_cast<int>(kBigFrame)}) {
    if (::GetDlgItem(d, id) == nullptr) continue;
    auto frame = std::make_unique<rx::CColoredFrame>();
    if (frame->Attach(static_cast<UINT>(id), this, id == kBigFrame ? rx::kFrameRaised : rx::kFrameEtched))
      frames_.push_back(std::move(frame));
  }
  AlignEnhancerFrames();
  // Set before the reload while busy_ is still 1: the change notices of the edits then reach this
  // class's OnCommand, which drops them, instead of going on to the base class.
  initialised_ = true;
  ReloadEnhancerControls();
  SyncEnhancerKnobs();
  CheckDlgButton(d, kBypass,
                 Param(ids::kBypass) > 0.5f || (effect_ != nullptr && !effect_->IsOn()) ? BST_CHECKED : BST_UNCHECKED);
  busy_ = 0;
  // A wave view renders into its file: it has no copy to make.
  const bool flagged =
      project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & 0x4000000u) != 0;
  df::Show(d, kCreateCopy, contextKind_ == 7 || (contextKind_ == 1 && !flagged));
  df::Show(d, kDestructOptions, contextKind_ == 1 || contextKind_ == 7);
  df::Show(d, kCrossfade, false);
  createCopy = (rx::EffectUndoOptionBits() & rx::kFxOptionStereoEnhancer) != 0;
  crossfade = (rx::EffectCrossfadeOptionBits() & rx::kFxOptionStereoEnhancer) != 0;
  CheckDlgButton(d, kCreateCopy, createCopy ? BST_CHECKED : BST_UNCHECKED);
  ShowPresets();
  SelectStoredPresetName();
  EnforceCrossoverOrder();
  // The first refresh that gets through, now that busy_ is 0. It is forced, so the crossover is
  // rebuilt even when the effect reports no changed filters.
  RefreshEnhancer(true);
  CenterWindow();
  // The correlator as the effect last had it.
  if ((Param(ids::kCorrelator) > 0.5f) != (correlator_ != nullptr)) {
    if (correlator_ == nullptr)
      OpenCorrelator();
    else
      CloseCorrelator();
  }
  UpdateCorrelatorButton();
  // Twice a second WindowProc compares the bypass button with the effect, which can be switched
  // from elsewhere while the dialog is open.
  SetTimer(kBypassTimer, 500);
  return TRUE;
}

// The entry named as the effect last kept it is shown selected; nothing is
// read from its file, the values stay those of the effect.
void CDSP10::SelectStoredPresetName() {
  CDSPParamBridge* b = Bridge();
  char name[256] = {};
  if (b == nullptr || !b->GetEnhancerString(ids::kPresetName, name, sizeof name) || name[0] == '\0') return;
  const auto& entries = presets_->Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first entry with exactly this text wins, and its index serves as the row in the combo
    // box, so both must be in the same order. CB_SETCURSEL sends no CBN_SELCHANGE, which is why no
    // preset gets loaded.
    if (entries[i].text != name) continue;
    SendDlgItemMessage(GetSafeHwnd(), kPresetList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return;
  }
}

// Closes the gaps between the frames after the template has been scaled to pixels. In template
// units the options frame moves from 200 to 270, where the presets frame ends, and the big frame
// then fills the space between these two and the button frame. A step is skipped when a control it
// needs is missing.
void CDSP10::AlignEnhancerFrames() {
  HWND d = GetSafeHwnd();
  // A control's place in the dialog's client coordinates; null when the
  // layout has no such control.
  auto place = [d](int id, RECT* r) -> HWND {
    HWND h = ::GetDlgItem(d, id);
    if (h == nullptr) return nullptr;
    ::GetWindowRect(h, r);
    ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(r), 2);
    return h;
  };
  // Also updates the caller's rectangle. The big frame's width and top are taken from the options
  // frame after its move, so a stale rectangle there would size it wrongly.
  auto move = [](HWND h, RECT* r, int left, int top, int width, int height) {
    ::MoveWindow(h, left, top, width, height, TRUE);
    *r = RECT{left, top, left + width, top + height};
  };
  RECT presets{}, options{}, buttons{}, big{};
  HWND optionsFrame = place(kOptionsFrame, &options);
  const bool havePresets = place(kPresetsFrame, &presets) != nullptr;
  if (optionsFrame != nullptr && havePresets)
    move(optionsFrame, &options, presets.right, presets.top, options.right - options.left,
         options.bottom - options.top);
  HWND bigFrame = place(kBigFrame, &big);
  if (bigFrame != nullptr && optionsFrame != nullptr && place(kButtonFrame, &buttons) != nullptr)
    move(bigFrame, &big, buttons.left, options.bottom, options.right - buttons.left, buttons.top - options.bottom);
  // The second and third setup buttons are set edge to edge behind the first: each takes the right
  // edge of the one before, so the row has to be walked in this order.
  RECT previous{};
  HWND first = place(kSetup1, &previous);
  for (int id : {kSetup2, kSetup3}) {
    RECT r{};
    HWND h = first != nullptr ? place(id, &r) : nullptr;
    if (h == nullptr) break;
    move(h, &r, previous.right, previous.top, r.right - r.left, r.bottom - r.top);
    previous = r;
  }
}

void CDSP10::ShowPresets() {
  presets_->Show(true);
  df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, *presets_);
}

// The common end of a change. It tells the engine, rebuilds the crossover filters only when forced
// or when the effect reports them changed, then brings enables, split texts and graph up to date.
// While busy_ is raised it does nothing at all, so a caller that needs the refresh must lower the
// count first.
void CDSP10::RefreshEnhancer(bool force) {
  if (busy_ != 0 || !initialised_) return;
  engine_->LoadEnhancerState();
  auto* effect = dynamic_cast<CMultibandEnhancer*>(effect_);
  CAECMultibandEnhancerInterface* iface = effect != nullptr ? effect->Interface() : nullptr;
  // OpenCorrelator leaves redesignPending_ set to ask for one rebuild. A refresh turned away above
  // does not use it up; the first one to reach this line does.
  force = force || redesignPending_;
  redesignPending_ = false;
  if (iface != nullptr && (force || iface->EnhancerFiltersChanged() != 0)) (void)iface->RebuildEnhancerCrossover();
  UpdateEnhancerEnables();
  ShowSplitTexts();
  if (pointField_ != nullptr && pointField_->GetSafeHwnd() != nullptr) pointField_->Invalidate(FALSE);
}

// ---- the band graph ----

int CDSP10::GraphSampleRate() const {
  // The mixer's project when one was shown, else the effect's own rate.
  if (project_ != nullptr && project_->pi_Rate > 0) return project_->pi_Rate;
  // Without a project rate the effect is asked, and 44100 is the last resort, so the frequency
  // axis has a positive rate to work with.
  auto* effect = dynamic_cast<CMultibandEnhancer*>(effect_);
  CAECMultibandEnhancerInterface* iface = effect != nullptr ? effect->Interface() : nullptr;
  const int rate = iface != nullptr ? iface->GetSampleRate() : 0;
  return rate > 0 ? rate : 44100;
}

bool CDSP10::LinearFrequencyAxis() const { return static_cast<int>(Param(ids::kScaleX)) == 1; }

double CDSP10::CrossoverXToFrequency(double x, bool linear) const {
  // The leading :: picks the free function of the same name; without it the lookup would stop at
  // this member, which does not take four arguments. x counts from the plot's left edge.
  return ::CrossoverXToFrequency(x, linear, graph_.Width(), GraphSampleRate());
}

int CDSP10::CrossoverFrequencyToX(double frequency, bool linear) const {
  return ::CrossoverFrequencyToX(frequency, linear, graph_.Width(), GraphSampleRate());
}

void CDSP10::MeasureBandsIfChanged() {
  auto* effect = dynamic_cast<CMultibandEnhancer*>(effect_);
  CAECMultibandEnhancerInterface* iface = effect != nullptr ? effect->Interface() : nullptr;
  if (iface == nullptr) return;
  // The response is measured again only when a split, the quality or the sample rate differs from
  // the last measurement. Widths, pans and gains are left out, so turning those knobs repaints the
  // graph without measuring.
  const float with[4] = {Param(ids::kFreq1), Param(ids::kFreq2), Param(ids::kQuality),
                         static_cast<float>(GraphSampleRate())};
  if (std::equal(with, with + 4, measuredWith_)) return;
  // The values are remembered only after a successful measurement; after a failure the next paint
  // or text update tries again.
  if (iface->MeasureEnhancerBands(GraphSampleRate(), response_.get())) std::copy(with, with + 4, measuredWith_);
}

namespace {
// A handle: the slider knob cut from the style picture at the bottom of a
// column as tall as the graph, the rest transparent.
std::unique_ptr<rx::CQV_DIB> HandleImage(const rx::CQV_DIB& style, const RECT& cut, int height) {
  auto image = std::make_unique<rx::CQV_DIB>();
  const int w = cut.right - cut.left, h = cut.bottom - cut.top;
  // No image is made for an empty cut or a graph lower than the knob; CreateBandGraph then leaves
  // the field's own point look in place.
  if (w <= 0 || h <= 0 || height < h || !image->Create(w, height, 24)) return nullptr;
  image->FillRect(RECT{0, 0, w, height}, rx::kQVTransparent);
  rx::CQV_DIB knob;
  if (!style.IsEmpty() && knob.CopySection(style, cut)) {
    (void)knob.CopyTo(image.get(), 0, height - h);
  } else {
    // Without the style picture a plain knob.
    image->FillRect(RECT{0, height - h, w, height}, RGB(200, 200, 210));
    image->FillRect(RECT{w / 2 - 1, height - h, w / 2 + 1, height}, RGB(60, 60, 70));
  }
  return image;
}
}  // namespace

void CDSP10::CreateBandGraph() {
  HWND place = ::GetDlgItem(GetSafeHwnd(), kBandGraph);
  DestroyBandGraph();
  if (place == nullptr) return;
  RECT frame{};
  ::GetWindowRect(place, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  auto field = std::make_unique<rx::CQV_PointField>(this, nullptr, this);
  rx::QVPointFieldInitData init;
  init.options = rx::QVPF_OPT_SUBCLASS;
  // The field is still a local here and becomes pointField_ only at the end. A failure at this
  // point leaves the dialog without a graph, and a paint during the setup finds pointField_ null
  // and returns.
  if (!field->ApplyInitData(this, kBandGraph, &init) || field->GetSafeHwnd() == nullptr) return;
  constexpr UINT kOptions = rx::QVPF_INFO_NOINFO | rx::QVPF_ENABLE_RIGHTCLICK | rx::QVPF_ENABLE_LOCK_MOVE_Y |
                            rx::QVPF_DISABLE_MESSAGES;  // 2338: across only, no messages
  const int alpha = rx::QVGUIUtils().GetAlphaBlend() != nullptr ? 210 : 254;
  field->Init(field.get(), 0, kOptions, alpha);
  SetupEnhancerGraph(&graph_, width, height, static_cast<int>(Param(ids::kScaleX)),
                     static_cast<int>(Param(ids::kScaleY)));
  graph_.sampleRate = GraphSampleRate();
  rx::CQV_DIB style;
  (void)style.LoadBmp((rx::GetBitmapsFolder() + "v8_style_stenh.bmp").c_str());
  const RECT cuts[2] = {{0, 0, 47, 13}, {0, 13, 47, 26}};
  rx::CQV_DIB* images[2] = {};
  for (int i = 0; i < 2; ++i) {
    // The field is handed bare pointers, while handleImages_ owns the pictures. They are used only
    // as a pair: if one could not be made, neither is set.
    handleImages_[i] = HandleImage(style, cuts[i], height);
    images[i] = handleImages_[i].get();
  }
  if (images[0] != nullptr && images[1] != nullptr) field->SetPointImages(images, 2);
  // A handle's value is its offset from the graph's left edge, which lies
  // 30 pixels into the field.
  field->SetXRange(-graph_.Plot().left, width - graph_.Plot().left, 1, FALSE);
  field->SetYRange(0, 12.0, 1, FALSE);
  const double start[2] = {0, 0};
  for (int image : {1, 2}) (void)field->AddPoint(image, start, 1, rx::kQVPointFieldDefaultZ);
  pointField_ = std::move(field);
  // Both handles were added at 0; this mark makes the first paint move them to the real split
  // frequencies and then set it to 2, so later paints leave them alone.
  handlesPending_ = 1;
}

void CDSP10::DestroyBandGraph() {
  if (pointField_ != nullptr && pointField_->GetSafeHwnd() != nullptr) pointField_->UnsubclassWindow();
  pointField_.reset();
}

void CDSP10::PlaceCrossoverHandles() {
  if (pointField_ == nullptr || pointField_->GetSafeHwnd() == nullptr) return;
  // The axis is taken from the parameter, not from graph_, because a click on an axis button calls
  // this before the paint that sets graph_ up for the new scale. Height 6 is the middle of the
  // field's range of 0 to 12.
  const bool linear = LinearFrequencyAxis();
  const double p0[2] = {static_cast<double>(CrossoverFrequencyToX(Param(ids::kFreq1), linear)), 6.0};
  const double p1[2] = {static_cast<double>(CrossoverFrequencyToX(Param(ids::kFreq2), linear)), 6.0};
  pointField_->SetPointPos(0, p0);
  pointField_->SetPointPos(1, p1);
}

BOOL CDSP10::CanMoveCrossoverHandle(int index, const double position[2]) {
  // The place is cut to a whole pixel and turned into a frequency, which must lie in the range of
  // that split: 75 to 18000 for the lower, 125 to 19000 for the upper. These are the limits of the
  // two sliders as well.
  const double f = CrossoverXToFrequency(std::trunc(position[0]), graph_.Linear());
  if (index == 0) return f >= kFreq1Min && f <= kFreq1Max ? TRUE : FALSE;
  if (index == 1) return f >= kFreq2Min && f <= kFreq2Max ? TRUE : FALSE;
  return TRUE;
}

void CDSP10::OnCrossoverHandleMoved(int, int, int index) {
  HWND d = GetSafeHwnd();
  if (pointField_ == nullptr || ::GetDlgItem(d, kMultiband) == nullptr || !MultibandChecked()) return;
  if (index != 0 && index != 1) return;
  // A ratio of 1 lets the two splits meet at the same frequency but not cross.
  constexpr float kMinRatio = 1.0f;
  double pos[2] = {0, 0};
  pointField_->GetPointPos(index, pos);
  const bool linear = graph_.Linear();
  const float f = static_cast<float>(CrossoverXToFrequency(pos[0], linear));
  // One handle pushes the other along: the upper split stays above the lower.
  if (index == 1) {
    SetParam(ids::kFreq2, f);
    // With the lower split at 500 and the upper handle dragged to 400, 500 > 400 holds, so the
    // lower split becomes 400 and its handle is moved along. The comparison uses values read back
    // from the effect, not the dragged position.
    if (Param(ids::kFreq1) * kMinRatio > Param(ids::kFreq2)) {
      SetParam(ids::kFreq1, Param(ids::kFreq2) / kMinRatio);
      const double p0[2] = {static_cast<double>(CrossoverFrequencyToX(Param(ids::kFreq1), linear)), 6.0};
      pointField_->SetPointPos(0, p0);
    }
  } else {
    SetParam(ids::kFreq1, f);
    if (Param(ids::kFreq2) < Param(ids::kFreq1) * kMinRatio) {
      SetParam(ids::kFreq2, Param(ids::kFreq1) * kMinRatio);
      const double p1[2] = {static_cast<double>(CrossoverFrequencyToX(Param(ids::kFreq2), linear)), 6.0};
      pointField_->SetPointPos(1, p1);
    }
  }
  ++busy_;
  Quietly(d, kFreqEdit1, Format("%.0f", std::trunc(Param(ids::kFreq1))));
  Quietly(d, kFreqEdit2, Format("%.0f", std::trunc(Param(ids::kFreq2))));
  --busy_;
  ShowPanLevels();
  ShowBandGains();
  RefreshEnhancer(false);
  SyncEnhancerControls();
}

void CDSP10::OnPointFieldPaint(CWnd*, HDC dc) {
  if (pointField_ == nullptr) return;
  const int sx = static_cast<int>(Param(ids::kScaleX)), sy = static_cast<int>(Param(ids::kScaleY));
  // The axes are set up again only when a scale differs from the one last drawn. Any value other
  // than 1 counts as 2, here as in the comparison for the level axis.
  if (graph_.bands.xScale != (sx == 1 ? 1 : 2) || graph_.records.filterView.dB_lin_vs_log != (sy == 1 ? 1 : 2)) {
    RECT c{};
    pointField_->GetClientRect(&c);
    SetupEnhancerGraph(&graph_, c.right, c.bottom, sx, sy);
  }
  MeasureBandsIfChanged();
  EnhancerBandView view;
  if (response_->sampleRate > 0) {
    view.bass = response_->bass;
    view.mid = response_->mid;
    view.high = response_->high;
  }
  view.solo = Param(ids::kSolo) > 0.5f;
  view.soloBand = static_cast<int>(Param(ids::kSoloBand));
  PaintEnhancerGraph(dc, &graph_, view, GraphSampleRate());
  const bool multiband = MultibandChecked();
  pointField_->SetPointHidden(0, multiband ? FALSE : TRUE);
  pointField_->SetPointHidden(1, multiband ? FALSE : TRUE);
  if (multiband && graph_.dotPen != nullptr) {
    const GraphRect& r = graph_.Plot();
    HGDIOBJ old = SelectObject(dc, graph_.dotPen);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // The lines stand where the measured bands really cross, which can differ from the handles at
    // the wanted frequencies. These values are in thousandths of a hertz, hence the division by
    // 1000.
    for (int32_t split : {response_->splitActual1, response_->splitActual2}) {
      const int x = r.left + CrossoverFrequencyToX(split / 1000.0, graph_.Linear());
      MoveToEx(dc, x, r.top, nullptr);
      LineTo(dc, x, r.bottom);
    }
    // The device context belongs to the caller and the pen to graph_, so the old mode and pen are
    // put back before leaving.
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
  }
  if (handlesPending_ == 1) {
    PlaceCrossoverHandles();
    handlesPending_ = 2;
  }
}

void CDSP10::ShowSplitTexts() {
  HWND d = GetSafeHwnd();
  MeasureBandsIfChanged();
  // Where the bands really hand over, in kilohertz.
  const bool on = Param(ids::kMultiband) > 0.5f;
  // Thousandths of a hertz to kilohertz: 500000 shows as "0.50". With multiband off there is no
  // split to show, only a dash.
  Quietly(d, kSplitText1, on ? Format("%#.2f", response_->splitActual1 / 1000000.0) : "-");
  Quietly(d, kSplitText2, on ? Format("%#.2f", response_->splitActual2 / 1000000.0) : "-");
}

void CDSP10::SyncEnhancerControls() {
  HWND d = GetSafeHwnd();
  for (int i = 0; i < 3; ++i) df::SetFader(d, kStereoSliders[i], static_cast<int>(Param(ids::kStereo1 + i)));
  const int middle = static_cast<int>(Param(ids::kStereo1 + 1));
  SetKnob(kStereoKnob2, middle);
  // The middle width's text is rewritten only when it is empty or its whole part differs from the
  // value. A text such as 87.5 is therefore not cut to 87 each time another control calls this.
  if (df::EditInteger(d, kStereoEdit2, 10) != middle || df::EditText(d, kStereoEdit2, 10).empty()) {
    ++busy_;
    Quietly(d, kStereoEdit2, Format("%.0f", middle));
    --busy_;
  }
  df::SetFader(d, kFreqSlider1, SplitPositionOf(static_cast<int>(Param(ids::kFreq1)), kFreq1Min, kFreq1Max));
  df::SetFader(d, kFreqSlider2, SplitPositionOf(static_cast<int>(Param(ids::kFreq2)), kFreq2Min, kFreq2Max));
  const bool multiband = Param(ids::kMultiband) > 0.5f;
  CheckDlgButton(d, kMultiband, multiband ? BST_CHECKED : BST_UNCHECKED);
  for (int s : kSoloBands) df::Enable(d, s, multiband);
  const bool solo = Param(ids::kSolo) > 0.5f;
  CheckDlgButton(d, kSolo, solo ? BST_CHECKED : BST_UNCHECKED);
  if (solo) {
    const int band = static_cast<int>(Param(ids::kSoloBand));
    for (int i = 0; i < 3; ++i) CheckDlgButton(d, kSoloBands[i], band == i + 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  df::SetFader(d, kVolumeSlider, SliderPositionOfVolume(Param(ids::kVolume)));
  CheckDlgButton(d, kDirPan, Param(ids::kDirPan) > 0.5f ? BST_CHECKED : BST_UNCHECKED);
}

void CDSP10::SyncEnhancerKnobs() {
  for (int i = 0; i < 3; ++i) {
    // The pan knob runs against the parameter: pan 50 stands at 150, and KnobMoved turns 150 back
    // into 50.
    SetKnob(kPanKnobs[i], static_cast<int>(200.0f - Param(ids::kPan1 + i)));
    if (const int g = GainPosition(i); g >= 0) SetKnob(kGainKnobs[i], g);
    SetKnob(kStereoKnobs[i], static_cast<int>(Param(ids::kStereo1 + i)));
  }
}

void CDSP10::ReloadEnhancerControls() {
  HWND d = GetSafeHwnd();
  if (d == nullptr) return;
  // A count and not a flag, because ShowBandGains and SyncEnhancerControls raise and lower it
  // again inside this stretch; a flag would be cleared by the first of them.
  ++busy_;
  Quietly(d, kFreqEdit1, Format("%.0f", std::trunc(Param(ids::kFreq1))));
  Quietly(d, kFreqEdit2, Format("%.0f", std::trunc(Param(ids::kFreq2))));
  // The edits' texts are what the values become: widths in tenths, the
  // volume in whole decibels.
  for (int i = 0; i < 3; ++i) {
    // A width of 87.46 is shown as 87.5, and 87.5 is then written back. Text and effect agree
    // afterwards, so leaving the edit untouched changes nothing.
    const std::string text = Format("%5.1f", Param(ids::kStereo1 + i));
    Quietly(d, kStereoEdits[i], text);
    SetParam(ids::kStereo1 + i, static_cast<float>(std::atof(text.c_str())));
  }
  const long volume = static_cast<long>(Param(ids::kVolume));
  Quietly(d, kVolumeEdit, std::to_string(volume));
  SetParam(ids::kVolume, static_cast<float>(volume));
  ShowPanLevels();
  ShowBandGains();
  for (int id : {kSoloBand1, kSoloBand2, kSoloBand3, kSolo, kMultiband, kScaleXLinear, kScaleXLog, kScaleYLinear,
                 kScaleYLog, kDirPan})
    CheckDlgButton(d, id, BST_UNCHECKED);
  const int sx = static_cast<int>(Param(ids::kScaleX)), sy = static_cast<int>(Param(ids::kScaleY));
  if (sx == 1 || sx == 2) CheckDlgButton(d, sx == 1 ? kScaleXLinear : kScaleXLog, BST_CHECKED);
  if (sy == 1 || sy == 2) CheckDlgButton(d, sy == 1 ? kScaleYLinear : kScaleYLog, BST_CHECKED);
  const float mute = Param(ids::kSolo);
  CheckDlgButton(d, kSolo, static_cast<int>(mute) != 0 ? BST_CHECKED : BST_UNCHECKED);
  if (mute == 1.0f) {
    const int band = static_cast<int>(Param(ids::kSoloBand));
    if (band >= 1 && band <= 3) CheckDlgButton(d, kSoloBands[band - 1], BST_CHECKED);
  }
  SetQualitySelection(true, static_cast<int>(Param(ids::kQuality)));
  if (Param(ids::kMultiband) != 0.0f) CheckDlgButton(d, kMultiband, BST_CHECKED);
  if (Param(ids::kDirPan) != 0.0f) CheckDlgButton(d, kDirPan, BST_CHECKED);
  SyncEnhancerControls();
  UpdateEnhancerEnables();
  --busy_;
  // Has an effect only when no outer call holds busy_. During OnInitDialog it is skipped, and the
  // forced refresh there takes its place.
  RefreshEnhancer(false);
}

void CDSP10::UpdateEnhancerEnables() {
  HWND d = GetSafeHwnd();
  // Without multiband the outer bands, the splits, the quality and solo are greyed out. The middle
  // band's controls are not listed and stay usable, and the volume is enabled in just this case,
  // which is why Scrolled accepts it only then.
  const bool m = Param(ids::kMultiband) > 0.5f;
  for (int id : {kStereoEdit1, kStereoSlider1, kPanLeft1, kPanRight1, kGainEdit1, kPanLeft3, kPanRight3,
                 kStereoEdit3, kStereoSlider3, kGainEdit3, kSoloBand1, kSoloBand2, kSoloBand3, kSolo, kQuality1,
                 kQuality2, kQuality3, kQuality4, kQualityList, kFreqSlider1, kFreqSlider2, kFreqEdit1, kFreqEdit2,
                 kStereoKnob1, kStereoKnob3, kPanKnob1, kPanKnob3, kGainKnob1, kGainKnob3})
    df::Enable(d, id, m);
  df::Enable(d, kVolumeEdit, !m);
  df::Enable(d, kVolumeSlider, !m);
  df::Enable(d, kDirPan, true);
}

void CDSP10::EnforceCrossoverOrder() {
  constexpr float kMinRatio = 1.0f;
  // The upper split gives way: with splits at 800 and 500, the upper one is raised to 800.
  if (Param(ids::kFreq2) < Param(ids::kFreq1) * kMinRatio) SetParam(ids::kFreq2, Param(ids::kFreq1) * kMinRatio);
}

void CDSP10::ShowPanLevels() {
  HWND d = GetSafeHwnd();
  for (int i = 0; i < 3; ++i) {
    const PanLevels l = PanLevelsOf(Param(ids::kPan1 + i));
    Quietly(d, kPanTexts[i][0], std::to_string(l.left));
    Quietly(d, kPanTexts[i][1], std::to_string(l.right));
  }
}

void CDSP10::ShowBandGains() {
  HWND d = GetSafeHwnd();
  ++busy_;
  for (int i = 0; i < 3; ++i) Quietly(d, kGainEdits[i], Format("%5.1f", Param(ids::kGain1 + i)));
  --busy_;
}

// Works in two directions. From the parameter it only shows: 1 and 2 have their own entries, 3 to
// 5 share the third, and other values leave the display alone. From the list it writes 1, 2 or 4
// and ignores the quality argument. Setting the list's selection sends no notice, so the
// directions do not call each other.
void CDSP10::SetQualitySelection(bool fromParameter, int quality) {
  HWND d = GetSafeHwnd();
  if (fromParameter) {
    int button = 0, entry = 0;
    if (quality == 1) {
      button = kQuality1;
    } else if (quality == 2) {
      button = kQuality2;
      entry = 1;
    } else if (quality >= 3 && quality <= 5) {
      button = kQuality4;
      entry = 2;
    } else {
      return;
    }
    CheckRadioGroup(button, true);
    SendDlgItemMessage(d, kQualityList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    return;
  }
  const int entry = df::ChosenEntry(d, kQualityList);
  static const int kButtons[3] = {kQuality1, kQuality2, kQuality4};
  static const float kQualities[3] = {1, 2, 4};
  if (entry < 0 || entry > 2) return;
  CheckRadioGroup(kButtons[entry], true);
  SetParam(ids::kQuality, kQualities[entry]);
  RefreshEnhancer(false);
}

void CDSP10::CheckRadioGroup(int id, bool checked) {
  HWND d = GetSafeHwnd();
  CheckDlgButton(d, id, checked ? BST_CHECKED : BST_UNCHECKED);
  // Unchecking a button leaves its neighbours as they are; only a check clears the others of its
  // group.
  if (!checked) return;
  static const std::initializer_list<int> kGroups[] = {
      {kSetup1, kSetup2, kSetup3}, {kScaleYLog, kScaleYLinear}, {kScaleXLinear, kScaleXLog},
      {kQuality1, kQuality2, kQuality4}};
  for (const auto& group : kGroups)
    if (std::find(group.begin(), group.end(), id) != group.end())
      for (int other : group)
        if (other != id) CheckDlgButton(d, other, BST_UNCHECKED);
}

void CDSP10::SwitchEnhancerSetup(int slot) {
  if (slot < 0 || slot > 2) return;
  EngineControlFlags& flags = engine_->ControlFlags();
  // The memory being left is saved first, slope included; otherwise edits made since the last
  // switch would be lost. Going from setup 1 to 2 stores the live values in memory 0, makes 1
  // current and then applies memory 1.
  CaptureEnhancerSetup(Bridge(), &engine_->EnhancerSetups()[flags.currentSetup], true);
  flags.currentSetup = static_cast<int16_t>(slot);
  // SHIFT with a setup button copies the current values into that setup.
  if (rx::platform::GetUserBridge().IsKeyDown(VK_SHIFT)) return;
  // Not reached with SHIFT: the live values stay, and they enter the new memory at the next
  // capture, which is the next switch or OnOK.
  ApplyEnhancerSetup(Bridge(), engine_->EnhancerSetups()[slot]);
  ReloadEnhancerControls();
}

void CDSP10::SoloBand(int id) {
  HWND d = GetSafeHwnd();
  ++busy_;
  const int band = id == kSoloBand1 ? 1 : id == kSoloBand2 ? 2 : 3;
  // Push-like buttons: the click asks for the other state.
  const bool now = IsDlgButtonChecked(d, id) != BST_CHECKED;
  if (now) {
    // One band is soloed at a time: the solo switch, the band number (1 to 3) and all three
    // buttons are set together, and switching off returns the band number to 0.
    CheckDlgButton(d, kSolo, BST_CHECKED);
    SetParam(ids::kSolo, 1.0f);
    SetParam(ids::kSoloBand, static_cast<float>(band));
    for (int s : kSoloBands) CheckDlgButton(d, s, s == id ? BST_CHECKED : BST_UNCHECKED);
  } else {
    CheckDlgButton(d, kSolo, BST_UNCHECKED);
    SetParam(ids::kSolo, 0.0f);
    SetParam(ids::kSoloBand, 0.0f);
    CheckDlgButton(d, id, BST_UNCHECKED);
  }
  --busy_;
  RefreshEnhancer(false);
}

void CDSP10::EditChanged(int id) {
  HWND d = GetSafeHwnd();
  for (int i = 0; i < 3; ++i) {
    if (id == kStereoEdits[i]) {
      const float v = static_cast<float>(df::EditReal(d, id, 10));
      // The knob follows the value read back, so it shows what the effect accepted. The edit
      // itself is not rewritten while the user types, as that would disturb half-entered numbers;
      // EN_KILLFOCUS does it later.
      SetParam(ids::kStereo1 + i, v);
      SetKnob(kStereoKnobs[i], static_cast<int>(Param(ids::kStereo1 + i)));
      RefreshEnhancer(false);
      // Opened from the mixer, the mixer's own width control follows the
      // middle band.
      if (id == kStereoEdit2 && contextKind_ == 4) rx::SyncMixerStereoWidth(project_);
      return;
    }
    if (id == kGainEdits[i]) {
      SetParam(ids::kGain1 + i, static_cast<float>(df::EditReal(d, id, 15)));
      if (const int g = GainPosition(i); g >= 0) SetKnob(kGainKnobs[i], g);
      RefreshEnhancer(false);
      return;
    }
  }
  if (id == kVolumeEdit) {
    SetParam(ids::kVolume, static_cast<float>(df::EditInteger(d, id, 10)));
    df::SetFader(d, kVolumeSlider, SliderPositionOfVolume(Param(ids::kVolume)));
    RefreshEnhancer(false);
  }
}

bool CDSP10::KnobMoved(int id, int p) {
  HWND d = GetSafeHwnd();
  const bool outer = id == kPanKnob1 || id == kPanKnob3 || id == kStereoKnob1 || id == kStereoKnob3 ||
                     id == kGainKnob1 || id == kGainKnob3;
  // A greyed control can still report a turn, so the outer bands are refused here as well. The
  // false result becomes 0 in WindowProc.
  if (outer && !MultibandChecked()) return false;
  for (int i = 0; i < 3; ++i) {
    if (id == kPanKnobs[i]) {
      SetParam(ids::kPan1 + i, 200.0f - static_cast<float>(p));
      ShowPanLevels();
      RefreshEnhancer(false);
      return true;
    }
    if (id == kStereoKnobs[i]) {
      SetParam(ids::kStereo1 + i, static_cast<float>(p));
      ++busy_;
      Quietly(d, kStereoEdits[i], Format("%.1f", Param(ids::kStereo1 + i)));
      --busy_;
      SyncEnhancerControls();
      RefreshEnhancer(false);
      return true;
    }
    if (id == kGainKnobs[i]) {
      float mn = 0, mx = 0;
      (void)Bridge()->GetEnhancerParameter(ids::kGain1 + i, &mn, &mx);
      // The inverse of GainPosition, 0.005 being 1 / 200: at position 150 a range of -12 to 12
      // gives -12 + 150 * 24 * 0.005 = 6.
      SetParam(ids::kGain1 + i, mn + static_cast<float>(p) * (mx - mn) * 0.005f);
      ShowBandGains();
      RefreshEnhancer(false);
      return true;
    }
  }
  return false;
}

void CDSP10::Scrolled(HWND bar) {
  HWND d = GetSafeHwnd();
  const int id = ::GetDlgCtrlID(bar);
  const int p = df::FaderPositionOf(bar);
  if (id == kFreqSlider1 || id == kFreqSlider2) {
    if (!MultibandChecked()) return;
    if (id == kFreqSlider1) {
      SetParam(ids::kFreq1, static_cast<float>(SplitFrequencyAt(p, kFreq1Min, kFreq1Max)));
      // The split being moved wins and pushes the other. Slider position 200 gives 781 Hz for the
      // lower split; if the upper stood at 500, it goes up to 781 too.
      if (Param(ids::kFreq2) < Param(ids::kFreq1)) SetParam(ids::kFreq2, Param(ids::kFreq1));
    } else {
      SetParam(ids::kFreq2, static_cast<float>(SplitFrequencyAt(p, kFreq2Min, kFreq2Max)));
      if (Param(ids::kFreq2) < Param(ids::kFreq1)) SetParam(ids::kFreq1, Param(ids::kFreq2));
    }
    ++busy_;
    Quietly(d, kFreqEdit1, Format("%.0f", std::trunc(Param(ids::kFreq1))));
    Quietly(d, kFreqEdit2, Format("%.0f", std::trunc(Param(ids::kFreq2))));
    --busy_;
    ShowPanLevels();
    ShowBandGains();
    RefreshEnhancer(false);
    SyncEnhancerControls();
    // The graph's handles are moved separately, since SyncEnhancerControls covers the sliders but
    // not the handles.
    PlaceCrossoverHandles();
    return;
  }
  ++busy_;
  if (id == kStereoSlider2) {
    SetParam(ids::kStereo1 + 1, static_cast<float>(p));
    Quietly(d, kStereoEdit2, Format("%5.1f", Param(ids::kStereo1 + 1)));
  } else if (id == kStereoSlider1 || id == kStereoSlider3) {
    // When multiband is off the move is not taken over, and SyncEnhancerControls below puts the
    // fader back to the parameter's value.
    if (MultibandChecked()) {
      const int band = id == kStereoSlider1 ? 0 : 2;
      SetParam(ids::kStereo1 + band, static_cast<float>(p));
      Quietly(d, kStereoEdits[band], Format("%5.1f", Param(ids::kStereo1 + band)));
    }
  } else if (id == kVolumeSlider) {
    // The slider spans the volume's decibels, not its own positions.
    if (!MultibandChecked()) {
      // Position 117 gives 3.4 dB. The text shows 3, but the effect keeps 3.4 and the fader stays
      // at 117.
      SetParam(ids::kVolume, VolumeAtSliderPosition(p));
      Quietly(d, kVolumeEdit, std::to_string(static_cast<long>(Param(ids::kVolume))));
    }
  }
  --busy_;
  SyncEnhancerKnobs();
  SyncEnhancerControls();
  RefreshEnhancer(false);
}

BOOL CDSP10::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (!initialised_) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  HWND d = GetSafeHwnd();
  if (code == EN_CHANGE) {
    // With busy_ raised the text came from the dialog itself. The notice still counts as handled,
    // so it does not travel on to the base class.
    if (busy_ == 0) EditChanged(id);
    return TRUE;
  }
  if (code == EN_KILLFOCUS) {
    // A value the effect held to its range shows as held.
    ++busy_;
    for (int i = 0; i < 3; ++i) {
      if (id == kGainEdits[i]) Quietly(d, id, Format("%5.1f", Param(ids::kGain1 + i)));
      if (id == kStereoEdits[i]) Quietly(d, id, Format("%5.1f", Param(ids::kStereo1 + i)));
    }
    if (id == kVolumeEdit) Quietly(d, id, std::to_string(static_cast<long>(Param(ids::kVolume))));
    --busy_;
    return TRUE;
  }
  if (code == CBN_SELCHANGE) {
    if (id == kQualityList) SetQualitySelection(false, 0);
    if (id == kPresetList) {
      presets_->Choose(df::ChosenEntry(d, kPresetList));
      df::ShowPresetList(d, kPresetList, kDelete, *presets_);
      SyncEnhancerKnobs();
      Invalidate();
    }
    return TRUE;
  }
  if (code == BN_DOUBLECLICKED && id == kSetup1) {
    ReloadEnhancerControls();
    return TRUE;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::OnCommand(wParam, lParam);
  const bool checked = IsDlgButtonChecked(d, id) == BST_CHECKED;
  switch (id) {
    case kTest:
      return static_cast<BOOL>(OnSpaceKey(0));
    case kSetup1:
    case kSetup2:
    case kSetup3:
      CheckRadioGroup(id, true);
      SwitchEnhancerSetup(id - kSetup1);
      SyncEnhancerKnobs();
      return TRUE;
    case kMultiband:
      SetParam(ids::kMultiband, checked ? 1.0f : 0.0f);
      PlaceCrossoverHandles();
      ShowSplitTexts();
      // Forced, because turning the bands on or off needs the crossover rebuilt at once.
      RefreshEnhancer(true);
      UpdateEnhancerEnables();
      return TRUE;
    case kBypass:
      // A push-like check: the click asks for the other state.
      CheckDlgButton(d, kBypass, checked ? BST_UNCHECKED : BST_CHECKED);
      SetParam(ids::kBypass, checked ? 0.0f : 1.0f);
      // Switching the bypass off also switches a switched-off effect on.
      if (checked && effect_ != nullptr && !effect_->IsOn() && !effect_->HasFlag(EFFECT_DORMANT)) (void)effect_->SetOn(true);
      return TRUE;
    case kLoad:
      presets_->OnLoadPreset();
      df::ShowPresetList(d, kPresetList, kDelete, *presets_);
      SyncEnhancerKnobs();
      return TRUE;
    case kSave:
      presets_->OnSavePreset();
      df::ShowPresetList(d, kPresetList, kDelete, *presets_);
      return TRUE;
    case kDelete:
      (void)presets_->OnDeletePreset();
      df::ShowPresetList(d, kPresetList, kDelete, *presets_);
      SyncEnhancerKnobs();
      return TRUE;
    case kScaleXLinear:
    case kScaleXLog:
      CheckRadioGroup(id, true);
      SetParam(ids::kScaleX, id == kScaleXLinear ? 1.0f : 2.0f);
      // Can run before the repaint because it reads the scale from the parameter just set; the
      // handles then match the axis when the graph is drawn.
      PlaceCrossoverHandles();
      RefreshEnhancer(false);
      return TRUE;
    case kScaleYLinear:
    case kScaleYLog:
      CheckRadioGroup(id, true);
      SetParam(ids::kScaleY, id == kScaleYLinear ? 1.0f : 2.0f);
      RefreshEnhancer(false);
      return TRUE;
    case kSoloBand1:
    case kSoloBand2:
    case kSoloBand3:
      SoloBand(id);
      return TRUE;
    case kQuality1:
    case kQuality2:
    case kQuality3:
    case kQuality4:
      CheckRadioGroup(id, true);
      SetParam(ids::kQuality, id == kQuality1 ? 1.0f : id == kQuality2 ? 2.0f : id == kQuality3 ? 3.0f : 4.0f);
      RefreshEnhancer(false);
      return TRUE;
    case kSolo:
      SetParam(ids::kSolo, checked ? 1.0f : 0.0f);
      RefreshEnhancer(false);
      return TRUE;
    case kDirPan:
      SetParam(ids::kDirPan, checked ? 1.0f : 0.0f);
      RefreshEnhancer(false);
      return TRUE;
    case kCorrelator:
      if (correlator_ != nullptr)
        CloseCorrelator();
      else
        OpenCorrelator();
      // Stores what really happened, not what was asked: if the window could not be opened,
      // correlator_ is still null and 0 is written.
      SetParam(ids::kCorrelator, correlator_ != nullptr ? 1.0f : 0.0f);
      return TRUE;
    case kDestructOptions:
      (void)rx::ShowDestructEffectOptions();
      return TRUE;
    case kReset:
      if (effect_ != nullptr) {
        // The reset happens in the effect, so the controls have to be read anew afterwards; knobs
        // are not part of the full reload and are set by their own call.
        effect_->Reset();
        engine_->LoadEnhancerState();
        ReloadEnhancerControls();
        SyncEnhancerKnobs();
      }
      return TRUE;
    case 192:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CDSP10::OnSpaceKey(int) {
  // The focused control is ignored, so the space key does the same from anywhere in the dialog,
  // and the Test button calls this too.
  rx::MySpace(rx::GetPlaybackProject());
  return TRUE;
}

LRESULT CDSP10::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    // Timer, correlator and graph are released while the dialog's window still exists, since they
    // hang on its handle. The message then goes on to the base class below.
    KillTimer(kBypassTimer);
    CloseCorrelator();
    DestroyBandGraph();
  }
  if (msg == WM_ANALYSER_ENDED) {
    // Only the window this dialog opened counts. The pointer must be dropped here because the
    // analyser deletes itself; this also runs nested inside CloseCorrelator, while its WM_CLOSE is
    // being sent.
    if (correlator_ != nullptr && reinterpret_cast<HWND>(wParam) == correlator_->GetSafeHwnd()) {
      correlator_ = nullptr;
      UpdateCorrelatorButton();
    }
    return 0;
  }
  if (msg == WM_MOVE) {
    const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
    PlaceCorrelator(false);
    return r;
  }
  if (msg == WM_ACTIVATE) {
    const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
    // The correlator stays right behind the dialog it belongs to.
    if (LOWORD(wParam) != WA_INACTIVE && correlator_ != nullptr && correlator_->GetSafeHwnd() != nullptr)
      ::SetWindowPos(correlator_->GetSafeHwnd(), GetSafeHwnd(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return r;
  }
  // A nonzero lParam means the message comes from a trackbar; the window's own scroll bars send 0
  // and are left to the base class.
  if (initialised_ && (msg == WM_VSCROLL || msg == WM_HSCROLL) && lParam != 0) {
    Scrolled(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (initialised_ && msg == rx::WM_QVGUI_KNOBCHANGED)
    return KnobMoved(static_cast<int>(wParam), static_cast<int>(lParam)) ? 1 : 0;
  if (initialised_ && msg == WM_TIMER && wParam == kBypassTimer) {
    HWND d = GetSafeHwnd();
    // The effect counts as bypassed when its parameter says so or when it is switched off
    // altogether. The button is written only on a difference, which avoids needless redraws.
    const bool off = Param(ids::kBypass) > 0.5f || (effect_ != nullptr && !effect_->IsOn());
    if ((IsDlgButtonChecked(d, kBypass) == BST_CHECKED) != off)
      CheckDlgButton(d, kBypass, off ? BST_CHECKED : BST_UNCHECKED);
    return 0;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CDSP10::OnOK() {
  HWND d = GetSafeHwnd();
  KillTimer(kBypassTimer);
  CloseCorrelator();
  // Solo matters only with multiband on, so only then is the user asked. Any answer other than 1
  // keeps the dialog open: the timer stopped above is started again, while the correlator stays
  // closed.
  if (Param(ids::kMultiband) > 0.5f && Param(ids::kSolo) > 0.5f &&
      rx::TwoReqText(kSoloQuestion, kContinueButton, kCancelButton, nullptr, 0) != 1) {
    SetTimer(kBypassTimer, 500);
    return;
  }
  if (CDSPParamBridge* b = Bridge()) {
    // The name goes into the effect so that SelectStoredPresetName can find the entry at the next
    // opening.
    char name[256] = {};
    (void)PresetComboText(d, kPresetList, 1, name, sizeof name);
    (void)b->SetEnhancerString(ids::kPresetName, name);
  }
  engine_->LoadEnhancerState();
  *presetMemory_.modified = IsEnhancerModified();
  EngineControlFlags& flags = engine_->ControlFlags();
  // The live values were never written to the current memory while it was being edited, so they
  // are captured here; Cancel leaves the memory as it was.
  CaptureEnhancerSetup(Bridge(), &engine_->EnhancerSetups()[flags.currentSetup], true);
  flags.accepted = 1;
  flags.dialogOpen = 0;
  // The options are taken over only for the two kinds of opening that offer them; for others the
  // stored choices stay untouched.
  if (contextKind_ == 1 || contextKind_ == 7) {
    createCopy = IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
    crossfade = IsDlgButtonChecked(d, kCrossfade) == BST_CHECKED;
    auto put = [](uint32_t& word, bool on) {
      // The word is shared between effects, so just this effect's bit is set or cleared.
      word = on ? (word | rx::kFxOptionStereoEnhancer) : (word & ~rx::kFxOptionStereoEnhancer);
    };
    put(rx::EffectUndoOptionBits(), createCopy);
    put(rx::EffectCrossfadeOptionBits(), crossfade);
  }
  // Messages that still arrive while the dialog closes now go to the base class and no longer
  // write into the effect.
  initialised_ = false;
  FreeEnhancerGraph(&graph_);
  EndDialog(IDOK);
}

void CDSP10::OnCancel() {
  KillTimer(kBypassTimer);
  CloseCorrelator();
  // Cleared so that the engine does not take the dialog as accepted. Unlike OnOK, no setup memory
  // is captured and neither preset name nor options are stored.
  engine_->ControlFlags().accepted = 0;
  engine_->ControlFlags().dialogOpen = 0;
  initialised_ = false;
  FreeEnhancerGraph(&graph_);
  // Nothing is put back: the values stay as last set.
  EndDialog(IDCANCEL);
}

// ---- the correlator ----

void CDSP10::OpenCorrelator() {
  if (correlator_ == nullptr) {
    // Can give null, in which case nothing is placed and the button stays up. On success the
    // dialog is made active again, as the new window would otherwise keep the keyboard.
    correlator_ = OpenDialogAnalyser(this, CVisuDlg::kPhaseScope, 1);
    if (correlator_ != nullptr) {
      PlaceCorrelator(true);
      redesignPending_ = true;
      ::SetActiveWindow(GetSafeHwnd());
    }
  }
  UpdateCorrelatorButton();
}

void CDSP10::CloseCorrelator() {
  if (correlator_ != nullptr) {
    // The local copy is needed because the WM_CLOSE below can clear correlator_ through
    // WM_ANALYSER_ENDED before it returns. The correlator parameter is not touched here, so a
    // window closed by OK or Cancel opens again with the next dialog.
    CVisuDlg* window = correlator_;
    // The window tells of its end (WM_ANALYSER_ENDED) and deletes itself.
    if (window->GetSafeHwnd() != nullptr) ::SendMessage(window->GetSafeHwnd(), WM_CLOSE, 0, 0);
    correlator_ = nullptr;
  }
  UpdateCorrelatorButton();
}

void CDSP10::PlaceCorrelator(bool first) {
  if (correlator_ == nullptr || correlator_->GetSafeHwnd() == nullptr || GetSafeHwnd() == nullptr) return;
  HWND w = correlator_->GetSafeHwnd();
  RECT dialog{}, own{};
  GetWindowRect(&dialog);
  ::GetWindowRect(w, &own);
  int cx = own.right - own.left, cy = own.bottom - own.top;
  // The first placement makes a square with two thirds of the dialog's height as its side, 400 for
  // a height of 600; later moves keep the size the window has.
  if (first) cx = cy = (dialog.bottom - dialog.top) * 2 / 3;
  constexpr UINT kShown = SWP_NOACTIVATE | SWP_SHOWWINDOW;
  const int room = ::GetSystemMetrics(SM_CXSCREEN) - dialog.right;
  // The side with more room is chosen. On a screen 1920 wide with the dialog from 1000 to 1500,
  // 420 are free on the right against 1000 on the left, so a window 400 wide starts at 600.
  if (room < dialog.left) {
    ::SetWindowPos(w, GetSafeHwnd(), dialog.left - cx, dialog.top, cx, cy, kShown);
    // A window that would not take the size asked for still touches the dialog.
    ::GetWindowRect(w, &own);
    const int ax = own.right - own.left, ay = own.bottom - own.top;
    if (ax != cx || ay != cy) ::SetWindowPos(w, GetSafeHwnd(), dialog.left - ax, dialog.top, ax, ay, kShown);
  } else {
    ::SetWindowPos(w, GetSafeHwnd(), dialog.right, dialog.top, cx, cy, kShown);
  }
}

void CDSP10::UpdateCorrelatorButton() {
  HWND d = GetSafeHwnd();
  if (d == nullptr || ::GetDlgItem(d, kCorrelator) == nullptr) return;
  // The button follows the real window, not the last click, so it also comes up when the user
  // closes the correlator itself.
  const bool open = correlator_ != nullptr && correlator_->GetSafeHwnd() != nullptr;
  CheckDlgButton(d, kCorrelator, open ? BST_CHECKED : BST_UNCHECKED);
}

// The engine's hold on the dialog.
EngineDialog* MakeEnhancerEngineDialog(CDSPEngine* engine) {
  return new ModalEngineDialog<CDSP10>(engine);
}
