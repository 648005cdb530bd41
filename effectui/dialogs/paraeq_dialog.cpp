/*
 * Runs the four-band parametric EQ dialog, either offline for a destructive run or live on the EQ
 * record of a track, an object or the master. User input changes v_, FillControls shows it, and
 * Refresh moves the points and invalidates the point field; its repaint reaches ApplyAndDraw,
 * which writes the live record or the shared preview block and draws the curve. In target mode a
 * setter must come before DoModal, and RunOnRecord has to set the editing bit or nothing is
 * applied. Setups, fader mode and the last offline values are shared state that outlives the
 * dialog.
 */
#include "effectui/dialogs/eq_preview_meters.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "effectui/dialogs/dialog_command_prefix.h"
#include "effectui/dialogs/view_span.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "effects/compute/level_meters.h"
#include "effects/eq/eq_curve.h"
#include "effects/eq/shared_eq.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effectui/services/effect_dialog_caption.h"
#include "effectui/services/meter_bars.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/kernel_records.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_records.h"
#include "engine/services/mix_state.h"
#include "engine/services/unbuilt_commands.h"
#include "engine/storage/progress.h"
#include "guikit/controls/point_plane.h"
#include "guikit/framework/dib.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace df = dialog_fields;
namespace pf = rx::platform;
using paraeq::Band;

namespace {

constexpr uint32_t kOptionBit = 0x2;       // the parametric EQ's bit of both option words
constexpr uint32_t kEditingBit = 0x1;      // the record's flag word while its editor is open
// The number of the EQ's slot in the effect chain, the same for the track, object and master
// switches.
constexpr int kTrackEqSlot = 2;
constexpr COLORREF kDisplayGround = RGB(114, 113, 131);
constexpr COLORREF kPointColour = RGB(10, 150, 10);
constexpr int kPointSide = 30;
constexpr const char* kPointNames[4] = {"EQ Low", "EQ LM", "EQ High", "EQ MidH"};
constexpr const char* kPresetFilter = "Pre-set for Parametrical Equalizer(*.peq)|*.peq|All Files (*.*)|*.*||";
constexpr int kFieldPlace = 4026;  // the template's place of the point field

// The three mode buttons of the faders, in mode order 1000, 1001, 1002.
constexpr int kModeIds[3] = {CParaEQ::kModeFrequency, CParaEQ::kModeQuality, CParaEQ::kModeGain};

rx::ui::dlg::DialogTemplate ParaEqTemplate() {
  using namespace resample_dialog;
  using I = CParaEQ;
  rx::ui::dlg::DialogTemplate t = Frame(I::kCaption, 472, 300);
  auto group = [](int id, const char* text, short x, short y, short cx, short cy) {
    return Item("Button", id, text, x, y, cx, cy, BS_GROUPBOX);
  };
  constexpr DWORD hfader = TBS_HORZ | TBS_NOTICKS | WS_TABSTOP;
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  t.items = {
      Item("Static", kFieldPlace, "", 6, 6, 344, 136, 0),
      // The level meter and the volume beside the curve.
      Item("Static", I::kMeter, "", 362, 14, 12, 110, 0),
      Label(4266, "dB", 400, 4, 20),
      Item("msctls_trackbar32", I::kVolumeFader, "", 410, 14, 18, 110, vfader),
      EditBox(I::kVolume, 390, 128, 50),
      // The four bands.
      Label(4268, "Hz", 6, 152, 30), Label(4300, "Q", 6, 166, 30), Label(4301, "dB", 6, 180, 30),
  };
  const char* names[4] = {"EQ Low", "EQ LM", "EQ High", "EQ MidH"};
  const int frames[4] = {817, 811, 818, 819};
  // The band frames stand 86 units apart, with x = 30, 116, 202 and 288. The type buttons below
  // use fixed positions inside the first and third frame and must move along if this step changes.
  for (int b = 0; b < 4; ++b) {
    const short x = static_cast<short>(30 + b * 86);
    t.items.push_back(EditBox(I::kFrequencyIds[b], x + 4, 152, 44));
    t.items.push_back(EditBox(I::kQualityIds[b], x + 4, 166, 44));
    t.items.push_back(EditBox(I::kGainIds[b], x + 4, 180, 44));
    t.items.push_back(Item("msctls_trackbar32", I::kFaderIds[b], "", x, 196, 80, 14, hfader));
    t.items.push_back(group(frames[b], names[b], x - 2, 142, 84, 96));
  }
  // Band 1's and band 3's types.
  t.items.push_back(Radio(I::kLowPeak, "Peak", 52, 212, 28, true));
  t.items.push_back(Radio(I::kLowShelf, "Shelf", 52, 222, 28, false));
  t.items.push_back(Radio(I::kHighPass, "HP", 82, 212, 24, false));
  t.items.push_back(PushButton(I::kLowType, "1", 84, 222, 16));
  t.items.push_back(Radio(I::kHighPeak, "Peak", 224, 212, 28, true));
  t.items.push_back(Radio(I::kHighShelf, "Shelf", 224, 222, 28, false));
  t.items.push_back(Radio(I::kLowPass, "LP", 254, 212, 24, false));
  t.items.push_back(PushButton(I::kHighType, "2", 256, 222, 16));
  // The faders' modes.
  t.items.push_back(RateButton(I::kModeFrequency, "Freq", 380, 150, 40));
  t.items.push_back(RateButton(I::kModeQuality, "Q", 380, 166, 40));
  t.items.push_back(RateButton(I::kModeGain, "Gain", 380, 182, 40));
  t.items.push_back(group(I::kFaderGroup, "Faders", 374, 142, 90, 60));
  // Setups, presets, options.
  t.items.push_back(RateButton(I::kSetup1, "Setup 1", 374, 206, 28));
  t.items.push_back(RateButton(I::kSetup2, "Setup 2", 405, 206, 28));
  t.items.push_back(RateButton(I::kSetup3, "Setup 3", 436, 206, 28));
  t.items.push_back(Label(4270, "Preset", 6, 246, 30));
  t.items.push_back(ListBox(I::kPresetList, 34, 244, 150));
  t.items.push_back(PushButton(I::kLoad, "&Load", 188, 244, 34));
  t.items.push_back(PushButton(I::kSave, "&Save", 224, 244, 34));
  t.items.push_back(PushButton(I::kDelete, "Delete", 260, 244, 34));
  t.items.push_back(AutoCheck(I::kBypass, "Bypass", 300, 246, 40));
  t.items.push_back(CheckBox(I::kUndo, "Create copy", 342, 246, 60));
  t.items.push_back(CheckBox(I::kCrossfade, "Crossfade", 342, 258, 60));
  t.items.push_back(PushButton(I::kDestructOptions, "Options...", 410, 244, 54));
  t.items.push_back(PushButton(I::kReset, "Reset", 424, 222, 40));
  t.items.push_back(PushButton(I::kResetPeak, "Peak", 362, 128, 24));
  // The dialog's buttons.
  t.items.push_back(PushButton(I::kTest, "&Play", 6, 278, 44));
  t.items.push_back(PushButton(I::kTestSolo, "Solo", 54, 278, 36));
  t.items.push_back(DefaultButton(IDOK, "&OK", 324, 278, 44));
  t.items.push_back(PushButton(IDCANCEL, "&Cancel", 372, 278, 44));
  t.items.push_back(PushButton(I::kHelp, "&Help", 420, 278, 44));
  t.items.push_back(Item("Static", 850, "", 2, 240, 300, 22, 0));
  return t;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool Checked(HWND d, int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Makes one round handle: the square is filled with the transparent colour, then a disc of radius
// 8 is set around the centre at 14.5. Without a bitmap it returns and leaves the picture empty.
void DrawPoint(rx::CQV_DIB* picture, COLORREF colour) {
  if (!picture->Create(kPointSide, kPointSide, 24)) return;
  picture->FillRect(RECT{0, 0, kPointSide, kPointSide}, rx::kQVTransparent);
  const double centre = (kPointSide - 1) / 2.0, radius = 8.0;
  for (int y = 0; y < kPointSide; ++y) {
    uint8_t* row = picture->GetRow(y);
    for (int x = 0; x < kPointSide && row != nullptr; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      if (d > radius) continue;
      // The outer 1.5 pixels form a light rim: a pixel 7 away from the centre is grey, one 6 away
      // has the band's colour.
      const COLORREF c = d > radius - 1.5 ? RGB(230, 230, 230) : colour;
      // 24-bit bitmap rows hold blue, green and red in that order.
      row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
    }
  }
}

// The flags share storage with element 14 of the first section's w. The bits are copied as they
// are, since a numeric conversion would change them; SetFlagWord is the counterpart.
uint32_t FlagWord(const rx::ChannelEq* eq) {
  uint32_t w = 0;
  std::memcpy(&w, &eq->sections[0].w[14], sizeof w);
  return w;
}
void SetFlagWord(rx::ChannelEq* eq, uint32_t w) { std::memcpy(&eq->sections[0].w[14], &w, sizeof w); }

::MeterBar& MeterRecord(int channel) {
  // Shared by successive dialogs, so OnInitDialog starts both bars empty.
  static ::MeterBar bars[2];
  return bars[channel];
}

}  // namespace

// Starts from the default values; a target setter or SetValues may replace them before DoModal.
// The hooks capture this and are owned through presets_, so they end with the dialog, whereas the
// preset state they work on is shared.
CParaEQ::CParaEQ(rx::ProjektInfo* project, int context, int trackIndex)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      context_(context),
      trackIndex_(trackIndex),
      v_(paraeq::DefaultValues()) {
  InitModalIndirect(ParaEqTemplate(), nullptr);
  PresetFormat format{paraeq::kPresetExtension, kPresetFilter, ""};
  EffectPresetList::Hooks hooks;
  hooks.read = [this](const std::string& path) { LoadPreset(path); };
  hooks.write = [this](PresetWrite& w) { return paraeq::WritePreset(w.ini(), v_); };
  hooks.restore = [this](EffectPresetList::Special which) {
    paraeq::Shared& s = paraeq::GetShared();
    if (which == EffectPresetList::Special::kOffline) {
      // The volume shown is noted before the offline values replace it, so going back to the
      // target's entry brings this volume, not the one at opening. The cast drops the fraction:
      // 3.6 dB comes back as 3.
      s.targetAtOpen.volume = static_cast<int16_t>(v_.volume);
      v_ = paraeq::FromSlot(s.offline);
    } else {
      v_ = paraeq::FromSlot(s.targetAtOpen);
    }
    FillControls();
  };
  hooks.refresh = [this] { df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, *presets_); };
  presets_ = std::make_unique<EffectPresetList>(format, &paraeq::GetShared().presets, std::move(hooks));
}

// The point field was given this dialog for its callbacks, so its window is destroyed while the
// dialog's members still exist.
CParaEQ::~CParaEQ() {
  if (field_ && field_->GetSafeHwnd()) field_->DestroyWindow();
}

// Takes over the record's bands and gain as the starting values; to be called before DoModal,
// because OnInitDialog notes them as the state at opening. The pointers are borrowed and must
// outlive the dialog. With a null record the values stay as they were.
void CParaEQ::SetTrackTarget(rx::SampleInfo* track, rx::ChannelEq* eq, rx::ChannelEq* linked) {
  track_ = track;
  target_ = eq;
  linked_ = linked;
  if (eq == nullptr) return;
  for (int b = 0; b < 4; ++b) v_.bands[b] = eq->bands[b];
  v_.volume = eq->outputGain;
}

void CParaEQ::SetObjectTarget(rx::PlayListEntry* object, rx::ChannelEq* eq) {
  object_ = object;
  // Goes through the track setter with no track. track_ therefore stays null for an object, which
  // ApplyAndDraw and the bypass code use to tell the two apart.
  SetTrackTarget(nullptr, eq, nullptr);
}

// The master keeps its bands twice: as stored records, which are converted here for the dialog,
// and in runEq, which becomes the target. ApplyAndDraw keeps both in step.
void CParaEQ::SetMasterTarget(rx::MasterMixState* master) {
  master_ = master;
  if (master == nullptr) return;
  for (int b = 0; b < 4; ++b) {
    v_.bands[b] = rx::EqBandFromRecord(master->eq[b]);
    // Only the low byte is the type: 0x0102 becomes 2.
    v_.bands[b].type &= 0xFF;
  }
  target_ = &master->runEq;
  v_.volume = 0.0f;  // the master's EQ has no output gain of its own
}

// Gives 0 when there is no project or no usable rate. ApplyAndDraw and OnOK put 44100 in its
// place; the position and limit helpers receive the 0.
int CParaEQ::Rate() const { return project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 0; }

rx::ChannelEq* CParaEQ::TargetEq() const { return Offline() ? nullptr : target_; }

BOOL CParaEQ::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // The style's pictures first: without them the dialog is cancelled
  // before any control is made.
  const std::string folder = rx::GetBitmapsFolder();
  if (!pf::FileExists(folder + kPicture1) || !pf::FileExists(folder + kPicture2)) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  SetWindowText(kCaption);
  rx::SetEffectDialogCaption(d, context_, trackIndex_, nullptr);
  RECT w{};
  ::GetWindowRect(d, &w);
  if (w.bottom - w.top < 465) ::SetWindowPos(d, nullptr, 0, 0, w.right - w.left, 465, SWP_NOMOVE | SWP_NOZORDER);
  paraeq::Shared& s = paraeq::GetShared();
  // Makes the offline values once per program run, so the restore hook has something to load
  // before the first OK.
  if (!s.offlineMade) {
    s.offline = paraeq::ToSlot(paraeq::DefaultValues());
    for (int32_t& t : s.offline.types) t = 0;
    s.offlineMade = true;
  }
  if (!Offline()) {
    // Kept for the preset list's target entry, which brings these values back.
    s.targetAtOpen = paraeq::ToSlot(v_);
  } else if (s.setups[s.currentSetup].frequency[0] != 0) {
    // Offline, the dialog resumes the setup in use last. A first frequency of 0 marks a setup that
    // has not been filled yet.
    v_ = paraeq::FromSlot(s.setups[s.currentSetup]);
  }
  // Empty setups take the starting values, so that switching to one does not load bands with a
  // frequency of 0.
  for (paraeq::Slot& slot : s.setups)
    if (slot.frequency[0] == 0) slot = paraeq::ToSlot(v_);
  // Raised while the controls are prepared, so that their notifications are not read as input;
  // OnCommand and WindowProc test it, and so does the offline part of ApplyAndDraw.
  ++updating_;
  df::SetupFader(d, kVolumeFader, 120);
  // The mode is shared between dialogs and may not be set yet; anything outside 1000 to 1002
  // becomes 1002, the gain mode.
  if (s.faderMode < 1000 || s.faderMode > 1002) s.faderMode = 1002;
  CreatePointField();
  // Band 1's and band 3's pictures and the crossfade option are the
  // template's; the undo option only where a range is written.
  df::Show(d, kCrossfade, false);
  // A virtual project in wave view does not offer the copy option, even offline.
  const bool flagged = project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual &&
                       (project_->pi_Flags & rx::kPiWaveView) != 0;
  df::Show(d, kUndo, Offline() && !flagged);
  df::Show(d, kDestructOptions, Offline());
  df::Enable(d, kDestructOptions, rx::HasDestructEffectOptions());
  Check(d, kUndo, undo_);
  Check(d, kCrossfade, crossfade_);
  for (int i = 0; i < 3; ++i) Check(d, kSetup1 + i, i == s.currentSetup);
  --updating_;
  // The preset list; a target's entry first, and no delete or offline
  // options on a target.
  presets_->Show(!Offline());
  df::ShowPresetList(d, kPresetList, kDelete, *presets_);
  if (!Offline()) {
    // Disabled at first on a target; OnCommand sets the button again after a choice from the list.
    df::Enable(d, kDelete, false);
    for (int id : {301, 1009, 1011, 1012}) df::Enable(d, id, false);
    df::Show(d, kUndo, false);
  }
  ShowBypassState();
  // The meter control only gives the bars their place.
  if (HWND meter = ::GetDlgItem(d, kMeter)) ::ShowWindow(meter, SW_HIDE);
  // The bars are static and would otherwise start with the levels of the dialog before.
  MeterRecord(0) = ::MeterBar{};
  MeterRecord(1) = ::MeterBar{};
  RestorePlacement();
  // Comes last among the value steps, because it needs the point field, the fader mode and the
  // starting values to be in place.
  FillControls();
  ShowLatency();
  return TRUE;
}

void CParaEQ::ShowBypassState() {
  HWND d = GetSafeHwnd();
  if (Offline()) {
    Check(d, kBypass, rx::eq::GetSharedEq().bypass);
    return;
  }
  // Checked exactly when the target's EQ slot reports itself off.
  bool off = false;
  // The targets are asked in the same order as in OnBypass, master before track before object, so
  // that the box and the switch refer to the same one.
  if (master_ != nullptr) off = rx::SwitchMasterFx(project_, kTrackEqSlot, rx::kFxQueryOn, -1) == 0;
  else if (track_ != nullptr) off = rx::SwitchTrackFx(project_, track_, kTrackEqSlot, rx::kFxQueryOn, nullptr) == 0;
  else if (object_ != nullptr) off = (rx::SwitchObjectFx(project_, object_, kTrackEqSlot, rx::kFxQueryOn) & 0xFFFFFFFF) == 0;
  Check(d, kBypass, off);
}

// Hands the add-on the context it describes, then lets it show its field. The timer is set only if
// there is a field to update.
void CParaEQ::ShowLatency() {
  EffectDialogContext context;
  context.kind = context_;
  context.number = trackIndex_;
  context.project = project_;
  (void)addon_.SetContext(&context);
  // The field comes from the dialog's layout; only a shown field is kept
  // up to date, once a second.
  latencyShown_ = addon_.ShowLatency(this, this) >= 0;
  if (latencyShown_) ::SetTimer(GetSafeHwnd(), kLatencyTimer, kLatencyPeriodMs, nullptr);
}

// Puts the point field where the template's placeholder stands, but with its own fixed pixel size,
// then gives it four points, one per band. Without a placeholder the corner falls back to 6, 6.
void CParaEQ::CreatePointField() {
  HWND d = GetSafeHwnd();
  HWND place = ::GetDlgItem(d, kFieldPlace);
  RECT r{6, 6, 6 + kFieldWidth, 6 + kFieldHeight};
  if (place != nullptr) {
    ::GetWindowRect(place, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(d, &at);
    r = RECT{at.x, at.y, at.x + kFieldWidth, at.y + kFieldHeight};
    ::ShowWindow(place, SW_HIDE);
  }
  field_ = std::make_unique<rx::CQV_PointField>(this, nullptr, this);
  rx::QVPointFieldInitData init;
  init.options = rx::QVPF_OPT_CREATE;
  init.style = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
  init.rect = r;
  init.flags = 0xA62;
  init.pointAlpha = 255;
  // On failure field_ stays as an object without a window; Refresh tests for this and then updates
  // the ordinary controls alone.
  if (!field_->ApplyInitData(this, kPicture, &init) || !field_->GetSafeHwnd()) return;
  field_->Init(field_.get(), 0, 0xA62, 255);
  rx::CQV_DIB pictures[4];
  const COLORREF colours[4] = {RGB(220, 60, 60), RGB(230, 200, 40), RGB(60, 120, 230), RGB(60, 200, 90)};
  for (int i = 0; i < 4; ++i) DrawPoint(&pictures[i], colours[i]);
  rx::CQV_DIB* const list[4] = {&pictures[0], &pictures[1], &pictures[2], &pictures[3]};
  (void)field_->SetPointImages(list, 4);
  field_->SetXRange(0, kFieldWidth, 1, FALSE);
  field_->SetYRange(0, paraeq::kFieldHeight, 1, FALSE);
  for (int i = 0; i < 4; ++i) {
    // The height of 200 is provisional; the first Refresh after this places the point by its gain.
    // The points are added under the numbers 1 to 4, while the calls by index count from 0.
    const double at[2] = {paraeq::PointX(v_.bands[i].frequency, Rate(), kPlotLeft), 200.0};
    (void)field_->AddPoint(i + 1, at, 1, rx::kQVPointFieldDefaultZ);
    field_->EnablePointJoystick(static_cast<UINT>(i), TRUE);
    field_->SetPointTexts(i, kPointNames[i], "Freq: ", "Gain: ", kPointColour, kPointColour);
  }
}

// Gives one band's fader the range and position for the shared fader mode, then enables what the
// band's type can use. The range goes in before the position, because a trackbar holds a new
// position within its current range.
void CParaEQ::ShowFader(int band) {
  HWND d = GetSafeHwnd();
  HWND bar = ::GetDlgItem(d, kFaderIds[band]);
  if (bar == nullptr) return;
  const int mode = paraeq::GetShared().faderMode;
  const Band& b = v_.bands[band];
  // Gain is the starting case, with positions 0 to 400; the other two modes replace both numbers.
  int top = 400, position = paraeq::GainToPosition(b.gain, band);
  if (mode == 1000) {
    top = paraeq::FrequencyPositionTop(Rate());
    position = paraeq::FrequencyToPosition(b.frequency, Rate());
  } else if (mode == 1001) {
    top = 200;
    position = paraeq::QualityToPosition(b.quality);
  }
  ::SendMessage(bar, TBM_SETRANGEMIN, FALSE, 0);
  ::SendMessage(bar, TBM_SETRANGEMAX, TRUE, top);
  ::SendMessage(bar, TBM_SETPOS, TRUE, position);
  // A pass band has no quality and no gain, a shelf no quality.
  const bool pass = b.type == rx::dsp::EQ_LOW_PASS || b.type == rx::dsp::EQ_HIGH_PASS;
  const bool shelf = b.type == rx::dsp::EQ_LOW_SHELF || b.type == rx::dsp::EQ_HIGH_SHELF;
  // Only the first and third band can be anything but a peak in this dialog, so the second and
  // fourth keep quality and gain enabled.
  const bool outerBand = band == 0 || band == 2;
  const bool qualityOn = !(outerBand && (pass || shelf));
  const bool gainOn = !(outerBand && pass);
  ::EnableWindow(bar, (mode == 1000 || (mode == 1001 && qualityOn) || (mode == 1002 && gainOn)) ? TRUE : FALSE);
  df::Enable(d, kQualityIds[band], qualityOn);
  df::Enable(d, kGainIds[band], gainOn);
}

// Writes v_ into the fields and the volume fader with updating_ raised, then calls Refresh for the
// rest. Code that changes v_ ends here, so the fields, faders and points do not drift apart.
void CParaEQ::FillControls() {
  HWND d = GetSafeHwnd();
  if (d == nullptr) return;
  ++updating_;
  for (int b = 0; b < 4; ++b) {
    SetDlgItemText(d, kFrequencyIds[b], Format("%.1f", v_.bands[b].frequency).c_str());
    SetDlgItemText(d, kQualityIds[b], Format("%.2f", v_.bands[b].quality).c_str());
    SetDlgItemText(d, kGainIds[b], Format("%.1f", v_.bands[b].gain).c_str());
  }
  SetDlgItemText(d, kVolume, (Format("%.1f", v_.volume) + " dB").c_str());
  SetDlgItemText(d, kLowType, Format("%.0f", v_.bands[0].type).c_str());
  SetDlgItemText(d, kHighType, Format("%.0f", v_.bands[2].type).c_str());
  // Three fader steps per dB: -20 dB is 0, 0 dB is 60 and +20 dB is 120, the fader's top. OnFader
  // computes the way back.
  df::SetFader(d, kVolumeFader, static_cast<int>((v_.volume + 20.0f) * 3.0f));
  --updating_;
  Refresh();
}

void CParaEQ::Refresh() {
  HWND d = GetSafeHwnd();
  if (d == nullptr) return;
  ++updating_;
  const int32_t low = v_.bands[0].type, high = v_.bands[2].type;
  Check(d, kHighPass, low == rx::dsp::EQ_HIGH_PASS);
  Check(d, kLowShelf, low == rx::dsp::EQ_LOW_SHELF);
  // Peak is the remaining case, so an unknown type still leaves one button of the group checked.
  Check(d, kLowPeak, low != rx::dsp::EQ_HIGH_PASS && low != rx::dsp::EQ_LOW_SHELF);
  Check(d, kLowPass, high == rx::dsp::EQ_LOW_PASS);
  Check(d, kHighShelf, high == rx::dsp::EQ_HIGH_SHELF);
  Check(d, kHighPeak, high != rx::dsp::EQ_LOW_PASS && high != rx::dsp::EQ_HIGH_SHELF);
  const int mode = paraeq::GetShared().faderMode;
  for (int m = 0; m < 3; ++m) Check(d, kModeIds[m], 1000 + m == mode);
  for (int b = 0; b < 4; ++b) ShowFader(b);
  --updating_;
  if (field_ && field_->GetSafeHwnd()) {
    for (int i = 0; i < 4; ++i) {
      const Band& b = v_.bands[i];
      field_->SetPointValueTexts(i, b.frequency, b.gain);
      const double pos[2] = {paraeq::PointX(b.frequency, Rate(), kPlotLeft), paraeq::PointY(b.gain)};
      field_->SetPointPos(i, pos);
      field_->SetPointWheelValue(i, paraeq::PointValue(b.quality));
    }
    // More than a redraw: painting the field calls PaintBackground and through it ApplyAndDraw,
    // which is how changed values reach the target or the preview block.
    field_->Invalidate(TRUE);
  }
}

// Fills the field's ground and draws the curve on it. As ApplyAndDraw also applies the values,
// each paint of the field writes them again; with unchanged values the result is the same.
void CParaEQ::PaintBackground(CWnd*, HDC dc) {
  if (dc == nullptr || !field_) return;
  RECT r{};
  field_->GetClientRect(&r);
  HBRUSH ground = ::CreateSolidBrush(kDisplayGround);
  ::FillRect(dc, &r, ground);
  ::DeleteObject(ground);
  ApplyAndDraw(dc);
}

// Carries v_ into what is heard and, given a context, draws the curve. A target's record and
// filter sections are rewritten under the play lock; offline the shared preview block is filled. A
// null context applies without drawing, as OnPlay needs it.
void CParaEQ::ApplyAndDraw(HDC dc) {
  HWND d = GetSafeHwnd();
  const int rate = Rate() > 0 ? Rate() : 44100;
  if (!Offline()) {
    rx::ChannelEq* eq = TargetEq();
    // Only a record whose editor is open is changed.
    if (eq == nullptr || (FlagWord(eq) & kEditingBit) == 0) return;
    rx::dsp::EqDesignBlock drawn{};
    {
      rx::PlayLock lock;
      for (int b = 0; b < 4; ++b) {
        // Read before the next statement overwrites the band: with a track the record's own type
        // is put back afterwards, otherwise the dialog's.
        const int32_t type = track_ != nullptr ? eq->bands[b].type : v_.bands[b].type;
        eq->bands[b] = v_.bands[b];
        eq->bands[b].type = type;
        if (master_ != nullptr) master_->eq[b] = rx::EqBandRecord(eq->bands[b]);
      }
      // The master has no output gain of its own, so the record's field is left untouched there.
      if (master_ == nullptr) eq->outputGain = v_.volume;
      rx::dsp::DesignEQBands(eq->bands, eq->sections, 4, rate);
      if (linked_ != nullptr) {
        // The linked record gets the same bands and gain, and its sections are designed separately
        // so that it can run by itself.
        for (int b = 0; b < 4; ++b) linked_->bands[b] = eq->bands[b];
        linked_->outputGain = eq->outputGain;
        rx::dsp::DesignEQBands(linked_->bands, linked_->sections, 4, rate);
      }
      // The curve is built from the record as it now stands, not from v_ alone, so it shows what
      // is applied. The block is local, which lets the drawing happen after the lock is released.
      paraeq::Values shown = v_;
      for (int b = 0; b < 4; ++b) shown.bands[b] = eq->bands[b];
      shown.volume = master_ != nullptr ? 0.0f : eq->outputGain;
      paraeq::FillBlock(shown, &drawn);
    }
    if (dc != nullptr) {
      ++curveDraws_;
      rx::eq::DesignEqBlock(&drawn, d, rate, dc, nullptr);
    }
    return;
  }
  // While controls are being filled the shared block is left alone; the paint that follows a
  // Refresh brings it up to date.
  if (updating_ > 0) return;
  rx::eq::SharedEqState& shared = rx::eq::GetSharedEq();
  rx::dsp::EqDesignBlock block;
  {
    rx::PlayLock lock;
    paraeq::FillBlock(v_, &shared.block);
    block = shared.block;
  }
  // The 4096-point pass measures the normalisation the preview runs with;
  // it is drawn outside the lock and its results copied back under it.
  if (dc != nullptr) {
    ++curveDraws_;
    rx::eq::DesignEqBlock(&block, d, rate, dc, nullptr);
  } else {
    float sum[rx::eq::kCurveBins];
    (void)rx::eq::ComputeEqCurve(&block, rate, sum);
  }
  rx::PlayLock lock;
  // Besides the records the pass filter sets are copied, as one run of 25 values; the other parts
  // of the shared block keep what FillBlock wrote.
  std::copy(block.records, block.records + 5, shared.block.records);
  std::copy(&block.passSets[0][0], &block.passSets[0][0] + 25, &shared.block.passSets[0][0]);
}

// A dragged point gives frequency by its x, gain by its y and quality by its wheel value.
// FillControls then places the point again from the resulting band, so a value held at a limit
// moves the point back.
void CParaEQ::OnPointChanged(int, int, int index) {
  if (!field_ || index < 0 || index > 3) return;
  double pos[2] = {};
  field_->GetPointPos(index, pos);
  const int value = field_->GetPointWheelValue(index);
  paraeq::BandFromPoint(pos[0], pos[1], value, Rate(), kPlotLeft, &v_.bands[index]);
  FillControls();
}

void CParaEQ::OnFieldLeft(int id) {
  HWND d = GetSafeHwnd();
  const double typed = df::EditReal(d, id, 9);
  // "nan" or "inf" is no value: the field shows what it held before, and the
  // band or volume keeps it (a NaN passes every clamp and silences the range).
  if (!std::isfinite(typed)) {
    FillControls();
    return;
  }
  // The upper limit depends on the project's rate, so the same typed frequency may be held at
  // different values in different projects.
  const double top = paraeq::TopFrequency(Rate());
  for (int b = 0; b < 4; ++b) {
    Band& band = v_.bands[b];
    // 0 typed as a frequency becomes 1 Hz. A matched field ends the loop and shows the value
    // really stored.
    if (id == kFrequencyIds[b]) band.frequency = static_cast<float>(std::clamp(typed, 1.0, top));
    else if (id == kQualityIds[b]) band.quality = static_cast<float>(std::clamp(typed, 0.1, 10.0));
    else if (id == kGainIds[b]) band.gain = static_cast<float>(std::clamp(typed, -20.0, 20.0));
    else continue;
    FillControls();
    return;
  }
  if (id == kVolume) {
    v_.volume = static_cast<float>(std::clamp(typed, -20.0, 20.0));
    FillControls();
  }
}

void CParaEQ::OnFader(int id, int position) {
  if (id == kVolumeFader) {
    // The inverse of the fader formula in FillControls: position 90 gives 10 dB, and one step is a
    // third of a dB.
    v_.volume = std::clamp(position / 3.0f - 20.0f, -20.0f, 20.0f);
    FillControls();
    return;
  }
  // The four band faders share one mode, which decides which of the band's three values a movement
  // changes.
  const int mode = paraeq::GetShared().faderMode;
  for (int b = 0; b < 4; ++b) {
    if (id != kFaderIds[b]) continue;
    Band& band = v_.bands[b];
    if (mode == 1000) band.frequency = std::clamp(paraeq::PositionToFrequency(position), 1.0f, paraeq::TopFrequency(Rate()));
    else if (mode == 1001) band.quality = std::clamp(paraeq::PositionToQuality(position), 0.1f, 10.0f);
    else band.gain = std::clamp(paraeq::PositionToGain(position), -20.0f, 20.0f);
    FillControls();
    return;
  }
}

// Checks the clicked button, clears its neighbours and then reads the type back from the buttons.
// The two push buttons "1" and "2" change no radio button, so they take over the type already
// checked.
void CParaEQ::OnType(int id) {
  HWND d = GetSafeHwnd();
  auto only = [&](std::initializer_list<int> group, int on) {
    for (int g : group) Check(d, g, g == on);
  };
  switch (id) {
    case kLowPeak: case kLowShelf: case kHighPass: only({kLowPeak, kLowShelf, kHighPass}, id); break;
    case kHighPeak: case kHighShelf: case kLowPass: only({kHighPeak, kHighShelf, kLowPass}, id); break;
    default: break;
  }
  if (id == kLowPeak || id == kLowShelf || id == kHighPass || id == kLowType) {
    // Peak is what remains when neither the pass nor the shelf button is checked.
    v_.bands[0].type = Checked(d, kHighPass) ? rx::dsp::EQ_HIGH_PASS
                       : Checked(d, kLowShelf) ? rx::dsp::EQ_LOW_SHELF : rx::dsp::EQ_PEAK;
  } else {
    v_.bands[2].type = Checked(d, kLowPass) ? rx::dsp::EQ_LOW_PASS
                       : Checked(d, kHighShelf) ? rx::dsp::EQ_HIGH_SHELF : rx::dsp::EQ_PEAK;
  }
  // The histories start again with the new filter.
  rx::eq::GetSharedEq().pendingReset = true;
  FillControls();
}

void CParaEQ::StoreIntoSetup() {
  paraeq::Shared& s = paraeq::GetShared();
  s.setups[s.currentSetup] = paraeq::ToSlot(v_);
}

void CParaEQ::OnSetup(int setup) {
  paraeq::Shared& s = paraeq::GetShared();
  // Must come before currentSetup changes: it writes into the setup being left, and afterwards it
  // would overwrite the one just chosen.
  StoreIntoSetup();
  // With Shift held, the new setup's old contents remain stored until the next StoreIntoSetup,
  // which OK, Cancel or another setup button brings.
  s.currentSetup = std::clamp(setup, 0, 2);
  HWND d = GetSafeHwnd();
  for (int i = 0; i < 3; ++i) Check(d, kSetup1 + i, i == s.currentSetup);
  // Shift carries the values shown over into the setup chosen.
  if (::GetKeyState(VK_SHIFT) >= 0) v_ = paraeq::FromSlot(s.setups[s.currentSetup]);
  FillControls();
}

// On a target the project's own playback is used, as the record is already part of the mix.
// Offline the button starts a preview through the shared block, or stops the one running.
void CParaEQ::OnPlay() {
  if (!Offline()) {
    // The target is heard in the mix: an object's range is kept within it.
    if (object_ != nullptr && project_ != nullptr) {
      rx::RangeInfo& r = project_->pi_RangeInfo;
      const int64_t start = object_->ple_StartZeit, end = object_->ple_EndZeit;
      if (r.ri_Left < start || r.ri_Right > end) {
        r.ri_Left = start;
        if (r.ri_Right < r.ri_Left) r.ri_Right = r.ri_Left;
      }
    }
    rx::MySpace(project_);
    return;
  }
  // Both are tested: if the preview has ended by itself the play state is 0, and the press starts
  // a new one instead of stopping.
  if (previewing_ && rx::PreviewPlayState() != 0) {
    rx::StopPlaybackUnits(1);
    rx::PreviewPlayState() = 0;
    previewing_ = false;
    SetDlgItemText(GetSafeHwnd(), kTest, "&Play");
    return;
  }
  rx::eq::SharedEqState& shared = rx::eq::GetSharedEq();
  // Clears elements 6 to 13 of the five sections, so the preview does not begin with what an
  // earlier one left there. The end pointer at 14 is not included.
  for (int i = 0; i < 5; ++i) std::fill(shared.block.sections[i].w + 6, shared.block.sections[i].w + 14, 0.0f);
  const int started = PreviewOnWave(project_, [this](rx::ProjektInfo* wave) {
    if (rx::StopPreviewIfPlaying(wave, rx::eq::kParametricPreviewMode) == 0) return 0;
    // Refresh only invalidates the field, and its paint comes later. The direct call after it
    // makes sure the block is designed before playback starts.
    Refresh();
    ApplyAndDraw(nullptr);
    return rx::StartPreviewPlay(wave, this, rx::eq::kParametricPreviewMode, -1);
  });
  if (started == 0) return;
  previewing_ = true;
  ++previewStarts_;
  // The preview's levels reach the meter while it plays.
  ::SetTimer(GetSafeHwnd(), kMeterTimer, kMeterPeriodMs, nullptr);
  SetDlgItemText(GetSafeHwnd(), kTest, "&Stop");
}

void CParaEQ::OnBypass() {
  HWND d = GetSafeHwnd();
  const bool on = !Checked(d, kBypass);
  Check(d, kBypass, on);
  if (Offline()) {
    rx::eq::GetSharedEq().bypass = on;
  } else {
    // The box says bypass, the slot says on, so the meaning turns round: a checked box switches
    // the slot off.
    const int op = on ? rx::kFxOff : rx::kFxOn;
    if (master_ != nullptr) (void)rx::SwitchMasterFx(project_, kTrackEqSlot, op, -1);
    else if (track_ != nullptr) (void)rx::SwitchTrackFx(project_, track_, kTrackEqSlot, op, nullptr);
    else if (object_ != nullptr) (void)rx::SwitchObjectFx(project_, object_, kTrackEqSlot, op);
  }
  PaintMeters();
}

void CParaEQ::LoadPreset(const std::string& path) {
  // The rate goes along because the highest frequency allowed depends on it.
  v_ = paraeq::ReadPreset(path, Rate());
  paraeq::GetShared().lastLoaded = paraeq::ToSlot(v_);
  FillControls();
}

void CParaEQ::PaintMeters() {
  ::MeterBar* const bars[2] = {&MeterRecord(0), &MeterRecord(1)};
  rx::eq::PlacePreviewMeters(GetSafeHwnd(), kMeter, bars);
}

void CParaEQ::ShowPreviewLevels() {
  ::MeterBar* const bars[2] = {&MeterRecord(0), &MeterRecord(1)};
  // A false answer means the bars need no more ticks; the next preview sets the timer again.
  if (!rx::eq::TickPreviewMeters(GetSafeHwnd(), previewing_, bars, levels_)) ::KillTimer(GetSafeHwnd(), kMeterTimer);
}

BOOL CParaEQ::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  HWND d = GetSafeHwnd();
  DialogCommandPrefix prefix = DialogCommandPrefix::Presets(
      updating_ > 0, [this](int field) { OnFieldLeft(field); }, presets_.get(), kPresetList, kLoad, kSave, kDelete);
  // Runs after a choice in the preset list and corrects the delete button, which OnInitDialog
  // disabled for a target.
  prefix.afterChoice = [this, d] {
    if (!Offline()) df::Enable(d, kDelete, presets_->DeleteEnabled());
  };
  if (const CommandRoute route = RouteDialogCommand(d, wParam, prefix); route != CommandRoute::kOwn)
    return AnswerRoutedCommand(route, [&] { return rx::CBeautyDialog::OnCommand(wParam, lParam); });
  for (int m = 0; m < 3; ++m) {
    if (id == kModeIds[m]) {
      // Stored in the shared state, so the next dialog opens in the same mode. No value changes,
      // hence Refresh is enough.
      paraeq::GetShared().faderMode = 1000 + m;
      Refresh();
      return TRUE;
    }
  }
  switch (id) {
    case kLowPeak: case kLowShelf: case kHighPass: case kLowType:
    case kHighPeak: case kHighShelf: case kLowPass: case kHighType:
      OnType(id);
      return TRUE;
    case kSetup1: case kSetup2: case kSetup3:
      // Counts on the three setup ids being consecutive, as OnInitDialog and OnSetup do when they
      // check the buttons.
      OnSetup(id - kSetup1);
      return TRUE;
    case kTest:
      OnPlay();
      return TRUE;
    case kBypass:
      OnBypass();
      return TRUE;
    case kReset:
      // Puts back bands, types and volume together; the reset button beside the meter leaves the
      // values alone.
      v_ = paraeq::DefaultValues();
      FillControls();
      return TRUE;
    case kResetPeak:
      PaintMeters();
      return TRUE;
    case kUndo:
      undo_ = Checked(d, kUndo);
      return TRUE;
    case kCrossfade:
      crossfade_ = Checked(d, kCrossfade);
      return TRUE;
    case kDestructOptions:
      (void)rx::ShowDestructEffectOptions();
      return TRUE;
    case kTestSolo: case 1009: case 1011: case 1012:
      if (id == 1009) Refresh();
      return TRUE;
    case kHelp:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CParaEQ::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && lParam != 0) {
    if (updating_ > 0) return 0;
    HWND bar = reinterpret_cast<HWND>(lParam);
    // The position is asked from the control, not taken from the message, whose position is filled
    // in only for some scroll codes.
    OnFader(::GetDlgCtrlID(bar), df::FaderPositionOf(bar));
    return 0;
  }
  if (msg == WM_TIMER && wParam == kMeterTimer) {
    ShowPreviewLevels();
    return 0;
  }
  if (msg == WM_TIMER && wParam == kLatencyTimer) {
    (void)addon_.SetLatencyText(CAFXGUIAddon::kUnknownLatency);
    return 0;
  }
  if (msg == kRefreshMessage) {
    // Not while the user drags a point or a fader: the values follow the
    // mouse, not the target.
    if (::GetKeyState(VK_LBUTTON) >= 0) {
      FillControls();
      ShowBypassState();
    }
    return 0;
  }
  if (msg == WM_PAINT) {
    // Set on each paint and cleared in CloseDown, so the meters are fed only while a dialog is on
    // the screen.
    paraeq::GetShared().meterFeed = true;
    // The base class has to paint first, since the meter bars are drawn over its result.
    const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
    PaintMeters();
    return r;
  }
  if (msg == WM_ACTIVATE && field_ && field_->GetSafeHwnd())
    field_->OnOwnerActivate(LOWORD(wParam), nullptr, HIWORD(wParam));
  // Also covers a window that is destroyed without OK or Cancel; its rectangle can still be read
  // at this point.
  if (msg == WM_DESTROY) SavePlacement();
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// The part OK and Cancel have in common. It must run while the window exists, because the
// placement is read from it. On a target playback goes on, since the mix does not belong to the
// dialog.
void CParaEQ::CloseDown() {
  paraeq::GetShared().meterFeed = false;
  SavePlacement();
  if (Offline()) {
    if (previewing_) rx::PreviewPlayState() = 0;
    rx::StopPlaybackUnits(1);
    previewing_ = false;
  }
}

void CParaEQ::OnOK() {
  HWND d = GetSafeHwnd();
  // The gains as typed must lie in -30..30, as the data exchange checks.
  for (int id : kGainIds) {
    const double g = df::EditReal(d, id, 9);
    // Reads the text before any clamp. Fields already left are within -20 to 20, so this concerns
    // the one still being typed in: 40 stops here with the message, 25 passes and is then held at
    // 20. Text read as NaN passes both comparisons, and OnFieldLeft brings the old value back.
    if (g < -30.0 || g > 30.0) {
      (void)rx::ShowMessageText("Please enter a number between -30 and 30.", 0);
      ::SetFocus(::GetDlgItem(d, id));
      return;
    }
  }
  // A field typed into and not left yet counts.
  if (HWND focus = ::GetFocus(); focus != nullptr && ::GetParent(focus) == d) OnFieldLeft(::GetDlgCtrlID(focus));
  CloseDown();
  paraeq::Shared& s = paraeq::GetShared();
  if (Offline()) {
    // Kept even if there is nothing to process, so that the next opening finds the values.
    s.offline = paraeq::ToSlot(v_);
    if (paraeq::NothingToProcess(v_)) {
      StoreIntoSetup();
      // Reported as Cancel so that the caller does not run a filter without effect; setup and
      // offline values are stored by now.
      EndDialog(IDCANCEL);
      return;
    }
    undo_ = Checked(d, kUndo);
    // The block the run takes, from the final values.
    rx::eq::SharedEqState& shared = rx::eq::GetSharedEq();
    paraeq::FillBlock(v_, &shared.block);
    // The sums are thrown away; the pass is needed for the normalisation it measures into the
    // block.
    float sum[rx::eq::kCurveBins];
    (void)rx::eq::ComputeEqCurve(&shared.block, Rate() > 0 ? Rate() : 44100, sum);
  }
  StoreIntoSetup();
  EndDialog(IDOK);
}

void CParaEQ::OnCancel() {
  CloseDown();
  // The setup keeps the values even after Cancel. A target's record is put back by RunOnRecord,
  // not here.
  StoreIntoSetup();
  EndDialog(IDCANCEL);
}

// Stores the position only, not the size, which comes from the template and the minimum height in
// OnInitDialog.
void CParaEQ::SavePlacement() {
  RECT r{};
  HWND d = GetSafeHwnd();
  if (d == nullptr || !::GetWindowRect(d, &r)) return;
  const std::string ini = rx::ProgramIniPath();
  (void)pf::WriteProfileInt(ini, "Windows", std::string(kPlacementName) + "LeftEdge", r.left);
  (void)pf::WriteProfileInt(ini, "Windows", std::string(kPlacementName) + "TopEdge", r.top);
}

void CParaEQ::RestorePlacement() {
  const std::string ini = rx::ProgramIniPath();
  // -32000 stands for a missing key. Windows also moves minimised windows there, so a position
  // stored in that state is ignored as well.
  const int left = pf::GetProfileInt(ini, "Windows", std::string(kPlacementName) + "LeftEdge", -32000);
  const int top = pf::GetProfileInt(ini, "Windows", std::string(kPlacementName) + "TopEdge", -32000);
  CenterWindow();
  // The stored coordinates are passed on shifted by 0x8000, so 100 goes out as 32868. Centring
  // comes first and holds if either key is missing.
  if (left > -32000 && top > -32000) (void)rx::MoveDialogToStoredPosition(GetSafeHwnd(), left + 0x8000, top + 0x8000);
}

// ---- openers ------------------------------------------------------------------------------

int RunParaEqDialogOffline(rx::ProjektInfo* project) {
  CParaEQ dialog(project, CParaEQ::kOffline);
  rx::eq::GetSharedEq().bypass = false;
  const std::string ini = rx::ProgramIniPath();
  // The starting values come in layers: the defaults, then the last offline values, then what the
  // program's ini holds, with the layer before as the fallback for a missing key. OnInitDialog
  // still prefers the current setup once that has been filled.
  paraeq::Values v = dialog.values();
  paraeq::Shared& s = paraeq::GetShared();
  if (s.offlineMade) v = paraeq::FromSlot(s.offline);
  for (int n = 0; n < 4; ++n) {
    const std::string section = "ParamEQ_Band" + std::to_string(n + 1);
    Band& b = v.bands[n];
    b.gain = static_cast<float>(ReadPresetReal(ini, section, "dB", Format("%f", b.gain).c_str()));
    b.frequency = static_cast<float>(ReadPresetReal(ini, section, "f", Format("%f", b.frequency).c_str()));
    b.quality = static_cast<float>(ReadPresetReal(ini, section, "q", Format("%f", b.quality).c_str()));
    b.type = ReadPresetInt(ini, section, "Flags", b.type);
    // An ini can hold any number, so each band is brought within its limits before the dialog
    // shows it.
    b = paraeq::ClampBand(b, project != nullptr ? project->pi_Rate : 0);
  }
  dialog.SetValues(v);
  dialog.SetOptions((rx::EffectUndoOptionBits() & kOptionBit) != 0, (rx::EffectCrossfadeOptionBits() & kOptionBit) != 0);
  const bool ok = dialog.DoModal() == IDOK;
  if (ok) {
    // Changes the EQ's bit and keeps the others: with the option off, 0x7 becomes 0x5.
    auto store = [](uint32_t& word, bool on) { word = on ? (word | kOptionBit) : (word & ~kOptionBit); };
    store(rx::EffectUndoOptionBits(), dialog.undoOption());
    store(rx::EffectCrossfadeOptionBits(), dialog.crossfadeOption());
  }
  // The bands are written back after Cancel too, unlike the option bits. The volume is not among
  // the keys.
  const paraeq::Values& out = dialog.values();
  for (int n = 0; n < 4; ++n) {
    const std::string section = "ParamEQ_Band" + std::to_string(n + 1);
    const Band& b = out.bands[n];
    (void)pf::WriteProfileString(ini, section, "dB", Format("%f", b.gain));
    (void)pf::WriteProfileString(ini, section, "f", Format("%f", b.frequency));
    (void)pf::WriteProfileString(ini, section, "q", Format("%f", b.quality));
    (void)pf::WriteProfileInt(ini, section, "Flags", b.type);
  }
  return ok ? 1 : 0;
}

namespace {

// Runs a target-mode dialog on a record: the editing bit while it runs,
// and on anything but OK the bands, sections and volume as they were.
int RunOnRecord(CParaEQ& dialog, rx::ChannelEq* eq, rx::MasterMixState* master) {
  if (eq == nullptr) return 0;
  // Copied before the editing bit is set, so restoring the record after Cancel also restores the
  // flag word as it was.
  const rx::ChannelEq saved = *eq;
  // The master's stored bands need a copy of their own, because ApplyAndDraw writes them beside
  // the run record.
  rx::MixEqBand savedRecords[4] = {};
  if (master != nullptr) std::copy(master->eq, master->eq + 4, savedRecords);
  // Must be set before DoModal: ApplyAndDraw refuses to change a record without this bit.
  SetFlagWord(eq, FlagWord(eq) | kEditingBit);
  const INT_PTR answer = dialog.DoModal();
  if (answer != IDOK) {
    rx::PlayLock lock;
    *eq = saved;
    if (master != nullptr) std::copy(savedRecords, savedRecords + 4, master->eq);
  }
  SetFlagWord(eq, FlagWord(eq) & ~kEditingBit);
  // Says that the dialog ran, not that it was confirmed; Cancel gives 1 as well.
  return 1;
}

// Walks the tracks in order until the first missing one, looking at no more than 4096. The answer
// of -1 means the track was not found and is passed on to the dialog's caption.
int TrackIndexOf(rx::ProjektInfo* project, rx::SampleInfo* track) {
  for (int i = 0; i < 4096; ++i) {
    rx::SampleInfo* t = rx::GetTrackByIndex(project, i);
    if (t == nullptr) break;
    if (t == track) return i;
  }
  return -1;
}

}  // namespace

int RunTrackParaEq(rx::ProjektInfo* project, rx::SampleInfo* track) {
  // The settings are fetched before the dialog is built, so a track without them ends with 0 and
  // no window.
  rx::TrackMixSettings* tms = rx::GetTrackMixSettings(nullptr, track, nullptr);
  if (tms == nullptr) return 0;
  CParaEQ dialog(project, CParaEQ::kTrack, TrackIndexOf(project, track));
  dialog.SetTrackTarget(track, &tms->eq);
  return RunOnRecord(dialog, &tms->eq, nullptr);
}

int RunMasterParaEq(rx::ProjektInfo* project) {
  rx::MasterMixState* master = rx::GetMasterMixState(project, true);
  if (master == nullptr) return 0;
  CParaEQ dialog(project, CParaEQ::kMaster, -1);
  dialog.SetMasterTarget(master);
  // Both forms go along, runEq as the record being edited and the master for its stored bands, so
  // that Cancel can undo the two.
  return RunOnRecord(dialog, &master->runEq, master);
}

int RunObjectParaEq(rx::ProjektInfo* project, rx::PlayListEntry* object) {
  rx::ChannelEq* eq = rx::GetOrCreateObjectEq(object);
  if (eq == nullptr) return 0;
  CParaEQ dialog(project, CParaEQ::kObject, -1);
  dialog.SetObjectTarget(object, eq);
  const int ran = RunOnRecord(dialog, eq, nullptr);
  // The record may have been made just for this dialog. It is released if it is flat, also after
  // Cancel, so eq must not be used from here on.
  rx::ReleaseObjectEqIfFlat(object);
  return ran;
}

// Connects the three live openers to the effect slots and the offline dialog to the parametric
// effect's dialog step, where only a 1 from the run counts as ok.
void InstallParaEqDialogs() {
  rx::EffectSlotHooks& hooks = rx::GetEffectSlotHooks();
  hooks.openTrackEq = &RunTrackParaEq;
  hooks.openMasterEq = &RunMasterParaEq;
  hooks.openObjectEq = &RunObjectParaEq;
  (void)rx::SetFxDialogStep(rx::kFxParametricEq, [](rx::ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    a.ok = RunParaEqDialogOffline(project) == 1;
    return a;
  });
}

void RemoveParaEqDialogs() {
  rx::EffectSlotHooks& hooks = rx::GetEffectSlotHooks();
  // A hook is cleared only while it still points here, so an opener installed by someone else in
  // the meantime stays.
  if (hooks.openTrackEq == &RunTrackParaEq) hooks.openTrackEq = nullptr;
  if (hooks.openMasterEq == &RunMasterParaEq) hooks.openMasterEq = nullptr;
  if (hooks.openObjectEq == &RunObjectParaEq) hooks.openObjectEq = nullptr;
  (void)rx::SetFxDialogStep(rx::kFxParametricEq, nullptr);
}
