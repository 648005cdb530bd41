// The video link in a project file: the bytes of its chunk, the flags a
// file keeps, the chunk kept by the reader, and chunks a reader refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/import/hdpload.h"
#include "engine/projectfile/project_binding.h"
#include "engine/projectfile/project_file.h"
#include "engine/projectfile/video_link_chunk.h"
#include "engine/tests/project_test_util.h"

namespace rx::projectfile {
namespace {

std::unique_ptr<ProjektInfo> Record() {
  auto p = std::make_unique<ProjektInfo>();
  std::memset(static_cast<void*>(p.get()), 0, sizeof(ProjektInfo));
  return p;
}

uint64_t Le(const std::string& s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

TEST(VideoLinkChunk, BytesFieldByField) {
  struct Case {
    const char* path;
    uint32_t flags, storedFlags;
    int64_t offset;
    double factor, storedFactor;
  } cases[] = {
      {"/v/clip.avi", 0x1 | 0x4 | 0x20 | 0x80 | 0x400, 0x1 | 0x20 | 0x400, 44100, 2.0, 2.0},
      // An offset beyond 2^31 samples keeps its 64 bits; a record never linked has factor 0.
      {"/v/long.avi", 0x2001, 0x2001, (int64_t{1} << 33) + 5, 0.0, 1.0},
      {"/v/early.avi", 0x1, 0x1, -44100, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto p = Record();
    std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "%s", c.path);
    std::snprintf(p->pi_MediaPath2, sizeof p->pi_MediaPath2, "second");
    p->pi_LinkFlags = c.flags;
    p->pi_SmpteOffset = c.offset;
    p->pi_SpeedFactor = c.factor;
    const std::string chunk = VideoLinkChunk(p.get());
    ASSERT_EQ(chunk.size(), 8 + kVideoLinkChunkSize);
    EXPECT_EQ(chunk.substr(0, 4), "vlnk");
    EXPECT_EQ(Le(chunk, 4, 4), kVideoLinkChunkSize);
    EXPECT_EQ(Le(chunk, 8, 4), 1u);
    EXPECT_EQ(Le(chunk, 12, 4), c.storedFlags);
    EXPECT_EQ(std::string(chunk.c_str() + 16), c.path);
    EXPECT_EQ(chunk[16 + std::strlen(c.path)], '\0');
    EXPECT_EQ(std::string(chunk.c_str() + 276), "second");
    EXPECT_EQ(static_cast<int64_t>(Le(chunk, 536, 8)), c.offset);
    const uint64_t bits = Le(chunk, 544, 8);
    double f = 0;
    std::memcpy(&f, &bits, sizeof f);
    EXPECT_EQ(f, c.storedFactor);

    auto back = Record();
    ASSERT_TRUE(ApplyVideoLinkChunk(back.get(), chunk));
    EXPECT_STREQ(back->pi_MediaPath, c.path);
    EXPECT_EQ(back->pi_LinkFlags, c.storedFlags);
    EXPECT_EQ(back->pi_SmpteOffset, c.offset);
    EXPECT_EQ(back->pi_SpeedFactor, c.storedFactor);
  }
  // No path: no chunk.
  EXPECT_TRUE(VideoLinkChunk(Record().get()).empty());
}

TEST(VideoLinkChunk, RefusesWhatIsNotALink) {
  auto p = Record();
  std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "/v/clip.avi");
  p->pi_SpeedFactor = 1.0;
  const std::string good = VideoLinkChunk(p.get());
  std::string version2 = good;
  version2[8] = 2;
  std::string nan = good;
  const double bad = std::nan("");
  std::memcpy(nan.data() + 544, &bad, 8);
  struct Case {
    std::string bytes;
    bool applies;
    double factor;
  } cases[] = {
      {good.substr(0, good.size() - 1), false, 7.0},
      {version2, false, 7.0},
      {"abcd" + good.substr(4), false, 7.0},
      {nan, true, 1.0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto q = Record();
    q->pi_SpeedFactor = 7.0;
    EXPECT_EQ(ApplyVideoLinkChunk(q.get(), cases[i].bytes), cases[i].applies) << i;
    EXPECT_EQ(q->pi_SpeedFactor, cases[i].factor) << i;
  }
}

// The reader keeps the chunk, so that a project read and saved again keeps
// its link.
TEST(VideoLinkChunk, KeptThroughAProjectFile) {
  auto p = Record();
  std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "/v/clip.avi");
  p->pi_SpeedFactor = 1.0;
  ProjectFileDocument d;
  d.kind = ProjectFileKind::kVirtual;
  d.tail.push_back(VideoLinkChunk(p.get()));
  const ProjectReadResult r = ReadProjectFileBytes(WriteProjectFileBytes(d));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.doc.tail.size(), 1u);
  EXPECT_EQ(r.doc.tail[0], d.tail[0]);
}

// The link of a project saved by the program's own writer comes back when
// the file is opened again; a link taken away before the next save stays
// away, though the reopened project's document still carried the old one.
class VideoLinkSaveTest : public projecttest::ProjectTest {
 protected:
  void TearDown() override {
    for (ProjektInfo* p : opened_) ReleaseProjektFileState(p);
    ProjectTest::TearDown();
  }
  // Each kind through the reader the program opens it with.
  ProjektInfo* Load(const std::string& path, bool arrangement) {
    uint32_t opt = kLoadNoUndo;
    ProjektInfo* p = arrangement ? ReadProjektFile(path, false, nullptr, 0, -1, &opt) : LoadWaveProjectFile(path, false);
    if (p != nullptr) opened_.push_back(p);
    return p;
  }
  std::vector<ProjektInfo*> opened_;
};

TEST_F(VideoLinkSaveTest, LinkSurvivesSaveAndReopen) {
  struct Case {
    const char* what;
    bool arrangement;
    const char* file;
  } cases[] = {
      {"arrangement", true, "linked.VIP"},
      {"wave project in memory", false, "linked.rap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.arrangement ? Arrangement("arr", 2) : Wave("wave", 300);
    ASSERT_NE(p, nullptr);
    opened_.push_back(p);
    std::snprintf(p->pi_MediaPath, sizeof p->pi_MediaPath, "/videos/clip.avi");
    // Open (0x4) is the running program's state and is not kept.
    p->pi_LinkFlags = 0x1 | 0x4 | 0x20 | 0x40 | 0x100 | 0x400 | 0x800;
    p->pi_SmpteOffset = (int64_t{1} << 32) + 7;
    p->pi_SpeedFactor = 1.001;
    const std::string path = Folder() + c.file;
    ASSERT_EQ(WriteProjektFile(p, path, false, 0, nullptr), 1);

    ProjektInfo* back = Load(path, c.arrangement);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->pi_MediaPath, "/videos/clip.avi");
    EXPECT_EQ(back->pi_LinkFlags, 0x1u | 0x20 | 0x40 | 0x100 | 0x400 | 0x800);
    EXPECT_EQ(back->pi_SmpteOffset, (int64_t{1} << 32) + 7);
    EXPECT_EQ(back->pi_SpeedFactor, 1.001);

    // The link taken away in the reopened project, saved over its file.
    back->pi_MediaPath[0] = 0;
    back->pi_LinkFlags = 0;
    ASSERT_EQ(WriteProjektFile(back, path, false, 0, nullptr), 1);
    ProjektInfo* again = Load(path, c.arrangement);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->pi_MediaPath, "");
    EXPECT_EQ(again->pi_LinkFlags, 0u);
  }
}

}  // namespace
}  // namespace rx::projectfile
