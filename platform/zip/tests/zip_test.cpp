/*
 * Exercises packing and unpacking on real files below the temporary folder, first through the free
 * functions and then through CInfoZip. Tests prepare their input with Write, run an operation and
 * compare the bytes on disk with Read, so a result code alone does not pass for success. Archives
 * with names that PackFiles would not store, such as climbing or nested ones, come from
 * MakeRawArchive, which talks to libzip directly. The CInfoZip test swaps in a scripted user
 * bridge, so messages are recorded and can be counted.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"
#include "platform/zip/zip.h"

namespace rx::zip {
namespace {

// Creates the folder when it is missing but does not empty one that exists. A test that plants a
// link therefore unlinks the old one first, as symlink fails on a name already taken.
std::string Folder(const char* name) {
  std::string f = platform::TempFolder() + "/" + name;
  platform::CreateFolderTree(f);
  return f;
}

// ASSERT_EQ leaves just this function, which is why it returns void: after a failed write the test
// is marked as failed, yet its body runs on.
void Write(const std::string& path, const std::string& bytes) {
  ASSERT_EQ(platform::WriteFileAtomically(path, bytes), platform::FileResult::kOk);
}

// EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
// returns a value.
std::string Read(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// An archive built directly with libzip, with any entry name we like.
void MakeRawArchive(const std::string& archive, const std::vector<std::string>& names) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (const auto& n : names) {
    // The last argument 0 keeps the buffer in the caller's hands: libzip neither copies nor frees
    // it and reads it during zip_close. The literal outlives that. 4 is its length without the
    // terminating zero.
    zip_source_t* s = zip_source_buffer(z, "evil", 4, 0);
    ASSERT_GE(zip_file_add(z, n.c_str(), s, ZIP_FL_OVERWRITE), 0);
  }
  // The archive reaches the disk here; until then libzip has just noted what to add.
  ASSERT_EQ(zip_close(z), 0);
}

TEST(Zip, PackUnpackRoundTrip) {
  const std::string src = Folder("zsrc"), dst = Folder("zdst");
  std::string big(300000, '\0');
  // The i / 13 term keeps the pattern from repeating every 256 bytes. Byte 0 is 0 while byte 65536
  // has the low byte 177 (65536 * 7 adds nothing, 65536 / 13 = 5041), so a buffer written twice or
  // out of place shows in the comparison. At 300000 bytes the entry needs at least five turns of
  // the unpacker's 65536-byte loop.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 13);
  Write(src + "/crm.ini", "[Stats]\r\nStarts=3\r\n");
  Write(src + "/big.bin", big);
  const std::string archive = src + "/crm.dat";
  ASSERT_EQ(PackFiles(archive, {src + "/crm.ini", src + "/big.bin"}), ZipResult::kOk);
  std::vector<std::string> written;
  ASSERT_EQ(UnpackAll(archive, dst, &written), ZipResult::kOk);
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(Read(dst + "/crm.ini"), "[Stats]\r\nStarts=3\r\n");
  EXPECT_EQ(Read(dst + "/big.bin"), big);
}

TEST(Zip, ErrorsAreReported) {
  const std::string dir = Folder("zerr");
  EXPECT_EQ(PackFiles(dir + "/a.zip", {}), ZipResult::kNoFiles);
  EXPECT_EQ(PackFiles(dir + "/a.zip", {dir + "/missing.txt"}), ZipResult::kSourceMissing);
  // PackFiles opens the archive before it finds the file missing, but libzip creates nothing on
  // disk before zip_close, which is not reached.
  EXPECT_FALSE(platform::FileExists(dir + "/a.zip"));
  EXPECT_EQ(UnpackAll(dir + "/none.zip", dir + "/out"), ZipResult::kCannotOpen);
  Write(dir + "/notzip.zip", "this is not an archive");
  EXPECT_EQ(UnpackAll(dir + "/notzip.zip", dir + "/out"), ZipResult::kCannotOpen);
}

TEST(Zip, FailedPackKeepsOldArchive) {
  const std::string dir = Folder("zkeep");
  Write(dir + "/one.txt", "1");
  ASSERT_EQ(PackFiles(dir + "/keep.zip", {dir + "/one.txt"}), ZipResult::kOk);
  const std::string before = Read(dir + "/keep.zip");
  // one.txt is already added when gone.txt turns out to be missing, so this covers a pack
  // abandoned half-way.
  EXPECT_NE(PackFiles(dir + "/keep.zip", {dir + "/one.txt", dir + "/gone.txt"}), ZipResult::kOk);
  EXPECT_EQ(Read(dir + "/keep.zip"), before);
}

TEST(Zip, PackingNeverLosesAFileOrTouchesOneBeside) {
  const std::string dir = Folder("zsame");
  platform::CreateFolderTree(dir + "/a");
  platform::CreateFolderTree(dir + "/b");
  Write(dir + "/a/crm.ini", "first");
  Write(dir + "/b/crm.ini", "second");
  // A file of the user's whose name looks like a temporary name for keep.zip; a pack that wrote
  // through such a name would destroy it.
  Write(dir + "/keep.zip.part", "the user's own");
  // Stored without folders, two files of one name cannot both go in: the
  // pack fails instead of keeping one silently.
  EXPECT_NE(PackFiles(dir + "/keep.zip", {dir + "/a/crm.ini", dir + "/b/crm.ini"}), ZipResult::kOk);
  EXPECT_FALSE(platform::FileExists(dir + "/keep.zip"));
  ASSERT_EQ(PackFiles(dir + "/keep.zip", {dir + "/a/crm.ini"}), ZipResult::kOk);
  EXPECT_EQ(Read(dir + "/keep.zip.part"), "the user's own");
}

TEST(Zip, EntriesLeavingTheFolderAreRefused) {
  const std::string dir = Folder("zevil");
  // Parts are compared whole, so "..hidden" passes although it begins with two dots.
  // "sub/../../up.txt" is refused at its first ".." without working out where the path ends.
  const struct { const char* name; bool safe; } cases[] = {
      {"a.txt", true}, {"sub/b.txt", true}, {"..hidden", true},
      {"../up.txt", false}, {"sub/../../up.txt", false}, {"/etc/abs.txt", false},
      {"..\\win.txt", false}, {"C:\\x.txt", false}, {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;

  // The harmless entry stands first on purpose: an unpacker that checked names while writing would
  // have left fine.txt behind before it met the second one.
  MakeRawArchive(dir + "/evil.zip", {"fine.txt", "../escaped.txt"});
  EXPECT_EQ(UnpackAll(dir + "/evil.zip", dir + "/out"), ZipResult::kUnsafeEntry);
  // From out, "../escaped.txt" would land here, directly in dir.
  EXPECT_FALSE(platform::FileExists(dir + "/escaped.txt"));
  EXPECT_FALSE(platform::FileExists(dir + "/out/fine.txt"));  // nothing written at all

  // The archive has no entries for the folders sub and sub/deep; the unpacker has to make them for
  // the file.
  MakeRawArchive(dir + "/nested.zip", {"sub/deep/n.txt"});
  EXPECT_EQ(UnpackAll(dir + "/nested.zip", dir + "/out2"), ZipResult::kOk);
  EXPECT_EQ(Read(dir + "/out2/sub/deep/n.txt"), "evil");
}

// A symbolic link already standing in the target folder is never written
// through: not at an entry's own name, not as one of its folders.
TEST(Zip, LinksInTheTargetFolderAreNotFollowed) {
  const std::string dir = Folder("zlink"), away = Folder("zlink_away");
  Write(away + "/victim.ini", "the user's");
  const struct {
    const char* what;
    const char* link;
    const char* linkTarget;
    std::vector<std::string> entries;
  } cases[] = {
      {"link at the entry's name", "crm.ini", "victim.ini", {"fine.txt", "crm.ini"}},
      {"link as the entry's folder", "sub", "", {"fine.txt", "sub/crm.ini"}},
      {"link as a folder named with a backslash", "sub", "", {"fine.txt", "sub\\crm.ini"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so that fine.txt or a link from one case cannot influence the next.
    const std::string out = Folder(("zlink_out" + std::to_string(n++)).c_str());
    ::unlink((out + "/" + c.link).c_str());
    // An empty linkTarget adds no slash and links to the folder away itself; "victim.ini" links to
    // the file inside it.
    ASSERT_EQ(::symlink((away + (*c.linkTarget ? "/" : "") + c.linkTarget).c_str(), (out + "/" + c.link).c_str()), 0);
    MakeRawArchive(dir + "/a.zip", c.entries);
    EXPECT_EQ(UnpackAll(dir + "/a.zip", out), ZipResult::kUnsafeEntry);
    EXPECT_EQ(Read(away + "/victim.ini"), "the user's");
    // Where a writer followed the link: through "sub" it would create away/crm.ini, through
    // "crm.ini" it would overwrite victim.ini, checked above.
    EXPECT_FALSE(platform::FileExists(away + "/crm.ini"));
    EXPECT_FALSE(platform::FileExists(out + "/fine.txt"));  // refused before anything is written
  }
}

// Entries go to disk in bounded pieces, so a disk that fills up in the middle
// of one fails the unpack and leaves the file that stood there whole.
TEST(Zip, EntriesAreStreamedAndAFailedOneLeavesTheOldFile) {
  const std::string src = Folder("zstream_src"), dst = Folder("zstream_dst");
  // 1048576 bytes, sixteen times the unpacker's buffer, so the entry takes many writes and the
  // fault can strike after some of them.
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 977);
  Write(src + "/big.bin", big);
  ASSERT_EQ(PackFiles(src + "/big.zip", {src + "/big.bin"}), ZipResult::kOk);
  Write(dst + "/big.bin", "old");
  {
    platform::ScopedWriteFault fault(3);
    EXPECT_EQ(UnpackAll(src + "/big.zip", dst), ZipResult::kExtractFailed);
    // Shows that the unpack failed on the planted fault and not for some other reason.
    EXPECT_EQ(platform::WriteFaultsHit(), 1);
  }
  EXPECT_EQ(Read(dst + "/big.bin"), "old");
  // The old file stands alone: the failed attempt left no partial file beside it.
  EXPECT_EQ(platform::FindFiles(dst, "*"), std::vector<std::string>{"big.bin"});
  ASSERT_EQ(UnpackAll(src + "/big.zip", dst), ZipResult::kOk);
  EXPECT_EQ(Read(dst + "/big.bin"), big);
}

TEST(InfoZip, PacksAndUnpacksWithItsVersionsAndReportedNames) {
  // Questions() grows by one with each error told: one after the failed pack, two after the
  // missing archive, three after the planted link.
  platform::ScriptedUserBridge bridge;
  platform::UserBridge* previous = platform::SetUserBridge(&bridge);
  const std::string src = Folder("infozip_src"), dst = Folder("infozip_dst");
  Write(src + "/crm.ini", "[Usage]\nStarts=3\n");
  const std::string archive = src + "/crm.dat";
  std::remove(archive.c_str());
  {
    CInfoZip zip;
    EXPECT_EQ(zip.GetZipVersion(), 0);
    EXPECT_EQ(zip.ErrorState(), CInfoZip::kNotLoaded);
    // The packer loads while only the unpacker is loaded.
    ASSERT_EQ(zip.LoadUnzDll(), 1);
    ASSERT_EQ(zip.LoadZipDll(), 1);
    EXPECT_GT(zip.GetZipVersion(), 0);
    EXPECT_EQ(zip.ZipFiles(archive, {src + "/crm.ini"}), 1);
    // Three names of which only two can be packed: FALSE, told to the user.
    Write(src + "/a.txt", "a");
    EXPECT_EQ(zip.ZipFiles(src + "/three.zip", {src + "/crm.ini", src + "/a.txt", src + "/gone.txt"}), 0);
    // ASSERT, because the next line indexes the first question.
    ASSERT_EQ(bridge.Questions().size(), 1u);
    EXPECT_EQ(bridge.Questions()[0].text.rfind("Zip error ", 0), 0u) << bridge.Questions()[0].text;

    EXPECT_EQ(zip.UnzipAll(archive, dst), 1);
    EXPECT_EQ(Read(dst + "/crm.ini"), "[Usage]\nStarts=3\n");
    ASSERT_EQ(zip.ReportedNames().size(), 1u);
    EXPECT_EQ(zip.ReportedNames()[0], dst + "/crm.ini");
    // A missing archive still answers 1; the user is told.
    EXPECT_EQ(zip.UnzipAll(src + "/none.dat", dst), 1);
    EXPECT_EQ(bridge.Questions().size(), 2u);
    // A link planted where the file goes refuses the archive; the user is
    // told and no name is reported.
    const std::string planted = Folder("infozip_planted");
    ::unlink((planted + "/crm.ini").c_str());
    ASSERT_EQ(::symlink((src + "/a.txt").c_str(), (planted + "/crm.ini").c_str()), 0);
    // Drops the name reported by the first unpack, so that the empty list below speaks for the
    // refused archive. UnzipAll then loads the unpacker again by itself.
    zip.UnloadUnzDll();
    EXPECT_EQ(zip.UnzipAll(archive, planted), 1);
    ASSERT_EQ(bridge.Questions().size(), 3u);
    // 5 is the value of ZipResult::kUnsafeEntry, counted from kOk = 0.
    EXPECT_EQ(bridge.Questions()[2].text, "Zip error 5:\nthe archive holds an entry outside its folder");
    EXPECT_TRUE(zip.ReportedNames().empty());
    EXPECT_EQ(Read(src + "/a.txt"), "a");
    zip.UnloadUnzDll();
    EXPECT_TRUE(zip.ReportedNames().empty());
  }
  // A report without error and of another action changes nothing.
  CInfoZip caller;
  // Action 2 is not kActionFile, and with error 0 there is no message either.
  EXPECT_EQ(CInfoZip::Callback(&caller, 2, 0, "x.ini"), 0);
  EXPECT_TRUE(caller.ReportedNames().empty());
  EXPECT_EQ(CInfoZip::Callback(&caller, CInfoZip::kActionFile, 0, "x.ini"), 0);
  EXPECT_EQ(caller.ReportedNames().size(), 1u);
  platform::SetUserBridge(previous);
}

}  // namespace
}  // namespace rx::zip
