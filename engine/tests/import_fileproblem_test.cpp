// What the file check says of files a user may name: the ones sox and
// ffmpeg write are taken and nothing is said against them; damaged and
// foreign ones are refused, and the words for the message name what is
// wrong; a WAV file cut inside its data is taken and its missing part
// told.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "engine/import/filecheck.h"
#include "engine/import/fileproblem.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// The folder name carries the process id, so test processes running side by side do not share
// files.
class FileProblemTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("rx-fileproblem-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Gives back the rights that the permission test takes from locked.wav. Other tests have no
    // such file, and the error_code forms keep that from throwing, so the clean-up and the base
    // TearDown still run.
    std::filesystem::permissions(dir_ / "locked.wav", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
    ProjectTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // A file made by a command line with {} standing for the path.
  std::string Made(const std::string& name, const std::string& command) const {
    std::string cmd = command;
    const std::string path = Path(name);
    // Replaces each {} by the path in single quotes, for example sox -n {} by sox -n '/tmp/x.wav'.
    // The search starts over from the front after each replacement, so the path itself must
    // contain no {}, and it must hold no single quote either.
    for (size_t at; (at = cmd.find("{}")) != std::string::npos;) cmd.replace(at, 2, "'" + path + "'");
    // A tool that is missing or fails ends in a non-zero status, and the command line is printed
    // with the failure. The test goes on with the path all the same.
    EXPECT_EQ(std::system((cmd + " 2>/dev/null").c_str()), 0) << cmd;
    return path;
  }
  std::string Bytes(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary that ends with this statement, so the bytes are written and the
    // file closed before the path is returned.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Prefix(const std::string& from, const std::string& name, size_t n) const {
    std::ifstream in(from, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    // A source shorter than n gives just the bytes it had, without the zeros the buffer began
    // with.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return Bytes(name, bytes);
  }

  // An AIFF-C file whose header names u-law data, which no reader here
  // decodes: ffmpeg's little-endian file with its coding renamed.
  std::string UlawAiff() const {
    const std::string made = Made("ulaw-made.aiff", "ffmpeg -nostdin -v error -y -f lavfi -i sine=d=0.2 -c:a pcm_s16le {}");
    std::ifstream in(made, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both names have four letters, so the chunk sizes and the positions after the name stay true
    // once it is replaced.
    const size_t at = bytes.find("sowt");
    EXPECT_NE(at, std::string::npos);
    // replace would throw on npos; the expectation above has already recorded the failure.
    if (at != std::string::npos) bytes.replace(at, 4, "ulaw");
    return Bytes("ulaw.aiff", bytes);
  }

  std::filesystem::path dir_;
};

// The kinds that count as taken. The first test relies on the order of the ids from
// kFtWave24Stereo to kFtWave20Mono, so a kind numbered in between counts too. kFtRaw is not
// listed, which is why garbage under another name counts as refused although no problem is
// described for it.
bool Opens(int32_t type) {
  return (type >= kFtWave24Stereo && type <= kFtWave20Mono) || type == kFtWave || type == kFtReader ||
         type == kFtWave32IntStereo || type == kFtWave32IntMono || type == kFtLargeWave;
}

// Each file is judged three ways: by the kind CheckFile gives, by the words for a refusal, and by
// the words for sound data that ends early. A good file must get no words from either describer.
TEST_F(FileProblemTest, TheCheckTakesGoodFilesAndNamesWhatIsWrongWithTheOthers) {
  const std::string sine = "synth 1.5 sine 440 vol 0.5";
  const std::string stereo16 = Made("stereo16.wav", "sox -n -r 44100 -c 2 -b 16 {} " + sine);
  std::string garbage(5000, '\0');
  // A fixed pattern, the same in every run. It begins 13, 151, 38, so it cannot pass for a RIFF
  // header.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
  const char riffAvi[] = "RIFF\x20\0\0\0AVI LIST\x04\0\0\0hdrl";
  // The length is given because the array holds zero bytes: taken as a plain C string it would end
  // after five characters. The 1 taken off is the closing zero.
  const std::string odd(riffAvi, sizeof riffAvi - 1);
  struct Case {
    const char* what;
    std::string path;
    bool opens;
    const char* why;   // in DescribeContentProblem's words; "" for none
    // Compared for refused files alone; the true in the rows that open has no effect.
    bool foreign;      // a kind no reader takes, rather than a damaged one
    const char* cut;   // in DescribeCutWaveData's words; "" for none
  };
  // The rows run in order, and the files are made while the list is built: cut.aiff is cut from
  // the tone.aiff that an earlier row writes, so that row must stay ahead. The cut in the data
  // keeps the 44-byte header and 22050 frames of 4 bytes, which is 0.50 s at 44100 of the 1.50 s
  // made. The cut at 40 ends after the data chunk's id and before its size.
  const std::vector<Case> cases = {
      {"sox 16-bit stereo", stereo16, true, "", true, ""},
      {"sox 24-bit mono", Made("mono24.wav", "sox -n -r 48000 -c 1 -b 24 {} " + sine), true, "", true, ""},
      {"sox 8-bit", Made("eight.wav", "sox -n -r 8000 -c 1 -b 8 -e unsigned-integer {} " + sine), true, "", true, ""},
      {"sox float", Made("float.wav", "sox -n -r 44100 -c 2 -b 32 -e floating-point {} " + sine), true, "", true, ""},
      {"ffmpeg extensible 24-bit", Made("ext24.wav", "ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 -ac 2 -c:a pcm_s24le {}"),
       true, "", true, ""},
      {"ffmpeg broadcast wave", Made("bext.wav", "ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 -write_bext 1 {}"),
       true, "", true, ""},
      {"ffmpeg RF64", Made("big.wav", "ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 -rf64 always {}"), true, "",
       true, ""},
      {"wav cut inside its data", Prefix(stereo16, "cut-data.wav", 44 + 4 * 22050), true, "", true,
       "the data ends after 0.50 s; the header announces 1.50 s"},
      {"wav cut inside its header", Prefix(stereo16, "cut-header.wav", 30), false,
       "the WAV header ends after 30 bytes, inside its format chunk", false, ""},
      {"wav cut before its data", Prefix(stereo16, "cut-before-data.wav", 40), false,
       "the WAV header ends after 40 bytes, before its sample data", false, ""},
      {"wav cut after its form", Prefix(stereo16, "form-only.wav", 12), false,
       "the WAV header ends after 12 bytes, before its format", false, ""},
      {"wav of eight bytes", Prefix(stereo16, "eight-bytes.wav", 8), false, "the WAV header ends after 8 bytes", false,
       ""},
      {"ima adpcm", Made("adpcm.wav", "sox -n -r 8000 -c 1 -e ima-adpcm {} " + sine), false,
       "it has data coded as IMA ADPCM", false, ""},
      {"text under a wav name", Bytes("notes.wav", "These are my notes for the session.\nTake 2 was best.\n"), false,
       "it holds text, not sound", true, ""},
      {"utf-8 text", Bytes("notes.txt", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n"), false, "it holds text, not sound",
       true, ""},
      {"garbage under a wav name", Bytes("noise.wav", garbage), false,
       "it is not a WAV file: it does not begin with a RIFF header", true, ""},
      {"garbage under another name", Bytes("noise.bin", garbage), false, "", true, ""},
      {"another riff form", Bytes("movie.wav", odd), false, "it is a RIFF file of the kind \"AVI \", not a WAV file",
       true, ""},
      {"sox aiff", Made("tone.aiff", "sox -n -r 44100 -c 2 -b 16 {} " + sine), true, "", true, ""},
      {"sox float aiff-c", Made("float.aifc", "sox -n -r 44100 -c 1 -b 32 -e floating-point {} " + sine), true, "",
       true, ""},
      {"ffmpeg little-endian aiff-c", Made("sowt.aiff", "ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 -c:a pcm_s16le {}"),
       true, "", true, ""},
      {"aiff-c coded as u-law", UlawAiff(), false, "it has data coded as \"ulaw\"", false, ""},
      {"six-channel aiff", Made("six.aiff", "sox -n -r 8000 -c 6 -b 16 {} " + sine), false,
       "it has 6 channels, and a wave project holds one or two", false, ""},
      {"aiff cut inside its header", Prefix(Path("tone.aiff"), "cut.aiff", 30), false,
       "the AIFF header ends after 30 bytes, before its format", false, ""},
      {"sox flac", Made("tone.flac", "sox -n -r 44100 -c 2 -b 16 {} " + sine), false,
       "it is a FLAC file, which this version cannot read", true, ""},
      {"zero bytes", Bytes("empty.wav", ""), false, "the file is empty", false, ""},
      {"a folder", Path("folder.wav"), false, "it is a folder, not a file", false, ""},
      {"a missing file", Path("gone.wav"), false, "the file is not there", false, ""},
  };
  // The table has merely put this path together, so creating the folder here is early enough.
  // gone.wav is left out on purpose and stays missing.
  std::filesystem::create_directories(Path("folder.wav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MmioHandle h = MyOpen(c.path, kMmioRead, false);
    // Where the open gives no handle there is nothing to check, and the case counts as an unknown
    // kind.
    const int32_t type = h != nullptr ? CheckFile(&h, c.path, false, false, 0) : kFtUnknown;
    if (h != nullptr) MyClose(h);
    EXPECT_EQ(Opens(type), c.opens) << "type " << type;
    const ContentProblem problem = DescribeContentProblem(c.path);
    // Needs its own branch, because the comparison below asks whether the text begins with c.why,
    // and any text begins with an empty one.
    if (*c.why == '\0') {
      EXPECT_TRUE(problem.why.empty()) << problem.why;
    } else {
      // rfind with position 0 can match at the very start alone, so the table may hold just the
      // beginning of a message.
      EXPECT_EQ(problem.why.rfind(c.why, 0), 0u) << problem.why;
    }
    if (!c.opens) {
      EXPECT_EQ(problem.foreignKind, c.foreign);
    }
    // Compared in full and for every row, so refused files must give no words about cut data
    // either.
    EXPECT_EQ(DescribeCutWaveData(c.path), c.cut);
  }
  EXPECT_EQ(OpenFileCount(), 0);
}

// A path that is no readable file is named before anything opens it: a
// pipe, which an open would wait on for ever, and a file the user may not
// read (which the superuser always may).
TEST_F(FileProblemTest, PathsThatAreNoReadableFilesAreNamedWithoutOpeningThem) {
  const std::string pipe = Path("pipe.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Runs on another thread so that the wait below can report a check that blocks on the pipe. The
  // future is declared after pipe and so goes first; its destructor waits for the thread, which
  // keeps the captured reference valid.
  auto named = std::async(std::launch::async, [&] { return DescribeContentProblem(pipe).why; });
  ASSERT_EQ(named.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the check waited on the pipe";
  EXPECT_EQ(named.get(), "it is not a regular file");
  EXPECT_EQ(DescribePathProblem(pipe), "it is not a regular file");
  EXPECT_EQ(DescribeCutWaveData(pipe), "");

  const std::string locked = Path("locked.wav");
  std::ofstream(locked) << "RIFF";
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // Placed after the pipe checks so that they run for the superuser too. The skip leaves the test
  // body here, and TearDown still follows.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  EXPECT_EQ(DescribePathProblem(locked), "it cannot be read: this user may not read it");
  EXPECT_EQ(DescribeContentProblem(locked).why, "it cannot be read: this user may not read it");
}

}  // namespace
}  // namespace rx
