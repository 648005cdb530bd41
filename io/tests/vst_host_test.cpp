// The VST host through real plug-in modules: loading and its refusals, the
// host callback's answers as a plug-in receives them, block sizes,
// parameters and processing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "effects/framework/fill_context.h"
#include "engine/diskcache/cache_settings.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_time_info.h"
#include "vst_test_plugins.h"

namespace rx {
namespace {

using testing::Ask;
using testing::HostCallFromPlugin;
using testing::Probe;
using testing::VstHostEnvironmentGuard;
using testing::VstTestPlugin;

// Two frames of stereo through Process; the answer is "L0 L1 | R0 R1".
std::string ProcessTwoFrames(VSTPlugin& p, int replacing, float prefill) {
  // All samples are exact in binary and differ between the channels, so the printed text is exact
  // and swapped channels would show.
  float inL[2] = {0.5f, -0.25f}, inR[2] = {0.125f, 1.0f};
  // The prefill tells overwriting from adding. With 9 in the buffer and a result of 1, output was
  // replaced; an added result would read 10.
  float outL[2] = {prefill, prefill}, outR[2] = {prefill, prefill};
  float* in[2] = {inL, inR};
  float* out[2] = {outL, outR};
  p.Process(in, out, 2, replacing);
  char text[96];
  std::snprintf(text, sizeof text, "%g %g | %g %g", outL[0], outL[1], outR[0], outR[1]);
  return text;
}

// One row loads a variant under the given settings, and observe turns what it sees into one string
// to compare. It also runs after a refused load, with TryLoad's result as loaded: 0 for success,
// negative for a refusal.
struct HostCase {
  const char* name;
  const char* variant;
  int32_t shellId;
  // Goes into the settings before the load: 0 sets no cap and leaves 16384, -1 gives 1024, and 256
  // is used as it is.
  int32_t maxBufferSize;
  // What the case observes of the loaded (or refused) plug-in.
  std::function<std::string(VSTPlugin&, int loaded)> observe;
  const char* expected;
};

const HostCase kHostCases[] = {
    {"a module without an entry is refused", "noentry", 0, 0,
     [](VSTPlugin& p, int r) { return std::to_string(r) + (p.IsLoaded() ? " loaded" : " unloaded"); }, "-2 unloaded"},
    {"an entry answering another magic is refused", "badmagic", 0, 0,
     [](VSTPlugin& p, int r) { return std::to_string(r) + (p.IsLoaded() ? " loaded" : " unloaded"); }, "-3 unloaded"},
    {"a missing module", "no-such-variant", 0, 0, [](VSTPlugin&, int r) { return std::to_string(r); }, "-1"},
    {"the older entry name is found", "oldentry", 0, 0,
     [](VSTPlugin& p, int r) { return std::to_string(r) + " " + p.GetName() + " " + p.Vendor(); },
     "0 rx_test_oldentry Rx Test"},
    {"a throwing dispatcher answers 0 and the host goes on", "throws", 0, 0,
     [](VSTPlugin& p, int r) {
       // The effect's dispatcher throws, so Dispatch has to answer 0 itself, and the texts that
       // depend on it fall back to a placeholder or a blank.
       return std::to_string(r) + " " + std::to_string(p.Dispatch(vst2::effGetVendorVersion)) + " " + p.Vendor() +
              " [" + p.GetParameterDisplay(0) + "]";
     },
     "0 0 Unknown vendor [ ]"},
    {"parameter index numParams", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       // The plug-in has parameters 0 to 3, so 4 is the first index out of range. Reading gives
       // -1, setting returns false, printed as 0, and parameter 0 keeps its value.
       return std::to_string(p.GetParameterValue16(4)) + " " + p.GetParameterDisplay(4) + " / " +
              p.GetParameterName(4) + " / " + std::to_string(p.SetParameter(4, 0.5f)) + " / " +
              std::to_string(p.GetParameterValue16(0)) + " " + p.GetParameterDisplay(0);
     },
     "-1 Out of Range / Out of Range / 0 / 32767 0.500 x (A)"},
    {"host version as the plug-in asks", "gain", 0, 0,
     [](VSTPlugin& p, int) { return std::to_string(HostCallFromPlugin(p, vst2::audioMasterVersion)); }, "2300"},
    {"shell id once at entry, then 0", "gain", 77, 0,
     [](VSTPlugin& p, int) {
       // The first number is what the module received while its entry ran, the second what it gets
       // when it asks again after loading.
       return std::to_string(Ask(p, Probe::kIdAtEntry)) + " " +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterCurrentId));
     },
     "77 0"},
    {"can-do is exact and case-sensitive", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       char yes[] = "sizeWindow", no[] = "SizeWindow";
       return std::to_string(HostCallFromPlugin(p, vst2::audioMasterCanDo, 0, 0, yes)) + " " +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterCanDo, 0, 0, no));
     },
     "1 0"},
    {"pins 0 and 1 connected, 2 not", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       // An answer of 0 means connected here, so the two connected pins print 0 and the third
       // prints 1.
       return std::to_string(HostCallFromPlugin(p, vst2::audioMasterPinConnected, 0)) +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterPinConnected, 1)) +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterPinConnected, 2));
     },
     "001"},
    {"vendor, product, rate and tempo", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       char vendor[64] = {}, product[64] = {};
       HostCallFromPlugin(p, vst2::audioMasterGetVendorString, 0, 0, vendor);
       HostCallFromPlugin(p, vst2::audioMasterGetProductString, 0, 0, product);
       // The tempo is answered in ten-thousandths of a beat per minute: 120 * 10000 = 1200000.
       return std::string(vendor) + " " + product + " " +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterGetVendorVersion)) + " " +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterGetSampleRate)) + " " +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterTempoAt)) + " " +
              std::to_string(HostCallFromPlugin(p, vst2::audioMasterGetCurrentProcessLevel));
     },
     "Quovi Velmora 9001 44100 1200000 1"},
    {"ppq 9.5 gives bar start 8", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       // 120 beats a minute at 44100 Hz: 22050 samples a quarter note.
       SetVstTimeInfoPosition(9 * 22050, 512, -1);
       // Only the offset of 11025 counts here; the start set above stays. 198450 + 11025 = 209475
       // samples, divided by 22050 is 9.5 quarter notes, and the last multiple of a four-quarter
       // bar is 8.
       SetVstTimeInfoPosition(0, 0, 11025);
       auto* info = reinterpret_cast<vst2::VstTimeInfo*>(HostCallFromPlugin(
           p, vst2::audioMasterGetTime, 0, vst2::kVstPpqPosValid | vst2::kVstBarsValid | vst2::kVstTempoValid));
       char text[96];
       // The flags are printed in hexadecimal: position 200, tempo 400 and bars 800 add up to e00,
       // so just the requested fields are marked valid.
       std::snprintf(text, sizeof text, "%g %g %g %g %x", info->samplePos, info->ppqPos, info->barStartPos,
                     info->tempo, static_cast<unsigned>(info->flags));
       return std::string(text);
     },
     "209475 9.5 8 120 e00"},
    {"VSTMaxBufferSize -1 gives 1024", "gain", 0, -1,
     [](VSTPlugin& p, int) {
       // The host's own size and the size the plug-in was told are both read, since the two have
       // to agree.
       return std::to_string(GetVstBlockSize()) + " " + std::to_string(Ask(p, Probe::kBlockSize));
     },
     "1024 1024"},
    {"VSTMaxBufferSize 0 leaves 16384", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       return std::to_string(GetVstBlockSize()) + " " + std::to_string(Ask(p, Probe::kBlockSize));
     },
     "16384 16384"},
    {"VSTMaxBufferSize 256 caps to 256", "gain", 0, 256,
     [](VSTPlugin&, int) { return std::to_string(GetVstBlockSize()); }, "256"},
    {"NaN out becomes 0", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       // Parameter 3 makes the plug-in spoil the first frame with NaN in both channels. That frame
       // becomes 0, while the second passes unchanged.
       p.SetParameter(3, 1.0f);
       return ProcessTwoFrames(p, 1, 0.0f);
     },
     "0 -0.25 | 0 1"},
    {"replacing when offered", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       p.SetParameter(0, 1.0f);  // gain 2
       // Process is called with replacing 0, yet the replacing call is used because the plug-in
       // offers it.
       const std::string out = ProcessTwoFrames(p, 0, 9.0f);
       return out + " " + std::to_string(Ask(p, Probe::kReplacingCalls));
     },
     "1 -0.5 | 0.25 2 1"},
    {"without effFlagsCanReplacing the accumulating call adds", "noreplacing", 0, 0,
     [](VSTPlugin& p, int) {
       // The opposite case: replacing is 1, but the plug-in lacks that call, so its output is
       // added to the prefill, as in 0.5 + 0.25 = 0.75.
       const std::string out = ProcessTwoFrames(p, 1, 0.25f);
       return out + " " + std::to_string(Ask(p, Probe::kReplacingCalls)) + " " +
              std::to_string(Ask(p, Probe::kAccumulatingCalls));
     },
     "0.75 0 | 0.375 1.25 0 1"},
    {"names are read stepping through the programs once, the current kept", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       // Program 1 is chosen so that a failure to return to it would show. Three programs are
       // visited and the current one is set again, which makes four calls; index 3 lies past the
       // last program.
       p.SetProgram(1);
       const intptr_t before = Ask(p, Probe::kSetProgramCalls);
       p.ReadProgramNames(-1);
       const intptr_t steps = Ask(p, Probe::kSetProgramCalls) - before;
       const int32_t current = p.GetProgram();
       p.Resume();
       return std::to_string(steps) + " " + std::to_string(current) + " " +
              p.GetProgramName(0) + "," + p.GetProgramName(1) + "," + p.GetProgramName(2) + "," +
              p.GetProgramName(3) + " on " + std::to_string(Ask(p, Probe::kMainsOn));
     },
     "4 1 Unity,Half,Silence,<Default> on 1"},
    {"rate and block size sent only when changed", "gain", 0, 0,
     [](VSTPlugin& p, int) {
       // Loading has already sent 16384, so repeating it sends nothing and only 512 counts. The
       // baseline leaves out the call made by the load.
       const intptr_t before = Ask(p, Probe::kBlockSizeCalls);
       p.SetBlockSize(16384, 0);
       p.SetBlockSize(512, 0);
       p.SetSampleRate(44100);
       p.SetSampleRate(48000);
       return std::to_string(Ask(p, Probe::kBlockSizeCalls) - before) + " " + std::to_string(Ask(p, Probe::kBlockSize)) +
              " " + std::to_string(Ask(p, Probe::kSampleRate)) + " on " + std::to_string(Ask(p, Probe::kMainsOn));
     },
     "1 512 48000 on 0"},
};

// gtest finds this overload by argument lookup and prints the case's name in messages instead of
// the raw bytes of the struct.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class VstHost : public ::testing::TestWithParam<HostCase> {
 protected:
  // gtest builds a new fixture for each case, so each one gets its own guard, and the guard
  // outlives the plug-in made in the test body.
  VstHostEnvironmentGuard environment_;
};

TEST_P(VstHost, Answers) {
  const HostCase& c = GetParam();
  // Has to be set before TryLoad, since the plug-in is told its block size while loading.
  GetPluginBufferSettings().vstMaxBufferSize = c.maxBufferSize;
  const int live = VSTPlugin::LiveCount();
  {
    // The inner scope ends the plug-in's life before the last count. LiveCount counts objects, not
    // loaded modules, so it rises by one even for a refused load.
    VSTPlugin plugin;
    // The module may ask for the id from within its entry, so it must be in place before the load.
    plugin.SetShellId(c.shellId);
    const int result = plugin.TryLoad(VstTestPlugin(c.variant));
    EXPECT_EQ(c.observe(plugin, result), c.expected) << c.name;
    EXPECT_EQ(VSTPlugin::LiveCount(), live + 1);
  }
  EXPECT_EQ(VSTPlugin::LiveCount(), live);
}

// Cases are named by their index because gtest test names may not contain the spaces and
// punctuation of the case names.
INSTANTIATE_TEST_SUITE_P(Cases, VstHost, ::testing::ValuesIn(kHostCases),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::to_string(info.index); });

TEST(VstHostTimeInfo, EachThreadFillsItsOwnRecord) {
  VstHostEnvironmentGuard environment;
  SetVstTimeInfoPosition(44100, 512, -1);
  vst2::VstTimeInfo* mine = FillVstTimeInfo(vst2::kVstPpqPosValid);
  vst2::VstTimeInfo* theirs = nullptr;
  std::thread other([&] {
    // The new thread gives only an offset of 100. The start at 44100 set by the first thread still
    // applies, hence the 44200 expected at the end.
    SetVstTimeInfoPosition(0, 0, 100);
    theirs = FillVstTimeInfo(vst2::kVstTempoValid);
  });
  other.join();
  ASSERT_NE(mine, theirs);
  // The other thread's filling left this thread's record as it was.
  EXPECT_EQ(mine->samplePos, 44100.0);
  // 44100 samples at 22050 to the quarter note.
  EXPECT_EQ(mine->ppqPos, 2.0);
  EXPECT_EQ(mine->flags, vst2::kVstPpqPosValid);
  EXPECT_EQ(theirs->samplePos, 44200.0);
}

TEST(VstHostTimeInfo, TransportChangeIsReportedOnceEachWay) {
  VstHostEnvironmentGuard environment;
  // Being static, it can be read by the lambda below without a capture.
  static bool running = false;
  VstHostEnvironment env;
  env.transportRunning = [] { return running; };
  SetVstHostEnvironment(env);
  const int32_t kChanged = vst2::kVstTransportChanged, kPlaying = vst2::kVstTransportPlaying;
  // The steps build on each other, since the change flag compares with the state at the previous
  // fill. Starting gives playing and changed, running on gives playing alone, stopping gives
  // changed alone, and then nothing.
  const struct {
    bool running;
    int32_t flags;
  } steps[] = {{false, 0}, {true, kPlaying | kChanged}, {true, kPlaying}, {false, kChanged}, {false, 0}};
  for (const auto& step : steps) {
    running = step.running;
    // No optional field is requested with 0, so whatever appears in the flags comes from the
    // transport.
    EXPECT_EQ(FillVstTimeInfo(0)->flags, step.flags);
  }
}

}  // namespace
}  // namespace rx
