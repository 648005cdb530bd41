/*
 * Converts a length in samples to the three texts of the generator dialogs and back. FormatLengths
 * writes the texts, ParseLength reads one of them at a given rate and frame rate and answers -1
 * for a text that is no length. Parsed values can lie outside the range a project may have, so
 * callers pass them through HeldLength.
 */
#include "effectui/dialogs/generator_lengths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "effects/generators/smpte_ltc.h"
#include "effects/generators/wave_generator.h"
#include "engine/core/time_texts.h"
#include "engine/storage/storage_diskspace.h"
#include "engine/storage/systembase.h"

namespace rx::gen {

namespace {

int RateOr44100(int rate) { return rate > 0 ? rate : 44100; }
int FpsOr25(int fps) { return fps >= 1 && fps <= 30 ? fps : 25; }

bool HasDigit(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "h:m:s:f" with fewer fields taken from the right ("5" five seconds,
// "1:00:00" an hour); the frames field only with all four. False for any
// other character or an empty field.
bool SplitTimeCode(const std::string& text, std::vector<int64_t>* fields) {
  fields->clear();
  int64_t value = 0;
  bool digits = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      // Checked before the next digit is added, so a field stays below about ten thousand million
      // and cannot overflow.
      if (value > 1000000000) return false;
      value = value * 10 + (c - '0');
      digits = true;
    } else if (c == ':') {
      if (!digits) return false;
      fields->push_back(value);
      value = 0;
      digits = false;
    } else {
      return false;
    }
  }
  // Catches an empty text and a trailing colon, as in "1:00:".
  if (!digits) return false;
  fields->push_back(value);
  return fields->size() <= 4;
}

}  // namespace

int SmpteDisplayFrameRate() { return FpsOr25(GetProgramDefaults().smpteFrameRate); }

void SetSmpteDisplayFrameRate(int fps) { GetProgramDefaults().smpteFrameRate = FpsOr25(fps); }

int FramesCountedPerSecond(int32_t code) { return LtcRateOfCode(code).framesPerSecond; }

LengthTexts FormatLengths(int64_t samples, int rate, int fps) {
  rate = RateOr44100(rate);
  fps = FpsOr25(fps);
  samples = std::max<int64_t>(samples, 0);
  LengthTexts t;
  t.samples = FormatGroupedNumber64(samples);
  t.ms = FormatGroupedNumber64(static_cast<int64_t>(std::llround(static_cast<double>(samples) * 1000.0 / rate)));
  const int64_t seconds = samples / rate;
  // Rounds down, unlike the milliseconds: 22050 samples at 44100 Hz and 25 frames give 500 ms but
  // frame 12, not 12.5.
  const long frames = static_cast<long>(samples % rate * fps / rate);
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", static_cast<long>(seconds / 3600),
                static_cast<long>(seconds / 60 % 60), static_cast<long>(seconds % 60), frames);
  t.smpte = text;
  return t;
}

int64_t ParseLength(LengthUnit unit, const std::string& text, int rate, int fps) {
  rate = RateOr44100(rate);
  fps = FpsOr25(fps);
  switch (unit) {
    case LengthUnit::kSamples:
      if (!HasDigit(text)) return -1;
      // Zero is a valid reading, distinct from -1; HeldLength later raises it to 1.
      return std::max<int64_t>(ParseNumber64(text), 0);
    case LengthUnit::kMs: {
      if (!HasDigit(text)) return -1;
      const int64_t ms = std::max<int64_t>(ParseNumber64(text), 0);
      return MsToSamplesAtRate(rate, ms);
    }
    case LengthUnit::kSmpte: {
      std::vector<int64_t> f;
      if (!SplitTimeCode(text, &f)) return -1;
      int64_t frames = 0;
      // The frames are taken off first, so the loop below sees hours, minutes and seconds alone.
      if (f.size() == 4) {
        frames = f.back();
        f.pop_back();
        if (frames >= fps) return -1;
      }
      int64_t seconds = 0;
      for (int64_t v : f) {
        // "1:02:03" runs through 1, 62 and 3723. Stopping early with a value just over the limit
        // keeps the product with the rate small, and HeldLength brings it down to the limit.
        seconds = seconds * 60 + v;
        if (seconds > kLongestGeneratedFrames) return kLongestGeneratedFrames + 1;
      }
      // At 44100 Hz and 25 frames, 10 seconds and 12 frames give 441000 + 21168 = 462168.
      return seconds * rate + frames * rate / fps;
    }
  }
  return -1;
}

int64_t HeldLength(int64_t samples) { return std::clamp<int64_t>(samples, 1, kLongestGeneratedFrames); }

// The result is rounded and held, so even a single sample at half the rate stays 1.
int64_t LengthAtRate(int64_t samples, int oldRate, int newRate) {
  if (oldRate <= 0 || newRate <= 0) return HeldLength(samples);
  return HeldLength(static_cast<int64_t>(std::llround(static_cast<double>(samples) * newRate / oldRate)));
}

}  // namespace rx::gen
