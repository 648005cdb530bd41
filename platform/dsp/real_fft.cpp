#include "platform/dsp/real_fft.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dsp/dsp_status.h"

namespace rx::dsp {

// The plans of one size, made once for the process and shared by every
// spec of that size (FFTW executes one plan on new arrays, also from several
// threads at once). Only the planner's calls need its lock.
struct RealFFTPlans {
  int order = 0;
  bool measured = false;
  int users = 0;  // specs holding these plans; guarded by the planner lock
  // FFTW plans are tied to the alignment of the arrays they were made for.
  // There are plans for SIMD-aligned arrays only: a caller's buffer that is
  // not aligned goes through its transform set's own aligned scratch (below), so
  // every caller gets the same bits and no set-up is made twice.
  fftwf_plan forward = nullptr;
  // Out of place from one aligned array into another (below): the only
  // inverse the transforms run.
  fftwf_plan inverseFromScratch = nullptr;
  // The in-place inverse, which no transform runs, is planned only when
  // RealFFTSpecPlan asks for it: planned with the others it cost every size
  // a third of its plans' memory and planning time. Under the planner lock.
  fftwf_plan inverse = nullptr;
};

struct RealFFTSpec {
  int order = 0;
  int size = 0;
  float inverseScale = 1.0f;
  const RealFFTPlans* plans = nullptr;
  // FFTW's in-place complex-to-real plans allocate a buffer on every
  // execution; out of place they do not. The inverse therefore transforms
  // out of place between the caller's buffer and this transform set's own scratch.
  // The scratch has two aligned halves: an unaligned buffer is copied into
  // the first and transformed there (the forward), or from the first into
  // the second (the inverse), and copied back. The second half is touched
  // only by unaligned inverses. A caller that finds the scratch taken
  // (several threads on one spec) works on a buffer of its own.
  float* scratch = nullptr;
  float* scratchOut = nullptr;
  std::atomic<bool> scratchBusy{false};
};

namespace {

// Sizes up to this keep their plans for the whole run once made, so that
// engines made and freed again never plan twice; larger ones (rare, and
// their twiddle tables are large) go with their last spec.
constexpr int kKeptPlanOrder = 16;

// Estimated, not measured: a measured plan may differ from run to run and
// from machine to machine, and so would the bits of every transform.
constexpr unsigned kPlanFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
// The measured sets' plans (see RealFFTSpecCreateMeasured): made in the
// program only from what measuring found before (which costs milliseconds),
// never measured here; measuring runs in a process of its own
// (MeasureFFTPlansApart). Kept for the run up to this order.
constexpr unsigned kMeasuringFlags = FFTW_MEASURE | FFTW_DESTROY_INPUT;
constexpr unsigned kMeasuredPlanFlags = kMeasuringFlags | FFTW_WISDOM_ONLY;
constexpr int kKeptMeasuredPlanOrder = 21;

unsigned FlagsOf(const RealFFTPlans* p) { return p->measured ? kMeasuredPlanFlags : kPlanFlags; }

std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}

// Guarded by the planner lock. Left in place at exit: a spec freed during
// static destruction still finds it.
RealFFTPlans** PlanCache(bool measured) {
  static auto* cache = new RealFFTPlans*[kMaxFFTOrder + 1]();
  static auto* measuredCache = new RealFFTPlans*[kMaxFFTOrder + 1]();
  return measured ? measuredCache : cache;
}

// What measuring found, kept apart from the planner's other results: FFTW
// lets an estimating planner take what measuring found for the same size,
// which would change the bits of the estimated transforms made afterwards.
// Guarded by the planner lock.
std::string& MeasuredWisdom() {
  static auto* text = new std::string;
  return *text;
}

std::string ExportWisdomText() {
  std::string out;
  char* text = fftwf_export_wisdom_to_string();
  if (text != nullptr) {
    out = text;
    free(text);  // FFTW hands it over from malloc
  }
  return out;
}

// Under the planner lock, around measuring: the planner knows only what
// measuring found before; afterwards what it found joins that, and the
// planner's other results are as they were.
class MeasuredPlanning {
 public:
  MeasuredPlanning() : before_(ExportWisdomText()) {
    fftwf_forget_wisdom();
    if (!MeasuredWisdom().empty()) (void)fftwf_import_wisdom_from_string(MeasuredWisdom().c_str());
  }
  ~MeasuredPlanning() {
    MeasuredWisdom() = ExportWisdomText();
    fftwf_forget_wisdom();
    if (!before_.empty()) (void)fftwf_import_wisdom_from_string(before_.c_str());
  }
  MeasuredPlanning(const MeasuredPlanning&) = delete;
  MeasuredPlanning& operator=(const MeasuredPlanning&) = delete;

 private:
  std::string before_;
};

void DestroyPlans(RealFFTPlans* p) {
  for (fftwf_plan* plan : {&p->forward, &p->inverse, &p->inverseFromScratch}) {
    if (*plan != nullptr) fftwf_destroy_plan(*plan);
    *plan = nullptr;
  }
}

// Under the planner lock: the two plans every transform set of 2^order
// points runs, with `flags`, on arrays laid out as the sets' are (FFTW's
// results hold for that layout only, so measuring plans the same).
void MakePlans(RealFFTPlans* p, unsigned flags) {
  const int n = 1 << p->order;
  auto* buffer = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 2)));
  auto* scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 2)));
  if (buffer != nullptr && scratch != nullptr) {
    auto* c = reinterpret_cast<fftwf_complex*>(buffer);
    p->forward = fftwf_plan_dft_r2c_1d(n, buffer, c, flags);
    p->inverseFromScratch = fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(scratch), buffer, flags);
  }
  if (buffer != nullptr) fftwf_free(buffer);
  if (scratch != nullptr) fftwf_free(scratch);
}

// Under the planner lock: the plans of 2^order points, made on first use.
// Measured ones only from what measuring found: null when it knows nothing
// of the size (nothing is kept then, so a later call finds what measuring
// found meanwhile).
RealFFTPlans* PlansOfOrder(int order, bool measured) {
  RealFFTPlans*& cached = PlanCache(measured)[order];
  if (cached != nullptr) return cached;
  auto* p = new (std::nothrow) RealFFTPlans;
  if (p == nullptr) return nullptr;
  p->order = order;
  p->measured = measured;
  {
    std::optional<MeasuredPlanning> hidden;
    if (measured) hidden.emplace();
    MakePlans(p, FlagsOf(p));
  }
  if (p->forward == nullptr || p->inverseFromScratch == nullptr) {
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
  if (p == nullptr || --p->users > 0 || p->order <= (p->measured ? kKeptMeasuredPlanOrder : kKeptPlanOrder)) return;
  PlanCache(p->measured)[p->order] = nullptr;
  DestroyPlans(p);
  delete p;
}

bool Aligned(const float* data) { return fftwf_alignment_of(const_cast<float*>(data)) == 0; }

// The floats from the start of the scratch to its second half: the CCS
// buffer rounded up to a whole number of 64-byte lines, so that the second
// half is as aligned as the first.
size_t ScratchHalf(int n) { return (static_cast<size_t>(n) + 2 + 15) & ~size_t{15}; }

// The scratch when it is free (then taken), else null.
float* TakeScratch(const RealFFTSpec* spec) {
  auto* s = const_cast<RealFFTSpec*>(spec);
  return s->scratchBusy.exchange(true, std::memory_order_acquire) ? nullptr : s->scratch;
}

void GiveScratchBack(const RealFFTSpec* spec) {
  const_cast<RealFFTSpec*>(spec)->scratchBusy.store(false, std::memory_order_release);
}

// A caller's own aligned buffer of both halves of a scratch of n points, for
// the rare call that meets another on the same spec (from the heap, as
// FFTW's in-place inverse would take one); none for a negative n.
struct OwnScratch {
  explicit OwnScratch(int n)
      : data(n < 0 ? nullptr : static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * ScratchHalf(n)))) {}
  ~OwnScratch() {
    if (data != nullptr) fftwf_free(data);
  }
  OwnScratch(const OwnScratch&) = delete;
  OwnScratch& operator=(const OwnScratch&) = delete;
  float* data;
};

}  // namespace

namespace {

int CreateSpec(RealFFTSpec** spec, int order, bool scaleInverse, bool measured) {
  if (spec == nullptr) return kStsNullPtrErr;
  *spec = nullptr;
  if (order < 0 || order > kMaxFFTOrder) return kStsFftOrderErr;
  auto* s = new (std::nothrow) RealFFTSpec;
  if (s == nullptr) return kStsMemAllocErr;
  s->order = order;
  s->size = 1 << order;
  s->inverseScale = scaleInverse ? 1.0f / static_cast<float>(s->size) : 1.0f;
  // The second half's pages are touched only when an unaligned inverse
  // uses them.
  s->scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * ScratchHalf(s->size)));
  if (s->scratch != nullptr) {
    s->scratchOut = s->scratch + ScratchHalf(s->size);
    std::lock_guard<std::mutex> lock(PlannerMutex());
    RealFFTPlans* plans = PlansOfOrder(order, measured);
    // A size measuring knows nothing of yet transforms with estimated plans.
    if (plans == nullptr && measured) plans = PlansOfOrder(order, false);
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

}  // namespace

int RealFFTSpecCreate(RealFFTSpec** spec, int order, bool scaleInverse) {
  return CreateSpec(spec, order, scaleInverse, false);
}

int RealFFTSpecCreateMeasured(RealFFTSpec** spec, int order, bool scaleInverse) {
  return CreateSpec(spec, order, scaleInverse, true);
}

bool RealFFTSpecMeasured(const RealFFTSpec* spec) {
  return spec != nullptr && spec->plans != nullptr && spec->plans->measured;
}

bool MeasuredFFTPlansKnown(int order) {
  if (order < 0 || order > kMaxFFTOrder) return false;
  std::lock_guard<std::mutex> lock(PlannerMutex());
  RealFFTPlans* p = PlansOfOrder(order, true);
  if (p == nullptr) return false;
  ++p->users;  // released at once: only looked at
  ReleasePlans(p);
  return true;
}

namespace {

// In the measuring process: what measuring the sets' two plans of 2^order
// points finds, joined to what was found before, as wisdom text.
std::string MeasureInThisProcess(int order) {
  RealFFTPlans p;
  p.order = order;
  p.measured = true;
  std::string found;
  {
    MeasuredPlanning planning;  // knows what measuring found before
    MakePlans(&p, kMeasuringFlags);
  }
  if (p.forward != nullptr && p.inverseFromScratch != nullptr) found = MeasuredWisdom();
  DestroyPlans(&p);
  return found;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

namespace {
std::atomic<int> g_measuringNiceness{10};
std::atomic<int> g_measuringSeconds{600};
}  // namespace

void SetFFTMeasuringNiceness(int niceness) { g_measuringNiceness.store(niceness); }
void SetFFTMeasuringTimeLimit(int seconds) { g_measuringSeconds.store(std::max(seconds, 1)); }

bool MeasureFFTPlansApart(int order) {
  const int niceness = g_measuringNiceness.load();
  const int seconds = g_measuringSeconds.load();
  if (order < 0 || order > kMaxFFTOrder) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t parent = getpid();
  pid_t child = -1;
  {
    // Forked under the planner lock, so that no other thread of this
    // process is inside FFTW then: the child's copy of the planner is whole.
    std::lock_guard<std::mutex> lock(PlannerMutex());
    child = fork();
    if (child == 0) {
      // The child: only this thread exists. It measures, hands the text
      // over and ends without running the program's exit code.
      close(fds[0]);
      (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);  // this process ended before the line above
      (void)setpriority(PRIO_PROCESS, 0, niceness);
      // Nothing waits for it but a background thread; still, a measuring
      // that never ends would hold that thread and a process for the whole
      // session. The alarm ends it whatever the parent's signal set-up.
      (void)signal(SIGALRM, SIG_DFL);
      sigset_t alarmOnly;
      sigemptyset(&alarmOnly);
      sigaddset(&alarmOnly, SIGALRM);
      (void)pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
      (void)alarm(static_cast<unsigned>(seconds));
      const std::string found = MeasureInThisProcess(order);
      const bool sent = !found.empty() && WriteAll(fds[1], found.data(), found.size());
      _exit(sent ? 0 : 1);
    }
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return false;
  }
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (text.size() + static_cast<size_t>(n) > kMaxFFTWisdomBytes) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return false;
  return ImportMeasuredFFTWisdom(text.data(), text.size()) && MeasuredFFTPlansKnown(order);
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
  const int n = spec->size;
  const size_t values = static_cast<size_t>(n) + 2;
  if (Aligned(data)) {
    fftwf_execute_dft_r2c(spec->plans->forward, data, reinterpret_cast<fftwf_complex*>(data));
  } else {
    // In place on an aligned copy: the same bits as an aligned caller's.
    float* work = TakeScratch(spec);
    OwnScratch own(work == nullptr ? n : -1);
    if (work == nullptr) work = own.data;
    if (work == nullptr) return kStsMemAllocErr;
    std::memcpy(work, data, sizeof(float) * static_cast<size_t>(n));
    fftwf_execute_dft_r2c(spec->plans->forward, work, reinterpret_cast<fftwf_complex*>(work));
    std::memcpy(data, work, sizeof(float) * values);
    if (work == spec->scratch) GiveScratchBack(spec);
  }
  data[1] = 0.0f;
  if (n > 1) data[n + 1] = 0.0f;
  return kStsOk;
}

int RealFFTInverseCCS(const RealFFTSpec* spec, float* data) {
  if (spec == nullptr || data == nullptr) return kStsNullPtrErr;
  const int n = spec->size;
  const float scale = spec->inverseScale;
  const fftwf_plan plan = spec->plans->inverseFromScratch;
  float* work = TakeScratch(spec);
  if (Aligned(data) && work != nullptr) {
    if (scale != 1.0f) {
      // The out-of-place plan run from the caller's buffer into the
      // scratch, so that one pass copies and scales the result back (the
      // same bits as transforming from the scratch and scaling in place).
      // The transform may overwrite its input: the two floats past the
      // result keep what they held, as they do on the other paths.
      const float tail[2] = {data[n], data[n + 1]};
      fftwf_execute_dft_c2r(plan, reinterpret_cast<fftwf_complex*>(data), work);
      for (int i = 0; i < n; ++i) data[i] = work[i] * scale;
      data[n] = tail[0];
      data[n + 1] = tail[1];
    } else {
      std::memcpy(work, data, sizeof(float) * static_cast<size_t>(n + 2));
      fftwf_execute_dft_c2r(plan, reinterpret_cast<fftwf_complex*>(work), data);
    }
    GiveScratchBack(spec);
    return kStsOk;
  }
  // An unaligned buffer, or the scratch taken: the spectrum into the first
  // half of an aligned scratch, the result into its second half, and from
  // there (scaled) into the caller's buffer.
  OwnScratch own(work == nullptr ? n : -1);
  float* from = work != nullptr ? work : own.data;
  if (from == nullptr) return kStsMemAllocErr;
  float* to = work != nullptr ? spec->scratchOut : own.data + ScratchHalf(n);
  std::memcpy(from, data, sizeof(float) * static_cast<size_t>(n + 2));
  fftwf_execute_dft_c2r(plan, reinterpret_cast<fftwf_complex*>(from), to);
  if (scale != 1.0f)
    for (int i = 0; i < n; ++i) data[i] = to[i] * scale;
  else
    std::memcpy(data, to, sizeof(float) * static_cast<size_t>(n));
  if (work != nullptr) GiveScratchBack(spec);
  return kStsOk;
}

int RealFFTInverseCCSTo(const RealFFTSpec* spec, float* spectrum, float* out) {
  if (spec == nullptr || spectrum == nullptr || out == nullptr) return kStsNullPtrErr;
  if (!Aligned(spectrum) || !Aligned(out) || spectrum == out) {
    if (spectrum != out) std::memcpy(out, spectrum, sizeof(float) * static_cast<size_t>(spec->size + 2));
    return RealFFTInverseCCS(spec, out);
  }
  const int n = spec->size;
  fftwf_execute_dft_c2r(spec->plans->inverseFromScratch, reinterpret_cast<fftwf_complex*>(spectrum), out);
  const float scale = spec->inverseScale;
  if (scale != 1.0f)
    for (int i = 0; i < n; ++i) out[i] *= scale;
  return kStsOk;
}

namespace {

// FFTW stops the process on some wisdom it cannot hold (a flags word wider
// than its fields) instead of refusing it, so a damaged wisdom file would
// end the program at start. Only the form FFTW writes goes to it: the
// header, entries of a name, a number and seven hex words, and the closing
// bracket; the flag words within the widths FFTW keeps them in.
class WisdomText {
 public:
  explicit WisdomText(const std::string& text) : s_(text) {}

  bool wellFormed() {
    if (s_.find('\0') != std::string::npos) return false;
    if (!open() || !word("fftw-", true) || !word("fftwf_wisdom", false)) return false;
    for (int i = 0; i < 4; ++i)
      if (!hex(nullptr)) return false;
    for (;;) {
      if (close()) break;
      if (!entry()) return false;
    }
    skipSpace();
    return at_ == s_.size();
  }

 private:
  static constexpr unsigned long kFlagLimit = 1ul << 20;   // FFTW's l and u fields
  static constexpr unsigned long kImpatienceLimit = 1ul << 9;
  static constexpr size_t kMaxName = 64;                   // FFTW reads no longer name

  bool entry() {
    if (!open()) return false;
    std::string name = token();
    if (name.empty() || name.size() > kMaxName) return false;
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    const std::string number = token();
    if (number.empty() || number.size() > 9) return false;
    for (char c : number)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    unsigned long l = 0, u = 0, impatience = 0;
    if (!hex(&l) || !hex(&u) || !hex(&impatience)) return false;
    if (l >= kFlagLimit || u >= kFlagLimit || impatience >= kImpatienceLimit) return false;
    for (int i = 0; i < 4; ++i)
      if (!hex(nullptr)) return false;
    return close();
  }

  void skipSpace() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  bool punct(char c) {
    skipSpace();
    if (at_ >= s_.size() || s_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool open() { return punct('('); }
  bool close() { return punct(')'); }
  std::string token() {
    skipSpace();
    const size_t from = at_;
    while (at_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[at_])) && s_[at_] != '(' &&
           s_[at_] != ')')
      ++at_;
    return s_.substr(from, at_ - from);
  }
  bool word(const char* expected, bool prefix) {
    const std::string t = token();
    return prefix ? t.rfind(expected, 0) == 0 && t.size() > std::strlen(expected) : t == expected;
  }
  bool hex(unsigned long* value) {
    const std::string t = token();
    if (t.size() < 3 || t.size() > 10 || t[0] != '#' || t[1] != 'x') return false;
    unsigned long v = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      const char c = t[i];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      v = v * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                         : std::tolower(c) - 'a' + 10);
    }
    if (value != nullptr) *value = v;
    return true;
  }

  const std::string& s_;
  size_t at_ = 0;
};

bool WellFormedWisdom(const std::string& text) { return WisdomText(text).wellFormed(); }

}  // namespace

bool ImportMeasuredFFTWisdom(const char* text, size_t size) {
  if (text == nullptr || size == 0 || size > kMaxFFTWisdomBytes) return false;
  const std::string copy(text, size);
  if (!WellFormedWisdom(copy)) return false;
  std::lock_guard<std::mutex> lock(PlannerMutex());
  const std::string kept = MeasuredWisdom();
  bool taken = false;
  {
    MeasuredPlanning planning;
    taken = fftwf_import_wisdom_from_string(copy.c_str()) != 0;
  }
  if (!taken) MeasuredWisdom() = kept;
  return taken;
}

std::string ExportMeasuredFFTWisdom() {
  std::lock_guard<std::mutex> lock(PlannerMutex());
  return MeasuredWisdom();
}

bool ImportFFTWisdom(const char* text, size_t size) {
  if (text == nullptr || size == 0 || size > kMaxFFTWisdomBytes) return false;
  const std::string copy(text, size);  // FFTW reads up to a terminating NUL
  if (!WellFormedWisdom(copy)) return false;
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
  if (!inverse) return spec->plans->forward;
  std::lock_guard<std::mutex> lock(PlannerMutex());
  auto* p = const_cast<RealFFTPlans*>(spec->plans);
  if (p->inverse == nullptr) {
    const int n = 1 << p->order;
    auto* buffer = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n + 2)));
    if (buffer == nullptr) return nullptr;
    // Estimated for either kind: measuring finds only the two plans the
    // transforms run.
    p->inverse = fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(buffer), buffer, kPlanFlags);
    fftwf_free(buffer);
  }
  return p->inverse;
}

}  // namespace rx::dsp
