/*
 * Runs streams of the null back end and checks what their callbacks, sinks and generators see, how
 * calls are paced, and how streams start, stop and fail. A stream is opened from StreamParams,
 * started, and then calls back on a thread of its own while the test waits for it to end or stops
 * it. Data the callback collects in plain variables is read only after the stream has ended. Most
 * tests run as fast as possible; the pacing test replaces the clock, so that exact times can be
 * compared without real waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/audio/null_backend.h"

namespace rx::audio {
namespace {

// Waits until the stream has ended by itself. The limit only keeps a broken
// stream from hanging the test.
bool WaitUntilInactive(AudioStream& stream) {
  // At 1 ms or more a round the limit is at least 20 seconds. The final state is asked for again,
  // so a stream that ends during the last sleep still counts as ended.
  for (int i = 0; i < 20000 && stream.IsActive(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !stream.IsActive();
}

// A clock that never sleeps: each wait moves time to the deadline and is
// recorded.
class FakeClock final : public NullClock {
 public:
  // The stream's thread calls Now and WaitUntil while the test's thread may read the clock, so
  // each method takes the mutex.
  std::chrono::nanoseconds Now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void WaitUntil(std::chrono::nanoseconds when, std::stop_token) override {
    std::lock_guard lock(mutex_);
    waits_.push_back(when);
    // Time never goes backwards: a deadline already past is still recorded but leaves the clock
    // where it is.
    if (when > now_) now_ = when;
  }
  std::vector<std::chrono::nanoseconds> Waits() {
    std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  std::mutex mutex_;
  // The clock does not start at zero, so deadlines reckoned from zero instead of from the stream's
  // start would be noticed.
  std::chrono::nanoseconds now_{std::chrono::seconds(1000)};
  std::vector<std::chrono::nanoseconds> waits_;
};

// Parameters for a playing stream at 48000 Hz. Tests that need another rate change sampleRate on
// the result before opening it.
StreamParams OutputParams(SampleFormat format, int channels, unsigned long frames, AudioCallback cb) {
  StreamParams p;
  p.device = NullBackend::kOutputDevice;
  p.outputChannels = channels;
  p.sampleRate = 48000;
  p.format = format;
  p.framesPerBuffer = frames;
  p.callback = std::move(cb);
  return p;
}

TEST(NullBackend, ListsOneOutputAndOneInputDevice) {
  NullBackend backend;
  const auto devices = backend.EnumerateDevices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].index, NullBackend::kOutputDevice);
  EXPECT_EQ(devices[0].name, "Null output");
  EXPECT_EQ(devices[0].maxInputChannels, 0);
  EXPECT_GT(devices[0].maxOutputChannels, 0);
  EXPECT_EQ(devices[1].index, NullBackend::kInputDevice);
  EXPECT_EQ(devices[1].name, "Null input");
  EXPECT_GT(devices[1].maxInputChannels, 0);
  EXPECT_EQ(devices[1].maxOutputChannels, 0);
  // Both entries must be marked as null devices, and each needs a usable rate although no hardware
  // dictates one.
  for (const auto& d : devices) {
    EXPECT_TRUE(d.isNull);
    EXPECT_GT(d.defaultSampleRate, 0);
  }
  EXPECT_EQ(backend.DefaultOutputDevice(), NullBackend::kOutputDevice);
  EXPECT_EQ(backend.DefaultInputDevice(), NullBackend::kInputDevice);
}

TEST(NullBackend, FastModeDeliversExactlyTheFramesTheCallbackProduced) {
  for (SampleFormat format : {SampleFormat::kInt16, SampleFormat::kFloat32}) {
    SCOPED_TRACE(format == SampleFormat::kInt16 ? "int16" : "float32");
    constexpr unsigned long kFrames = 256;
    constexpr int kChannels = 2;
    constexpr unsigned long kTotal = 10 * kFrames;
    // Declared before the back end and the stream: locals are destroyed in reverse order, so the
    // vector outlives the thread that fills it even when an ASSERT leaves early.
    std::vector<double> captured;  // written by the stream thread only
    NullOptions options;
    options.pacing = NullPacing::kAsFastAsPossible;
    options.sink = [&](const void* data, unsigned long frames, int channels, SampleFormat f) {
      EXPECT_EQ(channels, kChannels);
      EXPECT_EQ(f, format);
      for (unsigned long i = 0; i < frames * channels; ++i) {
        // The sink gets untyped memory and must read it by the format passed along. Both sample
        // types fit a double exactly, so the values can be compared for equality later.
        captured.push_back(f == SampleFormat::kInt16 ? static_cast<const int16_t*>(data)[i]
                                                     : static_cast<const float*>(data)[i]);
      }
    };
    NullBackend backend(options);
    unsigned long produced = 0;
    auto opened = backend.Open(OutputParams(format, kChannels, kFrames, [&](const void* in, void* out,
                                                                              unsigned long frames) {
      EXPECT_EQ(in, nullptr);
      for (unsigned long i = 0; i < frames; ++i, ++produced) {
        for (int c = 0; c < kChannels; ++c) {
          // A ramp that repeats every 1000 frames, negated on the second channel: frame 1003 gives
          // 3 and -3. Swapped channels, lost frames or repeated buffers would break the pattern,
          // and values up to 999 are exact in both formats.
          const double v = static_cast<double>(produced % 1000) * (c == 0 ? 1 : -1);
          if (format == SampleFormat::kInt16) {
            static_cast<int16_t*>(out)[i * kChannels + c] = static_cast<int16_t>(v);
          } else {
            static_cast<float*>(out)[i * kChannels + c] = static_cast<float>(v);
          }
        }
      }
      // The tenth call brings produced to 2560 and returns false. That buffer must reach the sink
      // too, which makes 2560 frames of 2 channels, or 5120 samples.
      return produced < kTotal;  // the last buffer is still delivered
    }));
    ASSERT_TRUE(opened) << opened.error;
    ASSERT_TRUE(opened.stream->Start());
    ASSERT_TRUE(WaitUntilInactive(*opened.stream));
    // Stop is also valid on a stream that ended by itself.
    ASSERT_TRUE(opened.stream->Stop());
    ASSERT_EQ(captured.size(), kTotal * kChannels);
    for (unsigned long i = 0; i < kTotal; ++i) {
      ASSERT_EQ(captured[i * 2], static_cast<double>(i % 1000)) << i;
      ASSERT_EQ(captured[i * 2 + 1], -static_cast<double>(i % 1000)) << i;
    }
  }
}

TEST(NullBackend, InputComesFromTheGeneratorOrIsSilent) {
  constexpr unsigned long kFrames = 100;
  for (bool withGenerator : {true, false}) {
    SCOPED_TRACE(withGenerator ? "generator" : "silence");
    NullOptions options;
    options.pacing = NullPacing::kAsFastAsPossible;
    if (withGenerator) {
      options.generator = [](void* data, unsigned long frames, int channels, SampleFormat format,
                             unsigned long long first) {
        ASSERT_EQ(format, SampleFormat::kFloat32);
        for (unsigned long i = 0; i < frames * channels; ++i) {
          // first is the number of the buffer's first frame since the start, and i / channels is
          // the frame within the buffer. The third buffer of 100 frames has first = 200 and holds
          // 200 to 299, so the received values count up without a gap.
          static_cast<float*>(data)[i] = static_cast<float>(first + i / channels);
        }
      };
    }
    NullBackend backend(options);
    std::vector<float> received;
    StreamParams p;
    p.device = NullBackend::kInputDevice;
    p.inputChannels = 1;
    p.format = SampleFormat::kFloat32;
    p.framesPerBuffer = kFrames;
    p.callback = [&](const void* in, void* out, unsigned long frames) {
      // A stream without output channels gets a null output pointer, just as the playing stream
      // above gets a null input.
      EXPECT_EQ(out, nullptr);
      const float* f = static_cast<const float*>(in);
      received.insert(received.end(), f, f + frames);
      // False on the fifth call, when 500 samples are there. The input of that last call is kept
      // as well, because it is stored before the answer is given.
      return received.size() < 5 * kFrames;
    };
    auto opened = backend.Open(p);
    ASSERT_TRUE(opened) << opened.error;
    ASSERT_TRUE(opened.stream->Start());
    ASSERT_TRUE(WaitUntilInactive(*opened.stream));
    ASSERT_EQ(received.size(), 5 * kFrames);
    for (std::size_t i = 0; i < received.size(); ++i) {
      ASSERT_EQ(received[i], withGenerator ? static_cast<float>(i) : 0.0f) << i;
    }
  }
}

TEST(NullBackend, RealTimePacingWaitsOneBufferPeriodPerCallFromTheStart) {
  struct Case {
    double rate;
    unsigned long frames;
  };
  // 10 ms exactly, and periods that are no whole number of nanoseconds.
  for (const Case c : {Case{48000, 480}, Case{44100, 512}, Case{96000, 1000}, Case{22050, 7}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
    auto clock = std::make_shared<FakeClock>();
    const auto start = clock->Now();
    NullOptions options;
    options.pacing = NullPacing::kRealTime;
    // The test keeps its own share of the clock, to read the time inside the callback and the
    // recorded waits afterwards.
    options.clock = clock;
    NullBackend backend(options);
    std::vector<std::chrono::nanoseconds> callTimes;
    StreamParams p = OutputParams(SampleFormat::kFloat32, 2, c.frames, [&](const void*, void*, unsigned long) {
      callTimes.push_back(clock->Now());
      // The 200th call returns false and ends the stream. No wait follows it, which is why there
      // are 199 waits for 200 calls.
      return callTimes.size() < 200;
    });
    p.sampleRate = c.rate;
    auto opened = backend.Open(p);
    ASSERT_TRUE(opened) << opened.error;
    ASSERT_TRUE(opened.stream->Start());
    ASSERT_TRUE(WaitUntilInactive(*opened.stream));
    const auto waits = clock->Waits();
    // The first buffer is asked for at once, each further one a period later,
    // reckoned from the start so that rounding does not drift.
    ASSERT_EQ(callTimes.size(), 200u);
    ASSERT_EQ(waits.size(), 199u);
    EXPECT_EQ(callTimes[0], start);
    for (std::size_t k = 1; k < callTimes.size(); ++k) {
      // Rounding once from the start differs from adding rounded periods. For 512 frames at 44100
      // Hz a period is 11609977.32 ns: the first deadline is 11609977 ns after the start and the
      // second 23219955, while twice the rounded period would give 23219954.
      const auto expected = start + std::chrono::nanoseconds(std::llround(
                                        static_cast<long double>(k) * c.frames * 1e9L / c.rate));
      ASSERT_EQ(waits[k - 1], expected) << k;
      ASSERT_EQ(callTimes[k], expected) << k;
    }
  }
}

TEST(NullBackend, StopInterruptsAWaitForTheNextBuffer) {
  // Real clock, a period of over a minute: Stop must not wait for it.
  NullBackend backend;
  std::atomic<int> calls{0};
  StreamParams p = OutputParams(SampleFormat::kInt16, 1, 65536, [&](const void*, void*, unsigned long) {
    ++calls;
    return true;
  });
  // 65536 frames at 1000 Hz last 65.536 seconds, so after its first call the stream's thread is in
  // a long wait.
  p.sampleRate = 1000;
  auto opened = backend.Open(p);
  ASSERT_TRUE(opened) << opened.error;
  ASSERT_TRUE(opened.stream->Start());
  while (calls.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(opened.stream->IsActive());
  ASSERT_TRUE(opened.stream->Stop());
  EXPECT_FALSE(opened.stream->IsActive());
  // Waking from the wait must end the stream and not ask for another buffer.
  EXPECT_EQ(calls.load(), 1);
}

TEST(NullBackend, StartStopRestartAndClose) {
  NullOptions options;
  options.pacing = NullPacing::kAsFastAsPossible;
  NullBackend backend(options);
  // The callback needs the stream, which exists only once Open has returned. The pointer is
  // therefore captured by reference and filled in before Start, the first moment the callback can
  // run.
  AudioStream* self = nullptr;
  std::atomic<int> calls{0};
  auto opened = backend.Open(OutputParams(SampleFormat::kInt16, 2, 64, [&](const void*, void*, unsigned long) {
    // Stopping from inside the callback must not wait for itself.
    if (++calls % 3 == 0) {
      EXPECT_TRUE(self->Stop());
    }
    return true;
  }));
  ASSERT_TRUE(opened) << opened.error;
  self = opened.stream.get();
  ASSERT_TRUE(self->Start());
  ASSERT_TRUE(WaitUntilInactive(*self));
  // The third call stops the stream, and its returning true does not keep it going. The counter is
  // not reset, so the second run ends at 6.
  EXPECT_EQ(calls.load(), 3);

  // An ended stream starts again; a running one refuses a second start.
  ASSERT_TRUE(self->Start());
  ASSERT_TRUE(WaitUntilInactive(*self));
  EXPECT_EQ(calls.load(), 6);
  EXPECT_TRUE(self->Stop());
  EXPECT_TRUE(self->Stop());  // stopping a stopped stream is fine

  // Unlike Stop, Close is final: a later Start is refused with a text.
  ASSERT_TRUE(self->Close());
  const AudioStatus again = self->Start();
  EXPECT_FALSE(again);
  EXPECT_EQ(again.error, "The audio stream is closed.");
}

TEST(NullBackend, SecondStartWhileRunningFails) {
  NullBackend backend;  // real time: stays running until stopped
  // 4800 frames at 48000 Hz are a period of 100 ms, and the callback always asks for more, so the
  // stream is still running at the second Start.
  auto opened = backend.Open(OutputParams(SampleFormat::kInt16, 2, 4800, [](const void*, void*, unsigned long) {
    return true;
  }));
  ASSERT_TRUE(opened) << opened.error;
  ASSERT_TRUE(opened.stream->Start());
  const AudioStatus second = opened.stream->Start();
  EXPECT_FALSE(second);
  EXPECT_EQ(second.error, "The audio stream is already running.");
  // Destroying a running stream stops it.
}

TEST(NullBackend, CallbackThatThrowsEndsTheStream) {
  NullOptions options;
  options.pacing = NullPacing::kAsFastAsPossible;
  NullBackend backend(options);
  int calls = 0;
  auto opened = backend.Open(OutputParams(SampleFormat::kFloat32, 1, 16, [&](const void*, void*, unsigned long) -> bool {
    // Thrown on the stream's own thread, where an exception that nobody catches would end the
    // whole process. The stream has to catch it and treat it as the end, with no third call.
    if (++calls == 2) throw std::runtime_error("broken");
    return true;
  }));
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened.stream->Start());
  ASSERT_TRUE(WaitUntilInactive(*opened.stream));
  EXPECT_EQ(calls, 2);
}

TEST(NullBackend, OpenRefusesBadParametersWithAText) {
  auto cb = [](const void*, void*, unsigned long) { return true; };
  struct Case {
    const char* what;
    StreamParams params;
    const char* error;
  };
  // Builds the parameters of one row. Without a callback the member stays empty, which is the case
  // Open must detect.
  auto params = [&](int device, int in, int out, double rate, unsigned long frames, bool withCallback) {
    StreamParams p;
    p.device = device;
    p.inputChannels = in;
    p.outputChannels = out;
    p.sampleRate = rate;
    p.framesPerBuffer = frames;
    if (withCallback) p.callback = cb;
    return p;
  };
  // Each row has a single fault, so the expected text does not depend on the order of the checks
  // in Open. NaN has its own row because every ordered comparison with it is false: a test for
  // rate <= 0 alone would let it through.
  const Case cases[] = {
      {"no device", params(2, 0, 2, 44100, 512, true), "There is no audio device number 2."},
      {"negative device", params(-1, 0, 2, 44100, 512, true), "There is no audio device number -1."},
      {"no callback", params(0, 0, 2, 44100, 512, false), "The audio stream has no callback."},
      {"input on the output device", params(0, 1, 0, 44100, 512, true), "\"Null output\" has no inputs."},
      {"output on the input device", params(1, 0, 2, 44100, 512, true), "\"Null input\" has no outputs."},
      {"too many channels", params(0, 0, 65, 44100, 512, true), "\"Null output\" has at most 64 output channels."},
      {"negative channels", params(0, 0, -2, 44100, 512, true), "A negative number of output channels was asked for."},
      {"no channels", params(0, 0, 0, 44100, 512, true), "The audio stream has no channels."},
      {"rate 0", params(0, 0, 2, 0, 512, true), "The sample rate of 0 Hz is not supported."},
      {"rate NaN", params(0, 0, 2, std::nan(""), 512, true), "The sample rate of nan Hz is not supported."},
      {"no frames", params(0, 0, 2, 44100, 0, true), "A buffer of 0 frames is not supported (1 to 65536)."},
      {"huge buffer", params(1, 2, 0, 44100, 1u << 20, true), "A buffer of 1048576 frames is not supported (1 to 65536)."},
  };
  NullBackend backend;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OpenResult r = backend.Open(c.params);
    EXPECT_FALSE(r);
    // A refusal leaves no stream behind, only the text.
    EXPECT_EQ(r.stream, nullptr);
    EXPECT_EQ(r.error, c.error);
  }
}

}  // namespace
}  // namespace rx::audio
