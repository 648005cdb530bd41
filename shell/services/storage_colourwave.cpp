/*
 * Keeps one colour per fixed interval of a sample in a map guarded by g_lock, and turns those
 * colours into waveform columns, project file chunks and search results. Entries come from a whole
 * pass over the sample, from blocks fed as audio is written, or from a loaded chunk. Both kinds of
 * feed go through the same three steps: prepare the entry, feed values until an interval fills,
 * finish the remainder. Entries without a computed colour hold the view's foreground colour, and
 * the completeness checks look for it at the end of the array. Painting, saving and searching work
 * on copies taken under the lock.
 */
#include "shell/services/storage_colourwave.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "effects/restoration/applause_detector.h"
#include "effects/restoration/sample_value_readers.h"
#include "engine/core/lists.h"
#include "engine/project/objects.h"
#include "engine/core/records.h"
#include "engine/edit/arr_hooks.h"
#include "engine/mixing/effect_slots.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/storage_hooks.h"
#include "engine/storage/systembase.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/strings.h"
#include "platform/ui/bridge/ui_thread.h"
#include "shell/services/please_wait.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "engine/services/settings_flags.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/view_draw.h"

namespace rx {

namespace {

std::mutex g_lock;
// Keyed by the sample's address without owning the sample, so an entry stays until FreeColourData
// erases it. A map keeps references to its values valid while other samples are added, which the
// feed functions rely on. Being a local static, it is built at its first use.
std::map<const SampleInfo*, SampleColourData>& Store() {
  static std::map<const SampleInfo*, SampleColourData> store;
  return store;
}

// si_Size counts the values of all channels together: 88200 values in two channels are 44100
// frames. The lower bound of 1 keeps a channel count of zero from dividing.
int64_t FramesOf(const SampleInfo* s) { return s->si_Size / std::max<int32_t>(s->si_Channels, 1); }

}  // namespace

namespace {
// The sample cursors ask on every block they write: a word in memory, not
// the settings file. -1 until the words were read.
std::atomic<int> g_colourWaveformOn{-1};
}  // namespace

void ReadColourWaveformSetting() {
  const auto word = [](const char* key, uint32_t def) {
    return static_cast<uint32_t>(ReadProgramIniInt("Special", key, static_cast<int>(def)));
  };
  // The two words are joined with OR, so the bit in either one turns the display on.
  const uint32_t words =
      word(kObjectDisplayWord1, kObjectDisplayWord1Default) | word(kObjectDisplayWord2, kObjectDisplayWord2Default);
  g_colourWaveformOn.store((words & kColourWaveformBit) != 0 ? 1 : 0, std::memory_order_relaxed);
}

bool IsColourWaveformOn() {
  if (g_colourWaveformOn.load(std::memory_order_relaxed) < 0) ReadColourWaveformSetting();
  return g_colourWaveformOn.load(std::memory_order_relaxed) == 1;
}

void ToggleColourWaveformDisplay(ProjektInfo* project) {
  // The state is read once, before the loop, so both words get the same new value even if they
  // differed. With the bit set in one word alone the display counts as on, and both are cleared; a
  // bit left behind in one would turn the display on again at the next read.
  const bool on = IsColourWaveformOn();
  // A progress display still on screen finishes before the views change.
  PumpProgressMessages();
  for (const auto& [key, def] : {std::pair{kObjectDisplayWord1, kObjectDisplayWord1Default},
                                 std::pair{kObjectDisplayWord2, kObjectDisplayWord2Default}}) {
    const uint32_t word = static_cast<uint32_t>(ReadProgramIniInt("Special", key, static_cast<int>(def)));
    const uint32_t next = on ? word & ~kColourWaveformBit : word | kColourWaveformBit;
    WriteProgramIniInt("Special", key, static_cast<int>(next));
  }
  // Stored before the redraw, because DrawColourColumn asks this switch for each column it paints.
  g_colourWaveformOn.store(on ? 0 : 1, std::memory_order_relaxed);
  if (project != nullptr) RedrawArrangement(project);
  if (const auto record = GetEffectSlotHooks().recordUsageEvent) record("Comparisonic switched.fct");
}


void FreeColourData(SampleInfo* sample) {
  std::lock_guard<std::mutex> g(g_lock);
  Store().erase(sample);
}

int32_t ColourUnitFrames(int32_t rate) { return std::max<int32_t>(1, (rate > 0 ? rate : 44100) / 20); }

uint32_t ColourOfStretch(const float* values, int32_t count, int32_t rate) {
  if (!values || count <= 0) return 0;
  const double r = rate > 0 ? rate : 44100;
  // Two one-pole low-passes split the stretch into three bands.
  const double aLow = 1.0 - std::exp(-2.0 * M_PI * 300.0 / r);
  // At 44100 Hz the two factors come to about 0.042 and 0.348. What the first filter passes is the
  // low band, the difference between the filters is the middle, and what the second one holds back
  // is the top.
  const double aHigh = 1.0 - std::exp(-2.0 * M_PI * 3000.0 / r);
  double lp1 = 0.0, lp2 = 0.0, eLow = 0.0, eMid = 0.0, eTop = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double x = values[i];
    lp1 += aLow * (x - lp1);
    lp2 += aHigh * (x - lp2);
    eLow += lp1 * lp1;
    eMid += (lp2 - lp1) * (lp2 - lp1);
    eTop += (x - lp2) * (x - lp2);
  }
  // Pure digital silence ends here as 0, which is black.
  if (eLow + eMid + eTop <= 0.0) return 0;
  // Each band's loudness, in dB over 60 dB of range, sets its channel on
  // its own: loud broadband material (applause, crowd noise) is bright in
  // all three, a tone only in its band. A share of one loudness would keep
  // the three channels on a sphere that never reaches the light greys of
  // the applause detector's colour model.
  auto channel = [&](double e) {
    // Dividing by 32768 puts full scale at 0 dB. An rms of 3276.8 is -20 dB, so the level is 40/60
    // and the channel value 170. The floor of 1e-9 keeps the logarithm away from zero, and the
    // clamp catches frames whose two summed channels exceed full scale.
    const double rms = std::sqrt(e / count) / 32768.0;
    const double level = std::clamp((20.0 * std::log10(std::max(rms, 1e-9)) + 60.0) / 60.0, 0.0, 1.0);
    return static_cast<uint32_t>(std::lround(255.0 * level));
  };
  return channel(eLow) | (channel(eMid) << 8) | (channel(eTop) << 16);
}

namespace {

// The feed passes no project, so a sample without a rate gives 0 here. ColourOfStretch then
// assumes 44100, the same rate IntervalOf assumes.
int32_t RateOf(const ProjektInfo* project, const SampleInfo* s) {
  return s->si_Rate > 0 ? s->si_Rate : project != nullptr ? project->pi_Rate : 0;
}

// Multiplied in 64 bits and cut down: 22050 Hz at 50 ms gives 1102 frames. At least 1, since the
// result is used as a divisor.
int32_t IntervalOf(const SampleInfo* s) {
  const int64_t rate = s->si_Rate > 0 ? s->si_Rate : 44100;
  return static_cast<int32_t>(std::max<int64_t>(1, rate * ColourIntervalMs() / 1000));
}

uint32_t Foreground() { return static_cast<uint32_t>(GetViewColours().sampleForeground); }

// Entries a sample's data should have: one more than its whole intervals.
int64_t WantedEntries(const SampleInfo* s, int32_t interval) {
  // 5000 frames at an interval of 2205 need 3 entries, the last for the remaining 590 frames. 4410
  // frames also get 3, but no audio falls into the third, so it keeps the foreground colour even
  // in finished data.
  const int64_t frames = FramesOf(s);
  return frames > 0 ? frames / interval + 1 : 256;
}

// Callers hold g_lock.
void PrepareLocked(SampleInfo* s) {
  // Creates the entry when the sample has none yet. Feed position and analyser are reset in either
  // case, while colours already made are kept.
  SampleColourData& d = Store()[s];
  const int32_t interval = IntervalOf(s);
  const auto wanted = static_cast<size_t>(WantedEntries(s, interval));
  if (d.colours.size() != wanted) {
    // Entries made before stay (the feed may continue where it stopped);
    // the rest is marked as not computed.
    std::vector<uint32_t> next(wanted, Foreground());
    std::copy_n(d.colours.begin(), std::min(wanted, d.colours.size()), next.begin());
    d.colours = std::move(next);
  }
  d.framesPerColour = interval;
  d.fed = 0;
  d.inInterval = 0;
  d.analyser.clear();
  d.analyser.reserve(static_cast<size_t>(interval));
  d.analysing = true;
}

void StoreColour(SampleColourData& d, int64_t index, uint32_t colour) {
  if (index < 0) return;
  // Grows to 256 entries past the index, not by one, so that a feed running beyond the prepared
  // length does not resize at each interval. The new entries carry the foreground colour and so
  // count as not computed.
  if (index >= static_cast<int64_t>(d.colours.size())) d.colours.resize(static_cast<size_t>(index + 256), Foreground());
  d.colours[static_cast<size_t>(index)] = colour;
}

void FeedLocked(const SampleInfo* s, SampleColourData& d, int32_t value) {
  d.analyser.push_back(static_cast<float>(value));
  if (++d.inInterval >= d.framesPerColour) {
    // fed is raised only after this, so it still lies inside the interval just filled: with 2205
    // frames per colour the first one closes at fed 2204, which gives entry 0.
    StoreColour(d, d.fed / d.framesPerColour, ColourOfStretch(d.analyser.data(), d.inInterval, RateOf(nullptr, s)));
    d.analyser.clear();
    d.inInterval = 0;
  }
  ++d.fed;
}

void FinishLocked(const SampleInfo* s, SampleColourData& d) {
  // With nothing left over there is no colour to store, and the entry after the last whole
  // interval stays as it was. For 5000 frames at 2205, fed / interval is 2 and the 590 values left
  // make the colour of entry 2.
  if (d.analysing && d.inInterval > 0 && d.framesPerColour > 0) {
    const int64_t index = d.fed / d.framesPerColour;
    if (index < static_cast<int64_t>(d.colours.size())) {
      d.colours[static_cast<size_t>(index)] =
          ColourOfStretch(d.analyser.data(), d.inInterval, RateOf(nullptr, s));
    }
  }
  d.analysing = false;
  d.inInterval = 0;
  d.analyser.clear();
  // Clearing alone would keep the interval's memory reserved for each sample that was ever fed.
  d.analyser.shrink_to_fit();
}

// Whether the sample's data is there, fits its length and interval and was
// made to its end.
bool HasColourData(const SampleInfo* s) {
  const int32_t interval = IntervalOf(s);
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Store().find(s);
  // After a change of the interval setting the stored interval no longer matches, which makes the
  // data count as missing and be computed again.
  if (it == Store().end() || it->second.framesPerColour != interval) return false;
  const std::vector<uint32_t>& c = it->second.colours;
  if (static_cast<int64_t>(c.size()) < WantedEntries(s, interval)) return false;
  // Two foreground entries are required, because a length that is a whole number of intervals
  // leaves one at the end of complete data.
  return !(c.size() > 2 && c[c.size() - 1] == Foreground() && c[c.size() - 2] == Foreground());
}

// Samples a reader holds on disk are not read through for colours.
constexpr uint32_t kColourSkippedSample = 0x8008;
constexpr int kTextCalculatingColours = 1652;
constexpr int kTextCalculatingGraphics = 21314;

// Reads the sample in chunks of 65536 frames and passes them through the same feed as written
// blocks. True means read to the end, which includes skipped and empty samples; a stop by
// ProcessRunFlag gives false but keeps the colours made so far. The caller's done counter runs on
// across samples.
bool ComputeSampleColours(SampleInfo* s, ProgressReporter* progress, int64_t* done) {
  if ((s->si_Flags & kColourSkippedSample) != 0) return true;
  const int64_t frames = FramesOf(s);
  const int channels = std::max<int32_t>(s->si_Channels, 1);
  // Floats come scaled by 65536, as the feed of written blocks takes them.
  const float scale = s->si_Width == 4 ? 2.0f : 1.0f;
  {
    std::lock_guard<std::mutex> g(g_lock);
    PrepareLocked(s);
  }
  VPointer* vp = frames > 0 ? CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 1) : nullptr;
  if (frames > 0 && vp == nullptr) {
    // Dropped again, so that the prepared array full of foreground entries is not taken for data
    // of this sample.
    FreeColourData(s);
    return false;
  }
  constexpr int64_t kChunk = 65536;
  std::vector<int32_t> values(static_cast<size_t>(std::min(frames, kChunk)));
  int64_t at = 0;
  while (at < frames && ProcessRunFlag.load() != 0) {
    const int64_t n = std::min(kChunk, frames - at);
    for (int64_t f = 0; f < n; ++f) {
      float sum = 0.0f;
      for (int c = 0; c < channels && c < 2; ++c) sum += ReadVPointerSample16(vp);
      // Channels past the second do not enter the colour, but their values must be read to bring
      // the cursor to the start of the next frame.
      for (int c = 2; c < channels; ++c) (void)ReadVPointerSample16(vp);
      values[static_cast<size_t>(f)] = static_cast<int32_t>(std::lrint(sum * scale));
    }
    {
      // Held for one chunk at a time and not during the reading, so painting and writers can get
      // at the store between chunks.
      std::lock_guard<std::mutex> g(g_lock);
      SampleColourData& d = Store()[s];
      for (int64_t f = 0; f < n; ++f) FeedLocked(s, d, values[static_cast<size_t>(f)]);
    }
    at += n;
    *done += n;
    if (progress != nullptr) progress->Update(*done);
  }
  if (vp != nullptr) FreeVPointer(vp, __FILE__, __LINE__);
  std::lock_guard<std::mutex> g(g_lock);
  FinishLocked(s, Store()[s]);
  return at >= frames;
}

}  // namespace

void PrepareColourData(SampleInfo* sample) {
  if (sample == nullptr) return;
  std::lock_guard<std::mutex> g(g_lock);
  PrepareLocked(sample);
}

void FeedColourSample(SampleInfo* sample, int32_t value) {
  if (sample == nullptr) return;
  std::lock_guard<std::mutex> g(g_lock);
  SampleColourData& d = Store()[sample];
  // A feed without a preceding prepare starts one itself. It calls PrepareLocked because g_lock is
  // already held and a std::mutex cannot be locked twice by one thread. The reference d stays
  // valid, as the same map entry is changed in place.
  if (!d.analysing || d.framesPerColour <= 0) PrepareLocked(sample);
  FeedLocked(sample, d, value);
}

void FeedColourBlock(SampleInfo* sample, const void* data, int64_t start, int64_t count) {
  if (sample == nullptr || data == nullptr || count <= 0 || start < 0) return;
  std::lock_guard<std::mutex> g(g_lock);
  SampleColourData* d = &Store()[sample];
  if (!d->analysing || d->framesPerColour <= 0) PrepareLocked(sample);
  // The block states its own position, so the feed can jump: start 5000 at an interval of 2205
  // goes on at entry 2 with 590 frames counted as already there. When the block does follow the
  // last one, the analyser holds those 590 values and they are kept.
  d->fed = start;
  d->inInterval = static_cast<int32_t>(start % d->framesPerColour);
  // A block that does not follow the last one starts its interval with no
  // values of it: the analyser holds only what this feed gave.
  if (static_cast<int32_t>(d->analyser.size()) != d->inInterval) d->analyser.assign(static_cast<size_t>(d->inInterval), 0.0f);
  const int width = sample->si_Width;
  const bool pairs = sample->si_Channels >= 2;
  const int step = std::max<int32_t>(sample->si_Channels, 1);
  for (int64_t f = 0; f < count; ++f) {
    int64_t v = 0;
    for (int c = 0; c < (pairs ? 2 : 1); ++c) {
      // Values are interleaved, so a frame is step values wide even where only two are used: in
      // three channels, frame 2 takes values 6 and 7.
      const int64_t i = f * step + c;
      if (width == 1) {
        // On the 16-bit scale the colours are made on, as the one pass
        // reads them: raw 8-bit values would all look near silence.
        v += static_cast<int64_t>(static_cast<const int8_t*>(data)[i]) * 256;
      } else if (width == 2) {
        v += static_cast<const int16_t*>(data)[i];
      } else {
        v += std::lrint(static_cast<const float*>(data)[i] * 65536.0f);
      }
    }
    // The sum is built in 64 bits and limited here, since float samples may lie far beyond full
    // scale.
    FeedLocked(sample, *d, static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
  }
}

void FinishColourData(SampleInfo* sample) {
  if (sample == nullptr) return;
  std::lock_guard<std::mutex> g(g_lock);
  // Looked up with find, so finishing a sample that was never fed does not leave an empty entry in
  // the store.
  auto it = Store().find(sample);
  if (it != Store().end()) FinishLocked(sample, it->second);
}

bool IsColourDataIncomplete(const SampleInfo* sample) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Store().find(sample);
  // Having no data at all is not the same as incomplete data, and answers false.
  if (it == Store().end()) return false;
  const std::vector<uint32_t>& c = it->second.colours;
  return c.size() > 2 && c[c.size() - 1] == Foreground() && c[c.size() - 2] == Foreground();
}

// When both arguments are given the project decides, and sample is ignored.
bool ComputeColourData(ProjektInfo* project, SampleInfo* sample) {
  if (project == nullptr && sample == nullptr) return false;
  if (project != nullptr && project->pi_Kind != kProjektWave) return false;
  StopPlayback(0x11);
  CPleaseWait wait(ResString(kTextCalculatingColours, "Calculating Comparisonics data..."));
  AbortAllowedScope abortable;
  ResetEscapeState();
  // Set before the work starts: a 0 left by an earlier stop would end the reading loop at its
  // first test.
  ProcessRunFlag.store(1);
  std::vector<SampleInfo*> samples;
  if (project == nullptr) {
    samples.push_back(sample);
  } else {
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) samples.push_back(s);
  }
  int64_t total = 0;
  for (const SampleInfo* s : samples) total += FramesOf(s);
  ProgressReporter progress;
  // A total of at least 1, for projects whose samples are all empty.
  progress.Start(0, std::max<int64_t>(total, 1), kTextCalculatingGraphics, 0);
  int64_t done = 0;
  bool ok = true;
  for (SampleInfo* s : samples) {
    // The call stands left of the &&, so a failed sample does not keep the following ones from
    // being computed.
    ok = ComputeSampleColours(s, &progress, &done) && ok;
    if (ProcessRunFlag.load() == 0) break;
  }
  progress.EndAndWait();
  if (project != nullptr) {
    // Also reached after a stop or a failure, so the colours made up to then are saved with the
    // project.
    ++project->pi_ChangeCount;
    (void)QuickSaveHDProjekt(project);
  }
  return ok && ProcessRunFlag.load() != 0;
}

// The loop runs on after the first sample without data because it also counts the samples. A
// single one without data has the whole project computed, and the 0 returned then does not tell
// whether that succeeded.
int EnsureColourData(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektWave) return 0;
  int samples = 0;
  bool all = true;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s), ++samples) {
    all = all && ((s->si_Flags & kColourSkippedSample) != 0 || HasColourData(s));
  }
  if (all) return samples;
  (void)ComputeColourData(project, nullptr);
  return 0;
}

namespace {
bool g_updatingAll = false;
constexpr int32_t kColourSkippedProjectTypes = 0x8 | 0x8000;
}  // namespace

void UpdateAllColourData(bool force) {
  // The flag turns away a second call while the first is still working, and it holds back the jobs
  // that painting would start.
  if (SysBase == nullptr || g_updatingAll) return;
  g_updatingAll = true;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) {
    if (p->pi_Kind != kProjektWave || (p->pi_ProjectType & kColourSkippedProjectTypes) != 0) continue;
    if (force) {
      (void)ComputeColourData(p, nullptr);
    } else {
      (void)EnsureColourData(p);
    }
    if (ProcessRunFlag.load() == 0) break;  // the user stopped it with Esc
  }
  g_updatingAll = false;
}

namespace {
// Samples whose data a paint asked for and that are not made yet.
std::set<const SampleInfo*>& PendingAfterPaint() {
  static std::set<const SampleInfo*> pending;
  return pending;
}

// The sample, when it still belongs to an open project.
bool IsLiveSample(const SampleInfo* sample) {
  if (SysBase == nullptr) return false;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) {
    for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      if (s == sample) return true;
    }
  }
  return false;
}
}  // namespace

void ComputeColourDataAfterPaint(ProjektInfo* shown, SampleInfo* sample) {
  // A lane asks again while it is painted; the set lets the first request through and drops the
  // others until the job has run.
  if (sample == nullptr || !PendingAfterPaint().insert(sample).second) return;
  auto job = [shown, sample] {
    // Removed before the checks, so that a job which gives up here does not block a later paint
    // from asking again.
    PendingAfterPaint().erase(sample);
    // The project may have closed, or the data been made, in between.
    if (!IsLiveSample(sample) || GetSampleColourData(sample) != nullptr || IsUpdatingAllColourData()) return;
    (void)ComputeColourData(nullptr, sample);
    // The project was remembered by pointer too, and its window may have closed during the
    // computation, so it is checked before it is repainted.
    if (IsValidPhysicalPI(shown) || IsValidVip(shown)) (void)RefreshProjectWindow(shown, 3);
  };
  if (!ui::PostToUiThread(job)) {
    // No event loop to come back to: made at once, without the box.
    PendingAfterPaint().erase(sample);
    // The counter is required by the call, but nothing reads it here.
    int64_t done = 0;
    (void)ComputeSampleColours(sample, nullptr, &done);
  }
}

bool IsUpdatingAllColourData() { return g_updatingAll; }

const SampleColourData* GetSampleColourData(const SampleInfo* sample) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Store().find(sample);
  return it != Store().end() ? &it->second : nullptr;
}

bool CopySampleColourData(const SampleInfo* sample, SampleColourData* out) {
  if (out == nullptr) return false;
  *out = SampleColourData{};
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Store().find(sample);
  if (it == Store().end()) return false;
  // Only the interval and the colours are copied; the state of a running feed stays at its
  // defaults in the copy.
  out->framesPerColour = it->second.framesPerColour;
  out->colours = it->second.colours;
  return true;
}

namespace {
std::atomic<int32_t> g_intervalMs{kDefaultColourIntervalMs};

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t GetLe32(const uint8_t* p) {
  // Each byte is widened before the shift, since a byte of 0x80 or more moved up by 24 would not
  // fit a signed int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// An index below zero or past the end matches no sample and gives null.
SampleInfo* SampleAt(const ProjektInfo* project, int index) {
  int i = 0;
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s), ++i) {
    if (i == index) return s;
  }
  return nullptr;
}
}  // namespace

int32_t ColourIntervalMs() { return g_intervalMs.load(std::memory_order_relaxed); }
// Stored data is not touched here; it is found not to match when next checked against the new
// interval.
void SetColourIntervalMs(int32_t ms) { g_intervalMs.store(std::clamp(ms, 10, 10000), std::memory_order_relaxed); }

std::vector<uint8_t> BuildColourChunk(const ProjektInfo* project, int channel) {
  std::vector<uint8_t> out;
  if (project == nullptr || channel < 0) return out;
  const SampleInfo* s = SampleAt(project, channel);
  SampleColourData copy;
  // Built from a copy, so the count written in the header and the entries after it agree even if a
  // writer grows the array meanwhile. Three colours make a body of 24 bytes.
  const SampleColourData* d = s != nullptr && CopySampleColourData(s, &copy) ? &copy : nullptr;
  if (d == nullptr || d->colours.empty()) return out;
  const int32_t rate = s->si_Rate > 0 ? s->si_Rate : project->pi_Rate;
  // Rounded: at 22050 Hz 50 ms are 1102.5 frames, kept as 1102, and a
  // truncated 49 would make every load throw the colours away.
  const int32_t ms =
      rate > 0 ? static_cast<int32_t>((static_cast<int64_t>(d->framesPerColour) * 1000 + rate / 2) / rate)
               : ColourIntervalMs();
  PutLe32(&out, static_cast<uint32_t>(channel));
  PutLe32(&out, static_cast<uint32_t>(ms));
  PutLe32(&out, static_cast<uint32_t>(d->colours.size()));
  for (uint32_t c : d->colours) PutLe32(&out, c);
  return out;
}

bool ReadColourChunk(ProjektInfo* project, const uint8_t* body, uint64_t size) {
  if (project == nullptr || body == nullptr || size < 12) return false;
  const auto index = static_cast<int32_t>(GetLe32(body));
  const auto ms = static_cast<int32_t>(GetLe32(body + 4));
  const uint64_t count = GetLe32(body + 8);
  int samples = 0;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s)) ++samples;
  // The index names a sample that is there; a larger one is not cut to the last.
  if (index < 0 || index >= samples) return false;
  SampleInfo* s = SampleAt(project, index);
  // 12 + 4n in 64 bits: a huge count must not wrap round to the size.
  if (ms != ColourIntervalMs() || 12 + 4 * count != size) {
    // Without data the sample is computed anew when colours are next needed, at the interval now
    // set.
    FreeColourData(s);
    return false;
  }
  SampleColourData data;
  const int32_t rate = s->si_Rate > 0 ? s->si_Rate : project->pi_Rate;
  // Cut down as IntervalOf does it, so that 50 ms at 22050 Hz is again 1102 frames and the loaded
  // data passes the check in HasColourData.
  data.framesPerColour = std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(rate) * ms / 1000));
  data.colours.resize(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) data.colours[i] = GetLe32(body + 12 + 4 * i);
  // The entries are decoded before the lock is taken, which then covers just the move into the
  // store.
  std::lock_guard<std::mutex> g(g_lock);
  Store()[s] = std::move(data);
  return true;
}

std::vector<std::string> WriteColourChunk(const ProjektInfo* project) {
  std::vector<std::string> out;
  if (project == nullptr) return out;
  int channel = 0;
  // The index counts samples without colours too, because on loading it is looked up as a position
  // in the whole sample list.
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s; s = ListNextAs(s), ++channel) {
    const std::vector<uint8_t> body = BuildColourChunk(project, channel);
    if (!body.empty()) out.push_back(projectfile::WholeChunk("cson", body.data(), body.size()));
  }
  return out;
}

void InstallColourChunkHooks() {
  projectfile::ProjectFileHooks& h = projectfile::GetProjectFileHooks();
  h.colourChunks = &WriteColourChunk;
  // The result is dropped: a refused chunk leaves a sample without colours and does not fail the
  // load.
  h.readColourChunk = [](ProjektInfo* project, std::string_view body) {
    (void)ReadColourChunk(project, reinterpret_cast<const uint8_t*>(body.data()), body.size());
  };
}

void InstallColourWaveformHooks() {
  StorageHooks& h = GetStorageHooks();
  h.isColourWaveformOn = &IsColourWaveformOn;
  h.prepareColourData = &PrepareColourData;
  h.feedColourBlock = &FeedColourBlock;
  h.finishColourData = &FinishColourData;
  h.freeColourData = &FreeColourData;
}

namespace {
// Every program and test that has the colour waveform has the sample
// cursors feed it, as when they called it themselves.
const bool kColourWaveformInstalled = [] {
  InstallColourWaveformHooks();
  return true;
}();
}  // namespace

// One position stands for 1 frame at level 0, for 128 at level 1 and for 128 * 128 = 16384 at
// level 2. Level 2 leaves the remainder at 0, so its columns take the entry's colour unblended.
uint32_t ColourOfColumn(const SampleColourData& d, int64_t position, int level) {
  if (d.framesPerColour <= 0 || d.colours.empty() || position < 0) return 0;
  const int64_t interval = d.framesPerColour;
  int64_t index = 0, remainder = 0;
  if (level == 0) {
    index = position / interval;
    remainder = position % interval;
  } else if (level == 1) {
    index = position * 128 / interval;
    remainder = position * 128 % interval;
  } else {
    index = position * 16384 / interval;
  }
  const auto n = static_cast<int64_t>(d.colours.size());
  const uint32_t c = index < n ? d.colours[static_cast<size_t>(index)] : 0;
  // The last entry has itself as its neighbour, so it is not blended with anything. A position
  // past the end gives 0.
  const uint32_t next = index + 1 < n ? d.colours[static_cast<size_t>(index + 1)] : c;
  const int64_t t = interval / 3;
  const int64_t r = remainder - t;
  // The first third shows the entry's own colour and the last third the next one's. With an
  // interval of 2205 a third is 735; remainder 1000 gives r = 265, and a channel going from 100 to
  // 200 becomes 136. An interval below 3 has a third of 0 and must return before the division.
  if (r < 0 || t <= 0) return c;
  if (r >= t) return next;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int64_t a = (c >> shift) & 0xFF, b = (next >> shift) & 0xFF;
    out |= static_cast<uint32_t>(a + r * (b - a) / t) << shift;
  }
  return out;
}

bool DrawColourColumn(const ProjektInfo* project, const SampleInfo* sample, const SampleInfo* track, int x,
                      int yTop, int yBottom, int64_t position, HDC dc, COLORREF overrideColour,
                      ColourColumnContext* context) {
  if (!IsColourWaveformOn() || sample == nullptr) return false;
  if (track == nullptr && project != nullptr) track = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (track == nullptr) return false;
  ColourColumnContext local;
  ColourColumnContext& c = context != nullptr ? *context : local;
  // A failed lookup is remembered as well, so a track without data is not searched for again at
  // each column of the same pass.
  if (!c.looked || c.track != track) {
    c.track = track;
    c.looked = true;
    c.has = CopySampleColourData(track, &c.data);
    // A track first shown in colours gets its data once this paint is over
    // (no busy box inside a paint); until then its columns are plain.
    if (!c.has && !IsUpdatingAllColourData() && AbortQuestionOpen.load() == 0) {
      ComputeColourDataAfterPaint(const_cast<ProjektInfo*>(project), const_cast<SampleInfo*>(track));
      // Asked a second time because the colours are made on the spot when no job could be posted.
      c.has = CopySampleColourData(track, &c.data);
    }
    // The entry after a last whole interval holds no audio (it keeps the
    // foreground colour): the end of the wave does not blend into it.
    const int64_t frames = FramesOf(track), interval = c.data.framesPerColour;
    if (interval > 0 && frames > 0 && frames % interval == 0 &&
        static_cast<int64_t>(c.data.colours.size()) == frames / interval + 1) {
      // Taken from the context's copy alone; the store keeps the entry. 4410 frames at 2205 with 3
      // entries lose the third here.
      c.data.colours.pop_back();
    }
    c.has = c.has && !c.data.colours.empty();
  }
  if (!c.has) return false;
  if (track->si_Channels == 2) position /= 2;
  // The level is told by which sample was passed: the track itself, its si_Peak, or anything else
  // as the overview of that.
  const int level = sample == track ? 0 : sample == track->si_Peak ? 1 : 2;
  // This point is reached only with colour data present, so an override colour is not painted on a
  // track without any.
  const COLORREF colour =
      overrideColour != static_cast<COLORREF>(-1) ? overrideColour : ColourOfColumn(c.data, position, level);
  if (c.sink != nullptr) {
    c.sink(c.target, x, yTop, yBottom, colour);
  } else {
    // The fill needs its edges in order, while a sink gets them as the caller gave them. The added
    // 1 includes the last row and gives the column its width.
    if (yBottom < yTop) std::swap(yTop, yBottom);
    FillRectWithColour(project, dc, x, yTop, x + 1, yBottom + 1, colour);
  }
  return true;
}

std::vector<int64_t> FindSimilarColourOffsets(const std::vector<uint32_t>& pattern,
                                              const std::vector<uint32_t>& searched, int threshold,
                                              const std::function<void(int64_t done, int64_t offsets)>& step) {
  std::vector<int64_t> out;
  const auto np = static_cast<int64_t>(pattern.size()), ns = static_cast<int64_t>(searched.size());
  // An empty pattern would lead to a division by zero below, and one longer than the searched data
  // has no offset to try. Both return without calling step.
  if (np == 0 || np > ns) return out;
  const int64_t offsets = ns - np + 1;
  for (int64_t i = 0; i < offsets; ++i) {
    if (step && i % 64 == 0) step(i, offsets);
    // 64-bit sums: a long pattern of distant colours overflows 32 bits.
    int64_t d = 0;
    for (int64_t k = 0; k < np; ++k) {
      const uint32_t a = pattern[static_cast<size_t>(k)], b = searched[static_cast<size_t>(i + k)];
      for (int shift = 0; shift < 24; shift += 8) {
        const int64_t x = static_cast<int64_t>((b >> shift) & 0xFF) - static_cast<int64_t>((a >> shift) & 0xFF);
        d += x * x;
      }
    }
    // An integer mean, compared strictly: two entries that differ by 10 in each channel sum to
    // 600, a mean of 300, found at threshold 301 but not at 300. A threshold of 0 finds nothing,
    // not even an exact match.
    if (d / np < threshold) out.push_back(i);
  }
  if (step) step(offsets, offsets);
  return out;
}

std::vector<ApplauseObject> ApplauseObjectsOfFirstTrack(ProjektInfo* arrangement) {
  std::vector<ApplauseObject> out;
  SampleInfo* track = GetTrack(arrangement, 0);
  if (!track) return out;
  for (auto* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (!o->ple_SI || !o->ple_PI) continue;
    // Must come before the copy below, which takes whatever the store holds at that moment.
    EnsureColourData(o->ple_PI);
    ApplauseObject a;
    a.position = o->ple_StartZeit;
    a.sampleStart = static_cast<int32_t>(o->ple_SourceOffset);
    a.sampleEnd = static_cast<int32_t>(o->ple_SourceEnd);
    // A stretch of zero or less is taken as 1, that is, unstretched.
    a.stretch = o->ple_Stretch > 0.0f ? o->ple_Stretch : 1.0;
    SampleColourData d;
    // An object whose sample has no colours is still returned, with its place, range and reader.
    if (CopySampleColourData(o->ple_SI, &d)) {
      a.framesPerColour = d.framesPerColour;
      a.colours = std::move(d.colours);
    }
    a.read = SampleMeanReader(o->ple_SI, std::max<int32_t>(o->ple_SI->si_Channels, 1));
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace rx
