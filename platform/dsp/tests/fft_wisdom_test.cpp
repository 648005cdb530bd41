// The planner's results kept between starts: what FFTW exports it takes
// back, what it refuses changes nothing, and plans made after any import
// transform as plans made afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/real_fft.h"

namespace {

// Forward transform of a fixed signal through a spec planned now.
std::vector<float> Spectrum(int order) {
  rx::dsp::RealFFTSpec* spec = nullptr;
  EXPECT_EQ(rx::dsp::RealFFTSpecCreate(&spec, order, true), rx::dsp::kStsOk);
  const int n = 1 << order;
  std::vector<float> data(static_cast<size_t>(n + 2), 0.0f);
  for (int i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.37 * i) + 0.25 * (i % 7));
  if (spec != nullptr) {
    EXPECT_EQ(rx::dsp::RealFFTForwardCCS(spec, data.data()), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(spec), rx::dsp::kStsOk);
  }
  return data;
}

TEST(FFTWisdom, ExportedTextGoesBackInAndDamagedTextIsRefused) {
  const std::vector<float> before = Spectrum(10);
  const std::string wisdom = rx::dsp::ExportFFTWisdom();
  ASSERT_FALSE(wisdom.empty());
  EXPECT_TRUE(rx::dsp::ImportFFTWisdom(wisdom.data(), wisdom.size()));

  struct Case {
    const char* what;
    std::string text;
  };
  const std::string big(rx::dsp::kMaxFFTWisdomBytes + 1, ' ');
  // The first entry with its flag words (the third to fifth words) replaced:
  // FFTW itself stops the process on flags wider than it keeps them.
  const size_t entry = wisdom.find("\n  (");
  ASSERT_NE(entry, std::string::npos);
  const size_t flags = wisdom.find(" #x", wisdom.find(' ', entry + 4) + 1);
  const size_t rest = wisdom.find(" #x", wisdom.find(" #x", wisdom.find(" #x", flags + 1) + 1) + 1);
  const auto withFlags = [&](const char* words) { return wisdom.substr(0, flags) + words + wisdom.substr(rest); };
  const Case refused[] = {
      {"empty", ""},
      {"not wisdom", "restorix settings\n"},
      {"cut short", wisdom.substr(0, wisdom.size() / 2)},
      {"too long", big},
      {"lower flags wider than 20 bits", withFlags(" #x100000 #x1 #x0")},
      {"upper flags wider than 20 bits", withFlags(" #x1 #x300000 #x0")},
      {"impatience wider than 9 bits", withFlags(" #x1 #x1 #x200")},
      {"two words run together", withFlags(" #x30bff0#x30bff #x0")},
      {"a NUL inside", wisdom.substr(0, entry) + std::string(1, '\0') + wisdom.substr(entry)},
      {"something after the end", wisdom + "(x)"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(rx::dsp::ImportFFTWisdom(c.text.data(), c.text.size()));
    EXPECT_EQ(Spectrum(10), before);  // the same transform as before
  }
  EXPECT_FALSE(rx::dsp::ImportFFTWisdom(nullptr, 10));
}

}  // namespace
