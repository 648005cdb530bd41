/*
 * Converts a filter curve to text and back. The parser moves one shared offset through the text, a
 * line per call, and keeps the lines that yield two numbers. Values are written with %g, so they
 * come back rounded to six significant digits.
 */
#include "effects/compute/curve_text.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'E' || c == 'e';
}

// One line from `at`: 1 with a pair, 0 without, 2 at the end of the text.
int ParseCurveTextLine(std::string_view text, size_t* at, CurveTextPair* pair) {
  // Tested only before reading, so a last line without a newline still yields its pair.
  if (*at >= text.size()) return 2;
  std::string numbers[2];
  int current = 0;
  bool ended = false;  // the second number has ended: the rest is ignored
  while (*at < text.size()) {
    const char c = text[(*at)++];
    if (c == '\n') break;
    if (c == '#') {
      while (*at < text.size() && text[*at] != '\n') ++*at;
      // The newline stays unread for the loop to break on; if it were consumed here, the next
      // line's numbers would join this one.
      continue;
    }
    if (ended) continue;
    if (IsNumberChar(c)) {
      numbers[current].push_back(c == ',' ? '.' : c);
    } else if (!numbers[current].empty()) {
      if (current == 0) {
        current = 1;
      } else {
        ended = true;
      }
    }
  }
  if (numbers[0].empty() || numbers[1].empty()) return 0;
  pair->frequency = std::atof(numbers[0].c_str());
  pair->factor = std::atof(numbers[1].c_str());
  return 1;
}

}  // namespace

std::vector<CurveTextPair> ParseCurveText(std::string_view text) {
  std::vector<CurveTextPair> pairs;
  size_t at = 0;
  CurveTextPair pair;
  for (int r = 0; (r = ParseCurveTextLine(text, &at, &pair)) != 2;)
    if (r == 1) pairs.push_back(pair);
  return pairs;
}

std::string FormatCurveText(const float* values, int32_t n, int32_t sampleRate, bool forClipboard) {
  std::string text;
  if (values == nullptr || n <= 0) return text;
  char line[96];
  for (int32_t i = 0; i < n; ++i) {
    // With n = 4 at 48000 Hz the bins lie at 0, 6000, 12000 and 18000 Hz; half the rate is never
    // reached.
    const double frequency = static_cast<double>(i) * sampleRate / (2.0 * n);
    std::snprintf(line, sizeof line, forClipboard ? "%g\t%g\r\n" : "%g\t%g\n", frequency,
                  static_cast<double>(values[i]));
    text += line;
  }
  if (!forClipboard) text += "\n# first row: frequency in Hz \t  second row: amplification factor";
  return text;
}
