// Transform sets with measured plans: before measuring knows a size they
// transform with its estimated plans; measuring runs in a process of its
// own and never keeps the planner from other threads; afterwards the sets
// share their measured plans by size apart from the estimated sets,
// transform as a plain DFT does, leave what the estimated sets plan (and so
// their bits) as it was, and what measuring found is kept between starts,
// so that a size is measured once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/fft_measuring.h"
#include "platform/dsp/real_fft.h"
#include "platform/dsp/shared_fft.h"

namespace {

using rx::dsp::RealFFTSpec;

std::vector<float> Signal(int n) {
  std::vector<float> data(static_cast<size_t>(n + 2), 0.0f);
  for (int i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.37 * i) + 0.25 * (i % 7));
  return data;
}

// The entries of a wisdom text (FFTW writes them in an order of its own).
std::vector<std::string> Entries(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
  if (at < text.size()) out.push_back(text.substr(at));
  std::sort(out.begin(), out.end());
  return out;
}

// The forward transform of the signal through a set made now and freed.
std::vector<float> Spectrum(int order, bool measured) {
  RealFFTSpec* spec = nullptr;
  const int st = measured ? rx::dsp::RealFFTSpecCreateMeasured(&spec, order, true)
                          : rx::dsp::RealFFTSpecCreate(&spec, order, true);
  EXPECT_EQ(st, rx::dsp::kStsOk);
  std::vector<float> data = Signal(1 << order);
  if (spec != nullptr) {
    EXPECT_EQ(rx::dsp::RealFFTForwardCCS(spec, data.data()), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(spec), rx::dsp::kStsOk);
  }
  return data;
}

// The measuring processes must not starve behind the other tests that run
// beside these (they yield at niceness 10 in the program).
const bool kMeasuringNotStarved = (rx::dsp::SetFFTMeasuringNiceness(0), true);

TEST(FFTMeasured, MeasuredSetsSharePlansApartFromTheEstimatedAndTransformAlike) {
  for (int order : {0, 3, 9}) {
    SCOPED_TRACE(order);
    RealFFTSpec* a = nullptr;
    RealFFTSpec* b = nullptr;
    RealFFTSpec* e = nullptr;
    // Not measured yet: the estimated plans, and nothing measured here.
    ASSERT_FALSE(rx::dsp::MeasuredFFTPlansKnown(order));
    ASSERT_EQ(rx::dsp::RealFFTSpecCreateMeasured(&a, order, true), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&e, order, true), rx::dsp::kStsOk);
    EXPECT_FALSE(rx::dsp::RealFFTSpecMeasured(a));
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(a, false), rx::dsp::RealFFTSpecPlan(e, false));
    EXPECT_FALSE(rx::dsp::MeasuredFFTPlansKnown(order));
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(a), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(e), rx::dsp::kStsOk);
    ASSERT_TRUE(rx::dsp::MeasureFFTPlansApart(order));
    ASSERT_TRUE(rx::dsp::MeasuredFFTPlansKnown(order));
    ASSERT_EQ(rx::dsp::RealFFTSpecCreateMeasured(&a, order, true), rx::dsp::kStsOk);
    EXPECT_TRUE(rx::dsp::RealFFTSpecMeasured(a));
    ASSERT_EQ(rx::dsp::RealFFTSpecCreateMeasured(&b, order, false), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&e, order, true), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(a, false), rx::dsp::RealFFTSpecPlan(b, false));
    EXPECT_NE(rx::dsp::RealFFTSpecPlan(a, false), rx::dsp::RealFFTSpecPlan(e, false));
    const int n = 1 << order;
    const std::vector<float> x = Signal(n);
    // The direct DFT in doubles.
    std::vector<float> da = x, db = x;
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(a, da.data()), rx::dsp::kStsOk);
    for (int k = 0; k <= n / 2; ++k) {
      double re = 0, im = 0;
      for (int t = 0; t < n; ++t) {
        re += x[static_cast<size_t>(t)] * std::cos(-2.0 * M_PI * k * t / n);
        im += x[static_cast<size_t>(t)] * std::sin(-2.0 * M_PI * k * t / n);
      }
      EXPECT_NEAR(da[static_cast<size_t>(2 * k)], re, 1e-3 * (1 + n / 64)) << k;
      EXPECT_NEAR(da[static_cast<size_t>(2 * k + 1)], k == 0 || 2 * k == n ? 0.0 : im, 1e-3 * (1 + n / 64)) << k;
    }
    // Back: scaled by 1/N, and N times the signal unscaled.
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(a, da.data()), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(b, db.data()), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(b, db.data()), rx::dsp::kStsOk);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(da[static_cast<size_t>(i)], x[static_cast<size_t>(i)], 1e-4);
      EXPECT_NEAR(db[static_cast<size_t>(i)], x[static_cast<size_t>(i)] * n, 1e-4 * n);
    }
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(a), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(b), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(e), rx::dsp::kStsOk);
  }
}

// FFTW lets an estimating planner take what measuring found for a size:
// order 17's estimated plans are made again for each set (they are not kept
// for the run), so a leak would show in their bits and in the wisdom.
TEST(FFTMeasured, MeasuringLeavesTheEstimatedPlansAsTheyWere) {
  const std::vector<float> before = Spectrum(17, false);
  const std::string wisdom = rx::dsp::ExportFFTWisdom();
  ASSERT_TRUE(rx::dsp::MeasureFFTPlansApart(17));
  const std::vector<float> measured = Spectrum(17, true);
  EXPECT_EQ(Entries(rx::dsp::ExportFFTWisdom()), Entries(wisdom));
  EXPECT_EQ(Spectrum(17, false), before);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_NEAR(measured[i], before[i], 1e-3 * 64) << i;
  // What measuring found is kept apart, and goes back in; refused text
  // changes nothing.
  const std::string found = rx::dsp::ExportMeasuredFFTWisdom();
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found, wisdom);
  EXPECT_TRUE(rx::dsp::ImportMeasuredFFTWisdom(found.data(), found.size()));
  const std::string tooWide =
      found.substr(0, found.find('\n')) + "\n  (fftwf_codelet_r2cb_16 2 #x300000 #x30bff #x0 #x1 #x2 #x3 #x4)\n)\n";
  for (const std::string& text :
       {std::string("(not wisdom"), found.substr(0, found.size() / 2), std::string(), tooWide})
    EXPECT_FALSE(rx::dsp::ImportMeasuredFFTWisdom(text.data(), text.size()));
  EXPECT_FALSE(rx::dsp::ImportMeasuredFFTWisdom(nullptr, 10));
  EXPECT_EQ(Entries(rx::dsp::ExportMeasuredFFTWisdom()), Entries(found));
  EXPECT_EQ(Entries(rx::dsp::ExportFFTWisdom()), Entries(wisdom));
}

// One start with the kept results in `path`: a measured set of `order` is
// made and what measuring found kept. Exits 1 when the start should have
// taken measured results and took none, else 0.
[[noreturn]] void StartAndMeasure(const std::string& path, int order, bool expectKnown) {
  SetFFTWisdomFile(path);
  (void)StartSharedFFTPlanning();
  if (expectKnown && rx::dsp::ExportMeasuredFFTWisdom().empty()) std::_Exit(1);
  // A size the file knew is not measured again: its sets are measured at once.
  if (rx::dsp::MeasuredFFTPlansKnown(order) != expectKnown) std::_Exit(3);
  if (!expectKnown && !rx::dsp::MeasureFFTPlansApart(order)) std::_Exit(4);
  RealFFTSpec* s = nullptr;
  if (rx::dsp::RealFFTSpecCreateMeasured(&s, order, true) != rx::dsp::kStsOk) std::_Exit(2);
  if (!rx::dsp::RealFFTSpecMeasured(s)) std::_Exit(5);
  KeepMeasuredFFTWisdom();
  (void)rx::dsp::RealFFTSpecFree(s);
  std::_Exit(0);
}

// The measured file is written when measuring found what it lacked, and
// only then (a start that did not read it would measure its sizes again and
// write it anew); the other file is never touched by measuring. Sizes no
// other test here measures: the starts are forks of this process.
TEST(FFTMeasured, WhatMeasuringFoundIsKeptForTheNextStarts) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string path = (std::filesystem::path(testing::TempDir()) / "fft_measured_test").string();
  const std::string measuredPath = path + ".measured";
  std::filesystem::remove(path);
  std::filesystem::remove(measuredPath);
  auto inode = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
  };
  struct Step {
    const char* what;
    int order;
    bool known;      // the start takes measured results
    bool rewritten;  // expected
  } steps[] = {
      {"no file yet", 7, false, true},
      {"the same size again: measured from the file", 7, true, false},
      {"a new size", 11, false, true},
      {"both sizes known", 11, true, false},
      {"the first size again", 7, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const long long before = inode(measuredPath);
    EXPECT_EXIT(StartAndMeasure(path, step.order, step.known), ::testing::ExitedWithCode(0), "");
    const long long after = inode(measuredPath);
    ASSERT_NE(after, -1);
    EXPECT_EQ(after != before, step.rewritten);
    EXPECT_EQ(inode(path), -1);
  }
  std::filesystem::remove(path);
  std::filesystem::remove(measuredPath);
}

// Measuring a large size takes seconds, in a process of its own: the
// program's planner stays free meanwhile, so another thread makes a
// transform set of a size never planned before (which needs the planner)
// while the measuring still runs. Measuring in this process would hold the
// planner for all of it.
TEST(FFTMeasured, MeasuringNeverKeepsThePlannerFromOtherThreads) {
  std::atomic<bool> measured{false}, found{false};
  std::thread measuring([&] {
    found = rx::dsp::MeasureFFTPlansApart(18);
    measured = true;
  });
  // Give the measuring process time to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RealFFTSpec* s = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&s, 19, true), rx::dsp::kStsOk);
  const bool stillMeasuring = !measured.load();
  std::vector<float> data = Signal(1 << 19);
  EXPECT_EQ(rx::dsp::RealFFTForwardCCS(s, data.data()), rx::dsp::kStsOk);
  EXPECT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
  measuring.join();
  EXPECT_TRUE(stillMeasuring) << "the set was made only once the measuring had ended";
  EXPECT_TRUE(found.load());
  EXPECT_TRUE(rx::dsp::MeasuredFFTPlansKnown(18));
}

// Asked for in the background, a size is measured without the caller
// waiting; the sets made afterwards take the measured plans.
TEST(FFTMeasured, ASizeAskedForIsMeasuredInTheBackground) {
#ifdef __SANITIZE_ADDRESS__
  // The background thread forks while the test's other threads run; in a
  // sanitized process the child can hang in the sanitizer's own allocator.
  // The normal build runs this.
  GTEST_SKIP() << "the background measuring forks: checked in the normal build";
#endif
  constexpr int kOrder = 13;
  ASSERT_FALSE(rx::dsp::MeasuredFFTPlansKnown(kOrder));
  rx::dsp::RequestMeasuredFFTPlans(kOrder);
  rx::dsp::RequestMeasuredFFTPlans(kOrder);  // asked for once
  ASSERT_TRUE(rx::dsp::AwaitMeasuredFFTPlans(kOrder, 300000));
  RealFFTSpec* s = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreateMeasured(&s, kOrder, true), rx::dsp::kStsOk);
  EXPECT_TRUE(rx::dsp::RealFFTSpecMeasured(s));
  EXPECT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
}

}  // namespace

// A measuring that runs past its limit ends, says so, and teaches nothing:
// the largest size takes FFTW many seconds to measure, the limit is one.
TEST(FFTMeasured, AMeasuringPastItsTimeLimitEndsAndLeavesTheSizeUnmeasured) {
  rx::dsp::SetFFTMeasuringTimeLimit(1);
  const auto t0 = std::chrono::steady_clock::now();
  const bool found = rx::dsp::MeasureFFTPlansApart(rx::dsp::kMaxFFTOrder);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rx::dsp::SetFFTMeasuringTimeLimit(600);
  EXPECT_FALSE(found);
  EXPECT_FALSE(rx::dsp::MeasuredFFTPlansKnown(rx::dsp::kMaxFFTOrder));
  // Bounded by the limit, not by the measuring (generous for a loaded machine).
  EXPECT_LT(took, 30.0);
}
