// Program, bank and stored-state files of real test plug-ins: the bytes a
// save writes (fixed expected bytes), what a load takes from a file, and
// how damaged files are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/framework/fill_context.h"
#include "io/vst/valid_file_name.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_preset_files.h"
#include "vst_test_plugins.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Ask;
using testing::Probe;
using testing::VstTestPlugin;

// Hex digits with blanks between fields for the reader's eye.
Bytes Hex(const std::string& text) {
  // Everything that is not a hex digit is skipped, and an odd last digit is dropped because the
  // loop takes whole pairs.
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}
Bytes Zeros(size_t n) { return Bytes(n, 0); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A fixed-width text field, filled with zeros; a longer text would be cut at the width.
Bytes Text(const std::string& s, size_t width) {
  Bytes out(s.begin(), s.end());
  out.resize(width, 0);
  return out;
}

// A test module loaded and resumed, ready for saving or loading. EXPECT is used because the ASSERT
// macros return from the function, which a constructor does not allow.
class LoadedPlugin {
 public:
  explicit LoadedPlugin(const std::string& variant) {
    EXPECT_EQ(plugin.Load(VstTestPlugin(variant)), kVstLoadOk);
    plugin.Resume();
  }
  VSTPlugin plugin;
};

// Owns a scratch folder and deletes it with all its files, so copying is ruled out.
class TempFolder {
 public:
  TempFolder() {
    std::string name = rx::ScratchFolder() + "/rx_vst_files_XXXXXX";
    path_ = mkdtemp(name.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A missing file gives no bytes, so a comparison fails instead of the test breaking off.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// "CcnK", size 0, the kind, format version, id 'RxGn', version 1100.
Bytes ProgramHead(const char* kind, uint32_t count, const std::string& name) {
  // Eight digits and the closing zero need 9 characters. The digits run from the highest, so Hex
  // turns a count of 2 into 00 00 00 02, the big-endian order of these files.
  char counted[9];
  std::snprintf(counted, sizeof counted, "%08x", count);
  // Seven fields of 4 bytes and a name of 28 make the 56 bytes that the sizes and offsets below
  // rely on.
  return Cat({Hex("43636e4b 00000000"), Bytes(kind, kind + 4), Hex("00000000 5278476e 0000044c"), Hex(counted),
              Text(name, 28)});
}

TEST(VstStateFiles, SavedBytesAreTheFileLayouts) {
  struct Case {
    const char* name;
    const char* variant;
    std::function<Bytes(VSTPlugin&)> write;
    Bytes expected;
  };
  // Preset files keep numbers big-endian: 0.5 is 3f000000, 0.25 is 3e800000. A chunk's length is
  // big-endian too, but its contents are the plug-in's own bytes, which is why 0.5 appears there
  // as 0000003f. Its 13 bytes are 7 of text, 1 program, 4 gain and 1 index. A bank header is eight
  // fields of 4 plus 124 zeros, 156 in all.
  const Case cases[] = {
      {"bank of 3 programs x 2 parameters: 156 + 3 x (56 + 8) = 348 bytes", "twoparams",
       [](VSTPlugin& p) { return VstPresetFileBytes(p, VstPresetKind::kBank); },
       Cat({Hex("43636e4b 00000000 4678426b 00000002 5278476e 0000044c 00000003 00000000"), Zeros(124),
            ProgramHead("FxCk", 2, "Unity"), Hex("3f000000 00000000"),
            ProgramHead("FxCk", 2, "Half"), Hex("3e800000 00000000"),
            ProgramHead("FxCk", 2, "Silence"), Hex("00000000 00000000")})},
      {"chunk program file: 56 + 4 + chunk, FPCh, no parameters", "chunks",
       [](VSTPlugin& p) { return VstPresetFileBytes(p, VstPresetKind::kProgram); },
       // The test plug-in's chunk: "rxchunk", program, gain as it keeps it, index asked.
       Cat({ProgramHead("FPCh", 0, "Unity"), Hex("0000000d"), Hex("7278636875 6e6b 00 0000003f 01")})},
      {"chunk bank: FBCh, no programs, the bank chunk", "chunks",
       [](VSTPlugin& p) { return VstPresetFileBytes(p, VstPresetKind::kBank); },
       Cat({Hex("43636e4b 00000000 46424368 00000002 5278476e 0000044c 00000000 00000000"), Zeros(124),
            Hex("0000000d"), Hex("7278636875 6e6b 00 0000003f 00")})},
      {"stored state without chunks ends in 4 zero bytes", "twoparams",
       [](VSTPlugin& p) {
         p.SetProgram(1);
         // Two flags are set but a single bit, 8, is in the expected bytes: not every flag is
         // stored. Unlike the preset record behind it, the state header is little-endian, so the
         // window position 11 and 22 reads 0b000000 16000000. The header's fields add up to 516
         // bytes.
         p.AddFlags(kVstPluginBypassed | kVstPluginOn);
         p.WindowLeft() = 11;
         p.WindowTop() = 22;
         return VstStoredStateBytes(p);
       },
       Cat({Text("rx_test_twoparams.so", 256), Text("rx_test_twoparams", 64),
            Hex("08000000 00000000 0b000000 16000000 00000000 00000000"), Zeros(168), Hex("01000000"),
            ProgramHead("FxCk", 2, "Half"), Hex("3e800000 00000000"), Hex("00000000")})},
  };
  for (const Case& c : cases) {
    // The writers may change the plug-in, as the last case does, so each case loads its own.
    LoadedPlugin loaded(c.variant);
    EXPECT_EQ(c.write(loaded.plugin), c.expected) << c.name;
  }
}

TEST(VstStateFiles, BankSaveSelectsTheCurrentProgramAgain) {
  LoadedPlugin loaded("gain");
  // A bank holds the values of every program, and the plug-in must still be at its own program
  // afterwards, so the test starts from one that is neither the first nor the default.
  loaded.plugin.SetProgram(2);
  const Bytes bank = VstPresetFileBytes(loaded.plugin, VstPresetKind::kBank);
  // The gain plug-in has four parameters, 16 bytes per program, against 8 for the two-parameter
  // one above.
  EXPECT_EQ(bank.size(), 156u + 3 * (56 + 16));
  // The current program is the big-endian field at offset 28, so its lowest byte is at 31.
  EXPECT_EQ(bank[31], 2);
  EXPECT_EQ(loaded.plugin.GetProgram(), 2);
}

// What loading damaged or odd files does to the "gain" plug-in: the load
// result, then the gain of programs 0, 1, 2 and the current program.
TEST(VstStateFiles, LoadingTakesWhatTheFileHoldsAndRefusesDamage) {
  // The three programs get gains 0.1, 0.2 and 0.3, all unlike the plug-in's own 0.5, 0.25 and 0.
  // The expected text thus shows for each program whether the file or the default won. Program 1
  // is current when the bank is saved.
  const Bytes bank = [] {
    LoadedPlugin source("gain");
    for (int program = 0; program < 3; ++program) {
      source.plugin.SetProgram(program);
      source.plugin.SetParameter(0, 0.1f * static_cast<float>(program + 1));
    }
    source.plugin.SetProgram(1);
    return VstPresetFileBytes(source.plugin, VstPresetKind::kBank);
  }();
  const size_t program = 56 + 16;
  // The second program cut out of the bank is a complete program file by itself, with gain 0.2.
  const Bytes one(bank.begin() + 156 + program, bank.begin() + 156 + 2 * program);
  // Takes the bytes by value, so the patch goes into a copy and the shared bank stays whole for
  // the next case.
  auto withWord = [](Bytes b, size_t at, const char* hex) {
    const Bytes w = Hex(hex);
    std::copy(w.begin(), w.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  struct Case {
    const char* name;
    VstPresetKind kind;
    Bytes file;
    const char* expected;
  };
  // Offsets patched here: 0 container mark, 8 kind, 12 format version, 16 plug-in id, 24 count, 28
  // the bank's current program, 56 a program's first value; inside the bank, 156 comes on top.
  // Refusal normally leaves the defaults "0.5 0.25 0 current 0". A short third program is found
  // after two were taken, so those stay and program 2 stays selected. The values c0a00000 and
  // 7149f2ca are -5 and 1e30.
  const Case cases[] = {
      {"a whole bank", VstPresetKind::kBank, bank, "1 0.1 0.2 0.3 current 1"},
      {"format version 1 leaves the last program read", VstPresetKind::kBank, withWord(bank, 12, "00000001"),
       "1 0.1 0.2 0.3 current 2"},
      {"a current program outside the bank is not selected", VstPresetKind::kBank, withWord(bank, 28, "00000003"),
       "1 0.1 0.2 0.3 current 2"},
      {"short read in the third program: -1, the two before stay", VstPresetKind::kBank,
       Bytes(bank.begin(), bank.begin() + 156 + 2 * program + 56 + 2), "-1 0.1 0.2 0 current 2"},
      {"a short bank header", VstPresetKind::kBank, Bytes(bank.begin(), bank.begin() + 100),
       "-1 0.5 0.25 0 current 0"},
      {"a program count beyond the file is refused", VstPresetKind::kBank, withWord(bank, 24, "7fffffff"),
       "-1 0.5 0.25 0 current 0"},
      {"a parameter count beyond the file is refused", VstPresetKind::kBank, withWord(bank, 156 + 24, "40000000"),
       "-1 0.5 0.25 0 current 0"},
      {"a program file sets the current program", VstPresetKind::kProgram,
       Bytes(bank.begin() + 156 + program, bank.begin() + 156 + 2 * program), "1 0.2 0.25 0 current 0"},
      // A file is this plug-in's only by its container mark, its kind and
      // the plug-in's id; values are numbers from 0 to 1.
      {"a patch without the container mark is refused", VstPresetKind::kProgram, withWord(one, 0, "58585858"),
       "-1 0.5 0.25 0 current 0"},
      {"a patch of an unknown kind is refused", VstPresetKind::kProgram, withWord(one, 8, "46785a5a"),
       "-1 0.5 0.25 0 current 0"},
      {"another plug-in's patch is refused", VstPresetKind::kProgram, withWord(one, 16, "41424344"),
       "-1 0.5 0.25 0 current 0"},
      {"a patch value that is no number refuses the file", VstPresetKind::kProgram, withWord(one, 56, "7fc00000"),
       "-1 0.5 0.25 0 current 0"},
      {"an infinite patch value refuses the file", VstPresetKind::kProgram, withWord(one, 56, "7f800000"),
       "-1 0.5 0.25 0 current 0"},
      {"a value below 0 is held at 0", VstPresetKind::kProgram, withWord(one, 56, "c0a00000"), "1 0 0.25 0 current 0"},
      {"a value above 1 is held at 1", VstPresetKind::kProgram, withWord(one, 56, "7149f2ca"), "1 1 0.25 0 current 0"},
      {"another plug-in's bank is refused", VstPresetKind::kBank, withWord(bank, 16, "41424344"),
       "-1 0.5 0.25 0 current 0"},
      {"a bank holding another plug-in's program is refused there", VstPresetKind::kBank,
       withWord(bank, 156 + 16, "41424344"), "-1 0.5 0.25 0 current 0"},
      {"unknown bank magic reads one program", VstPresetKind::kBank,
       Cat({withWord(Bytes(bank.begin(), bank.begin() + 156), 8, "3f3f3f3f"),
            Bytes(bank.begin() + 156 + 2 * program, bank.begin() + 156 + 3 * program)}),
       "1 0.3 0.25 0 current 0"},
  };
  for (const Case& c : cases) {
    LoadedPlugin target("gain");
    const int result = LoadVstPresetBytes(target.plugin, c.kind, c.file, std::string());
    // Must be read before the loop below, which selects each program in turn to see its gain.
    const int32_t current = target.plugin.GetProgram();
    std::string seen = std::to_string(result);
    for (int p = 0; p < 3; ++p) {
      target.plugin.SetProgram(p);
      char value[16];
      // %g prints six significant digits, so 0.1f shows as 0.1 and the rounding of the float does
      // not matter.
      std::snprintf(value, sizeof value, " %g", target.plugin.GetParameter(0));
      seen += value;
    }
    seen += " current " + std::to_string(current);
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

TEST(VstStateFiles, ChunksAreBoundedAndConsumed) {
  LoadedPlugin source("gain");
  source.plugin.SetParameter(0, 0.75f);
  Bytes state = VstStoredStateBytes(source.plugin);
  // The 516-byte header, a program record of 56 + 16, and a chunk length of 4 bytes, 592 together.
  ASSERT_EQ(state.size(), 516u + 56 + 16 + 4);
  // A chunk of 5 bytes after the parameters, then bytes of the next record.
  Bytes withChunk(state.begin(), state.end() - 4);
  // The chunk length replaces the four zero bytes that were cut off and is little-endian here.
  // Reading should stop after 588 + 4 + 5 = 597 bytes and leave the four ff bytes to the next
  // record.
  for (uint8_t b : Hex("05000000 0102030405 ffffffff")) withChunk.push_back(b);
  Bytes hugeChunk(state.begin(), state.end() - 4);
  // The length reads as 0x7fffffff with two bytes behind it, so it has to be checked against what
  // is left before anything is copied or passed on.
  for (uint8_t b : Hex("ffffff7f 0102")) hugeChunk.push_back(b);

  struct Case {
    const char* name;
    const char* variant;
    Bytes record;
    // A refused record reports 0 consumed, so a caller cannot take the count for a position of the
    // next record. The 515 bytes of the last case are one short of the header.
    const char* expected;  // result, consumed, chunk size the plug-in got
  };
  const Case cases[] = {
      {"a plug-in without chunks skips a chunk, what follows stays in step", "gain", withChunk, "1 597 0"},
      {"a chunk plug-in receives the chunk", "chunks", withChunk, "1 597 5"},
      {"a chunk beyond the record is refused", "chunks", hugeChunk, "-1 0 0"},
      {"a record shorter than its header", "gain", Bytes(state.begin(), state.begin() + 515), "-1 0 0"},
  };
  for (const Case& c : cases) {
    LoadedPlugin target(c.variant);
    size_t consumed = 0;
    const int result = LoadVstStoredState(target.plugin, c.record, &consumed);
    // The probe tells what reached the plug-in itself: 0 for one without chunks, although the five
    // bytes were counted as consumed.
    EXPECT_EQ(std::to_string(result) + " " + std::to_string(consumed) + " " +
                  std::to_string(Ask(target.plugin, Probe::kLastChunkSize)),
              c.expected)
        << c.name;
  }
}

TEST(VstStateFiles, StoredStateGivesBackFlagsPositionProgramAndValues) {
  LoadedPlugin source("gain");
  source.plugin.SetProgram(2);
  source.plugin.SetParameter(0, 0.625f);
  source.plugin.SetParameter(2, 0.375f);
  // More flags are set than the comparison below expects back; the MIDI flag is not among the
  // expected ones.
  source.plugin.AddFlags(kVstPluginBypassed | kVstPluginPreFader | kVstPluginEditorOpen | kVstPluginMidi);
  source.plugin.WindowLeft() = 101;
  source.plugin.WindowTop() = 202;
  const Bytes state = VstStoredStateBytes(source.plugin);

  LoadedPlugin target("gain");
  target.plugin.AddFlags(kVstPluginKept40000);
  // The caller may pass null when it does not need the number of bytes used.
  ASSERT_EQ(LoadVstStoredState(target.plugin, state, nullptr), 1);
  EXPECT_EQ(target.plugin.GetProgram(), 2);
  EXPECT_EQ(target.plugin.GetParameter(0), 0.625f);
  EXPECT_EQ(target.plugin.GetParameter(2), 0.375f);
  // Compares the bits of the state mask and the editor flag alone, so other flags the target has
  // from loading do not disturb the result.
  EXPECT_EQ(target.plugin.Flags() & (kVstStateFlagMask | kVstPluginEditorOpen),
            kVstPluginBypassed | kVstPluginPreFader | kVstPluginEditorOpen);
  EXPECT_EQ(target.plugin.WindowLeft(), 101);
  EXPECT_EQ(target.plugin.WindowTop(), 202);
  VstStateHeaderInfo info;
  // The names can be read from the record without a plug-in, which is what a message needs when
  // the module cannot be loaded.
  ASSERT_TRUE(ReadVstStateHeaderInfo(state, &info));
  EXPECT_EQ(info.fileName, "rx_test_gain.so");
  EXPECT_EQ(info.displayName, "rx_test_gain");
}

TEST(VstStateFiles, ProgramFileNamesTheProgramAfterAShortFileName) {
  TempFolder folder;
  LoadedPlugin source("gain");
  std::string error;
  const struct {
    const char* file;
    bool keepStoredName;
    // The stored name is "Unity". A base name of 22 characters replaces it and one of 24 does not,
    // unless keepStoredName asks for the stored name anyway. The extension is not part of the
    // name.
    const char* expected;
  } cases[] = {
      {"Warm.fxp", false, "Warm"},
      {"Warm.fxp", true, "Unity"},
      {"a name of twenty-four ch.fxp", false, "Unity"},
      {"a name of twenty-three.fxp", false, "a name of twenty-three"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.File(c.file);
    ASSERT_TRUE(SaveVstPresetFile(source.plugin, VstPresetKind::kProgram, path, &error)) << error;
    LoadedPlugin target("gain");
    ASSERT_EQ(LoadVstPresetFile(target.plugin, VstPresetKind::kProgram, path, c.keepStoredName), 1);
    EXPECT_EQ(target.plugin.GetProgramName(0), c.expected) << c.file;
  }
  LoadedPlugin target("gain");
  // A file that cannot be opened gives the same -1 as a damaged one.
  EXPECT_EQ(LoadVstPresetFile(target.plugin, VstPresetKind::kProgram, folder.File("none.fxp"), false), -1);
}

TEST(VstStateFiles, AFailedSaveLeavesTheOldFileAndSaysWhy) {
  TempFolder folder;
  LoadedPlugin plugin("gain");
  const std::string path = folder.File("bank.fxb");
  WriteFile(path, Hex("01020304"));
  // The temporary file cannot be made: a folder has its name.
  std::filesystem::create_directory(path + ".part");
  std::string error;
  EXPECT_FALSE(SaveVstPresetFile(plugin.plugin, VstPresetKind::kBank, path, &error));
  EXPECT_NE(error.find("bank.fxb"), std::string::npos) << error;
  // The save writes to the ".part" name first, so when that fails the real file has not been
  // touched and still has its four old bytes.
  EXPECT_EQ(ReadFile(path), Hex("01020304"));
  std::filesystem::remove(path + ".part");
  // With the obstacle gone the same call succeeds, replaces the old contents and leaves no ".part"
  // behind.
  EXPECT_TRUE(SaveVstPresetFile(plugin.plugin, VstPresetKind::kBank, path, &error)) << error;
  EXPECT_EQ(ReadFile(path), VstPresetFileBytes(plugin.plugin, VstPresetKind::kBank));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST(VstStateFiles, FileNamesMadeUsable) {
  const struct {
    const char* text;
    bool remove;
    // Characters not allowed in a file name become "_" or, with remove set, disappear. Dots are
    // dropped in both modes: "v1.2 final." becomes "v12 final" even though remove is false.
    const char* expected;
    bool unchanged;
  } cases[] = {
      {"Warm Pad", false, "Warm Pad", true},
      {"a/b\\c:d*e?f\"g<h>i|j", false, "a_b_c_d_e_f_g_h_i_j", false},
      {"a/b\\c:d", true, "abcd", false},
      {"v1.2 final.", false, "v12 final", false},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    // The text is changed in place, and the result is true when nothing had to be changed. The
    // call must come before the comparison of text.
    EXPECT_EQ(MakeValidFileName(&text, c.remove), c.unchanged) << c.text;
    EXPECT_EQ(text, c.expected);
  }
  LoadedPlugin plugin("gain");
  // A writable array because the dispatcher takes a plain pointer, to which a string literal does
  // not convert.
  char name[] = "Lead: 2/3";
  plugin.plugin.Dispatch(vst2::effSetProgramName, 0, 0, name);
  // The colon and the slash become "_", while the dot of the extension survives although names
  // lose theirs: the ending is not subject to the cleaning.
  EXPECT_EQ(ProposedVstPresetFileName(plugin.plugin, VstPresetKind::kBank), "Lead_ 2_3.fxb");
}

}  // namespace
}  // namespace rx
