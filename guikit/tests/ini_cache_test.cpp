// The shared ini readers and the template registry: one reader per path, the
// memory budget trimmed oldest first, and readers or template files still in
// use by one dialog surviving what another dialog does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/framework/control_templates.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/tests/guikit_test_files.h"

namespace rx {
namespace {

using guikit_test::TempFolder;

class IniCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllControlTemplates();
    DeleteAllIniReaders();
  }
  void TearDown() override {
    ReleaseAllControlTemplates();
    DeleteAllIniReaders();
  }
  // A file whose reader takes about `kib` KiB of the budget: one section
  // with a long first value and many keys.
  std::string BigFile(const std::string& name, int kib) {
    std::string text = "[big]\nk0000=" + std::string(2000, 'v') + "\n";
    const int keys = kib * 1024 / 2040;
    for (int i = 1; i < keys; ++i) text += "k" + std::to_string(10000 + i) + "=x\n";
    folder_.Write(name, text);
    return folder_.Path(name);
  }
  TempFolder folder_;
};

TEST_F(IniCacheTest, OnePathOneReaderWhateverTheCaseAndAForcedReloadMakesANewOne) {
  folder_.Write("Skin.ini", "[a]\nb=1\n");
  const std::string path = folder_.Path("Skin.ini");
  std::string other = path;
  other.replace(other.size() - 8, 8, "SKIN.INI");
  CQVIniFileReader* first = OpenSharedIniReader(path.c_str(), false, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(OpenSharedIniReader(other.c_str(), false, false), first);
  EXPECT_EQ(GetIniCacheCount(), 1);

  folder_.Write("Skin.ini", "[a]\nb=2\n");
  CQVIniFileReader* fresh = OpenSharedIniReader(path.c_str(), true, false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetIniCacheCount(), 1);
  EXPECT_EQ(fresh->GetInt("a", "b", 0), 2);
  EXPECT_EQ(OpenSharedIniReader(folder_.Path("missing.ini").c_str(), false, false), nullptr);
  EXPECT_EQ(GetIniCacheCount(), 1);
}

TEST_F(IniCacheTest, AForcedReloadKeepsAReaderAnotherUserStillReads) {
  folder_.Write("Layout.ini", "[dialog]\nname=old\n");
  const std::string path = folder_.Path("Layout.ini");
  CQVIniFileReader* held = OpenSharedIniReader(path.c_str(), false, false);
  ASSERT_TRUE(SetIniReaderPinned(held, true));
  CQVIniFileReader* fresh = OpenSharedIniReader(path.c_str(), true, false);
  ASSERT_NE(fresh, held);
  // The first user reads on from its own reader until it lets go.
  char value[16] = {};
  EXPECT_EQ(held->GetString("dialog", "name", "", value, sizeof value), 3);
  EXPECT_STREQ(value, "old");
  EXPECT_TRUE(SetIniReaderPinned(held, false));
  EXPECT_FALSE(SetIniReaderPinned(held, false));  // gone at its last unpin
}

// Three readers reloaded away while their users held them: each is found
// again among the others for a pin and an unpin, the last one first, and
// each goes at its own last unpin only, leaving the others readable.
TEST_F(IniCacheTest, EveryReaderReloadedAwayLivesUntilItsOwnLastUnpin) {
  folder_.Write("Layout.ini", "[dialog]\nname=old\n");
  const std::string path = folder_.Path("Layout.ini");
  std::vector<CQVIniFileReader*> held;
  for (int i = 0; i < 3; ++i) {
    CQVIniFileReader* r = OpenSharedIniReader(path.c_str(), i > 0, false);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(SetIniReaderPinned(r, true));
    held.push_back(r);
  }
  ASSERT_NE(OpenSharedIniReader(path.c_str(), true, false), held[2]) << "the third one reloaded away too";
  auto reads = [](CQVIniFileReader* r) {
    char value[16] = {};
    return r->GetString("dialog", "name", "", value, sizeof value) == 3 && std::string(value) == "old";
  };
  for (int i = 2; i >= 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SetIniReaderPinned(held[size_t(i)], true)) << "pinned a second time";
    EXPECT_TRUE(SetIniReaderPinned(held[size_t(i)], false));
    for (int k = 0; k <= i; ++k) EXPECT_TRUE(reads(held[size_t(k)])) << "reader " << k;
    EXPECT_TRUE(SetIniReaderPinned(held[size_t(i)], false)) << "the last unpin";
    EXPECT_FALSE(SetIniReaderPinned(held[size_t(i)], false)) << "gone";
    for (int k = 0; k < i; ++k) EXPECT_TRUE(reads(held[size_t(k)])) << "reader " << k << " still there";
  }
}

TEST_F(IniCacheTest, TheThirdBigReaderTrimsTheOldestUnpinnedOne) {
  struct Case {
    bool pinFirst;
    int afterReopenA, afterReopenB;  // a reader that went comes back as a new entry
  };
  const Case cases[] = {{false, 3, 3}, {true, 2, 3}};
  for (const Case& c : cases) {
    DeleteAllIniReaders();
    const std::string a = BigFile("a.ini", 300), b = BigFile("b.ini", 300), d = BigFile("c.ini", 300);
    CQVIniFileReader* ra = OpenSharedIniReader(a.c_str(), false, false);
    ASSERT_NE(ra, nullptr);
    ASSERT_GT(ra->EstimateSize(), 260u * 1024);
    ASSERT_LT(ra->EstimateSize(), 340u * 1024);
    if (c.pinFirst) { ASSERT_TRUE(SetIniReaderPinned(ra, true)); }
    CQVIniFileReader* rb = OpenSharedIniReader(b.c_str(), false, false);
    EXPECT_EQ(GetIniCacheCount(), 2);  // 300 KiB under the limit: no trim yet
    ASSERT_NE(OpenSharedIniReader(d.c_str(), false, false), nullptr);
    EXPECT_EQ(GetIniCacheCount(), 2);
    if (c.pinFirst) { ASSERT_TRUE(SetIniReaderPinned(ra, false)); }
    (void)OpenSharedIniReader(a.c_str(), false, true);
    EXPECT_EQ(GetIniCacheCount(), c.afterReopenA);
    (void)OpenSharedIniReader(b.c_str(), false, true);
    EXPECT_EQ(GetIniCacheCount(), c.afterReopenB);
    (void)rb;
  }
}

// A trim frees the oldest readers while the use less what it freed stays
// above the target: a target at the use frees nothing, one a byte below it
// or exactly the oldest reader's size below frees that reader, one more
// byte the next one too.
TEST_F(IniCacheTest, ATrimFreesTheOldestReadersUntilTheTargetIsReached) {
  const struct Case {
    int below;      // the target below the use: -1 a byte, -2 the oldest's size, -3 that and a byte
    bool trimmed;
    int left;
  } cases[] = {{0, false, 3}, {-1, true, 2}, {-2, true, 2}, {-3, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    DeleteAllIniReaders();
    std::vector<CQVIniFileReader*> readers;
    for (const char* name : {"x.ini", "y.ini", "z.ini"}) {
      folder_.Write(name, std::string("[s]\nk=") + name + "\n");
      readers.push_back(OpenSharedIniReader(folder_.Path(name).c_str(), false, false));
      ASSERT_NE(readers.back(), nullptr);
    }
    const UINT use = GetIniCacheMemory(), oldest = readers[0]->EstimateSize();
    ASSERT_GT(oldest, 1u);
    const UINT target = c.below == 0 ? use : c.below == -1 ? use - 1 : c.below == -2 ? use - oldest : use - oldest - 1;
    EXPECT_EQ(TrimIniCache(target), c.trimmed);
    EXPECT_EQ(GetIniCacheCount(), c.left);
  }
}

TEST_F(IniCacheTest, TheLimitIsNeverBelowHalfAMegabyte) {
  EXPECT_FALSE(SetIniCacheLimit(0x7FFFF));
  EXPECT_EQ(GetIniCacheLimit(), kQVIniCacheDefaultLimit);
  EXPECT_TRUE(SetIniCacheLimit(0x100000));
  EXPECT_EQ(GetIniCacheLimit(), 0x100000u);
  EXPECT_TRUE(SetIniCacheLimit(kQVIniCacheDefaultLimit));
  EXPECT_EQ(GetIniCacheLimit(), kQVIniCacheDefaultLimit);
}

TEST_F(IniCacheTest, OneTemplateFileIsSharedAndLivesUntilItsLastUser) {
  folder_.Write("tpl.ini", "[btn]\ncontrolClass=CQV_UniButton\n");
  const std::string folder = folder_.Path("");
  CQVControlTemplateCacheEntry* a = GetControlTemplate(folder.c_str(), "tpl.ini");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetControlTemplate(folder.c_str(), "TPL.ini"), a);
  EXPECT_EQ(GetControlTemplateCount(), 1);
  // The first dialog closes; the second still uses the set.
  EXPECT_TRUE(ReleaseControlTemplate(a));
  EXPECT_EQ(GetControlTemplateCount(), 1);
  EXPECT_EQ(a->FindTemplate("btn"), 0);
  EXPECT_TRUE(ReleaseControlTemplate(a));
  EXPECT_EQ(GetControlTemplateCount(), 0);
  EXPECT_FALSE(ReleaseControlTemplate(a));
  EXPECT_EQ(GetControlTemplate(folder.c_str(), "none.ini"), nullptr);
  EXPECT_EQ(GetControlTemplateCount(), 0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Of several template files each is found again, the last loaded as well
// as the first, and each holds its file open while it is used: the cache
// may drop the file only after the last user let go.
TEST_F(IniCacheTest, EveryTemplateFileIsFoundAgainAndKeepsItsFileWhileUsed) {
  const std::string folder = folder_.Path("");
  const std::vector<std::string> names{"one.ini", "two.ini", "three.ini"};
  std::vector<CQVControlTemplateCacheEntry*> held;
  for (const std::string& n : names) {
    folder_.Write(n, "[btn]\ncontrolClass=CQV_UniButton\n");
    held.push_back(GetControlTemplate(folder.c_str(), n.c_str()));
    ASSERT_NE(held.back(), nullptr) << n;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(GetControlTemplate(folder.c_str(), names[i].c_str()), held[i]);
    EXPECT_EQ(GetControlTemplateCount(), 3);
  }
  folder_.Write("other.ini", "[x]\ny=1\n");
  ASSERT_NE(OpenSharedIniReader(folder_.Path("other.ini").c_str(), false, false), nullptr);
  (void)TrimIniCache(0);
  EXPECT_EQ(GetIniCacheCount(), 3) << "the files of the templates in use stay";
  // Let go of from the last opened on, so each is found behind the others.
  for (size_t i = held.size(); i-- > 0;) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(ReleaseControlTemplate(held[i]));
    EXPECT_EQ(GetControlTemplateCount(), int(i) + 1) << "still used once";
    EXPECT_TRUE(ReleaseControlTemplate(held[i]));
    EXPECT_EQ(GetControlTemplateCount(), int(i));
    EXPECT_FALSE(ReleaseControlTemplate(held[i])) << "gone";
  }
  EXPECT_EQ(GetControlTemplateCount(), 0);
  ASSERT_NE(OpenSharedIniReader(folder_.Path("other.ini").c_str(), false, false), nullptr);
  (void)TrimIniCache(0);
  EXPECT_EQ(GetIniCacheCount(), 0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Every file the cache holds is found again by its path, in any case of
// its letters, the last opened as the first; a forced reload of one gives
// a new reader and leaves the others.
TEST_F(IniCacheTest, EveryOpenFileIsFoundAgainByItsPath) {
  std::vector<std::string> paths;
  std::vector<CQVIniFileReader*> readers;
  for (const char* name : {"a.ini", "b.ini", "c.ini", "d.ini"}) {
    folder_.Write(name, "[s]\nk=1\n");
    paths.push_back(folder_.Path(name));
    readers.push_back(OpenSharedIniReader(paths.back().c_str(), false, false));
    ASSERT_NE(readers.back(), nullptr) << name;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(OpenSharedIniReader(paths[i].c_str(), false, false), readers[i]);
    std::string upper = paths[i];
    upper.back() = 'I';
    EXPECT_EQ(OpenSharedIniReader(upper.c_str(), false, false), readers[i]) << "the case of the letters";
  }
  EXPECT_EQ(GetIniCacheCount(), 4);
  CQVIniFileReader* fresh = OpenSharedIniReader(paths[2].c_str(), true, false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetIniCacheCount(), 4);
  EXPECT_EQ(OpenSharedIniReader(paths[2].c_str(), false, false), fresh);
  EXPECT_EQ(OpenSharedIniReader(paths[3].c_str(), false, false), readers[3]);
}

}  // namespace
}  // namespace rx
