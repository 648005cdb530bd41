#include "effects/resample/resample_projects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/resample/effect_samples.h"
#include "effects/resample/resample_settings.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/import/scramblekey.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/playback/dither.h"
#include "engine/services/view_edits.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/project/ranges.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;

class ResampleProjects : public ::testing::Test {
 protected:
  // The projects' folder of this test process: the normal and the sanitized
  // runs go side by side, and fixed names in a shared folder would let one overwrite
  // the files of the other.
  static const std::string& Folder() {
    static const std::string folder = rx::ScratchFolder() + "/rx-resample-" + std::to_string(::getpid()) + "/";
    return folder;
  }

  void SetUp() override {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(InitSystemBase(), 1);
    SetDitherSettings({0.0f, kDitherNone});  // no dither: exact values
    SetupDitherNoise();
    ProcessRunFlag.store(1);
    ProgramPolyphaseState() = PolyphaseState{};
  }
  void TearDown() override {
    CloseAllProjekte(0);
    FreeSystemBase();
    ProcessRunFlag.store(1);  // the program starts with it set
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }
  // A RAM wave project holding a sine of `hz` and a marker at `marker`.
  ProjektInfo* Sine(const char* name, int64_t frames, int rate, double hz, int64_t marker, int channels = 1) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = rate;
    r.bits = 16;
    r.flags = kSiRam | (channels == 2 ? kSiStereo : kSiMono);
    r.channels = 1;
    r.name = name;
    r.folder = Folder();
    ProjektInfo* p = CreateProjekt(&r);
    if (!p) return nullptr;
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    VPointer* vp = CreateVPointerAuto(t, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        WriteVPointerSample(vp, std::round((c ? -1 : 1) * 12000.0f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate))));
    FreeVPointer(vp, __FILE__, __LINE__);
    MarkerListEntry* m = CreateMarkerListEntry();
    m->ml_Kind = kEntryMarker;
    m->ml_Position = marker;
    m->ml_End = marker;
    ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], 0);
    t->si_Views[0].vm_First = 0;
    t->si_Views[0].vm_Last = frames;
    return p;
  }
  static std::vector<float> Left(ProjektInfo* p) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    const int ch = t->si_Channels == 2 ? 2 : 1;
    std::vector<float> v(static_cast<size_t>(t->si_Size / ch));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) {
      x = ReadVPointerSample(vp);
      if (ch == 2) (void)ReadVPointerSample(vp);
    }
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  static double Frequency(const std::vector<float>& v, int rate) {
    int crossings = 0, first = -1, last = -1;
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i - 1] < 0 && v[i] >= 0) {
        ++crossings;
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i);
      }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / (last - first) : 0.0;
  }
};

TEST_F(ResampleProjects, RateChangeKeepsPitchAndScalesMarkersAndViews) {
  const struct {
    int from, to, quality;
  } cases[] = {{44100, 48000, 3}, {48000, 44100, 4}, {44100, 44101, 3}, {22050, 48000, 2}};
  for (const auto& c : cases) {
    ProjektInfo* src = Sine("tone.rap", c.from, c.from, 1000.0, c.from / 2);
    ASSERT_NE(src, nullptr);
    ProjektInfo* made =
        ConvertSampleRateToNewProjekt(src, "tone_out.rap", Folder(), 0, src->pi_Length, c.to, c.quality, 0, 0);
    ASSERT_NE(made, nullptr) << c.from << "->" << c.to;
    EXPECT_EQ(made->pi_Rate, c.to);
    EXPECT_EQ(made->pi_Length, static_cast<int64_t>(static_cast<double>(c.from) * c.to / c.from));
    const std::vector<float> out = Left(made);
    EXPECT_NEAR(Frequency(out, c.to), 1000.0, 2.0) << c.from << "->" << c.to;
    // Aligned: the sine still starts at the start (no filter delay left).
    const double t = 0.25 / 1000.0;  // a quarter period: the first peak
    EXPECT_NEAR(out[static_cast<size_t>(t * c.to)], 12000.0f, 1500.0f) << c.from << "->" << c.to;
    // Copied, then scaled with the panes.
    ASSERT_EQ(made->pi_MarkerCount[0], 1);
    EXPECT_NEAR(ListFirstAs<MarkerListEntry>(&made->pi_Markers[0])->ml_Position, c.to / 2, 1);
    EXPECT_NEAR(ListFirstAs<SampleInfo>(&made->pi_Samples)->si_Views[0].vm_Last, c.to, 1);
    EXPECT_EQ(src->pi_RangeInfo.ri_Left, 0);
    CloseProjekt(made, 1);
    CloseProjekt(src, 1);
  }
}

// A project of more than two tracks converts whole: every track, whether an
// interleaved pair, two mono tracks or one left over, holds its own tone at
// the new rate, each output frame k at input k / ratio (the tone's exact
// value there, judged away from the ends).
TEST_F(ResampleProjects, RateChangeConvertsEveryTrackInPlace) {
  const struct {
    const char* what;
    bool interleavedFirst;
    int extraMono;  // mono tracks after the first track
  } layouts[] = {{"three mono tracks", false, 2}, {"four mono tracks", false, 3}, {"a pair and two mono", true, 2}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const int from = 44100, to = 48000, frames = 8820;
    ProjektInfo* src = Sine("tracks.rap", frames, from, 500.0, 100, layout.interleavedFirst ? 2 : 1);
    ASSERT_NE(src, nullptr);
    ProjektInfo* model = Sine("model.rap", frames, from, 500.0, 100);
    ASSERT_NE(model, nullptr);
    // The tone of each channel: its own frequency and level.
    auto tone = [](int channel, double t) {
      return (3000.0 + 2000.0 * channel) * std::sin(2 * M_PI * (400.0 + 150.0 * channel) * t + 0.1 * channel);
    };
    for (int n = 1; n <= layout.extraMono; ++n) {
      SampleInfo* t = CreateSampleLike(src, ListFirstAs<SampleInfo>(&model->pi_Samples), n);
      ASSERT_NE(t, nullptr);
      ListAddTail(&src->pi_Samples, &t->node, &src->pi_Mode, kListIndexLists);
    }
    CloseProjekt(model, 1);
    const int channels = (layout.interleavedFirst ? 2 : 1) + layout.extraMono;
    int channel = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&src->pi_Samples); t; t = ListNextAs(t)) {
      const int ch = t->si_Channels == 2 ? 2 : 1;
      VPointer* vp = CreateVPointerAuto(t, 0, kCursorWrite, __FILE__, __LINE__, 0);
      for (int i = 0; i < frames; ++i)
        for (int c = 0; c < ch; ++c) WriteVPointerSample(vp, std::round(tone(channel + c, static_cast<double>(i) / from)));
      FreeVPointer(vp, __FILE__, __LINE__);
      channel += ch;
    }
    ASSERT_EQ(channel, channels);
    ProjektInfo* made = ConvertSampleRateToNewProjekt(src, "tracks_out.rap", Folder(), 0, frames, to, 3, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pi_Mode, src->pi_Mode);
    const int64_t outFrames = static_cast<int64_t>(static_cast<double>(frames) * to / from);
    channel = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples); t; t = ListNextAs(t)) {
      const int ch = t->si_Channels == 2 ? 2 : 1;
      EXPECT_EQ(t->si_Size, outFrames * ch) << "track from channel " << channel;
      EXPECT_EQ(t->si_Rate, to);
      std::vector<double> worst(static_cast<size_t>(ch), 0.0);
      VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
      for (int64_t k = 0; k < outFrames; ++k)
        for (int c = 0; c < ch; ++c) {
          const double v = ReadVPointerSample(vp);
          if (k >= 200 && k < outFrames - 200)
            worst[static_cast<size_t>(c)] =
                std::max(worst[static_cast<size_t>(c)], std::fabs(v - tone(channel + c, static_cast<double>(k) / to)));
        }
      FreeVPointer(vp, __FILE__, __LINE__);
      for (int c = 0; c < ch; ++c) EXPECT_LT(worst[static_cast<size_t>(c)], 40.0) << "channel " << channel + c;
      channel += ch;
    }
    EXPECT_EQ(channel, channels);
    CloseProjekt(made, 1);
    CloseProjekt(src, 1);
  }
}

// The copy's name holds the rate in whole kHz: while a copy at 44100 Hz is
// open under "#44kHz", a request for 44056 Hz gets a copy of its own under
// another name, and the open one stays open at its rate for its users.
TEST_F(ResampleProjects, AnOpenCopyAtAnotherRateKeepsItsName) {
  // In the test's own folder, where the copies are written next to it.
  ProjektInfo* src = Sine("tone.rap", 9600, 48000, 1000.0, 0);
  ASSERT_NE(src, nullptr);
  ProjektInfo* first = GetResampledSample(src, 44100, false, true);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->pi_Name, "tone#44kHz.rap");
  ProjektInfo* odd = GetResampledSample(src, 44056, false, true);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->pi_Rate, 44056);
  EXPECT_STRNE(odd->pi_Name, "tone#44kHz.rap");
  // Asked again, each rate finds its own copy.
  EXPECT_EQ(GetResampledSample(src, 44056, false, true), odd);
  EXPECT_EQ(GetResampledSample(src, 44100, false, true), first);
  int named = 0, at44100 = 0;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p; p = ListNextAs(p)) {
    if (std::string(p->pi_Name) != "tone#44kHz.rap") continue;
    ++named;
    at44100 += p->pi_Rate == 44100;
  }
  EXPECT_EQ(named, 1);
  EXPECT_EQ(at44100, 1);
}

TEST_F(ResampleProjects, SameRateAndAbortMakeNothing) {
  ProjektInfo* src = Sine("same.rap", 4410, 44100, 500.0, 10);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(ConvertSampleRateToNewProjekt(src, "same_out.rap", Folder(), 0, 4410, 44100, 3, 0, 0), nullptr);
  EXPECT_EQ(FindProjekt("same_out.rap", 0, 0, Folder().c_str()), nullptr);
  ProcessRunFlag.store(0);
  EXPECT_EQ(ConvertSampleRateToNewProjekt(src, "abort_out.rap", Folder(), 0, 4410, 48000, 3, 0, 0), nullptr);
  EXPECT_EQ(FindProjekt("abort_out.rap", 0, 0, Folder().c_str()), nullptr);
  ProcessRunFlag.store(1);
  // A target below 1000 Hz is taken as 1000 Hz, a quality of 9 as 5.
  ProjektInfo* low = ConvertSampleRateToNewProjekt(src, "low.rap", Folder(), 0, 4410, 500, 9, 0, 0);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->pi_Rate, 1000);
  EXPECT_EQ(ProgramPolyphaseState().quality, 5);
  EXPECT_EQ(ProgramPolyphaseState().tapsPerPhase, 1024);
}

// A rate pair without an exact ratio that also lies beyond CRateConverter's
// hundredfold (a damaged or odd file's rate) would give a copy of silence:
// nothing is made, rather than a silent project reported as a conversion.
TEST_F(ResampleProjects, RatesNoConverterServesMakeNothing) {
  ProjektInfo* src = Sine("slow.rap", 802, 401, 50.0, 10);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(ConvertSampleRateToNewProjekt(src, "slow_out.rap", Folder(), 0, 802, 48000, 3, 0, 0), nullptr);
  EXPECT_EQ(FindProjekt("slow_out.rap", 0, 0, Folder().c_str()), nullptr);
  // Just inside the converter's range the tone comes through.
  ProjektInfo* made = ConvertSampleRateToNewProjekt(src, "slow_ok.rap", Folder(), 0, 802, 40099, 3, 0, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pi_Rate, 40099);
  EXPECT_NEAR(Frequency(Left(made), 40099), 50.0, 1.0);
}

TEST_F(ResampleProjects, FastLoopsStretchStereoWithoutSwappingChannels) {
  ProjektInfo* src = Sine("st.rap", 3000, 44100, 441.0, 1000, 2);
  ASSERT_NE(src, nullptr);
  ProgramPolyphaseState().targetRate = 88200;
  ProjektInfo* made = ResampleToNewProjekt(src, 2.0, "st2.rap", Folder(), 0, 0, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->pi_Length, 6000);
  EXPECT_EQ(made->pi_Rate, 88200);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&made->pi_Markers[0])->ml_Position, 2000);
  SampleInfo* t = ListFirstAs<SampleInfo>(&made->pi_Samples);
  VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
  for (int i = 0; i < 5990; ++i) {
    const float l = ReadVPointerSample(vp), r = ReadVPointerSample(vp);
    ASSERT_NEAR(l, -r, 1.0f) << i;
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  // Mode 1 keeps the source's rate.
  ProjektInfo* kept = ResampleToNewProjekt(src, 0.5, "st3.rap", Folder(), 1, 16, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->pi_Rate, 44100);
  EXPECT_EQ(kept->pi_Length, 1500);
}

TEST_F(ResampleProjects, EffectSamplesAreServedAtTheWantedRate) {
  std::string pattern = rx::ScratchFolder() + "/rx_effsample_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = std::string(pattern) + "/";
  ProjektInfo* src = Sine("print.rap", 8820, 44100, 1000.0, 0);
  ASSERT_NE(src, nullptr);
  std::snprintf(src->pi_Folder, sizeof src->pi_Folder, "%s", folder.c_str());
  EXPECT_EQ(GetResampledSample(src, 44100, false, true), src);  // no copy at its own rate
  ProjektInfo* copy = GetResampledSample(src, 48000, false, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_EQ(copy->pi_Rate, 48000);
  EXPECT_STREQ(copy->pi_Name, "print#48kHz.rap");
  EXPECT_NE(copy->pi_StateFlags & kPiStateEffectSample, 0u);
  // The second request takes the copy that exists and converts nothing.
  EXPECT_EQ(GetResampledSample(src, 48000, false, true), copy);
  // 44056 Hz shares the "#44kHz" name with 44100 Hz but not its rate: a
  // copy of its own rate is made, never the other one reused.
  ProjektInfo* odd = GetResampledSample(copy, 44056, false, false);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->pi_Rate, 44056);
  EXPECT_EQ(GetResampledSample(nullptr, 48000, false, false), nullptr);
  CloseAllProjekte(0);
  std::filesystem::remove_all(pattern);
}

TEST_F(ResampleProjects, EffectSampleFilesThatCannotBeUsed) {
  const struct {
    int32_t code;
    int kind;
  } kinds[] = {{32, 2}, {101, 2}, {37, 1}, {102, 1}, {40, 32}, {52, 32}, {0, 0}, {55, 0}, {-1, 0}};
  for (const auto& k : kinds) EXPECT_EQ(EffectSampleLoadKind(k.code), k.kind) << k.code;
  EXPECT_EQ(LoadEffectSampleFile("", nullptr, false, 0, 0), nullptr);
  EXPECT_EQ(LoadEffectSampleFile("/tmp/rx_no_such_dir/none.wav", nullptr, false, 48000, 0), nullptr);
  std::string pattern = rx::ScratchFolder() + "/rx_effsample_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string text = std::string(pattern) + "/notes.txt";
  FILE* f = std::fopen(text.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("not audio at all\n", f);
  std::fclose(f);
  EXPECT_EQ(LoadEffectSampleFile(text, nullptr, false, 0, 1), nullptr);
  std::filesystem::remove_all(pattern);
}

TEST(ResampledCopyNameTest, RateInKilohertz) {
  ProjektInfo p{};
  std::snprintf(p.pi_Name, sizeof p.pi_Name, "%s", "noise.wav");
  EXPECT_EQ(ResampledCopyName(&p, 44100), "noise#44kHz.wav");
  EXPECT_EQ(ResampledCopyName(&p, 44056), "noise#44kHz.wav");
  EXPECT_EQ(ResampledCopyName(&p, 8000), "noise#08kHz.wav");
  EXPECT_EQ(ResampledCopyName(&p, 192000), "noise#192kHz.wav");
}

TEST(ViewEditsTest, UnknownKindRefusedAndScaleKeptWithinTheLength) {
  ProjektInfo p{};
  ListInit(&p.pi_Samples, &p.pi_Mode);
  ListInit(&p.pi_Markers[0], &p.pi_MarkerCount[0]);
  ListInit(&p.pi_Markers[1], &p.pi_MarkerCount[1]);
  ListInit(&p.pi_Ranges, &p.pi_RangeCount);
  p.pi_RangeInfo.ri_Left = 100;
  p.pi_RangeInfo.ri_Right = 1000;
  EXPECT_EQ(AdjustViewsForEdit(&p, 2000, 0, 0, 7, 2.0, 0, 1), 0);
  EXPECT_EQ(p.pi_RangeInfo.ri_Right, 1000);
  p.pi_Length = 1500;
  EXPECT_EQ(AdjustViewsForEdit(&p, 2000, 0, 0, kViewEditScale, 2.0, 0, 1), 1);
  EXPECT_EQ(p.pi_RangeInfo.ri_Left, 200);
  EXPECT_EQ(p.pi_RangeInfo.ri_Right, 1500);  // kept within the new length
  EXPECT_EQ(AdjustViewsForEdit(nullptr, 1500, 0, 0, kViewEditScale, 2.0, 0, 1), 0);
}

}  // namespace

namespace {

MarkerListEntry* AddEntry(ListHeader* list, int32_t* count, int64_t position, int64_t end, const char* name,
                          uint32_t typeBits = 0) {
  MarkerListEntry* m = CreateMarkerListEntry();
  if (!m) return nullptr;
  m->ml_Kind = kEntryMarker;
  m->ml_Position = position;
  m->ml_End = end;
  m->ml_TypeBits = typeBits;
  SetMarkerName(m, name);
  ListAddTail(list, &m->node, count, 0);
  return m;
}

std::vector<std::pair<std::string, int64_t>> Entries(const ListHeader* list) {
  std::vector<std::pair<std::string, int64_t>> v;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(list); m; m = ListNextAs(m))
    v.emplace_back(m->ml_Name ? m->ml_Name : "", m->ml_Position);
  return v;
}

// A converted project keeps its ranges (not the one named "All") and the
// markers of both lists at the new rate; the copies themselves: ranges
// wholly inside, markers from start up to (not at) the end, shifted,
// scaled, and the CD-marker filters.
TEST_F(ResampleProjects, ConvertedProjectsKeepMarkersAndRangesAtTheNewRate) {
  ProjektInfo* src = Sine("marked.rap", 44100, 44100, 500.0, 22050);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(AddEntry(&src->pi_Ranges, &src->pi_RangeCount, 4410, 8820, "verse"), nullptr);
  ASSERT_NE(AddEntry(&src->pi_Ranges, &src->pi_RangeCount, 0, 44100, "All"), nullptr);
  ASSERT_NE(AddEntry(&src->pi_Markers[1], &src->pi_MarkerCount[1], 11025, 11025, "second list", 0x200), nullptr);
  ProjektInfo* made = ConvertSampleRateToNewProjekt(src, "marked_out.rap", Folder(), 0, 44100, 48000, 3, 0, 0);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->pi_RangeCount, 1);
  const MarkerListEntry* range = ListFirstAs<MarkerListEntry>(&made->pi_Ranges);
  EXPECT_STREQ(range->ml_Name, "verse");
  EXPECT_NEAR(range->ml_Position, 4800, 1);
  EXPECT_NEAR(range->ml_End, 9600, 1);
  ASSERT_EQ(made->pi_MarkerCount[0], 1);
  EXPECT_NEAR(ListFirstAs<MarkerListEntry>(&made->pi_Markers[0])->ml_Position, 24000, 1);
  ASSERT_EQ(made->pi_MarkerCount[1], 1);
  EXPECT_NEAR(ListFirstAs<MarkerListEntry>(&made->pi_Markers[1])->ml_Position, 12000, 1);

  // The copies between two projects directly.
  ProjektInfo* to = Sine("target.rap", 1000, 44100, 500.0, 0);
  ASSERT_NE(to, nullptr);
  CopyRanges(src, to, 4410, 8820);  // exactly at both borders
  EXPECT_EQ(Entries(&to->pi_Ranges), (std::vector<std::pair<std::string, int64_t>>{{"verse", 0}}));
  CopyRanges(src, to, 4411, 44100);  // starts before: not wholly inside
  EXPECT_EQ(to->pi_RangeCount, 1);
  // Marker 22050 in list 0, 11025 (a CD marker) in list 1.
  using Copy = std::vector<std::pair<std::string, int64_t>>;
  struct Case {
    const char* what;
    int64_t start, end, offset;
    uint32_t flags;
    double ratio;
    Copy list0, list1;  // the target's lists after it (its own marker at 0 first)
  };
  const Case cases[] = {
      {"the end left out", 11025, 22050, 0, 0, -1.0, {{"", 0}}, {{"second list", 0}}},
      {"shifted by the offset", 11025, 22051, 100, 0, -1.0, {{"", 0}, {"", 22050 - 11025 + 100}},
       {{"second list", 100}}},
      {"only the CD marker, scaled", 0, 44100, 0, 0x10, 2.0, {{"", 0}}, {{"second list", 22050}}},
      {"only the plain one", 0, 44100, 0, 0x20, -1.0, {{"", 0}, {"", 22050}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* into = Sine("copy_target.rap", 1000, 44100, 500.0, 0);
    ASSERT_NE(into, nullptr);
    (void)CopyMarkers(src, into, c.start, c.end, c.offset, c.flags, c.ratio);
    Copy got0 = Entries(&into->pi_Markers[0]), got1 = Entries(&into->pi_Markers[1]);
    for (auto& e : got0) e.first = e.first == "second list" ? e.first : "";
    for (auto& e : got1) e.first = e.first == "second list" ? e.first : "";
    EXPECT_EQ(got0, c.list0);
    EXPECT_EQ(got1, c.list1);
    EXPECT_EQ(into->pi_MarkerCount[0], static_cast<int32_t>(c.list0.size()));
    CloseProjekt(into, 1);
  }
  // Copies join a target's markers in position order (an appended copy
  // would stand after a later marker and be skipped by every walk that
  // stops at the first marker past a place).
  ASSERT_NE(AddEntry(&to->pi_Markers[0], &to->pi_MarkerCount[0], 30000, 30000, "late"), nullptr);
  (void)CopyMarkers(src, to, 0, 44100, 0, 0x20, -1.0);
  EXPECT_EQ(Entries(&to->pi_Markers[0]), (Copy{{"", 0}, {"", 22050}, {"late", 30000}}));
  const int32_t ranges = to->pi_RangeCount;
  CopyRanges(nullptr, to, 0, 10);
  EXPECT_EQ(to->pi_RangeCount, ranges);
  // Into itself: each marker once, the copies not copied again.
  const int32_t own = src->pi_MarkerCount[0] + src->pi_MarkerCount[1];
  (void)CopyMarkers(src, src, 0, 44100, 5, 0, -1.0);
  EXPECT_EQ(src->pi_MarkerCount[0] + src->pi_MarkerCount[1], 2 * own);
}

// One stream through the converter: a pair of mono tracks into a pair, the
// delay dropped; refused (nothing written) without a destination to write.
TEST_F(ResampleProjects, PolyphaseResampleTrackConvertsAStreamOrRefusesWithoutCursors) {
  ProjektInfo* src = Sine("pair.rap", 4410, 44100, 1000.0, 0);
  ProjektInfo* dst = Sine("pair_out.rap", 4800, 48000, 0.0, 0);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(dst, nullptr);
  SampleInfo* in = ListFirstAs<SampleInfo>(&src->pi_Samples);
  SampleInfo* out = ListFirstAs<SampleInfo>(&dst->pi_Samples);
  ASSERT_TRUE(PolyphaseResampleTrack(in, nullptr, out, nullptr, 0, 4410, 4800, 44100, 48000, 64));
  const std::vector<float> v = Left(dst);
  EXPECT_NEAR(Frequency(v, 48000), 1000.0, 2.0);
  EXPECT_NEAR(v[12], 12000.0f, 1500.0f);  // the first peak, a quarter period in
  EXPECT_FALSE(PolyphaseResampleTrack(in, nullptr, nullptr, nullptr, 0, 4410, 4800, 44100, 48000, 64));
  EXPECT_FALSE(PolyphaseResampleTrack(in, in, out, nullptr, 0, 4410, 4800, 44100, 48000, 64));
}

// The copy an effect takes at another rate: named after the rate, saved at
// once from memory; a scrambled sample's copy is stored scrambled under
// ".IMR" with a key of its own.
TEST_F(ResampleProjects, CreateResampledSampleCopyNamesSavesAndScramblesTheCopy) {
  ProjektInfo* src = Sine("print.rap", 8820, 44100, 1000.0, 0);
  ASSERT_NE(src, nullptr);
  ProjektInfo* copy = CreateResampledSampleCopy(src, 48000);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->pi_Name, "print#48kHz.rap");
  EXPECT_EQ(copy->pi_Rate, 48000);
  EXPECT_EQ(GetProjektScrambleKey(copy), 0u);
  EXPECT_TRUE(std::filesystem::exists(Folder() + "print#48kHz.rap"));

  SetProjektScrambleKey(src, 0x1234u);
  EXPECT_EQ(ResampledCopyName(src, 96000), "print#96kHz.IMR");
  ProjektInfo* scrambled = CreateResampledSampleCopy(src, 96000);
  ASSERT_NE(scrambled, nullptr);
  EXPECT_STREQ(scrambled->pi_Name, "print#96kHz.IMR");
  EXPECT_NE(GetProjektScrambleKey(scrambled), 0u);
  EXPECT_NE(GetProjektScrambleKey(scrambled), 0x1234u);
  SetProjektScrambleKey(src, 0);

  EXPECT_EQ(CreateResampledSampleCopy(src, 44100), nullptr);  // its own rate: no copy
  EXPECT_EQ(CreateResampledSampleCopy(src, 0), nullptr);
  EXPECT_EQ(CreateResampledSampleCopy(nullptr, 48000), nullptr);
}

}  // namespace
