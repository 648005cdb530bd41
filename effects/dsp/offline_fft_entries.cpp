/*
 * Brings audio material to the shared spectral run, OfflineFFTRun, for three uses: analysing a
 * spectrum, processing a range in place, and filling device buffers during the real-time test.
 * Each use makes the curve arrays fit first, then describes range and channel layout in a
 * SpectralRunRequest. Processing and test share ProcessOfflineSpectralRange, where testFlag
 * decides whether the project's marked range or the caller's bounds apply.
 * BeginOfflineSpectralTest must therefore set the flag before test buffers are filled, and the
 * destructive path clears it before processing.
 */
#include "effects/dsp/offline_fft_entries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/dsp/offline_fft_buffers.h"
#include "effects/dsp/offline_fft_run.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/periphery/waveview.h"
#include "engine/import/sampledata.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "engine/project/overview.h"
#include "engine/storage/cursor.h"

namespace {

using rx::ProjektInfo;
using rx::SampleInfo;

SampleInfo* First(ProjektInfo* p) { return p != nullptr ? rx::GetProjektSample(p, 0) : nullptr; }
SampleInfo* Second(ProjektInfo* p) { return p != nullptr ? rx::GetProjektSample(p, 1) : nullptr; }

// The test's streams live across the playback calls.
struct TestStreams {
  ProjectSampleStream a{nullptr}, b{nullptr};
};
// Static storage keeps the stream addresses placed in a request valid after the call that filled
// it; each processing call assigns the streams anew.
TestStreams& Streams() {
  static TestStreams t;
  return t;
}

// Copies the same eight settings that OfflinePreviewOutdated compares. A setting that should make
// a preview outdated has to be added in both places.
void StampPreview() {
  const OfflineSpectralSettings& s = OfflineSettings();
  OfflinePreviewStamp& p = LastOfflinePreview();
  p.resolution = s.Resolution;
  p.precision = s.Filter_Precision;
  p.morphMode = s.Morph_Mode;
  p.mode = s.Mode;
  p.vol = s.Vol;
  p.absorption = s.absorption;
  p.mix = s.mix;
  p.inverse = s.inverse;
}

}  // namespace

bool ProjectSampleStream::IsFloat() const { return s_ != nullptr && s_->si_Width == 4; }

// The whole span is checked before anything is read, and a span ending exactly at si_Size is
// accepted. If the cursor loses its data midway the result is false, but out may already hold the
// earlier values. The loop relies on each sample read moving the cursor on.
bool ProjectSampleStream::Read(int64_t index, int32_t count, float* out) {
  if (s_ == nullptr || index < 0 || count < 0 || index + count > s_->si_Size) return false;
  if (count == 0) return true;
  rx::VPointer* vp = rx::CreateVPointerAuto(s_, index, 0, __FILE__, __LINE__, 1);
  if (vp == nullptr) return false;
  bool ok = true;
  for (int32_t i = 0; i < count && ok; ++i) {
    ok = vp->vp_Current != nullptr;
    out[i] = rx::ReadVPointerSample(vp);
  }
  rx::FreeVPointer(vp, __FILE__, __LINE__);
  return ok;
}

// Has the same span check as Read. A failure midway does not undo the values already written.
bool ProjectSampleStream::Write(int64_t index, int32_t count, const float* values) {
  if (s_ == nullptr || index < 0 || count < 0 || index + count > s_->si_Size) return false;
  if (count == 0) return true;
  rx::VPointer* vp = rx::CreateVPointerAuto(s_, index, rx::kCursorWrite, __FILE__, __LINE__, 1);
  if (vp == nullptr) return false;
  bool ok = true;
  for (int32_t i = 0; i < count && ok; ++i) {
    ok = vp->vp_Current != nullptr;
    rx::WriteVPointerSample(vp, values[i]);
  }
  rx::FreeVPointer(vp, __FILE__, __LINE__);
  return ok;
}

// Returned by reference so that callers can set it. AnalyseOfflineSpectrum turns seconds into
// sample frames with it.
int32_t& OfflineRecordedRate() {
  static int32_t rate = 44100;
  return rate;
}

OfflinePreviewStamp& LastOfflinePreview() {
  static OfflinePreviewStamp p;
  return p;
}

bool OfflinePreviewOutdated() {
  const OfflineSpectralSettings& s = OfflineSettings();
  const OfflinePreviewStamp& p = LastOfflinePreview();
  // Exact comparison of the floats is enough, since the stamp holds plain copies rather than
  // recomputed values.
  return p.resolution != s.Resolution || p.precision != s.Filter_Precision || p.morphMode != s.Morph_Mode ||
         p.mode != s.Mode || p.vol != s.Vol || p.absorption != s.absorption || p.mix != s.mix ||
         p.inverse != s.inverse;
}

void InvalidateOfflinePreview() { LastOfflinePreview() = OfflinePreviewStamp{}; }

// Picks the wave and range to work on: the rendered range of a wave view, the selected object of
// any other virtual project, or the marked range of a wave project. The result is built in a
// local, so out stays unchanged on failure.
bool FindOfflineMaterial(ProjektInfo* project, ProjektInfo* source, OfflineMaterial* out) {
  if (project == nullptr || source == nullptr || out == nullptr) return false;
  OfflineMaterial m;
  // This test has to precede the plain virtual case, because a wave view is of the virtual kind
  // too and would otherwise be searched for a selected object.
  if (project->pi_Kind == rx::kProjektVirtual && (project->pi_Flags & rx::kPiWaveView) != 0) {
    // A wave view has no object the user picked: its marked range is
    // taken where the file holds it (rendered first when objects meet
    // there).
    // The file keeps the range its own window marks.
    ProjektInfo* viewed = rx::periphery::GetLinkedWaveProjekt(project);
    const rx::RangeInfo kept = viewed != nullptr ? viewed->pi_RangeInfo : rx::RangeInfo{};
    rx::periphery::RenderedRange r;
    const int ready = rx::periphery::RenderRangeToNewWave(project, rx::periphery::kRenderNoSplit, &r, -1, -1);
    // Put back before the result is tested, so the viewed file keeps its marks even when rendering
    // fails.
    if (viewed != nullptr) viewed->pi_RangeInfo = kept;
    if (!ready || r.source == nullptr || r.end < r.start) return false;
    m.wave = r.source;
    m.start = r.start;
    m.length = r.end - r.start;
    m.total = m.wave->pi_Length;
    m.check = m.length;
  } else if (project->pi_Kind == rx::kProjektVirtual) {
    rx::PlayListEntry* o = rx::FindSelectedObject(project);
    if (o == nullptr || o->ple_PI == nullptr) return false;
    m.wave = o->ple_PI;
    // Offsets count within the object's source wave, not the arrangement: a source offset of 1000
    // and a source end of 5000 give 4000 frames from 1000.
    m.start = o->ple_SourceOffset;
    m.length = o->ple_SourceEnd - o->ple_SourceOffset;
    m.total = m.wave->pi_Length;
    m.check = m.length;
  } else {
    m.wave = project;
    m.start = project->pi_RangeInfo.ri_Left;
    m.length = project->pi_RangeInfo.ri_Right - project->pi_RangeInfo.ri_Left;
    m.total = project->pi_Length;
    // Here the length to check is that of the whole source, whereas the two virtual cases use the
    // length of the range itself.
    m.check = source->pi_Length;
  }
  // A reversed range is refused, but an empty one passes.
  if (m.length < 0) return false;
  *out = m;
  return true;
}

// Chooses the section by the current Mode, then analyses mono material in one run and stereo
// material in one run per chosen channel. The return value is that of the last run made, or 0 when
// there is no material or no run was made.
int32_t AnalyseOfflineSpectrum(ProjektInfo* project, ProjektInfo* source, float seconds) {
  OfflineMaterial m;
  if (!FindOfflineMaterial(project, source, &m)) return 0;
  ProjektInfo* material = m.wave;
  int64_t start = m.start;
  const int64_t length = m.length, total = m.total, check = m.check;
  const OfflineSpectralSettings& s = OfflineSettings();
  const int64_t wanted = static_cast<int64_t>(static_cast<double>(OfflineRecordedRate()) * seconds);
  int64_t n = 0;
  switch (s.Mode) {
    case 2:
      // The dynamic start takes at most half the range, so it cannot overlap the end section of
      // mode 3. Zero seconds means the whole range here.
      n = seconds == 0.0f ? length : std::min<int64_t>(wanted, static_cast<int64_t>(length * 0.5));
      break;
    case 3:
      n = std::min<int64_t>(wanted, static_cast<int64_t>(length * 0.5));
      // Moves the section to the end of the range. With 100000 frames and 2 seconds at 44100,
      // 88200 is cut to 50000 and the section starts 50000 frames in.
      start = start + length - n;
      break;
    default:
      n = seconds == 0.0f ? length : std::min<int64_t>(wanted, length);
      break;
  }
  if (!AllocOfflineSpectralBuffers()) return 1;
  SampleInfo* a = First(material);
  if (a == nullptr) return 0;
  ProjectSampleStream sa(a), sa2(Second(material));
  SpectralRunRequest q;
  q.mode = 0;
  q.start = start;
  q.count = n;
  q.checkLength = check;
  q.totalLength = total;
  OfflineSpectralBuffers& w = OfflineBuffers();
  const bool interleaved = a->si_Channels == 2;
  const int32_t streams = material->pi_Mode;
  const bool left = s.Channels == 1 || s.Channels == 3;
  const bool right = s.Channels == 2 || s.Channels == 3;
  int32_t result = 1;
  bool called = false;
  // Set only if a second pass is to follow, that is, for both channels of interleaved material or
  // of two streams.
  w.firstPassOfTwo = s.Channels == 3 && (interleaved || streams == 2) ? 1 : 0;
  // Mono material has one stream, so the Channels setting is ignored.
  if (!interleaved && streams <= 1) {
    w.firstPassOfTwo = 0;
    q.streamA = &sa;
    q.singleStream = true;
    result = OfflineFFTRun(q);
    called = true;
  } else {
    // A right pass alone is still pass 1 of the layout's count.
    q.layout = interleaved ? 2 : 1;
    q.progressB = interleaved ? 1 : 2;
    if (left) {
      q.streamA = &sa;
      // Interleaved material holds left and right in turn, so a step of 2 picks out one channel;
      // the right pass adds an offset of 1.
      q.step = interleaved ? 2 : 1;
      result = OfflineFFTRun(q);
      called = true;
    }
    // The right pass runs when the left was not wanted or succeeded; after a failed left pass its
    // 0 is kept as the result.
    if (right && (!called || result != 0)) {
      w.firstPassOfTwo = 0;
      if (interleaved) {
        q.streamA = &sa;
        q.step = 2;
        q.channelOffset = 1;
        q.progressA = 1;
      } else {
        if (Second(material) == nullptr) return 0;  // no second stream to analyse
        q.streamA = &sa2;
        q.step = 1;
        q.progressA = 1;
      }
      result = OfflineFFTRun(q);
      called = true;
    }
  }
  // Needed for a failed left pass, which skips the clearing done before the right one.
  w.firstPassOfTwo = 0;
  return called ? result : 0;
}

// Runs the selected effect over a range and writes the result in place, or serves one buffer of
// the real-time test. An empty range returns 1 without running anything; a failed allocation or an
// unsupported layout returns 0.
int32_t ProcessOfflineSpectralRange(ProjektInfo* project, ProjektInfo* source, int64_t start, int64_t end,
                                    int32_t kind, int32_t flags) {
  if (project == nullptr || source == nullptr) return 0;
  SpectralRunState& r = OfflineRunState();
  SpectralTestState& t = OfflineTestState();
  SampleInfo* a = First(project);
  if (a == nullptr) return 0;
  r.runEffect = kind;
  int64_t count;
  if (t.testFlag) {
    // In the test the start and end passed in are ignored and the marked range is read again on
    // each call.
    start = project->pi_RangeInfo.ri_Left;
    count = project->pi_RangeInfo.ri_Right - project->pi_RangeInfo.ri_Left;
  } else {
    count = end - start;
    // State 2 goes with this path, as 1 does with the test. The test's position, channel and input
    // choice are reset so that values left from an earlier test do not carry over.
    r.engineState = 2;
    t.testChannel = 0;
    t.inputChoice = 2;
    t.lastPlayPosition = 0;
    r.framesRead = 0;
  }
  if (count <= 0) return 1;
  if (!AllocOfflineSpectralBuffers()) return 0;
  SpectralRunRequest q;
  q.mode = 1;
  q.start = start;
  q.count = count;
  q.checkLength = source->pi_Length;
  q.totalLength = project->pi_Length;
  q.flags = flags;
  TestStreams& st = Streams();
  st.a = ProjectSampleStream(a);
  q.streamA = &st.a;
  // An interleaved sample needs one stream for both channels. Otherwise project and source must
  // agree on their mode: two streams for 2, one for 1.
  if (a->si_Channels == 2) {
    q.layout = 2;
    q.progressB = 1;
  } else if (project->pi_Mode == 2 && source->pi_Mode == 2 && Second(project) != nullptr) {
    st.b = ProjectSampleStream(Second(project));
    q.streamB = &st.b;
    q.layout = 1;
    q.progressB = 2;
  } else if (project->pi_Mode == 1 && source->pi_Mode == 1) {
    q.layout = 1;
    q.progressB = 1;
  } else {
    return 0;  // a layout no run serves: nothing was processed, and that is a failure
  }
  const int32_t result = OfflineFFTRun(q);
  if (!t.testFlag) {
    // The run writes its values past the overview: both levels are made
    // again over what it wrote.
    if (result != 0) rx::BuildAllPeaks(project, start, count);
    rx::RedrawArrangement(project);
    // Stamped only after success, so a failed run does not pass for a preview of the current
    // settings.
    if (result != 0) StampPreview();
  }
  return result;
}

namespace {

// The bounds 1, 1 go unread while testFlag is set, since the marked range is used then. With the
// flag clear they make an empty range and no run takes place.
int32_t ProcessFilterTest(ProjektInfo* p) { return ProcessOfflineSpectralRange(p, p, 1, 1, kRunFilter, 0); }
int32_t ProcessDehissTest(ProjektInfo* p) { return ProcessOfflineSpectralRange(p, p, 1, 1, kRunDehiss, 0); }

}  // namespace

// The device buffer from the staging values, saturated to 16 bits.
int FillOfflineTestBuffer(rx::AudioOutUnit* unit, uint8_t* block, int bytes, int32_t (*process)(ProjektInfo*)) {
  if (unit == nullptr || unit->project == nullptr) return 0;
  SpectralTestState& t = OfflineTestState();
  // The process callback receives only the project, so buffer position and size must be in the
  // test state before it is called.
  t.playPosition = unit->renderPosition;
  // Each output value takes two bytes, so 8192 bytes ask for 4096 values. The upper limit is the
  // length of the staging array.
  const int32_t values = std::clamp(bytes / 2, 0, kTestRingValues);
  t.valuesPerBuffer = values;
  const int32_t done = process != nullptr ? process(unit->project) : 0;
  // Fetched after processing, because that call may reallocate the arrays and leave an earlier
  // pointer dangling.
  const float* staging = OfflineBuffers().staging;
  for (int32_t i = 0; i < values; ++i) {
    // Saturated: a wrapped overload would be heard as a click.
    const float v = done != 0 && staging != nullptr ? std::clamp(staging[i], -32768.0f, 32767.0f) : 0.0f;
    const int16_t x = static_cast<int16_t>(v);
    // Low byte first: a staging value of 40000 is limited to 32767 and stored as ff 7f, and -2
    // becomes fe ff.
    block[2 * i] = static_cast<uint8_t>(x & 0xff);
    block[2 * i + 1] = static_cast<uint8_t>((x >> 8) & 0xff);
  }
  // Advances after a failed run as well, when silence was written, so playback keeps moving.
  unit->renderPosition += unit->framesPerBuffer;
  return 1;
}

int FillFftFilterTestBuffer(rx::AudioOutUnit* unit, uint8_t* block, int bytes) {
  return FillOfflineTestBuffer(unit, block, bytes, ProcessFilterTest);
}

int OfflineDehissTestHook(rx::AudioOutUnit* unit, uint8_t* block, int bytes) {
  return FillOfflineTestBuffer(unit, block, bytes, ProcessDehissTest);
}

// Prepares the shared run and test state for playback. Setting morphBlock back to 1 makes each
// test start its morph from the beginning.
void BeginOfflineSpectralTest(int32_t kind, int32_t inputChoice, int32_t testChannel) {
  SpectralTestState& t = OfflineTestState();
  OfflineRunState().runEffect = kind;
  OfflineRunState().engineState = 1;
  OfflineRunState().framesRead = 0;
  OfflineBuffers().morphBlock = 1.0f;
  t.testFlag = 1;
  t.inputChoice = inputChoice;
  t.testChannel = testChannel;
  t.singleChannel = inputChoice == 2 ? 0 : 1;
}

void EndOfflineSpectralTest() {
  OfflineTestState().testFlag = 0;
  ResetOfflineSpectralRunState();
}

void InstallOfflineSpectralFills() {
  rx::SetUnitFillRoutine(30, FillFftFilterTestBuffer);
  rx::SetUnitFillRoutine(34, OfflineDehissTestHook);
}

namespace {
// The destructive kinds: the engine has copied the range to the write
// position; it is processed there in place.
int SpectralProcessor(const rx::FxRunArgs& a, int32_t kind) {
  // With the flag left set, ProcessOfflineSpectralRange would replace the given bounds by the
  // destination's marked range.
  OfflineTestState().testFlag = 0;
  const int64_t frames = a.end - a.start;
  // The length comes from the source range and the position from the write point: start 1000, end
  // 5000 and write 20000 process 20000 to 24000. Passing the destination twice makes the mode
  // comparison between project and source agree.
  const int32_t done = ProcessOfflineSpectralRange(a.destination, a.destination, a.write, a.write + frames, kind, 0);
  OfflineBuffers().pendingRun = 1;  // the engine releases the buffers afterwards
  return done;
}
}  // namespace

void InstallOfflineSpectralProcessors() {
  (void)rx::SetFxProcessor(rx::kFxFftFilter, [](const rx::FxRunArgs& a) { return SpectralProcessor(a, kRunFilter); });
  (void)rx::SetFxProcessor(rx::kFxDehisser, [](const rx::FxRunArgs& a) { return SpectralProcessor(a, kRunDehiss); });
}
