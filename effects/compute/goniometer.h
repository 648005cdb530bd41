#pragma once
// Where the frames of a stereo graph land on a drawing area: the goniometer
// of the stereo effects sets one pixel per frame, side to the right, mid
// upwards. Any thread; no allocation.
#include <cstdint>

// Left, top, right and bottom edges, laid out as the drawing layer's RECT.
struct GraphArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// For `count` interleaved 16-bit frames (L, R): x = centre x + (R - L) x
// half width / 65536, y = centre y - (L + R) x half height / 65536. The
// points written; 0 for an empty area (top >= bottom or left >= right).
int32_t GoniometerPoints(const int16_t* frames, int32_t count, const GraphArea& area, int32_t* xs, int32_t* ys);
// The stereo image of the multiband enhancer: the same display with the
// scale divided first, x = (R - L) / (65536 / half width) + centre x and
// y = centre y - (L + R) / (65536 / half height), in integers.
int32_t StereoImagePoints(const int16_t* frames, int32_t count, const GraphArea& area, int32_t* xs, int32_t* ys);
