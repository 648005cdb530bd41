#include "effectui/visual/visu_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/core/visu_bit_analyser.h"
#include "effectui/visual/core/visu_feed.h"
#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_peak_analyser.h"
#include "effectui/visual/core/visu_scope_analysers.h"
#include "effectui/visual/core/visu_frequency_analyser.h"
#include "effectui/visual/core/visu_stereo_analysers.h"
#include "effectui/visual/core/visu_window_list.h"
#include "engine/core/records.h"
#include "engine/project/project_io.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

std::vector<VisuWindow*>& Windows() {
  static std::vector<VisuWindow*> windows;
  return windows;
}

uint64_t NextStamp() {
  static uint64_t stamp = 0;
  return ++stamp;
}

// The texts of the kinds' menu commands; they begin the captions.
const char* KindText(int32_t kind) {
  static const char* const texts[kVisuKindCount] = {"Oscillograph", "Phase correlation", "Peak meter",
                                                     "Spectroscope", "Spectrogramme",     "Analyser 6",
                                                     "Correlation",  "Direction",         "Bits",
                                                     "Tuner"};
  return kind >= 0 && kind < kVisuKindCount ? texts[kind] : "Analyser";
}

COLORREF Colour(uint32_t c) { return static_cast<COLORREF>(c & 0xFFFFFF); }

// A linear level as a fraction of the window's dB range; never NaN.
double Fraction(double level, double minDb, double maxDb) {
  if (!(maxDb > minDb)) return 0;
  const double db = level > 1e-12 ? 20 * std::log10(level) : -240;
  return std::clamp((db - minDb) / (maxDb - minDb), 0.0, 1.0);
}

}  // namespace

bool SetBuiltInVisuDefaults(VisuSettings& s, int32_t kind) {
  s.type = kind;
  s.flags = 0;
  if (kind < 0 || kind > 9 || kind == kVisuFft3) return false;
  s.peakHold = 500;
  s.peakHoldDownDecay = 1736;
  s.gridColor = 0x282828;
  s.waveColor = 0xFFDFBF;
  s.backColor = 0x51423B;
  s.peakColor0 = 0x00FF00;
  s.peakColor1 = 0x00FFFF;
  s.peakColor2 = 0x0000FF;
  s.palette = "2006";
  struct Row {
    int32_t flags, speed, maxDb, minDb, bands;
  };
  static const Row rows[kVisuKindCount] = {{0x402, 333, 0, 0, 0},      {0x402, 100, 0, 0, 0},
                                           {0x240A, 333, 0, -60, 2},   {0x10001A, 333, -6, -60, 20},
                                           {0x50000A, 50, -6, -90, 200}, {0, 0, 0, 0, 0},
                                           {0x0A, 50, 0, -90, 0},      {0x0A, 50, 0, -90, 0},
                                           {0, 1000, 0, 0, 0},         {0x0A, 1000, 0, -90, 0}};
  const Row& r = rows[kind];
  s.flags = r.flags;
  s.peakDecay = r.speed;
  s.peakMax = r.maxDb;
  s.peakMin = r.minDb;
  s.analyzerBands = r.bands;
  if (kind <= 1) s.palette.clear();
  if (kind == kVisuCorr) s.palette = "CorrMet";
  if (kind == kVisuDir) s.palette = "DirMet";
  if (kind == kVisuTuner) s.palette = "TunerMet";
  if (kind == kVisuCorr || kind == kVisuDir) s.backColor = 0;
  if (kind == kVisuFft1) {
    s.fftSize = 2048;
    s.fftOverlap = 0;
    s.fftSmoothingId = 2;
  }
  if (kind == kVisuFft2) {
    s.fftSize = 2048;
    s.fftOverlap = 50;
    s.fftSmoothingId = 2;
    s.peakColor0 = 0x2D5A00;
    s.peakColor1 = 0x80FFFF;
  }
  static const RECT rects[kVisuKindCount] = {{0, 300, 400, 500}, {0, 300, 200, 500}, {0, 300, 400, 450},
                                             {0, 300, 400, 500}, {0, 300, 400, 500}, {0, 0, 0, 0},
                                             {0, 400, 400, 500}, {0, 400, 400, 500}, {0, 400, 200, 500},
                                             {0, 400, 200, 500}};
  s.left = rects[kind].left;
  s.top = rects[kind].top;
  s.right = rects[kind].right;
  s.bottom = rects[kind].bottom;
  return true;
}

const std::vector<VisuWindow*>& OpenPlaybackVisuWindows() { return Windows(); }

VisuWindow* MostRecentPlaybackVisuWindow() {
  VisuWindow* best = nullptr;
  for (VisuWindow* w : Windows())
    if (best == nullptr || w->ActivationStamp() > best->ActivationStamp()) best = w;
  return best;
}

VisuWindow::VisuWindow(const VisuSettings& settings, VisuWindowList& group) : settings_(settings), group_(group) {}

VisuWindow::~VisuWindow() {
  auto& w = Windows();
  w.erase(std::remove(w.begin(), w.end(), this), w.end());
  if (id_ != 0) (void)group_.Unregister(id_);
  if (w.empty()) group_.FreeRing();
}

VisuWindow* VisuWindow::Open(CWnd* parent, const VisuSettings& settings, VisuWindowList& group) {
  const int32_t kind = settings.type;
  if (kind < 0 || kind >= kVisuKindCount || kVisuKinds[kind].readMode == 0 || kind == kVisuTuner) return nullptr;
  auto* window = new VisuWindow(settings, group);
  if (const ProjektInfo* mixer = GetMixerProjekt(); mixer != nullptr && mixer->pi_Rate > 0)
    window->sampleRate_ = mixer->pi_Rate;
  if (!window->CreateAnalyser()) {
    delete window;
    return nullptr;
  }
  ui::dlg::DialogTemplate t;
  t.caption = window->Caption();
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  t.cx = 100;
  t.cy = 60;
  if (!window->CreateIndirect(t, parent)) {
    delete window;
    return nullptr;
  }
  const int w = std::max(settings.right - settings.left, 120), h = std::max(settings.bottom - settings.top, 80);
  ::SetWindowPos(window->GetSafeHwnd(), nullptr, settings.left, settings.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  return window;
}

std::string VisuWindow::Caption() const {
  std::string caption = KindText(settings_.type);
  if (group_.GroupId() == kVisuGroupRecord) caption += " (Record)";
  return caption;
}

bool VisuWindow::CreateAnalyser() {
  const int32_t kind = settings_.type;
  if (group_.RingCapacity() == 0) (void)group_.SetRingFormat(kVisuMinRingFrames, 2);
  std::unique_ptr<VisuAnalyzer> analyser;
  int32_t overlap = 0;
  result_ = VisuResult{};
  switch (kind) {
    case kVisuOsci:
    case kVisuPhase: {
      auto a = kind == kVisuOsci ? std::make_unique<VisuAnalOsci>(&group_) : std::make_unique<VisuAnalPhase>(&group_);
      const int32_t frames = kVisuKinds[kind].framesPerRead;
      (void)a->Configure(kVisuReadSnapshot, frames, 2, 0);
      wave_.assign(static_cast<size_t>(frames) * 2, 0.0f);
      result_.kind = kind == kVisuOsci ? kVisuResultOsci : kVisuResultPhase;
      result_.wave = wave_.data();
      result_.waveFrames = frames;
      analyser = std::move(a);
      break;
    }
    case kVisuPeak: {
      auto a = std::make_unique<VisuAnalPeak>(&group_);
      (void)a->Configure(kVisuReadStreaming, std::max(group_.RingCapacity() / 10, 4410), 2, 0);
      (void)a->SetUpStates(2);
      records_.assign(2, MeterBand{});
      result_.kind = kVisuResultPeak;
      analyser = std::move(a);
      break;
    }
    case kVisuFft1:
    case kVisuFft2: {
      auto a = std::make_unique<VisuAnalFft>(&group_);
      const int32_t bands = std::clamp(settings_.analyzerBands, 5, 512);
      a->SetWindowId(settings_.fftSmoothingId);
      a->SetDisplayFlags(static_cast<uint32_t>(settings_.flags) | kVisuBandsToMeters);
      if (!a->Configure(kVisuReadStreaming, IsOfferedFftSize(settings_.fftSize) ? settings_.fftSize : 2048, bands, 0))
        return false;
      records_.assign(static_cast<size_t>(bands), MeterBand{});
      edges_.resize(static_cast<size_t>(bands));
      // Logarithmic bands from 20 Hz to half the rate.
      const double top = sampleRate_ / 2.0;
      for (int32_t b = 0; b < bands; ++b)
        edges_[static_cast<size_t>(b)] = static_cast<float>(20.0 * std::pow(top / 20.0, (b + 1.0) / bands));
      result_.kind = kVisuResultSpectrum;
      result_.bandEdges = edges_.data();
      overlap = settings_.fftOverlap;
      settings_.flags |= static_cast<int32_t>(kVisuBandsToMeters);
      analyser = std::move(a);
      break;
    }
    case kVisuCorr: {
      auto a = std::make_unique<VisuAnalCorr>(&group_);
      (void)a->Configure(kVisuReadStreaming, 800, 2, 0);
      a->SetTiming(true, sampleRate_, 1400, 80000);
      result_.kind = kVisuResultCorr;
      analyser = std::move(a);
      break;
    }
    case kVisuDir: {
      auto a = std::make_unique<VisuAnalDir>(&group_);
      (void)a->Configure(kVisuReadStreaming, 800, 2, 0);
      a->SetTiming(true, sampleRate_, 300, 150);
      result_.kind = kVisuResultDir;
      analyser = std::move(a);
      break;
    }
    case kVisuBit: {
      auto a = std::make_unique<VisuAnalBit>(&group_);
      (void)a->Configure(kVisuReadStreaming, 800, 2, 0);
      a->SetTiming(true, sampleRate_, 400);
      result_.kind = kVisuResultBits;
      analyser = std::move(a);
      break;
    }
    default: return false;
  }
  result_.records = records_.empty() ? nullptr : records_.data();
  result_.recordCount = static_cast<int32_t>(records_.size());
  result_.sampleRate = sampleRate_;
  id_ = group_.Register(std::move(analyser), overlap);
  return id_ != 0;
}

void VisuWindow::ApplySettings() {
  if (id_ != 0) (void)group_.Unregister(id_);
  id_ = 0;
  shown_ = false;
  records_.clear();
  if (!CreateAnalyser()) id_ = 0;
  if (m_hWnd != nullptr) {
    SetWindowText(Caption().c_str());
    Invalidate(FALSE);
  }
}

bool VisuWindow::ChangeKind(int32_t kind) {
  if (kind < 0 || kind >= kVisuKindCount || kVisuKinds[kind].readMode == 0 || kind == kVisuTuner) return false;
  VisuSettings s;
  if (!SetBuiltInVisuDefaults(s, kind)) return false;
  const VisuSettings here = SettingsForSlot();
  s.left = here.left;
  s.top = here.top;
  s.right = here.right;
  s.bottom = here.bottom;
  settings_ = s;
  ApplySettings();
  return id_ != 0;
}

BOOL VisuWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  Windows().push_back(this);
  stamp_ = NextStamp();
  SetTimer(kTimer, kTickMs);
  return TRUE;
}

void VisuWindow::Tick() {
  if (id_ == 0) return;
  // A feed that met a ring of another size waits for this thread to size it.
  (void)group_.ApplyPendingFormat();
  result_.settings = &settings_;
  if (group_.Analyse(id_, result_)) {
    shown_ = true;
    if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
  }
}

VisuSettings VisuWindow::SettingsForSlot() const {
  VisuSettings s = settings_;
  RECT r{};
  if (m_hWnd != nullptr && ::GetWindowRect(m_hWnd, &r)) {
    s.left = r.left;
    s.top = r.top;
    s.right = r.right;
    s.bottom = r.bottom;
  }
  return s;
}

RECT VisuWindow::PlotRect() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  RECT r{c.left + 4, c.top + 4, c.right - 4, c.bottom - 4};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void VisuWindow::Paint(HDC hdc) {
  CDC dc;
  dc.Attach(hdc);
  RECT c{};
  GetClientRect(&c);
  dc.FillSolidRect(&c, Colour(settings_.backColor));
  const RECT p = PlotRect();
  const int w = p.right - p.left, h = p.bottom - p.top;
  if (w > 2 && h > 2 && shown_) {
    const double minDb = settings_.peakMin, maxDb = settings_.peakMax > settings_.peakMin ? settings_.peakMax : 0;
    switch (result_.kind) {
      case kVisuResultSpectrum: {
        // One bar per column; the bands of a column share it.
        const int32_t bands = result_.recordCount;
        int32_t columns = 1;
        for (int32_t b = 0; b < bands; ++b) columns = std::max(columns, static_cast<int32_t>(records_[b].w[5]));
        for (int32_t b = 0; b < bands; ++b) {
          const int32_t col = std::max(static_cast<int32_t>(records_[b].w[5]), 1) - 1;
          const int x0 = p.left + col * w / columns, x1 = p.left + (col + 1) * w / columns - 1;
          // Spectrum magnitudes of a full-scale sine are a quarter with the
          // von Hann window: shown at 0 dB.
          const double f = Fraction(records_[b].w[0] * 4.0, minDb, maxDb);
          const int top = p.bottom - static_cast<int>(f * h);
          if (top < p.bottom) dc.FillSolidRect(x0, top, std::max(x1 - x0, 1), p.bottom - top, Colour(settings_.peakColor0));
        }
        break;
      }
      case kVisuResultPeak: {
        for (int32_t ch = 0; ch < result_.recordCount; ++ch) {
          const int x0 = p.left + ch * w / 2 + 2, x1 = p.left + (ch + 1) * w / 2 - 2;
          const double f = Fraction(records_[ch].w[0], minDb, maxDb);
          const int top = p.bottom - static_cast<int>(f * h);
          if (top < p.bottom) dc.FillSolidRect(x0, top, x1 - x0, p.bottom - top, Colour(settings_.peakColor0));
          const int hold = p.bottom - static_cast<int>(Fraction(records_[ch].w[2], minDb, maxDb) * h);
          dc.FillSolidRect(x0, std::min(hold, p.bottom - 1), x1 - x0, 2, Colour(settings_.peakColor2));
        }
        break;
      }
      case kVisuResultOsci:
      case kVisuResultPhase: {
        CPen trace(PS_SOLID, 1, Colour(settings_.waveColor));
        CPen* old = dc.SelectObject(&trace);
        const int32_t frames = result_.waveFrames;
        // Never more samples than were delivered, whatever the width.
        for (int32_t i = 0; i < frames; ++i) {
          const double v = (wave_[2 * i] + wave_[2 * i + 1]) * 0.5;
          const int x = p.left + static_cast<int>(static_cast<int64_t>(i) * (w - 1) / std::max(frames - 1, 1));
          const int y = std::clamp(p.top + h / 2 - static_cast<int>(v * (h / 2)), static_cast<int>(p.top),
                                   static_cast<int>(p.bottom) - 1);
          if (i == 0)
            dc.MoveTo(x, y);
          else
            dc.LineTo(x, y);
        }
        dc.SelectObject(old);
        break;
      }
      default: {
        char text[64];
        if (result_.kind == kVisuResultBits)
          std::snprintf(text, sizeof text, result_.bits.currentAbove32 ? "> 32 bits" : "%d bits",
                        result_.bits.currentBits);
        else
          std::snprintf(text, sizeof text, "%.2f", static_cast<double>(result_.triple[1]));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Colour(settings_.waveColor));
        dc.TextOut(p.left + 4, p.top + 4, text, static_cast<int>(std::char_traits<char>::length(text)));
        break;
      }
    }
  }
  dc.Detach();
}

LRESULT VisuWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      if (wParam == kTimer) {
        Tick();
        return 0;
      }
      break;
    case WM_CLOSE:
      // The last window closed by the user stores the group first: what
      // was open then opens again at the next start.
      if (Windows().size() == 1) StoreVisualisationWindowRects(TRUE);
      DestroyWindow();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) stamp_ = NextStamp();
      break;
    case WM_DESTROY:
      KillTimer(kTimer);
      break;
    default: break;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

void VisuWindow::OnCancel() {
  // Escape does not close an analyser: it stays until closed on purpose.
}

void VisuWindow::PostNcDestroy() { delete this; }

}  // namespace rx
