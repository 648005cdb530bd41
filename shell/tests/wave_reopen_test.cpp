// Wave files opened, marked, closed and opened again through the program's
// open path: the second session must show the same audio as sox decodes it,
// keep the user's marker, and leave the user's file untouched; a file
// changed or gone between the sessions is told to the user, never hidden.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/import/sampledata.h"
#include "engine/periphery/waveview.h"
#include "engine/project/projects.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/samplefile.h"
#include "engine/services/edit_markers.h"
#include "platform/ui/testing/harness.h"
#include "shell/services/project_view.h"
#include "shell/tests/view_mouse_fixture.h"
#include "shell/tests/wave_project_mode.h"
#include "shell/document/vel4_doc.h"
#include "shell/view/caption_status.h"
#include "shell/view/open_file.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// The project window fixture gives the MDI frame, the program's project
// windows and the texts shown to the user. The files open as wave
// projects in windows of their own (the wave project mode), whose headers
// beside the file carry what a session leaves for the next.
class WaveReopenTest : public viewtest::ViewMouseTest {
 protected:
  void SetUp() override {
    ViewMouseTest::SetUp();
    waveWindows_.emplace();
    dir_ = fs::temp_directory_path() / ("rx-reopen-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ViewMouseTest::TearDown();
    waveWindows_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The file's values as sox decodes them, interleaved, full scale 1.0.
  std::vector<double> SoxValues(const std::string& wav) {
    const std::string raw = wav + ".f64";
    EXPECT_TRUE(Shell("sox " + wav + " -t f64 " + raw));
    const std::string bytes = ReadAll(raw);
    std::vector<double> v(bytes.size() / sizeof(double));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(double));
    fs::remove(raw);
    return v;
  }

  // The project's values, interleaved, full scale 1.0, as its samples hold
  // them (8-bit or 16-bit integer, or float).
  static std::vector<double> ProjectValues(ProjektInfo* p) {
    std::vector<SampleInfo*> samples;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s != nullptr; s = ListNextAs<SampleInfo>(s)) {
      samples.push_back(s);
    }
    std::vector<double> out;
    if (samples.empty()) return out;
    // An interleaved pair is one sample; separate tracks are one sample each.
    const int perSample = samples[0]->si_Channels;
    const size_t lanes = samples.size() * static_cast<size_t>(perSample);
    out.assign(static_cast<size_t>(p->pi_Length) * lanes, 0.0);
    for (size_t k = 0; k < samples.size(); ++k) {
      SampleInfo* s = samples[k];
      const int w = s->si_Width;
      std::vector<uint8_t> b(static_cast<size_t>(p->pi_Length) * static_cast<size_t>(w * perSample));
      EXPECT_TRUE(ReadSampleValues(s, 0, b.data(), static_cast<int64_t>(b.size())));
      for (size_t i = 0; i < b.size() / static_cast<size_t>(w); ++i) {
        double x = 0;
        if (w == 1) {
          x = static_cast<int8_t>(b[i]) / 128.0;
        } else if (w == 2) {
          int16_t t;
          std::memcpy(&t, &b[i * 2], 2);
          x = t / 32768.0;
        } else {
          float f;
          std::memcpy(&f, &b[i * 4], 4);
          x = f;
        }
        const size_t frame = i / static_cast<size_t>(perSample);
        const size_t lane = k * static_cast<size_t>(perSample) + i % static_cast<size_t>(perSample);
        out[frame * lanes + lane] = x;
      }
    }
    return out;
  }

  // The file the first track plays from.
  static std::string TrackFile(const ProjektInfo* p) {
    const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
    return s != nullptr && s->si_Extension != nullptr ? std::string(s->si_Extension->sfi_Name) : std::string();
  }

  static bool HasMarker(ProjektInfo* p, const char* name, int64_t at) {
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m != nullptr; m = ListNextAs<MarkerListEntry>(m)) {
      if (m->ml_Position == at && m->ml_Name != nullptr && std::strcmp(m->ml_Name, name) == 0) return true;
    }
    return false;
  }

  ProjektInfo* Open(const std::string& path) {
    ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
    ui::testing::Pump();
    return p;
  }

  // Closes as the user does; a wave project on disk keeps its header,
  // markers included, beside the file.
  void CloseAll() {
    CloseAllProjekte(0);
    ui::testing::Pump();
  }

  fs::path dir_;
  std::optional<WaveProjectMode> waveWindows_;
};

struct Source {
  const char* name;
  const char* make;  // {} is the file's path
  int channels;
  // 32-bit integers are copied into a temporary work project, which keeps
  // no project file beside the source; only the values are compared.
  bool workCopy;
};

const Source kSources[] = {
    {"s24stereo.wav", "sox -n -r 44100 -b 24 -c 2 {} synth 0.3 sine 440 sine 660 vol 0.8", 2, false},
    {"s24mono.wav", "sox -n -r 48000 -b 24 -c 1 {} synth 0.3 sine 1000 vol 0.9", 1, false},
    {"s32int.wav", "sox -n -r 44100 -b 32 -e signed-integer -c 2 {} synth 0.3 sine 440 vol 0.7", 2, true},
    {"s8.wav", "sox -n -r 22050 -b 8 -c 1 {} synth 0.3 sine 440 vol 0.7", 1, false},
    {"sfloat.wav", "sox -n -r 44100 -b 32 -e floating-point -c 2 {} synth 0.3 sine 440 vol 0.7", 2, false},
    {"ff24ext.wav", "ffmpeg -y -f lavfi -i sine=f=440:d=0.3 -ac 2 -c:a pcm_s24le {}", 2, false},
};

std::string Make(const Source& s, const std::string& path) {
  std::string cmd = s.make;
  cmd.replace(cmd.find("{}"), 2, path);
  return cmd;
}

TEST_F(WaveReopenTest, SecondSessionShowsTheSameAudioAndKeepsTheMarker) {
  for (const Source& src : kSources) {
    SCOPED_TRACE(src.name);
    const std::string wav = Path(src.name);
    if (!Shell(Make(src, wav))) {
      ADD_FAILURE() << "cannot make " << Make(src, wav);
      continue;
    }
    const std::string before = ReadAll(wav);
    const std::vector<double> want = SoxValues(wav);
    ASSERT_FALSE(want.empty());
    const int64_t frames = static_cast<int64_t>(want.size()) / src.channels;
    const int64_t markAt = frames / 3;

    shown_.clear();
    ProjektInfo* p = Open(wav);
    ASSERT_NE(p, nullptr) << (shown_.empty() ? "" : shown_.front());
    ASSERT_NE(AddNamedMarker(p, "Verse", markAt, nullptr, 1), nullptr);
    p->pi_ChangeCount++;
    CloseAll();

    for (int session = 2; session <= 3; ++session) {
      SCOPED_TRACE(session);
      shown_.clear();
      p = Open(wav);
      ASSERT_NE(p, nullptr) << (shown_.empty() ? "" : shown_.front());
      EXPECT_TRUE(shown_.empty()) << shown_.front();
      EXPECT_EQ(p->pi_Length, frames);
      const std::vector<double> got = ProjectValues(p);
      ASSERT_EQ(got.size(), want.size());
      // Float in the project holds 24-bit values exactly; 32-bit integers
      // lose their lowest bits there.
      size_t bad = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        if (std::fabs(got[i] - want[i]) > 1e-6 && bad++ < 3) {
          ADD_FAILURE() << "value " << i << ": " << got[i] << " want " << want[i];
        }
      }
      EXPECT_EQ(bad, 0u);
      if (!src.workCopy) {
        EXPECT_TRUE(HasMarker(p, "Verse", markAt));
      }
      EXPECT_NE(GetProjectView(p), nullptr);
      CloseAll();
    }
    const std::string after = ReadAll(wav);
    size_t at = 0;
    while (at < after.size() && at < before.size() && after[at] == before[at]) ++at;
    EXPECT_TRUE(after == before) << "the user's file was written: " << before.size() << " -> " << after.size()
                                 << " bytes, first change at " << at;
  }
}

TEST_F(WaveReopenTest, FileChangedOrGoneBetweenSessionsIsToldAndNothingIsLost) {
  // 24-bit files are decoded from the user's file on every read, so the
  // file itself is what the next session sees.
  const std::string wav = Path("take.wav");
  ASSERT_TRUE(Shell("sox -n -r 44100 -b 24 -c 2 " + wav + " synth 0.5 sine 440 vol 0.8"));
  ProjektInfo* p = Open(wav);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(AddNamedMarker(p, "Chorus", 1000, nullptr, 1), nullptr);
  p->pi_ChangeCount++;
  CloseAll();
  std::string project = wav;
  project.replace(project.size() - 4, 4, ".HDP");
  ASSERT_TRUE(fs::exists(project));
  const std::string saved = ReadAll(project);

  // Shorter now: opened as it is, the user told, the marker kept.
  ASSERT_TRUE(Shell("sox -n -r 44100 -b 24 -c 2 " + wav + " synth 0.25 sine 330 vol 0.8"));
  const std::string shorter = ReadAll(wav);
  shown_.clear();
  p = Open(wav);
  ASSERT_NE(p, nullptr) << (shown_.empty() ? "" : shown_.front());
  EXPECT_EQ(p->pi_Length, 11025);
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_.front().find("take.wav"), std::string::npos) << shown_.front();
  EXPECT_TRUE(HasMarker(p, "Chorus", 1000));
  CloseAll();
  EXPECT_TRUE(ReadAll(wav) == shorter);

  // Gone: the project file names what is missing and stays as it was.
  const std::string kept = ReadAll(project);
  fs::remove(wav);
  shown_.clear();
  EXPECT_EQ(Open(project), nullptr);
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_.front().find("cannot be found"), std::string::npos) << shown_.front();
  EXPECT_TRUE(ReadAll(project) == kept);
  EXPECT_FALSE(saved.empty());

  // Saved again as 16 bits by another program: opened as the file it is now,
  // the user told, the marker kept, the file untouched.
  ASSERT_TRUE(Shell("sox -n -r 44100 -b 16 -c 2 " + wav + " synth 0.25 sine 330 vol 0.5"));
  const std::string sixteen = ReadAll(wav);
  const std::vector<double> want = SoxValues(wav);
  shown_.clear();
  p = Open(wav);
  ASSERT_NE(p, nullptr) << (shown_.empty() ? "" : shown_.front());
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_.front().find("take.wav"), std::string::npos) << shown_.front();
  EXPECT_TRUE(HasMarker(p, "Chorus", 1000));
  const std::vector<double> got = ProjectValues(p);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i += 97) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  CloseAll();
  EXPECT_TRUE(ReadAll(wav) == sixteen);
  // Opened again it is an ordinary wave project, the marker still there.
  shown_.clear();
  p = Open(wav);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(shown_.empty()) << shown_.front();
  EXPECT_TRUE(HasMarker(p, "Chorus", 1000));
  CloseAll();

  // Not a wave file any more: refused by name, the project file kept.
  const std::string beforeJunk = ReadAll(project);
  std::ofstream(wav, std::ios::binary | std::ios::trunc) << "not audio";
  shown_.clear();
  EXPECT_EQ(Open(project), nullptr);
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_.front().find("take.wav"), std::string::npos) << shown_.front();
  EXPECT_TRUE(ReadAll(project) == beforeJunk);
}

// The first level of the overview as the project holds it, interleaved,
// full scale 1.0.
std::vector<double> OverviewValues(ProjektInfo* p) {
  std::vector<double> out;
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  if (s == nullptr || s->si_Peak == nullptr) return out;
  SampleInfo* peak = s->si_Peak;
  const int w = peak->si_Width;
  std::vector<uint8_t> b(static_cast<size_t>(peak->si_Size) * static_cast<size_t>(w));
  EXPECT_TRUE(ReadSampleValues(peak, 0, b.data(), static_cast<int64_t>(b.size())));
  for (size_t i = 0; i < b.size() / static_cast<size_t>(w); ++i) {
    if (w == 1) {
      out.push_back(static_cast<int8_t>(b[i]) / 128.0);
    } else if (w == 2) {
      int16_t t;
      std::memcpy(&t, &b[i * 2], 2);
      out.push_back(t / 32768.0);
    } else {
      float f;
      std::memcpy(&f, &b[i * 4], 4);
      out.push_back(f);
    }
  }
  return out;
}

// A file saved again by another program in another format or length, with
// the project file of the old one beside it: every word the project file
// holds about the old file (format, channels, rate, length, the overview
// drawn from it) would size, shape or draw the new one wrongly.
TEST_F(WaveReopenTest, FileReplacedByAnotherFormatOrLengthOpensAsItIsNow) {
  struct Case {
    const char* name;
    const char* first;   // {} is the file's path
    const char* second;
  };
  const Case kCases[] = {
      {"8 to 24 bits", "sox -n -r 44100 -b 8 -c 1 {} synth 0.5 sine 440 vol 0.8",
       "sox -n -r 44100 -b 24 -c 1 {} synth 0.5 sine 330 vol 0.6"},
      {"16 to 8 bits", "sox -n -r 44100 -b 16 -c 1 {} synth 0.5 sine 440 vol 0.8",
       "sox -n -r 44100 -b 8 -c 1 {} synth 0.5 sine 330 vol 0.6"},
      {"mono to stereo", "sox -n -r 44100 -b 16 -c 1 {} synth 0.5 sine 440 vol 0.8",
       "sox -n -r 44100 -b 16 -c 2 {} synth 0.25 sine 330 sine 550 vol 0.6"},
      {"44.1 to 48 kHz", "sox -n -r 44100 -b 16 -c 2 {} synth 22050s sine 440 vol 0.8",
       "sox -n -r 48000 -b 16 -c 2 {} synth 22050s sine 330 vol 0.6"},
      {"float to 16 bits", "sox -n -r 44100 -b 32 -e floating-point -c 2 {} synth 0.5 sine 440 vol 0.8",
       "sox -n -r 44100 -b 16 -c 2 {} synth 0.5 sine 330 vol 0.6"},
      {"longer", "sox -n -r 44100 -b 16 -c 2 {} synth 0.25 sine 440 vol 0.8",
       "sox -n -r 44100 -b 16 -c 2 {} synth 0.5 sine 330 vol 0.6"},
      {"shorter", "sox -n -r 44100 -b 16 -c 2 {} synth 0.5 sine 440 vol 0.8",
       "sox -n -r 44100 -b 16 -c 2 {} synth 0.1 sine 330 vol 0.6"},
  };
  const auto make = [](const char* cmd, const std::string& path) {
    std::string c = cmd;
    c.replace(c.find("{}"), 2, path);
    return c;
  };
  constexpr int64_t kChorus = 1000, kOutro = 10000;
  // A file shorter than the project file says is asked about as possible
  // damage; "Ignore" opens it as it is.
  ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
    shown_.push_back(q.text);
    return q.text.find("is damaged") != std::string::npos ? 2 : 1;
  });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string wav = Path("take.wav");
    std::string project = wav;
    project.replace(project.size() - 4, 4, ".HDP");
    ASSERT_TRUE(Shell(make(c.first, wav)));
    ProjektInfo* p = Open(wav);
    ASSERT_NE(p, nullptr) << (shown_.empty() ? "" : shown_.front());
    ASSERT_NE(AddNamedMarker(p, "Chorus", kChorus, nullptr, 1), nullptr);
    ASSERT_NE(AddNamedMarker(p, "Outro", kOutro, nullptr, 1), nullptr);
    p->pi_ChangeCount++;
    CloseAll();
    ASSERT_TRUE(fs::exists(project));

    ASSERT_TRUE(Shell(make(c.second, wav)));
    const std::string replaced = ReadAll(wav);
    const std::vector<double> want = SoxValues(wav);
    int channels = 0, rate = 0;
    {
      MmioHandle h = MyOpen(wav, kMmioRead, false);
      ASSERT_NE(h, nullptr);
      uint8_t fmt[36];
      ASSERT_EQ(MmioReadAt(h, fmt, 36, 0), 36);
      MyClose(h);
      channels = fmt[22] | fmt[23] << 8;
      rate = static_cast<int>(fmt[24] | fmt[25] << 8 | fmt[26] << 16 | static_cast<uint32_t>(fmt[27]) << 24);
    }
    ASSERT_GT(channels, 0);
    const int64_t frames = static_cast<int64_t>(want.size()) / channels;

    for (int session = 2; session <= 3; ++session) {
      SCOPED_TRACE(session);
      shown_.clear();
      p = Open(wav);
      ASSERT_NE(p, nullptr) << (shown_.empty() ? "" : shown_.front());
      if (session == 2) {
        EXPECT_FALSE(shown_.empty()) << "the change was not told";
        if (!shown_.empty()) {
          EXPECT_NE(shown_.front().find("take.wav"), std::string::npos) << shown_.front();
        }
      } else {
        EXPECT_TRUE(shown_.empty()) << shown_.front();
      }
      EXPECT_EQ(p->pi_Length, frames);
      EXPECT_EQ(p->pi_Rate, rate);
      const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
      ASSERT_NE(first, nullptr);
      int lanes = 0;
      for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs<SampleInfo>(t)) {
        lanes += t->si_Channels;
      }
      EXPECT_EQ(lanes, channels);
      const std::vector<double> got = ProjectValues(p);
      ASSERT_EQ(got.size(), want.size());
      size_t bad = 0;
      for (size_t i = 0; i < want.size(); ++i) {
        if (std::fabs(got[i] - want[i]) > 1e-6 && bad++ < 3) {
          ADD_FAILURE() << "value " << i << ": " << got[i] << " want " << want[i];
        }
      }
      EXPECT_EQ(bad, 0u);
      // The overview is measured on the new file: each entry is the peak of
      // its block of 128 frames, per channel.
      const std::vector<double> overview = OverviewValues(p);
      const size_t blocks = static_cast<size_t>((frames + 127) / 128);
      ASSERT_GE(overview.size(), blocks * static_cast<size_t>(channels));
      bad = 0;
      for (size_t k = 0; k < blocks; ++k) {
        for (int ch = 0; ch < channels; ++ch) {
          double peak = 0;
          for (size_t f = k * 128; f < std::min<size_t>((k + 1) * 128, static_cast<size_t>(frames)); ++f) {
            peak = std::max(peak, std::fabs(want[f * static_cast<size_t>(channels) + static_cast<size_t>(ch)]));
          }
          const double shown = overview[k * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
          if (std::fabs(shown - std::min(peak, 127.0 / 128)) > 1.0 / 64 && bad++ < 3) {
            ADD_FAILURE() << "overview " << k << "/" << ch << ": " << shown << " want " << peak;
          }
        }
      }
      EXPECT_EQ(bad, 0u);
      // The markers stay where the file still reaches.
      EXPECT_TRUE(HasMarker(p, "Chorus", kChorus));
      EXPECT_EQ(HasMarker(p, "Outro", kOutro), kOutro <= frames);
      CloseAll();
      EXPECT_TRUE(ReadAll(wav) == replaced) << "the user's file was written";
    }
    fs::remove(wav);
    fs::remove(project);
    for (const char* peak : {"take.H0", "take.H1"}) fs::remove(Path(peak));
  }
}

// A file that can only be opened as a work copy in the temporary folder
// (32-bit integers here) goes with its window: a changed one must be asked
// about like any unsaved project, and "Save project" must put it where the
// user says, since saving in place would write into the folder that is
// cleared at the close.
TEST_F(WaveReopenTest, AChangedWorkCopyIsAskedAboutAndSavedWhereTheUserSays) {
  const std::string wav = Path("int32.wav");
  ASSERT_TRUE(Shell("sox -n -r 44100 -b 32 -e signed-integer -c 2 " + wav + " synth 0.3 sine 440 vol 0.7"));
  const std::string before = ReadAll(wav);
  const std::vector<double> want = SoxValues(wav);
  struct Case {
    const char* name;
    int button;  // requester caption index: 0 save, 1 cancel, 2 do not save
    bool closes;
  };
  for (const Case& c : {Case{"cancel", 1, false}, Case{"do not save", 2, true}, Case{"save", 0, true}}) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Open(wav);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(IsWorkCopy(p));
    const std::string copy = TrackFile(p);
    ASSERT_FALSE(copy.empty());
    ASSERT_NE(AddNamedMarker(p, "Verse", 4410, nullptr, 1), nullptr);
    p->pi_ChangeCount++;
    CVel4View* view = GetProjectView(p);
    ASSERT_NE(view, nullptr);
    const std::string target = Path(std::string("kept_") + (c.button == 0 ? "save" : "x") + ".wav");
    std::vector<std::string> asked;
    bool fileAsked = false;
    ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileSave) {
        fileAsked = true;
        q.paths = {target};
        return 1;
      }
      asked.push_back(q.text);
      return q.text.find("was changed") != std::string::npos ? c.button : 1;
    });
    ::SendMessage(::GetParent(view->m_hWnd), WM_CLOSE, 0, 0);
    ui::testing::Pump();
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.front().find("was changed and not saved"), std::string::npos) << asked.front();
    EXPECT_EQ(IsValidPhysicalPI(p) != 0, !c.closes);
    EXPECT_EQ(fileAsked, c.button == 0);
    if (!c.closes) {
      CloseAll();
      continue;
    }
    EXPECT_FALSE(fs::exists(copy)) << "the work copy stays behind";
    if (c.button == 0) {
      // The saved project opens again with its values and the marker.
      ASSERT_TRUE(fs::exists(target));
      shown_.clear();
      ProjektInfo* again = Open(target);
      ASSERT_NE(again, nullptr) << (shown_.empty() ? "" : shown_.front());
      EXPECT_TRUE(HasMarker(again, "Verse", 4410));
      const std::vector<double> got = ProjectValues(again);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); i += 61) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
      CloseAll();
    }
  }
  EXPECT_TRUE(ReadAll(wav) == before) << "the user's file was written";
}

// A 32-bit integer file is held as a float work copy. Saved under a name,
// as a wave project or from its view, the file named gets 32-bit integers
// again (never floats) that sox reads without a warning, the caption names
// that file (not the copy's name, made unique in the temporary folder), and
// the next save goes into it without asking for a name.
TEST_F(WaveReopenTest, AWorkCopySavedUnderANameKeepsItsIntegersAndItsName) {
  const std::string wav = Path("huge-undone.wav");
  ASSERT_TRUE(Shell("sox -n -r 44100 -b 32 -e signed-integer -c 2 " + wav + " synth 0.3 sine 440 vol 0.7"));
  const std::vector<double> want = SoxValues(wav);
  const auto soxSays = [](const std::string& cmd) {
    std::string said;
    if (FILE* in = ::popen((cmd + " 2>&1").c_str(), "r")) {
      char b[512];
      for (size_t n; (n = std::fread(b, 1, sizeof b, in)) > 0;) said.append(b, n);
      ::pclose(in);
    }
    return said;
  };
  struct Case {
    const char* mode;
    bool waveProject;
    const char* target;  // the name given at the first save
  };
  for (const Case& c : {Case{"wave project", true, "saved-hd.wav"}, Case{"view", false, "huge-undone.wav"}}) {
    SCOPED_TRACE(c.mode);
    if (!c.waveProject) waveWindows_.reset();
    const std::string target = Path(c.target);
    ProjektInfo* p = Open(wav);
    ASSERT_NE(p, nullptr);
    ProjektInfo* wave = p->pi_Kind == kProjektWave ? p : periphery::GetLinkedWaveProjekt(p);
    ASSERT_TRUE(IsWorkCopy(wave));
    int fileDialogs = 0;
    std::string startedIn;
    ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileSave) {
        ++fileDialogs;
        startedIn = q.initialFolder;
        q.paths = {target};
      }
      if (q.text.find("already exists") != std::string::npos) return 0;  // "Overwrite"
      return 1;
    });
    for (int save = 1; save <= 2; ++save) {
      SCOPED_TRACE(save);
      // A save puts a whole new file in the old one's place.
      struct stat old {};
      const bool existed = ::stat(target.c_str(), &old) == 0;
      p->pi_ChangeCount++;
      ASSERT_EQ(SaveProjektCommand(p), 1);
      ui::testing::Pump();
      EXPECT_EQ(fileDialogs, 1) << "a name is asked at the first save only";
      // The copy's own folder is emptied at the close: the name is asked
      // beside the file the copy was made from.
      std::error_code ec;
      EXPECT_TRUE(fs::equivalent(startedIn, fs::path(wav).parent_path(), ec)) << startedIn;
      struct stat now {};
      ASSERT_EQ(::stat(target.c_str(), &now), 0);
      EXPECT_TRUE(!existed || now.st_ino != old.st_ino) << "the save did not go into " << target;
      EXPECT_EQ(soxSays("soxi -b '" + target + "'; soxi -e '" + target + "'"), "32\nSigned Integer PCM\n");
      const std::string stat = soxSays("sox '" + target + "' -n stat");
      EXPECT_EQ(stat.find("WARN"), std::string::npos) << stat;
      const std::vector<double> got = SoxValues(target);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); i += 37) ASSERT_NEAR(got[i], want[i], 1e-6) << i;
      const std::string caption = BuildProjectCaption(p);
      EXPECT_EQ(caption.rfind(std::string(c.target) + "  Stereo 32 Bit 44100 Hz", 0), 0u) << caption;
    }
    CloseAll();
  }
}

}  // namespace
}  // namespace rx
