/*
 * Does the arithmetic of shuttle, winding, paging, position text and tempo on its arguments; only
 * SetProjectTempo changes a project. It rounds the tempo first when asked, drops it if nothing
 * would change, checks it against the objects' range and writes pi_Tempo last, so that a cancelled
 * question leaves the project as it was. The two callbacks are empty until their setters run:
 * without a range there is no limit, without a question the answer is Yes.
 */
#include "io/mixer/preview_transport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/records.h"

namespace rx {

namespace {

TempoQuestion& Question() {
  static TempoQuestion q;
  return q;
}

ObjectTempoRange& TempoRange() {
  static ObjectTempoRange r;
  return r;
}

}  // namespace

double ShuttlePositionToSpeed(double x) {
  const double d = std::fabs(x - 0.5);
  const double sign = x > 0.5 ? 1.0 : -1.0;
  if (d < 0.27) {
    // 3.7037 is about 1 / 0.27, so the square reaches 1 where the flat part begins; x = 0.635
    // gives 0.5 squared, 0.25.
    const double s = d * 3.7037;
    return sign * s * s;
  }
  if (d <= 0.37) return sign;
  // 7.6923 is about 1 / 0.13, the distance left from 0.37 to the end at 0.5, so the speed ends at
  // 2.
  return sign * (1.0 + (d - 0.37) * 7.6923);
}

int64_t GetWindStartStep(int64_t sectionLength, int32_t paneWidth) {
  const int64_t width = std::max<int64_t>(paneWidth, 1);
  return std::max<int64_t>(sectionLength / width * 2, 1);
}

int64_t NextWindStep(int64_t step, int64_t projectLength, int64_t sectionLength, bool hasTracks) {
  if (!hasTracks) return 1;
  int64_t next = static_cast<int64_t>(static_cast<double>(step) * 1.05);
  next = std::min(next, projectLength / 8);
  next = std::min(next, sectionLength / 64);
  return std::max<int64_t>(next, 1);
}

bool KeepCursorInSection(VisibleSection& s, int64_t c, int64_t projectLength) {
  const int64_t w = s.end - s.start;
  if (w <= 0) return false;
  if (c > s.end) {
    // With a width of 1200 and the cursor at 5000, a project of 10000 gives 4900 to 6100; one of
    // 6000 is too short for that and gives 4800 to 6000.
    if (c + w * 11 / 12 <= projectLength) {
      s.start = c - w / 12;
    } else {
      s.start = std::max<int64_t>(projectLength - w, 0);
    }
    s.end = s.start + w;
    return true;
  }
  if (c < s.start) {
    // With the same width and the cursor at 4000, the section becomes 2900 to 4100.
    s.start = std::max<int64_t>(c - w + w / 12, 0);
    s.end = s.start + w;
    return true;
  }
  return false;
}

void TrimTransportPosition(char* text, size_t size, int32_t unit) {
  if (!text || size == 0) return;
  size_t n = strnlen(text, size - 1);
  text[n] = '\0';
  if (unit == 1 && n > 10) {
    n -= 4;
    text[n] = '\0';
    // " T" says that the ticks were cut off.
    if (n + 3 <= size) std::strcat(text, " T");
  } else if (unit == 2 && n > 9) {
    text[n - 3] = '\0';
  } else if (unit == 9 && text[0] == '0') {
    // Moving n bytes takes the terminator along with the remaining n - 1 characters.
    std::memmove(text, text + 1, n);
  }
}

double RoundTempoToSamples(double tempo, int32_t rate) {
  if (rate <= 0 || tempo < 1.0) return tempo;
  // 130 at 44100 gives 20353.8 samples, cut to 20353, and so a tempo of about 130.0054.
  const double perBeat = std::trunc(static_cast<double>(rate) * 60.0 / tempo);
  if (perBeat < 1.0) return tempo;
  return static_cast<double>(rate) * 60.0 / perBeat;
}

void SetTempoQuestion(TempoQuestion question) { Question() = std::move(question); }
void SetObjectTempoRange(ObjectTempoRange range) { TempoRange() = std::move(range); }

// The limits are where the extreme factors, scaled with the tempo, reach 0.25 and 4: from 120 with
// factors 0.5 and 2 the range is 60 to 240. Either result pointer may be null.
void AllowedTempoRange(double oldTempo, double minFactor, double maxFactor, double* lower, double* upper) {
  const double m = std::clamp(minFactor, 0.25, 4.0);
  const double M = std::clamp(maxFactor, 0.25, 4.0);
  if (lower) *lower = oldTempo * 0.25 / m;
  if (upper) *upper = oldTempo * 4.0 / M;
}

int SetProjectTempo(ProjektInfo* project, double tempo, int32_t newRate, uint32_t flags) {
  if (!project) return 0;
  if ((flags & kTempoWholeSamples) && project->pi_Rate > 0 && tempo >= 1.0) tempo = RoundTempoToSamples(tempo, project->pi_Rate);
  const double old = project->pi_Tempo;
  if ((tempo < 0 && newRate >= 1) || std::fabs(tempo - old) < 1e-8) return 0;
  double m = 4.0, M = 0.25;
  const bool objects = TempoRange() && TempoRange()(project, &m, &M) != 0;
  if (objects && (flags & kTempoKeepObjects) == 0 && old > 0) {
    double lower = 0, upper = 0;
    AllowedTempoRange(old, m, M, &lower, &upper);
    if (tempo < lower || tempo > upper) {
      // Outside what the objects can follow: the user may still take the
      // tempo, with the objects left as they are.
      const int answer = Question() ? Question()(1186, lower, upper) : kTempoAnswerYes;
      // Only Cancel stops the change; No goes on like Yes.
      if (answer == kTempoAnswerCancel) return 0;
    }
  }
  project->pi_Tempo = tempo;
  return 1;
}

}  // namespace rx
