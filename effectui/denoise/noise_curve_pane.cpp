/*
 * Edits the shared record from OfflineViewSettings() in place through a modeless window. Show
 * copies the record into the controls; WindowProc goes the other way and turns control
 * notifications into field writes, mostly followed by the owner's changed_ callback, whose flag
 * asks for a new analysis. showing_ is up while Show writes, so that its own edit texts are not
 * taken for typing. open_ is set once the window exists and cleared by Close, so closed_ runs at
 * most once for an opening.
 */
#include "effectui/denoise/noise_curve_pane.h"

#include <cstdlib>
#include <string>

#include "effects/dsp/offline_denoise_view.h"
#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_files.h"
#include "effectui/graphs/offline_denoiser_graph.h"
#include "effectui/fftfilter/frequency_range_dialog.h"
#include "effectui/fftfilter/graph_scale_level.h"
#include "effectui/fftfilter/dialog_rows.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"

namespace {

using P = CFFTFILTERSUBCLASSNR_GL;

// The view's FFT sizes: 1024 << index (the denoiser's first opening shows
// index 2, 4096).
constexpr int kSizes = 4;

rx::ui::dlg::DialogTemplate PaneTemplate() {
  constexpr DWORD list = CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, edit = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER;
  TemplateBuilder b("Noise Spectrum", 280, 176);
  b.Frame("Analysis", 4, 2, 134, 120);
  b.Label("Window", 8, 12, 40);
  b.Radios(50, 12, {{P::kRectangular, "Rect.", 36}, {P::kHann, "Hann", 36}});
  b.Label("Hop", 8, 24, 40);
  b.Radios(50, 24, {{P::kHopFrame, "N", 24}, {P::kHopHalf, "N/2", 26}});
  b.Add("Edit", P::kHopEdit, "", 106, 22, 26, 12, edit);
  b.Label("FFT size", 8, 38, 40);
  b.Add("ComboBox", P::kFftSize, "", 50, 36, 82, 100, list);
  b.Label("Frames", 8, 54, 40);
  b.Add("ComboBox", P::kFrames, "", 50, 52, 50, 100, list);
  b.Add("Edit", P::kFramesEdit, "", 104, 52, 28, 12, edit);
  b.Label("Channels", 8, 70, 40);
  b.Radios(50, 70, {{P::kLeft, "Left", 26}, {P::kRight, "Right", 28}, {P::kBoth, "Both", 26}});
  b.Label("Precision", 8, 84, 40);
  b.Radios(50, 84, {{P::kPrecLow, "Low", 26}, {P::kPrecLow2, "Low 2", 28}});
  b.Radios(50, 96, {{P::kPrecNormal, "Normal", 34}, {P::kPrecHigh, "High", 30}}, 4, 10, false);
  b.Label("Threshold", 8, 108, 40);
  b.Add("Edit", P::kThreshold, "", 50, 106, 40, 12, edit);
  b.Frame("View", 142, 2, 134, 84);
  b.Label("Grid", 146, 12, 40);
  b.Radios(188, 12, {{P::kGridOff, "Off", 28}, {P::kGridOn, "On", 28}});
  b.Label("Figures", 146, 24, 40);
  b.Radios(188, 24, {{P::kFigures1, "1", 20}, {P::kFigures2, "2", 20}, {P::kFigures3, "3", 20}});
  b.Label("max. Range", 146, 40, 40);
  b.Add("Edit", P::kMaxRange, "", 188, 38, 40, 12, edit);
  b.Label("min. Range", 146, 56, 40);
  b.Add("Edit", P::kMinRange, "", 188, 54, 40, 12, edit);
  b.Frame("Morph", 142, 88, 134, 34);
  b.Radios(146, 100, {{P::kMorph1, "1", 24}, {P::kMorph2, "2", 24}, {P::kMorph3, "3", 24}, {P::kMorph4, "4", 24}});
  b.Push(P::kLoad, "Load Set-up", 4, 130, 60);
  b.Push(P::kSave, "Save Set-up", 68, 130, 60);
  b.Push(IDCANCEL, "&Close", 216, 156, 60);
  return b.Take();
}

// On cancel or an empty answer *path stays untouched; of several chosen files the first is taken.
bool ChooseEffFile(bool save, std::string* path) {
  rx::platform::FileDialogRequest r;
  r.save = save;
  r.title = "Name for Effect Set-up file...";
  r.filter = "Effect files (*.eff)|*.eff|All files (*.*)|*.*||";
  r.initialFolder = OfflinePresetFolder();
  r.initialName = "*.eff";
  if (!rx::platform::GetUserBridge().FileDialog(r) || r.paths.empty()) return false;
  *path = r.paths.front();
  return true;
}

}  // namespace

CFFTFILTERSUBCLASSNR_GL::CFFTFILTERSUBCLASSNR_GL(CWnd* parent, bool monoProject, std::function<void(bool)> changed,
                                                 std::function<void()> closed)
    : rx::CBeautyDialog(kTemplateId, parent, 0x1C000),
      parent_(parent),
      mono_(monoProject),
      changed_(std::move(changed)),
      closed_(std::move(closed)) {}

// Destroys the window directly instead of through Close, so closed_ is not called when the owner
// drops the pane.
CFFTFILTERSUBCLASSNR_GL::~CFFTFILTERSUBCLASSNR_GL() {
  if (GetSafeHwnd()) DestroyWindow();
}

// open_ is set after creation succeeded; until then Close returns without doing anything.
bool CFFTFILTERSUBCLASSNR_GL::CreateModeless() {
  if (!CreateIndirect(PaneTemplate(), parent_)) return false;
  open_ = true;
  ShowWindow(SW_SHOW);
  return true;
}

void CFFTFILTERSUBCLASSNR_GL::Check(int id, bool on) const {
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : 0);
}

// Reads at most ten characters. atol stops at the first character that is no digit, so "12ab"
// gives 12, while an empty field or a missing control gives 0.
long CFFTFILTERSUBCLASSNR_GL::EditValue(int id) const {
  char text[16] = {};
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(text, 11);
  return std::atol(text);
}

BOOL CFFTFILTERSUBCLASSNR_GL::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  // Entry i reads 1024 << i (1024, 2048, 4096, 8192). Its position is what fftSizeIndex stores, so
  // the order must not change.
  if (CWnd* size = GetDlgItem(kFftSize))
    for (int i = 0; i < kSizes; ++i)
      size->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(1024 << i).c_str()));
  // Entry n stands at position n - 1; Show and the selection handler both rely on that offset.
  if (CWnd* frames = GetDlgItem(kFrames))
    for (int s = 1; s <= 20; ++s)
      frames->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(s).c_str()));
  // Must come after the lists are filled, since a selection needs its entry, and before the mono
  // step, which greys the channel buttons Show left unchecked.
  Show();
  // A mono project has one channel to analyse.
  if (mono_)
    for (int id : {kLeft, kRight, kBoth})
      if (CWnd* w = GetDlgItem(id); w != nullptr && w->SendMessage(BM_GETCHECK) != BST_CHECKED) w->EnableWindow(FALSE);
  return r;
}

// SetWindowText raises EN_CHANGE, which would store half-shown values back into the record;
// showing_ makes WindowProc ignore it. Check marks and list selections set by message raise no
// such notification.
void CFFTFILTERSUBCLASSNR_GL::Show() {
  showing_ = true;
  const OfflineSpectralSettings& s = OfflineViewSettings();
  // The hop edit and the two hop buttons share Analyse_Precision: 0 and 1 tick a button, another
  // value such as 4 appears in the edit alone.
  for (const auto& [id, v] : {std::pair<int, int>{kThreshold, s.Threshold}, {kMaxRange, s.Max_Range},
                              {kMinRange, s.Min_Range}, {kFramesEdit, s.Anal_Frames}, {kHopEdit, s.Analyse_Precision}})
    if (CWnd* w = GetDlgItem(id)) w->SetWindowText(std::to_string(v).c_str());
  if (CWnd* w = GetDlgItem(kFftSize)) w->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(OfflineDenoiserView().fftSizeIndex));
  // A frame count above the list's 20 entries clears the selection, and the number is then seen in
  // the edit alone.
  if (CWnd* w = GetDlgItem(kFrames)) w->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(s.Anal_Frames - 1));
  Check(kRectangular, s.Analyse_Accuracy == 1);
  Check(kHann, s.Analyse_Accuracy == 2);
  Check(kHopFrame, s.Analyse_Precision == 0);
  Check(kHopHalf, s.Analyse_Precision == 1);
  Check(kMorph1, s.Morph_Mode == 1);
  Check(kMorph2, s.Morph_Mode == 2);
  Check(kMorph3, s.Morph_Mode == 3);
  Check(kMorph4, s.Morph_Mode == 4);
  // Both Low buttons set 8, but on filling the pane 8 ticks kPrecLow alone. A value without a
  // button here, such as 10, leaves all four clear.
  Check(kPrecLow, s.Filter_Precision == 8);
  Check(kPrecLow2, false);
  Check(kPrecNormal, s.Filter_Precision == 3);
  Check(kPrecHigh, s.Filter_Precision == 4);
  Check(kLeft, s.Channels == 1);
  Check(kRight, s.Channels == 2);
  Check(kBoth, s.Channels == 3);
  Check(kGridOff, s.Gitter == 1);
  Check(kGridOn, s.Gitter == 2);
  Check(kFigures1, s.Number_Figures == 1);
  Check(kFigures2, s.Number_Figures == 2);
  Check(kFigures3, s.Number_Figures == 3);
  showing_ = false;
}

// Does not tell the owner itself; the kLoad handler does so when this returns true.
bool CFFTFILTERSUBCLASSNR_GL::LoadViewSetup() {
  std::string path;
  if (!ChooseEffFile(false, &path) || !LoadOfflineViewSetup(path)) return false;
  Show();
  return true;
}

bool CFFTFILTERSUBCLASSNR_GL::SaveViewSetup() {
  std::string path;
  if (!ChooseEffFile(true, &path)) return false;
  // Looks for a dot after the last slash only: "/a.b/set" becomes "/a.b/set.eff", "set.v2" stays
  // as it is. Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name is
  // searched.
  if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".eff";
  return SaveOfflineViewSetup(path);
}

// open_ drops before DestroyWindow so that a nested call returns at once. closed_ comes last and
// still runs inside this object, so the callback must not delete the pane; it has to put that off.
void CFFTFILTERSUBCLASSNR_GL::Close() {
  if (!open_) return;
  open_ = false;
  DestroyWindow();
  if (closed_) closed_();
}

void CFFTFILTERSUBCLASSNR_GL::OnCancel() { Close(); }

LRESULT CFFTFILTERSUBCLASSNR_GL::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    Close();
    return 0;
  }
  if (msg != WM_COMMAND) return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
  OfflineSpectralSettings& s = OfflineViewSettings();
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // The zoom value is derived again before the owner is called, because the owner repaints from
  // it. The 0 returned marks the message as handled.
  auto changed = [&](bool reanalyse) {
    ZoomLevelToZoomx();
    if (changed_) changed_(reanalyse);
    return 0;
  };
  auto pick = [&](auto& field, auto v, bool reanalyse) {
    field = v;
    return changed(reanalyse);
  };
  // Saturates instead of wrapping: a typed 40000 is stored as 32767, where a plain cast would give
  // -25536.
  auto clamp16 = [](long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); };
  if (code == EN_CHANGE) {
    if (showing_) return 0;
    switch (id) {
      // Threshold and hop are stored without a callback. The two range limits ask for a redraw,
      // the frame count for a new analysis.
      case kThreshold: s.Threshold = clamp16(EditValue(id)); return 0;
      case kHopEdit: s.Analyse_Precision = clamp16(EditValue(id)); return 0;
      case kMaxRange: return pick(s.Max_Range, clamp16(EditValue(id)), false);
      case kMinRange: return pick(s.Min_Range, clamp16(EditValue(id)), false);
      // At least 1, because an emptied field reads as 0 and Show selects list entry Anal_Frames -
      // 1.
      case kFramesEdit: return pick(s.Anal_Frames, clamp16(std::max<long>(EditValue(id), 1)), true);
      default: return 0;
    }
  }
  if (code == CBN_SELCHANGE) {
    CWnd* w = GetDlgItem(id);
    const int at = w != nullptr ? static_cast<int>(w->SendMessage(CB_GETCURSEL)) : -1;
    if (at < 0) return 0;
    if (id == kFftSize || id == kFrames) {
      if (id == kFrames) s.Anal_Frames = static_cast<int16_t>(at + 1);
      if (id == kFftSize) OfflineDenoiserView().fftSizeIndex = static_cast<int16_t>(at);
      // Keeps Resolution in step with the size index, for example index 2 gives 4096. The curves
      // are then fitted to that size before the owner's callback uses them.
      s.Resolution = 1024 << OfflineDenoiserView().fftSizeIndex;
      FitOfflineCurvesToView();
      return changed(true);
    }
    return 0;
  }
  if (code != BN_CLICKED) return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
  switch (id) {
    // The last argument tells whether the spectrum depends on the setting: true for window, hop
    // and channels, false for morph, grid and figures, which need a redraw alone.
    case kRectangular: return pick(s.Analyse_Accuracy, int16_t{1}, true);
    case kHann: return pick(s.Analyse_Accuracy, int16_t{2}, true);
    case kHopFrame: return pick(s.Analyse_Precision, int16_t{0}, true);
    case kHopHalf: return pick(s.Analyse_Precision, int16_t{1}, true);
    case kMorph1: return pick(s.Morph_Mode, int16_t{1}, false);
    case kMorph2: return pick(s.Morph_Mode, int16_t{2}, false);
    case kMorph3: return pick(s.Morph_Mode, int16_t{3}, false);
    case kMorph4: return pick(s.Morph_Mode, int16_t{4}, false);
    case kPrecLow:
    case kPrecLow2:
      SetDenoisePrecision(8);
      return changed(true);
    case kPrecNormal:
      SetDenoisePrecision(3);
      return changed(true);
    case kPrecHigh:
      SetDenoisePrecision(4);
      return changed(true);
    case kLeft: return pick(s.Channels, int16_t{1}, true);
    case kRight: return pick(s.Channels, int16_t{2}, true);
    case kBoth: return pick(s.Channels, int16_t{3}, true);
    case kGridOff: return pick(s.Gitter, int16_t{1}, false);
    case kGridOn: return pick(s.Gitter, int16_t{2}, false);
    case kFigures1: return pick(s.Number_Figures, int16_t{1}, false);
    case kFigures2: return pick(s.Number_Figures, int16_t{2}, false);
    case kFigures3: return pick(s.Number_Figures, int16_t{3}, false);
    case kLoad:
      // A cancelled or failed load changed nothing, so the owner is not called.
      if (LoadViewSetup()) changed(false);
      return 0;
    case kSave:
      (void)SaveViewSetup();
      return 0;
    // IDOK arrives from the Enter key although the pane has no OK button; it closes the pane like
    // Close does.
    case IDCANCEL:
    case IDOK:
      Close();
      return 0;
    default:
      return 0;
  }
}
