// The settings record's reader and writer and the ".vis" set-up files:
// fixed bytes written, and values no window could use refused on reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "effectui/visual/core/visu_settings.h"
#include "platform/testing/test_env.h"

namespace rx {
namespace {

std::string Path(const std::string& name) { return rx::testing::TestRoot() + "/" + name; }

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(VisuSettingsFiles, ASetUpIsWrittenAsTheseSections) {
  VisuSettings r;
  r.type = 3;
  r.flags = 0x10001A;
  r.peakDecay = 333;
  r.peakMax = -6;
  r.peakMin = -60;
  r.peakHold = 500;
  r.peakHoldDownDecay = 1736;
  r.analyzerBands = 20;
  r.gridColor = 0x282828;
  r.waveColor = 0xFFDFBF;
  r.backColor = 0x51423B;
  r.peakColor0 = 0x00FF00;
  r.peakColor1 = 0x00FFFF;
  r.peakColor2 = 0x0000FF;
  r.rmsColor = 0;
  r.left = 0;
  r.top = 300;
  r.right = 400;
  r.bottom = 500;
  r.fftSize = 2048;
  r.fftOverlap = 0;
  r.fftSmoothingId = 2;
  r.palette = "2006";
  r.rangeYEnd = 0.5f;
  const std::string path = Path("fft.vis");
  std::remove(path.c_str());
  ASSERT_TRUE(SaveVisuSetupFile(r, path));
  EXPECT_EQ(Bytes(path),
            "[Factors]\r\nOsciType=3\r\nOsciFlags=1048602\r\nOsciPeakDecay=333\r\nOsciPeakMin=-60\r\n"
            "OsciPeakMax=-6\r\nOsciPeakHold=500\r\nOsciPeakHoldDownDecay=1736\r\nOsciAnalyzerBands=20\r\n"
            "OsciReferencePeak=0.000000\r\n"
            "\r\n[FftStuff]\r\nOsciFftSize=2048\r\nOsciFftOverlap=0\r\nOsciFftSmoothingId=2\r\n"
            "\r\n[Window]\r\nTop=300\r\nLeft=0\r\nBottom=500\r\nRight=400\r\n"
            "\r\n[Colors]\r\nOsciGridColor=2631720\r\nOsciWaveColor=16768959\r\nOsciBackColor=5325371\r\n"
            "OsciPeakColor0=65280\r\nOsciPeakColor1=65535\r\nOsciPeakColor2=255\r\nOsciRmsColor=0\r\n"
            "OsciPalette=2006\r\n"
            "\r\n[Ranges]\r\nOsciRangeXStart=0.000000\r\nOsciRangeXEnd=1.000000\r\nOsciRangeYStart=0.000000\r\n"
            "OsciRangeYEnd=0.500000\r\n");
  VisuSettings back;
  ASSERT_TRUE(LoadVisuSetupFile(back, path));
  EXPECT_TRUE(back == r);
  std::remove(path.c_str());
}

TEST(VisuSettingsFiles, ValuesNoWindowCanUseAreNotTaken) {
  const struct {
    const char* name;
    const char* section;
    const char* line;
    bool (*ok)(const VisuSettings&);
  } cases[] = {
      {"palette leaving the folder", "Colors", "OsciPalette=../x", [](const VisuSettings& r) { return r.palette.empty(); }},
      {"palette with a folder", "Colors", "OsciPalette=a/b", [](const VisuSettings& r) { return r.palette.empty(); }},
      {"palette with a Windows folder", "Colors", "OsciPalette=C:\\pal\\x",
       [](const VisuSettings& r) { return r.palette.empty(); }},
      {"a bare palette", "Colors", "OsciPalette=Fire", [](const VisuSettings& r) { return r.palette == "Fire"; }},
      {"infinite reference", "Factors", "OsciReferencePeak=inf",
       [](const VisuSettings& r) { return r.referencePeak == 0.0f; }},
      {"reference not a number", "Factors", "OsciReferencePeak=nan",
       [](const VisuSettings& r) { return r.referencePeak == 0.0f; }},
      {"a finite reference", "Factors", "OsciReferencePeak=-6.5",
       [](const VisuSettings& r) { return r.referencePeak == -6.5f; }},
      {"range not a number", "Ranges", "OsciRangeXEnd=nan", [](const VisuSettings& r) { return r.rangeXEnd == 0.0f; }},
      {"infinite range", "Ranges", "OsciRangeYEnd=inf", [](const VisuSettings& r) { return r.rangeYEnd == 1.0f; }},
      {"FFT size not offered", "FftStuff", "OsciFftSize=1000", [](const VisuSettings& r) { return r.fftSize == 2048; }},
      {"FFT size too large", "FftStuff", "OsciFftSize=1048576",
       [](const VisuSettings& r) { return r.fftSize == 2048; }},
      {"FFT size offered", "FftStuff", "OsciFftSize=16384", [](const VisuSettings& r) { return r.fftSize == 16384; }},
      {"unknown window", "FftStuff", "OsciFftSmoothingId=9",
       [](const VisuSettings& r) { return r.fftSmoothingId == -1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("case.vis");
    std::string text = "[Factors]\r\nOsciType=3\r\n";
    if (std::string(c.section) == "Factors")
      text += std::string(c.line) + "\r\n";
    else
      text += "[" + std::string(c.section) + "]\r\n" + c.line + "\r\n";
    Put(path, text);
    VisuSettings r;
    ASSERT_TRUE(LoadVisuSetupFile(r, path));
    EXPECT_TRUE(c.ok(r));
    std::remove(path.c_str());
  }
}

TEST(VisuSettingsFiles, AFileWithoutAnAnalyserTypeIsNoSetUp) {
  const std::string path = Path("none.vis");
  Put(path, "[Colors]\r\nOsciPalette=Fire\r\n");
  VisuSettings r;
  r.type = 2;
  r.palette = "Keep";
  EXPECT_FALSE(LoadVisuSetupFile(r, path));
  EXPECT_EQ(r.palette, "Keep");
  EXPECT_FALSE(LoadVisuSetupFile(r, Path("absent.vis")));
  // A set-up that cannot be written (its folder is a file) is reported.
  EXPECT_FALSE(SaveVisuSetupFile(r, path + "/x.vis"));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace rx
