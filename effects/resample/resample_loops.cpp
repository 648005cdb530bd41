#include "effects/resample/resample_loops.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/resample/resample_settings.h"
#include "engine/core/records.h"
#include "engine/storage/cursor.h"
#include "engine/storage/cursor_crossfade.h"
#include "engine/storage/progress.h"

namespace {

using rx::SampleInfo;
using rx::VPointer;

constexpr int64_t kOne = 1 << 20;

class Cursor {
 public:
  Cursor(SampleInfo* sample, int64_t index, bool write)
      : vp_(sample ? rx::CreateVPointerAuto(sample, std::max<int64_t>(index, 0), write ? rx::kCursorWrite : 0,
                                            __FILE__, __LINE__, 1)
                   : nullptr) {}
  ~Cursor() {
    if (vp_) rx::FreeVPointer(vp_, __FILE__, __LINE__);
  }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  VPointer* get() const { return vp_; }
  explicit operator bool() const { return vp_ != nullptr; }
  float Read() { return rx::ReadVPointerSample(vp_); }
  void Write(float v) { rx::WriteVPointerSample(vp_, v); }
  void Move(int64_t index) { rx::MovePointer(vp_, std::max<int64_t>(index, 0)); }

 private:
  VPointer* vp_;
};

int Channels(const SampleInfo* s) { return s && s->si_Channels == 2 ? 2 : 1; }
bool Running() { return rx::ProcessRunFlag.load() != 0; }

struct ProgressScope {
  ProgressScope(VPointer* cursor, int64_t start, int64_t count, int p1, int p2, bool stretch) {
    if (stretch)
      StartStretchProgress(cursor, start, count, p1, p2);
    else
      StartResampleProgress(cursor, start, count, p1, p2);
  }
  ~ProgressScope() { rx::EndProgress(); }
};

// ---- linear ---------------------------------------------------------------------------

void LinearLoop(SampleInfo* src, SampleInfo* dst, int64_t srcFrame, int64_t dstFrame, int64_t outFrames,
                int64_t inFrames, double x, int p1, int p2) {
  if (!src || !dst || !(x > 0.0) || outFrames <= 0) return;
  const int ch = Channels(src);
  Cursor in(src, srcFrame * ch, false), out(dst, dstFrame * ch, true);
  if (!in || !out) return;
  ProgressScope progress(in.get(), srcFrame * ch, inFrames * ch, p1, p2, false);
  const int64_t step = static_cast<int64_t>((1.0 / x) * static_cast<double>(kOne));
  int64_t prev[2] = {0, 0}, next[2] = {0, 0};
  for (int c = 0; c < ch; ++c) prev[c] = static_cast<int64_t>(in.Read());
  for (int c = 0; c < ch; ++c) next[c] = static_cast<int64_t>(in.Read());
  int64_t phase = 0;
  for (int64_t k = 0; k < outFrames && Running(); ++k) {
    phase += step;
    while (phase >= kOne) {
      for (int c = 0; c < ch; ++c) {
        prev[c] = next[c];
        next[c] = static_cast<int64_t>(in.Read());
      }
      phase -= kOne;
    }
    const int64_t fraction = phase >> 5;
    for (int c = 0; c < ch; ++c) out.Write(static_cast<float>(prev[c] + (((next[c] - prev[c]) * fraction) >> 15)));
  }
}

// ---- sinc -------------------------------------------------------------------------------

// The frames of a range read once, in order, by a cursor; a position
// before the range reads its first frame and one behind it its last, so
// the filter runs into the range's own edge values and nothing outside
// the range is read. Positions asked for never go back more than a frame.
class RangeFrames {
 public:
  RangeFrames(Cursor& in, int ch, int64_t frames) : in_(in), ch_(ch), last_(frames - 1) { Next(cur_); }
  const float* Get(int64_t i) {
    i = std::clamp<int64_t>(i, 0, last_);
    while (index_ < i) {
      std::copy(cur_, cur_ + 2, prev_);
      Next(cur_);
      ++index_;
    }
    return i == index_ ? cur_ : prev_;
  }

 private:
  void Next(float* v) {
    for (int k = 0; k < ch_; ++k) v[k] = in_.Read();
  }
  Cursor& in_;
  int ch_;
  int64_t last_;
  int64_t index_ = 0;
  float cur_[2] = {0, 0}, prev_[2] = {0, 0};
};

// Output k is the range's band-limited signal at k / x frames into the
// range: the filter's delay of taps / 2 (at the input rate going down,
// at the output rate going up) is taken up by reading that far ahead.
void SincLoop(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart, int64_t outCount,
              int p1, int p2, double x, int taps, bool up) {
  if (!src || !dst || !(x > 0.0) || right <= left || outCount <= 0) return;
  if (taps <= 0) taps = 1;
  const int ch = Channels(src);
  Cursor in(src, left * ch, false), out(dst, destStart * ch, true);
  if (!in || !out) return;
  ProgressScope progress(in.get(), left * ch, (right - left) * ch, p1, p2, false);
  // Kernel around the centre c = taps / 2, unity gain at 0 Hz: divided by
  // the sum of the taps the products use (an even count has no partner
  // for the first one, so both sides' sum would miss unity by it).
  std::vector<float> kernel(2 * static_cast<size_t>(taps), 0.0f);
  const int c = taps / 2;
  const double g = up ? 3.1415926 / x : 3.1415926 * x;
  std::vector<double> exact(2 * static_cast<size_t>(taps), 0.0);
  exact[c] = 1.0;
  for (int i = 1; i <= c; ++i) {
    const double v = std::sin(g * i) / (g * i);
    if (c + i < 2 * taps) exact[c + i] = v;
    exact[c - i] = v;
  }
  double norm = 0.0;
  for (int t = 0; t < taps; ++t) norm += exact[t];
  if (!(std::fabs(norm) > 1e-9)) norm = 1.0;
  for (size_t t = 0; t < kernel.size(); ++t) kernel[t] = static_cast<float>(exact[t] / norm);
  // Histories kept twice in a row, newest first from `head`; the value at
  // the centre is the one c pushes ago.
  std::vector<float> history[2];
  for (int k = 0; k < ch; ++k) history[k].assign(2 * static_cast<size_t>(taps), 0.0f);
  int head = 0;
  auto push = [&](const float* v) -> void {
    head = head == 0 ? taps - 1 : head - 1;
    for (int k = 0; k < ch; ++k) history[k][head] = history[k][head + taps] = v[k];
  };
  auto filtered = [&](int k) {
    double s = 0.0;
    const float* h = history[k].data() + head;
    for (int t = 0; t < taps; ++t) s += kernel[t] * h[t];
    return s;
  };
  RangeFrames frames(in, ch, right - left);
  const double u = 1.0 / x;
  auto write = [&](const double* y) {
    for (int k = 0; k < ch; ++k) rx::WriteVPointerSampleDithered(out.get(), static_cast<float>(y[k]));
  };
  if (up) {
    // The linear interpolation at m / x, then the low-pass at the output
    // rate, centred on the value pushed for output m - c.
    auto interpolated = [&](int64_t m, float* v) {
      const double pos = static_cast<double>(m) * u;
      const int64_t i0 = static_cast<int64_t>(std::floor(pos));
      const double frac = pos - static_cast<double>(i0);
      const float* a = frames.Get(i0);
      const float av[2] = {a[0], a[1]};
      const float* b = frames.Get(i0 + 1);
      for (int k = 0; k < ch; ++k) v[k] = static_cast<float>(av[k] + frac * (b[k] - av[k]));
    };
    for (int64_t m = c - taps; m < c; ++m) {
      float v[2];
      interpolated(m, v);
      push(v);
    }
    for (int64_t k = 0; k < outCount && Running(); ++k) {
      float v[2];
      interpolated(k + c, v);
      push(v);
      double y[2];
      for (int j = 0; j < ch; ++j) y[j] = filtered(j);
      write(y);
    }
    return;
  }
  // The low-pass at the input rate: after pushing frame q the filter gives
  // the value at q - c; output k interpolates between those at
  // floor(k / x) and the frame after.
  for (int64_t q = c - taps; q < c; ++q) push(frames.Get(q));
  int64_t at = -1;  // the frame the newest filtered value stands for
  double a[2] = {0, 0}, b[2] = {0, 0};
  for (int k = 0; k < ch; ++k) b[k] = filtered(k);
  for (int64_t k = 0; k < outCount && Running(); ++k) {
    const double pos = static_cast<double>(k) * u;
    const int64_t i0 = static_cast<int64_t>(std::floor(pos));
    const double frac = pos - static_cast<double>(i0);
    while (at < i0 + 1) {
      ++at;
      push(frames.Get(at + c));
      for (int j = 0; j < ch; ++j) {
        a[j] = b[j];
        b[j] = filtered(j);
      }
    }
    double y[2];
    for (int j = 0; j < ch; ++j) y[j] = a[j] + frac * (b[j] - a[j]);
    write(y);
  }
}

// ---- splice stretch ------------------------------------------------------------------------

struct SpliceJob {
  SampleInfo* src;
  SampleInfo* dst;
  int64_t srcValue;   // first input value
  int64_t inValues;   // input length in values
  int64_t dstValue;   // first output value
  int ch;
  double x;
  bool tailAlign;
  bool stopAtEnds;
  bool integer;       // Q15 crossfades for 8- and 16-bit material
};

// n values of the main cursor faded into the partner's at the output.
void Crossfade(const SpliceJob& j, Cursor& main, Cursor& partner, Cursor& out, int64_t n) {
  if (!j.integer) {
    rx::CrossfadeCursorsAuto(main.get(), partner.get(), out.get(), n);
  } else if (j.src->si_Width == 1) {
    rx::CrossfadeCursors8(main.get(), partner.get(), out.get(), n);
  } else {
    rx::CrossfadeCursors16(main.get(), partner.get(), out.get(), n);
  }
}

void SpliceLoop(const SpliceJob& j, int p1, int p2) {
  if (!j.src || !j.dst || !(j.x > 0.0) || j.x > 250.0 || j.inValues <= 0) return;
  Cursor main(j.src, j.srcValue, false), partner(j.src, j.srcValue, false), out(j.dst, j.dstValue, true);
  if (!main || !partner || !out) return;
  ProgressScope progress(main.get(), j.srcValue, j.inValues, p1, p2, true);
  const int64_t fade = static_cast<int64_t>(std::max(SpliceFadeLength, 0)) * j.ch;
  const int64_t end = static_cast<int64_t>(j.x * static_cast<double>(j.inValues));  // output values
  const bool shrinking = static_cast<int64_t>(j.x * kOne) <= kOne;
  const int64_t excess = shrinking ? static_cast<int64_t>(std::ceil(kOne / j.x)) - kOne
                                   : static_cast<int64_t>(j.x * kOne) - kOne;
  int64_t accumulator = 0, pending = 0, in = 0, outPos = 0;
  auto addExcess = [&](int64_t samples) {
    accumulator += excess * samples;
    pending += accumulator >> 20;
    accumulator &= kOne - 1;
  };
  auto even = [&](int64_t n) { return j.ch == 2 ? n & ~int64_t{1} : n; };
  while (outPos < end && Running()) {
    if (in >= j.inValues) {
      if (!j.tailAlign) break;
      // The input ran out first: fade the last output into a partner placed
      // so that the rest of the input fills exactly up to the end.
      const int64_t rest = end - outPos;
      const int64_t start = std::max<int64_t>(even(j.inValues - rest), 0);
      const int64_t f = even(std::min({fade, outPos, start}));
      if (f > 0) {
        out.Move(j.dstValue + outPos - f);
        main.Move(j.srcValue + j.inValues - f);
        partner.Move(j.srcValue + start - f);
        Crossfade(j, main, partner, out, f);
      } else {
        partner.Move(j.srcValue + start);
      }
      for (int64_t at = start; outPos < end && Running(); ++at, ++outPos) {
        if (at >= j.inValues) {  // a very short input repeats
          at = start;
          partner.Move(j.srcValue + start);
        }
        out.Write(partner.Read());
      }
      break;
    }
    for (int c = 0; c < j.ch && in < j.inValues; ++c, ++in, ++outPos) out.Write(main.Read());
    addExcess(j.ch);
    if (pending <= fade) continue;
    int64_t n = pending;
    if (shrinking) {
      if (j.stopAtEnds && (outPos + n > end || in + 2 * n > j.inValues)) break;
      n = even(std::min({n, end - outPos, (j.inValues - in) / 2}));
      if (n <= 0) continue;
      partner.Move(j.srcValue + in + n);
      Crossfade(j, main, partner, out, n);
      in += 2 * n;
      main.Move(j.srcValue + in);
      outPos += n;
      pending -= n;
      addExcess(n);
    } else {
      if (j.stopAtEnds && (outPos + n > end || n > in)) break;
      n = even(std::min({n, end - outPos, in}));
      if (n <= 0) continue;
      partner.Move(j.srcValue + in - n);
      Crossfade(j, main, partner, out, n);
      // The main cursor goes back: the n values just faded into are repeated.
      main.Move(j.srcValue + in);
      outPos += n;
      pending -= n;
    }
  }
}

SpliceJob Job(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t frames, int64_t destStart, double x) {
  const int ch = Channels(src);
  SpliceJob j{src, dst, left * ch, frames * ch, destStart * ch, ch, x, true, false, false};
  j.integer = src && src->si_Width <= 2;
  return j;
}

int64_t Frames(const SampleInfo* s) { return s ? s->si_Size / Channels(s) : 0; }

}  // namespace

void ResampleLinear16(SampleInfo* src, SampleInfo* dst, int p1, int p2, double x) {
  LinearLoop(src, dst, 0, 0, Frames(dst), Frames(src), x, p1, p2);
}

void ResampleLinear16Range(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart, int p1,
                           int p2, double x) {
  LinearLoop(src, dst, left, destStart, static_cast<int64_t>(static_cast<double>(right - left) * x), right - left, x,
             p1, p2);
}

void ResampleLinear8(SampleInfo* src, SampleInfo* dst, int p1, int p2, double x) {
  LinearLoop(src, dst, 0, 0, Frames(dst) - 1, Frames(src), x, p1, p2);
}

namespace {
int64_t SincFrames(int64_t left, int64_t right, double x) {
  return static_cast<int64_t>(static_cast<double>(right - left) * x);
}
}  // namespace

void ResampleSincFrames(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart,
                        int64_t frames, int p1, int p2, double x, int taps, bool up) {
  SincLoop(src, dst, left, right, destStart, frames, p1, p2, x, taps, up);
}

void ResampleSincDown(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart, int p1,
                      int p2, double x, int taps) {
  SincLoop(src, dst, left, right, destStart, SincFrames(left, right, x), p1, p2, x, taps, false);
}

void ResampleSincUp(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart, int p1, int p2,
                    double x, int taps) {
  SincLoop(src, dst, left, right, destStart, SincFrames(left, right, x), p1, p2, x, taps, true);
}

void SpliceStretch16(SampleInfo* src, SampleInfo* dst, int p1, int p2, double x) {
  SpliceLoop(Job(src, dst, 0, Frames(src), 0, x), p1, p2);
}

void SpliceStretch16Range(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart, int p1,
                          int p2, double x) {
  SpliceLoop(Job(src, dst, left, right - left, destStart, x), p1, p2);
}

void SpliceStretchRange(SampleInfo* src, SampleInfo* dst, int64_t left, int64_t right, int64_t destStart, int p1,
                        int p2, double x) {
  SpliceLoop(Job(src, dst, left, right - left, destStart, x), p1, p2);
}

void SpliceStretch8(SampleInfo* src, SampleInfo* dst, int p1, int p2, double x) {
  SpliceJob j = Job(src, dst, 0, Frames(src), 0, x);
  j.tailAlign = false;
  j.stopAtEnds = true;
  SpliceLoop(j, p1, p2);
}
