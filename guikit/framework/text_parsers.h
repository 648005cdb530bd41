#pragma once
// Parsers of the value texts in the toolkit's files: rectangles, colours,
// tokens and region point lists. All bounded by the text given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

// One point of a window shape: x and y, measured from the right or bottom
// edge when fromRight / fromBottom is not 0.
struct QVRegionPoint {
  int x = 0;
  int y = 0;
  int fromRight = 0;
  int fromBottom = 0;
};

// Reads up to `count` decimal integers one after another, commas read as
// blanks; stops at the first text that is no number. Numbers not read are 0.
// How many were read.
int ReadDecimalList(std::string_view text, int count, int* out);

// red, green, blue to 0x00BBGGRR, the low 8 bits of each.
COLORREF ColorFromNumbers(const int* rgb);

// "l, t, r, b" (missing numbers 0); false only for null arguments.
bool ParseRect(const char* text, RECT* out);
// "r, g, b" to 0x00BBGGRR, low 8 bits of each; false only for null arguments.
bool ParseColor(const char* text, COLORREF* out);
// Token n (from 1) of text split at separator. A text without the separator
// has no tokens; the last token is the rest after n - 1 separators.
bool GetNthToken(const char* text, std::string* out, const char* separator, int n);
bool GetNthTokenInt(const char* text, int* out, const char* separator, int n);
// Groups of four numbers "(x, y, fromRight, fromBottom)"; an incomplete last
// group is dropped. The number of points.
int ParsePointList(const char* text, std::vector<QVRegionPoint>* out);
// The longest token of text split at any of the separators (the first of
// equal length).
void LongestToken(std::string* out, const char* text, const char* separators);
// True when a name read from a file steps out of the folder it is taken
// relative to: a ".." part between '/' or '\\' separators.
[[nodiscard]] bool QVNameLeavesFolder(std::string_view name);
// Half away from zero: -2.5 gives -3.
int64_t RoundToInt(double x);

}  // namespace rx
