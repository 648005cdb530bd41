/*
 * Feed puts every frame into a ring of recent history and into running peaks, and calls StepDone
 * after each 1000 frames. When the step peak has risen enough, StepDone has LocateOnsetInWindow
 * pick the sub-window, ZeroCrossingBefore shift the place back and Measure complete the record
 * before the hook hears it. All progress lives in members, so a step may span several blocks.
 * Positions count from the run's first frame; origin_ is added only for the record.
 */
#include "effects/beats/onset_tracker.h"

#include <algorithm>
#include <cmath>

namespace rx {

namespace {

// Sub-window peak j (-10..9): negative indexes reach into the previous step.
float Peak(const float previous[10], const float current[10], int j) { return j >= 0 ? current[j] : previous[10 + j]; }

}  // namespace

void OnsetTracker::Reset() {
  // The assignment below would wipe the sensitivity too, so both of its members are carried
  // across.
  const float sensitivity = sensitivity_;
  const bool use = useSensitivity_;
  *this = OnsetTracker{};
  sensitivity_ = sensitivity;
  useSensitivity_ = use;
}

float OnsetTracker::Threshold() const { return useSensitivity_ ? (10000.0f - 100.0f * sensitivity_) * 0.5f : 4000.0f; }

// The last test that holds wins, so they must run from high to low: a threshold of 150 passes 600,
// 400 and 200 and gives 1300.
int OnsetTracker::MinimumDistance(float o) {
  int d = 2500;
  if (o < 600) d = 1900;
  if (o < 400) d = 1600;
  if (o < 200) d = 1300;
  if (o < 100) d = 1000;
  if (o <= 50) d = 750;
  if (o < 10) d = 450;
  return d;
}

int OnsetTracker::LocateOnsetInWindow(const float previous[10], const float current[10]) {
  int loudest = 0;
  for (int i = 1; i < 10; ++i)
    if (current[i] > current[loudest]) loudest = i;
  int located = -100;
  float bestNormalised = 0.0f;
  for (int j = loudest; j >= -9; --j) {
    const float a = Peak(previous, current, j), b = Peak(previous, current, j - 1);
    const float rise = a - b;
    if (rise < 2500.0f) continue;
    float root = std::sqrt(a + b);
    if (root < 1e-6f) root = 1.0f;
    // Dividing by the root favours attacks out of quiet: a rise from 0 to 3000 scores about 55,
    // one from 10000 to 16000 about 37.
    if (located == -100 || rise / root > bestNormalised) {
      bestNormalised = rise / root;
      located = j;
    }
  }
  // Without a rise of 2500 the largest plain rise of at least 500 counts, else the loudest
  // sub-window.
  if (located == -100) {
    float bestRise = 0.0f;
    for (int j = loudest; j >= -9; --j) {
      const float rise = Peak(previous, current, j) - Peak(previous, current, j - 1);
      if (rise >= 500.0f && (located == -100 || rise > bestRise)) {
        bestRise = rise;
        located = j;
      }
    }
  }
  if (located == -100) located = loudest;
  if (located < 9) ++located;
  // Back to where the silence before the attack ends.
  if (located >= 1) {
    float loud = Peak(previous, current, located);
    int quiet = 0, silenceStart = -100;
    for (int j = located; j >= -9; --j) {
      const float t = Peak(previous, current, j);
      if (t >= 1250.0f) {
        quiet = 0;
        loud = t;
        continue;
      }
      ++quiet;
      // Only the first match of the backward walk is kept, the one nearest the onset; a louder
      // sub-window further back resets quiet but not silenceStart.
      if (silenceStart == -100 && (loud - t > 4000.0f || (t < 400.0f && loud - t > 1300.0f) || t < 50.0f))
        silenceStart = j;
      if (quiet >= 3) break;
    }
    if (Peak(previous, current, located) > 2500.0f && silenceStart != -100) located = silenceStart + 1;
  }
  return located;
}

float OnsetTracker::History(int64_t frame) const { return history_[static_cast<size_t>(frame % kHistory)]; }

int64_t OnsetTracker::ZeroCrossingBefore(int64_t position) const {
  // The search reads q - 1 as well, so it ends one frame above the oldest one still held.
  const int64_t oldest = std::max<int64_t>(1, frame_ - kHistory + 1);
  for (int64_t q = std::min(position, frame_ - 1); q >= position - 250 && q >= oldest; --q)
    if (History(q) < 0.0f && History(q - 1) >= 0.0f) return q;
  return position;
}

void OnsetTracker::Measure(int64_t position, OnsetRecord* onset) const {
  const int64_t from = std::max<int64_t>({position, 0, frame_ - kHistory + 1});
  const int64_t to = std::min<int64_t>(position + 600, frame_);
  if (to <= from) return;
  double sum = 0.0;
  int changes = 0;
  for (int64_t q = from; q < to; ++q) {
    sum += historyAbs_[static_cast<size_t>(q % kHistory)];
    if (q > from && (History(q) < 0.0f) != (History(q - 1) < 0.0f)) ++changes;
  }
  const int64_t n = to - from;
  onset->level = static_cast<float>(sum / static_cast<double>(n) / 2.0 / 1000.0);
  // An onset late in its step has fewer than 600 frames after it, so the count is scaled: 20
  // changes in 300 frames become 40, class 2.
  const double scaled = static_cast<double>(changes) * 600.0 / static_cast<double>(n);
  onset->zeroClass = scaled >= 80.0 ? 1 : (scaled >= 30.0 ? 2 : 3);
}

void OnsetTracker::StepDone() {
  peaks_[2] = peaks_[1];
  peaks_[1] = peaks_[0];
  peaks_[0] = stepPeak_;
  const bool first = firstCall_;
  firstCall_ = false;
  const float o = Threshold();
  const int minimum = first ? 450 : MinimumDistance(o);
  const float current = peaks_[0];
  if (current - peaks_[1] > o && current - peaks_[2] > o) {
    // step_ still numbers the current step here: sub-window 4 of step 3 gives 3000 + 400 - 50 =
    // 3350.
    int64_t position = first ? 460 : step_ * kStep + 100 * LocateOnsetInWindow(previousWindows_, windows_) - 50;
    if (current > 200.0f && position > lastOnset_ + minimum) {
      position = ZeroCrossingBefore(position);
      const int64_t at = origin_ + position;
      bool known = false;
      for (const OnsetRecord& r : ring_) known = known || r.position == at;
      if (!known || first) {
        OnsetRecord& r = ring_[static_cast<size_t>(write_)];
        r = OnsetRecord{};
        r.position = at;
        r.strength = current - peaks_[1];
        Measure(position, &r);
        write_ = (write_ + 1) % kRing;
        // An onset in the first step leaves lastOnset_ at its far negative start, so it cannot
        // hold back the next one.
        if (!first) lastOnset_ = position;
        if (firstOnset_ < 0) firstOnset_ = at;
        ++found_;
        if (hook_) hook_(hookUser_, r);
        ++foundInBlock_;
      }
    }
  }
  // This must follow the search, which needs the older peaks; windows_ is not cleared because the
  // next step overwrites all ten.
  std::copy(windows_, windows_ + 10, previousWindows_);
  ++step_;
}

int OnsetTracker::Feed(const float* samples, int64_t frames, int channels, int64_t origin, OnsetHook onOnset,
                       void* user) {
  if (!samples || frames <= 0) return 0;
  if (frame_ == 0) origin_ = origin;
  hook_ = onOnset;
  hookUser_ = user;
  foundInBlock_ = 0;
  const bool stereo = channels >= 2;
  for (int64_t i = 0; i < frames; ++i) {
    const float l = samples[i * channels];
    // Mono is doubled so that it meets the thresholds like stereo with two equal channels.
    const float r = stereo ? samples[i * channels + 1] : l;
    const float v = (std::fabs(l) + std::fabs(r)) * 32768.0f;
    const size_t h = static_cast<size_t>(frame_ % kHistory);
    history_[h] = (l + r) * 32768.0f;
    historyAbs_[h] = v;
    ++frame_;
    stepPeak_ = std::max(stepPeak_, v);
    windowPeak_ = std::max(windowPeak_, v);
    if (++inWindow_ == kSubWindow) {
      windows_[window_] = windowPeak_;
      window_ = std::min(window_ + 1, 9);
      windowPeak_ = 0.0f;
      inWindow_ = 0;
    }
    if (++inStep_ == kStep) {
      StepDone();
      stepPeak_ = 0.0f;
      inStep_ = 0;
      window_ = 0;
    }
  }
  hook_ = nullptr;
  return foundInBlock_;
}

}  // namespace rx
