#include "shell/view/lane_drawing.h"

#include "shell/view/view_skin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/project/overview.h"
#include "engine/project/viewmap.h"
#include "engine/storage/cursor.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "engine/services/strings.h"
#include "shell/objecteditor/fade_factors.h"
#include "shell/services/project_view.h"
#include "shell/services/storage_colourwave.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/track_header_values.h"
#include "shell/view/view_draw.h"
#include "engine/playback/object_positions.h"

namespace rx {

ViewColours& GetViewColours() {
  static ViewColours colours;
  const ColourSet& set = Settings().Colours;
  colours.sampleForeground = set.ForeGround;
  colours.sampleBackground = set.BackGround;
  colours.windowBackground = set.Window;
  colours.laneTop = set.VipBackground;
  colours.laneBottom = set.VipBackground2;
  return colours;
}

int LaneDataLevel(const SampleInfo* sample, int64_t frames, int32_t width) {
  if (sample == nullptr || width <= 0) return 0;
  const int64_t limit = static_cast<int64_t>(width) * kOverviewBlock;
  if (frames <= limit || sample->si_Peak == nullptr || sample->si_Peak->si_Size <= 0) return 0;
  const SampleInfo* peak = sample->si_Peak;
  if (frames / kOverviewBlock > limit && peak->si_Peak != nullptr && peak->si_Peak->si_Size > 0) return 2;
  return 1;
}

namespace {

// Reads one channel of an interleaved sample frame by frame from one cursor
// that only moves forward.
class ChannelReader {
 public:
  ChannelReader(SampleInfo* s, int channel, int64_t frame)
      : channels_(std::max(s->si_Channels, 1)), channel_(std::min(channel, channels_ - 1)),
        frames_(s->si_Size / channels_) {
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(frames_ - 1, 0));
    vp_ = CreateVPointer(s, frame * channels_ + channel_, 0, s->si_Width, __FILE__, __LINE__, 1);
    at_ = frame;
  }
  ~ChannelReader() {
    if (vp_ != nullptr) FreeVPointer(vp_, __FILE__, __LINE__);
  }
  ChannelReader(const ChannelReader&) = delete;
  ChannelReader& operator=(const ChannelReader&) = delete;
  [[nodiscard]] bool ok() const { return vp_ != nullptr; }
  [[nodiscard]] int64_t frames() const { return frames_; }
  // Min and max over frames [from, to) (from >= the current frame), on a
  // 16-bit scale.
  void Scan(int64_t from, int64_t to, float* lo, float* hi) {
    to = std::min(to, frames_);
    Skip(from);
    *lo = *hi = 0;
    if (at_ >= to) return;
    const int32_t w = vp_->vp_Width;
    // The first value starts the running pair; the scanners widen it.
    float mn = ReadVPointerSample(vp_);
    for (int c = 1; c < channels_; ++c) SkipVPointerSample(vp_);
    float mx = mn;
    const int64_t rest = (to - at_ - 1) * channels_;
    if (rest > 0 && vp_->vp_Current != nullptr) {
      if (w == 1) {
        ScanPeaks8(vp_, rest, true, &mn, &mx);
      } else if (w == 2) {
        ScanPeaks16(vp_, rest, true, &mn, &mx);
      } else {
        ScanPeaksFloat(vp_, rest, true, &mn, &mx);
      }
    }
    at_ = to;
    const float scale = w == 1 ? 256.0f : w == 2 ? 1.0f : 32768.0f;
    *lo = mn * scale;
    *hi = mx * scale;
  }

 private:
  void Skip(int64_t frame) {
    if (frame > at_) {
      if (frame - at_ > 4096) {
        (void)MovePointer(vp_, frame * channels_ + channel_);
      } else {
        for (; at_ < frame; ++at_) {
          for (int c = 0; c < channels_; ++c) SkipVPointerSample(vp_);
        }
      }
      at_ = frame;
    }
  }
  int channels_;
  int channel_;
  int64_t frames_;
  VPointer* vp_ = nullptr;
  int64_t at_ = 0;
};

// Values of width W (1, 2 or 4 bytes) from the cursor: whole frames inside
// the mapped page straight from its memory, the cursor stepping on only
// where a page ends.
template <int32_t W>
void ScanPeaksOf(VPointer* vp, int64_t count, bool oneChannel, float* min, float* max) {
  if (vp == nullptr || min == nullptr || max == nullptr || count <= 0) return;
  const int channels = vp->vp_Sample != nullptr ? std::max(vp->vp_Sample->si_Channels, 1) : 1;
  int64_t frames = (count + channels - 1) / channels;
  const int used = oneChannel ? 1 : channels;
  float mn = *min, mx = *max;
  const auto take = [&](float v) {
    if (v < mn) {
      mn = v;
    } else if (v > mx) {
      mx = v;
    }
  };
  const int64_t frameBytes = static_cast<int64_t>(W) * channels;
  while (frames > 0) {
    const int64_t inPage = vp->vp_Current != nullptr ? (vp->vp_PageEnd - vp->vp_Current) / frameBytes : 0;
    const int64_t n = std::min(frames, inPage - 1);
    if (n > 0) {
      const uint8_t* q = vp->vp_Current;
      for (int64_t k = 0; k < n; ++k, q += frameBytes) {
        for (int c = 0; c < used; ++c) take(cursor_detail::LoadNative(q + c * W, W));
      }
      vp->vp_Current += n * frameBytes;
      frames -= n;
      continue;
    }
    for (int c = 0; c < channels; ++c) {
      if (c < used) {
        take(ReadVPointerSample(vp));
      } else {
        SkipVPointerSample(vp);
      }
    }
    --frames;
    if (vp->vp_Current == nullptr) break;
  }
  *min = mn;
  *max = mx;
}

}  // namespace

void ScanPeaks8(VPointer* cursor, int64_t count, bool oneChannel, float* min, float* max) {
  ScanPeaksOf<1>(cursor, count, oneChannel, min, max);
}
void ScanPeaks16(VPointer* cursor, int64_t count, bool oneChannel, float* min, float* max) {
  ScanPeaksOf<2>(cursor, count, oneChannel, min, max);
}
void ScanPeaksFloat(VPointer* cursor, int64_t count, bool oneChannel, float* min, float* max) {
  ScanPeaksOf<4>(cursor, count, oneChannel, min, max);
}

namespace {

// The columns of one pass, kept until the pass ends and then written in
// one visit of the device's pixels: a fill call a column was most of a
// lane's cost. Each x keeps the last column put there; every later column
// at an x covers the earlier one whole (a gap over a bar), so the last one
// is all that shows, as if each had been filled in turn.
class ColumnBatch {
 public:
  // Columns at x in [left, right) only.
  ColumnBatch(int left, int right) : left_(left) {
    const auto n = static_cast<size_t>(std::max(right - left, 0));
    tops_.assign(n, 0);
    heights_.assign(n, 0);
    colours_.assign(n, 0);
  }
  // Rows [top, bottom] of column x in `colour`.
  void Put(int x, int top, int bottom, COLORREF colour) {
    const int k = x - left_;
    if (k < 0 || k >= static_cast<int>(tops_.size())) return;
    if (bottom < top) std::swap(top, bottom);
    tops_[k] = top;
    heights_[k] = static_cast<uint32_t>(bottom + 1 - top);
    colours_[k] = colour;
    used_ = true;
    minY_ = std::min(minY_, top);
    maxY_ = std::max(maxY_, bottom + 1);
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x + 1);
  }
  // Writes the columns; on a device whose pixels are not open to a visit
  // (a monochrome one) or with a palette colour, one fill a column.
  void Flush(HDC dc, const ProjektInfo* project) {
    if (!used_) return;
    used_ = false;
    // A transposed window's columns are rows of the device: one fill each.
    bool plain = !IsTransposed(project);
    rgb_.resize(colours_.size());
    for (size_t k = 0; k < colours_.size(); ++k) {
      const COLORREF c = colours_[k];
      if (heights_[k] != 0 && (c >> 24) != 0) plain = false;
      // 0x00BBGGRR to the device's 0x00RRGGBB.
      rgb_[k] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    if (!plain || !ui::gdi::VisitDeviceRuns(dc, minX_, minY_, maxX_ - minX_, maxY_ - minY_, &Visit, this)) {
      for (size_t k = 0; k < colours_.size(); ++k) {
        if (heights_[k] == 0) continue;
        const int x = left_ + static_cast<int>(k);
        FillRectWithColour(project, dc, x, tops_[k], x + 1, tops_[k] + static_cast<int>(heights_[k]), colours_[k]);
      }
    }
    std::fill(heights_.begin(), heights_.end(), 0u);
    minY_ = minX_ = INT_MAX;
    maxY_ = maxX_ = INT_MIN;
  }

 private:
  // One row: a pixel takes its column's colour where the column covers
  // the row (one unsigned compare, so that the loop runs without branches).
  static void Visit(void* context, int row, int column, uint32_t* pixels, int count) {
    auto* self = static_cast<ColumnBatch*>(context);
    const int y = self->minY_ + row;
    const size_t k0 = static_cast<size_t>(self->minX_ - self->left_ + column);
    const int* tops = self->tops_.data() + k0;
    const uint32_t* heights = self->heights_.data() + k0;
    const uint32_t* rgb = self->rgb_.data() + k0;
    for (int i = 0; i < count; ++i) {
      const bool inside = static_cast<uint32_t>(y - tops[i]) < heights[i];
      pixels[i] = inside ? (pixels[i] & 0xFF000000u) | rgb[i] : pixels[i];
    }
  }
  int left_;
  std::vector<int> tops_;
  std::vector<uint32_t> heights_;  // 0: nothing in the column
  std::vector<COLORREF> colours_;
  std::vector<uint32_t> rgb_;
  bool used_ = false;
  int minY_ = INT_MAX, maxY_ = INT_MIN, minX_ = INT_MAX, maxX_ = INT_MIN;
};

// The rows of a background, one colour a row, written in one visit as the
// columns are.
class RowBatch {
 public:
  RowBatch(int top, int bottom) : top_(top), rows_(static_cast<size_t>(std::max(bottom - top, 0))) {}
  void Put(int y, COLORREF colour) {
    const int k = y - top_;
    if (k >= 0 && k < static_cast<int>(rows_.size())) rows_[k] = colour;
  }
  void Flush(HDC dc, int left, int right, const ProjektInfo* project) {
    if (rows_.empty() || right <= left) return;
    bool plain = !IsTransposed(project);
    rgb_.resize(rows_.size());
    for (size_t k = 0; k < rows_.size(); ++k) {
      if ((rows_[k] >> 24) != 0) plain = false;
      rgb_[k] = ((rows_[k] & 0xFF) << 16) | (rows_[k] & 0xFF00) | ((rows_[k] >> 16) & 0xFF);
    }
    if (plain && ui::gdi::VisitDeviceRuns(dc, left, top_, right - left, static_cast<int>(rows_.size()), &Visit, this)) {
      return;
    }
    for (size_t k = 0; k < rows_.size(); ++k) {
      const int y = top_ + static_cast<int>(k);
      FillRectWithColour(project, dc, left, y, right, y + 1, rows_[k]);
    }
  }

 private:
  static void Visit(void* context, int row, int, uint32_t* pixels, int count) {
    const uint32_t c = static_cast<RowBatch*>(context)->rgb_[static_cast<size_t>(row)];
    for (int i = 0; i < count; ++i) pixels[i] = (pixels[i] & 0xFF000000u) | c;
  }
  int top_;
  std::vector<COLORREF> rows_;
  std::vector<uint32_t> rgb_;
};

// The waveform's outline: its segments are kept and drawn once the columns
// are in, so that the outline lies over the fill.
class OutlinePen {
 public:
  OutlinePen(HDC dc, COLORREF colour) : dc_(dc), colour_(colour) {}
  void Line(int xa, int ya, int xb, int yb, const ProjektInfo* project) {
    if (colour_ == static_cast<COLORREF>(-1)) return;
    project_ = project;
    lines_.push_back({xa, ya, xb, yb});
  }
  void Flush() {
    if (lines_.empty()) return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour_);
    if (pen == nullptr) return;
    HGDIOBJ old = ::SelectObject(dc_, pen);
    for (const Segment& l : lines_) DrawViewLine(dc_, l.xa, l.ya, l.xb, l.yb, project_);
    ::SelectObject(dc_, old);
    ::DeleteObject(pen);
    lines_.clear();
  }

 private:
  struct Segment {
    int xa, ya, xb, yb;
  };
  HDC dc_;
  COLORREF colour_;
  const ProjektInfo* project_ = nullptr;
  std::vector<Segment> lines_;
};

}  // namespace

void GetLaneBackgroundColours(const ProjektInfo* project, int trackIndex, COLORREF* top, COLORREF* bottom) {
  const ViewColours& c = GetViewColours();
  if (ViewSkinAlternatesTracks()) {
    // Even tracks (and lanes of no track) in the top colour, odd ones in the bottom one.
    *top = *bottom = trackIndex > 0 && trackIndex % 2 == 1 ? c.laneBottom : c.laneTop;
  } else {
    *top = c.laneTop;
    *bottom = ViewSkinFlat() ? c.laneTop : c.laneBottom;
  }
  // A wave's lanes in grey: each component the mean of the three.
  if (project != nullptr && project->pi_Kind != kProjektVirtual) {
    *top = GreyOf(*top);
    *bottom = GreyOf(*bottom);
  }
}

COLORREF GreyOf(COLORREF c) {
  const unsigned mean = ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
  return mean | (mean << 8) | (mean << 16);
}

COLORREF GradientColour(COLORREF top, COLORREF bottom, double t, bool truncate) {
  COLORREF out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((top >> shift) & 0xFF), b = static_cast<int>((bottom >> shift) & 0xFF);
    const float d = static_cast<float>(t * (b - a));
    const int v = a + static_cast<int>(truncate ? std::trunc(d) : std::round(d));
    out |= static_cast<COLORREF>(std::clamp(v, 0, 255)) << shift;
  }
  return out;
}

void ShadeAboveFullScale(const ProjektInfo* project, const ViewMapping* m, HDC dc, int left, int right) {
  if (project == nullptr || m == nullptr || dc == nullptr || IsAutoScaleOn(project)) return;
  // Three quarters of the background, a little redder: computed on the
  // whole colour word, as the lane's legend has it.
  const COLORREF shade = ((GetViewColours().sampleBackground & 0xFCFCFCFC) * 3 / 4) + 0x83E;
  FillRectWithColour(project, dc, left, m->vm_Y0, right, ValueToPixelY(m, 32768.0f), shade);
}

void DrawLaneContents(HDC dc, const ProjektInfo* project, const LaneDrawContext& q) {
  const ViewMapping* m = q.mapping;
  if (dc == nullptr || project == nullptr || m == nullptr || m->vm_Width <= 0 || m->vm_Height <= 0) return;
  const int x0 = m->vm_X0, y0 = m->vm_Y0, width = m->vm_Width, height = m->vm_Height;
  const int clipL = q.clipLeft >= 0 ? q.clipLeft : x0, clipR = q.clipRight >= 0 ? q.clipRight : x0 + width;
  const uint32_t options = ProjectViewOptions(project), options2 = ProjectViewOptions2(project);
  const bool lineMode = (options & kViewOptLineMode) != 0;
  const bool hasBack = q.backColour != static_cast<COLORREF>(-1);
  if (hasBack) {
    if (lineMode) {
      FillRectWithColour(project, dc, clipL, y0, clipR, y0 + height, q.backColour);
    } else {
      // A vertical gradient, one row a colour; across the visible tracks
      // of an arrangement's pane it runs once over all their lanes.
      COLORREF top = q.gradientTop, bottom = q.gradientBottom;
      if (top == static_cast<COLORREF>(-1)) GetLaneBackgroundColours(project, q.trackIndex, &top, &bottom);
      if (ViewSkinFlat()) bottom = top;
      const int span = q.gradientSpan > 0 ? q.gradientSpan : height;
      const double stepT = 1.0 / span;
      RowBatch rows(y0, y0 + height);
      double t = q.gradientStart;
      for (int y = y0; y < y0 + height; ++y, t += stepT) {
        rows.Put(y, top == bottom ? top : GradientColour(top, bottom, t, q.truncateGradient));
      }
      rows.Flush(dc, clipL, clipR, project);
    }
  }
  if (width <= 2 || height <= 2 || q.backgroundOnly) return;
  if (hasBack && project->pi_Kind == kProjektVirtual && m->vm_ValueTop - m->vm_ValueBottom > 65536.0f) {
    ShadeAboveFullScale(project, m, dc, clipL, clipR);
  }
  SampleInfo* sample = q.sample;
  if (sample == nullptr || sample->si_Size <= 0 || project->pi_Length <= 0) {
    if (sample == nullptr || sample->si_Level == 0) {
      const std::string text = ResString(kTextEmpty, "EMPTY");
      DrawFittedText(project, dc, x0 + width / 2 - 16, y0 + height / 2 - 2, text.empty() ? "EMPTY" : text.c_str(), width, 0, kEmptyTextColour, 0, -1);
    }
    return;
  }
  float max = m->vm_ValueTop, min = m->vm_ValueBottom;
  float range = max - min;
  if (range == 0) range = 1;
  double zeroY = std::trunc(height * max / range + y0);
  if (q.symmetric) {
    max = range / 2;
    min = -max;
    zeroY = y0 + height / 2;
  }
  const double perUnit = height / range;
  const int64_t first = m->vm_First + q.sourceShift, last = m->vm_Last + q.sourceShift;
  const int64_t span = last - first;
  if (span <= 0) return;
  const int level = LaneDataLevel(sample, span, width);
  SampleInfo* data = sample;
  double factor = 1;
  for (int i = 0; i < level; ++i) {
    data = data->si_Peak;
    factor *= kOverviewBlock;
  }
  const bool colourWave = IsColourWaveformOn();
  // Without filling the outline alone shows, in the wave's colour.
  const bool filled = (options & kViewOptOutlineOnly) == 0;
  const bool outline = !filled || (options2 & kViewOpt2WaveOutline) != 0;
  const COLORREF outlineColour = filled ? GetViewColours().waveOutline : q.waveColour;
  // Crossfade hatching: every other column of an auto-crossfaded object's
  // overlap with its predecessor is left to the predecessor. Only up to the
  // predecessor's effective end: past it the predecessor is not drawn, and
  // the columns left out there would show nothing through.
  int64_t hatchBefore = INT64_MIN;
  if ((options & kViewOptCrossfadeHatching) != 0 && q.object != nullptr && q.previous != nullptr &&
      (q.object->ple_Flags & kObjectAutoCrossfade) != 0 && (q.previous->ple_Flags & kObjectLoop) == 0) {
    hatchBefore = ObjectEffectiveEnd(q.previous);
  }
  const int hatchParity = q.objectIndex & 1;
  // An object's waveform follows its track's volume and its fades, unless
  // the set shows it bare.
  const bool objectGain = q.object != nullptr && (options & kViewOptBareObjectWaves) == 0;
  ObjectGainContext gainContext;
  gainContext.project = project;
  gainContext.track = q.ownerTrack;
  gainContext.sourceShift = q.sourceShift;
  bool gainContinuing = false;
  ColumnBatch columns(x0 - 1, x0 + width + 1);
  // The colour waveform's columns join the batch like the plain ones.
  ColourColumnContext colourColumns;
  colourColumns.target = &columns;
  colourColumns.sink = [](void* target, int x, int top, int bottom, COLORREF colour) {
    static_cast<ColumnBatch*>(target)->Put(x, top, bottom, colour);
  };
  OutlinePen pen(dc, outline ? outlineColour : static_cast<COLORREF>(-1));
  // The columns stand on a grid of the step from position 0 of the data
  // they read (the overview's positions from an overview), so that a
  // section scrolled by less than a step keeps its columns where they were.
  const auto dataPosition = [factor](int64_t frame) {
    return static_cast<int64_t>(std::floor(static_cast<double>(frame) / factor));
  };
  const int64_t firstData = dataPosition(first);
  const double step = static_cast<double>(dataPosition(last) - firstData) / (width + 1);
  if (!(step > 0)) return;
  const double alignedFirst = std::floor(firstData / step) * step;
  // The first column reads from the frame after the previous position on.
  const int64_t readFrom = std::max<int64_t>(
      std::min(static_cast<int64_t>(std::floor(firstData - step)) + 1, static_cast<int64_t>(std::floor(alignedFirst))), 0);
  ChannelReader reader(data, q.channel, readFrom);
  if (!reader.ok()) return;
  // The second channel, read alongside the first when both are shown together.
  std::optional<ChannelReader> partner;
  if (q.bothChannels && q.channel == 0 && data->si_Channels == 2) {
    partner.emplace(data, 1, readFrom);
    if (!partner->ok()) partner.reset();
  }
  const bool zoomedIn = 2 * span < width;
  const int64_t dataFrames = reader.frames();
  auto toRow = [&](double rows) {
    return static_cast<int>(std::clamp(zeroY - rows, static_cast<double>(y0), static_cast<double>(y0 + height)));
  };
  auto toY = [&](float v) { return toRow(std::round(v * perUnit)); };
  const bool manyPerColumn = width < span;
  int64_t prevFrame = static_cast<int64_t>(std::floor(firstData - step) * factor);
  int prevTop = 0, prevBottom = 0;
  // The outline's last point, from the lane's middle.
  int lineX = -1, lineTop = y0 + height / 2, lineBottom = y0 + height / 2;
  for (int i = 0; i <= width; ++i) {
    const int64_t frame = static_cast<int64_t>(std::floor(alignedFirst + i * step) * factor);
    if (frame >= static_cast<int64_t>(dataFrames * factor) || frame < 0) {
      if (frame < 0) {
        prevFrame = frame;
        continue;
      }
      break;
    }
    const int x = x0 + i;
    if (x < clipL || x >= clipR) {
      prevFrame = frame;
      continue;
    }
    const bool hatched = (x & 1) == hatchParity && frame - q.sourceShift < hatchBefore;
    if (i > 0 && frame == prevFrame) {
      if (!hatched && filled) columns.Put(x, prevTop, prevBottom, q.waveColour);
      continue;
    }
    const bool newFrameGap = zoomedIn && i > 0;
    if (newFrameGap && hasBack) {
      columns.Put(x - 1, y0, y0 + height - 1, q.backColour);
    }
    // Column i covers the frames after the previous column's up to its own.
    int64_t from = 0, to = 0;
    if (level == 0) {
      from = span > width ? prevFrame + 1 : frame;
      to = frame + 1;
    } else {
      const auto index = static_cast<int64_t>(frame / factor);
      from = static_cast<int64_t>(std::floor(prevFrame / factor)) + 1;
      to = index + 1;
      if (from >= to) from = index;
    }
    float lo = 0, hi = 0;
    reader.Scan(std::max<int64_t>(from, 0), to, &lo, &hi);
    if (partner.has_value()) {
      float lo2 = 0, hi2 = 0;
      partner->Scan(std::max<int64_t>(from, 0), to, &lo2, &hi2);
      if (level == 0 && lo == hi && lo2 == hi2) {
        // One frame: the value of the louder channel.
        lo = hi = std::fabs(lo2) > std::fabs(lo) ? lo2 : lo;
      } else {
        lo = std::min(lo, lo2);
        hi = std::max(hi, hi2);
      }
    }
    if (level > 0) {
      hi = std::max(hi, -lo);
      lo = -hi;
    } else if (manyPerColumn) {
      // A column of many frames stands on the zero line, so that a stretch
      // of one sign shows as a filled wave and not as a floating dash.
      lo = std::min(lo, 0.0f);
      hi = std::max(hi, 0.0f);
    }
    prevFrame = frame;
    if (objectGain) {
      GetObjectDisplayGain(q.object, frame, &hi, &lo, &gainContext, gainContinuing);
      gainContinuing = true;
    }
    if (hi < min || lo > max) continue;
    int yMax = toY(hi), yMin = toY(lo);
    if (level == 0 && !manyPerColumn) {
      // One frame a column: from the zero line to the value, cut towards
      // the zero line, so that a value short of a whole row leaves no mark.
      yMax = toRow(std::trunc(hi * perUnit));
      yMin = static_cast<int>(std::clamp(zeroY, static_cast<double>(y0), static_cast<double>(y0 + height)));
    }
    prevTop = std::min(yMax, yMin);
    prevBottom = std::max(yMax, yMin);
    if (outline) {
      const bool single = level == 0 && !manyPerColumn;
      const int top = single ? yMax : toY(hi), bottom = single ? yMax : toY(lo);
      if (lineX >= 0 && newFrameGap) {
        pen.Line(lineX, bottom, lineX, top, project);
      } else if (lineX >= 0) {
        pen.Line(lineX, lineTop, x, top, project);
        pen.Line(lineX, lineBottom, x, bottom, project);
      }
      lineX = x;
      lineTop = top;
      lineBottom = bottom;
    }
    if (hatched || !filled) continue;
    // The colour waveform: each column in the colour of its sound, at the
    // column's place in the values of the data it was read from.
    if (colourWave) {
      const int64_t at = static_cast<int64_t>(frame / factor) * (sample->si_Channels == 2 ? 2 : 1);
      if (DrawColourColumn(project, data, sample, x, prevTop, prevBottom, at, dc, static_cast<COLORREF>(-1),
                           &colourColumns)) {
        continue;
      }
    }
    columns.Put(x, prevTop, prevBottom, q.waveColour);
  }
  columns.Flush(dc, project);
  pen.Flush();
  // The declipper's clipping level, while it is being set: a line at plus
  // and minus the level over the waveform.
  if (const int32_t mark = ClipLevelMarkFor(project, q.object); mark > 0) {
    const double value = sample->si_MaxValue <= 32768 ? mark : mark / 32768.0;
    for (const double v : {value, -value}) {
      if (v > max || v < min) continue;
      const int y = toY(static_cast<float>(v));
      FillRectWithColour(project, dc, clipL, y, clipR, y + 1, kClipMarkColour);
    }
  }
  // Zoomed in so far that a value spans more than two rows: a line at
  // every whole value but 0, in the background's colour.
  if (hasBack && 2 * range < height) {
    int last = static_cast<int>(std::trunc(max));
    for (int row = 1; row < height; ++row) {
      const int value = static_cast<int>(std::trunc(max - row * range / height));
      if (value == last) continue;
      last = value;
      if (value == 0) continue;
      const int y = y0 + static_cast<int>(std::round((max - value) * height / range));
      if (y >= y0 + height) break;
      FillRectWithColour(project, dc, clipL, y, clipR, y + 1, q.backColour);
    }
  }
}

void GetObjectDisplayGain(const PlayListEntry* object, int64_t frame, float* max, float* min,
                          ObjectGainContext* context, bool continuing) {
  if (object == nullptr || context == nullptr || max == nullptr || min == nullptr) return;
  ObjectGainContext& c = *context;
  if (!continuing || c.lookedUp != c.track) {
    // A new run of columns or another track: its kind of gain is settled again.
    c.lookedUp = c.track;
    c.envelope = c.track != nullptr && IsEnvelopeActive(c.track, kEnvVolume) &&
                 GetTrackEnvelope(c.track, kEnvVolume) != nullptr;
    c.flat = c.track != nullptr && !c.envelope && !IsAutoScaleOn(c.project)
                 ? (GetEnvelopeDefault(c.track, kEnvVolume) + 0x8000) / 65535.0
                 : 1.0;
    c.segmentFrom = c.segmentTo = -1;
  }
  const int64_t position = frame - c.sourceShift;
  double g = c.flat;
  if (c.envelope) {
    if (position < c.segmentFrom || position >= c.segmentTo) {
      EnvelopeSegmentEnd prev, next;
      const double v = GetTrackEnvelopeValue(c.project, c.track, position, kEnvVolume, &prev, &next);
      c.segmentFrom = c.segmentTo = -1;
      if (prev.position >= 0 && next.position > prev.position && position >= prev.position &&
          position < next.position) {
        c.segmentFrom = prev.position;
        c.segmentTo = next.position;
        c.valueFrom = prev.value;
        c.valueTo = next.value;
      } else {
        c.valueFrom = c.valueTo = v;
      }
      g = (v + 0x8000) / 65535.0;
    } else {
      // Inside the segment found last: straight between its ends.
      double v = c.valueFrom;
      if (std::fabs(c.valueTo - c.valueFrom) >= 0.5) {
        v += (c.valueTo - c.valueFrom) * static_cast<double>(position - c.segmentFrom) /
             static_cast<double>(c.segmentTo - c.segmentFrom);
      }
      g = (v + 0x8000) / 65535.0;
    }
  }
  const int64_t at = position - object->ple_StartZeit;
  const auto gain = static_cast<float>(g * GetFadeInFactor(object, at) * GetFadeOutFactor(object, at));
  *max *= gain;
  *min *= gain;
}

float ScanPeakMagnitude(SampleInfo* sample, int64_t from, int64_t to) {
  if (sample == nullptr || to <= from) return 0;
  from = std::max<int64_t>(from, 0);
  // Long parts are read from the overview levels, so that no part costs
  // more than about 16384 values.
  SampleInfo* data = sample;
  while (to - from >= 16385 && data->si_Peak != nullptr && data->si_Peak->si_Size > 0) {
    data = data->si_Peak;
    from /= kOverviewBlock;
    to = to / kOverviewBlock + 1;
  }
  float peak = 0;
  for (int c = 0; c < std::max(data->si_Channels, 1); ++c) {
    ChannelReader reader(data, c, from);
    if (!reader.ok()) continue;
    float lo = 0, hi = 0;
    reader.Scan(from, to, &lo, &hi);
    peak = std::max({peak, std::fabs(lo), std::fabs(hi)});
  }
  return peak;
}

bool IsStereoSplit(const ProjektInfo* project, const SampleInfo* sample) {
  return project != nullptr && sample != nullptr && sample->si_Channels == 2 &&
         (sample->si_Flags & kTrackStereoLinked) == 0 && (ProjectViewOptions(project) & kViewOptStereoSplit) != 0;
}

RECT WaveChannelRect(const ProjektInfo* project, const SampleInfo* sample, const RECT& lane, int channel) {
  const int channels = sample != nullptr ? std::max(sample->si_Channels, 1) : 1;
  const int height = lane.bottom - lane.top;
  if (channels == 2 && !IsStereoSplit(project, sample)) return lane;
  if (channels == 2) {
    // Two halves of height/2 rows; an odd row left over stays below them.
    const int half = height / 2;
    const int top = lane.top + (channel == 1 ? half : 0);
    return RECT{lane.left, top, lane.right, top + half};
  }
  const int c = std::clamp(channel, 0, channels - 1);
  return RECT{lane.left, lane.top + height * c / channels, lane.right,
              lane.top + height * (c + 1) / channels - (c + 1 < channels ? 1 : 0)};
}

void DrawTrackLane(HDC dc, const ProjektInfo* project, SampleInfo* sample, int channel, const ViewMapping* mapping) {
  if (dc == nullptr || project == nullptr || mapping == nullptr || mapping->vm_Width <= 0 || mapping->vm_Height <= 0) {
    return;
  }
  // The lane's memory bitmap in the device's axes.
  const RECT device = ViewToDevice(
      RECT{mapping->vm_X0, mapping->vm_Y0, mapping->vm_X0 + mapping->vm_Width, mapping->vm_Y0 + mapping->vm_Height},
      project);
  const int w = device.right - device.left, h = device.bottom - device.top;
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bmp = mem != nullptr ? ::CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (bmp == nullptr) {
    if (mem != nullptr) ::DeleteDC(mem);
    return;
  }
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ViewMapping local = *mapping;
  local.vm_X0 = 0;
  local.vm_Y0 = 0;
  const ViewColours& c = GetViewColours();
  LaneDrawContext q;
  q.sample = sample;
  q.channel = std::max(channel, 0);
  q.bothChannels = channel == kBothChannels;
  q.mapping = &local;
  q.waveColour = c.sampleForeground;
  q.backColour = c.sampleBackground;
  DrawLaneContents(mem, project, q);
  ::BitBlt(dc, device.left, device.top, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

}  // namespace rx
