#pragma once
// The colour-coded waveform data of the views: one colour a fixed
// interval of a sample, made in one pass on request (with the busy box) or
// fed block by block while sample data is written, and stored with the
// wave project as "cson" chunks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

struct SampleInfo;
struct ProjektInfo;

// The colour-coded waveform of one sample: one colour (0x00BBGGRR) per
// `framesPerColour` frames, the last for what remains. Red stands for the
// low band (below about 300 Hz), green for the middle, blue for the top
// (above about 3 kHz); each channel's brightness follows the loudness of
// its band (60 dB of range below full scale).
// Entries never computed hold the sample foreground colour of the views
// (a new array is filled with it), which also marks data left incomplete.
struct SampleColourData {
  int32_t framesPerColour = 0;  // the interval
  std::vector<uint32_t> colours;
  // The feed: values since the start and in the current interval, and the
  // analyser (the interval's values) while one is made.
  int64_t fed = 0;
  int32_t inInterval = 0;
  bool analysing = false;
  std::vector<float> analyser;
};

// Frames per colour at a rate: a twentieth of a second.
int32_t ColourUnitFrames(int32_t rate);
// The colour of `count` mono values (16-bit scale) at `rate`.
uint32_t ColourOfStretch(const float* values, int32_t count, int32_t rate);
// User-interface thread. Computes the colour data of every sample of a
// wave project in one pass (or of `sample` alone when the project is null);
// not for virtual projects nor for samples a reader holds on disk (flags
// 0x8008). Playback stops first; the busy box shows while it runs and Esc
// may stop it (the rest keeps the foreground colour). With a project its
// change count is raised and its header saved, which writes the chunks.
// False when a sample could not be read or the user stopped it.
bool ComputeColourData(ProjektInfo* project, SampleInfo* sample);
// A wave project whose samples all have colour data of their length and
// interval, none of it left incomplete: the number of its samples.
// Otherwise the data is computed and 0 answered; 0 for other projects.
int EnsureColourData(ProjektInfo* project);
// More than two entries, the last two still the foreground colour.
[[nodiscard]] bool IsColourDataIncomplete(const SampleInfo* sample);
// From painting, where no box may open: the sample's data is computed once
// the paint is over, and `shown` (the project whose window asked) repainted.
void ComputeColourDataAfterPaint(ProjektInfo* shown, SampleInfo* sample);
// User-interface thread. Brings the colour data of every open wave project
// up to date (all of it made anew when `force`), projects of type flags
// 0x8 or 0x8000 aside. While it runs, the lanes start no computation of
// their own (IsUpdatingAllColourData).
void UpdateAllColourData(bool force);
[[nodiscard]] bool IsUpdatingAllColourData();
// The data of a sample, or null when none was made. The feed may grow or
// drop it on any thread that writes the sample: a reader while samples can
// be written (painting, saving, the searches) takes a copy instead.
const SampleColourData* GetSampleColourData(const SampleInfo* sample);
// The interval and entries of a sample's data, copied under the store's
// lock; false (and `out` emptied) when none was made. Any thread.
bool CopySampleColourData(const SampleInfo* sample, SampleColourData* out);

}  // namespace rx

struct ApplauseObject;

namespace rx {

// The objects of the first track of an arrangement as the applause
// detection reads them: place, range, colours (brought up to date first)
// and a reader of their audio. Objects without a sample are left out.
std::vector<ApplauseObject> ApplauseObjectsOfFirstTrack(ProjektInfo* arrangement);

// The display words of the views (section "Special" of the program ini)
// and their colour-waveform bit.
inline constexpr char kObjectDisplayWord1[] = "ObjectDef1";
inline constexpr char kObjectDisplayWord2[] = "ObjectDef2";
inline constexpr uint32_t kObjectDisplayWord1Default = 0x20045451;
inline constexpr uint32_t kObjectDisplayWord2Default = 0x20047451;
inline constexpr uint32_t kColourWaveformBit = 0x10000000;

// Reads the display words into the program-wide switch: at program start
// and whenever the settings file was changed behind the program's back.
// Not on the audio thread: it reads the disk.
void ReadColourWaveformSetting();
// Any thread, without waiting: whether the colour waveform display is on
// (bit 0x10000000 of either display word as last read or switched; the
// first call reads them when nothing did before).
bool IsColourWaveformOn();
// User-interface thread: switches the colour waveform display over (on when
// it was off, else off) in both display words and repaints the project's
// window (none: nothing to repaint). The document command 39829.
void ToggleColourWaveformDisplay(ProjektInfo* project);
// The feed of freshly written sample data (the cursors and the overview
// builders) and of the one-pass computation. Prepare sizes the array to
// frames / interval + 1 entries (256 for an empty sample), keeping the
// entries it had, and starts an analyser; FeedColourSample takes one value
// (a frame's two values summed) and stores a colour whenever an interval is
// full, growing the array by 256 where the feed runs past it; FeedColourBlock
// feeds `count` frames of the sample's width (8-bit values scaled by 256,
// floats by 65536) from frame `start` on; Finish stores a partly filled
// last interval. Any thread that writes the sample.
void PrepareColourData(SampleInfo* sample);
void FeedColourSample(SampleInfo* sample, int32_t value);
void FeedColourBlock(SampleInfo* sample, const void* data, int64_t start, int64_t count);
void FinishColourData(SampleInfo* sample);
// Drops the sample's colour data.
void FreeColourData(SampleInfo* sample);

// ---- the "cson" chunk of a project file, the column colours and the search ----
// The interval of the colour data in milliseconds (50 at start; the view
// options set 10..10000). Chunks of another interval are not taken.
inline constexpr int32_t kDefaultColourIntervalMs = 50;
[[nodiscard]] int32_t ColourIntervalMs();
void SetColourIntervalMs(int32_t ms);
// The body of one "cson" chunk for sample `channel` (0-based in the
// project's sample list): index, interval ms, count n, n colours, each
// 32-bit little-endian. Empty when the sample has no colour data.
[[nodiscard]] std::vector<uint8_t> BuildColourChunk(const ProjektInfo* project, int channel);
// Takes a chunk body into the sample it names. False, and that sample's
// data dropped, for another interval or a size other than 12 + 4n; false
// and nothing changed for a channel index outside the project's samples.
bool ReadColourChunk(ProjektInfo* project, const uint8_t* body, uint64_t size);
// The whole "cson" chunks (id, size, body) a save of the wave project
// writes: one per sample that has colour data, in sample order.
[[nodiscard]] std::vector<std::string> WriteColourChunk(const ProjektInfo* project);
// At program start: the project files' save writes the colour chunks and
// their load reads them.
void InstallColourChunkHooks();
// Makes the colour waveform above the one the engine's sample cursors feed
// (GetStorageHooks). Once at start; again does no harm.
void InstallColourWaveformHooks();
// The colour of a column at `position` (frames of the sample; level 1 and
// 2: the overview's positions), blended over the middle third of each
// interval into the next colour.
[[nodiscard]] uint32_t ColourOfColumn(const SampleColourData& data, int64_t position, int level);
// What the colour columns of one lane's pass keep from column to column: a
// copy of the track's data (taken at the first column: writers may grow
// the store's array while the lane paints) and, when set, where each
// column goes in place of a fill of its own (a lane batches its columns).
struct ColourColumnContext {
  const SampleInfo* track = nullptr;
  bool looked = false;
  bool has = false;
  SampleColourData data;
  void (*sink)(void* target, int x, int yTop, int yBottom, COLORREF colour) = nullptr;
  void* target = nullptr;
};
// User-interface thread. Paints waveform column x from yTop to yBottom
// (both included) in the colour of the sound at `position`, counted in the
// values of `sample` as stored (the track itself, its overview or the
// overview's overview; halved for a two-channel track), or in
// `overrideColour` unless that is -1. Only with the colour waveform on.
// A track (without one, the project's first sample) that has no colour
// data gets it made once the paint is over, unless all projects are being
// brought up to date or the reader's abort question is open. False when
// nothing was painted (display off, no data yet): the caller paints its
// plain column. Without a context the column is filled into `dc` at once.
bool DrawColourColumn(const ProjektInfo* project, const SampleInfo* sample, const SampleInfo* track, int x,
                      int yTop, int yBottom, int64_t position, HDC dc, COLORREF overrideColour,
                      ColourColumnContext* context = nullptr);
// Offsets (in colour entries, 0 .. searched - pattern, the equal-length
// match included) whose mean squared colour distance to the pattern is
// below `threshold` (0..3200). `step`, when given, is called before every
// 64th offset with the offsets done so far, and once with all of them.
[[nodiscard]] std::vector<int64_t> FindSimilarColourOffsets(
    const std::vector<uint32_t>& pattern, const std::vector<uint32_t>& searched, int threshold,
    const std::function<void(int64_t done, int64_t offsets)>& step = {});

}  // namespace rx
