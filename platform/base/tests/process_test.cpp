// Starting programs without a shell: results in the platform's codes, and
// arguments that reach the program as they are.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/base/process.h"
#include "test_files_util.h"

namespace {

using rx::platform::StartProgram;

// A started program runs on its own, so its file may appear only after the start has returned.
// Looks up to 200 times, 10 ms apart, so about two seconds pass before it gives up.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(StartProgram, ResultsFollowThePlatformsCodes) {
  const std::string dir = rx::platform::testutil::FreshFolder("process-codes");
  rx::platform::testutil::Spit(dir + "/plain.txt", "not a program");
  ::chmod((dir + "/plain.txt").c_str(), 0644);
  struct Case {
    std::vector<std::string> argv;
    unsigned expected;
  };
  // A missing file in an existing folder and a missing folder give different codes. A bare name
  // such as "true" is searched for, and plain.txt is refused because its mode 0644 has no execute
  // bit. An empty list has no program to find.
  const Case cases[] = {
      {{"true"}, rx::platform::kStartOk},
      {{dir + "/missing"}, rx::platform::kStartFileNotFound},
      {{dir + "/no/such/folder/prog"}, rx::platform::kStartPathNotFound},
      {{dir + "/plain.txt"}, rx::platform::kStartAccessDenied},
      {{"restorix-no-such-program-anywhere"}, rx::platform::kStartFileNotFound},
      {{}, rx::platform::kStartFileNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartProgram(c.argv), c.expected) << (c.argv.empty() ? "(none)" : c.argv[0]);
}

TEST(StartProgram, ArgumentsAreNeverShellSyntax) {
  const std::string dir = rx::platform::testutil::FreshFolder("process-args");
  // A shell would split this at the blank and the semicolon and run the part in $(); passed on as
  // one argument, it is just an odd file name.
  const std::string odd = dir + "/a b;touch pwned $(touch pwned2)";
  // By the WinExec convention, values above 31 mean success.
  ASSERT_GT(StartProgram({"touch", odd}), 31u);
  EXPECT_TRUE(WaitForFile(odd));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
  // An old-style command text is split, not given to a shell.
  ASSERT_GT(WinExec(("\"touch\" \"" + dir + "/x y\" " + dir + "/z;touch").c_str(), 3), 31u);
  // The quotes kept the blank inside one argument and are not part of the name.
  EXPECT_TRUE(WaitForFile(dir + "/x y"));
  EXPECT_TRUE(WaitForFile(dir + "/z;touch"));
}

TEST(StartProgram, StartsInTheFolderGiven) {
  const std::string dir = rx::platform::testutil::FreshFolder("process-folder");
  const std::string here = std::filesystem::current_path().string();
  // A relative name lands in the program's folder; ours stays where it was.
  ASSERT_GT(rx::platform::StartProgramIn({"touch", "made-here"}, dir), 31u);
  EXPECT_TRUE(WaitForFile(dir + "/made-here"));
  // The working directory belongs to the whole process, so changing it here, even briefly, would
  // disturb other threads.
  EXPECT_EQ(std::filesystem::current_path().string(), here);
  EXPECT_EQ(rx::platform::StartProgramIn({"touch", "x"}, dir + "/missing"), rx::platform::kStartPathNotFound);
}

TEST(SplitCommandLine, BlanksSeparateQuotesGroup) {
  using V = std::vector<std::string>;
  EXPECT_EQ(rx::platform::SplitCommandLine(""), V{});
  EXPECT_EQ(rx::platform::SplitCommandLine("  a   b "), (V{"a", "b"}));
  // A backslash not followed by a quote is an ordinary character, so Windows paths come through
  // whole.
  EXPECT_EQ(rx::platform::SplitCommandLine("\"C:\\Program Files\\m.exe\" \"x y.wav\" /REGION:1,2"),
            (V{"C:\\Program Files\\m.exe", "x y.wav", "/REGION:1,2"}));
  // A backslash before a quote makes the quote literal, and an empty pair of quotes still counts
  // as an argument.
  EXPECT_EQ(rx::platform::SplitCommandLine("say \\\"hi\\\" \"\""), (V{"say", "\"hi\"", ""}));
}

}  // namespace

#include "platform/base/ipcframe.h"

namespace {
TEST(IpcFrame, FieldsAreWrittenLittleEndianInTheirOrder) {
  rx::platform::ipc::Frame f;
  f.kind = rx::platform::ipc::kSend;
  f.target = 0x0102030405060708ull;
  f.message = 0xC001;
  f.name = "Cm";
  f.wParam = 304;
  f.bits = rx::platform::ipc::kLParamText;
  f.text = "a";
  f.result = -2;
  f.delivered = 1;
  // The leading 0x30 is 48, the number of bytes after the length field itself. 304 is 0x0130 and
  // so is written 30 01, and -2 becomes FE followed by seven FF. Pieces with zero bytes are given
  // a length, since a plain literal would end at the first zero.
  const std::string expected = std::string("\x30\x00\x00\x00", 4) + "\x02" + "\x08\x07\x06\x05\x04\x03\x02\x01" +
                               std::string("\x01\xC0\x00\x00", 4) + std::string("\x02\x00", 2) + "Cm" +
                               std::string("\x30\x01\x00\x00\x00\x00\x00\x00", 8) + std::string(8, '\0') + "\x04" +
                               std::string("\x01\x00\x00\x00", 4) + "a" + std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) +
                               "\x01";
  EXPECT_EQ(rx::platform::ipc::EncodeFrame(f), expected);
  rx::platform::ipc::Frame back;
  // DecodeFrame takes the frame without its four length bytes, hence substr(4).
  ASSERT_TRUE(rx::platform::ipc::DecodeFrame(expected.substr(4), &back));
  EXPECT_EQ(back.text, "a");
  EXPECT_EQ(back.result, -2);
  // Cut anywhere, or with a kind that is none, it is refused.
  for (size_t n = 0; n + 4 < expected.size(); ++n)
    EXPECT_FALSE(rx::platform::ipc::DecodeFrame(expected.substr(4, n), &back)) << n;
  std::string badKind = expected.substr(4);
  badKind[0] = 9;
  EXPECT_FALSE(rx::platform::ipc::DecodeFrame(badKind, &back));
}
}  // namespace
