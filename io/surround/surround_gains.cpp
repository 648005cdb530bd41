/*
 * Turns a source position into one gain per speaker and input side. The per-mode functions fill a
 * plain array for one side; ComputeGains runs them once for the left and once for the right input,
 * then applies the sum limit, mute, speaker level and source mode, and after both sides the centre
 * spread, display values, boost and fold, in that order. The exported function around it replaces
 * unusable numbers, and the project overload adds the panner's display values to the set-up. The
 * computation itself only reads the set-up; the one shared buffer is the panner's display curve.
 */
#include "io/surround/surround_gains.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/mixing/setup_publish.h"

namespace rx {

namespace {

constexpr double kReferenceDistance = 175.0;
constexpr double kAngleDistance = 273.0;  // 333 - 60
constexpr double kPanLawX = 1.07;
constexpr double kPanLawY = 1.11;

// A gain as the float array holds it: a set-up of damaged values may give
// doubles beyond the float range, taken at its end.
float AsFloat(double v) {
  constexpr double kMost = 3.4028234663852886e38;
  return std::isnan(v) ? static_cast<float>(v) : static_cast<float>(std::clamp(v, -kMost, kMost));
}

// The loops below index arrays of kMaxSpeakers entries with this count, so a layout that states
// more main speakers than it has, or than the arrays hold, is cut here.
int MainSpeakers(const SpeakerLayout& layout) {
  return std::clamp(layout.mainSpeakerCount, 0, std::min(GetSpeakerCount(&layout), kMaxSpeakers));
}

// As the code below reads these components, x is negative on the left and positive on the right, y
// positive in front and negative at the rear; exactly 0 in x with positive y marks the centre
// speaker.
double SpeakerX(const SpeakerLayout& l, int i) { return PositionComponent(l.positionCode[i], 0xFF); }
double SpeakerY(const SpeakerLayout& l, int i) { return PositionComponent(l.positionCode[i], 0xFF00); }

// R and E of the sound-field model in one go.
struct FieldShape {
  double e, r;
};
FieldShape Shape(const SurroundSetup& s) { return {SoundFieldExponent(s.fadeCurvePara), SoundFieldRadius(s)}; }

// Falls from fadeOffset at the source to 0 at the radius. With offset 1, radius 200 and exponent
// 1, a speaker 100 units away gets 0.5.
double FieldGain(const SurroundSetup& s, const FieldShape& f, double d) {
  // Written as a negated test so that a NaN distance or radius also gives 0. Past this line the
  // base f.r - d is positive, which pow needs for a fractional exponent.
  if (!(d < f.r)) return 0.0;
  double re = std::pow(f.r, f.e);
  if (re == 0.0) re = 1.0;
  // A steep curve (a curve value typed far below the bar's range) raises
  // both powers past the double range, and their quotient would be NaN;
  // the distance's share of the radius raised alone stays within 0 .. 1.
  if (!std::isfinite(re)) return s.fadeOffset * std::pow((f.r - d) / f.r, f.e);
  return s.fadeOffset * std::pow(f.r - d, f.e) / re;
}

void SoundFieldGains(const SpeakerLayout& l, const SurroundSetup& s, double x, double y, double* g) {
  const FieldShape f = Shape(s);
  for (int i = 0; i < MainSpeakers(l); ++i) g[i] = FieldGain(s, f, VectorLength(x - l.iconX[i], y - l.iconY[i]));
}

// Gain by the angle between source and speaker as seen from the field centre, falling to 0 at w
// degrees.
void AngleGains(const SpeakerLayout& l, const SurroundSetup& s, double x, double y, double* g) {
  const double e = SoundFieldExponent(s.fadeCurvePara);
  const double dx = std::trunc(x) - kFieldCentreX, dy = std::trunc(y) - kFieldCentreY;
  const double a = VectorAngle(dx, dy);
  const double dist = std::max(1.0, VectorLength(dx, dy));
  // The window narrows as the source moves out to kAngleDistance, where the fadeLength term
  // vanishes. With fadeLength 100 a source at the centre adds almost 360 degrees, so practically
  // every direction is reached. The floor of 5 keeps the divisions by w below sound.
  double w = e + std::fabs((1.0 - dist / kAngleDistance) * s.fadeLength * 3.6);
  if (w <= 5.0) w = 5.0;
  for (int i = 0; i < MainSpeakers(l); ++i) {
    const double t = l.angle[i];
    double d = 1.0 - std::fabs(a - t) / w;
    // Angles jump from 180 to -180 at the back, so the short way round is tried too. For a = 170
    // and t = -170 the plain difference is 340, while |170 + 170 - 360| gives the true 20. The
    // next line is the mirrored case.
    if (a > 0.0 && t <= -90.0) d = std::max(d, 1.0 - std::fabs(a - t - 360.0) / w);
    if (a < 0.0 && t >= 90.0) d = std::max(d, 1.0 - std::fabs(t - a - 360.0) / w);
    d = std::clamp(d, 0.0, 1.0);
    g[i] = s.fadeOffset * std::pow(d, e);
  }
}

// The panning-law curve: 1 at -1, K at 0, 0 at 1.
double Law(double k, double u) { return u < 0.0 ? k + (-u) * (1.0 - k) : k * (1.0 - u); }

// Speaker indices of the front and rear row, left and right of the source, -1 where none exists. v
// and w are the y of those rows; rows and the spans are divisors and therefore kept away from 0.
struct Neighbours {
  int fl = -1, fr = -1, rl = -1, rr = -1;
  double v = 0, w = 0, rows = 1, spanV = 1, spanW = 1;
};

// The rows around ny and the neighbours around nx among the speakers
// `takes` lets in.
template <class Takes>
Neighbours FindNeighbours(const SpeakerLayout& l, double nx, double ny, Takes takes) {
  Neighbours n;
  const int count = MainSpeakers(l);
  // These start values also serve when no row lies on one side. With one row at 1.0 and the source
  // in front of it at 1.11, rows is about 10000, so the rear row's share 2 * 0.11 / 10000 - 1
  // stays near -1 and its law gain near 1.
  n.v = 10000.0;
  n.w = -10000.0;
  for (int i = 0; i < count; ++i) {
    if (!takes(i)) continue;
    const double sy = SpeakerY(l, i);
    if (sy >= ny && sy < n.v) n.v = sy;
    if (sy <= ny && sy > n.w) n.w = sy;
  }
  // A source exactly on a row finds that row both ways; the distance 1 then avoids 0 / 0 and both
  // row gains come out as 1.
  n.rows = n.v != n.w ? n.v - n.w : 1.0;
  const auto row = [&](double rowY, bool front, int* left, int* right, double* span) {
    for (int i = 0; i < count; ++i) {
      if (!takes(i) || std::fabs(SpeakerY(l, i) - rowY) >= 0.000001) continue;
      const double sx = SpeakerX(l, i);
      // Ties: the first speaker in the front row, the last in the rear row.
      if (sx <= nx && (*left < 0 || sx > SpeakerX(l, *left) || (!front && sx == SpeakerX(l, *left)))) *left = i;
      if (sx >= nx && (*right < 0 || sx < SpeakerX(l, *right) || (!front && sx == SpeakerX(l, *right)))) *right = i;
    }
    // Beyond the row's outermost speaker the source stays with that one.
    if (*left < 0) *left = *right;
    // Relies on the line before: if only a left speaker was found it becomes the right one too,
    // and if neither was, both stay -1 and the span keeps its default.
    if (*right < 0) *right = *left;
    if (*left >= 0) {
      const double a = SpeakerX(l, *right) - SpeakerX(l, *left);
      *span = a != 0.0 ? a : 1.0;
    }
  };
  row(n.v, true, &n.fl, &n.fr, &n.spanV);
  row(n.w, false, &n.rl, &n.rr, &n.spanW);
  return n;
}

void PanLawGains(const SpeakerLayout& l, const SurroundSetup& s, double x, double y, double* g) {
  const int count = MainSpeakers(l);
  for (int i = 0; i < count; ++i) g[i] = 0.0;
  // Brings field units to the speakers' coordinates. The factors slightly above 1 let the source
  // travel a little past ±1, and the negative one turns y over, because field y grows towards the
  // rear.
  const double nx = (x - kFieldCentreX) * 2.0 / kFieldWidth * kPanLawX;
  const double ny = (y - kFieldCentreY) * 2.0 / kFieldHeight * (-kPanLawY);
  const double k = std::pow(10.0, -s.panLawLevel / 20.0);
  // Bit 0 of channelFlags is the mute. Muted speakers are left out of the search, so the source is
  // shared among the nearest speakers that still sound.
  const auto on = [&](int i) { return (s.channelFlags[i] & 1) == 0; };
  // Distance over span, mapped to -1 .. 1. Between speakers at -1 and 1 a source at 0 gives 2 * 1
  // / 2 - 1 = 0 for both, hence K, which is about 0.708 for a panLawLevel of 3.
  const auto horizontal = [&](int i, double span) { return Law(k, 2.0 * std::fabs(SpeakerX(l, i) - nx) / span - 1.0); };
  const Neighbours a = FindNeighbours(l, nx, ny, on);
  const double front = Law(k, 2.0 * (a.v - ny) / a.rows - 1.0);
  const double rear = Law(k, 2.0 * (ny - a.w) / a.rows - 1.0);
  const double share = s.centerLevel * s.fadeOffset;
  const int order[4] = {a.fl, a.fr, a.rl, a.rr};
  for (int j = 0; j < 4; ++j) {
    const int i = order[j];
    if (i < 0) continue;
    // Assigned, not added: when the front and rear row are the same, one speaker can appear twice
    // in the order and must not be counted twice.
    g[i] = horizontal(i, j < 2 ? a.spanV : a.spanW) * share * (j < 2 ? front : rear);
  }
  if (!(s.centerLevel < 1.0f)) return;
  // The centre's missing share goes to the speakers around it.
  const auto offCentre = [&](int i) { return on(i) && !(SpeakerX(l, i) == 0.0 && SpeakerY(l, i) > 0.0); };
  // A second search without the centre speaker. With centerLevel 0.5, half the signal uses the
  // neighbours found above and the other half only these.
  const Neighbours b = FindNeighbours(l, nx, ny, offCentre);
  const double front2 = Law(k, 2.0 * (b.v - ny) / b.rows - 1.0);
  const double rear2 = Law(k, 2.0 * (ny - b.w) / b.rows - 1.0);
  const double rest = (1.0 - s.centerLevel) * s.fadeOffset;
  if (b.fl >= 0) g[b.fl] += horizontal(b.fl, b.spanV) * rest * front2;
  if (b.fr >= 0) g[b.fr] += horizontal(b.fr, b.spanV) * rest * front2;
  // These lines add to what is there, so a rear neighbour that is also the front one, as when the
  // source lies on a row, is skipped.
  if (b.rl >= 0 && b.rl != b.fl) g[b.rl] += horizontal(b.rl, b.spanW) * rest * rear2;
  if (b.rr >= 0 && b.rr != b.fr) g[b.rr] += horizontal(b.rr, b.spanW) * rest * rear2;
}

// Moves the point in place for the right input. Modes 1 to 3 mirror it across the field; mode 4
// shifts it by a fixed vector, whose y counts towards the front. In the other modes both inputs
// share one point.
void SecondSourcePosition(const SurroundSetup& s, double* x, double* y) {
  switch (s.sourceMode) {
    case 1: *y = kFieldHeight - *y; break;
    case 2: *x = kFieldWidth - *x; break;
    case 3:
      *x = kFieldWidth - *x;
      *y = kFieldHeight - *y;
      break;
    case 4:
      *x += s.parallelVectorX;
      *y -= s.parallelVectorY;
      break;
    default: break;
  }
}

// Hands the part the centre speaker loses to the front speakers off the centre line, half to each.
// With centerLevel 0.5 and a centre gain of 0.8, each gets 0.25 * 0.8 = 0.2 more and the centre
// keeps 0.4. A layout without a centre is left as it is.
void SpreadCenter(const SpeakerLayout& l, float centerLevel, SurroundGains* gains) {
  const int count = MainSpeakers(l);
  int centre = -1;
  for (int i = 0; i < count && centre < 0; ++i) {
    if (SpeakerX(l, i) == 0.0 && SpeakerY(l, i) > 0.0) centre = i;
  }
  if (centre < 0) return;
  const float s = (1.0f - centerLevel) * 0.5f;
  const float cl = gains->g[2 * centre], cr = gains->g[2 * centre + 1];
  for (int i = 0; i < count; ++i) {
    if (i == centre || !(SpeakerY(l, i) > 0.0) || SpeakerX(l, i) == 0.0) continue;
    gains->g[2 * i] += s * cl;
    gains->g[2 * i + 1] += s * cr;
  }
  gains->g[2 * centre] *= centerLevel;
  gains->g[2 * centre + 1] *= centerLevel;
}

// The same fall-off as FieldGain, mirrored around the middle: entries 1999 and 2000 both hold
// distance 0, entries 0 and 3999 distance 999.5.
void FillCurve(const SurroundSetup& s, DistanceCurve* curve) {
  const FieldShape f = Shape(s);
  constexpr int kHalf = kDistanceCurvePoints / 2;
  for (int j = 0; j < kHalf; ++j) {
    const double d = j / 2.0;
    double v = 0.0;
    if (d <= f.r) {
      const double base = f.r > 0.0 ? (f.r - d) / f.r : 0.0;
      v = s.fadeOffset * std::pow(base, f.e);
    }
    curve->v[kHalf + j] = AsFloat(v);
    curve->v[kHalf - 1 - j] = AsFloat(v);
  }
}

}  // namespace

// Both branches meet at 1.0 for a value of 50. A value of 100 gives 0.25, a blunt curve, and 0
// gives about 40.8, a very steep one.
double SoundFieldExponent(double v) {
  const double b = 100.0 - v;
  if (b < 50.0) return b * 0.75 * 0.02 + 0.25;
  return std::pow(2.1, (b - 50.0) * 0.1);
}

// Level in dB that the sound field has at kReferenceDistance: -1 for a value of 100, -4.5 at 50
// where the branches meet, about -25.5 at 0.
double SoundFieldFalloff(double v) {
  const double b = 100.0 - v;
  if (b < 50.0) return -(b * 0.07 + 1.0);
  return -(4.5 * std::pow(2.0, (b - 50.0) * 0.05));
}

// Solves (1 - 175 / r)^e = 10^(f / 20) for r, so the curve passes through the fall-off level at
// the reference distance whatever its exponent. With both values at 50, h is about 0.596 and r
// about 433. Below 0 the radius is also scaled down in a line, reaching 0 at -200. The 10000
// stands in when h rounds to 1.
double SoundFieldRadius(const SurroundSetup& s) {
  const double f = SoundFieldFalloff(s.fadeLength);
  const double e = SoundFieldExponent(s.fadeCurvePara);
  const double h = std::pow(std::pow(10.0, f / 20.0), 1.0 / e);
  if (s.fadeLength < 0) return (s.fadeLength + 200) * kReferenceDistance * 0.005 / (1.0 - h);
  return 1.0 - h > 0.0 ? kReferenceDistance / (1.0 - h) : 10000.0;
}

// Works in place: the means are complete before the first ten entries are overwritten, and later
// entries keep their per-speaker gains. Speakers level with the centre (y of 0) belong to no
// group. The rear is mono, so its single mean fills both entries 4 and 5.
void FoldSurroundGains(const SpeakerLayout& l, SurroundGains* gains) {
  if (gains == nullptr) return;
  double sum[4][2] = {};
  int n[4] = {};
  for (int i = 0; i < MainSpeakers(l); ++i) {
    const double x = SpeakerX(l, i), y = SpeakerY(l, i);
    int group = -1;
    if (y > 0.0) group = x < 0.0 ? 0 : x > 0.0 ? 1 : 3;
    else if (y < 0.0) group = 2;
    if (group < 0) continue;
    const double gl = gains->g[2 * i], gr = gains->g[2 * i + 1];
    if (group == 2) {
      sum[2][0] += (gl + gr) / 2.0;
    } else {
      sum[group][0] += gl;
      sum[group][1] += gr;
    }
    ++n[group];
  }
  const auto mean = [&](int group, int side) { return n[group] > 0 ? AsFloat(sum[group][side] / n[group]) : 0.0f; };
  const float fold[10] = {mean(0, 0), mean(0, 1), mean(1, 0), mean(1, 1), mean(2, 0),
                          mean(2, 0), 0.0f,       0.0f,       mean(3, 0), mean(3, 1)};
  std::memcpy(gains->g, fold, sizeof fold);
}

namespace {
void ComputeGains(const SpeakerLayout& layout, const SurroundSetup& s, int flags, SurroundGains* gains,
                  SurroundGainDisplay* display, const float* position);
}  // namespace

// Whatever the set-up holds (a damaged preset or project, a number typed
// past sense), the mix gets no gain that is not a number: one such gain
// turns the whole track, and in the 16-bit mix its conversion, into
// garbage. Such a speaker is silent and shows as off.
void ComputeSurroundGains(const SpeakerLayout& layout, const SurroundSetup& s, int flags, SurroundGains* gains,
                          SurroundGainDisplay* display, const float* position) {
  ComputeGains(layout, s, flags, gains, display, position);
  if (gains != nullptr) {
    for (float& g : gains->g)
      if (!std::isfinite(g)) g = 0.0f;
  }
  if (display != nullptr) {
    for (auto& speaker : display->resultDb)
      for (float& db : speaker)
        if (std::isnan(db)) db = kSurroundZeroDb;
    if (display->curve != nullptr)
      for (float& v : display->curve->v)
        if (!std::isfinite(v)) v = 0.0f;
  }
}

namespace {

void ComputeGains(const SpeakerLayout& layout, const SurroundSetup& s, int flags, SurroundGains* gains,
                  SurroundGainDisplay* display, const float* position) {
  // Matrix volumes are the gains as they stand; this mode ends here, before position, mute,
  // levels, display and flags are looked at.
  if (s.pannerMode == 3) {
    if (gains == nullptr) return;
    for (int i = 0; i < GetSpeakerCount(&layout); ++i) {
      gains->g[2 * i] = s.matrixVolume[i][0];
      gains->g[2 * i + 1] = s.matrixVolume[i][1];
    }
    return;
  }
  // Lets a caller ask for display values alone, without an array of its own.
  SurroundGains scratch;
  SurroundGains* out = gains != nullptr ? gains : &scratch;
  std::fill(std::begin(out->g), std::end(out->g), 0.0f);
  double x = s.sourceX[0], y = s.sourceY[0];
  // Order of precedence: the caller's point, then the automated point unless a movement is being
  // recorded, then the set-up's own source. The live block counts only within the automated case.
  if (position != nullptr) {
    x = position[0];
    y = position[1];
  } else if ((s.editFlags & kSurroundAutomated) != 0 && (s.editFlags & kSurroundRecording) == 0) {
    x = s.currentX[0];
    y = s.currentY[0];
    if (const SurroundExtra* live = (flags & kGainsLivePosition) != 0 ? SurroundExtraOf(&s) : nullptr) {
      x = live->liveX[0];
      y = live->liveY[0];
    }
  }
  const int count = MainSpeakers(layout);
  const bool lfeOnly = (s.trackFlags & kSurroundLfeOnly) != 0;
  for (int side = 0; side < 2; ++side) {
    if (side == 1) SecondSourcePosition(s, &x, &y);
    double g[kMaxSpeakers] = {};
    if (s.pannerMode == 2) AngleGains(layout, s, x, y, g);
    else if (s.pannerMode == 1) PanLawGains(layout, s, x, y, g);
    else SoundFieldGains(layout, s, x, y, g);
    // Limits the sum over the speakers, separately for each input side. At level 0 dB, gains
    // summing to 2 are halved while a sum of 0.8 stays, since d is never below 1. It runs before
    // mute and speaker level, so those do not change the divisor.
    if (s.sigmaConstFlag == 1) {
      double sum = 0.0;
      for (int i = 0; i < count; ++i) sum += g[i];
      double d = sum / std::pow(10.0, s.sigmaConstLevel / 20.0);
      if (d < 1.0) d = 1.0;
      for (int i = 0; i < count; ++i) g[i] /= d;
    }
    for (int i = 0; i < count; ++i) {
      if ((s.channelFlags[i] & 1) != 0) g[i] = 0.0;
      else if (s.speakerLevel[i] > 0.00001f) g[i] *= s.speakerLevel[i];
      // Needed this early because the fold further down returns before the final clearing.
      if (lfeOnly) g[i] = 0.0;
      const float v = AsFloat(g[i]);
      // Mode 5 keeps the inputs apart: left speakers take only the left input, right speakers only
      // the right, those on the centre line half of each. Both passes write the same values, as
      // the point does not move in this mode.
      if (s.sourceMode == 5) {
        const double sx = SpeakerX(layout, i);
        if (sx < 0.0) out->g[2 * i] = v, out->g[2 * i + 1] = 0.0f;
        else if (sx > 0.0) out->g[2 * i] = 0.0f, out->g[2 * i + 1] = v;
        else out->g[2 * i] = out->g[2 * i + 1] = v / 2.0f;
      } else if (s.sourceMode == 0) {
        // Both inputs sit at one point, so each contributes half.
        out->g[2 * i + side] = v / 2.0f;
      } else {
        out->g[2 * i + side] = v;
      }
    }
  }
  // Needs both sides finished. The panning law is excluded because PanLawGains has already shared
  // out the centre.
  if (s.centerLevel < 1.0f && s.pannerMode != 1) SpreadCenter(layout, s.centerLevel, out);
  // Taken before boost and fold, so the panner shows levels per speaker without them. A gain of
  // 0.5 shows as about -6 dB; 0 is caught first because its logarithm is infinite.
  if (display != nullptr) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < 2; ++j) {
        const float v = out->g[2 * i + j];
        display->resultDb[i][j] = v == 0.0f ? kSurroundZeroDb : AsFloat(20.0 * std::log10(std::fabs(v)));
      }
    }
    if (display->curve != nullptr && s.pannerMode != 1) FillCurve(s, display->curve);
  }
  if ((flags & kGainsPanLawBoost) != 0 && s.pannerMode == 1) {
    // For a panLawLevel of 3 this is about 1.41, which brings the law's midpoint of 0.708 back to
    // 1.
    const float boost = AsFloat(std::pow(10.0, std::fabs(s.panLawLevel) / 20.0));
    for (int i = 0; i < 2 * count; ++i) out->g[i] *= boost;
  }
  if ((flags & kGainsFold) != 0) {
    FoldSurroundGains(layout, out);
    // Entries 4 and 5 mean the rear only after the fold. The two flags multiply, giving about 2.83
    // together.
    if ((flags & kGainsRearPlus3dB) != 0) out->g[4] *= 1.41253754462f, out->g[5] *= 1.41253754462f;
    if ((flags & kGainsRearDouble) != 0) out->g[4] *= 2.0f, out->g[5] *= 2.0f;
    return;
  }
  if (lfeOnly) {
    for (int i = 0; i < 2 * count; ++i) out->g[i] = 0.0f;
    if (display != nullptr) {
      for (int i = 0; i < count; ++i) display->resultDb[i][0] = display->resultDb[i][1] = kSurroundZeroDb;
    }
  }
}

}  // namespace

namespace {
// One buffer for the whole program: each call with curve 1 overwrites it, and references handed
// out earlier then show the new curve.
DistanceCurve& UiCurve() {
  static DistanceCurve curve{};
  return curve;
}
}  // namespace

const DistanceCurve& PannerDistanceCurve() { return UiCurve(); }

void ComputeSurroundGains(ProjektInfo* project, SurroundSetup* setup, int curve, int flags, SurroundGains* gains) {
  const SpeakerLayout* layout = GetSpeakerLayout(project);
  if (layout == nullptr || setup == nullptr) return;
  SurroundGainDisplay display{};
  // Starts from the stored levels because the whole array is written back below, while the
  // computation fills only the main speakers.
  std::memcpy(display.resultDb, setup->resultDb, sizeof display.resultDb);
  display.curve = curve == 1 ? &UiCurve() : nullptr;
  ComputeSurroundGains(*layout, *setup, flags, gains, &display);
  if (setup->pannerMode != 3) {
    // The set-up may be playing: what is shown lands through its one writer.
    EditSurroundSetup(setup, [&](SurroundSetup& s) {
      std::memcpy(s.resultDb, display.resultDb, sizeof s.resultDb);
      // The sound field clears autoLength on each call, the angle mode only when the curve was
      // asked for, the panning law never.
      if (s.pannerMode != 1 && (s.pannerMode == 0 || curve == 1)) s.autoLength = 0;
    });
  }
}

}  // namespace rx
