#include "platform/dsp/real_fft.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/dsp/dsp_status.h"

namespace rx::dsp {

struct RealFFTSpec {
  int order = 0;
  int size = 0;
  float inverseScale = 1.0f;
  // FFTW plans are tied to the alignment of the arrays they were made for;
  // callers hand over any float buffer, so each direction has a plan for
  // SIMD-aligned buffers and one for the rest.
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;
  fftwf_plan forwardUnaligned = nullptr;
  fftwf_plan inverseUnaligned = nullptr;
  // FFTW's in-place complex-to-real plans allocate a buffer on every
  // execution; out of place they do not. The inverse therefore copies the
  // spectrum into this scratch and transforms from it into the caller's
  // buffer. A caller that finds the scratch taken (several threads on one
  // spec) falls back to the in-place plan.
  float* scratch = nullptr;
  std::atomic<bool> scratchBusy{false};
  fftwf_plan inverseFromScratch = nullptr;
  fftwf_plan inverseFromScratchUnaligned = nullptr;
};

namespace {

std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}

void DestroyPlans(RealFFTSpec* s) {
  for (fftwf_plan* p : {&s->forward, &s->inverse, &s->forwardUnaligned, &s->inverseUnaligned, &s->inverseFromScratch,
                        &s->inverseFromScratchUnaligned}) {
    if (*p != nullptr) fftwf_destroy_plan(*p);
    *p = nullptr;
  }
  if (s->scratch != nullptr) fftwf_free(s->scratch);
  s->scratch = nullptr;
}

fftwf_plan PlanFor(const RealFFTSpec* s, bool inverse, const float* data) {
  const bool aligned = fftwf_alignment_of(const_cast<float*>(data)) == 0;
  if (inverse) return aligned ? s->inverse : s->inverseUnaligned;
  return aligned ? s->forward : s->forwardUnaligned;
}

}  // namespace

int RealFFTSpecCreate(RealFFTSpec** spec, int order, bool scaleInverse) {
  if (spec == nullptr) return kStsNullPtrErr;
  *spec = nullptr;
  if (order < 0 || order > kMaxFFTOrder) return kStsFftOrderErr;
  auto* s = new (std::nothrow) RealFFTSpec;
  if (s == nullptr) return kStsMemAllocErr;
  s->order = order;
  s->size = 1 << order;
  s->inverseScale = scaleInverse ? 1.0f / static_cast<float>(s->size) : 1.0f;
  const int n = s->size;
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    // One float more than the CCS buffer, so that an offset of one float
    // gives the planner a buffer that is not SIMD-aligned.
    auto* buffer = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 3)));
    if (buffer != nullptr) {
      auto* c = reinterpret_cast<fftwf_complex*>(buffer);
      const unsigned flags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
      s->forward = fftwf_plan_dft_r2c_1d(n, buffer, c, flags);
      s->inverse = fftwf_plan_dft_c2r_1d(n, c, buffer, flags);
      float* odd = buffer + 1;
      auto* oddc = reinterpret_cast<fftwf_complex*>(odd);
      s->forwardUnaligned = fftwf_plan_dft_r2c_1d(n, odd, oddc, flags | FFTW_UNALIGNED);
      s->inverseUnaligned = fftwf_plan_dft_c2r_1d(n, oddc, odd, flags | FFTW_UNALIGNED);
      s->scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 2)));
      if (s->scratch != nullptr) {
        auto* sc = reinterpret_cast<fftwf_complex*>(s->scratch);
        s->inverseFromScratch = fftwf_plan_dft_c2r_1d(n, sc, buffer, flags);
        s->inverseFromScratchUnaligned = fftwf_plan_dft_c2r_1d(n, sc, odd, flags | FFTW_UNALIGNED);
      }
      fftwf_free(buffer);
    }
    if (s->forward == nullptr || s->inverse == nullptr || s->forwardUnaligned == nullptr ||
        s->inverseUnaligned == nullptr || s->inverseFromScratch == nullptr ||
        s->inverseFromScratchUnaligned == nullptr) {
      DestroyPlans(s);
      delete s;
      return kStsMemAllocErr;
    }
  }
  *spec = s;
  return kStsOk;
}

int RealFFTSpecFree(RealFFTSpec* spec) {
  if (spec == nullptr) return kStsNullPtrErr;
  std::lock_guard<std::mutex> lock(PlannerMutex());
  DestroyPlans(spec);
  delete spec;
  return kStsOk;
}

int RealFFTForwardCCS(const RealFFTSpec* spec, float* data) {
  if (spec == nullptr || data == nullptr) return kStsNullPtrErr;
  fftwf_execute_dft_r2c(PlanFor(spec, false, data), data, reinterpret_cast<fftwf_complex*>(data));
  const int n = spec->size;
  data[1] = 0.0f;
  if (n > 1) data[n + 1] = 0.0f;
  return kStsOk;
}

int RealFFTInverseCCS(const RealFFTSpec* spec, float* data) {
  if (spec == nullptr || data == nullptr) return kStsNullPtrErr;
  auto* s = const_cast<RealFFTSpec*>(spec);
  if (!s->scratchBusy.exchange(true, std::memory_order_acquire)) {
    std::memcpy(s->scratch, data, sizeof(float) * static_cast<size_t>(s->size + 2));
    const bool aligned = fftwf_alignment_of(data) == 0;
    fftwf_execute_dft_c2r(aligned ? s->inverseFromScratch : s->inverseFromScratchUnaligned,
                          reinterpret_cast<fftwf_complex*>(s->scratch), data);
    s->scratchBusy.store(false, std::memory_order_release);
  } else {
    fftwf_execute_dft_c2r(PlanFor(spec, true, data), reinterpret_cast<fftwf_complex*>(data), data);
  }
  const float scale = spec->inverseScale;
  if (scale != 1.0f) {
    const int n = spec->size;
    for (int i = 0; i < n; ++i) data[i] *= scale;
  }
  return kStsOk;
}

bool ImportFFTWisdom(const char* text, size_t size) {
  if (text == nullptr || size == 0 || size > kMaxFFTWisdomBytes) return false;
  const std::string copy(text, size);  // FFTW reads up to a terminating NUL
  std::lock_guard<std::mutex> lock(PlannerMutex());
  return fftwf_import_wisdom_from_string(copy.c_str()) != 0;
}

std::string ExportFFTWisdom() {
  std::lock_guard<std::mutex> lock(PlannerMutex());
  char* text = fftwf_export_wisdom_to_string();
  if (text == nullptr) return {};
  std::string out(text);
  free(text);  // FFTW hands it over from malloc
  return out;
}

int RealFFTSpecOrder(const RealFFTSpec* spec) { return spec != nullptr ? spec->order : -1; }
int RealFFTSpecSize(const RealFFTSpec* spec) { return spec != nullptr ? spec->size : 0; }

fftwf_plan RealFFTSpecPlan(const RealFFTSpec* spec, bool inverse) {
  if (spec == nullptr) return nullptr;
  return inverse ? spec->inverse : spec->forward;
}

}  // namespace rx::dsp
