/*
 * Copies and clears memory blocks, filters stereo samples, converts bitmap rows, detects processor
 * features and adds up named timings. Detection runs in a static initializer and fills
 * ProcessorInfo, which FastMemCopy and FastMemZero read to choose between streaming stores and the
 * C library. Both sample formats share one filter template, whose history stays in the caller's
 * FilterSection from block to block. CPerfMon and PerfStopwatch feed one mutex-guarded table
 * through AddToCounter.
 */
#include "engine/core/fastmem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/base/cpu.h"
#include "platform/base/timing.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define RX_X86 1
#endif

namespace rx {

ProcessorInfoRecord ProcessorInfo{};

namespace {

// Filled before the program's own start-up code runs.
struct ProcessorInfoInit {
  ProcessorInfoInit() {
    ProcessorDetails details{};
    DetectProcessor(&details);
  }
} processorInfoInit;

bool UseNonTemporal() { return ProcessorInfo.sse != 0 && ProcessorInfo.sse2Byte != 0; }

#ifdef RX_X86
// Bytes until `p` is 16-byte aligned.
size_t AlignGap(const void* p) {
  const auto a = reinterpret_cast<uintptr_t>(p);
  // The outer mask turns a gap of 16 into 0: an address ending in 0x5 gives 11, one ending in 0x0
  // gives 0.
  return (16 - (a & 15)) & 15;
}

void StreamCopy(uint8_t* d, const uint8_t* s, size_t bytes) {
  // The streaming stores need a 16-byte aligned destination, so the first 0 to 15 bytes go through
  // memcpy. The source may stay unaligned because it is read with loadu.
  size_t gap = std::min(AlignGap(d), bytes);
  std::memcpy(d, s, gap);
  d += gap;
  s += gap;
  bytes -= gap;
  constexpr size_t kBlock = 4096;
  while (bytes >= kBlock) {
    // Touch the source block first so that it streams in while we store.
    for (size_t i = 0; i < kBlock; i += 32) __builtin_prefetch(s + i, 0, 0);
    for (size_t i = 0; i < kBlock; i += 32) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), a);
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
    }
    d += kBlock;
    s += kBlock;
    bytes -= kBlock;
  }
  while (bytes >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
    d += 32;
    s += 32;
    bytes -= 32;
  }
  std::memcpy(d, s, bytes);
  // Streaming stores are weakly ordered. Without the fence another thread could see a later flag
  // write before the copied bytes.
  _mm_sfence();
}

void StreamZero(uint8_t* d, size_t bytes) {
  size_t gap = std::min(AlignGap(d), bytes);
  std::memset(d, 0, gap);
  d += gap;
  bytes -= gap;
  const __m128i z = _mm_setzero_si128();
  while (bytes >= 32) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), z);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), z);
    d += 32;
    bytes -= 32;
  }
  std::memset(d, 0, bytes);
  _mm_sfence();
}
#endif

// Clipping comes before the narrowing to int16_t, where 40000 would otherwise wrap to -25536
// instead of ending at 32767.
float Clip16(float v) { return std::clamp(v, -32768.0f, 32767.0f); }

}  // namespace

const char* ProcessorFamilyName(int family, int sse) {
  switch (family) {
    case 3: return "x386";
    case 4: return "x486";
    case 5: return "Pentium";
    case 6: return sse ? "Pentium III" : "Pentium II";
    case 15: return "Pentium 4";
    default: return "";
  }
}

void DetectProcessor(ProcessorDetails* details) {
  ProcessorDetails d{};
  const platform::CpuInfo& cpu = platform::GetCpuInfo();
  // The three 4-bit fields of the identification word, as the reports show them.
  d.identification = cpu.signature;
  d.features = cpu.featureWord;
  // A signature of 0x673, for example, gives stepping 3, model 7 and family 6. Higher bits are not
  // added in, so a family field of 15 stays 15.
  d.stepping = static_cast<int32_t>(cpu.signature & 0xF);
  d.model = static_cast<int32_t>((cpu.signature >> 4) & 0xF);
  d.family = static_cast<int32_t>((cpu.signature >> 8) & 0xF);
  d.mmx = (cpu.featureWord >> 23) & 1;
  d.sse = (cpu.featureWord >> 25) & 1;
  d.sse2 = (cpu.featureWord >> 26) & 1;
  std::snprintf(d.vendor, sizeof d.vendor, "%s", cpu.vendor.c_str());
  std::snprintf(d.name, sizeof d.name, "%s", ProcessorFamilyName(d.family, d.sse));
  ProcessorInfo.mmx = ProcessorInfo.mmx2 = static_cast<uint8_t>(d.mmx);
  ProcessorInfo.sse = ProcessorInfo.sse2Byte = static_cast<uint8_t>(d.sse);
  ProcessorInfo.sseFlag = static_cast<uint8_t>(d.sse);
  ProcessorInfo.sse2 = d.sse2;
  ProcessorInfo.amd = std::strcmp(d.vendor, "AuthenticAMD") == 0 ? 1 : 0;
  ProcessorInfo.amdFamily6 = ProcessorInfo.amd && d.family == 6 ? 1 : 0;
  if (details != nullptr) *details = d;
}

void FastMemCopy(void* destination, const void* source, size_t bytes) {
  if (bytes == 0 || destination == source) return;
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  // Overlapping ranges (either direction) are copied as by memmove, which
  // keeps every source byte intact until it has been copied.
  const bool overlap = (s < d && static_cast<size_t>(d - s) < bytes) ||
                       (d < s && static_cast<size_t>(s - d) < bytes);
  // With the destination 100 bytes after the source, a copy of 200 bytes overlaps and one of 100
  // does not. This test must come before the streaming path, which copies forwards and would read
  // bytes it had already overwritten.
  if (overlap) {
    std::memmove(d, s, bytes);
    return;
  }
#ifdef RX_X86
  if (UseNonTemporal() && bytes >= kNonTemporalThreshold) {
    StreamCopy(d, s, bytes);
    return;
  }
#endif
  std::memcpy(d, s, bytes);
}

void FastMemZero(void* buffer, size_t bytes) {
  if (buffer == nullptr || bytes == 0) return;
#ifdef RX_X86
  if (UseNonTemporal() && bytes >= kNonTemporalThreshold) {
    StreamZero(static_cast<uint8_t*>(buffer), bytes);
    return;
  }
#endif
  std::memset(buffer, 0, bytes);
}

void FlushTinyFloats(float* values, size_t count) {
  // The test reads the exponent field and ignores the sign. 2^-47 has exponent 80, and 80 / 16 = 5
  // keeps it; 2^-48 has 79, gives 4 and becomes 0. Negative zero turns into plain zero.
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], 4);
    // The top four exponent bits below 5 means an exponent below 80.
    if (((bits >> 27) & 0xF) < 5) values[i] = 0.0f;
  }
}

namespace {

// Load and store convert between the sample type and float, so one loop serves both formats. The
// two sections must be separate objects, or the right channel would start from the history the
// left one has just written.
template <class Sample, class Load, class Store>
int RunAllpass(FilterSection* left, FilterSection* right, Sample* samples, int frames, int channels,
               int stride, Load load, Store store) {
  if (channels != 2) return channels;
  if (left == nullptr || right == nullptr || samples == nullptr || frames <= 0) return channels;
  FilterSection* sections[2] = {left, right};
  // Decaying feedback leaves ever smaller values in the state; clearing them here keeps denormal
  // numbers, slow on many processors, from being carried into the next block.
  for (FilterSection* f : sections) FlushTinyFloats(f->state, 4);
  for (int c = 0; c < 2; ++c) {
    FilterSection& f = *sections[c];
    float x1 = f.state[0], x2 = f.state[1], y1 = f.state[2], y2 = f.state[3];
    for (int n = 0; n < frames; ++n) {
      Sample& slot = samples[static_cast<size_t>(n) * stride + c];
      const float x = load(slot) * f.inputGain;
      // The allpass output a is mixed with the scaled input x by the two gains: 0.5 and 0.5 give x
      // back, 0.5 and -0.5 give a.
      const float a = f.a2 * x + f.a1 * x1 + x2 - f.a1 * y1 - f.a2 * y2;
      store(slot, f.sumGain * (x + a) + f.differenceGain * (x - a));
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = a;
    }
    // Written back so that the next block continues the filter without a jump; state[4] to
    // state[7] are not touched here.
    f.state[0] = x1;
    f.state[1] = x2;
    f.state[2] = y1;
    f.state[3] = y2;
  }
  return channels;
}

}  // namespace

int StereoAllpassFilter(FilterSection* left, FilterSection* right, float* samples, int frames,
                        int channels, int stride) {
  return RunAllpass(
      left, right, samples, frames, channels, stride, [](float v) { return v; },
      [](float& slot, float v) { slot = v; });
}

int StereoAllpassFilter16(FilterSection* left, FilterSection* right, int16_t* samples, int frames,
                          int channels, int stride) {
  return RunAllpass(
      left, right, samples, frames, channels, stride,
      [](int16_t v) { return static_cast<float>(v); },
      [](int16_t& slot, float v) { slot = static_cast<int16_t>(std::lrint(Clip16(v))); });
}

void ConvertRgb24ToRgb32(uint8_t* destination, const uint8_t* source, int destinationRowBytes,
                         int sourceRowBytes, int width, int rows, int /*useSse*/) {
  if (destination == nullptr || source == nullptr || width <= 0 || rows <= 0) return;
  for (int r = 0; r < rows; ++r) {
    // Source rows are read from last to first: with 480 rows, output row 0 comes from source row
    // 479.
    const uint8_t* s = source + static_cast<size_t>(rows - 1 - r) * sourceRowBytes;
    uint8_t* d = destination + static_cast<size_t>(r) * destinationRowBytes;
    for (int x = 0; x < width; ++x) {
      d[4 * x + 0] = s[3 * x + 0];
      d[4 * x + 1] = s[3 * x + 1];
      d[4 * x + 2] = s[3 * x + 2];
      // The fourth byte is the next pixel's first one; the last pixel of a
      // row has none inside the row.
      d[4 * x + 3] = x + 1 < width ? s[3 * x + 3] : 0;
    }
  }
}

void ConvertRgb24ToYuy2(uint8_t* destination, const uint8_t* source, int destinationRowBytes,
                        int sourceRowBytes, int width, int rows, int /*useSse*/) {
  if (destination == nullptr || source == nullptr || width <= 0 || rows <= 0) return;
  // 0x108000 is 16 * 65536 plus 32768: the black level of 16 and a half for rounding. Black gives
  // 16 and white 235.
  auto luma = [](int b, int g, int r) { return (6416 * b + 33039 * g + 16829 * r + 0x108000) >> 16; };
  auto clamp8 = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  for (int r = 0; r < rows; ++r) {
    const uint8_t* s = source + static_cast<size_t>(rows - 1 - r) * sourceRowBytes;
    uint8_t* d = destination + static_cast<size_t>(r) * destinationRowBytes;
    for (int x = 0; x < width; x += 2) {
      const uint8_t* p0 = s + 3 * x;
      // With an odd width the last pixel is paired with itself, and its second luma and v are not
      // written because they lie beyond the row: width 5 fills bytes 0 to 9.
      const uint8_t* p1 = x + 1 < width ? p0 + 3 : p0;
      const int y0 = luma(p0[0], p0[1], p0[2]);
      const int y1 = luma(p1[0], p1[1], p1[2]);
      // Colour differences of the pair against its luminance (studio range).
      const int bSum = p0[0] + p1[0];
      const int rSum = p0[2] + p1[2];
      // Stretches the luminance from 16..235 back to 0..255 so that it can be compared with colour
      // bytes. A pure blue pair has y 41, so ySum is 58 and u is 128 + 111 = 239; a white pair
      // gives 128.
      const int ySum = (y0 - 16) * 255 / 219 + (y1 - 16) * 255 / 219;
      const int u = 128 + ((bSum - ySum) * 126) / 512;  // 0.492 * 224/219, halved for the pair
      const int v = 128 + ((rSum - ySum) * 160) / 512;  // 0.877 * 224/219 ...
      d[2 * x + 0] = clamp8(y0);
      d[2 * x + 1] = clamp8(u);
      if (x + 1 < width) d[2 * x + 2] = clamp8(y1);
      if (x + 1 < width) d[2 * x + 3] = clamp8(v);
    }
  }
}

int64_t PerformanceCount() { return platform::PerformanceCounter(); }

int64_t PerformanceFrequency() { return platform::PerformanceFrequency(); }

namespace {

struct PerfCounters {
  std::mutex mutex;
  std::vector<CPerfMon::CounterStruct> entries;
};

PerfCounters& Perf() {
  static PerfCounters* p = new PerfCounters;
  return *p;
}

void AddToCounter(const char* name, int64_t ticks) {
  if (name == nullptr || name[0] == '\0') return;
  char key[32];
  // Names are cut to 31 characters, so two that differ only after that share a counter.
  std::snprintf(key, sizeof key, "%s", name);
  std::lock_guard<std::mutex> lock(Perf().mutex);
  auto& v = Perf().entries;
  auto it = std::find_if(v.begin(), v.end(),
                         [&](const CPerfMon::CounterStruct& c) { return std::strcmp(c.name, key) == 0; });
  if (it == v.end()) {
    CPerfMon::CounterStruct c{};
    std::memcpy(c.name, key, sizeof key);
    v.push_back(c);
    it = v.end() - 1;
  }
  it->ticks += ticks;
  it->calls += 1;
}

void PutLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

CPerfMon::CPerfMon(const char* name) : start_(PerformanceCount()) {
  std::snprintf(name_, sizeof name_, "%s", name ? name : "");
}

// The elapsed ticks are computed before AddToCounter takes the mutex, so waiting for it is not
// counted. A timer with an empty name adds nothing.
CPerfMon::~CPerfMon() { AddToCounter(name_, PerformanceCount() - start_); }

std::vector<CPerfMon::CounterStruct> CPerfMon::Counters() {
  std::lock_guard<std::mutex> lock(Perf().mutex);
  return Perf().entries;
}

std::vector<uint8_t> CPerfMon::SerializeCounters() {
  // Works on a copy, so the mutex is not held while the bytes are built. Three counters give 2 + 3
  // * 48 = 146 bytes.
  const auto entries = Counters();
  std::vector<uint8_t> out;
  const uint64_t n = entries.size();
  if (n < 0xFFFF) {
    PutLe(out, n, 2);
  } else {
    PutLe(out, 0xFFFF, 2);
    PutLe(out, n, 4);
  }
  for (const auto& c : entries) {
    out.insert(out.end(), c.name, c.name + 32);
    PutLe(out, static_cast<uint32_t>(c.calls), 4);
    PutLe(out, static_cast<uint32_t>(c.spare), 4);
    PutLe(out, static_cast<uint64_t>(c.ticks), 8);
  }
  return out;
}

void ResetPerfCounters() {
  std::lock_guard<std::mutex> lock(Perf().mutex);
  Perf().entries.clear();
}

void PerfStopwatch::Lap(const char* name) {
  // One reading ends this lap and starts the next, so no ticks fall between them; the time spent
  // in AddToCounter counts towards the next lap. An empty name drops the lap but still restarts.
  const int64_t now = PerformanceCount();
  AddToCounter(name, now - start_);
  start_ = now;
}

}  // namespace rx
