/*
 * Runs the modal five-band equaliser dialog that supplies the settings of the destructive EQ. An
 * edit, a scroll or a preset changes v_, ShowAll writes v_ back into the controls, and Redesign
 * turns v_ into the program-wide EQ block and the curve picture. The preview reads that same
 * block, so it is written under the play lock and measured on a copy outside it. OnOK keeps the
 * confirmed values in the shared state, which outlives the dialog, and OpenGraphicEqDialog returns
 * 1 only when there is something to filter.
 */
#include "effectui/dialogs/eq_preview_meters.h"
#include "effectui/dialogs/grapheq_dialog.h"
#include "effectui/dialogs/dialog_command_prefix.h"
#include "effectui/dialogs/grapheq_scale.h"
#include "effectui/dialogs/view_span.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/compute/level_meters.h"
#include "effects/eq/eq_curve.h"
#include "effects/eq/shared_eq.h"
#include "effectui/dialogs/eq_curve_paint.h"
#include "effectui/dialogs/paraeq_dialog.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effectui/services/effect_dialog_caption.h"
#include "effectui/services/meter_bars.h"
#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/playback/transport.h"
#include "guikit/controls/inverted_scroll.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace df = dialog_fields;

namespace {

// The bit of the program's undo option word that carries this dialog's "Create Copy" choice;
// OpenGraphicEqDialog reads it before the dialog and writes it back after OK.
constexpr uint32_t kCreateCopyBit = 0x4;
constexpr const char* kPresetFilter = "Pre-set for Graphic Equalizer(*.geq)|*.geq|All Files (*.*)|*.*||";
// Size in pixels of the curve bitmap. Redesign resizes the picture control to it, so the
// template's 280 x 118 dialog units only fix the control's corner.
constexpr int kCurveWidth = 420, kCurveHeight = 190;

rx::ui::dlg::DialogTemplate GraphEqTemplate() {
  using namespace resample_dialog;
  using I = CGraphEQ;
  rx::ui::dlg::DialogTemplate t = Frame(I::kCaption, 420, 290);
  constexpr DWORD vbar = SBS_VERT | WS_TABSTOP;
  t.items = {
      Item("Static", I::kPicture, "", 6, 6, 280, 118, SS_BITMAP),
      Item("Static", I::kScalePlace, "", 292, 10, 14, 70, 0),
      Item("Static", I::kMeter, "", 384, 10, 10, 100, 0),
      Label(4300, "dB", 6, 128, 30), Label(4301, "Hz", 6, 218, 30), Label(4302, "Q", 6, 234, 30),
  };
  // One column per band, 58 units apart: the edit fields start at x = 34, 92, 150, 208 and 266,
  // and the bar sits 18 units further right to stand under the middle of its field.
  for (int b = 0; b < 5; ++b) {
    const short x = static_cast<short>(34 + b * 58);
    t.items.push_back(EditBox(I::kGainIds[b], x, 128, 44));
    t.items.push_back(Item("ScrollBar", I::kBarIds[b], "", static_cast<short>(x + 18), 144, 10, 70, vbar));
    t.items.push_back(EditBox(I::kFrequencyIds[b], x, 218, 44));
    t.items.push_back(EditBox(I::kQualityIds[b], x, 234, 44));
  }
  t.items.push_back(Label(4303, "Volume", 326, 118, 40));
  t.items.push_back(EditBox(I::kVolume, 326, 128, 36));
  t.items.push_back(Item("ScrollBar", I::kVolumeBar, "", 340, 144, 10, 70, vbar));
  t.items.push_back(PushButton(I::kReset, "Reset", 376, 116, 38));
  t.items.push_back(PushButton(I::kFilter, "Filter", 376, 134, 38));
  t.items.push_back(PushButton(I::kFft, "FFT", 376, 152, 38));
  t.items.push_back(PushButton(I::kFft3d, "&FFT-3D", 376, 170, 38));
  t.items.push_back(CheckBox(I::kBypass, "&Bypass", 326, 218, 60));
  t.items.push_back(CheckBox(I::kCreateCopy, "Create Copy", 326, 234, 70));
  t.items.push_back(ListBox(I::kPresetList, 6, 254, 150));
  t.items.push_back(PushButton(I::kLoad, "&Load", 160, 254, 36));
  t.items.push_back(PushButton(I::kSave, "&Save", 200, 254, 36));
  t.items.push_back(PushButton(I::kDelete, "Delete ", 240, 254, 36));
  t.items.push_back(PushButton(I::kTest, "&Test", 6, 272, 44));
  t.items.push_back(DefaultButton(IDOK, "&OK", 276, 272, 44));
  t.items.push_back(PushButton(IDCANCEL, "&Cancel", 324, 272, 44));
  t.items.push_back(PushButton(I::kHelp, "&Help", 372, 272, 44));
  return t;
}

// Text longer than 63 characters is cut, since snprintf never writes past the buffer and still
// ends it with a zero.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

::MeterBar& MeterRecord(int channel) {
  // Static, so the bars keep their contents from one dialog to the next; OnInitDialog clears both
  // for that reason.
  static ::MeterBar bars[2];
  return bars[channel];
}

}  // namespace

// Of the six scroll bar objects, 0 to 4 belong to the bands and 5 to the volume; they get their
// windows only in OnInitDialog. The preset hooks capture this, which holds because the dialog owns
// presets_, while the list's state lives in grapheq::GetShared and survives the dialog.
CGraphEQ::CGraphEQ(rx::ProjektInfo* project)
    : rx::CBeautyDialog(kTemplateId, nullptr, 0x1c000),
      project_(project),
      bars_(std::make_unique<CScrollBar[]>(6)) {
  InitModalIndirect(GraphEqTemplate(), nullptr);
  PresetFormat format{grapheq::kPresetExtension, kPresetFilter, ""};
  EffectPresetList::Hooks hooks;
  hooks.read = [this](const std::string& path) { LoadPreset(path); };
  hooks.write = [this](PresetWrite& w) { return grapheq::WritePreset(w.ini(), v_); };
  hooks.restore = [this](EffectPresetList::Special) {
    // Whichever special entry is chosen, the values of the last OK come back, with the frequencies
    // in whole hertz: 100.7 Hz was stored as 100.
    v_ = grapheq::FromStored(grapheq::GetShared().confirmed);
    ShowAll();
  };
  hooks.refresh = [this] { df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, *presets_); };
  presets_ = std::make_unique<EffectPresetList>(format, &grapheq::GetShared().presets, std::move(hooks));
}

// The dialog owns the bitmap: STM_SETIMAGE only lends the handle to the picture control, so it
// must be deleted here.
CGraphEQ::~CGraphEQ() {
  if (curve_ != nullptr) ::DeleteObject(curve_);
}

int CGraphEQ::Rate() const { return project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 44100; }

// Gives null for a foreign id and also for a bar that has no window yet, so OnScroll can drop
// messages from other controls with one test.
CScrollBar* CGraphEQ::Bar(int id) {
  for (int b = 0; b < 5; ++b)
    if (id == kBarIds[b]) return bars_[b].GetSafeHwnd() != nullptr ? &bars_[b] : nullptr;
  if (id == kVolumeBar) return bars_[5].GetSafeHwnd() != nullptr ? &bars_[5] : nullptr;
  return nullptr;
}

// Asks the window itself rather than v_, so it reports the inverted position really shown; -1
// means there is no such control.
int CGraphEQ::Thumb(int id) const {
  HWND bar = ::GetDlgItem(GetSafeHwnd(), id);
  return bar != nullptr ? ::GetScrollPos(bar, SB_CTL) : -1;
}

BOOL CGraphEQ::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  grapheq::Shared& s = grapheq::GetShared();
  // Before the first OK there are no confirmed values. Storing the defaults here keeps the restore
  // hook from bringing back frequencies and qualities of 0.
  if (!s.confirmedMade) {
    s.confirmed = grapheq::ToStored(grapheq::Values{});
    s.confirmedMade = true;
  }
  for (int b = 0; b < 5; ++b)
    if (GetDlgItem(kBarIds[b]) != nullptr) bars_[b].SubclassDlgItem(kBarIds[b], this);
  if (GetDlgItem(kVolumeBar) != nullptr) bars_[5].SubclassDlgItem(kVolumeBar, this);
  RECT w{};
  ::GetWindowRect(d, &w);
  if (w.bottom - w.top < 462) ::SetWindowPos(d, nullptr, 0, 0, w.right - w.left, 462, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowText(kCaption);
  rx::SetEffectDialogCaption(d, 1, -1, nullptr);
  ::CheckDlgButton(d, kCreateCopy, createCopy_ ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kBypass, rx::eq::GetSharedEq().bypass ? BST_CHECKED : BST_UNCHECKED);
  // A closing that left values other than the last preset's shows them as
  // "not saved" without applying anything.
  s.presets.modified = s.changed;
  // The modified flag has to be set before this call for the list to show it. The changed flag is
  // cleared afterwards, so one closing marks only the next opening.
  presets_->Show(false);
  s.changed = false;
  df::ShowPresetList(d, kPresetList, kDelete, *presets_);
  // The meter control only gives the bars their place.
  if (HWND meter = ::GetDlgItem(d, kMeter)) ::ShowWindow(meter, SW_HIDE);
  // The scale's control gives the picture its place; the dialog draws it.
  if (HWND scale = ::GetDlgItem(d, kScalePlace)) ::ShowWindow(scale, SW_HIDE);
  MeterRecord(0) = ::MeterBar{};
  MeterRecord(1) = ::MeterBar{};
  CenterWindow();
  ShowAll();
  return TRUE;
}

// The one way from v_ to the controls. The busy_ count is up while texts and bars are set, so that
// notifications caused here are not taken for user input and read back into v_; a count rather
// than a flag lets calls nest. Redesign follows once the count is down again.
void CGraphEQ::ShowAll() {
  HWND d = GetSafeHwnd();
  if (d == nullptr) return;
  ++busy_;
  for (int b = 0; b < 5; ++b) {
    // The bar works in whole steps of 0 to 40, so the gain loses its fraction and is moved up by
    // 20: 6.7 dB gives 26 and -3.5 dB gives 17. The edit field keeps the decimal.
    rx::SetScrollBarInverted(Bar(kBarIds[b]), grapheq::kScrollMax, static_cast<int>(v_.gain[b]) + 20);
    SetDlgItemText(d, kGainIds[b], Format("%.1f", v_.gain[b]).c_str());
    SetDlgItemText(d, kFrequencyIds[b], Format("%.1f", v_.frequency[b]).c_str());
    SetDlgItemText(d, kQualityIds[b], Format("%.2f", v_.quality[b]).c_str());
  }
  rx::SetScrollBarInverted(Bar(kVolumeBar), grapheq::kScrollMax, v_.volume + 20);
  SetDlgItemText(d, kVolume, std::to_string(v_.volume).c_str());
  --busy_;
  Redesign();
}

// Fills the shared block from v_, measures a copy while drawing the curve, and writes the measured
// records back. Drawing takes place outside the play lock so that playback is not held up by it.
void CGraphEQ::Redesign() {
  HWND d = GetSafeHwnd();
  rx::eq::SharedEqState& shared = rx::eq::GetSharedEq();
  rx::dsp::EqDesignBlock block;
  {
    rx::PlayLock lock;
    grapheq::FillBlock(v_, &shared.block);
    block = shared.block;
  }
  HWND place = d != nullptr ? ::GetDlgItem(d, kPicture) : nullptr;
  HDC screen = place != nullptr ? ::GetDC(d) : nullptr;
  if (screen != nullptr) {
    // The curve into the picture control's own picture, which it shows on
    // every paint of its own.
    if (curve_ == nullptr) {
      curve_ = ::CreateCompatibleBitmap(screen, kCurveWidth, kCurveHeight);
      ::SetWindowPos(place, nullptr, 0, 0, kCurveWidth, kCurveHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    // The bitmap is selected into a memory context, painted and taken out again before the control
    // receives it, because a bitmap can be selected into only one context at a time.
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, curve_);
    RECT all{0, 0, kCurveWidth, kCurveHeight};
    HBRUSH ground = ::CreateSolidBrush(RGB(20, 24, 40));
    ::FillRect(dc, &all, ground);
    ::DeleteObject(ground);
    ++curveDraws_;
    rx::eq::DesignEqBlock(&block, d, Rate(), dc, nullptr);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(d, screen);
    ::SendMessage(place, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(curve_));
  } else {
    // With no window to draw in, the curve is still computed, because that pass also leaves its
    // measurements in the block; the sums themselves are dropped.
    float sum[rx::eq::kCurveBins];
    (void)rx::eq::ComputeEqCurve(&block, Rate(), sum);
  }
  // The normalisation the pass measured is what the preview and the run use.
  rx::PlayLock lock;
  // Only the five records go back. Count, types and volume in the shared block are already those
  // FillBlock wrote at the start.
  std::copy(block.records, block.records + 5, shared.block.records);
}

// Takes the text of one field into v_, held at its limits, and shows everything again, so the user
// sees the value really used: 25 typed as a gain becomes 20.0. An id that is no value field
// changes nothing.
void CGraphEQ::OnFieldLeft(int id) {
  HWND d = GetSafeHwnd();
  const double typed = df::EditReal(d, id, 9);
  for (int b = 0; b < 5; ++b) {
    if (id == kGainIds[b]) v_.gain[b] = grapheq::ClampGain(typed);
    else if (id == kFrequencyIds[b]) v_.frequency[b] = grapheq::ClampFrequency(typed);
    else if (id == kQualityIds[b]) v_.quality[b] = grapheq::ClampQuality(typed);
    else continue;
    ShowAll();
    return;
  }
  if (id == kVolume) {
    // Read as an integer, because the volume is kept in whole dB.
    v_.volume = grapheq::ClampVolume(static_cast<double>(df::EditInteger(d, id, 9)));
    ShowAll();
  }
}

void CGraphEQ::OnScroll(HWND bar, unsigned code, int thumb) {
  const int id = ::GetDlgCtrlID(bar);
  CScrollBar* control = Bar(id);
  if (control == nullptr) return;
  for (int b = 0; b < 5; ++b) {
    if (id != kBarIds[b]) continue;
    // The helper works on the 0 to 40 scale of ShowAll and returns the new value on it, so 26
    // becomes 6 dB. A gain of 6.7 enters as 26 and thus loses its decimal on the first scroll.
    const int value = rx::HandleInvertedScroll(code, thumb, control, grapheq::kScrollMax,
                                               static_cast<int>(v_.gain[b]) + 20, 10);
    v_.gain[b] = static_cast<float>(value - 20);
    ShowAll();
    return;
  }
  // Bar has accepted the id and no band matched, so this can only be the volume.
  const int value = rx::HandleInvertedScroll(code, thumb, control, grapheq::kScrollMax, v_.volume + 20, 10);
  v_.volume = value - 20;
  ShowAll();
}

// previewing_ says that this dialog started a preview, the play state whether one is still
// running. A preview that ended by itself needs only the flag cleared; playback is left alone.
void CGraphEQ::StopPreview() {
  if (!previewing_) return;
  if (rx::PreviewPlayState() != 0) {
    rx::StopPlaybackUnits(1);
    rx::PreviewPlayState() = 0;
  }
  previewing_ = false;
}

void CGraphEQ::OnTest() {
  if (previewing_) {
    StopPreview();
    return;
  }
  const int started = PreviewOnWave(project_, [this](rx::ProjektInfo* wave) {
    // The order matters: a running preview is stopped first, then the block is designed from the
    // current values, and only then does playback start on it. A 0 from the stop gives up the
    // start.
    if (rx::StopPreviewIfPlaying(wave, rx::eq::kGraphicPreviewMode) == 0) return 0;
    Redesign();
    return rx::StartPreviewPlay(wave, this, rx::eq::kGraphicPreviewMode, -1);
  });
  if (started == 0) return;
  previewing_ = true;
  ++previewStarts_;
  // The preview's levels reach the meter while it plays.
  ::SetTimer(GetSafeHwnd(), kMeterTimer, kMeterPeriodMs, nullptr);
}

void CGraphEQ::LoadPreset(const std::string& path) {
  v_ = grapheq::ReadPreset(path);
  // Kept for OnOK, which compares the final values with the last preset loaded to decide whether
  // they count as changed.
  grapheq::GetShared().compared = grapheq::ToStored(v_);
  ShowAll();
}

void CGraphEQ::PaintMeters() {
  ::MeterBar* const bars[2] = {&MeterRecord(0), &MeterRecord(1)};
  rx::eq::PlacePreviewMeters(GetSafeHwnd(), kMeter, bars);
}

void CGraphEQ::PaintScale() {
  HWND d = GetSafeHwnd();
  HWND place = d != nullptr ? ::GetDlgItem(d, kScalePlace) : nullptr;
  HICON scale = grapheq::ScaleIcon();
  if (place == nullptr || scale == nullptr) return;
  RECT r{};
  ::GetWindowRect(place, &r);
  // The hidden control's corner comes in screen coordinates and must be turned into client
  // coordinates, since the icon is drawn on the dialog itself.
  POINT at{r.left, r.top};
  ::ScreenToClient(d, &at);
  HDC dc = ::GetDC(d);
  if (dc == nullptr) return;
  (void)::DrawIconEx(dc, at.x, at.y, scale, grapheq::kScaleWidth, grapheq::kScaleHeight, 0, nullptr, DI_NORMAL);
  ::ReleaseDC(d, dc);
}

// The timer ends itself: once the tick reports that there is nothing more to show it is killed,
// and OnTest sets it again with the next preview.
void CGraphEQ::ShowPreviewLevels() {
  ::MeterBar* const bars[2] = {&MeterRecord(0), &MeterRecord(1)};
  if (!rx::eq::TickPreviewMeters(GetSafeHwnd(), previewing_, bars, levels_)) ::KillTimer(GetSafeHwnd(), kMeterTimer);
}

BOOL CGraphEQ::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  HWND d = GetSafeHwnd();
  DialogCommandPrefix prefix = DialogCommandPrefix::Presets(
      busy_ > 0, [this](int field) { OnFieldLeft(field); }, presets_.get(), kPresetList, kLoad, kSave, kDelete);
  // Preset commands and fields being left are dealt with by the shared routing; only what it marks
  // as the dialog's own reaches the switch below.
  if (const CommandRoute route = RouteDialogCommand(d, wParam, prefix); route != CommandRoute::kOwn)
    return AnswerRoutedCommand(route, [&] { return rx::CBeautyDialog::OnCommand(wParam, lParam); });
  switch (id) {
    case kFilter:
      Redesign();
      return TRUE;
    case kTest:
      OnTest();
      return TRUE;
    case kBypass:
      rx::eq::GetSharedEq().bypass = ::IsDlgButtonChecked(d, kBypass) == BST_CHECKED;
      return TRUE;
    case kCreateCopy:
      createCopy_ = ::IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
      return TRUE;
    case kReset:
      PaintMeters();
      return TRUE;
    case kFft: case kFft3d: case kHelp:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CGraphEQ::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_VSCROLL || msg == WM_HSCROLL) && lParam != 0) {
    // Scroll messages that arrive while ShowAll is setting the bars are swallowed, or they would
    // change v_ halfway through.
    if (busy_ > 0) return 0;
    OnScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
    return 0;
  }
  if (msg == WM_TIMER && wParam == kMeterTimer) {
    ShowPreviewLevels();
    return 0;
  }
  if (msg == WM_PAINT) {
    // The base class paints first; meters and scale are drawn over its result and would be covered
    // in the opposite order.
    const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
    PaintMeters();
    PaintScale();
    return r;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CGraphEQ::OnOK() {
  HWND d = GetSafeHwnd();
  // Enter closes the dialog without the focus leaving the field, so the text being typed has to be
  // taken over here.
  if (HWND focus = ::GetFocus(); focus != nullptr && ::GetParent(focus) == d) OnFieldLeft(::GetDlgCtrlID(focus));
  StopPreview();
  rx::StopPlaybackUnits(1);
  grapheq::Shared& s = grapheq::GetShared();
  const grapheq::Stored now = grapheq::ToStored(v_);
  // Both sides are in stored form, so a difference below one hertz does not count: 100.4 Hz equals
  // a preset's 100 Hz.
  s.changed = !(now == s.compared);
  s.confirmed = now;
  // Nothing to filter: neither a band nor the volume changes the sound.
  if (grapheq::NothingToDo(v_)) {
    // Answering as Cancel keeps the caller from processing the range, yet the confirmed values
    // above have already been kept.
    EndDialog(IDCANCEL);
    return;
  }
  createCopy_ = ::IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
  EndDialog(IDOK);
  // Leaves the final design in the shared block, where the run takes it from.
  Redesign();
}

// Neither the confirmed values nor the changed flag is touched, so a cancelled dialog leaves the
// last OK's settings to restore.
void CGraphEQ::OnCancel() {
  StopPreview();
  rx::StopPlaybackUnits(1);
  EndDialog(IDCANCEL);
}

int OpenGraphicEqDialog(rx::ProjektInfo* project) {
  CGraphEQ dialog(project);
  dialog.SetCreateCopy((rx::EffectUndoOptionBits() & kCreateCopyBit) != 0);
  // Bypass does not carry over from an earlier dialog; it must be cleared before DoModal because
  // OnInitDialog copies it into the check box.
  rx::eq::GetSharedEq().bypass = false;
  if (dialog.DoModal() != IDOK) return 0;
  uint32_t& word = rx::EffectUndoOptionBits();
  // Changes this one bit and leaves the rest of the word: 0x7 without the copy becomes 0x3. After
  // Cancel the word is not written.
  word = dialog.createCopy() ? (word | kCreateCopyBit) : (word & ~kCreateCopyBit);
  return 1;
}

void InstallGraphEqDialog() {
  (void)rx::SetFxDialogStep(rx::kFxGraphicEq, [](rx::ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    a.ok = OpenGraphicEqDialog(project) == 1;
    return a;
  });
}

void RemoveGraphEqDialog() { (void)rx::SetFxDialogStep(rx::kFxGraphicEq, nullptr); }
