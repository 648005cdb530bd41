/*
 * Converts times and sample positions to text and back, in integer arithmetic that cuts off
 * remainders. The three parsers share SplitFields, which checks the characters and yields one to
 * four colon fields and the fraction digits. Each parser then sets its own limits on the number of
 * fields and on a fraction, and answers -1 for what it refuses.
 */
#include "shell/services/time_texts.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace rx {
namespace {

// Shared by FormatSmpte and ParseSmpte, which must count the same frames to read each other's
// texts.
constexpr int kSmpteFps = 25;

// Splits "a:b:c[.f]" into its colon fields (digits only) and the fraction
// digits; false for anything else.
bool SplitFields(const std::string& text, std::vector<int64_t>* fields, std::string* fraction) {
  fields->clear();
  fraction->clear();
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  if (i == end) return false;
  int64_t value = 0;
  bool digits = false, inFraction = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (inFraction) {
        fraction->push_back(c);
      } else {
        // Tested before the multiplication, so a field stays at or below 1000000009 and cannot
        // overflow.
        if (value > 100000000) return false;
        value = value * 10 + (c - '0');
        digits = true;
      }
    } else if (c == ':' && !inFraction) {
      // Each field needs a digit: ":5" and "1::2" fail here, "1:" and ".5" at the test after the
      // loop.
      if (!digits) return false;
      fields->push_back(value);
      value = 0;
      digits = false;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  fields->push_back(value);
  return fields->size() <= 4;
}

}  // namespace

std::string FormatMsTime(int64_t ms, int mode) {
  if (ms < 0) ms = 0;
  // Hours do not wrap at 24. 3723456 ms gives 1, 2 and 3, shown in mode 3 as "01:02:03.4" with the
  // rest cut off.
  const long h = static_cast<long>(ms / 3600000), m = static_cast<long>(ms / 60000 % 60),
             s = static_cast<long>(ms / 1000 % 60);
  char text[48];
  if (mode == 1) std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", h, m, s);
  else if (mode == 3) std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%01ld", h, m, s, static_cast<long>(ms % 1000 / 100));
  else std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%03ld", h, m, s, static_cast<long>(ms % 1000));
  return text;
}

std::string FormatSmpte(int rate, int64_t position, int) {
  if (rate <= 0) rate = 44100;
  if (position < 0) position = 0;
  const int64_t seconds = position / rate;
  // The samples beyond the full second, scaled to frames: 22050 at rate 44100 is 12.5 and gives
  // frame 12.
  const long frames = static_cast<long>(position % rate * kSmpteFps / rate);
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", static_cast<long>(seconds / 3600),
                static_cast<long>(seconds / 60 % 60), static_cast<long>(seconds % 60), frames);
  return text;
}

int64_t ParseMsTime(const std::string& text) {
  std::vector<int64_t> f;
  std::string fraction;
  if (!SplitFields(text, &f, &fraction) || f.size() > 3) return -1;
  int64_t seconds = 0;
  for (int64_t v : f) seconds = seconds * 60 + v;
  int64_t ms = 0;
  // Takes exactly three digits, padding with zeros or dropping the rest: "5.5" is 5500 ms,
  // "5.1239" is 5123 ms.
  for (size_t i = 0; i < 3; ++i) ms = ms * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return seconds * 1000 + ms;
}

int64_t ParseSmpte(int rate, const std::string& text) {
  std::vector<int64_t> f;
  std::string fraction;
  if (!SplitFields(text, &f, &fraction) || !fraction.empty()) return -1;
  // The last field counts frames once all four are given.
  int64_t frames = 0;
  if (f.size() == 4) {
    frames = f.back();
    f.pop_back();
    if (frames >= kSmpteFps) return -1;
  }
  int64_t seconds = 0;
  for (int64_t v : f) seconds = seconds * 60 + v;
  // At rate 44100 "0:0:1:5" is 44100 + 5 * 44100 / 25 = 52920 samples.
  return seconds * rate + frames * rate / kSmpteFps;
}

int64_t ParseTimeOfDay(const std::string& text) {
  std::vector<int64_t> f;
  std::string fraction;
  if (!SplitFields(text, &f, &fraction) || f.size() > 3 || !fraction.empty()) return -1;
  while (f.size() < 3) f.push_back(0);  // "7" is 07:00:00, "7:30" half past seven
  // SplitFields lets no minus sign through, so only the upper limits need a test.
  if (f[0] > 23 || f[1] > 59 || f[2] > 59) return -1;
  return f[0] * 3600 + f[1] * 60 + f[2];
}

}  // namespace rx
