#include "platform/dsp/real_fft.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/dsp/dsp_status.h"

namespace rx::dsp {

// The plans of one size, made once for the process and shared by every
// spec of that size (FFTW executes one plan on new arrays, also from several
// threads at once). Only the planner's calls need its lock.
struct RealFFTPlans {
  int order = 0;
  int users = 0;  // specs holding these plans; guarded by the planner lock
  // FFTW plans are tied to the alignment of the arrays they were made for;
  // callers hand over any float buffer, so each direction has a plan for
  // SIMD-aligned buffers and one for the rest.
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;
  fftwf_plan forwardUnaligned = nullptr;
  fftwf_plan inverseUnaligned = nullptr;
  // Out of place from an aligned scratch into the caller's buffer (below).
  fftwf_plan inverseFromScratch = nullptr;
  fftwf_plan inverseFromScratchUnaligned = nullptr;
};

struct RealFFTSpec {
  int order = 0;
  int size = 0;
  float inverseScale = 1.0f;
  const RealFFTPlans* plans = nullptr;
  // FFTW's in-place complex-to-real plans allocate a buffer on every
  // execution; out of place they do not. The inverse therefore copies the
  // spectrum into this spec's own scratch and transforms from it into the
  // caller's buffer. A caller that finds the scratch taken (several threads
  // on one spec) falls back to the in-place plan.
  float* scratch = nullptr;
  std::atomic<bool> scratchBusy{false};
};

namespace {

// Sizes up to this keep their plans for the whole run once made, so that
// engines made and freed again never plan twice; larger ones (rare, and
// their twiddle tables are large) go with their last spec.
constexpr int kKeptPlanOrder = 16;

std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}

// Guarded by the planner lock. Left in place at exit: a spec freed during
// static destruction still finds it.
RealFFTPlans** PlanCache() {
  static auto* cache = new RealFFTPlans*[kMaxFFTOrder + 1]();
  return cache;
}

void DestroyPlans(RealFFTPlans* p) {
  for (fftwf_plan* plan : {&p->forward, &p->inverse, &p->forwardUnaligned, &p->inverseUnaligned,
                           &p->inverseFromScratch, &p->inverseFromScratchUnaligned}) {
    if (*plan != nullptr) fftwf_destroy_plan(*plan);
    *plan = nullptr;
  }
}

// Under the planner lock: the plans of 2^order points, made on first use.
RealFFTPlans* PlansOfOrder(int order) {
  RealFFTPlans*& cached = PlanCache()[order];
  if (cached != nullptr) return cached;
  auto* p = new (std::nothrow) RealFFTPlans;
  if (p == nullptr) return nullptr;
  p->order = order;
  const int n = 1 << order;
  // One float more than the CCS buffer, so that an offset of one float
  // gives the planner a buffer that is not SIMD-aligned; the scratch's
  // stand-in is aligned as every spec's own scratch is.
  auto* buffer = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 3)));
  auto* scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 2)));
  if (buffer != nullptr && scratch != nullptr) {
    auto* c = reinterpret_cast<fftwf_complex*>(buffer);
    const unsigned flags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
    p->forward = fftwf_plan_dft_r2c_1d(n, buffer, c, flags);
    p->inverse = fftwf_plan_dft_c2r_1d(n, c, buffer, flags);
    float* odd = buffer + 1;
    auto* oddc = reinterpret_cast<fftwf_complex*>(odd);
    p->forwardUnaligned = fftwf_plan_dft_r2c_1d(n, odd, oddc, flags | FFTW_UNALIGNED);
    p->inverseUnaligned = fftwf_plan_dft_c2r_1d(n, oddc, odd, flags | FFTW_UNALIGNED);
    auto* sc = reinterpret_cast<fftwf_complex*>(scratch);
    p->inverseFromScratch = fftwf_plan_dft_c2r_1d(n, sc, buffer, flags);
    p->inverseFromScratchUnaligned = fftwf_plan_dft_c2r_1d(n, sc, odd, flags | FFTW_UNALIGNED);
  }
  if (buffer != nullptr) fftwf_free(buffer);
  if (scratch != nullptr) fftwf_free(scratch);
  if (p->forward == nullptr || p->inverse == nullptr || p->forwardUnaligned == nullptr ||
      p->inverseUnaligned == nullptr || p->inverseFromScratch == nullptr || p->inverseFromScratchUnaligned == nullptr) {
    DestroyPlans(p);
    delete p;
    return nullptr;
  }
  cached = p;
  return p;
}

// Under the planner lock.
void ReleasePlans(const RealFFTPlans* plans) {
  auto* p = const_cast<RealFFTPlans*>(plans);
  if (p == nullptr || --p->users > 0 || p->order <= kKeptPlanOrder) return;
  PlanCache()[p->order] = nullptr;
  DestroyPlans(p);
  delete p;
}

fftwf_plan PlanFor(const RealFFTSpec* s, bool inverse, const float* data) {
  const bool aligned = fftwf_alignment_of(const_cast<float*>(data)) == 0;
  if (inverse) return aligned ? s->plans->inverse : s->plans->inverseUnaligned;
  return aligned ? s->plans->forward : s->plans->forwardUnaligned;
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
  s->scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(s->size + 2)));
  if (s->scratch != nullptr) {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    RealFFTPlans* plans = PlansOfOrder(order);
    if (plans != nullptr) ++plans->users;
    s->plans = plans;
  }
  if (s->plans == nullptr) {
    if (s->scratch != nullptr) fftwf_free(s->scratch);
    delete s;
    return kStsMemAllocErr;
  }
  *spec = s;
  return kStsOk;
}

int RealFFTSpecFree(RealFFTSpec* spec) {
  if (spec == nullptr) return kStsNullPtrErr;
  {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    ReleasePlans(spec->plans);
  }
  fftwf_free(spec->scratch);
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
  const int n = spec->size;
  const float scale = spec->inverseScale;
  const bool aligned = fftwf_alignment_of(data) == 0;
  if (scale != 1.0f && aligned && !s->scratchBusy.exchange(true, std::memory_order_acquire)) {
    // The same out-of-place plan run the other way round, from the caller's
    // buffer into the scratch, so that one pass copies and scales the result
    // back (the same bits as transforming from the scratch and scaling in
    // place). The transform may overwrite its input: the two floats past
    // the result keep what they held, as they do on the other paths.
    const float tail[2] = {data[n], data[n + 1]};
    fftwf_execute_dft_c2r(s->plans->inverseFromScratch, reinterpret_cast<fftwf_complex*>(data), s->scratch);
    for (int i = 0; i < n; ++i) data[i] = s->scratch[i] * scale;
    data[n] = tail[0];
    data[n + 1] = tail[1];
    s->scratchBusy.store(false, std::memory_order_release);
    return kStsOk;
  }
  if (!s->scratchBusy.exchange(true, std::memory_order_acquire)) {
    std::memcpy(s->scratch, data, sizeof(float) * static_cast<size_t>(s->size + 2));
    fftwf_execute_dft_c2r(aligned ? s->plans->inverseFromScratch : s->plans->inverseFromScratchUnaligned,
                          reinterpret_cast<fftwf_complex*>(s->scratch), data);
    s->scratchBusy.store(false, std::memory_order_release);
  } else {
    fftwf_execute_dft_c2r(PlanFor(spec, true, data), reinterpret_cast<fftwf_complex*>(data), data);
  }
  if (scale != 1.0f)
    for (int i = 0; i < n; ++i) data[i] *= scale;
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
  return inverse ? spec->plans->inverse : spec->plans->forward;
}

}  // namespace rx::dsp
