#pragma once
// The small rules of the panner window that need no window: pixels of the
// field against its units, where a dropped point lands, what a joystick
// press takes, the level circles, the speaker abbreviations, the cascade
// of new panners, the limits of the typed values and the drawn path of a
// movement. Any thread; no state but the path buffer the caller owns.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mixing/surround_setup.h"

namespace rx {

// Pixels kept free at the field's edge when a point is dropped.
inline constexpr int kPannerDropMargin = 12;
// A joystick press takes a point that lies less than this many pixels away
// in both directions.
inline constexpr int kPannerJoystickReach = 8;
// A drawn movement holds at most this many pointer positions.
inline constexpr int kMaxDrawnPathPoints = 100000;
// Vertical step between the panners of consecutive tracks opened without a
// stored place.
inline constexpr int kPannerCascadeStep = 45;

// Field units of a pixel of a field `width` x `height` pixels (truncated).
[[nodiscard]] int PixelToFieldX(int px, int width);
[[nodiscard]] int PixelToFieldY(int py, int height);
[[nodiscard]] int FieldToPixelX(int x, int width);
[[nodiscard]] int FieldToPixelY(int y, int height);
// Where a point released at pixel (px, py) lands, in field units: the
// pixel is first kept `margin` pixels inside the field.
[[nodiscard]] FieldPoint DropPosition(int px, int py, int width, int height, int margin = kPannerDropMargin);
// Whether a joystick press at (px, py) takes the point drawn at (tx, ty).
[[nodiscard]] bool JoystickTakes(int px, int py, int tx, int ty);
// Whether the stick moved from (fx, fy) to (tx, ty) by more than the 2
// pixels of its jitter in either direction: smaller moves redraw nothing.
[[nodiscard]] bool JoystickMoved(int fx, int fy, int tx, int ty);

// Panning-law mode: the radius of the filled level circle of a speaker at
// `db`; 0 (the hollow ring only) at -50 dB or less. 36 at 0 dB.
[[nodiscard]] int LevelCircleRadius(double db);
// The level a speaker shows from its two sides' dB values (-90 when both
// gains are zero).
[[nodiscard]] double SpeakerLevelDb(double leftDb, double rightDb);
// The panner's colour ramp entry of a level, as 0x00BBGGRR.
[[nodiscard]] uint32_t PannerRampColour(double db);

// The label of a speaker: the first character, every character after a
// blank and every capital or digit, at most size - 1 of them.
[[nodiscard]] std::string AbbreviateSpeakerName(const char* name, int size = 8);

// The top of a panner of track `trackNumber` without a stored place,
// counted from the top of the free area `freeHeight` pixels high (the main
// window's client height less the panner's). A panner as tall as the area
// or taller opens at its top.
[[nodiscard]] int PannerCascadeTop(int trackNumber, int freeHeight);

// A value as the panner and its dialogs show it: printf's `format` (one
// double), and a value that rounds to zero without its sign.
[[nodiscard]] std::string PannerNumberText(const char* format, double v);
// A number typed into a panner field: its first 10 characters read as a
// decimal, 0 when they are none.
[[nodiscard]] double PannerTypedNumber(std::string text);

// Typed values as the panner's fields keep them.
// The centre field in percent: kept to 0 .. 100, answered as 0 .. 1.
[[nodiscard]] float CentreLevelFromTyped(double percent);
// The LFE field in dB: -90 or less mutes (false); otherwise kept to
// -90 .. 10 and answered as a linear volume in `volume`.
[[nodiscard]] bool LfeVolumeFromTyped(double db, float* volume);
// The text the LFE field shows.
[[nodiscard]] std::string LfeFieldText(int lfeOn, float lfeVolume);
// The bass dialog's LFE volume field: kept to -90 .. 10 dB; `shown` is the
// text the field shows afterwards ("%.2f").
[[nodiscard]] float BassVolumeFromTyped(double db, std::string* shown);
// The speaker the speaker combo's entry selects: entry i stands for
// channelOfSpeaker[i], kept to 0 .. count - 1.
[[nodiscard]] int SpeakerOfComboEntry(const SpeakerLayout& layout, int entry);

// The legends beside the field: the X legend above it reads 100 at the
// left edge, "0%" in the middle and -100 at the right; the Y legend left
// of it reads from 75 below the top (100 stays unwritten) down to -100 at
// the bottom, right-aligned 3 pixels left of `right` and standing on the
// place of its tick. `ticks` labels per side; the span is the field's
// (left, top, right, bottom) in pixels.
struct LegendLabel {
  std::string text;
  int x;  // centre (X legend) or right end (Y legend)
  int y;  // top (X legend) or bottom (Y legend)
};
// `scale` narrows the ticks towards the middle: in panning-law mode the
// speakers stand inside the field (X 0.93, Y 0.89 of its half) and the
// legends keep to them.
[[nodiscard]] std::vector<LegendLabel> XLegendLabels(int left, int right, int top, int ticks = 4, double scale = 1.0);
[[nodiscard]] std::vector<LegendLabel> YLegendLabels(int top, int bottom, int right, int textHeight, int ticks = 4,
                                                     double scale = 1.0);
// The two knobs beside the channel swaps, 0 .. 200: the track's pan word
// (-32768 .. 32767, centre 0) and the float the strip keeps in the word
// after it (-1 .. 1, centre 0; a word that is no number shows the centre).
[[nodiscard]] int PannerPanKnobPosition(int32_t pan);
[[nodiscard]] int PannerWidthKnobPosition(int32_t word);

// The legends' scales of a panner mode (X, Y).
inline constexpr double kPanLawLegendScaleX = 0.93, kPanLawLegendScaleY = 0.89;

// Sound-field mode: the rings around the source that show where the level
// falls to each step of 1 dB, from 90 dB below the source level up to it,
// largest first. radius in pixels of a field `width` pixels wide; a ring
// less than 2 pixels inside the one before is left out.
struct LevelRing {
  int radius;
  double db;
};
[[nodiscard]] std::vector<LevelRing> SoundFieldRings(const SurroundSetup& setup, int width);

// Angle mode: the wedges on the inner circle (radius `innerRadius` pixels)
// that show how the level falls off to both sides of the source's
// direction, widest (quietest) first. The source stands `dx`, `dy` pixels
// from the field's centre; the spread widens with the width and towards
// the centre. Wedges below -100 dB are left out.
struct LevelWedge {
  double halfWidth;  // degrees to each side of the direction
  double db;
};
struct AngleWedges {
  double direction;  // degrees clockwise from straight up
  std::vector<LevelWedge> wedges;
};
[[nodiscard]] AngleWedges SourceAngleWedges(const SurroundSetup& setup, int dx, int dy, int innerRadius);

// The pointer positions of a movement drawn in the field.
class DrawnPath {
 public:
  void Clear() { points_.clear(); }
  // False, and nothing stored, once the path holds kMaxDrawnPathPoints.
  bool Append(int px, int py);
  [[nodiscard]] int Count() const { return static_cast<int>(points_.size()); }
  [[nodiscard]] const std::vector<FieldPoint>& Points() const { return points_; }

 private:
  std::vector<FieldPoint> points_;
};

// Where the n points of a drawn path go in the marked range [start, end):
// start + i x (end - start) / n, never past end - 1. Empty for n <= 2 (a
// path of two points or fewer writes nothing).
[[nodiscard]] std::vector<int64_t> DrawnPathPositions(int64_t start, int64_t end, int n);
// The envelope values (left-right, front-rear) of a path point at pixel
// (px, py) of a field width x height.
struct PathValues {
  float x;
  float y;
};
[[nodiscard]] PathValues DrawnPathValues(int px, int py, int width, int height);
// The envelope values of a source at field point (x, y): the left-right
// envelope 32768 at the left edge, -32768 at the right; the front-rear one
// 32768 at the front, -32768 at the rear.
[[nodiscard]] PathValues SourceEnvelopeValues(double x, double y);

// The letter held while a source is dragged shapes where it goes.
enum PannerKeyMode : int {
  kKeyFree = -1,
  kKeyKeepX = 0,         // Y or Z: straight to the front or the rear
  kKeyKeepY = 1,         // X: straight to the left or the right
  kKeyKeepDistance = 2,  // C: round the centre at the same distance
  kKeyKeepAngle = 3,     // A: along its direction through the centre
};
// What the reference holds before a drag took one.
inline constexpr float kNoDragReference = -1000.0f;
// Where a source standing at `current` goes when the pointer is at
// `pointer` (field units) with the key of `keyMode` held. `reference`
// keeps the distance or the angle the drag took first (kNoDragReference
// at each press and key release). The result stays on the field.
[[nodiscard]] FieldPoint KeyedSourceMove(int keyMode, FieldPoint current, FieldPoint pointer, float* reference);

}  // namespace rx
