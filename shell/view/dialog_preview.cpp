/*
 * Draws a project's visible tracks into a dialog control by way of a memory bitmap.
 * DrawProjectPreview works out the lane height, points each track's own mapping at its place in
 * the bitmap and hands it to DrawPreviewLane, which paints the background, the ruler if the beat
 * dialog shows one, the wave and the beat marks. The finished bitmap then goes to the dialog in
 * one copy. The mappings belong to the project and are changed in place, so the order of placing,
 * drawing and placing again matters.
 */
#include "shell/view/dialog_preview.h"

#include <algorithm>

#include "effects/beats/beat_dialog.h"
#include "effects/tempo/object_tempo.h"
#include "engine/project/objects.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/ruler_scale.h"
#include "shell/view/view_draw.h"

namespace rx {

namespace {

constexpr int kPreviewTimeUnit = 3;
// A bitmap of the dialog's own: drawn with no project window needed.
constexpr uint32_t kPreviewRulerFlags = 0x3004;

// Sets just the pixel rectangle; vm_First and vm_Last, the stretch shown, are left alone, and
// callers rely on that when they move a mapping and move it back.
void SetMappingRect(ViewMapping* m, int x, int y, int width, int height) {
  m->vm_X0 = x;
  m->vm_Y0 = y;
  m->vm_Width = width;
  m->vm_Height = height;
}

// The memory DC and bitmap of one preview, released on every way out.
class MemorySurface {
 public:
  MemorySurface(HDC like, int width, int height) {
    dc_ = ::CreateCompatibleDC(like);
    // Made from the caller's DC, as a fresh memory DC holds a one-pixel monochrome bitmap and
    // would yield a monochrome one.
    bitmap_ = dc_ != nullptr ? ::CreateCompatibleBitmap(like, width, height) : nullptr;
    if (bitmap_ != nullptr) old_ = ::SelectObject(dc_, bitmap_);
  }
  ~MemorySurface() {
    // GDI doesn't delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    if (dc_ != nullptr) ::DeleteDC(dc_);
  }
  MemorySurface(const MemorySurface&) = delete;
  MemorySurface& operator=(const MemorySurface&) = delete;
  [[nodiscard]] HDC Get() const { return bitmap_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

// One shared object whose background and wave colours are read again at each call, so a changed
// setting shows at the next drawing.
PreviewColours& GetPreviewColours() {
  static PreviewColours colours;
  // The lanes of a preview look like the view's: the user's sample colours.
  colours.background = Settings().Colours.BackGround;
  colours.wave = Settings().Colours.ForeGround;
  return colours;
}

void FillRectNoBorder(HDC dc, ProjektInfo* project, const RECT& r, COLORREF colour) {
  FillRectWithColour(project, dc, r.left, r.top, r.right, r.bottom, colour);
}

void FillMappingBackground(HDC dc, ProjektInfo* project, const ViewMapping* m, COLORREF colour) {
  if (m == nullptr) return;
  FillRectNoBorder(dc, project, RECT{m->vm_X0, m->vm_Y0, m->vm_X0 + m->vm_Width + 2, m->vm_Y0 + m->vm_Height + 1},
                   colour);
}

void GetRulerStripAbove(RECT* out, const ViewMapping* m) {
  if (out == nullptr || m == nullptr) return;
  *out = RECT{m->vm_X0, m->vm_Y0 - kPreviewRulerHeight, m->vm_X0 + m->vm_Width, m->vm_Y0};
}

void DrawWaveSplit(HDC dc, ProjektInfo* project, SampleInfo* sample, const ViewMapping* mapping, COLORREF colour,
                   int /*overview*/, uint32_t flags, WaveDrawOptions* options) {
  WaveDrawOptions local;
  WaveDrawOptions* o = options != nullptr ? options : &local;
  o->drawFlags[0] = o->drawFlags[1] = 1;
  if (project == nullptr || sample == nullptr || mapping == nullptr) return;
  LaneDrawContext q;
  q.sample = sample;
  q.waveColour = colour;
  q.backColour = static_cast<COLORREF>(-1);
  const bool split = project->pi_Kind == kProjektWave && sample->si_Channels == 2 &&
                     (ProjectViewOptions(project) & kViewOptStereoSplit) != 0 && !(flags & 0x1);
  if (!split) {
    q.mapping = mapping;
    DrawLaneContents(dc, project, q);
    return;
  }
  for (int channel = 0; channel < 2; ++channel) {
    ViewMapping half = *mapping;
    // Integer halves: a height of 101 gives two lanes of 50 rows, at vm_Y0 and vm_Y0 + 50, and the
    // last row stays free.
    half.vm_Height = mapping->vm_Height / 2;
    half.vm_Y0 = mapping->vm_Y0 + channel * (mapping->vm_Height / 2);
    q.channel = channel;
    q.mapping = &half;
    DrawLaneContents(dc, project, q);
  }
}

// Scales the mapping's section by the object's tempo factor, in place and without putting it back:
// with a factor of 0.5, 1000 to 3000 becomes 500 to 1500. A second call with the same mapping and
// object would scale it again.
int DrawWaveAtBestResolution(HDC dc, ProjektInfo* project, SampleInfo* sample, ViewMapping* mapping,
                             PlayListEntry* object, COLORREF colour, WaveDrawOptions* options) {
  if (sample == nullptr || mapping == nullptr) return 0;
  if (object != nullptr) {
    const float f = GetObjectTempoFactor(object, 256);
    if (f >= 0.25f) {
      mapping->vm_First = static_cast<int64_t>(mapping->vm_First * static_cast<double>(f));
      mapping->vm_Last = static_cast<int64_t>(mapping->vm_Last * static_cast<double>(f));
    }
  }
  // One rule for the whole view: the lanes' choice of samples or overview.
  const int level = LaneDataLevel(sample, mapping->vm_Last - mapping->vm_First, mapping->vm_Width);
  if (options != nullptr) {
    // Each level stands for a factor of 128: at level 2, 32768 samples per pixel come down to 2.
    for (int i = 0; i < level; ++i) options->samplesPerPixel /= 128.0;
  }
  if (colour == static_cast<COLORREF>(-1)) return 0;
  // The lane drawing takes the sample and reads the chosen level itself.
  DrawWaveSplit(dc, project, sample, mapping, colour, level > 0 ? -1 : 0, 0, options);
  return 0;
}

int DrawPreviewLane(HDC dc, ProjektInfo* project, SampleInfo* track, ViewMapping* mapping, bool firstLane,
                    WaveDrawOptions* options) {
  if (project == nullptr || mapping == nullptr) return 1;
  FillMappingBackground(dc, project, mapping, GetPreviewColours().background);
  BeatAnalysisDialog* beats = GetBeatAnalysisDialog();
  if (beats != nullptr && beats->RulerShown()) {
    // The mapping is the track's own, so its rectangle is kept while the ruler borrows it.
    const ViewMapping kept = *mapping;
    SetMappingRect(mapping, kept.vm_X0 - 1, -14, kept.vm_Width + 5, 32);
    // The ruler is drawn in time code from the section's start; the
    // project's own unit and range come back afterwards.
    const int32_t unit = project->pi_TimeUnit;
    const RangeInfo range = project->pi_RangeInfo;
    project->pi_TimeUnit = kPreviewTimeUnit;
    // Equal edges make the range empty while the ruler is drawn. Unit and range are the project's
    // live fields, so a return between here and the restoring lines would leave them changed.
    project->pi_RangeInfo.ri_Right = project->pi_RangeInfo.ri_Left;
    ViewMapping ruler = *mapping;
    ruler.vm_Y0 = kPreviewRulerHeight + 1;
    // With the project's markers, as its window's ruler shows them.
    DrawRulerAndMarkers(project, dc, ruler, RECT{ruler.vm_X0, 0, ruler.vm_X0 + ruler.vm_Width, kPreviewRulerHeight + 1},
                        kPreviewRulerFlags);
    project->pi_TimeUnit = unit;
    project->pi_RangeInfo = range;
    SetMappingRect(mapping, kept.vm_X0, kept.vm_Y0, kept.vm_Width, kept.vm_Height);
  }
  if (project->pi_Kind == kProjektWave) {
    // Without an object the section isn't scaled, so the beat marks below get the same stretch as
    // the wave.
    DrawWaveAtBestResolution(dc, project, track, mapping, nullptr, GetPreviewColours().wave, options);
  }
  if (beats != nullptr) beats->DrawBeatMarks(dc, project, mapping, firstLane);
  RememberDrawnSection(mapping);
  return 1;
}

int DrawProjectPreview(ProjektInfo* project, CWnd* dialog, CWnd* control, WaveDrawOptions* options) {
  CDialog* d = dynamic_cast<CDialog*>(dialog);
  if (d == nullptr || project == nullptr || d->GetSafeHwnd() == nullptr) return 0;
  CWnd* place = control != nullptr ? control : d->GetDlgItem(kPreviewControl);
  if (place == nullptr || place->GetSafeHwnd() == nullptr) return 0;
  // Without tracks there is no lane height to divide into.
  if (project->pi_Mode <= 0) return 0;
  RECT r{};
  place->GetWindowRect(&r);
  // The drawing goes through the dialog's own DC, so the control's place is needed in client
  // coordinates.
  d->ScreenToClient(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Keeps w - 2 and h - 2 above zero; the first is a divisor below.
  if (w <= 2 || h <= 2) return 0;
  HDC dialogDc = ::GetDC(d->GetSafeHwnd());
  if (dialogDc == nullptr) return 0;
  const int bitmapHeight = h + 16 + (project->pi_Mode == 2 ? 3 : 0);
  int drawn = 0;
  {
    MemorySurface surface(dialogDc, w + 2, bitmapHeight);
    if (HDC mem = surface.Get()) {
      // Height of one lane: a control 102 high with two tracks gives 100 / 2 + 2 = 52, and the
      // lanes start 56 rows apart in the bitmap.
      const int e = (h - 2) / project->pi_Mode + 2;
      const int first = std::max(project->pi_VisibleStartChannels[0], 0);
      const int end = std::min(project->pi_VisibleEndChannels[0], project->pi_Mode);
      ViewMapping& position = project->pi_PositionSectionBars[0];
      SetMappingRect(&position, r.left + 1, r.bottom + 10, w - 2 < 14 ? 10 : w - 4, 10);
      SetMappingRect(&project->pi_ValueSectionBars[0], 0, 0, 0, 0);
      for (int i = first; i < end; ++i) {
        SampleInfo* track = GetTrack(project, i);
        if (track == nullptr) break;
        ViewMapping* m = &track->si_Views[0];
        SetMappingRect(m, 1, i * (e + 4) + kPreviewRulerHeight, w - 2, e);
        if (options != nullptr) {
          options->perPixel = 1;
          options->samplesPerPixel = static_cast<double>(m->vm_Last - m->vm_First) / (w - 2);
        }
        DrawPreviewLane(mem, project, track, m, i == first, options);
        // Once drawn, the mapping is turned from bitmap to dialog coordinates, and that is what it
        // holds when the function returns.
        SetMappingRect(m, r.left, r.top + i * (e + 5), w, e);
      }
      ::BitBlt(dialogDc, r.left, r.top - kPreviewRulerHeight, w + 1, bitmapHeight, mem, 0, 0, SRCCOPY);
      drawn = 1;
    }
  }
  ::ReleaseDC(d->GetSafeHwnd(), dialogDc);
  return drawn;
}

}  // namespace rx
