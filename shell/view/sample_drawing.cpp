#include "shell/view/sample_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/range_commands.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/waveview.h"
#include "engine/project/overview.h"
#include "engine/project/viewmap.h"
#include "engine/services/import_waveundo.h"
#include "engine/storage/cursor.h"
#include "platform/ui/win/winapi.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "shell/services/track_cursor.h"
#include "shell/services/view_options.h"
#include "engine/edit/wave_edit_access.h"
#include "engine/edit/wave_undo.h"
#include "shell/view/caption_status.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

constexpr uint32_t kPiReadOnly = 0x30;
// Around the section of the press: what a wave view renders to draw in.
constexpr int64_t kRenderMargin = 8000;

// The samples the stroke may change, as they were: frames [first, end) of
// the drawn sample, every channel, in their stored scale. It grows when
// the stroke leaves it (the section scrolled under a held button).
struct DrawBackup {
  ProjektInfo* project = nullptr;  // whose samples are drawn (a wave view's render)
  ProjektInfo* window = nullptr;   // the project of the window drawn in
  SampleInfo* sample = nullptr;
  bool volume = false;
  int64_t first = 0, end = 0;
  std::vector<float> values;
  int64_t lowest = 0, highest = 0;  // the frames drawn
  bool undoTaken = false;
  ProjektInfo* undo = nullptr;          // the history's step, taken at the press
  int64_t undoFirst = 0, undoEnd = 0;   // the frames it keeps
  int undoFunction = 0;
};

DrawBackup& Backup() {
  static DrawBackup b;
  return b;
}

// A wave view's stroke is one edit of the arrangement: the render that
// replaces the section's objects and the samples drawn into it are kept
// or taken back together.
std::unique_ptr<ArrangementEditStep>& ViewStep() {
  static std::unique_ptr<ArrangementEditStep> step;
  return step;
}

int Channels(const SampleInfo* s) { return std::max(s->si_Channels, 1); }

// Empty when a block could not be read: its silence is not what the
// sample holds, and kept in the backup it would later replace the audio.
std::vector<float> ReadValues(SampleInfo* s, int64_t index, int64_t count) {
  std::vector<float> out;
  if (count <= 0) return out;
  VPointer* vp = CreateVPointerAuto(s, index, 0, __FILE__, __LINE__, 1);
  if (vp == nullptr) return out;
  out.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out.push_back(ReadVPointerSample(vp));
  if (CursorReadSilence(vp)) out.clear();
  FreeVPointer(vp, __FILE__, __LINE__);
  return out;
}

// False when the cursor had to stop (a block that could not be read).
bool WriteValues(SampleInfo* s, int64_t index, const std::vector<float>& values) {
  if (values.empty()) return true;
  VPointer* vp = CreateVPointerAuto(s, index, kCursorWrite, __FILE__, __LINE__, 1);
  if (vp == nullptr) return false;
  for (float v : values) WriteVPointerSample(vp, v);
  const bool ok = !CursorStopped(vp);
  FreeVPointer(vp, __FILE__, __LINE__);
  return ok;
}

constexpr const char* kDrawingStoppedText =
    "The drawing stopped: a part of the file could not be read or written. What was drawn before that stays "
    "and can be undone.";

// Keeps frames [first, end) before the stroke writes into them.
bool CoverInBackup(int64_t first, int64_t end) {
  DrawBackup& b = Backup();
  const int ch = Channels(b.sample);
  first = std::max<int64_t>(first, 0);
  end = std::min(end, b.project->pi_Length);
  if (first < b.first) {
    std::vector<float> head = ReadValues(b.sample, first * ch, (b.first - first) * ch);
    if (static_cast<int64_t>(head.size()) != (b.first - first) * ch) return false;
    b.values.insert(b.values.begin(), head.begin(), head.end());
    b.first = first;
  }
  if (end > b.end) {
    std::vector<float> tail = ReadValues(b.sample, b.end * ch, (end - b.end) * ch);
    if (static_cast<int64_t>(tail.size()) != (end - b.end) * ch) return false;
    b.values.insert(b.values.end(), tail.begin(), tail.end());
    b.end = end;
  }
  return true;
}

// A drawn value in the sample's stored scale. The lanes show every sample
// width on the 16-bit scale, so the pen writes what lies under it: an
// 8-bit sample a 256th of the value, a float one a 32768th (1.0 full scale).
float Stored(const SampleInfo* s, int32_t value) {
  // Rounded to the nearest 8-bit step: the writer keeps whole values only,
  // and cutting towards zero would lift the lowest row a step or two.
  if (s->si_Width == 1) return std::clamp(std::round(static_cast<float>(value) * (1.0f / 256.0f)), -128.0f, 127.0f);
  if (s->si_Width == 4) return static_cast<float>(value) * (1.0f / 32768.0f);
  return static_cast<float>(value);
}

// The value under y: from the channel's half of the lane when the lane
// shows the two channels apart.
int32_t ValueAt(const ViewMapping* m, int32_t y, int channel) {
  if (channel == 0) return static_cast<int32_t>(PixelYToValue(m, y));
  const int half = std::max(m->vm_Height / 2, 1);
  const int top = m->vm_Y0 + (channel == 2 ? half : 0);
  const double v = m->vm_ValueTop - static_cast<double>(y - top) * (m->vm_ValueTop - m->vm_ValueBottom) / half;
  return static_cast<int32_t>(std::clamp<double>(v, m->vm_ValueBottom, m->vm_ValueTop));
}

int64_t PositionAt(const ProjektInfo* p, const ViewMapping* m, int32_t x) {
  return std::clamp<int64_t>(PixelToPosition(m, x), 0, std::max<int64_t>(p->pi_Length - 1, 0));
}

bool VolumeMode(const ProjektInfo* p) { return (GetMouseMode(p) & kModeWaveVolume) != 0; }

bool IsWaveView(const ProjektInfo* p) { return p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) != 0; }

// A position under the pointer in the frames of the drawn sample, -1 where
// a wave view's render does not reach.
int64_t DrawnFrame(ProjektInfo* window, int64_t position) {
  return IsWaveView(window) ? MapToRenderedWave(window, position) : position;
}

// Far out, a stroke would hit many samples a pixel: the press zooms in to
// 8 a pixel around the pointer instead. True when it zoomed.
bool ZoomForDrawing(ProjektInfo* project, const ViewMapping* m, int pane, int32_t x) {
  const int64_t length = m->vm_Last - m->vm_First;
  if (length <= int64_t{kDrawSamplesPerPixel} * m->vm_Width) return false;
  ViewMapping* master = GetMasterMapping(project, pane);
  if (master == nullptr) return true;
  const double f = static_cast<double>(x - m->vm_X0) / m->vm_Width;
  const auto p = static_cast<int64_t>(m->vm_First + length * f);
  const int64_t width = int64_t{kDrawSamplesPerPixel} * m->vm_Width;
  int64_t start = static_cast<int64_t>(p - width * f), end = start + width;
  if (end <= start) {
    --start;
    ++end;
  }
  if (start < 0) {
    end -= start;
    start = 0;
  }
  end = std::min(end, project->pi_Length);
  master->vm_First = start;
  master->vm_Last = end;
  ApplyPaneSection(project, pane, 0, 0);
  // Only the lanes now showing another section, with their bars and the
  // rulers: the rest of the window is as it was.
  (void)RedrawChangedTrackPanes(project, true);
  return true;
}

// The two channels of a stereo sample lie in the lane's halves only when
// the window shows them apart; shown together, a stroke draws both.
int ChannelUnder(ProjektInfo* window, const SampleInfo* s, const ViewMapping* m, int32_t y) {
  if (Channels(s) != 2 || (ProjectViewOptions(window) & kViewOptStereoSplit) == 0) return 0;
  return y >= m->vm_Y0 + m->vm_Height / 2 ? 2 : 1;
}

// Writes the stroke from (from, fromValue) to (to, toValue). False when the
// samples under it could not be read or written.
bool WriteSegment(int64_t from, int32_t fromValue, int64_t to, int32_t toValue) {
  MouseDragState& d = GetMouseDragState();
  DrawBackup& b = Backup();
  SampleInfo* s = b.sample;
  const int ch = Channels(s);
  const bool volume = b.volume;
  const int64_t lo = std::min(from, to), hi = std::max(from, to);
  const int32_t loValue = from <= to ? fromValue : toValue;
  const int64_t first = lo * ch;
  const int64_t last = volume ? hi * ch - 1 : std::min(hi * ch + ch - 1, s->si_Size - 1);
  if (last < first) return true;
  if (lo < 0) return true;  // outside a wave view's render: nothing to draw
  if (!CoverInBackup(lo, hi + 1)) return false;
  const double slope = from == to ? 0.0 : static_cast<double>(toValue - fromValue) / static_cast<double>((to - from) * ch);
  std::vector<float> values = ReadValues(s, first, last - first + 1);
  if (static_cast<int64_t>(values.size()) != last - first + 1) return false;
  const ViewMapping* m = d.md_DrawMapping;
  const double span = static_cast<double>(m->vm_ValueTop) - m->vm_ValueBottom;
  for (int64_t i = 0; i < static_cast<int64_t>(values.size()); ++i) {
    const int64_t index = first + i;
    if (d.md_DrawChannel != 0 && static_cast<int>(index % 2) != d.md_DrawChannel - 1) continue;
    const int32_t value = static_cast<int32_t>(static_cast<double>(i) * slope) + loValue;
    float& v = values[static_cast<size_t>(i)];
    if (!volume) {
      v = Stored(s, value);
    } else {
      const double gain = span > 0 ? (value - m->vm_ValueBottom) * 2.0 / span : 1.0;
      if (s->si_Width == 4) {
        v = static_cast<float>(v * gain);
      } else {
        const double g = std::trunc(v * gain);
        v = static_cast<float>(std::clamp<double>(g, s->si_MinValue, s->si_MaxValue));
      }
    }
  }
  const bool written = WriteValues(s, first, values);
  // A wave view's render gets its overview once, at the stroke's end.
  if (b.window == b.project) (void)BuildPeakSample(s, first, last - first + 1, 0, nullptr, 0);
  b.lowest = std::min(b.lowest, lo);
  b.highest = std::max(b.highest, hi);
  return written;
}

// The pen's lane again around the positions from `a` to `b` of the
// window, a pixel's worth of samples either side: a stroke repaints what
// it drew, not the whole window at every move.
void RepaintAroundStroke(ProjektInfo* window, int64_t a, int64_t b) {
  const MouseDragState& d = GetMouseDragState();
  const ViewMapping* m = d.md_DrawMapping;
  // The lane's sample: a track of the wave view, or a wave's channel.
  SampleInfo* track = ListFirstAs<SampleInfo>(&window->pi_Samples);
  for (int i = 0; track != nullptr && i < d.md_DrawTrack; ++i) track = ListNextAs(track);
  if (m == nullptr || track == nullptr || d.md_DrawTrack < 0) return;
  const int64_t s = std::max<int64_t>(PixelsToLength(m, 1), 1);
  const int64_t from = std::max<int64_t>(std::min(a, b) - s, 0);
  const int64_t to = std::min<int64_t>(std::max(a, b) + s, window->pi_Length);
  (void)RedrawObjectsInRange(window, track, m, from, to);
}

// A stroke that could not go on ends here, with the step the press took.
void StopDrawing(ProjektInfo* project) {
  EndSampleDrawing(project);
  ShowMessageText(kDrawingStoppedText, MB_ICONERROR);
}

// The first point of a stroke, once the drawn sample is known: the backup
// of the section, the step of a wave project's history, the first sample.
int StartStroke(ProjektInfo* window, ProjektInfo* drawn, SampleInfo* s, const ViewMapping* m, int32_t x, int32_t y) {
  MouseDragState& d = GetMouseDragState();
  DrawBackup& b = Backup();
  b = DrawBackup{};
  b.project = drawn;
  b.window = window;
  b.sample = s;
  b.volume = VolumeMode(window);
  // The section of the press in the drawn sample's frames (a wave view's
  // render begins before it, so both ends map).
  const int64_t first = std::max<int64_t>(DrawnFrame(window, std::max<int64_t>(m->vm_First, 0)), 0);
  const int64_t last = DrawnFrame(window, std::clamp<int64_t>(m->vm_Last, 0, std::max<int64_t>(window->pi_Length - 1, 0)));
  b.first = b.end = std::clamp<int64_t>(first, 0, drawn->pi_Length);
  if (!CoverInBackup(first, last < 0 ? drawn->pi_Length : last + 1)) {
    b = DrawBackup{};
    return 0;
  }
  const int64_t pos = PositionAt(window, m, x);
  const int64_t frame = DrawnFrame(window, pos);
  const int32_t value = ValueAt(m, y, d.md_DrawChannel);
  const int fn = b.volume ? kUndoFunctionDrawVolume : kUndoFunctionDrawWave;
  if (window == drawn) {
    b.undo = CreateUndoProjektForRange(drawn, b.first, b.end, b.first, b.end, 6, fn, 0);
    b.undoTaken = b.undo != nullptr;
  }
  b.undoFirst = b.first;
  b.undoEnd = b.end;
  b.undoFunction = fn;
  b.lowest = b.highest = std::max<int64_t>(frame, 0);
  d.md_DrawActive = 1;
  d.md_DrawLastPos = pos;
  d.md_DrawLastValue = value;
  ++window->pi_Modified;
  if (!b.volume && !WriteSegment(frame, value, frame, value)) {
    StopDrawing(window);
    return 0;
  }
  RepaintAroundStroke(window, pos, pos);
  ShowDrawPositionStatus(window, pos, value);
  return 1;
}

// The segment from the previous point to the pointer. In a wave view both
// ends must lie in the render; a point beyond it draws nothing.
void ContinueStroke(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& d = GetMouseDragState();
  if (project == nullptr || d.md_DrawActive == 0 || Backup().window != project) return;
  const ViewMapping* m = FindPaneMappingAt(project, x, y, nullptr, nullptr);
  if (m == nullptr) return;
  const int64_t pos = PositionAt(project, m, x);
  const int32_t value = ValueAt(m, y, d.md_DrawChannel);
  ShowDrawPositionStatus(project, pos, value);
  if (m != d.md_DrawMapping) return;  // off the lane: only the status line follows
  const int64_t frame = DrawnFrame(project, pos), lastFrame = DrawnFrame(project, d.md_DrawLastPos);
  bool ok = true;
  if (frame >= 0 && lastFrame >= 0) {
    if (pos == d.md_DrawLastPos) {
      if (!Backup().volume) ok = WriteSegment(frame, value, frame, value);
    } else {
      ok = WriteSegment(lastFrame, d.md_DrawLastValue, frame, value);
    }
    RepaintAroundStroke(project, d.md_DrawLastPos, pos);
  }
  d.md_DrawLastPos = pos;
  d.md_DrawLastValue = value;
  if (!ok) StopDrawing(project);
}

// The arrangement keeps the stroke in its history; otherwise the user is
// asked at its end.
bool HistoryKeepsViewStroke(const ProjektInfo* view) {
  return GetProjectSettings().undoVirtual && (view->pi_Flags & kPiNoUndo) == 0;
}

}  // namespace

void ShowDrawPositionStatus(ProjektInfo* project, int64_t position, int32_t value) {
  if (project == nullptr) return;
  SetStatusText(EnvelopePointStatusText(project, position, static_cast<float>(value), 0).c_str(), 0);
}

int64_t MapToRenderedWave(ProjektInfo* view, int64_t position) {
  (void)view;
  const PlayListEntry* o = GetMouseDragState().md_RenderedObject;
  if (o == nullptr || position < o->ple_StartZeit || position >= o->ple_EndZeit) return -1;
  return position - o->ple_StartZeit + o->ple_SourceOffset;
}

int BeginSampleDrawingInVipView(ProjektInfo* view, int32_t x, int32_t y) {
  MouseDragState& d = GetMouseDragState();
  if (view == nullptr) return 0;
  int track = -1, pane = 0;
  const ViewMapping* m = FindPaneMappingAt(view, x, y, &pane, &track);
  if (m == nullptr || m->vm_Width <= 0) return 0;
  if (ZoomForDrawing(view, m, pane, x)) return 1;
  d.md_DrawMapping = m;
  d.md_DrawTrack = track;
  d.md_DrawChannel = 0;
  std::unique_ptr<ArrangementEditStep>& step = ViewStep();
  step = std::make_unique<ArrangementEditStep>();
  if (!step->Begin(view)) {
    step.reset();
    return 0;
  }
  // Every stroke gets a render of its own: one drawn into an earlier
  // stroke's render would change what Undo brings back of that stroke.
  const int64_t from = std::max<int64_t>(m->vm_First - kRenderMargin, 0);
  const int64_t to = std::min(m->vm_Last + kRenderMargin, view->pi_Length);
  periphery::RenderedRange r;
  constexpr uint32_t kind = periphery::kRenderWriteProtected | periphery::kRenderMarkObject | periphery::kRenderAlways;
  if (!periphery::RenderRangeToNewWave(view, kind, &r, from, to) || r.source == nullptr || r.object == nullptr) {
    step->Fail(nullptr);
    step.reset();
    return 0;
  }
  SampleInfo* s = ListFirstAs<SampleInfo>(&r.source->pi_Samples);
  if ((r.source->pi_Flags & kPiReadOnly) != 0 || s == nullptr) {
    step->Fail(nullptr);
    step.reset();
    ShowReadOnlyProjectMessage();
    return 0;
  }
  d.md_RenderedWave = r.source;
  d.md_RenderedObject = r.object;
  d.md_DrawChannel = ChannelUnder(view, s, m, y);
  if (MapToRenderedWave(view, PositionAt(view, m, x)) < 0 || StartStroke(view, r.source, s, m, x, y) == 0) {
    if (d.md_DrawActive == 0 && step != nullptr) {
      step->Fail(nullptr);
      step.reset();
    }
    d.md_RenderedWave = nullptr;
    d.md_RenderedObject = nullptr;
    return 0;
  }
  return 1;
}

int BeginSampleDrawing(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& d = GetMouseDragState();
  if (project == nullptr) return 0;
  if (IsWaveView(project)) return BeginSampleDrawingInVipView(project, x, y);
  int track = -1, pane = 0;
  const ViewMapping* m = FindPaneMappingAt(project, x, y, &pane, &track);
  if (m == nullptr || m->vm_Width <= 0) return 0;
  if (ZoomForDrawing(project, m, pane, x)) return 1;
  SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int i = 0; s != nullptr && i < track; ++i) s = ListNextAs(s);
  if (s == nullptr) return 0;
  d.md_DrawMapping = m;
  d.md_DrawTrack = track;
  d.md_DrawChannel = 0;
  if ((project->pi_Flags & kPiReadOnly) != 0) {
    // Opened read-only from files the user may write: the pen opens them
    // for writing and draws. A file the disk protects keeps the project
    // read-only, and nothing is drawn.
    if ((project->pi_Flags2 & kPi2OpenedReadOnly) == 0 || !ReopenProjektFiles(project, kReopenForWriting, 0)) {
      ShowReadOnlyProjectMessage();
      return 0;
    }
    project->pi_Flags &= ~kPiReadOnly;
  }
  d.md_DrawChannel = ChannelUnder(project, s, m, y);
  return StartStroke(project, project, s, m, x, y);
}

void DrawSamplesInVipView(ProjektInfo* view, int32_t x, int32_t y) {
  if (view != nullptr && GetMouseDragState().md_RenderedWave != nullptr) ContinueStroke(view, x, y);
}

void DrawSamples(ProjektInfo* project, int32_t x, int32_t y) {
  if (project != nullptr && IsWaveView(project)) {
    DrawSamplesInVipView(project, x, y);
    return;
  }
  ContinueStroke(project, x, y);
}

// The history's step kept the section of the press; a stroke the
// auto-scroll carried beyond it is taken again over all it may have
// touched, so that Undo brings every sample back: the old samples go back
// for the new step to copy, then the stroke is written once more.
void WidenUndoStep(ProjektInfo* p) {
  DrawBackup& b = Backup();
  if (!b.undoTaken || (b.first >= b.undoFirst && b.end <= b.undoEnd)) return;
  const int ch = Channels(b.sample);
  const std::vector<float> drawn = ReadValues(b.sample, b.first * ch, (b.end - b.first) * ch);
  if (drawn.size() != b.values.size()) return;
  WriteValues(b.sample, b.first * ch, b.values);
  ForgetRangeUndoStep(p, b.undo);
  b.undo = CreateUndoProjektForRange(p, b.first, b.end, b.first, b.end, 6, b.undoFunction, 0);
  b.undoTaken = b.undo != nullptr;
  WriteValues(b.sample, b.first * ch, drawn);
}

void EndSampleDrawingInVipView(ProjektInfo* view) {
  MouseDragState& d = GetMouseDragState();
  DrawBackup& b = Backup();
  std::unique_ptr<ArrangementEditStep> step = std::move(ViewStep());
  ProjektInfo* rendered = d.md_RenderedWave;
  d.md_RenderedWave = nullptr;
  d.md_RenderedObject = nullptr;
  if (d.md_DrawActive == 0) return;
  d.md_DrawActive = 0;
  if (rendered != nullptr && b.sample != nullptr) BuildAllPeaks(rendered, b.lowest, b.highest - b.lowest + 1);
  bool keep = true;
  if (!HistoryKeepsViewStroke(view)) {
    const HWND window = GetProjectViewWindow(view);
    if (window != nullptr && ::GetCapture() == window) ::ReleaseCapture();
    keep = TwoReqId(kTextDrawingFinished, kTextTakeOver, kTextUndo, nullptr, 0) == 1;
  }
  (void)FlushAllProjektPagesWrap(nullptr);
  if (step != nullptr) {
    // "Undo" puts the objects back as they were: the whole stroke goes,
    // wherever the section scrolled under the button.
    if (keep) {
      view->pi_ChangeCount += 1;
      (void)step->Commit({kTextDrawCurves, "Draw curves"});
    } else {
      (void)step->Fail(nullptr);
    }
  }
  (void)RefreshProjectWindow(view, 1);
  b = DrawBackup{};
}

void EndSampleDrawing(ProjektInfo* project) {
  MouseDragState& d = GetMouseDragState();
  DrawBackup& b = Backup();
  if (ViewStep() != nullptr || d.md_RenderedWave != nullptr) {
    EndSampleDrawingInVipView(b.window != nullptr ? b.window : project);
    return;
  }
  if (d.md_DrawActive == 0) return;
  d.md_DrawActive = 0;
  ProjektInfo* p = b.project != nullptr ? b.project : project;
  if (p != nullptr && b.sample != nullptr) WidenUndoStep(p);
  // Without a step in the history the user decides; Undo writes back all
  // that the stroke may have touched, also beyond the section of the press.
  if (!b.undoTaken && p != nullptr && b.sample != nullptr) {
    // Only our own window's hold: after a capture loss the mouse belongs
    // to another window, which keeps it.
    const HWND view = GetProjectViewWindow(p);
    if (view != nullptr && ::GetCapture() == view) ::ReleaseCapture();
    if (TwoReqId(kTextDrawingFinished, kTextTakeOver, kTextUndo, nullptr, 0) != 1) {
      const int ch = Channels(b.sample);
      WriteValues(b.sample, b.first * ch, b.values);
      BuildAllPeaks(p, b.first, b.end - b.first);
    }
  }
  if (p != nullptr) {
    (void)FlushAllProjektPagesWrap(nullptr);
    (void)RefreshProjectWindow(p, 1);
  }
  b = DrawBackup{};
}

}  // namespace rx
