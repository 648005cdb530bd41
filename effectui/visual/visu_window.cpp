/*
 * Runs one analyser window: it registers an analyser with a window group, lets the group fill a
 * result on each tick and draws that result into an off-screen bitmap which the dialog copies to
 * the screen. CreateAnalyser sizes the buffers and points result_ at them, so whatever resizes a
 * buffer must also renew those pointers. Layout fixes the plot rectangle and paints everything;
 * Tick then paints just what changed. The drawing methods therefore remember what they drew last,
 * and a full paint resets that memory together with the background. Settings that change the
 * analyser's shape go through ApplySettings, which unregisters, creates and resets in that order.
 */
#include "effectui/visual/visu_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "effects/compute/playback_visualisation.h"
#include "effectui/analysers/visu_dlg.h"
#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/visu_context_menu.h"
#include "effectui/visual/core/visu_bit_analyser.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_frequency_analyser.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_palettes.h"
#include "effectui/visual/core/visu_peak_analyser.h"
#include "effectui/visual/core/visu_scope_analysers.h"
#include "effectui/visual/core/visu_stereo_analysers.h"
#include "effectui/visual/core/visu_window_list.h"
#include "engine/core/records.h"
#include "engine/project/project_io.h"
#include "platform/base/profile_ini.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

// While this flag is set Paint refuses even a full repaint, so the picture keeps its last
// contents.
constexpr int32_t kFrozen = 0x1000000;

// Gives rising numbers from 1, so a later stamp is greater than every earlier one. The counter has
// no lock and expects calls from a single thread.
uint64_t NextStamp() {
  static uint64_t stamp = 0;
  return ++stamp;
}

// Drops the top byte, which GDI would read as a palette marker rather than as part of an RGB
// colour.
COLORREF Colour(uint32_t c) { return static_cast<COLORREF>(c & 0xFFFFFF); }

// The right and bottom edges are exclusive. An empty or reversed rectangle draws nothing, so
// callers may pass a bar of height 0 without testing it.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  if (r <= l || b <= t) return;
  const RECT rect{l, t, r, b};
  HBRUSH brush = ::CreateSolidBrush(c);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

// LineTo leaves out the end point itself. The old pen goes back into the context before the new
// one is deleted, since a selected pen must not be deleted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c, int width = 1) {
  HPEN pen = ::CreatePen(PS_SOLID, width, c);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

SIZE Extent(HDC dc, const std::string& text) {
  SIZE s{0, 0};
  if (!text.empty()) ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
  return s;
}

// The background is transparent, so text drawn over older text would mix with it. Callers whose
// text changes fill the area first.
void Text(HDC dc, int x, int y, const std::string& text, COLORREF c) {
  if (text.empty()) return;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, c);
  ::TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

// Windows of both groups, made through their window lists.
static std::vector<VisuWindow*> GroupWindows(VisuWindowList& group, bool ownOnly) {
  std::vector<VisuWindow*> out;
  // The cast leaves out group windows of another class. With ownOnly, windows that belong to an
  // owner are left out too.
  for (VisuGroupWindow* g : group.Windows())
    if (auto* w = dynamic_cast<VisuWindow*>(g); w != nullptr && (!ownOnly || w->Owner() == nullptr)) out.push_back(w);
  return out;
}

// Takes the group's own flags and adds the one that asks for built-in defaults, for ChangeKind and
// OpenNew.
static int32_t BuiltInFlags(const VisuWindowList& group) {
  int32_t flags = 0;
  group.GroupFlags(flags);
  return flags | kVisDefaultsBuiltInOnly;
}

std::vector<VisuWindow*> OpenPlaybackVisuWindows() { return GroupWindows(PlaybackVisuGroup(), true); }

std::vector<VisuWindow*> AllVisuWindows() {
  std::vector<VisuWindow*> all = GroupWindows(PlaybackVisuGroup(), false);
  for (VisuWindow* w : GroupWindows(RecordVisuGroup(), false)) all.push_back(w);
  return all;
}

// Null when there is no such window, or when the one found is not a VisuWindow.
VisuWindow* MostRecentPlaybackVisuWindow() {
  return dynamic_cast<VisuWindow*>(MostRecentOfGroups(PlaybackVisuGroup(), RecordVisuGroup(), -1));
}

// Compares the object first and then the window handle, since two CWnd objects can stand for one
// handle. A null handle is not compared, or two windows without a handle would match.
VisuWindow* VisuWindowOf(const CWnd* dialog) {
  if (dialog == nullptr) return nullptr;
  for (VisuWindow* w : AllVisuWindows())
    if (w->Dialog() == dialog || (w->GetSafeHwnd() != nullptr && w->GetSafeHwnd() == dialog->GetSafeHwnd())) return w;
  return nullptr;
}

const char* VisuWindow::KindText(int32_t kind) {
  // The text of the kind's command in the analyser's context menu.
  static std::string texts[kVisuKindCount];
  // A kind out of range is caught before it is used as an index; a kind without a menu command
  // gets the same placeholder.
  if (kind < 0 || kind >= kVisuKindCount || kVisuKinds[kind].command == 0) return "*****";
  std::string& t = texts[kind];
  // The text is read anew at each call and kept in a static string per kind. The returned pointer
  // therefore holds until the next call for the same kind.
  t = VisuMenuText(kVisuKinds[kind].command);
  return t.empty() ? "*****" : t.c_str();
}

// Takes a fresh stamp, so a new window counts as the one activated last. Nothing is registered
// yet: that is CreateAnalyser's work. Without a mixer rate the member's initial sample rate stays.
VisuWindow::VisuWindow(const VisuSettings& settings, VisuWindowList& group) : VisuGroupWindow(group, settings) {
  SetStamp(NextStamp());
  if (const ProjektInfo* mixer = GetMixerProjekt(); mixer != nullptr && mixer->pi_Rate > 0)
    sampleRate_ = mixer->pi_Rate;
}

VisuWindow::~VisuWindow() {
  // Unregister hands back the analyser's ownership, and dropping the result destroys the analyser
  // here.
  if (Registration() != 0) (void)Group().Unregister(Registration());
  SetRegistration(0);
  // Out of the one list (the last window frees the ring).
  Group().Forget(this);
  if (picture_ != nullptr) {
    ::SelectObject(picture_, oldBitmap_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(picture_);
  }
  // The font is deleted after the picture's context, into which it had been selected.
  if (font_ != nullptr) ::DeleteObject(font_);
  if (dialog_ != nullptr) {
    // dialog_ is cleared before the dialog is told and destroyed, so a call that comes back into
    // this window meanwhile finds no dialog.
    CVisuDlg* d = dialog_;
    dialog_ = nullptr;
    d->ForgetWindow();
    if (d->GetSafeHwnd() != nullptr) d->DestroyWindow();
  }
}

char VisuWindow::GroupLetter() const { return Group().GroupLetter(); }

// Null both without a dialog and with a dialog that has no window, so callers need a single test.
HWND VisuWindow::GetSafeHwnd() const { return dialog_ != nullptr ? dialog_->GetSafeHwnd() : nullptr; }

namespace {
// The parent of each group's dialogs, as the group's last opening gave it:
// the record window, which parents the record group's dialogs, is never
// handed on to the playback group's, which outlive it.
CWnd*& DialogParent(const VisuWindowList& group) {
  // Slot 1 is the record group's and slot 0 serves any other group. The reference lets
  // InstallFactory write through the same function that the factory reads through.
  static CWnd* parents[2] = {nullptr, nullptr};
  return parents[&group == &RecordVisuGroup() ? 1 : 0];
}
}  // namespace

// Stores the parent for one group but gives both groups the factory. The factory looks the parent
// up when it makes a window, so a later call with another parent applies to windows made after it.
void VisuWindow::InstallFactory(VisuWindowList& group, CWnd* parent) {
  DialogParent(group) = parent;
  auto make = [](VisuWindowList& g, const VisuSettings& settings) -> std::unique_ptr<VisuGroupWindow> {
    std::unique_ptr<VisuWindow> w(new VisuWindow(settings, g));
    w->parent_ = DialogParent(g);
    return w;
  };
  PlaybackVisuGroup().SetWindowFactory(make);
  RecordVisuGroup().SetWindowFactory(make);
}

// Returns null when the kind has no analyser, the group refuses the window or no dialog comes
// about. In the last two cases the window is deleted here, and its destructor undoes whatever
// registration exists.
VisuWindow* VisuWindow::Open(CWnd* parent, const VisuSettings& settings, VisuWindowList& group, CWnd* owner) {
  if (!VisuKindHasAnalyser(settings.type)) return nullptr;
  // A ring the writers' blocks fit, before a meter takes its share of it.
  if (group.RingCapacity() == 0) (void)group.SetRingFormat(kVisuMinRingFrames, 2);
  auto* window = new VisuWindow(settings, group);
  // The parent must be set before the dialog is made, because ShowDialog passes it to
  // CVisuDlg::Make.
  window->parent_ = parent;
  window->SetOwner(owner);
  if (!group.InitWindow(window, true, true)) {
    delete window;
    return nullptr;
  }
  // The group may accept a window that still has no dialog; nobody could see or close that one, so
  // it counts as a failure.
  if (window->dialog_ == nullptr) {
    delete window;
    return nullptr;
  }
  return window;
}

bool VisuWindow::CreateAnalyzer(uint32_t, int32_t, int32_t) {
  // The kind decides the reads (as the group's table does); the meter's
  // share follows the ring the group holds now.
  return CreateAnalyser();
}

void VisuWindow::ShowDialog(bool show) {
  // The dialog is made at the first call, whatever `show` says, and reused afterwards. The
  // argument then decides just whether it is hidden.
  if (dialog_ == nullptr) dialog_ = CVisuDlg::Make(parent_, this);
  if (dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr && !show) ::ShowWindow(dialog_->GetSafeHwnd(), SW_HIDE);
}

void VisuWindow::RebuildCaption() {
  if (dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) dialog_->SetWindowText(Caption().c_str());
}

void VisuWindow::Redraw() {
  if (dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) dialog_->Invalidate(TRUE);
}

// SendMessage returns after the dialog has handled WM_CLOSE. A caller must expect this object to
// be gone by then and not touch it again.
void VisuWindow::RequestClose() {
  // The dialog's close stores what it must, and its destruction takes
  // this window out of the group.
  if (dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) ::SendMessage(dialog_->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

std::string VisuWindow::Caption() const {
  // The playback group shows the master or the track chosen as its source.
  const int32_t source = Group().GroupId() == kVisuGroupPlayback ? GetVisualisationSource(GetActiveProject()) : -1;
  return VisuCaptionText(KindText(Settings().type), Group().GroupId(), source >= 0 ? source : -1, -1, false);
}

// The highest stamp makes this the window that the analyser commands act on.
void VisuWindow::Activate() { SetStamp(NextStamp()); }

// Builds the analyser for the current kind, sizes its buffers and registers it. The caller must
// have unregistered the previous one, as ApplySettings does, because the registration id is
// overwritten at the end. False means that nothing new was registered.
bool VisuWindow::CreateAnalyser() {
  const int32_t kind = Settings().type;
  if (Group().RingCapacity() == 0) (void)Group().SetRingFormat(kVisuMinRingFrames, 2);
  std::unique_ptr<VisuAnalyzer> analyser;
  int32_t overlap = 0;
  // Cleared before the buffers change, so that no pointer to an old buffer is left for a kind that
  // does not use it.
  result_ = VisuResult{};
  records_.clear();
  spectrum_.clear();
  switch (kind) {
    case kVisuOsci:
    case kVisuPhase: {
      auto a = kind == kVisuOsci ? std::make_unique<VisuAnalOsci>(&Group()) : std::make_unique<VisuAnalPhase>(&Group());
      // The oscillograph keeps a count that DrawOscillograph has raised and takes 800 just when
      // there is none. The phase scope goes back to 500 each time.
      if (samplesPerChannel_ <= 0 || kind == kVisuPhase) samplesPerChannel_ = kind == kVisuOsci ? 800 : 500;
      (void)a->Configure(kVisuReadSnapshot, samplesPerChannel_, 2, 0);
      // Two interleaved channels: 800 samples need 1600 floats, with pair i at 2i and 2i + 1.
      // DrawPhase relies on this order.
      wave_.assign(static_cast<size_t>(samplesPerChannel_) * 2, 0.0f);
      result_.kind = kind == kVisuOsci ? kVisuResultOsci : kVisuResultPhase;
      result_.wave = wave_.data();
      result_.waveFrames = samplesPerChannel_;
      analyser = std::move(a);
      break;
    }
    case kVisuPeak: {
      auto a = std::make_unique<VisuAnalPeak>(&Group());
      // At least one channel, so that the meter has a record even before the ring has a format.
      // The length configured next is a tenth of the ring but no less than 4410: a capacity of
      // 96000 gives 9600, one of 20000 gives 4410.
      const int32_t channels = std::max(Group().RingChannels(), 1);
      (void)a->Configure(kVisuReadStreaming, std::max(Group().RingCapacity() / 10, 4410), channels, 0);
      (void)a->SetUpStates(channels);
      records_.assign(static_cast<size_t>(channels), MeterBand{});
      // w[5] holds the record's own index. ResetDisplay restores it when it wipes the records.
      for (int32_t i = 0; i < channels; ++i) records_[static_cast<size_t>(i)].w[5] = static_cast<float>(i);
      result_.kind = kVisuResultPeak;
      analyser = std::move(a);
      break;
    }
    case kVisuFft1:
    case kVisuFft2: {
      auto a = std::make_unique<VisuAnalFft>(&Group());
      // The size is corrected in the settings themselves, since DrawSpectrum and DrawSpectrogramme
      // compute their bins from there.
      if (!IsOfferedFftSize(Settings().fftSize)) Settings().fftSize = kDefaultFftSize;
      // The spectrogramme may have a row per bin, the spectroscope 512
      // columns. The count is kept as made: a settings count the window
      // cannot have would make every layout make the analyser again.
      const int32_t most = Settings().type == kVisuFft2 ? std::max(5, Settings().fftSize / 2) : 512;
      // With an FFT size of 4096 the spectrogramme may have up to 2048 bands. The inner limit of 5
      // in `most` also keeps the upper bound from falling below the lower one, which std::clamp
      // requires.
      const int32_t bands = std::clamp(Settings().analyzerBands, 5, most);
      Settings().analyzerBands = bands;
      a->SetWindowId(Settings().fftSmoothingId);
      a->SetDisplayFlags(static_cast<uint32_t>(Settings().flags));
      // A refused configuration returns before registering, and Tick does nothing without a
      // registration.
      if (!a->Configure(kVisuReadStreaming, Settings().fftSize, bands, 0)) return false;
      records_.assign(static_cast<size_t>(bands), MeterBand{});
      edges_.assign(static_cast<size_t>(bands), 0.0f);
      // Takes the band count from the size of edges_, so the table has to be sized first.
      ComputeBandEdges();
      // The drawing reads bins 0 to fftSize / 2; for a size of 4096 that is 0 to 2048, within the
      // 4098 entries.
      spectrum_.assign(static_cast<size_t>(Settings().fftSize) + 2, 0.0f);
      drawnHeights_.assign(static_cast<size_t>(Settings().fftSize) + 2, 0);
      result_.kind = kVisuResultSpectrum;
      result_.bandEdges = edges_.data();
      result_.spectrum = spectrum_.data();
      result_.spectrumLength = static_cast<int32_t>(spectrum_.size());
      // Just the two spectrum kinds pass an overlap; the others register with 0.
      overlap = Settings().fftOverlap;
      analyser = std::move(a);
      break;
    }
    case kVisuCorr: {
      auto a = std::make_unique<VisuAnalCorr>(&Group());
      (void)a->Configure(kVisuReadStreaming, 800, 2, 0);
      ResetAnalyser(*a);
      result_.kind = kVisuResultCorr;
      analyser = std::move(a);
      break;
    }
    case kVisuDir: {
      auto a = std::make_unique<VisuAnalDir>(&Group());
      (void)a->Configure(kVisuReadStreaming, 800, 2, 0);
      ResetAnalyser(*a);
      result_.kind = kVisuResultDir;
      // 0.5 is the middle of the bar: DrawBarMeter places it at column 100 of 200. ResetDisplay
      // uses the same start value.
      result_.triple[0] = result_.triple[1] = result_.triple[2] = 0.5f;
      analyser = std::move(a);
      break;
    }
    case kVisuBit: {
      auto a = std::make_unique<VisuAnalBit>(&Group());
      (void)a->Configure(kVisuReadStreaming, 800, 2, 0);
      ResetAnalyser(*a);
      result_.kind = kVisuResultBits;
      analyser = std::move(a);
      break;
    }
    // An unknown kind becomes the peak meter in the settings, but this call still fails.
    default: Settings().type = kVisuPeak; return false;
  }
  // Set after the switch, when records_ has its final size. Kinds without records pass null and a
  // count of 0.
  result_.records = records_.empty() ? nullptr : records_.data();
  result_.recordCount = static_cast<int32_t>(records_.size());
  result_.sampleRate = sampleRate_;
  // The group owns the analyser from here on; the window keeps just the id, with 0 for a failed
  // registration.
  SetRegistration(Group().Register(std::move(analyser), overlap));
  return Registration() != 0;
}

void VisuWindow::ResetAnalyser(VisuAnalyzer& analyser) const {
  // The time constants follow the rate: a reset after the mixer's rate
  // changed times the meters anew.
  if (auto* corr = dynamic_cast<VisuAnalCorr*>(&analyser))
    corr->SetTiming(true, sampleRate_, 1400, 80000);
  else if (auto* dir = dynamic_cast<VisuAnalDir*>(&analyser))
    dir->SetTiming(true, sampleRate_, 300, 150);
  else if (auto* bits = dynamic_cast<VisuAnalBit*>(&analyser))
    bits->SetTiming(true, sampleRate_, 400);
  else
    analyser.Reset(true);
}

void VisuWindow::ComputeBandEdges() {
  // The bands' upper edges, half a band above each band's centre frequency
  // (the centres run from 40 Hz).
  const int32_t bands = static_cast<int32_t>(edges_.size());
  const std::vector<float> centres = ComputeBandFrequencies(bands, static_cast<uint32_t>(Settings().flags), sampleRate_,
                                                            sampleRate_, Settings().fftSize);
  // If the computed count differs from the table's, the old edges stay as they are.
  if (static_cast<int32_t>(centres.size()) != bands || bands == 0) return;
  // The first two centres give the ratio between neighbours, and its square root is half a band.
  // Centres at 40 and 80 Hz give a ratio of 2 and a first edge of about 56.6 Hz. A single band is
  // taken as an octave wide.
  const double r = bands > 1 ? centres[1] / centres[0] : 2.0;
  for (int32_t i = 0; i < bands; ++i) edges_[static_cast<size_t>(i)] = static_cast<float>(centres[i] * std::sqrt(r));
}

// True just when the rate really changed. Tick calls this each time, so the common case must
// return early without painting.
bool VisuWindow::UpdateSampleRate() {
  const ProjektInfo* mixer = GetMixerProjekt();
  if (mixer == nullptr || mixer->pi_Rate <= 0 || mixer->pi_Rate == sampleRate_) return false;
  sampleRate_ = mixer->pi_Rate;
  result_.sampleRate = sampleRate_;
  // The bands follow the rate; the edge table keeps its place.
  if (Settings().type == kVisuFft1 || Settings().type == kVisuFft2) ComputeBandEdges();
  // A full paint, because the frequency axes are labelled from the rate.
  if (layoutValid_) (void)Paint(true);
  if (dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) dialog_->Invalidate(FALSE);
  return true;
}

void VisuWindow::StoreKindDefaults() const {
  // The settings a user gave a kind come back the next time that kind is
  // chosen; an effect's own window keeps its settings to itself.
  if (OwnerDialog() != nullptr || GroupLetter() == 0) return;
  const std::string ini = ProgramIniPath();
  if (ini.empty()) return;
  // SettingsForSlot supplies the window's present rectangle, so the place is saved along with the
  // options.
  SaveVisuSettings(SettingsForSlot(), nullptr, VisSlot{}, ini, GroupLetter(), 0);
}

// The one way to make the analyser anew after a change to its kind or size. It replaces records_
// and the other buffers, so references into them do not survive the call.
void VisuWindow::ApplySettings() {
  if (Registration() != 0) (void)Group().Unregister(Registration());
  SetRegistration(0);
  shown_ = false;
  if (!CreateAnalyser()) SetRegistration(0);
  // Must follow the creation: the reset finds the analyser through the new registration and sets
  // its timing as well.
  ResetDisplay(true, false);
  // The dialog hears of it last, when settings, analyser and display state agree again.
  if (dialog_ != nullptr) dialog_->KindChanged();
}

// The present kind counts as success and changes nothing. On a failure after the settings were
// replaced, the window keeps the new settings but has no registration.
bool VisuWindow::ChangeKind(int32_t kind) {
  if (!VisuKindHasAnalyser(kind)) return false;
  if (kind == Settings().type) return true;
  // The old kind's settings have to be saved before Settings() is overwritten below.
  StoreKindDefaults();
  const std::string ini = ProgramIniPath();
  // The kind's stored defaults in this group, when there are any, else its
  // built-in ones on a fresh record (not the reader's defaults of sections
  // never written); an effect's own window takes the built-in ones.
  VisuSettings s;
  if (!SetVisualisationDefaults(s, kind, BuiltInFlags(Group()))) return false;
  int32_t flags = 0;
  Group().GroupFlags(flags);
  // `stored` starts as a copy of the defaults, so a failed load or a record of another kind leaves
  // s untouched.
  if (VisuSettings stored = s; OwnerDialog() == nullptr && !ini.empty() &&
                               LoadVisuSettings(stored, VisSlot{}, ini, kind, flags & (kVisModePlayback | kVisModeRecord),
                                                VisWorkArea{}) &&
                               stored.type == kind)
    s = stored;
  // The window stays where it is: the present rectangle replaces the one that came with the
  // defaults or the stored record.
  const VisuSettings here = SettingsForSlot();
  s.type = kind;
  s.left = here.left;
  s.top = here.top;
  s.right = here.right;
  s.bottom = here.bottom;
  Settings() = s;
  ApplySettings();
  if (Registration() == 0) return false;
  // Posted, so that the owner handles it after this change is complete.
  if (OwnerDialog() != nullptr && OwnerDialog()->GetSafeHwnd() != nullptr)
    ::PostMessage(OwnerDialog()->GetSafeHwnd(), kVisuMsgKindChanged, 0, 0);
  return true;
}

// Takes the rectangle from the live window. Without a window, or if the query fails, the stored
// rectangle is returned.
VisuSettings VisuWindow::SettingsForSlot() const {
  VisuSettings s = Settings();
  RECT r{};
  if (GetSafeHwnd() != nullptr && ::GetWindowRect(GetSafeHwnd(), &r)) {
    s.left = r.left;
    s.top = r.top;
    s.right = r.right;
    s.bottom = r.bottom;
  }
  return s;
}

// One step of the display: apply format and rate changes, analyse, paint, show. True means that
// something new was painted; a false result is normal when the group has nothing new or the
// picture is frozen.
bool VisuWindow::Tick() {
  if (Registration() == 0) return false;
  // A feed that met a ring of another size waits for this thread to size it.
  (void)Group().ApplyPendingFormat();
  (void)UpdateSampleRate();
  // A meter has a bar per channel of what plays: another channel count
  // makes its analyser anew.
  if (Settings().type == kVisuPeak && Group().RingChannels() > 0 &&
      static_cast<int32_t>(records_.size()) != Group().RingChannels()) {
    ApplySettings();
    // Making the analyser anew can fail, which leaves no registration to analyse.
    if (Registration() == 0) return false;
  }
  // Set at each tick, because CreateAnalyser clears the whole result.
  result_.settings = &Settings();
  result_.sampleRate = sampleRate_;
  if (!Group().Analyse(Registration(), result_)) return false;
  shown_ = true;
  const bool painted = Paint(false);
  if (painted && dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) {
    // No erase is needed, since the picture covers the client area; erasing would make it flicker.
    // UpdateWindow then paints at once instead of waiting for the queue.
    dialog_->Invalidate(FALSE);
    ::UpdateWindow(dialog_->GetSafeHwnd());
  }
  return painted;
}

// ---- Layout ----

bool VisuWindow::Horizontal() const {
  // Just the peak meter can lie down, and just when its plot is wider than high; a square plot
  // stands upright. It reads plot_, so it is meaningful after Layout has set that.
  return Settings().type == kVisuPeak && plot_.right - plot_.left > plot_.bottom - plot_.top;
}

// Takes margins and strips off the client area, leaving the plot. A spectroscope of 400 x 300 with
// scales runs from 4 to 378 across and from 4 to 288 down; its bottom strip of 11 leaves a plot of
// 374 x 273. False means there is nothing to draw on.
bool VisuWindow::Layout(const RECT& client, int canvasW, int canvasH) {
  valuesShown_ = labelsShown_ = false;
  client_ = client;
  layoutValid_ = false;
  if (client.right <= client.left || client.bottom <= client.top) return false;
  // The picture reaches at least the client's right and bottom edges, even when the canvas given
  // is smaller.
  EnsurePicture(std::max<int>(canvasW, client.right), std::max<int>(canvasH, client.bottom));
  const int32_t kind = Settings().type;
  const bool scales = (Settings().flags & 0x2) != 0;
  RECT r = client;
  // These margins hold the scale texts. The phase scope needs none because its letters stand
  // inside the plot.
  if (scales && kind != kVisuPhase && kind != kVisuTuner) {
    switch (kind) {
      case kVisuOsci: r.right -= 12; break;
      case kVisuCorr: r.right -= 12, r.bottom -= 12, r.left += 12; break;
      case kVisuDir: r.bottom -= 12; break;
      case kVisuFft2: r.left += 4, r.top += 4, r.right -= 25, r.bottom -= 4; break;
      default: r.left += 4, r.top += 4, r.right -= 22, r.bottom -= 12; break;
    }
  }
  // The strip is dropped for low plots and for the band display of flag 0x10, whose axis sits
  // directly under the bars.
  bottomStrip_ = kind == kVisuFft1 && r.bottom - r.top > 20 && (Settings().flags & 0x10) == 0 ? 11 : 0;
  rightStrip_ = kind == kVisuFft2 && (Settings().flags & kFrozen) == 0 ? 11 : 0;
  r.bottom -= bottomStrip_;
  r.right -= rightStrip_;
  if (kind == kVisuPeak && (Settings().flags & 0x400) != 0) {
    r.left += 22, r.top += 10;
    // With scales on, the default margins above have already left 22 pixels to the right and 12
    // below.
    if (!scales) {
      r.right -= 22, r.bottom -= 10;
      if ((Settings().flags & 0x2000) != 0) r.left += 1;
    }
    valuesShown_ = labelsShown_ = true;
    // Upright record meters without RMS give up the words beside the bars and get the 22 pixels
    // back; the values above and below remain.
    if (Group().GroupId() == kVisuGroupRecord && r.bottom - r.top > r.right - r.left &&
        (Settings().flags & 0x2000) == 0) {
      labelsShown_ = false;
      r.left -= 22;
      if (!scales) r.right += 22;
    }
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  // Cuts the plot to whole grid cells, 10 across and 10 or 8 down. A width of 378 becomes 370, and
  // the 8 pixels left over are split by the centring below.
  if (kind == kVisuPhase) w -= w % 10, h -= h % 10;
  if (kind == kVisuOsci) w -= w % 10, h -= h % 8;
  if (kind == kVisuOsci || kind == kVisuPhase || !scales) {
    r.left += (r.right - r.left - w) / 2;
    r.top += (r.bottom - r.top - h) / 2;
  }
  plot_ = {r.left, r.top, r.left + std::max(w, 0), r.top + std::max(h, 0)};
  layoutValid_ = w >= 2 && h >= 2;
  if (!layoutValid_) return false;
  // 0 asks for the count in the settings. This may make the analyser anew, so it comes before the
  // reset and the paint.
  if (kind == kVisuPeak || kind == kVisuFft1 || kind == kVisuFft2) (void)SetBandCount(0);
  ResetDisplay(false, false);
  BuildColourTable();
  return Paint(true);
}

// ---- Display state ----

void VisuWindow::ResetDisplay(bool clear, bool fullReset) {
  if (fullReset) zoomStep_ = 0;
  // With `clear` the measured data goes too, along with held peaks and counts. Without it, as
  // after a new layout, the records lose just w[0] and w[1], and the rest is the memory of what
  // was drawn.
  if (clear) {
    std::fill(wave_.begin(), wave_.end(), 0.0f);
    std::fill(drawnHeights_.begin(), drawnHeights_.end(), 0);
    if (Settings().type == kVisuDir) result_.triple[0] = result_.triple[1] = result_.triple[2] = 0.5f;
    else result_.triple[0] = result_.triple[1] = result_.triple[2] = 0.0f;
    result_.bits = VisuBitState{};
    // There may be no registration, for example after a failed creation; then just the display is
    // reset.
    if (VisuRegistration* reg = Group().FindRegistrationById(Registration()); reg != nullptr && reg->analyzer != nullptr)
      ResetAnalyser(*reg->analyzer);
  }
  for (size_t i = 0; i < records_.size(); ++i) {
    MeterBand& b = records_[i];
    b.w[0] = 0;
    b.w[1] = 0;
    if (clear) {
      // The index in w[5] identifies the record and has to survive the wipe. Meter records get
      // their position as index again.
      const float index = b.w[5];
      b = MeterBand{};
      b.w[5] = Settings().type == kVisuPeak ? static_cast<float>(i) : index;
    }
  }
  // From here on the state forgets what is on the picture, so the next paint does not try to erase
  // or extend old drawings.
  traceState_ = 0;
  tracePoints_.clear();
  for (auto& p : phasePoints_) p.clear();
  column_ = 0;
  barSpan_[0] = barSpan_[1] = barSpan_[2] = 0;
  bitsDrawn_ = false;
  if (clear && dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) dialog_->Invalidate(TRUE);
}

// Values below 1 mean the count in the settings. A meter gets at most a bar per ring channel: 20
// in the settings with a stereo ring gives 2. True is returned when the records were changed.
bool VisuWindow::SetBandCount(int32_t n) {
  if (n < 1) n = Settings().analyzerBands;
  if (Settings().type == kVisuPeak) n = std::min(n, std::max(Group().RingChannels(), 1));
  if (n < 1) n = 5;
  // An unchanged count must end here, or each layout would wipe the held values.
  if (Settings().type == kVisuPeak && n == static_cast<int32_t>(records_.size()) && n > 0) return false;
  if (Settings().type != kVisuPeak && n == Settings().analyzerBands && static_cast<int32_t>(records_.size()) == n)
    return false;
  // The meter's bar count is not written to the settings, so the band count there stays as the
  // spectra use it.
  Settings().analyzerBands = Settings().type == kVisuPeak ? Settings().analyzerBands : n;
  if (Settings().type == kVisuPeak) {
    records_.assign(static_cast<size_t>(n), MeterBand{});
    // assign may have moved the records, so the result's pointer and count are renewed at once.
    result_.records = records_.data();
    result_.recordCount = n;
  } else if (Registration() != 0) {
    // A spectrum analyser is configured with its band count, so new records alone would not do; it
    // is made anew.
    ApplySettings();
  }
  BuildColourTable();
  ResetDisplay(true, false);
  return true;
}

// Turns a slider's position into fractions of the frequency range: with a slider from 0 to 200, a
// start of 50 and an end of 100 give 0.25 and 0.5. The test is written so that a NaN width fails
// as well.
bool VisuWindow::SetZoomRange(double first, double last, double start, double end, bool spectroscope) {
  const double width = last - first;
  if (!(width > 0)) return false;
  double lo = start / width, hi = end / width;
  const int32_t kind = spectroscope ? kVisuFft1 : kVisuFft2;
  // The minimum width is checked just for the kind on show, and before the clamping. A refused
  // range leaves the settings untouched.
  if (Settings().type == kind && !IsZoomRangeWideEnough(lo, hi, sampleRate_)) return false;
  lo = std::clamp(lo, 0.0, 1.0);
  hi = std::clamp(hi, 0.0, 1.0);
  // Each spectrum keeps its own range: X for the spectroscope's horizontal axis, Y for the
  // spectrogramme's vertical one.
  if (spectroscope) Settings().rangeXStart = static_cast<float>(lo), Settings().rangeXEnd = static_cast<float>(hi);
  else Settings().rangeYStart = static_cast<float>(lo), Settings().rangeYEnd = static_cast<float>(hi);
  // Repaints the picture but does not invalidate the dialog; the new range shows at the next
  // update.
  if (Settings().type == kind && layoutValid_) (void)Paint(true);
  return true;
}

bool VisuWindow::OnKey(UINT key) {
  if (Settings().type != kVisuPhase) return false;
  int step = zoomStep_;
  // 187 and 189 are the virtual key codes of the plus and minus keys on the main keyboard. The
  // step stays between 0 and 4, and DrawPhase doubles its scale with each step.
  if (key == '+' || key == 187) step = std::min(step + 1, 4);
  else if (key == '-' || key == 189) step = std::max(step - 1, 0);
  else return false;
  if (step != zoomStep_) {
    zoomStep_ = step;
    if (layoutValid_) (void)Paint(true);
    if (dialog_ != nullptr) dialog_->Invalidate(FALSE);
  }
  // Also true at either end of the range, where the key is taken although nothing changes.
  return true;
}

// Fills the 256 colours that the bars, the spectrogramme and the bar meters index by position or
// level. A palette named in the settings comes first, then the heat colours of flag 0x8, then the
// three-colour steps.
void VisuWindow::BuildColourTable() {
  const int32_t kind = Settings().type;
  const double minDb = Settings().peakMin, maxDb = Settings().peakMax;
  const bool ranged = kind == kVisuPeak || kind == kVisuFft1 || kind == kVisuFft2 || kind == kVisuCorr ||
                      kind == kVisuDir || kind == kVisuTuner;
  if (ranged && !Settings().palette.empty()) {
    uint32_t table[256];
    // The share of the range that lies below 0 dB: -60 to 6 dB gives 60 / 66, about 0.91.
    const double stretch = maxDb > minDb ? -minDb / (maxDb - minDb) : 1.0;
    if (LoadPalette(Settings().palette, table, 256, std::clamp(stretch, 0.1, 10.0))) {
      for (int i = 0; i < 256; ++i) colours_[static_cast<size_t>(i)] = table[i];
      return;
    }
    // A palette that cannot be loaded is forgotten, so it is not tried again at each rebuild.
    Settings().palette.clear();
  }
  // An empty range keeps the old table. Correlation and direction have no dB axis and use the
  // fixed limits 0.5 and 0.9 instead.
  if (!(maxDb > minDb) && kind != kVisuCorr && kind != kVisuDir) return;
  // The colours change at -6 and -0.1 dB. For -60 to 6 dB that is at 0.818 and 0.908, so entries 0
  // to 209 get the first colour, 210 to 232 the second and the rest the third.
  double t1 = maxDb > minDb ? (-6 - minDb) / (maxDb - minDb) : 0.5;
  double t2 = maxDb > minDb ? (-0.1 - minDb) / (maxDb - minDb) : 0.9;
  // Once the scale exists its pixel positions replace the linear estimate, so the colours change
  // at the right place on a non-linear scale too.
  if ((kind == kVisuPeak || kind == kVisuFft1 || kind == kVisuFft2) && scale_.Built()) {
    const bool horizontal = Horizontal();
    const int start = horizontal ? plot_.left : plot_.top, length = horizontal ? plot_.right - plot_.left : plot_.bottom - plot_.top;
    if (length > 0) {
      t1 = (scale_.DbToPixel(-6, start, kind != kVisuPeak) - start) / static_cast<double>(length);
      t2 = (scale_.DbToPixel(-0.1, start, kind != kVisuPeak) - start) / static_cast<double>(length);
    }
  }
  for (int i = 0; i < 256; ++i) {
    const double f = i / 256.0;
    uint32_t c;
    if ((Settings().flags & 0x8) != 0) c = HeatColour(f);
    else if (f >= t2 || !(t1 < t2)) c = Settings().peakColor2;
    else if (f < t1) c = Settings().peakColor0;
    else c = Settings().peakColor1;
    colours_[static_cast<size_t>(i)] = Colour(c);
  }
}

// ---- The picture ----

void VisuWindow::EnsurePicture(int w, int h) {
  // An unchanged size keeps the bitmap and its contents.
  if (picture_ != nullptr && w == pictureW_ && h == pictureH_) return;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, std::max(w, 1), std::max(h, 1));
  ::ReleaseDC(nullptr, screen);
  // If either object is missing, the one that was made is released and the former picture stays in
  // use.
  if (dc == nullptr || bitmap == nullptr) {
    if (dc != nullptr) ::DeleteDC(dc);
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    return;
  }
  // The bitmap must leave the context before it is deleted. That is why oldBitmap_ is kept as long
  // as the picture.
  if (picture_ != nullptr) {
    ::SelectObject(picture_, oldBitmap_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(picture_);
  }
  picture_ = dc;
  bitmap_ = bitmap;
  oldBitmap_ = ::SelectObject(dc, bitmap);
  // The scales' and boxes' texts in a small face, so that an axis text
  // fits its strip.
  if (font_ == nullptr)
    font_ = ::CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
  // A new context starts with the system font, so the font is selected again for each new picture.
  if (font_ != nullptr) ::SelectObject(dc, font_);
  pictureW_ = w;
  pictureH_ = h;
  Fill(picture_, 0, 0, w, h, kVisuBoxColour);
}

void VisuWindow::Blit(HDC dc) const {
  if (dc == nullptr || picture_ == nullptr) return;
  ::BitBlt(dc, 0, 0, pictureW_, pictureH_, picture_, 0, 0, SRCCOPY);
}

// Gives CLR_INVALID outside the picture, the value GetPixel itself uses for a failure.
COLORREF VisuWindow::PixelAt(int x, int y) const {
  if (picture_ == nullptr || x < 0 || y < 0 || x >= pictureW_ || y >= pictureH_) return CLR_INVALID;
  return ::GetPixel(picture_, x, y);
}

// A full paint clears the picture and draws the scales first; otherwise the drawing methods change
// just what differs from last time. The dialog still has to be invalidated by the caller.
bool VisuWindow::Paint(bool full) {
  if ((Settings().flags & kFrozen) != 0 || !layoutValid_ || picture_ == nullptr) return false;
  HDC dc = picture_;
  const int32_t kind = Settings().type;
  // The scale must be current before anything is drawn, since bars and grid lines take their
  // positions from it.
  if (kind == kVisuPeak || kind == kVisuFft1 || kind == kVisuFft2) {
    const bool horizontal = Horizontal();
    const bool rebuilt =
        horizontal ? scale_.Build(true, kind == kVisuPeak && (Settings().flags & 0x4000) != 0, plot_.left,
                                  plot_.right, Settings().peakMax, Settings().peakMin, Settings().referencePeak != 0)
                   : scale_.Build(false, kind == kVisuPeak && (Settings().flags & 0x4000) != 0, plot_.top,
                                  plot_.bottom, Settings().peakMax, Settings().peakMin,
                                  kind == kVisuPeak && Settings().referencePeak != 0);
    // The colour limits are computed from scale positions, so they follow each rebuild.
    if (rebuilt) BuildColourTable();
  }
  if (full) {
    Fill(dc, 0, 0, pictureW_, pictureH_, kVisuBoxColour);
    Fill(dc, plot_.left, plot_.top, plot_.right, plot_.bottom, Colour(Settings().backColor));
    for (MeterBand& b : records_) b.w[1] = b.w[4] = 0;
    // -1 marks a column as not drawn yet, which makes DrawSpectrum paint it from top to bottom.
    std::fill(drawnHeights_.begin(), drawnHeights_.end(), -1);
    traceState_ = 0;
    tracePoints_.clear();
    for (auto& p : phasePoints_) p.clear();
    barSpan_[0] = 0, barSpan_[1] = 0, barSpan_[2] = static_cast<float>(plot_.right - plot_.left);
    bitsDrawn_ = false;
    DrawScales(dc, true);
  }
  ::SelectClipRgn(dc, nullptr);
  switch (kind) {
    case kVisuOsci: DrawOscillograph(dc); break;
    case kVisuPhase: DrawPhase(dc); break;
    case kVisuPeak:
      DrawMeterBars(dc, full);
      DrawMeterValues(dc);
      break;
    case kVisuFft1:
      // With flag 0x10 the spectroscope shows its bands and uses the meter's bar drawing.
      if ((Settings().flags & 0x10) != 0) DrawMeterBars(dc, full);
      else DrawSpectrum(dc, full);
      break;
    case kVisuFft2:
      // A full paint leaves the plot empty: earlier columns are kept nowhere but in the picture.
      // Drawing a column here would add one without new data.
      if (!full) DrawSpectrogramme(dc);
      break;
    case kVisuCorr:
    case kVisuDir: DrawBarMeter(dc, full); break;
    case kVisuBit: DrawBits(dc, full); break;
    default: break;
  }
  return true;
}

// ---- Scales ----

void VisuWindow::DrawDbScale(HDC dc, bool horizontal) {
  if (!scale_.Built()) return;
  const COLORREF grid = Colour(Settings().gridColor);
  int lastEnd = -100000;
  for (const DbScaleTick& t : scale_.Ticks()) {
    if (!horizontal) {
      // Scale positions grow with the level, so they are mirrored for an upright plot. With a plot
      // from 4 to 277, position 4 lands on row 276, the lowest.
      const int y = plot_.top + plot_.bottom - 1 - t.position;
      if ((t.flags & kDbTickLine) != 0) Fill(dc, plot_.left, y, plot_.right, y + 1, grid);
      if ((t.flags & kDbTickText) != 0) {
        const SIZE s = Extent(dc, t.text);
        Text(dc, plot_.right + 1 + rightStrip_, y - s.cy / 2, t.text, kVisuTextColour);
      }
    } else {
      if ((t.flags & kDbTickLine) != 0) Fill(dc, t.position, plot_.top, t.position + 1, plot_.bottom, grid);
      if ((t.flags & kDbTickText) != 0) {
        const int x = t.position - 2;
        // A text that would run into the previous one is left out; its grid line stays.
        if (x > lastEnd + 1) {
          Text(dc, x, plot_.bottom + 2, t.text, kVisuTextColour);
          lastEnd = x + Extent(dc, t.text).cx;
        }
      }
    }
  }
}

void VisuWindow::DrawScales(HDC dc, bool withTexts) {
  if ((Settings().flags & 0x2) == 0 || (Settings().flags & kFrozen) != 0 || !layoutValid_) return;
  const COLORREF grid = Colour(Settings().gridColor);
  // Flag 0x4 draws bold: grid lines are 2 pixels wide here, and DrawOscillograph doubles its
  // trace.
  const int width = (Settings().flags & 0x4) != 0 ? 2 : 1;
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  switch (Settings().type) {
    case kVisuOsci:
    case kVisuPhase: {
      // Layout made the plot a multiple of these cells, so the last line falls on the edge. The
      // minimum of 1 keeps the loops below from standing still on a tiny plot.
      const int hs = std::max((r - l) / 10, 1), vs = std::max((b - t) / (Settings().type == kVisuPhase ? 10 : 8), 1);
      for (int x = l; x <= r; x += hs) Fill(dc, x, t, x + width, b, grid);
      for (int y = t; y <= b; y += vs) Fill(dc, l, y, r, y + width, grid);
      if (Settings().type == kVisuPhase) {
        Line(dc, l, t, r - 1, b - 1, grid);
        Line(dc, r - 1, t, l, b - 1, grid);
        Text(dc, l + 10, t + 1, "L", grid);
        Text(dc, r - Extent(dc, "R").cx - 10, t + 1, "R", grid);
      } else {
        const char* const six[9] = {"6", nullptr, "0", "-6", "dB", "-6", "0", nullptr, "6"};
        const char* const zero[9] = {"0", nullptr, "-6", nullptr, "dB", nullptr, "-6", nullptr, "0"};
        // Texts exist for a maximum of 6 or 0 dB. With any other value rows is null and the loop
        // does not run. The nine entries belong to the nine lines of eight cells.
        const char* const* rows = Settings().peakMax == 6 ? six : Settings().peakMax == 0 ? zero : nullptr;
        for (int i = 0; rows != nullptr && i < 9; ++i) {
          if (rows[i] == nullptr) continue;
          const std::string s = rows[i];
          const SIZE e = Extent(dc, s);
          const int y = t + i * vs;
          // The first and last texts are moved inwards so that they stay within the plot's height;
          // the others are centred on their line.
          const int ty = i == 0 ? y : i == 8 ? y - e.cy : y - e.cy / 2;
          Text(dc, (i == 4 ? r + 13 : r + 12) - e.cx, ty, s, kVisuTextColour);
        }
      }
      break;
    }
    case kVisuPeak: DrawDbScale(dc, Horizontal()); break;
    case kVisuFft1: {
      // Texts are drawn transparently, so the old axis has to be cleared before the new one is
      // written.
      Fill(dc, client_.left, b + bottomStrip_ + 1, client_.right, client_.bottom, kVisuBoxColour);
      DrawDbScale(dc, false);
      const double nyquist = sampleRate_ / 2.0;
      if ((Settings().flags & 0x10) != 0) {
        DrawLogFrequencyAxis(dc);
      } else if (bottomStrip_ > 0) {
        const double lo = Settings().rangeXStart * nyquist, w = (Settings().rangeXEnd - Settings().rangeXStart) * nyquist;
        if (!(w > 0)) break;
        const int step = FrequencyLabelStep(w);
        int lastEnd = -100000;
        // Counts from 0 rather than from the range's start, so the labels stay on round multiples
        // of the step when zoomed in. With a range of 11025 Hz from 0 over 374 pixels, 2000 Hz
        // falls on column 67.
        for (int f = 0;; f += step) {
          if (f < lo) continue;
          const int x = static_cast<int>((f - lo) * (r - l) / w);
          if (x > r - l) break;
          char text[16];
          if (f % 1000 == 0 && f > 0) std::snprintf(text, sizeof text, "%d k", f / 1000);
          else std::snprintf(text, sizeof text, "%d", f);
          if (l + x - 4 > lastEnd) {
            Text(dc, l + x - 4, b + bottomStrip_ + 2, text, kVisuTextColour);
            lastEnd = l + x - 4 + Extent(dc, text).cx;
            Fill(dc, l + x, b + bottomStrip_, l + x + 1, b + bottomStrip_ + 1, kVisuTextColour);
          }
          // Grid lines stand at multiples of 2000 Hz. DrawSpectrum uses the same spacing to
          // restore them behind a falling spectrum.
          if (f % 2000 == 0 && f > 0) Fill(dc, l + x, t, l + x + 1, b, grid);
        }
      }
      break;
    }
    case kVisuFft2: {
      Fill(dc, r + rightStrip_, t - 4, r + rightStrip_ + 25, b + 4, kVisuBoxColour);
      const double nyquist = sampleRate_ / 2.0;
      const double lo = Settings().rangeYStart * nyquist, w = (Settings().rangeYEnd - Settings().rangeYStart) * nyquist;
      if (!(w > 0)) break;
      const int step = FrequencyLabelStep(w);
      int lastTop = 100000;
      for (int f = 0;; f += step * 2) {
        if (f < lo) continue;
        // Low frequencies are at the bottom, so y falls as f rises and the loop ends above the
        // plot's top.
        const int y = b - 1 - static_cast<int>((f - lo) * (b - t) / w);
        if (y < t) break;
        char text[16];
        if (f % 1000 == 0 && f > 0) std::snprintf(text, sizeof text, "%d kHz", f / 1000);
        else std::snprintf(text, sizeof text, "%d", f);
        const SIZE e = Extent(dc, text);
        // The labels climb, so each one must end above the top of the one before.
        if (y + e.cy / 2 < lastTop) {
          // Right-aligned in the strip beyond the slider's, never over it.
          Text(dc, std::max<int>(r + rightStrip_ + 25 - e.cx, r + rightStrip_ + 1), y - e.cy / 2, text,
               kVisuTextColour);
          lastTop = y - e.cy / 2;
        }
      }
      break;
    }
    case kVisuCorr:
    case kVisuDir: {
      const int w = r - l;
      for (int i = 0; i <= 4; ++i) {
        // The fifth line would stand on r, which is already outside the plot, so it moves to the
        // last column inside.
        const int x = i < 4 ? l + i * w / 4 : r - 1;
        Fill(dc, x, t, x + width, b, grid);
        // DrawBarMeter redraws just the lines on each frame. The texts lie outside the plot and
        // stay from the last full paint.
        if (!withTexts) continue;
        std::string s;
        // The angle is truncated as a whole, so that a line a little right of
        // 45 degrees reads 45, not 46. The last line is drawn on the plot's
        // last column but stands for its right edge: 0, not 1.
        if (Settings().type == kVisuCorr)
          s = std::to_string(static_cast<int>(180 - ((i < 4 ? x : r) - l) * 180.0 / std::max(w, 1)));
        else s = i == 1 ? "L" : i == 2 ? "C" : i == 3 ? "R" : "";
        const SIZE e = Extent(dc, s);
        Text(dc, x - e.cx / 2, b + 2, s, kVisuTextColour);
        // The small ellipse behind the number serves as the degree sign.
        if (Settings().type == kVisuCorr) {
          HBRUSH fill = ::CreateSolidBrush(0x808080);
          HPEN pen = ::CreatePen(PS_SOLID, 1, kVisuTextColour);
          HGDIOBJ ob = ::SelectObject(dc, fill), op = ::SelectObject(dc, pen);
          ::Ellipse(dc, x + e.cx / 2 + 1, b + 3, x + e.cx / 2 + 4, b + 6);
          ::SelectObject(dc, ob);
          ::SelectObject(dc, op);
          ::DeleteObject(fill);
          ::DeleteObject(pen);
        }
      }
      if (withTexts && Settings().type == kVisuCorr) {
        const SIZE e = Extent(dc, "-1");
        Text(dc, l - 2 - e.cx, t + (b - t - e.cy) / 2, "-1", kVisuTextColour);
        Text(dc, r + 2, t + (b - t - e.cy) / 2, "+1", kVisuTextColour);
      }
      break;
    }
    default: break;
  }
}

// The logarithmic axis under the bands.
void VisuWindow::DrawLogFrequencyAxis(HDC dc) {
  const int l = plot_.left, r = plot_.right, b = plot_.bottom;
  // Without bands, or on a plot narrower than 79 pixels, there is no axis.
  if (edges_.empty() || r - l < 79) return;
  // The bands' centres run from 40 Hz.
  const double f0 = 40.0, nyquist = sampleRate_ / 2.0;
  const double span = std::log10(nyquist) - std::log10(f0);
  if (!(span > 0)) return;
  // Equal frequency ratios take equal widths. With a Nyquist frequency of 22050 Hz and 274 pixels
  // a decade is just under 100 pixels, so 400 Hz stands 99 pixels from the left.
  const auto at = [&](double f) { return l + static_cast<int>((std::log10(f) - std::log10(f0)) * (r - l) / span); };
  const auto label = [](int f) {
    char text[16];
    std::snprintf(text, sizeof text, f < 1000 ? "%d" : "%dk", f < 1000 ? f : f / 1000);
    return std::string(text);
  };
  char top[16];
  std::snprintf(top, sizeof top, "%.1fk", nyquist / 1000);
  const SIZE topExtent = Extent(dc, top);
  const int topLeft = r - topExtent.cx / 2;
  // The Nyquist text goes first, since the labels below must keep clear of it.
  if (topExtent.cx < r - l) {
    Fill(dc, r, b, r + 1, b + 2, kVisuTextColour);
    Text(dc, topLeft, b + 2, top, kVisuTextColour);
  }
  // Where the text of the decade after f starts: 100 Hz, 1 kHz and 10 kHz
  // centred on their ticks, above 10 kHz the Nyquist text.
  const auto reserved = [&](int f) {
    const int decade = f < 100 ? 100 : f < 1000 ? 1000 : f < 10000 ? 10000 : 0;
    if (decade == 0) return topLeft;
    return at(decade) - Extent(dc, label(decade)).cx / 2;
  };
  int lastEnd = -100000;
  // Ticks come every 10 Hz up to 100, every 100 up to 1000, every 1000 up to 10000 and every 2000
  // beyond; those under 40 Hz are skipped.
  for (int f = 0;; f += f < 100 ? 10 : f < 1000 ? 100 : f < 10000 ? 1000 : 2000) {
    if (f < f0) continue;
    const int x = at(f);
    if (x > r) break;
    const bool decade = f == 100 || f == 1000 || f == 10000;
    Fill(dc, x, b, x + (decade ? 2 : 1), b + 2, kVisuTextColour);
    const std::string text = label(f);
    const SIZE e = Extent(dc, text);
    const int tx = std::max(x - e.cx / 2, l + 1);
    // A label needs room after the previous one and before the next decade's text: 90 Hz is tested
    // against the text for 100 Hz, and 100 Hz against the one for 1 kHz. Thus the decades win over
    // the labels between them.
    if (tx > lastEnd + 1 && tx + e.cx < reserved(decade ? f + 1 : f) - 1) {
      Text(dc, tx, b + 2, text, kVisuTextColour);
      lastEnd = tx + e.cx;
    }
  }
}

// ---- Level meter bars ----

void VisuWindow::DrawMeterBars(HDC dc, bool) {
  // Each bar is repainted over its whole length at every call. The span start stands for the
  // lowest level, whichever way the bars lie.
  const int32_t n = static_cast<int32_t>(records_.size());
  if (n <= 0) return;
  const bool horizontal = Horizontal();
  const bool spectrum = Settings().type != kVisuPeak;
  const double cross = (horizontal ? plot_.bottom - plot_.top : plot_.right - plot_.left) / std::max(n * 1.0, 0.00001);
  const int spanStart = horizontal ? plot_.left + 1 : plot_.top;
  const int spanEnd = horizontal ? plot_.right : plot_.bottom - 1;
  const int spanLength = std::max(spanEnd - spanStart, 1);
  const COLORREF back = Colour(Settings().backColor), grid = Colour(Settings().gridColor);
  const bool rms = (Settings().flags & 0x2000) != 0, holdShown = (Settings().flags & 0x800) == 0;
  const bool scales = (Settings().flags & 0x2) != 0;
  // The reference level shifts the meter's values just before they are placed on the scale;
  // spectrum bands take no shift.
  const float reference = spectrum ? 0.0f : Settings().referencePeak;
  // Scale positions are along the span in the scale's own coordinates:
  // vertical scales count from the top edge and are drawn mirrored.
  auto position = [&](float v, int lo, int hi) {
    // Values up to 0.000001, which is -120 dB, sit at the span start. This also keeps zero out of
    // the logarithm.
    if (!(v > 0.000001f)) return spanStart;
    const int p = scale_.DbToPixel(20.0 * std::log10(static_cast<double>(v)) - reference, spanStart, spectrum);
    return std::clamp(p, spanStart, std::max(hi, lo));
  };
  int previousEnd = -1;
  float previousIndex = -1;
  for (int32_t i = 0; i < n; ++i) {
    MeterBand& band = records_[static_cast<size_t>(i)];
    int a, z;
    if (horizontal) {
      a = plot_.top + static_cast<int>(i * cross) + 1;
      z = plot_.top + static_cast<int>((i + 1) * cross) - 1;
    } else {
      const double w = cross;
      // Bars leave a gap between them where they are wide enough; very narrow ones touch.
      a = plot_.left + static_cast<int>(i * w) + (w > 2 ? 1 : 0);
      z = plot_.left + static_cast<int>((i + 1) * w) - (w > 3 ? 1 : 0);
      if (z > plot_.right) continue;
      // Bands that share an index with the one before join it without a gap.
      if (spectrum && band.w[5] == previousIndex && previousEnd >= 0) a = previousEnd;
    }
    // Each bar is at least one pixel across, however many there are.
    if (z <= a) z = a + 1;
    previousEnd = z;
    previousIndex = band.w[5];
    // The level stops two lines before the end, so the bright edge line drawn at `level` still
    // fits inside the bar.
    const int level = position(band.w[0], spanStart, spanEnd - 2);
    const int hold = position(band.w[2], spanStart, spanEnd - 1);
    const int rmsAt = position(band.w[3], spanStart, spanEnd - 1);
    // One run of equal colour at a time, from the span start to its end.
    auto paint = [&](int from, int to, COLORREF c) {
      if (to <= from) return;
      if (horizontal) Fill(dc, from, a, to, z, c);
      else Fill(dc, a, plot_.top + plot_.bottom - to, z, plot_.top + plot_.bottom - from, c);
    };
    int runStart = spanStart;
    COLORREF runColour = CLR_INVALID;
    // Walks along the bar line by line and joins equal colours into one fill. The later tests win:
    // the held peak covers the level, and the RMS mark covers both.
    for (int line = spanStart; line <= spanEnd; ++line) {
      COLORREF c = back;
      if (line < level) c = colours_[static_cast<size_t>(std::clamp((line - spanStart) * 256 / spanLength, 0, 255))];
      else if (line == level && band.w[0] > 0.000001f) c = kVisuLevelEdge;
      // The held peak is three lines thick and takes the colour that belongs to its own position.
      if (holdShown && band.w[2] > 0.000001f && std::abs(line - hold) <= 1)
        c = colours_[static_cast<size_t>(std::clamp((hold - spanStart) * 256 / spanLength, 0, 255))];
      if (rms && rmsAt > spanStart && (line == rmsAt || line == rmsAt + 1)) c = Colour(Settings().rmsColor);
      if (line == spanEnd || c != runColour) {
        // On the last line a run of the same colour is extended to include it. If the colour
        // changes there, the old run ends before it and the single line is painted next.
        if (runColour != CLR_INVALID) paint(runStart, line == spanEnd && c == runColour ? line + 1 : line, runColour);
        runStart = line;
        runColour = c;
        if (line == spanEnd && c != CLR_INVALID) paint(line, line + 1, c);
      }
    }
    // The bar has just covered the grid, so its lines are drawn again on top, except at the span's
    // two ends.
    if (scales)
      for (const DbScaleTick& t : scale_.Ticks())
        if ((t.flags & kDbTickLine) != 0 && t.position > spanStart && t.position < spanEnd)
          paint(horizontal ? t.position : t.position, (horizontal ? t.position : t.position) + 1, grid);
    band.w[1] = static_cast<float>(level);
    band.w[4] = static_cast<float>(rmsAt);
  }
}

void VisuWindow::DrawMeterValues(HDC dc) {
  // Layout reserved the margins for these texts just when it set this flag.
  if (!valuesShown_) return;
  const bool horizontal = Horizontal();
  const int32_t n = static_cast<int32_t>(records_.size());
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  const SIZE line = Extent(dc, "+88.8");
  int32_t largest = 0;
  // The largest count of all channels decides the form of the texts, so the bars agree with each
  // other.
  for (const MeterBand& band : records_) largest = std::max(largest, static_cast<int32_t>(band.w[9]));
  const std::string overTemplate = OverCountTemplate(largest, horizontal);
  if (labelsShown_) {
    if (horizontal) {
      Fill(dc, l - 22, t - 10, l, t, kVisuBoxColour);
      Text(dc, l - 22, t - 11, "Peak", kVisuTextColour);
      Fill(dc, r + 2, t - 10, r + 24, t, kVisuBoxColour);
      Text(dc, r + 2, t - 11, "Max", kVisuTextColour);
    } else {
      Fill(dc, l - 22, b + 1, l, b + 11, kVisuBoxColour);
      Text(dc, l - 22, b, "Peak", kVisuTextColour);
      Fill(dc, l - 22, t - 10, l, t, kVisuBoxColour);
      Text(dc, l - 22, t - 11, "Max", kVisuTextColour);
    }
  }
  std::vector<float> rmsValues;
  for (int32_t i = 0; i < n; ++i) {
    const MeterBand& band = records_[static_cast<size_t>(i)];
    rmsValues.push_back(band.w[8]);
    const std::string peak = MeterValueText(band.w[6]), most = MeterValueText(band.w[7]);
    const bool over = band.w[9] > 0;
    char count[16];
    std::snprintf(count, sizeof count, "%d", static_cast<int>(band.w[9]));
    if (horizontal) {
      const int h = (b - t) / std::max(n, 1);
      const int a = t + i * h, z = a + h;
      // The boxes are filled on each call, because the transparent text would otherwise pile up on
      // the old values.
      Fill(dc, l - 22, a, l, z, kVisuBoxColour);
      Fill(dc, r + 2, a, r + 22, z, over ? kVisuOverColour : kVisuBoxColour);
      // Where a bar is too low for a line of text, just the boxes and the over colour remain.
      if (h >= line.cy) {
        Text(dc, l - 22, a + (h - line.cy) / 2, peak, kVisuTextColour);
        Text(dc, r + 2, a + (h - line.cy) / 2, most, kVisuTextColour);
      }
      if (over) {
        // From 1000 on the lying meter shows the template instead of the exact count.
        const std::string shown = largest >= 1000 ? overTemplate : std::string(count);
        const SIZE e = Extent(dc, shown);
        Text(dc, r + 22 - e.cx, z - e.cy, shown, kVisuTextColour);
      }
    } else {
      const int w = (r - l) / std::max(n, 1);
      const int a = l + i * w, z = a + w;
      Fill(dc, a, b + 1, z, b + 11, kVisuBoxColour);
      Fill(dc, a, t - 10, z, t - 1, over ? kVisuOverColour : kVisuBoxColour);
      if (w > line.cx) {
        Text(dc, a, b, peak, kVisuTextColour);
        Text(dc, a, t - 11, most, kVisuTextColour);
      }
      if (over) {
        const SIZE e = Extent(dc, count);
        Text(dc, z - e.cx, t - 11, count, kVisuTextColour);
      }
    }
  }
  const float reference = Settings().referencePeak;
  const bool rms = (Settings().flags & 0x2000) != 0;
  if (horizontal) {
    std::string text = rms ? RmsLine(rmsValues, reference) : reference != 0 ? ReferenceText(reference, false) : "";
    if (!text.empty()) {
      const SIZE e = Extent(dc, text);
      Fill(dc, l, t - 10, r, t, kVisuBoxColour);
      // The strip has been cleared already, so a text that is too wide leaves it blank rather than
      // out of date.
      if (e.cx <= r - l) Text(dc, l + (r - l - e.cx) / 2, t - 11, text, kVisuTextColour);
    }
  } else if (rms || reference != 0) {
    const std::vector<std::string> lines = UprightMeterBoxLines(rmsValues, rms, reference);
    const int height = static_cast<int>(lines.size()) * line.cy;
    // The box in the left margin is drawn only if all its lines fit the plot's height.
    if (height <= b - t) {
      Fill(dc, l - 23, t, l, b, kVisuBoxColour);
      int y = t + (b - t - height) / 2;
      for (const std::string& s : lines) {
        Text(dc, l - 23, y, s, kVisuTextColour);
        y += line.cy;
      }
    }
  }
  // The channel names.
  for (int32_t i = 0; i < n; ++i) {
    std::string name;
    if (!Group().GetChannelName(i, name)) continue;
    const SIZE e = Extent(dc, name);
    if (horizontal) {
      const int h = (b - t) / std::max(n, 1);
      if (e.cy <= h && e.cx <= r - l - 4) Text(dc, l + 2, t + i * h, name, kVisuTextColour);
    } else {
      const int w = (r - l) / std::max(n, 1);
      // Upright bars shorten the name to its first character and at most one more, which must
      // follow a space or be a capital or a digit: "Left Front" gives "LF", "Track 12" gives "T1".
      // The cast to unsigned char is needed because isupper and isdigit do not accept negative
      // values.
      std::string shortName = name.substr(0, 1);
      for (size_t k = 1; k < name.size() && shortName.size() < 2; ++k)
        if (name[k - 1] == ' ' || std::isupper(static_cast<unsigned char>(name[k])) ||
            std::isdigit(static_cast<unsigned char>(name[k])))
          shortName += name[k];
      const SIZE s = Extent(dc, shortName);
      if (s.cx < w - 4) Text(dc, l + i * w + 2, b - s.cy - 1, shortName, kVisuTextColour);
    }
  }
}

// ---- Oscillograph and phase scope ----

void VisuWindow::DrawOscillograph(HDC dc) {
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  if (const int32_t more = OscillographSamplesFor(r - l, samplesPerChannel_); more > 0) {
    // A sample per column at least: the analyser reads more from now on.
    samplesPerChannel_ = more;
    // The old registration goes first, since CreateAnalyser writes a new id and reallocates wave_.
    // This frame is skipped because the new buffer holds no samples yet.
    if (Registration() != 0) (void)Group().Unregister(Registration());
    SetRegistration(0);
    (void)CreateAnalyser();
    traceState_ = 0;
    return;
  }
  const int32_t frames = samplesPerChannel_;
  const int channels = 2;
  // Just the first of the two interleaved channels is drawn and used for the trigger.
  auto value = [&](int32_t i) { return wave_[static_cast<size_t>(i) * channels]; };
  int32_t i = 0;
  // Looks for a rising crossing: it skips a positive start, then everything up to zero. For 0.2,
  // 0.1, -0.3, -0.1, 0.4 it stops at index 4. Reaching the end means no trigger was found.
  if (frames > 0 && value(0) >= 0)
    while (i < frames && value(i) >= 0) ++i;
  while (i < frames && value(i) <= 0) ++i;
  const bool found = i < frames;
  // A first trace needs a trigger within the first 100 samples. After a triggered trace (state 1)
  // the next frame is drawn in any case, from its start if it has no trigger.
  if (!(found && (i < 100 || traceState_ == 1)) && !(traceState_ == 1)) {
    if (!found) traceState_ = 2;
    return;
  }
  const COLORREF back = Colour(Settings().backColor);
  const bool bold = (Settings().flags & 0x4) != 0;
  // The old trace is removed by drawing it again in the background colour, with the same number of
  // passes. That also cuts the grid, which is why the scales are redrawn afterwards.
  if (traceState_ != 0 && !tracePoints_.empty()) {
    for (int pass = 0; pass < (bold ? 2 : 1); ++pass) {
      HPEN pen = ::CreatePen(PS_SOLID, 1, back);
      HGDIOBJ old = ::SelectObject(dc, pen);
      ::MoveToEx(dc, tracePoints_[0].x, tracePoints_[0].y + pass, nullptr);
      for (const POINT& p : tracePoints_) ::LineTo(dc, p.x, p.y + pass);
      ::SelectObject(dc, old);
      ::DeleteObject(pen);
    }
  }
  if ((Settings().flags & 0x2) != 0) DrawScales(dc, true);
  const double factor = (b - t) / 4.0 * 2;  // full scale reaches the edge at gain 1
  // In a plot 240 pixels high a value of 1.0 lies 60 pixels from the centre at gain 1, on the 0
  // line of the 6 dB scale. At gain 2 it lies 120 away, at the edge, where the 0 dB scale has its
  // 0.
  const double gain = Settings().peakMax == 0 ? 2.0 : 1.0;
  const int cy = t + (b - t) / 2;
  tracePoints_.clear();
  // A value per column from the trigger on, as far as the frame reaches: a
  // trigger near its end gives a short trace, not one held at its last value.
  const int32_t start = found ? i : 0;
  const int32_t columns = std::min(r - l, frames - start);
  for (int32_t n = 0; n < columns; ++n) {
    const double v = value(start + n);
    const int y = std::clamp(cy - static_cast<int>(v * factor / 2 * gain), t, b - 1);
    tracePoints_.push_back({l + n, y});
  }
  if (tracePoints_.empty()) {
    traceState_ = found ? 1 : 2;
    return;
  }
  for (int pass = 0; pass < (bold ? 2 : 1); ++pass) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, Colour(Settings().waveColor));
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, tracePoints_[0].x, tracePoints_[0].y + pass, nullptr);
    for (const POINT& p : tracePoints_) ::LineTo(dc, p.x, p.y + pass);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  // State 1 lets the next frame draw without an early trigger; state 2 makes it wait for one
  // again.
  traceState_ = found ? 1 : 2;
}

void VisuWindow::DrawPhase(HDC dc) {
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  const uint32_t trace = Colour(Settings().waveColor), back = Colour(Settings().backColor);
  COLORREF fade[5];
  // Four steps from the trace colour towards the background, a fifth of the way each: a channel of
  // 200 over 0 starts at 160 and ends at 40.
  for (int k = 1; k <= 4; ++k) {
    const auto channel = [&](int shift) {
      const int tc = (trace >> shift) & 0xFF, bc = (back >> shift) & 0xFF;
      return static_cast<uint32_t>(static_cast<int>(tc - 0.2 * k * (tc - bc))) & 0xFF;
    };
    fade[k - 1] = channel(0) | channel(8) << 8 | channel(16) << 16;
  }
  fade[4] = back;
  if ((Settings().flags & 0x2) != 0) DrawScales(dc, true);
  const bool mono = Group().RingChannels() == 1;
  // Step 0 gives a quarter. Both channels at 1.0 then have a sum of 2 and reach half the height,
  // the plot's edge. Step 4 magnifies that sixteen times.
  const double scale = static_cast<double>(1 << zoomStep_) / 4.0;
  const double vf = (b - t) * scale, hf = (r - l) * scale;
  // The logarithmic view is scaled so that a sum or difference of 2 comes out at the edge. The
  // zoom step does not enter into it.
  const double lvf = ((b - t) / 2) / std::log10(512.0), lhf = ((r - l) / 2) / std::log10(512.0);
  const bool logarithmic = (Settings().flags & 0x4000) != 0;
  const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
  const size_t pairs = wave_.size() / 2;
  // The five frames: the oldest is erased, the others fade a step.
  for (int k = 4; k >= 0; --k) {
    // Goes from the oldest frame to the newest, so fresher dots cover older ones on the same
    // pixel.
    const std::vector<POINT>& frame = phasePoints_[k];
    const COLORREF c = k == 4 ? back : fade[k];
    for (const POINT& p : frame) ::SetPixelV(dc, p.x, p.y, c);
  }
  // The frames move up one place after the fading. The moved-out front one is cleared and filled
  // again below.
  for (int k = 4; k > 0; --k) phasePoints_[k] = std::move(phasePoints_[k - 1]);
  std::vector<POINT>& newest = phasePoints_[0];
  newest.clear();
  newest.reserve(pairs);
  for (size_t i = 0; i < pairs; ++i) {
    const double left = wave_[2 * i], right = wave_[2 * i + 1];
    // The difference runs across and the sum upwards, so a signal in the left channel alone leans
    // to the left and equal channels give an upright line.
    const double side = right - left, mid = left + right;
    double x, y;
    if (logarithmic) {
      const double g = 256.0;
      x = (side < 0 ? -1 : 1) * std::log10(1 + std::abs(side) * g) * lhf;
      y = -(mid < 0 ? -1 : 1) * std::log10(1 + std::abs(mid) * g) * lvf;
    } else {
      x = side * hf;
      y = -mid * vf;
    }
    // With a mono ring the horizontal part is dropped, which leaves a vertical line.
    if (mono) x = 0;
    // Values beyond the scale are held on the border instead of being drawn outside the plot.
    const POINT p{std::clamp(cx + static_cast<int>(x), l, r - 1), std::clamp(cy + static_cast<int>(y), t, b - 1)};
    ::SetPixelV(dc, p.x, p.y, trace);
    newest.push_back(p);
  }
}

// ---- Spectra ----

void VisuWindow::DrawSpectrum(HDC dc, bool full) {
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  const int w = r - l, h = b - t;
  const int32_t n = Settings().fftSize;
  // Bins 0 to n / 2 are read below, so the buffer must hold at least n / 2 + 1 values.
  if (n <= 0 || spectrum_.size() < static_cast<size_t>(n / 2 + 1) || w <= 0) return;
  const double nyquist = sampleRate_ / 2.0;
  const double lo = Settings().rangeXStart * nyquist, hi = Settings().rangeXEnd * nyquist;
  const double binWidth = static_cast<double>(sampleRate_) / n;
  const double minDb = Settings().peakMin, maxDb = Settings().peakMax;
  const COLORREF trace = Colour(Settings().waveColor), back = Colour(Settings().backColor),
                 grid = Colour(Settings().gridColor);
  const bool scales = (Settings().flags & 0x2) != 0;
  // The first multiple of 2000 Hz in the range: a start of 3000 gives 4000. The loop below leaves
  // out 0 itself.
  const double firstEven = std::ceil(lo / 2000.0) * 2000.0;
  std::vector<int> gridColumns;
  if (scales)
    for (double f = std::max(firstEven, 2000.0); f <= hi; f += 2000.0)
      gridColumns.push_back(static_cast<int>((f - lo) * w / std::max(hi - lo, 1.0)));
  for (int x = 0; x < w; ++x) {
    const double f0 = lo + (hi - lo) * x / w, f1 = lo + (hi - lo) * (x + 1) / w;
    // Each column covers the bins between its two edge frequencies. At 44100 Hz, size 4096, full
    // range and 374 columns, a bin is 10.8 Hz wide and column 0 covers bins 0 to 4.
    int k0 = static_cast<int>(f0 / binWidth + 0.5), k1 = static_cast<int>(f1 / binWidth + 0.5);
    k0 = std::clamp(k0, 0, n / 2);
    // At least one bin per column: when zoomed in, neighbouring columns share a bin instead of
    // showing gaps.
    k1 = std::clamp(std::max(k1, k0 + 1), 1, n / 2 + 1);
    float m = 0;
    // The largest bin counts, not the mean, so a narrow peak stays visible when many bins share a
    // column.
    for (int k = k0; k < k1; ++k) m = std::max(m, spectrum_[static_cast<size_t>(k)]);
    int height = 0;
    // Tiny values stay at height 0, which also keeps zero out of the logarithm. For -60 to 0 dB
    // and 280 rows, 0.1 is -20 dB and gives a height of 186.
    if (m > 0.00001f && maxDb > minDb)
      height = static_cast<int>(std::clamp((20 * std::log10(m) - minDb) / (maxDb - minDb), 0.0, 1.0) * h);
    const bool onGrid = std::find(gridColumns.begin(), gridColumns.end(), x) != gridColumns.end();
    const COLORREF above = onGrid ? grid : back;
    int& drawn = drawnHeights_[static_cast<size_t>(std::min<size_t>(x, drawnHeights_.size() - 1))];
    // After the first drawing just the difference is painted: going from 100 to 120 adds 20 rows
    // of trace, and a fall uncovers background or grid. This holds only while drawnHeights_
    // matches the picture.
    if (full || drawn < 0) {
      Fill(dc, l + x, b - height, l + x + 1, b, trace);
      Fill(dc, l + x, t, l + x + 1, b - height, above);
    } else if (height > drawn) {
      Fill(dc, l + x, b - height, l + x + 1, b - drawn, trace);
    } else if (height < drawn) {
      Fill(dc, l + x, b - drawn, l + x + 1, b - height, above);
    }
    drawn = height;
  }
}

void VisuWindow::DrawSpectrogramme(HDC dc) {
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  const int32_t n = Settings().fftSize;
  if (r - l <= 0 || b - t <= 0) return;
  int x = l + column_;
  // At the right edge the drawing starts again at the left and overwrites the oldest columns.
  if (x >= r) {
    column_ = 0;
    x = l;
  }
  const int H = b - t;
  const double minDb = Settings().peakMin, maxDb = Settings().peakMax;
  const bool logBands = (Settings().flags & 0x10) != 0;
  auto colourOf = [&](double level, bool signal) {
    if (!signal || !(maxDb > minDb)) return colours_[0];
    const double f = std::clamp((level - minDb) / (maxDb - minDb), 0.0, 1.0);
    return colours_[static_cast<size_t>(std::min(static_cast<int>(f * 256), 255))];
  };
  if (logBands) {
    const int32_t bands = static_cast<int32_t>(records_.size());
    const double rows = std::max(static_cast<double>(H) / std::max(bands, 1), 0.00001);
    for (int32_t i = 0; i < bands; ++i) {
      const float v = records_[static_cast<size_t>(i)].w[0];
      // Band 0 lies at the bottom. Both edges come from the same product, so neighbouring bands
      // meet without gaps.
      const int y1 = b - static_cast<int>(i * rows), y0 = b - static_cast<int>((i + 1) * rows);
      // For v = 0 the logarithm is minus infinity; colourOf then returns the first colour without
      // using the level.
      Fill(dc, x, y0, x + 1, y1, colourOf(20 * std::log10(2.0 * v), v > 0));
    }
  } else if (n > 0 && spectrum_.size() >= static_cast<size_t>(n / 2 + 1)) {
    const double lo = Settings().rangeYStart, hi = Settings().rangeYEnd;
    for (int row = 0; row < H; ++row) {
      // Row 0 is the bottom. With a range of 0 to 0.5, a size of 4096 and 201 rows, row 100 reads
      // bin 512 and row 200 bin 1024. Without the strip the rows span all bins.
      int bin = rightStrip_ > 0 ? static_cast<int>((lo + row / std::max(H - 1.0, 1.0) * (hi - lo)) * (n / 2) + 0.5)
                                : static_cast<int>(row * (n / 2.0) / H + 0.5);
      bin = std::min(bin, n / 2);
      const float m = spectrum_[static_cast<size_t>(bin)];
      double level = m > 0 ? 20 * std::log10(2.0 * m) : 0;
      // Shifts the level by a curve over the bin's frequency. The + 1 keeps the logarithm finite
      // at bin 0.
      if ((Settings().flags & 0x10000) != 0 && m > 0) {
        const double L = std::log10((bin + 1) * 44100.0 / (n / 2.0));
        level += 2 * (78 * L - 11.63 * L * L - 128);
      }
      ::SetPixelV(dc, x, b - 1 - row, colourOf(level, m > 0));
    }
  }
  // A bright line ahead of the newest column marks the writing position; the next column paints
  // over it.
  if (x + 1 < r) Fill(dc, x + 1, t, x + 2, b, kVisuLevelEdge);
  ++column_;
}

// ---- Bar meters and bits ----

void VisuWindow::DrawBarMeter(HDC dc, bool full) {
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  const int W = r - l;
  if (W <= 0) return;
  const int core = std::max(W / 200, 1);
  // The axis is mirrored: 1 is at the left and 0 at the right. With 200 columns, 0.75 gives column
  // 50.
  auto place = [&](float u) { return std::clamp(static_cast<int>((1 - u) * W + 0.5), 0, W - 1); };
  const int C = place(result_.triple[1]);
  // The third value is the left end and the first one the right end, each widened by the core's
  // half width.
  int S = place(result_.triple[2]) - core, E = place(result_.triple[0]) + core;
  const int c0 = std::max(C - core, 0), c1 = std::min(C + core, W - 1);
  // The span is stretched where needed so that it contains the core around the middle value.
  S = std::clamp(std::min(S, c0), 0, W - 1);
  E = std::clamp(std::max(E, c1), 0, W - 1);
  const COLORREF back = Colour(Settings().backColor);
  // Just the parts of the last span that stick out beyond the new one are cleared; the new span
  // itself is painted completely. On a full paint the whole width counts as the last span.
  const int prevS = full ? 0 : static_cast<int>(barSpan_[2]), prevE = full ? W - 1 : static_cast<int>(barSpan_[0]);
  if (prevS < S) Fill(dc, l + prevS, t, l + S, b, back);
  if (prevE > E) Fill(dc, l + E + 1, t, l + prevE + 1, b, back);
  const double top = Settings().type == kVisuCorr ? 0.7 : 0.6, base = Settings().type == kVisuCorr ? 0.3 : 0.2;
  const COLORREF coreColour = colours_[static_cast<size_t>(std::clamp(C * 255 / W, 0, 255))];
  for (int x = S; x <= E; ++x) {
    COLORREF c;
    if (x >= c0 && x <= c1) {
      c = coreColour;
    } else {
      // Rises from 0 at the span's end to 1 at the centre. The tests avoid a division by zero when
      // the centre lies on an end.
      const double tt = x < C ? (C > S ? static_cast<double>(x - S) / (C - S) : 1.0)
                              : (E > C ? static_cast<double>(E - x) / (E - C) : 1.0);
      // The brightness runs from 0.3 to 1.0 for the correlation and from 0.2 to 0.8 for the
      // direction; the core keeps its full colour.
      const double k = top * tt + base;
      const COLORREF e = colours_[static_cast<size_t>(std::clamp(x * 255 / W, 0, 255))];
      c = static_cast<COLORREF>(static_cast<int>((e & 0xFF) * k) | static_cast<int>(((e >> 8) & 0xFF) * k) << 8 |
                                static_cast<int>(((e >> 16) & 0xFF) * k) << 16);
    }
    Fill(dc, l + x, t, l + x + 1, b, c);
  }
  // The bar has covered the grid lines, so they are drawn again, without texts.
  if ((Settings().flags & 0x2) != 0) DrawScales(dc, false);
  // The order right end, centre, left end must match the reads of prevS and prevE above.
  barSpan_[0] = static_cast<float>(E);
  barSpan_[1] = static_cast<float>(C);
  barSpan_[2] = static_cast<float>(S);
}

void VisuWindow::DrawBits(HDC dc, bool full) {
  const int l = plot_.left, t = plot_.top, r = plot_.right, b = plot_.bottom;
  const int W = r - l, H = b - t;
  const int x1 = l + W / 2;
  const COLORREF back = Colour(Settings().backColor), trace = Colour(Settings().waveColor),
                 grid = Colour(Settings().gridColor);
  if (full) {
    Fill(dc, l, t, r, b, back);
    Fill(dc, x1, t, x1 + 1, b, grid);
  }
  // The digits scale with the plot's height, so this font is made for the call and deleted at its
  // end.
  HFONT font = ::CreateFont(std::max(H - 12, 6), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0,
                            FF_SWISS, "Arial");
  const VisuBitState& bits = result_.bits;
  for (int half = 0; half < 2; ++half) {
    const int x = half == 0 ? l : x1, xEnd = half == 0 ? x1 : r;
    const bool above = half == 0 ? bits.currentAbove32 : bits.maximumAbove32;
    // Above 32 bits the number shows 32 and the FLOAT box carries the rest of the message.
    const int shown = above ? 32 : (half == 0 ? bits.currentBits : bits.maximumBits);
    const bool drawnAbove = half == 0 ? drawnBits_.currentAbove32 : drawnBits_.maximumAbove32;
    const int drawnShown = half == 0 ? drawnBits_.currentBits : drawnBits_.maximumBits;
    // Everything is drawn when the picture was wiped, nothing was drawn before or no result has
    // been delivered; otherwise just the parts that changed.
    const bool whole = full || !bits.delivered || !bitsDrawn_;
    if (whole) Text(dc, x + 2, t + 2, half == 0 ? "Bits" : "Max", grid);
    if (whole || above != drawnAbove) {
      const SIZE e = Extent(dc, "FLOAT");
      const int bx = xEnd - e.cx - 6;
      if (above) {
        Fill(dc, bx, t + 2, bx + e.cx + 4, t + 2 + e.cy, 0x000000);
        Fill(dc, bx + 1, t + 3, bx + e.cx + 3, t + 1 + e.cy, kVisuOverColour);
        Text(dc, bx + 2, t + 2, "FLOAT", 0x000000);
      } else {
        Fill(dc, bx, t + 2, bx + e.cx + 4, t + 2 + e.cy, back);
      }
    }
    if (whole || shown != drawnShown) {
      // Clears from 12 pixels down, so the heading and the FLOAT box above are left alone.
      Fill(dc, x + 1, t + 12, xEnd, b, back);
      HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
      const std::string s = std::to_string(shown);
      const SIZE e = Extent(dc, s);
      Text(dc, x + (W / 2 - e.cx) / 2, t + (H - e.cy - 10) / 2 + 11, s, trace);
      // The digit font leaves the context before it is deleted, and the small face is back for the
      // next heading.
      if (old != nullptr) ::SelectObject(dc, old);
    }
  }
  if (font != nullptr) ::DeleteObject(font);
  drawnBits_ = bits;
  // Stores the number as it was shown: 32 in the case above 32 bits. Otherwise the next comparison
  // with `shown` would see a change each time.
  drawnBits_.currentBits = bits.currentAbove32 ? 32 : bits.currentBits;
  drawnBits_.maximumBits = bits.maximumAbove32 ? 32 : bits.maximumBits;
  bitsDrawn_ = true;
}

// ---- Closing ----

bool VisuWindow::Close() {
  // True means that an owner dialog has been told of the closing; in every other case, a repeated
  // call included, the result is false.
  if (closed_) return false;
  // Unregistered first, so that the count tested below no longer includes this window.
  std::unique_ptr<VisuAnalyzer> analyser = Registration() != 0 ? Group().Unregister(Registration()) : nullptr;
  SetRegistration(0);
  const bool owned = OwnerDialog() != nullptr && OwnerDialog()->GetSafeHwnd() != nullptr;
  if (!owned) {
    // The place is read while the dialog's window still exists. Windows of an owner dialog skip
    // all storing.
    Settings() = SettingsForSlot();
    StoreKindDefaults();
    // The last window closed by the user stores the group first: what was
    // open then opens again at the next start. Closed by its group, the
    // group's caller has stored what it wants.
    if (Group().RegisteredCount() == 0 && !Closing() && Owner() == nullptr)
      StoreVisualisationWindowRects(Group().GroupId() == kVisuGroupPlayback ? TRUE : FALSE, TRUE);
  }
  if (analyser == nullptr) return false;
  analyser.reset();
  closed_ = true;
  // Sent after the analyser is gone and closed_ is set, so a Close that comes back from the
  // owner's handler returns at once.
  if (owned) {
    ::SendMessage(OwnerDialog()->GetSafeHwnd(), kVisuMsgClosed, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
    return true;
  }
  return false;
}

// Opens another window of the same kind with built-in settings, not with a copy of this one's.
// Null means there is no free place or the opening failed.
VisuWindow* VisuWindow::OpenNew() {
  // A group holds as many windows of its own as it has slots.
  int own = 0;
  for (VisuGroupWindow* w : Group().Windows())
    if (w->Owner() == nullptr) ++own;
  if (!Group().CanAddWindow()) return nullptr;
  // The slot limit concerns windows without an owner; those of an effect's dialog are bounded by
  // CanAddWindow alone.
  if (Owner() == nullptr && own >= (GroupLetter() == 'R' ? kRecordVisSlots : kPlaybackVisSlots)) return nullptr;
  VisuSettings s;
  (void)SetVisualisationDefaults(s, Kind(), BuiltInFlags(Group()));
  // The dialog's actual parent is preferred to parent_, and the new window gets the same owner as
  // this one.
  VisuWindow* w = Open(dialog_ != nullptr ? dialog_->GetParent() : parent_, s, Group(), OwnerDialog());
  if (w == nullptr) return nullptr;
  if (OwnerDialog() != nullptr && OwnerDialog()->GetSafeHwnd() != nullptr)
    ::PostMessage(OwnerDialog()->GetSafeHwnd(), kVisuMsgOpened, 0, 0);
  RECT here{}, size{};
  // The new window is set 15 pixels right of and below this one, so that both title bars can be
  // seen. Without both windows it stays where it was made.
  if (GetSafeHwnd() != nullptr && w->GetSafeHwnd() != nullptr && ::GetWindowRect(GetSafeHwnd(), &here) &&
      here.right > here.left) {
    // The new window's own size: its kind's rectangle, else the one its
    // dialog was made with.
    if (s.right > s.left && s.bottom > s.top)
      size = {s.left, s.top, s.right, s.bottom};
    else
      (void)::GetWindowRect(w->GetSafeHwnd(), &size);
    ::SetWindowPos(w->GetSafeHwnd(), nullptr, here.left + 15, here.top + 15, size.right - size.left,
                   size.bottom - size.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return w;
}

// Just forgets the pointer. The destructor then has no dialog left to destroy, and the methods
// that test dialog_ do nothing with it.
void VisuWindow::DialogGone() { dialog_ = nullptr; }

}  // namespace rx
