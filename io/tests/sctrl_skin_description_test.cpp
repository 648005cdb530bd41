// Skin description files: rectangles in both forms, the strip rule of
// "track=", offsets and their reset, the layout keys, the size limit and
// the line length, names leaving the skin folder, and the writer's exact
// text behind a kept header.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "io/sctrl/arrange_skin.h"
#include "io/sctrl/mixer_layout.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_pictures.h"
#include "io/sctrl/skin_description.h"
#include "io/tests/sctrl_test_util.h"

namespace rx {
namespace {

using namespace sctrltest;

class SkinDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMixerLayout();
    folder_ = MakeTempFolder("sctrl-skin");
    ASSERT_FALSE(folder_.empty());
    SctrlInitPictureList(&pictures_, folder_.string().c_str());
    window_ = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
    SctrlInitControl(window_, SCTRL_WINDOW, 0, 0, 300, 200);
    window_->sw_pictures = &pictures_;
  }
  void TearDown() override {
    SctrlDestroyControl(window_);
    SctrlFreePictureList(&pictures_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ResetMixerLayout();
  }
  int Read(SctrlControl* root, const std::string& text, const SkinSectionEntry* table = StripSectionTable) {
    return ReadSkinDescription(root, table, text.data(), text.size(), 0);
  }
  SctrlControl* Fader(SctrlControl* parent, int track) {
    SctrlControl* c = SctrlCreateControl(parent, SCTRL_FADER, -100, -100, 10, 10);
    SctrlSetId(c, 200, track, 0);
    return c;
  }
  std::filesystem::path folder_;
  SctrlPictureList pictures_;
  SctrlWindow* window_ = nullptr;
  MessageCapture messages_;
};

TEST_F(SkinDescriptionTest, RectanglesTakeEitherCornersOrASize) {
  SctrlControl* f = Fader(window_, kSctrlNoTrack);
  struct Case {
    const char* line;
    int left, top, width, height;
  };
  const Case cases[] = {{"bbox=10,20,+30,40", 10, 20, 30, 40},
                        {"bbox=10,20,30,40", 10, 20, 20, 20},
                        {"bbox= 5, 6, 25, 16", 5, 6, 20, 10},
                        {"bbox=1,1,+20,10\nbbox=7,8", 7, 8, 20, 10},  // the size of the rectangle before
                        {"bbox=7,8", 7, 8, 0, 0}};  // ... of the same reading only
  for (const Case& c : cases) {
    ASSERT_EQ(Read(window_, std::string("[VOLUME_FADER]\n") + c.line + "\n"), 1);
    EXPECT_EQ(f->sc_relx, c.left) << c.line;
    EXPECT_EQ(f->sc_rely, c.top) << c.line;
    EXPECT_EQ(f->sc_rect.left, c.left) << c.line;
    EXPECT_EQ(f->sc_width, c.width) << c.line;
    EXPECT_EQ(f->sc_height, c.height) << c.line;
    EXPECT_EQ(f->sc_rect.bottom, c.top + c.height) << c.line;
  }
}

TEST_F(SkinDescriptionTest, TheTrackKeyChoosesWhichStripsASectionChanges) {
  struct Case {
    const char* trackLine;
    bool single;
    bool changed[4];
  };
  const Case cases[] = {{"track=1\n", false, {false, true, false, true}},
                        {"track=0\n", false, {true, false, true, false}},
                        {"track=2\n", false, {true, true, true, true}},
                        {"", false, {false, false, false, false}},
                        {"track=1\n", true, {false, false, false, false}},
                        {"track=0\n", true, {true, true, true, true}}};
  for (const Case& c : cases) {
    GetMixerLayout().options2 = c.single ? kLayoutTracksSingle : 0;
    for (int t = 0; t < 4; ++t) {
      SctrlControl* strip = SctrlCreateControl(window_, SCTRL_GROUP, 0, 0, 100, 100);
      SctrlControl* f = Fader(strip, t);
      Read(strip, std::string("[VOLUME_FADER]\n") + c.trackLine + "bbox=1,2,+3,4\n");
      EXPECT_EQ(f->sc_width == 3, c.changed[t]) << c.trackLine << " track " << t;
      SctrlDestroyControl(strip);
    }
  }
}

TEST_F(SkinDescriptionTest, OffsetsApplyToLaterRectanglesUntilTheNextWindowSection) {
  SctrlControl* f = Fader(window_, kSctrlNoTrack);
  Read(window_, "[VOLUME_FADER]\nx_offset=5\ny_offset=7\nbbox=10,20,+30,40\n");
  EXPECT_EQ(f->sc_relx, 15);
  EXPECT_EQ(f->sc_rely, 27);
  // Offsets live between readings, until a window section.
  Read(window_, "[VOLUME_FADER]\nbbox=10,20,+30,40\n");
  EXPECT_EQ(f->sc_relx, 15);
  Read(window_, "x_offset=50\n[dialog]\n[VOLUME_FADER]\nbbox=10,20,+30,40\n");
  EXPECT_EQ(f->sc_relx, 10);
  EXPECT_EQ(f->sc_rely, 20);
}

TEST_F(SkinDescriptionTest, ControlKeysSetStyleColoursTextsAndKind) {
  SctrlControl* f = Fader(window_, kSctrlNoTrack);
  f->sc_state |= SCTRL_STATE_HOT;
  Read(window_,
       "; a comment\n[VOLUME_FADER]\ncolorreplace=1\ntextcolorRGB=10,20,30\nfillcolorRGB=255\n"
       "vbox=1,2,31,13\ntextsize=3\ntextoptions=5\ntext=\"Volume of the track\"\nvisualgroup=aux2\n");
  SctrlSlider* s = SctrlAsSlider(f);
  EXPECT_TRUE(f->sc_state & SCTRL_STATE_COLOUR_REPLACE);
  EXPECT_EQ(s->sc_value_colour, RGB(10, 20, 30));
  EXPECT_EQ(s->sc_value_colour_default, RGB(10, 20, 30));
  EXPECT_EQ(f->sc_colour[1], 255u);
  EXPECT_EQ(s->sc_value_box[2], 30);
  EXPECT_EQ(s->sc_value_box[3], 11);
  EXPECT_TRUE(s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX);
  EXPECT_TRUE(f->sc_style & SCTRL_STYLE_LARGE_FONT);
  EXPECT_FALSE(f->sc_style & SCTRL_STYLE_SMALL_FONT);
  EXPECT_TRUE(f->sc_style & SCTRL_STYLE_SHADOW);
  EXPECT_TRUE(f->sc_style & SCTRL_STYLE_FONT4);
  EXPECT_FALSE(f->sc_style & SCTRL_STYLE_CENTRED);
  EXPECT_STREQ(f->sc_text, "Volume of the track");
  EXPECT_EQ(f->sc_group, -8);
  Read(window_, "[VOLUME_FADER]\ncolorreplace=0\ntext=0\ncontroltype=0\n");
  EXPECT_FALSE(f->sc_state & SCTRL_STATE_COLOUR_REPLACE);
  EXPECT_TRUE(f->sc_state & SCTRL_STATE_HOT) << "only the colour-replace bit is cleared";
  EXPECT_STREQ(f->sc_text, "");
  EXPECT_TRUE(f->sc_state & SCTRL_STATE_NO_TEXT);
  EXPECT_EQ(f->sc_kind, SCTRL_KNOB);
}

TEST_F(SkinDescriptionTest, LayoutModeReadsTheMixerLayout) {
  const std::string text =
      "[dialog]\ntrack_width=140\naux_height=80\ntracks_single=1\nfader_minDB=-80\n"
      "[GROUP_HEAD]\n[HIDEFX_BUTTON]\n[GROUP_TAIL]\n[EQQ_KNOB]\n";
  ASSERT_EQ(ReadSkinDescription(nullptr, nullptr, text.data(), text.size(), 1), 1);
  const MixerLayout& l = GetMixerLayout();
  EXPECT_EQ(l.track_width, 140);
  EXPECT_EQ(l.section_height[1], 80);
  EXPECT_EQ(l.section_height[2], 230);
  EXPECT_TRUE(l.options2 & kLayoutTracksSingle);
  EXPECT_TRUE(l.options2 & kLayoutEqQKnob);
  EXPECT_TRUE(l.options1 & kLayoutHeadHideFx);
  EXPECT_FLOAT_EQ(l.fader_min_db, -70.0f);
  const std::string ninety = "[dialog]\nfader_minDB=-90\n";
  ReadSkinDescription(nullptr, nullptr, ninety.data(), ninety.size(), 1);
  EXPECT_FLOAT_EQ(GetMixerLayout().fader_min_db, -90.0f);
}

TEST_F(SkinDescriptionTest, OversizedFilesAreNotReadAndLongLinesAreCut) {
  SctrlControl* f = Fader(window_, kSctrlNoTrack);
  std::string text = "[VOLUME_FADER]\nbbox=1,2,+3,4\n";
  std::string big = text + std::string(kSkinDescriptionLimit - text.size(), ' ');
  EXPECT_EQ(Read(window_, big), 0);
  EXPECT_EQ(f->sc_relx, -100) << "the built-in layout stays";
  big.resize(kSkinDescriptionLimit - 1);
  EXPECT_EQ(Read(window_, big), 1);
  EXPECT_EQ(f->sc_relx, 1);

  // 9 + 95 zeros + "7": the digit past the 99th character is never read.
  const std::string longLine = "x_offset=" + std::string(95, '0') + "7";
  ASSERT_EQ(longLine.size(), 105u);
  Read(window_, "[VOLUME_FADER]\n" + longLine + "\nbbox=10,20,+3,4\n");
  EXPECT_EQ(f->sc_relx, 10);
  WriteFile(folder_ / "mixer.ini", "[VOLUME_FADER]\nbbox=30,20,+3,4\n");
  EXPECT_EQ(LoadSkinDescription(window_, nullptr, "mixer.ini", StripSectionTable, 0), 1);
  EXPECT_EQ(f->sc_relx, 30);
  WriteFile(folder_ / "empty.ini", "");
  EXPECT_EQ(LoadSkinDescription(window_, nullptr, "empty.ini", StripSectionTable, 0), 0);
  EXPECT_EQ(LoadSkinDescription(window_, nullptr, "absent.ini", StripSectionTable, 0), 0);
}

// A skin file that never ends (a pipe here; a device the same) is read no
// further than a description may reach: the window keeps its built-in
// layout and the reader stops, where it used to read until memory ran out.
TEST_F(SkinDescriptionTest, AFileThatNeverEndsIsReadOnlyToTheSizeLimit) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const std::string& path)> read;
  };
  SctrlControl* f = Fader(window_, kSctrlNoTrack);
  const Case cases[] = {
      {"mixer description", "mixer.ini",
       [&](const std::string&) { EXPECT_EQ(LoadSkinDescription(window_, nullptr, "mixer.ini", StripSectionTable, 0), 0); }},
      {"arrangement skin", "vip.ini",
       [&](const std::string&) { EXPECT_EQ(LoadArrangeSkin(folder_.string().c_str(), nullptr), 0); }},
      {"the designer's save", "tools.ini",
       [&](const std::string& path) {
         bool missing = false;
         SkinDescriptionFile file(path, &missing);
         EXPECT_TRUE(missing);
       }},
  };
  constexpr size_t kOffered = size_t(16) << 20;
  for (const Case& c : cases) {
    const std::string path = (folder_ / c.file).string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.what;
    // "[VOLUME_FADER]\nbbox=1,2,+3,4\n" and blanks after it, until the
    // reader closes its end or 16 MiB went.
    size_t written = 0;
    std::thread writer([&] {
      const int fd = open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      std::string chunk = "[VOLUME_FADER]\nbbox=1,2,+3,4\n";
      chunk.resize(4096, ' ');
      while (written < kOffered) {
        const ssize_t n = write(fd, chunk.data(), chunk.size());
        if (n <= 0) break;
        written += size_t(n);
        chunk.assign(4096, ' ');
      }
      close(fd);
    });
    c.read(path);
    writer.join();
    EXPECT_LT(written, size_t(1) << 20) << c.what << ": the reader took " << written << " bytes";
    std::filesystem::remove(path);
  }
  EXPECT_EQ(f->sc_relx, -100) << "the built-in layout stays";
  UnloadArrangeSkin();
}

TEST_F(SkinDescriptionTest, PicturesComeFromTheSkinFolderOnly) {
  const std::filesystem::path skin = folder_ / "skin";
  std::filesystem::create_directory(skin);
  WriteFile(folder_ / "x.bmp", SolidBmp24(4, 4, 0xFF0000));
  WriteFile(skin / "body.bmp", SolidBmp24(12, 80, 0x00FF00));
  WriteFile(skin / "thumb.bmp", SolidBmp24(10, 24, 0x0000FF));
  SctrlPictureList list;
  SctrlInitPictureList(&list, skin.string().c_str());
  window_->sw_pictures = &list;
  SctrlControl* f = Fader(window_, kSctrlNoTrack);
  SctrlLibraryFlags() &= ~SCTRL_FLAG_REPORT_MISSING;
  Read(window_, "[VOLUME_FADER]\nbitmap0=..\\x.bmp\nbitmap2=../x.bmp\nbitmap1=thumb.bmp,0,0,10,20\n"
                "bitmap5=body.bmp\ntransparency=255,0,255\n");
  EXPECT_EQ(f->sc_picture[0], nullptr);
  EXPECT_EQ(f->sc_picture[2], nullptr);
  ASSERT_NE(f->sc_picture[1], nullptr);
  EXPECT_EQ(f->sc_part[1].bottom, 20);
  EXPECT_EQ(SctrlAsSlider(f)->sc_geom[2], 20) << "a fader's thumb takes the part's height";
  ASSERT_NE(f->sc_picture[5], nullptr);
  EXPECT_EQ(f->sc_picture[5]->pic_kind, SCTRL_PIC_KEYED);
  EXPECT_EQ(list.pl_count, 2);
  window_->sw_pictures = &pictures_;
  SctrlFreePictureList(&list);
}

TEST_F(SkinDescriptionTest, TheWriterKeepsTheHeaderAndLeavesNothingOfTheOldTail) {
  WriteFile(folder_ / "body.bmp", SolidBmp24(12, 80, 0x00FF00));
  SctrlControl* f = Fader(window_, 3);
  Read(window_, "[dialog]\ncaption=1\n[VOLUME_FADER]\ntrack=2\nbbox=10,20,+12,80\nbitmap0=body.bmp,0,0\nvbox=0,82,30,93\n"
                "textcolorRGB=1,2,3\n");
  f->sc_group = -2;
  SctrlControl* mute = SctrlCreateControl(window_, SCTRL_BUTTON, 40, 5, 20, 10);
  SctrlSetId(mute, 301, kSctrlNoTrack, 0);
  mute->sc_state |= SCTRL_STATE_NO_TEXT;
  const std::string header = "; mixer skin\n; do not edit above\n[END_OF_HEADER]\n";
  const std::filesystem::path path = folder_ / "out.ini";
  WriteFile(path, header + std::string(4000, 'z') + "\n");
  bool missing = true;
  SkinDescriptionFile file(path.string(), &missing);
  EXPECT_FALSE(missing);
  WriteSkinDescription(window_, &file, StripSectionTable, 0);
  ASSERT_TRUE(file.Close());
  std::ifstream in(path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  const std::string expected = header +
                               "[Dialog]\n"
                               "bbox=    0,   0, 300, 200\n"
                               "caption=1\n"
                               "resize=0\n"
                               "globaldrag=0\n"
                               "textcolorRGBglobal=0,0,0\n"
                               "textcolorRGBglobalinactive=150,150,150\n"
                               "\n"
                               "[VOLUME_FADER]\n"
                               "track=    3\n"
                               "bbox=   10,  20,  22, 100\n"
                               "vbox=    0,  82,  30,  93\n"
                               "bitmap0=body.bmp,   0,   0\n"
                               "textcolorRGB=1,2,3\n"
                               "textsize=1\n"
                               "visualgroup=2\n"
                               "\n"
                               "[MUTE_BUTTON]\n"
                               "bbox=   40,   5,  60,  15\n"
                               "textsize=2\n"
                               "text=0\n"
                               "\n";
  EXPECT_EQ(written.str(), expected);

  bool noHeader = false;
  SkinDescriptionFile fresh((folder_ / "new.ini").string(), &noHeader);
  EXPECT_TRUE(noHeader);
}

}  // namespace
}  // namespace rx
