#pragma once
// The FFT processor's filter curve as text: one line per bin, the bin's
// frequency in Hz and its amplification factor. The reader takes any text
// of that kind, also one a user typed or another program wrote: "," counts
// as a decimal point, "#" begins a comment, any other character separates
// the two numbers.
//
// Any thread; pure functions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CurveTextPair {
  double frequency = 0.0;
  double factor = 0.0;
};

// The pairs of the text's lines, in order; a line without two numbers
// gives none.
std::vector<CurveTextPair> ParseCurveText(std::string_view text);

// n values as text, bin i at i * sampleRate / (2 n): for a file each line
// "%g\t%g\n" and the closing comment line, for the clipboard "%g\t%g\r\n"
// and nothing else.
std::string FormatCurveText(const float* values, int32_t n, int32_t sampleRate, bool forClipboard);
