#pragma once
// One lane of a project window: its background and the waveform of one
// channel, column by column from the samples, or from the 1:128 overview
// (and that overview's own) once a column covers more than 128 frames.
// Built in a memory bitmap of the lane and copied to the window in one
// block. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

struct VPointer;

// The view's colours (COLORREF, 0x00BBGGRR). The first five are the
// user's: GetViewColours takes them from the settings' colours each time,
// so that a colour set there shows at the next redraw.
struct ViewColours {
  COLORREF sampleForeground = 0;  // "ForeGround"
  COLORREF sampleBackground = 0;  // "BackGround"
  COLORREF windowBackground = 0;  // "Window"
  COLORREF laneTop = 0;           // "VIP Background"
  COLORREF laneBottom = 0;        // "VIP Background2"
  COLORREF selectedObjectWave = 0x0000FF;
  COLORREF waveOutline = 0x000000;
  COLORREF objectGradient = 0xFF6464;     // RGB(100, 100, 255): later objects of a track lean to it
  COLORREF objectFlag = 0x11FFCA;         // RGB(202, 255, 17)
  COLORREF objectDefaultBottom = 0xB0A0A0;  // RGB(160, 160, 176)
  COLORREF selectedObjectTop = 0xC8C8FF;    // RGB(255, 200, 200)
  COLORREF selectedObjectBottom = 0xA0A0F0; // RGB(240, 160, 160)
  COLORREF crossfadeEdge = 0x00FFFF;        // RGB(255, 255, 0): a crossfaded start's 2-px edge
  COLORREF dottedLine = 0x000000;           // an object's end short of a wave view's end
};
ViewColours& GetViewColours();

inline constexpr int kTextEmpty = 21256;  // "EMPTY"
inline constexpr COLORREF kEmptyTextColour = 0x0000FF;
// The declipper's clipping-level mark over the waveform.
inline constexpr COLORREF kClipMarkColour = 0x2828FF;

// Which data a section of `frames` frames over `width` pixels is drawn
// from: 0 the samples, 1 the overview, 2 the overview's overview.
[[nodiscard]] int LaneDataLevel(const SampleInfo* sample, int64_t frames, int32_t width);

// What to draw: `sample` (a wave's interleaved channels) channel
// `channel` over the mapping's section and rectangle. `sourceOffset` maps
// the mapping's positions into the sample (an object's source: source
// position = position - objectStart + sourceOffset).
struct LaneDrawContext {
  SampleInfo* sample = nullptr;
  int channel = 0;
  // A two-channel sample shown with its channels together: each column
  // covers the peaks of both (one frame a column: the louder value).
  bool bothChannels = false;
  const ViewMapping* mapping = nullptr;
  int64_t sourceShift = 0;     // added to the mapping's positions to reach the sample's frames
  COLORREF waveColour = 0;
  COLORREF backColour = 0;     // -1: no background
  bool symmetric = false;      // an object's scale: around the lane's middle
  int clipLeft = -1;           // only columns in [clipLeft, clipRight) (-1: the whole lane)
  int clipRight = -1;
  // The background's gradient: its colours (-1: the lane's own), where
  // the lane starts in it (0..1) and the height it runs over (0: the lane's).
  COLORREF gradientTop = static_cast<COLORREF>(-1);
  COLORREF gradientBottom = static_cast<COLORREF>(-1);
  double gradientStart = 0;
  int gradientSpan = 0;
  // The gradient's components cut rather than rounded (the strip an
  // object's crossfade leaves in the next object's colours).
  bool truncateGradient = false;
  int trackIndex = 0;
  // The object drawn, its place in its track and the object before it
  // (the crossfade hatching leaves every other column of their overlap).
  const PlayListEntry* object = nullptr;
  const PlayListEntry* previous = nullptr;
  int objectIndex = 0;
  // The track that holds the object: its volume (or shown volume
  // envelope) scales the object's waveform with the fades.
  SampleInfo* ownerTrack = nullptr;
  // The lane's background alone (a track header's): no waveform, and no
  // "EMPTY" under the header's controls.
  bool backgroundOnly = false;
};

// What the display gain of an object's columns keeps from one column to the
// next: the project and the track that holds the object (its volume, or
// its shown and active volume envelope), the shift from project positions
// to the frames read (a loop pass's own), and the envelope segment found
// last.
struct ObjectGainContext {
  const ProjektInfo* project = nullptr;
  SampleInfo* track = nullptr;
  int64_t sourceShift = 0;
  // Kept by GetObjectDisplayGain.
  const SampleInfo* lookedUp = nullptr;
  bool envelope = false;
  double flat = 1.0;
  int64_t segmentFrom = -1, segmentTo = -1;
  double valueFrom = 0, valueTo = 0;
};
// User-interface thread. Multiplies a column's maximum and minimum by the
// object's display gain at source frame `frame`: the envelope value at the
// project position, else (without automatic scaling) the track's volume, as
// (value + 0x8000) / 65535, times the object's fade factors there. The
// envelope is looked up anew for the first column (`continuing` false), for
// another track, or outside the segment found last; inside it the value is
// interpolated between the segment's ends.
void GetObjectDisplayGain(const PlayListEntry* object, int64_t frame, float* max, float* min,
                          ObjectGainContext* context, bool continuing);

// The two colours of a lane's background gradient (a wave's in grey).
void GetLaneBackgroundColours(const ProjektInfo* project, int trackIndex, COLORREF* top, COLORREF* bottom);
// Each component the mean of the three.
[[nodiscard]] COLORREF GreyOf(COLORREF c);
// top + t x (bottom - top) per component, rounded (or truncated).
[[nodiscard]] COLORREF GradientColour(COLORREF top, COLORREF bottom, double t, bool truncate);

// An arrangement lane zoomed out beyond full scale: the part above the
// value 32768 shaded (not with automatic scaling).
void ShadeAboveFullScale(const ProjektInfo* project, const ViewMapping* mapping, HDC dc, int left, int right);
// Draws straight into `dc` (a lane's memory bitmap or an object box): the
// background (a gradient, flat in line mode), the columns of the waveform
// (filled, or as an outline with the option words' outline bits), and at
// an extreme vertical zoom a line at every whole value.
void DrawLaneContents(HDC dc, const ProjektInfo* project, const LaneDrawContext& request);
// User-interface thread. Widen the running minimum and maximum (set by the
// caller) by `count` values read from the cursor, in the sample's own scale
// (8-bit values signed bytes, float values as stored): on a two-channel
// sample (count + 1) / 2 frames, only the first value of each when
// `oneChannel` (the cursor started on the wanted channel), else both; on a
// one-channel sample `count` values. Each takes the width its name says.
void ScanPeaks8(VPointer* cursor, int64_t count, bool oneChannel, float* min, float* max);
void ScanPeaks16(VPointer* cursor, int64_t count, bool oneChannel, float* min, float* max);
void ScanPeaksFloat(VPointer* cursor, int64_t count, bool oneChannel, float* min, float* max);

// The largest magnitude of the sample's values over frames [from, to) of
// every channel, read from the overview levels once a part reaches 16385
// frames (a 16-bit scale).
[[nodiscard]] float ScanPeakMagnitude(SampleInfo* sample, int64_t from, int64_t to);
// The lane of a wave project's channel (kBothChannels: a two-channel
// sample's channels together), double-buffered: built in a memory bitmap
// of the lane's size and copied in one BitBlt.
inline constexpr int kBothChannels = -1;
void DrawTrackLane(HDC dc, const ProjektInfo* project, SampleInfo* sample, int channel,
                   const ViewMapping* mapping);
// Whether a wave's two channels are drawn in halves of its lane (view
// option 0x2000 on a two-channel sample that is not a linked pair), or
// together over the whole lane.
[[nodiscard]] bool IsStereoSplit(const ProjektInfo* project, const SampleInfo* sample);
// The rectangle channel `channel` of a wave's lane `lane` is drawn in: its
// half with the split (the first half height/2 rows, the second below it),
// the whole lane when two channels are shown together, one strip each of
// a sample of more channels.
[[nodiscard]] RECT WaveChannelRect(const ProjektInfo* project, const SampleInfo* sample, const RECT& lane,
                                   int channel);

}  // namespace rx
