// The format dialogs the import, export and conversion ask through the
// hooks the shell installs: without them each answers "not shown" at once,
// with them the installed dialog is asked once with the caller's values.
#include <gtest/gtest.h>

#include <string>

#include "engine/import/convert.h"
#include "engine/import/exporter.h"
#include "engine/import/import_hooks.h"
#include "engine/import/rawimport.h"

namespace rx {
namespace {

// Swaps the process-wide hooks for an empty set around a test, so a result depends on what the
// test installs and not on a dialog left by earlier code.
class ImportHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the next line empties the hooks; TearDown writes it back.
    kept_ = GetImportHooks();
    GetImportHooks() = ImportHooks{};
    SetImportFormatDialog(nullptr);
    SetExportFormatDialog(nullptr);
    SetLinkProjectsDialog(nullptr);
    SetLinkProjectsImportCommand(nullptr);
  }
  void TearDown() override {
    GetImportHooks() = kept_;
    // The link test installs a lambda that captures a local by reference, so the command must be
    // cleared before another test can call it.
    SetLinkProjectsImportCommand(nullptr);
    GetRawImportState() = RawImportState{};
  }
  ImportHooks kept_;
};

TEST_F(ImportHooksTest, WithoutTheShellEveryDialogAnswersNotShown) {
  RawImportState state;
  state.formatWord = 5;
  state.rate = 22050;
  // Copy for comparison: a dialog that isn't shown must leave the caller's values alone, not just
  // return -1.
  const RawImportState before = state;
  EXPECT_EQ(AskImportFormatDialog(state), -1);
  EXPECT_EQ(state.formatWord, before.formatWord);
  EXPECT_EQ(state.rate, before.rate);
  int32_t rate = 32000;
  EXPECT_EQ(AskImportFormat(&rate), -1);
  EXPECT_EQ(rate, 32000);
  EXPECT_EQ(AskExport8Format(), -1);
  EXPECT_EQ(AskExport16Format(), -1);
  EXPECT_EQ(AskConvertBitsDialog(16), -1);
  WaveFormatChoice choice{48000, 24, 1};
  EXPECT_FALSE(AskWaveFormatDialog("take.wav", choice));
  EXPECT_EQ(choice.rate, 48000);
  EXPECT_EQ(choice.bits, 24);
  EXPECT_EQ(choice.channels, 1);
  ProjektInfo* left = nullptr;
  ProjektInfo* right = nullptr;
  EXPECT_FALSE(AskLinkProjectsDialog(left, right, {}));
  EXPECT_EQ(LinkMonoProjekts(nullptr), nullptr);
}

TEST_F(ImportHooksTest, TheRawImportAsksTheInstalledDialogOnceWithItsState) {
  int calls = 0;
  int32_t offeredRate = 0;
  // The hook gets the state by reference. The caller's 96000 arrives in s.rate, and the 11025
  // written here travels back out through the rate pointer.
  GetImportHooks().importFormat = [&](RawImportState& s) {
    ++calls;
    offeredRate = s.rate;
    s.rate = 11025;
    s.skipBytes = 44;
    return 3;
  };
  int32_t rate = 96000;
  EXPECT_EQ(AskImportFormat(&rate), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(offeredRate, 96000);
  EXPECT_EQ(rate, 11025);
  EXPECT_EQ(GetRawImportState().skipBytes, 44);
  // The dialog's return value is also stored as the format word, so 3 shows up both as the result
  // and in the shared state.
  EXPECT_EQ(GetRawImportState().formatWord, 3u);
}

TEST_F(ImportHooksTest, TheExportAndConversionAskTheInstalledDialogsWithTheirBits) {
  struct Case {
    int (*ask)();
    int bits;
  };
  for (const Case c : {Case{&AskExport8Format, 8}, Case{&AskExport16Format, 16}}) {
    // Declared inside the loop and captured by reference, so the hook must be installed again on
    // each pass.
    std::vector<int> asked;
    GetImportHooks().exportFormat = [&](int bits) {
      asked.push_back(bits);
      return 1;
    };
    EXPECT_EQ(c.ask(), 1);
    // Comparing the whole vector checks count and value together: {8} fails on a second call as
    // well as on a wrong width.
    EXPECT_EQ(asked, std::vector<int>{c.bits});
  }
  std::vector<int> offered;
  GetImportHooks().convertBits = [&](int source) {
    offered.push_back(source);
    return 8;
  };
  EXPECT_EQ(AskConvertBitsDialog(24), 8);
  EXPECT_EQ(offered, std::vector<int>{24});
}

TEST_F(ImportHooksTest, TheHeaderRepairAndTheJoinPassTheirValuesThrough) {
  std::vector<std::string> names;
  GetImportHooks().waveFormat = [&](const std::string& name, WaveFormatChoice& c) {
    // Joins name and offered rate, so one comparison covers both arguments and the number of
    // calls.
    names.push_back(name + ":" + std::to_string(c.rate));
    c.bits = 8;
    return true;
  };
  WaveFormatChoice choice{44100, 16, 2};
  EXPECT_TRUE(AskWaveFormatDialog("broken.wav", choice));
  EXPECT_EQ(names, std::vector<std::string>{"broken.wav:44100"});
  EXPECT_EQ(choice.bits, 8);

  // The join asks with the import command the shell gave it; nothing
  // chosen joins nothing.
  int imports = 0;
  SetLinkProjectsImportCommand([&] { ++imports; });
  int calls = 0;
  GetImportHooks().linkProjects = [&](ProjektInfo*& l, ProjektInfo*& r, const std::function<void()>& import) {
    ++calls;
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(r, nullptr);
    // Calling an empty std::function throws, hence the test before the call; the imports count
    // below proves that the command did arrive.
    if (import) import();
    return false;
  };
  EXPECT_EQ(LinkMonoProjekts(nullptr), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(imports, 1);
}

}  // namespace
}  // namespace rx
