// The stretch's memory does not grow with the file: the high-quality code
// stretches 15 s and 240 s of input, each in a child process whose peak
// resident size is read at its end. The input is made block by block and
// the output dropped block by block, so any growth is the engine's own.
// (Skipped in sanitized builds: their shadow memory and quarantine say
// nothing of the program's.)
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "effects/tempo/fill_engine.h"
#include "offline_tempo_effect.h"
#include "test_effects.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kBlockFrames = 4096;

// Noise with a slow tone, made as the engine asks for it.
struct MadeSource {
  uint32_t state = 1;
  int64_t next = 0;
  MadeSource* self = this;
  static int Fill(TAFXFillContext* c) {
    MadeSource* s = *static_cast<MadeSource**>(c->source->data);
    auto* out = reinterpret_cast<float*>(c->destination);
    const int64_t frames = c->destinationLength / 8;
    for (int64_t i = 0; i < frames; ++i) {
      s->state = s->state * 1664525u + 1013904223u;
      const float noise = static_cast<float>((s->state >> 8) * 0x1p-24 - 0.5) * 0.2f;
      const float tone = 0.3f * static_cast<float>(((s->next + i) / 50) % 2 ? 1 : -1);
      out[2 * i] = noise + tone;
      out[2 * i + 1] = noise - tone;
    }
    s->next += frames;
    return 1;
  }
};

// In the child: stretches `seconds` of input by 0.8 (code 2048, pitch +3)
// through the effect as an offline run pulls it.
void Stretch(int seconds) {
  ActiveRecordPools pools;
  MadeSource source;
  TAFXSourceDesc desc;
  desc.kind = 0;
  desc.data = &source.self;
  desc.dataLength = sizeof source.self;
  CTempoPitchEff* effect = StartOfflineTempoEffect(8.0f, 0.8f, 3.0f, -1.0f, kRate, kBlockFrames, desc, &MadeSource::Fill);
  if (!effect) _exit(2);
  bool ok = true;
  std::vector<float> block(2 * kBlockFrames);
  const int64_t length = static_cast<int64_t>(seconds) * kRate * 5 / 4;
  for (int64_t done = 0; ok && done < length; done += kBlockFrames)
    ok = effect->Process(reinterpret_cast<uint8_t*>(block.data()), kBlockFrames * 8, nullptr, nullptr) >= 0;
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  effect->Release();
  if (!ok) _exit(2);
}

// Runs `measure` in a child process and hands back the kilobytes it
// measured; -1 when the child failed. (A sanitized build skips the probes,
// so it goes unused there.)
[[maybe_unused]] long InChild(long (*measure)(int), int seconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const long kb = measure(seconds);
    _exit(write(pipeEnds[1], &kb, sizeof kb) == sizeof kb ? 0 : 3);
  }
  close(pipeEnds[1]);
  long kb = -1;
  if (child < 0 || read(pipeEnds[0], &kb, sizeof kb) != sizeof kb) kb = -1;
  close(pipeEnds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kb : -1;
}

// In the child: the peak resident kilobytes of a stretch of `seconds`.
[[maybe_unused]] long PeakAfterStretch(int seconds) {
  Stretch(seconds);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Resident anonymous kilobytes of this process (the heap and the rest that
// is no file's), -1 when unknown.
[[maybe_unused]] long AnonymousKilobytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  long kb = -1;
  char line[256];
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
  if (f) std::fclose(f);
  return kb;
}

// In the child: the anonymous memory a stretch of `seconds` leaves behind
// once its effect stopped and was released.
[[maybe_unused]] long KeptAfterStretch(int seconds) {
  // The child starts with the heap the tests before it left in the parent:
  // handed back first, what the stretch hands back is only its own.
  ReturnFreedEngineMemory();
  const long before = AnonymousKilobytes();
  Stretch(seconds);
  return before < 0 ? -1 : AnonymousKilobytes() - before;
}

TEST(TempoMemory, AFinishedStretchHandsItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized build";
#else
  const long kept = InChild(&KeptAfterStretch, 15);
  ASSERT_GE(kept, 0);
  RecordProperty("kept_kb", static_cast<int>(kept));
  // What stays is the program-wide FFT sets the engine made when it was
  // prepared and the effect's last small buffers (about 650 kB); the
  // engine's grain records, left resident between them, kept 1 MB more.
  EXPECT_LT(kept, 1000) << kept << " kB kept after the stretch ended";
#endif
}

TEST(TempoMemory, AFourMinuteStretchNeedsNoMoreThanAFifteenSecondOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized build";
#else
  const long shortRun = InChild(&PeakAfterStretch, 15);
  const long longRun = InChild(&PeakAfterStretch, 240);
  ASSERT_GT(shortRun, 0);
  ASSERT_GT(longRun, 0);
  RecordProperty("peak_kb_15s", static_cast<int>(shortRun));
  RecordProperty("peak_kb_240s", static_cast<int>(longRun));
  // 225 s more at the 1 MB a second an engine holding its whole stream
  // would take: 4 MB of slack covers the allocator, not that.
  EXPECT_LT(longRun - shortRun, 4096) << shortRun << " kB for 15 s, " << longRun << " kB for 240 s";
#endif
}

}  // namespace
