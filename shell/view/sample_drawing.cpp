#include "shell/view/sample_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/edit_notify.h"
#include "engine/project/overview.h"
#include "engine/project/viewmap.h"
#include "engine/services/import_waveundo.h"
#include "engine/storage/cursor.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"
#include "shell/services/view_options.h"
#include "shell/services/wave_undo.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/section.h"
#include "shell/view/view_draw.h"

namespace rx {
namespace {

constexpr uint32_t kPiReadOnly = 0x30;

// The samples the stroke may change, as they were: frames [first, end) of
// the drawn sample, every channel, in their stored scale. It grows when
// the stroke leaves it (the section scrolled under a held button).
struct DrawBackup {
  ProjektInfo* project = nullptr;
  SampleInfo* sample = nullptr;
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

// Writes the stroke from (from, fromValue) to (to, toValue). False when the
// samples under it could not be read or written.
bool WriteSegment(ProjektInfo* project, int64_t from, int32_t fromValue, int64_t to, int32_t toValue) {
  MouseDragState& d = GetMouseDragState();
  DrawBackup& b = Backup();
  SampleInfo* s = b.sample;
  const int ch = Channels(s);
  const bool volume = VolumeMode(project);
  const int64_t lo = std::min(from, to), hi = std::max(from, to);
  const int32_t loValue = from <= to ? fromValue : toValue;
  const int64_t first = lo * ch;
  const int64_t last = volume ? hi * ch - 1 : std::min(hi * ch + ch - 1, s->si_Size - 1);
  if (last < first) return true;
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
  (void)BuildPeakSample(s, first, last - first + 1, 0, nullptr, 0);
  b.lowest = std::min(b.lowest, lo);
  b.highest = std::max(b.highest, hi);
  (void)RefreshProjectWindow(project, 1);
  return written;
}

// A stroke that could not go on ends here, with the step the press took.
void StopDrawing(ProjektInfo* project) {
  EndSampleDrawing(project);
  ShowMessageText(kDrawingStoppedText, MB_ICONERROR);
}

}  // namespace

int BeginSampleDrawing(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& d = GetMouseDragState();
  if (project == nullptr) return 0;
  int track = -1, pane = 0;
  const ViewMapping* m = FindPaneMappingAt(project, x, y, &pane, &track);
  if (m == nullptr || m->vm_Width <= 0) return 0;
  // Far out, a stroke would hit many samples a pixel: the press zooms in.
  const int64_t length = m->vm_Last - m->vm_First;
  if (length > int64_t{kDrawSamplesPerPixel} * m->vm_Width) {
    ViewMapping* master = GetMasterMapping(project, pane);
    if (master == nullptr) return 0;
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
    (void)RefreshProjectWindow(project, 1);
    return 1;
  }
  SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples);
  for (int i = 0; s != nullptr && i < track; ++i) s = ListNextAs(s);
  if (s == nullptr) return 0;
  d.md_DrawMapping = m;
  d.md_DrawTrack = track;
  d.md_DrawChannel = 0;
  if ((project->pi_Flags & kPiReadOnly) != 0) {
    (void)ShowMessageId(kMsgReadOnlyProject, MB_ICONINFORMATION);
    return 0;
  }
  // The two channels of a stereo sample lie in the lane's halves only when
  // the window shows them apart; shown together, a stroke draws both.
  if (Channels(s) == 2 && (ProjectViewOptions(project) & kViewOptStereoSplit) != 0) d.md_DrawChannel = y >= m->vm_Y0 + m->vm_Height / 2 ? 2 : 1;
  DrawBackup& b = Backup();
  b = DrawBackup{};
  b.project = project;
  b.sample = s;
  b.first = b.end = std::clamp<int64_t>(m->vm_First, 0, project->pi_Length);
  if (!CoverInBackup(m->vm_First, m->vm_Last)) {
    b = DrawBackup{};
    return 0;
  }
  const int64_t pos = PositionAt(project, m, x);
  const int32_t value = ValueAt(m, y, d.md_DrawChannel);
  const int fn = VolumeMode(project) ? kUndoFunctionDrawVolume : kUndoFunctionDrawWave;
  b.undo = CreateUndoProjektForRange(project, b.first, b.end, b.first, b.end, 6, fn, 0);
  b.undoTaken = b.undo != nullptr;
  b.undoFirst = b.first;
  b.undoEnd = b.end;
  b.undoFunction = fn;
  b.lowest = b.highest = pos;
  d.md_DrawActive = 1;
  d.md_DrawLastPos = pos;
  d.md_DrawLastValue = value;
  ++project->pi_Modified;
  if (!VolumeMode(project) && !WriteSegment(project, pos, value, pos, value)) {
    StopDrawing(project);
    return 0;
  }
  return 1;
}

void DrawSamples(ProjektInfo* project, int32_t x, int32_t y) {
  MouseDragState& d = GetMouseDragState();
  if (project == nullptr || d.md_DrawActive == 0 || Backup().project != project) return;
  const ViewMapping* m = FindPaneMappingAt(project, x, y, nullptr, nullptr);
  if (m != d.md_DrawMapping) return;
  const int64_t pos = PositionAt(project, m, x);
  const int32_t value = ValueAt(m, y, d.md_DrawChannel);
  bool ok = true;
  if (pos == d.md_DrawLastPos) {
    if (!VolumeMode(project)) ok = WriteSegment(project, pos, value, pos, value);
  } else {
    ok = WriteSegment(project, d.md_DrawLastPos, d.md_DrawLastValue, pos, value);
  }
  d.md_DrawLastPos = pos;
  d.md_DrawLastValue = value;
  if (!ok) StopDrawing(project);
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

void EndSampleDrawing(ProjektInfo* project) {
  MouseDragState& d = GetMouseDragState();
  DrawBackup& b = Backup();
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
