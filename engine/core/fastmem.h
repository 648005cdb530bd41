#pragma once
// Sample-buffer primitives, processor detection and the named timing
// counters of the engine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

// The processor features, detected once at program start.
struct ProcessorInfoRecord {
  uint8_t mmx;         // MMX present
  uint8_t mmx2;        // the same, stored twice
  uint8_t sse;         // SSE present
  uint8_t sse2Byte;    // the same, stored twice
  uint8_t sseFlag;     // 1 when SSE is present
  int32_t sse2;        // SSE2 present
  int32_t amd;         // maker is AMD
  int32_t amdFamily6;  // AMD processor of family 6
};
extern ProcessorInfoRecord ProcessorInfo;

struct ProcessorDetails {
  int32_t stepping;
  int32_t model;
  int32_t family;
  int32_t mmx;
  int32_t sse;
  int32_t sse2;
  uint32_t identification;  // raw identification word
  uint32_t features;        // raw feature word
  char vendor[13];
  char name[16];
};
// Fills the details and records the maker in ProcessorInfo.
void DetectProcessor(ProcessorDetails* details);

// Names of the processor for reports ("x386" ... "Pentium 4" by family).
const char* ProcessorFamilyName(int family, int sse);

// Blocks from this size on bypass the cache.
inline constexpr size_t kNonTemporalThreshold = 262144;

// Copy that allows overlap in both directions.
void FastMemCopy(void* destination, const void* source, size_t bytes);
void FastMemZero(void* buffer, size_t bytes);
// Sets to 0.0 every float whose magnitude is below 2^-47.
void FlushTinyFloats(float* values, size_t count);

// A second-order allpass stereo section.
struct FilterSection {
  float inputGain;
  float spare;
  float a2;
  float a1;
  float sumGain;
  float differenceGain;
  float state[8];   // x[n-1], x[n-2], A[n-1], A[n-2] and four more
  float carry;
};
// Runs one section per channel over an interleaved block in place; returns
// `channels` at once when it is not 2, else 0. `stride` is the distance of
// frames in samples.
int StereoAllpassFilter(FilterSection* left, FilterSection* right, float* samples, int frames,
                        int channels, int stride);
int StereoAllpassFilter16(FilterSection* left, FilterSection* right, int16_t* samples, int frames,
                          int channels, int stride);

// Bottom-up 24-bit rows to top-down 32-bit rows (each pixel takes the four
// bytes from its source pixel on) and to YUY2.
void ConvertRgb24ToRgb32(uint8_t* destination, const uint8_t* source, int destinationRowBytes,
                         int sourceRowBytes, int width, int rows, int useSse);
void ConvertRgb24ToYuy2(uint8_t* destination, const uint8_t* source, int destinationRowBytes,
                        int sourceRowBytes, int width, int rows, int useSse);

// The performance counter (ticks) and its frequency.
int64_t PerformanceCount();
int64_t PerformanceFrequency();

// A scoped timer; its end adds the elapsed ticks to the counter of its name.
class CPerfMon {
 public:
  struct CounterStruct {
    char name[32];
    int32_t calls;
    int32_t spare;
    int64_t ticks;
  };

  explicit CPerfMon(const char* name);
  ~CPerfMon();
  CPerfMon(const CPerfMon&) = delete;
  CPerfMon& operator=(const CPerfMon&) = delete;

  static std::vector<CounterStruct> Counters();
  // The counters as stored: count (archive encoding), then 48-byte entries.
  static std::vector<uint8_t> SerializeCounters();

 private:
  int64_t start_;
  char name_[32];
};
void ResetPerfCounters();

class PerfStopwatch {
 public:
  PerfStopwatch() : start_(PerformanceCount()) {}
  // Adds the ticks since the last lap to the named counter and restarts.
  void Lap(const char* name);

 private:
  int64_t start_;
};

}  // namespace rx
