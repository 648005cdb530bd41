// Project windows as a user sees them: a wave file made by sox opened
// through the open path into its own window under a real MDI frame, its
// lanes, ruler, range and cursor drawn offscreen, zoomed and scrolled by
// the window's commands; and the pieces those windows rest on (lanes from
// samples or overview, ruler steps, sections, panes, inverted marks).
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <functional>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/project/undo.h"
#include "engine/services/cd_markers.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/arr_objects.h"
#include "engine/edit/object_queries.h"
#include "engine/import/sampledata.h"
#include "engine/project/objects.h"
#include "engine/edit/length_limits.h"
#include "engine/periphery/waveview.h"
#include "engine/output/play_range.h"
#include "engine/project/viewmap.h"
#include "engine/services/edit_markers.h"
#include "engine/storage/samples.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/base/profile.h"
#include "platform/base/folders.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/menu/cmdui.h"
#include "shell/tests/wave_project_mode.h"
#include "shell/document/doc_command_table.h"
#include "shell/document/doc_commands.h"
#include "shell/document/doc_template.h"
#include "shell/document/track_fold_commands.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/view_snap.h"
#include "shell/dialogs/cursor_sprite.h"
#include "engine/edit/edit_notify.h"
#include "engine/core/time_units.h"
#include "shell/dialogs/tooltip.h"
#include "shell/objecteditor/fade_factors.h"
#include "shell/services/storage_colourwave.h"
#include "engine/storage/storage_diskspace.h"
#include "engine/playback/play_project.h"
#include "engine/playback/output_units.h"
#include "engine/playback/transport.h"
#include "shell/services/track_cursor.h"
#include "engine/playback/play_follow.h"
#include "shell/view/caption_status.h"
#include "shell/view/drop_files.h"
#include "shell/view/envelope_edit.h"
#include "shell/view/layout_file.h"
#include "shell/services/main_frame.h"
#include "shell/view/markers.h"
#include "shell/view/object_frames.h"
#include "shell/view/object_handles.h"
#include "engine/services/settings_flags.h"
#include "engine/mixing/object_render.h"
#include "shell/view/popup_builders.h"
#include "shell/view/control_automation.h"
#include "shell/view/arrangement_view_hooks.h"
#include "engine/edit/arr_commands.h"
#include "engine/edit/arr_hooks.h"
#include "shell/settings/program_settings.h"
#include <array>
#include "effectui/rack/audio_fx_page.h"
#include "shell/services/project_view.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/header_clicks.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/open_file.h"
#include "shell/view/project_window.h"
#include "shell/view/position_marks.h"
#include "shell/view/ruler_cursors.h"
#include "shell/view/ruler_scale.h"
#include "shell/view/section.h"
#include "shell/view/stream_buffer_sizes.h"
#include "shell/services/option_table.h"
#include "effects/framework/fill_context.h"
#include "shell/view/vel4_view.h"
#include "shell/view/track_headers.h"
#include "engine/edit/arr_clip.h"
#include "shell/view/track_switches.h"
#include "shell/view/header_buttons.h"
#include "shell/services/view_options.h"
#include "shell/view/view_draw.h"
#include "engine/playback/object_positions.h"
#include <cmath>
#include "shell/view/view_draw.h"
#include "shell/view/track_devices.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "engine/mixing/track_mix.h"
#include "platform/audio/wave.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/view_skin.h"
#include "engine/playback/track_meters.h"
#include "shell/view/dialog_preview.h"
#include "effects/beats/beat_dialog.h"
#include "platform/ui/dlg/cdialog.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/environment.h"
#include "engine/project/tempprojects.h"
#include "shell/services/document_commands.h"
#include "shell/view/similar_audio_dialog.h"
#include "engine/edit/marker_list.h"
#include "shell/editdialogs/input_dialogs.h"
#include "shell/view/load_commands.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "engine/storage/projectpaths.h"
#include "engine/projectfile/project_binding.h"
#include "engine/recording/punch_markers.h"
#include "platform/ui/win/shell.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/main_menu.h"
#include "guikit/skin/skin_elements.h"
#include "effects/tempo/realtime_tempo_factor.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

constexpr unsigned kFrameRes = 4711;

class ProjectWindowTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    ui::dlg::ProgramModule().AddMenu(kFrameRes, {ui::dlg::MenuPopup("&Window", {ui::dlg::MenuCommand(ID_WINDOW_CASCADE, "&Cascade")})});
    app_ = new CWinApp("restorix-view-test");
    frame_ = new CMDIFrameWnd;
    ASSERT_TRUE(frame_->LoadFrame(kFrameRes));
    app_->m_pMainWnd = frame_;
    frame_->MoveWindow(0, 0, 900, 600);
    frame_->ShowWindow(SW_SHOW);
    // Project windows come from the program's template, with the view the
    // start installs.
    SetProjectViewClass(RUNTIME_CLASS(CVel4View));
    tmpl_ = MakeProjectWindowTemplate();
    InstallProjectWindows(tmpl_);
  }
  void TearDown() override {
    // Closing a project closes its window, and its document the project;
    // changes made by the tests are not saved.
    ui::SetDialogAnswerer([](const ui::DialogQuestion& q) -> std::optional<int> {
      return q.text.find("was changed") != std::string::npos ? 2 : 1;
    });
    CloseAllProjekte(0);
    ui::testing::Pump();
    CloseAllProjekte(0);
    ui::testing::Pump();
    EXPECT_TRUE(tmpl_->Documents().empty());
    RemoveProjectWindows();
    SetProjectViewClass(nullptr);
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    for (const std::string& f : files_) projecttest::RemoveWithCompanions(f);
    ProjectTest::TearDown();
  }

  // A WAV written by sox: a sine of `seconds` at 44.1 kHz.
  std::string SoxWave(const char* name, int channels, int bits, double seconds) {
    const std::string path = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-" + name + ".wav";
    const std::string cmd = "sox -n -r 44100 -c " + std::to_string(channels) + " -b " + std::to_string(bits) + " " +
                            path + " synth " + std::to_string(seconds) + " sine 440 vol 0.8 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    files_.push_back(path);
    return path;
  }

  // The view's client pixels as the user would see them (its border cut off).
  // A one-second wave of its own opened in a window split in three panes;
  // null (with the failure noted) when that did not come about.
  ProjektInfo* WaveInThreePanes(const char* name) {
    ProjektInfo* p = OpenFileByType(SoxWave(name, 1, 16, 1.0), 0, 1, nullptr, nullptr, 0);
    if (p == nullptr || GetProjectView(p) == nullptr) {
      ADD_FAILURE() << name << " did not open in a window";
      return nullptr;
    }
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32789, 0);  // three panes
    if (p->pi_Displays != 3) {
      ADD_FAILURE() << name << " is not in three panes";
      return nullptr;
    }
    return p;
  }
  QImage Shot(CVel4View* view) {
    ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(view->m_hWnd);
    ui::testing::Pump();
    const QImage whole = ui::testing::Snapshot(view->m_hWnd);
    RECT window{}, client{};
    ::GetWindowRect(view->m_hWnd, &window);
    ::GetClientRect(view->m_hWnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    return whole.copy(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
  }

  // An arrangement of two tracks shown with its track headers; `words`
  // keeps the window set's option word to put back.
  CVel4View* ShowWithHeaders(ProjektInfo* vip, uint32_t* words) {
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 2;
    *words = ViewOptionWords()[vip->pi_ViewOptionSet];
    ViewOptionWords()[vip->pi_ViewOptionSet] = *words | kViewTrackHeaders;
    return ShowProjectInWindow(vip);
  }

  static int CountColour(const QImage& img, const QRect& area, COLORREF c) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += ui::testing::PixelAt(img, x, y) == c ? 1 : 0;
    }
    return n;
  }

  CWinApp* app_ = nullptr;
  CMDIFrameWnd* frame_ = nullptr;
  CVelMultiDocTemplate* tmpl_ = nullptr;
  std::vector<std::string> shown_;
  std::vector<std::string> files_;
};

// A memory surface to draw a lane into and read back.
struct Surface {
  Surface(int w, int h) {
    screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bmp = ::CreateCompatibleBitmap(screen, w, h);
    old = ::SelectObject(dc, bmp);
  }
  ~Surface() {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
  }
  HDC screen, dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

TEST_F(ProjectWindowTest, AWaveFileOpensIntoItsWindowAndZoomsAndScrolls) {
  WaveProjectMode waveWindows;  // the files open in wave windows of their own
  const std::string path = SoxWave("stereo", 2, 16, 2.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(IsWindow(view->m_hWnd));
  // Opening the same file's project again finds its window.
  EXPECT_EQ(ShowProjectInWindow(p), view);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "wave-window");
  const ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->vm_First, 0);
  EXPECT_EQ(m->vm_Last, p->pi_Length);
  // Both channels' lanes carry the wave colour, the ruler strip its own.
  RECT lanes[2];
  ASSERT_EQ(PaneLanes(p, 0, lanes, 2), 2);
  const COLORREF wave = GetViewColours().sampleForeground;
  for (const RECT& r : lanes) {
    EXPECT_GT(CountColour(shot, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), wave),
              (r.right - r.left) * 10);
  }
  EXPECT_EQ(lanes[0].top, kRulerHeight);
  // Zoom in through the window's command: the cursor at 0 keeps the start.
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdZoomIn, 0);
  EXPECT_EQ(m->vm_First, 0);
  EXPECT_EQ(m->vm_Last, p->pi_Length / 2);
  const QImage zoomed = Shot(view);
  EXPECT_NE(zoomed, shot);
  // Page right reaches the end and stays there.
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdSectionPageRight, 0);
  EXPECT_EQ(m->vm_Last, p->pi_Length);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdSectionPageRight, 0);
  EXPECT_EQ(m->vm_First, p->pi_Length - p->pi_Length / 2);
  EXPECT_EQ(m->vm_Last, p->pi_Length);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdScrollStepLeft, 0);
  EXPECT_EQ(m->vm_Last, p->pi_Length - (p->pi_Length / 2) / 12);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdZoomOut, 0);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdZoomOut, 0);
  EXPECT_EQ(m->vm_First, 0);
  EXPECT_EQ(m->vm_Last, p->pi_Length);
  // Every track follows the master.
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
    EXPECT_EQ(s->si_Views[0].vm_Last, m->vm_Last);
  }
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

// A stereo wave whose left channel is silent: with its channels shown
// together the one lane carries the right channel's peaks over its whole
// height; with the split option each channel has its half, the silent
// left a flat line, the right its sine. The split window is a fixed
// picture (its channel buttons at the bottom left included).
TEST_F(ProjectWindowTest, StereoWavesShowTheirChannelsTogetherOrInHalves) {
  WaveProjectMode waveWindows;  // the files open in wave windows of their own
  const std::string path = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-rightonly.wav";
  const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 " + path + " synth 1.0 sine 440 vol 0.8 remix 0 1 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  files_.push_back(path);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Channels, 2);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  uint32_t& words = ViewOptionWords()[p->pi_ViewOptionSet];
  const uint32_t saved = words;
  const COLORREF wave = GetViewColours().sampleForeground;
  auto count = [&](const QImage& shot, int left, int top, int right, int bottom) {
    return CountColour(shot, QRect(left, top, right - left, bottom - top), wave);
  };
  struct Case {
    const char* what;
    bool split;
  };
  for (const Case c : {Case{"together", false}, Case{"split", true}}) {
    SCOPED_TRACE(c.what);
    words = c.split ? (saved | kViewOptStereoSplit) : (saved & ~kViewOptStereoSplit);
    const QImage shot = Shot(view);
    const RECT pane = view->Layout().panes[0];
    RECT lanes[2];
    ASSERT_EQ(PaneLanes(p, 0, lanes, 2), 2);
    const int width = pane.right - pane.left;
    const int mid = pane.top + (pane.bottom - pane.top) / 2;
    if (!c.split) {
      // One lane for both: the right channel's sine above and below the middle.
      EXPECT_EQ(lanes[0].top, lanes[1].top);
      EXPECT_EQ(lanes[0].bottom, lanes[1].bottom);
      EXPECT_GT(count(shot, pane.left, pane.top, pane.right, mid - 2), width * 10);
      EXPECT_GT(count(shot, pane.left, mid + 2, pane.right, pane.bottom), width * 10);
      continue;
    }
    // Two halves of height / 2 rows, the second right below the first,
    // both above the bottom margin.
    const int half = (pane.bottom - GetViewSkinPart(kSkinPaneBottomMargin).width - pane.top) / 2;
    EXPECT_EQ(lanes[0].top, pane.top);
    EXPECT_EQ(lanes[0].bottom, pane.top + half);
    EXPECT_EQ(lanes[1].top, lanes[0].bottom);
    EXPECT_EQ(lanes[1].bottom, pane.top + 2 * half);
    // The silent left: its zero line and nothing else; the right: its sine.
    EXPECT_LE(count(shot, lanes[0].left, lanes[0].top, lanes[0].right, lanes[0].bottom), width + 2);
    EXPECT_GT(count(shot, lanes[1].left, lanes[1].top, lanes[1].right, lanes[1].bottom), width * 10);
    ui::testing::SaveSnapshot(shot, "wave-window-split");
    uint64_t h = 1469598103934665603ull;
    for (int y = pane.top; y < pane.bottom; ++y) {
      for (int x = pane.left; x < pane.right; ++x) {
        const COLORREF px = ui::testing::PixelAt(shot, x, y);
        for (int b = 0; b < 3; ++b) {
          h ^= (px >> (8 * b)) & 0xFF;
          h *= 1099511628211ull;
        }
      }
    }
    EXPECT_EQ(h, 0x84e837baad1927deull) << std::hex << " 0x" << h;
  }
  words = saved;
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

// The pane commands through the frame: a pane added to one starts on the
// first pane's section with its lanes sized as there; the command of the
// count shown goes back to one pane; leaving three panes with the third
// active makes the first active.
TEST_F(ProjectWindowTest, ThePaneCommandsAddPanesThatStartOnTheFirstPanesView) {
  ProjektInfo* vip = Arrangement("panecmds", 2, 44100, 40000);
  ProjektInfo* source = Wave("panesrc", 20000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 1000, 0, 16000, false), nullptr);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  SampleInfo* second = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  ASSERT_NE(second, nullptr);
  // The second lane of the first pane weighs three times the default.
  second->si_Views[0].vm_LaneState = 3 * kLaneDefaultWeight;
  ViewMapping* master = GetMasterMapping(vip, 0);
  ASSERT_NE(ZoomSection(vip, master, 8000, 5000, -1), nullptr);
  master->vm_ValueTop = 16000.0f;
  master->vm_ValueBottom = -12000.0f;
  master->vm_DisplayFactor = 0.75f;
  ApplyPaneSection(vip, 0, 0, 0);
  struct Step {
    UINT command;
    int activeBefore;
    int panes, active;
    bool copiedFromFirst;  // panes 1.. show pane 0's section and lane sizes
  };
  const Step steps[] = {
      {32788, 0, 2, 0, true},   // one -> two: pane 1 copies pane 0
      {32788, 1, 1, 0, false},  // two again -> one, pane 0 active
      {32789, 0, 3, 0, true},   // one -> three: panes 1 and 2 copy pane 0
      {32788, 2, 2, 0, false},  // three -> two with the third active
      {32787, 1, 1, 0, false},  // one pane
      {32787, 0, 1, 0, false},  // one already: nothing
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.command << " from " << vip->pi_Displays << " panes");
    vip->pi_ActiveDisplay = st.activeBefore;
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, st.command, 0);
    (void)Shot(view);
    EXPECT_EQ(vip->pi_Displays, st.panes);
    EXPECT_EQ(vip->pi_ActiveDisplay, st.active);
    EXPECT_EQ(view->Layout().count, st.panes);
    if (!st.copiedFromFirst) continue;
    for (int pane = 1; pane < st.panes; ++pane) {
      const ViewMapping& m = GetMasterMapping(vip, pane)[0];
      EXPECT_EQ(m.vm_First, master->vm_First) << pane;
      EXPECT_EQ(m.vm_Last, master->vm_Last) << pane;
      // The values and the display factor as well, on every track.
      for (const SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t != nullptr; t = ListNextAs(t)) {
        EXPECT_EQ(t->si_Views[pane].vm_ValueTop, 16000.0f) << pane;
        EXPECT_EQ(t->si_Views[pane].vm_ValueBottom, -12000.0f) << pane;
        EXPECT_EQ(t->si_Views[pane].vm_DisplayFactor, 0.75f) << pane;
      }
      EXPECT_EQ(second->si_Views[pane].vm_LaneState, 3 * kLaneDefaultWeight) << pane;
      // The heavier second lane takes about three quarters of the pane.
      const ViewMapping& a = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[pane];
      const ViewMapping& b = second->si_Views[pane];
      ASSERT_GT(a.vm_Height, 0) << pane;
      EXPECT_NEAR(static_cast<double>(b.vm_Height) / a.vm_Height, 3.0, 0.35) << pane;
    }
  }
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

TEST_F(ProjectWindowTest, TheRangeIsInvertedAndTheCursorIsOneLine) {
  ProjektInfo* p = OpenFileByType(SoxWave("mono8", 1, 8, 0.5), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  const QImage plain = Shot(view);
  const ViewMapping* m = GetMasterMapping(p, 0);
  const RECT pane = view->Layout().panes[0];
  SetRangeBounds(p, p->pi_Length / 4, p->pi_Length / 2);
  const QImage ranged = Shot(view);
  const int x0 = PositionToPixel(m, p->pi_Length / 4), x1 = PositionToPixel(m, p->pi_Length / 2);
  const int y = pane.top + 3;
  for (int x : {x0, (x0 + x1) / 2, x1 - 1}) {
    EXPECT_EQ(ui::testing::PixelAt(ranged, x, y), ui::testing::PixelAt(plain, x, y) ^ 0xFFFFFF) << x;
  }
  EXPECT_EQ(ui::testing::PixelAt(ranged, x1 + 2, y), ui::testing::PixelAt(plain, x1 + 2, y));
  SetRangeBounds(p, p->pi_Length / 4, -1);
  const QImage cursor = Shot(view);
  EXPECT_EQ(ui::testing::PixelAt(cursor, x0, y), ui::testing::PixelAt(plain, x0, y) ^ 0xFFFFFF);
  EXPECT_EQ(ui::testing::PixelAt(cursor, x0 + 1, y), ui::testing::PixelAt(plain, x0 + 1, y));
}

// Each pane of a window split in three has its own ruler glyphs: the paint
// sets the edit glyph in every pane, the play glyph shown goes to every
// pane, and a pane named alone moves only its own.
TEST_F(ProjectWindowTest, EveryPaneOfASplitWindowHasItsOwnCursorGlyphs) {
  ProjektInfo* p = WaveInThreePanes("glyphpanes");
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  const int64_t length = p->pi_Length;
  SetRangeBounds(p, length / 4, length / 2);
  (void)Shot(view);
  ASSERT_EQ(view->Layout().count, 3);
  HDC dc = ::GetDC(view->m_hWnd);
  ASSERT_NE(dc, nullptr);
  auto x = [&](int pane, int64_t position) { return PositionToPixel(GetMasterMapping(p, pane), position); };
  auto top = [&](int pane) { return view->Layout().panes[pane].top - kCursorGlyphHeight; };
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(EditCursorGlyphX(p, pane), x(pane, length / 4));
    EXPECT_EQ(PlayCursorGlyphX(p, pane), -1);
    EXPECT_EQ(::GetPixel(dc, x(pane, length / 4), top(pane)), kEditCursorColour);
  }
  DrawPlayCursors(p, nullptr, -1, 3 * length / 4, kCursorsShowPlay);
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(PlayCursorGlyphX(p, pane), x(pane, 3 * length / 4));
    EXPECT_EQ(::GetPixel(dc, x(pane, 3 * length / 4), top(pane)), kPlayCursorColour);
  }
  for (int named : {2, 0}) {
    SCOPED_TRACE(testing::Message() << "pane " << named << " alone");
    const int64_t position = named == 2 ? length / 8 : 7 * length / 8;
    DrawPlayCursors(p, nullptr, named, position, kCursorsShowPlay);
    EXPECT_EQ(PlayCursorGlyphX(p, named), x(named, position));
    EXPECT_EQ(PlayCursorGlyphX(p, 1), x(1, 3 * length / 4)) << "a pane not named keeps its glyph";
  }
  // Painted over, the glyphs of every pane are forgotten, and the next
  // paint puts each pane's edit glyph on anew.
  ForgetPlayCursors(p);
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(EditCursorGlyphX(p, pane), -1);
    EXPECT_EQ(PlayCursorGlyphX(p, pane), -1);
  }
  (void)Shot(view);
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(EditCursorGlyphX(p, pane), x(pane, length / 4));
    EXPECT_EQ(::GetPixel(dc, x(pane, length / 4), top(pane)), kEditCursorColour);
  }
  ::ReleaseDC(view->m_hWnd, dc);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32787, 0);  // back to one pane
}

// A marker is caught in the ruler of every pane of a split window, at its
// place in that pane's section, and not beyond its reach.
TEST_F(ProjectWindowTest, AMarkerIsCaughtInTheRulerOfEveryPane) {
  ProjektInfo* p = WaveInThreePanes("markerpanes");
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  (void)Shot(view);
  ASSERT_EQ(view->Layout().count, 3);
  MarkerListEntry* marker = AddNamedMarker(p, "Here", p->pi_Length / 2);
  ASSERT_NE(marker, nullptr);
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    const ViewMapping* m = GetMasterMapping(p, pane);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(IsMarkerVisible(m, marker->ml_Position));
    const int x = PositionToPixel(m, marker->ml_Position);
    const int y = view->Layout().panes[pane].top - 5;
    int list = -1;
    EXPECT_EQ(MarkerAt(p, x, y, &list), marker);
    EXPECT_EQ(list, 0);
    EXPECT_EQ(MarkerAt(p, x + 40, y, &list), nullptr) << "beyond its reach";
    EXPECT_EQ(MarkerAt(p, x, view->Layout().panes[pane].top + 5, &list), nullptr) << "in the lanes";
  }
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32787, 0);  // back to one pane
}

// The cursor glyphs on the ruler: after a paint the edit glyph stands at
// the range's start and no play glyph while nothing plays; mode 2 shows
// the play glyph at a position, or at the range's start without one;
// mode 0 with nothing moved draws nothing; a glyph moved away gives the
// ruler back pixel for pixel.
TEST_F(ProjectWindowTest, TheRulerCursorGlyphsMoveAndGiveTheRulerBack) {
  ProjektInfo* p = OpenFileByType(SoxWave("glyphs", 1, 16, 1.0), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  SetRangeBounds(p, p->pi_Length / 4, p->pi_Length / 2);
  (void)Shot(view);
  const ViewMapping* m = GetMasterMapping(p, 0);
  const RECT pane = view->Layout().panes[0];
  const int y = pane.top - kCursorGlyphHeight;
  const int xEdit = PositionToPixel(m, p->pi_Length / 4);
  HDC dc = ::GetDC(view->m_hWnd);
  ASSERT_NE(dc, nullptr);
  // The glyph's top row across its width.
  auto row = [&](int x) {
    std::vector<COLORREF> out;
    for (int dx = -kCursorGlyphWidth; dx <= kCursorGlyphWidth; ++dx) out.push_back(::GetPixel(dc, x + dx, y));
    return out;
  };
  EXPECT_EQ(EditCursorGlyphX(p, 0), xEdit);
  EXPECT_EQ(PlayCursorGlyphX(p, 0), -1);
  EXPECT_EQ(::GetPixel(dc, xEdit, y), kEditCursorColour);
  const int xPlay = PositionToPixel(m, 3 * p->pi_Length / 4);
  const std::vector<COLORREF> bare = row(xPlay);
  struct Step {
    const char* what;
    int64_t position;
    int mode;
    int playX;  // -1: none
  };
  const int xStart = xEdit;
  // The modes by their numbers: callers pass them as numbers too.
  const Step steps[] = {
      {"shown at a position", 3 * p->pi_Length / 4, 2, xPlay},
      {"without one at the range's start", -1, 2, xStart},
      {"mode 0 while nothing plays takes it off", -1, 0, -1},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    DrawPlayCursors(p, nullptr, -1, st.position, st.mode);
    EXPECT_EQ(PlayCursorGlyphX(p, 0), st.playX);
    EXPECT_EQ(EditCursorGlyphX(p, 0), xEdit);
    if (st.playX >= 0) {
      EXPECT_EQ(::GetPixel(dc, st.playX, y), kPlayCursorColour);
    }
    // Where the play glyph stood first, the ruler is as it was.
    if (st.playX != xPlay) {
      EXPECT_EQ(row(xPlay), bare);
    }
  }
  // Nothing moved: mode 0 leaves even a painted-over glyph alone.
  const RECT over{xEdit - 2, y, xEdit + 3, y + 2};
  HBRUSH black = ::CreateSolidBrush(0x000000);
  ::FillRect(dc, &over, black);
  ::DeleteObject(black);
  RefreshPlayCursors(p, nullptr, -1);
  EXPECT_EQ(::GetPixel(dc, xEdit, y), 0x000000u);
  DrawPlayCursors(p, nullptr, -1, -1, 0);
  EXPECT_EQ(::GetPixel(dc, xEdit, y), 0x000000u);
  // Mode 1 draws both again.
  DrawPlayCursors(p, nullptr, -1, -1, 1);
  EXPECT_EQ(::GetPixel(dc, xEdit, y), kEditCursorColour);
  ::ReleaseDC(view->m_hWnd, dc);
  // A glyph shows for a position within the pane's section, both ends
  // included, and for none beyond them.
  ViewMapping* section = GetMasterMapping(p, 0);
  const ViewMapping kept = *section;
  section->vm_First = p->pi_Length / 4;
  section->vm_Last = p->pi_Length / 2;
  struct Case {
    int64_t position;
    bool shown;
  };
  for (const Case& c : {Case{section->vm_First - 1, false}, Case{section->vm_First, true},
                        Case{section->vm_Last, true}, Case{section->vm_Last + 1, false}}) {
    SCOPED_TRACE(c.position);
    SetRangeBounds(p, c.position, -1);
    DrawPlayCursors(p, nullptr, -1, c.position, kCursorsShowPlay);
    const int at = c.shown ? PositionToPixel(section, c.position) : -1;
    EXPECT_EQ(EditCursorGlyphX(p, 0), at);
    EXPECT_EQ(PlayCursorGlyphX(p, 0), at);
  }
  *section = kept;
}

// The inverted marks over a window's lanes, as editing draws them: a
// tick's two strokes; lines at both positions through the lanes of the
// pane's visible tracks, none for a position outside the section; the
// range's ticks at both its ends; every mark drawn twice leaves the window
// as it was.
TEST_F(ProjectWindowTest, PositionMarksDrawnTwiceLeaveTheWindowAsItWas) {
  ProjektInfo* vip = Arrangement("marks", 2, 44100, 40000);
  while (vip->pi_Mode < 3) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  // Tracks 1 and 2 in the window, track 0 scrolled away.
  vip->pi_VisibleStartChannels[0] = 1;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  SampleInfo* tracks[3];
  tracks[0] = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  tracks[1] = ListNextAs(tracks[0]);
  tracks[2] = ListNextAs(tracks[1]);
  EXPECT_FALSE(IsTrackInPane(vip, tracks[0], 0));
  EXPECT_TRUE(IsTrackInPane(vip, tracks[1], 0));
  EXPECT_TRUE(IsTrackInPane(vip, tracks[2], 0));
  EXPECT_FALSE(IsTrackInPane(vip, nullptr, 0));
  HDC dc = ::GetDC(view->m_hWnd);
  ASSERT_NE(dc, nullptr);
  RECT client{};
  ::GetClientRect(view->m_hWnd, &client);
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < client.bottom; ++y) {
      for (int x = 0; x < client.right; ++x) out.push_back(::GetPixel(dc, x, y));
    }
    return out;
  };
  // '#' where a pixel is the inverse of what it was, '.' where unchanged.
  auto column = [&](const std::vector<COLORREF>& was, int x, int from, int to) {
    std::string s;
    for (int y = from; y <= to; ++y) {
      const COLORREF old = was[static_cast<size_t>(y * client.right + x)], now = ::GetPixel(dc, x, y);
      s += now == (old ^ 0xFFFFFF) ? '#' : now == old ? '.' : '?';
    }
    return s;
  };
  const ViewMapping& lane = tracks[1]->si_Views[0];
  const int64_t at = 10000;
  const int x = PositionToPixel(&lane, at);
  const std::vector<COLORREF> before = pixels();
  // The tick above y: 9 rows at x, 5 beside it.
  const int ty = lane.vm_Y0 + 30;
  InvertTick(vip, x, ty);
  EXPECT_EQ(column(before, x, ty - 11, ty), ".#########..");
  EXPECT_EQ(column(before, x - 1, ty - 11, ty), ".#####......");
  InvertTick(vip, x, ty);
  // Lines at one position through both shown lanes; the other lies outside.
  InvertPositionLines(vip, at, lane.vm_Last + 1000);
  for (int t = 1; t < 3; ++t) {
    const ViewMapping& m = tracks[t]->si_Views[0];
    EXPECT_EQ(column(before, x, m.vm_Y0, m.vm_Y0 + m.vm_Height - 1), std::string(static_cast<size_t>(m.vm_Height), '#')) << t;
    EXPECT_EQ(column(before, x + 1, m.vm_Y0, m.vm_Y0 + m.vm_Height - 1), std::string(static_cast<size_t>(m.vm_Height), '.')) << t;
  }
  InvertPositionLines(vip, at, lane.vm_Last + 1000);
  EXPECT_EQ(pixels(), before);
  // Both positions inside: a line at each, from the lane's top row through
  // the row under its last one.
  const int64_t other = 30000;
  ASSERT_LE(other, lane.vm_Last);
  const int x2 = PositionToPixel(&lane, other);
  ASSERT_GT(x2, x + 1);
  InvertPositionLines(vip, at, other);
  for (const int lineX : {x, x2}) {
    SCOPED_TRACE(lineX);
    for (int t = 1; t < 3; ++t) {
      const ViewMapping& m = tracks[t]->si_Views[0];
      EXPECT_EQ(column(before, lineX, m.vm_Y0, m.vm_Y0 + m.vm_Height - 1),
                std::string(static_cast<size_t>(m.vm_Height), '#')) << t;
    }
    const ViewMapping& last = tracks[2]->si_Views[0];
    EXPECT_EQ(column(before, lineX, last.vm_Y0 + last.vm_Height, last.vm_Y0 + last.vm_Height + 1), "#.");
    EXPECT_EQ(column(before, lineX, lane.vm_Y0 - 1, lane.vm_Y0 - 1), ".") << "nothing above the first lane";
  }
  InvertPositionLines(vip, at, other);
  EXPECT_EQ(pixels(), before);
  // The range's ticks: one at each end, two rows above the first shown lane.
  InvertRangeTicks(vip, at, other);
  const int tickY = lane.vm_Y0 - 2;
  for (const int tickX : {x, x2}) {
    SCOPED_TRACE(tickX);
    EXPECT_EQ(column(before, tickX, tickY - 11, tickY), ".#########..");
    EXPECT_EQ(column(before, tickX - 1, tickY - 11, tickY), ".#####......");
  }
  InvertRangeTicks(vip, at, other);
  EXPECT_EQ(pixels(), before);
  ::ReleaseDC(view->m_hWnd, dc);
}

// In a window of two panes the position lines cross the lanes of each
// pane, at the position's place in that pane's own section.
TEST_F(ProjectWindowTest, PositionLinesCrossTheLanesOfEveryPane) {
  ProjektInfo* vip = Arrangement("markpanes", 2, 44100, 40000);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32788, 0);  // two panes
  ASSERT_EQ(vip->pi_Displays, 2);
  ViewMapping* second = GetMasterMapping(vip, 1);
  second->vm_First = 5000;
  second->vm_Last = 25000;
  ApplyPaneSection(vip, 1, 0, 0);
  (void)Shot(view);
  HDC dc = ::GetDC(view->m_hWnd);
  ASSERT_NE(dc, nullptr);
  const int64_t at = 10000;
  for (int pane = 0; pane < 2; ++pane) {
    SCOPED_TRACE(pane);
    const ViewMapping& m = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[pane];
    ASSERT_GT(m.vm_Height, 2);
    const int x = PositionToPixel(&m, at), y = m.vm_Y0 + m.vm_Height / 2;
    const COLORREF was = ::GetPixel(dc, x, y);
    InvertPositionLines(vip, at, -1);
    EXPECT_EQ(::GetPixel(dc, x, y), was ^ 0xFFFFFF);
    InvertPositionLines(vip, at, -1);
    EXPECT_EQ(::GetPixel(dc, x, y), was);
  }
  ::ReleaseDC(view->m_hWnd, dc);
}

// An arrangement's range through the real window: inverted only in the
// lanes of the tracks it spans, a cursor as one line down every lane.
TEST_F(ProjectWindowTest, AnArrangementsRangeShowsInTheLanesOfItsTracks) {
  ProjektInfo* vip = Arrangement("rangelanes", 2, 44100, 40000);
  while (vip->pi_Mode < 3) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  SetRangeBounds(vip, 0, -1);
  vip->pi_RangeInfo.ri_Left = vip->pi_RangeInfo.ri_Right = -1;
  const QImage plain = Shot(view);
  SampleInfo* tracks[3];
  tracks[0] = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  tracks[1] = ListNextAs(tracks[0]);
  tracks[2] = ListNextAs(tracks[1]);
  struct Case {
    const char* what;
    int64_t left, right;
    int first, last;         // the tracks spanned
    bool inverted[3];        // the middle of each lane at x(left) + 2
  };
  const Case cases[] = {
      {"the middle track", 10000, 20000, 1, 1, {false, true, false}},
      {"the lower two", 10000, 20000, 1, 2, {false, true, true}},
      {"every track", 10000, 20000, 0, 2, {true, true, true}},
      {"a span of none", 10000, 20000, -1, -1, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RangeInfo& r = vip->pi_RangeInfo;
    r.ri_Left = c.left;
    r.ri_Right = c.right;
    r.ri_StartChannel = c.first;
    r.ri_EndChannel = c.last;
    const QImage shot = Shot(view);
    for (int t = 0; t < 3; ++t) {
      const ViewMapping& m = tracks[t]->si_Views[0];
      const int x = PositionToPixel(&m, c.left) + 2, y = m.vm_Y0 + m.vm_Height / 2;
      const COLORREF was = ui::testing::PixelAt(plain, x, y);
      EXPECT_EQ(ui::testing::PixelAt(shot, x, y), c.inverted[t] ? (was ^ 0xFFFFFF) : was) << t;
    }
  }
  // A cursor: one line in every lane, whatever the span.
  vip->pi_RangeInfo.ri_Right = vip->pi_RangeInfo.ri_Left;
  const QImage cursor = Shot(view);
  for (int t = 0; t < 3; ++t) {
    const ViewMapping& m = tracks[t]->si_Views[0];
    const int x = PositionToPixel(&m, vip->pi_RangeInfo.ri_Left), y = m.vm_Y0 + m.vm_Height / 2;
    EXPECT_EQ(ui::testing::PixelAt(cursor, x, y), ui::testing::PixelAt(plain, x, y) ^ 0xFFFFFF) << t;
    EXPECT_EQ(ui::testing::PixelAt(cursor, x + 1, y), ui::testing::PixelAt(plain, x + 1, y)) << t;
  }
}

// In a window of two panes the range shows in each pane at its place in
// that pane's own section: the wave's over the lane, the arrangement's in
// the lanes of its tracks.
TEST_F(ProjectWindowTest, TheRangeShowsInEveryPane) {
  ProjektInfo* wave = OpenFileByType(SoxWave("panesrange", 1, 8, 0.5), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* vip = Arrangement("panesrangevip", 2, 44100, 40000);
  for (ProjektInfo* p : {wave, vip}) {
    SCOPED_TRACE(p == vip ? "arrangement" : "wave");
    CVel4View* view = p == vip ? ShowProjectInWindow(p) : GetProjectView(p);
    ASSERT_NE(view, nullptr);
    ActivateProjektWindow(p, 0);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32788, 0);  // two panes
    ASSERT_EQ(p->pi_Displays, 2);
    ViewMapping* second = GetMasterMapping(p, 1);
    second->vm_First = p->pi_Length / 8;
    second->vm_Last = p->pi_Length * 7 / 8;
    ApplyPaneSection(p, 1, 0, 0);
    p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = -1;
    const QImage plain = Shot(view);
    p->pi_RangeInfo.ri_Left = p->pi_Length / 4;
    p->pi_RangeInfo.ri_Right = p->pi_Length / 2;
    p->pi_RangeInfo.ri_StartChannel = 0;
    p->pi_RangeInfo.ri_EndChannel = p->pi_Mode - 1;
    const QImage ranged = Shot(view);
    for (int pane = 0; pane < 2; ++pane) {
      const ViewMapping& m = p == vip ? ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Views[pane] : *GetMasterMapping(p, pane);
      const RECT area = view->Layout().panes[pane];
      const int y = p == vip ? m.vm_Y0 + m.vm_Height / 2 : area.top + 3;
      const int x0 = PositionToPixel(&m, p->pi_Length / 4), x1 = PositionToPixel(&m, p->pi_Length / 2);
      ASSERT_GT(x1, x0 + 4) << pane;
      for (int x : {x0 + 1, (x0 + x1) / 2, x1 - 1}) {
        EXPECT_EQ(ui::testing::PixelAt(ranged, x, y), ui::testing::PixelAt(plain, x, y) ^ 0xFFFFFF)
            << "pane " << pane << " x " << x;
      }
      EXPECT_EQ(ui::testing::PixelAt(ranged, x1 + 2, y), ui::testing::PixelAt(plain, x1 + 2, y)) << "pane " << pane;
    }
  }
}

// One track repainted alone: its lanes come back exactly as the full
// paint drew them, range included, and the other lanes stay as they are.
TEST_F(ProjectWindowTest, ATrackRedrawnAloneLooksAsTheWholePaintDrewIt) {
  ProjektInfo* vip = Arrangement("redrawone", 2, 44100, 40000);
  ProjektInfo* source = Wave("redrawsrc", 20000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 1000, 0, 16000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, source, 1, 6000, 0, 16000, false), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  ProjektInfo* wave = OpenFileByType(SoxWave("redrawwave", 2, 16, 0.5), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(wave, nullptr);
  struct Case {
    const char* what;
    ProjektInfo* project;
    int track;       // the one redrawn
    int untouched;   // a track whose lane stays painted over (-1 none)
  };
  for (const Case c : {Case{"arrangement", vip, 1, 0}, Case{"wave", wave, 0, -1}}) {
    SCOPED_TRACE(c.what);
    CVel4View* view = ShowProjectInWindow(c.project);
    ASSERT_NE(view, nullptr);
    RangeInfo& r = c.project->pi_RangeInfo;
    r.ri_Left = c.project->pi_Length / 4;
    r.ri_Right = c.project->pi_Length / 2;
    r.ri_StartChannel = 0;
    r.ri_EndChannel = 1;
    (void)Shot(view);
    HDC dc = ::GetDC(view->m_hWnd);
    ASSERT_NE(dc, nullptr);
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&c.project->pi_Samples); t; t = ListNextAs(t)) tracks.push_back(t);
    auto lanePixels = [&](int t) {
      const ViewMapping& m = tracks[static_cast<size_t>(t)]->si_Views[0];
      std::vector<COLORREF> out;
      for (int y = m.vm_Y0; y < m.vm_Y0 + m.vm_Height; ++y) {
        for (int x = m.vm_X0; x < m.vm_X0 + m.vm_Width; ++x) out.push_back(::GetPixel(dc, x, y));
      }
      return out;
    };
    const std::vector<COLORREF> painted = lanePixels(c.track);
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    HBRUSH black = ::CreateSolidBrush(0x000000);
    ::FillRect(dc, &client, black);
    ::DeleteObject(black);
    const std::vector<COLORREF> blank = lanePixels(c.track);
    ASSERT_NE(blank, painted);
    RedrawTrack(c.project, tracks[static_cast<size_t>(c.track)]);
    EXPECT_EQ(lanePixels(c.track), painted);
    if (c.untouched >= 0) {
      const std::vector<COLORREF> other = lanePixels(c.untouched);
      EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](COLORREF px) { return px == 0; }));
    }
    ::ReleaseDC(view->m_hWnd, dc);
  }
}

// The play line drawn over a lane goes back on it when the lane is painted
// again while its project plays, by each of the ways a lane is painted
// alone; with nothing playing the lane is painted without one.
TEST_F(ProjectWindowTest, ALanePaintedAgainWhileItsProjectPlaysKeepsThePlayLine) {
  InstallPlayCursorDrawing();
  ProjektInfo* vip = Arrangement("playline", 2, 44100, 40000);
  ProjektInfo* source = Wave("playline-src", 20000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 1000, 0, 16000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, source, 1, 6000, 0, 16000, false), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  SampleInfo* track = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  ASSERT_NE(track, nullptr);
  ViewMapping& lane = track->si_Views[0];
  ASSERT_GT(lane.vm_Height, 0);
  constexpr int64_t kPlayAt = 12000;  // inside the second track's object
  const int x = PositionToPixel(&lane, kPlayAt);
  HDC dc = ::GetDC(view->m_hWnd);
  ASSERT_NE(dc, nullptr);
  auto column = [&] {
    std::vector<COLORREF> out;
    for (int y = lane.vm_Y0; y < lane.vm_Y0 + lane.vm_Height; ++y) out.push_back(::GetPixel(dc, x, y));
    return out;
  };
  const std::vector<COLORREF> painted = column();
  std::vector<COLORREF> withLine = painted;
  for (COLORREF& px : withLine) px ^= 0xFFFFFF;
  ASSERT_NE(withLine, painted);
  struct Case {
    const char* what;
    bool playing;
    std::function<void()> paint;
  };
  const auto alone = [&] { RedrawTrack(vip, track); };
  const auto stretch = [&] { EXPECT_TRUE(RedrawObjectsInRange(vip, track, &lane, 0, 40000)); };
  const auto changed = [&] {
    lane.vm_DrawnFirst = lane.vm_First - 1;  // as a move of the section leaves it
    EXPECT_TRUE(RedrawChangedTrackPanes(vip, false));
  };
  const Case cases[] = {
      {"the track alone, playing", true, alone},
      {"the track alone, stopped", false, alone},
      {"its objects over a stretch, playing", true, stretch},
      {"its objects over a stretch, stopped", false, stretch},
      {"a pane whose section changed, playing", true, changed},
      {"a pane whose section changed, stopped", false, changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vip->pi_RangeInfo = RangeInfo{0, 0, 0, 0, -1, -1};
    if (c.playing) {
      ASSERT_EQ(PreLoadPlay(vip, 1.0, 1), 1);
      ASSERT_EQ(StartPreLoadedPlay(vip, 0), 1);
      AudioOutUnit* unit = GetPlayUnitOfProject(vip);
      ASSERT_NE(unit, nullptr);
      unit->playPosition.store(kPlayAt);
      DrawPlayCursor(unit, 1);
      ASSERT_EQ(CursorDrawnPanes(track) & 1u, 1u);
      ASSERT_EQ(column(), withLine);
    }
    // The lane painted over, as another window's move leaves it.
    const RECT r{lane.vm_X0, lane.vm_Y0, lane.vm_X0 + lane.vm_Width, lane.vm_Y0 + lane.vm_Height};
    HBRUSH black = ::CreateSolidBrush(0x000000);
    ::FillRect(dc, &r, black);
    ::DeleteObject(black);
    c.paint();
    EXPECT_EQ(column(), c.playing ? withLine : painted);
    if (c.playing) StopPlayback(0x3);
    EXPECT_EQ(column(), painted) << "the stop takes the line away";
  }
  ::ReleaseDC(view->m_hWnd, dc);
}

// The background erase and a size change each lay the window out anew
// before anything is painted: a pane added since the last pass is placed
// at once.
TEST_F(ProjectWindowTest, TheEraseAndASizeChangeLayTheWindowOutBeforeThePaint) {
  ProjektInfo* vip = Arrangement("erase-layout", 2, 44100, 40000);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  RECT client{};
  ::GetClientRect(view->m_hWnd, &client);
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  HDC dc = ::GetDC(view->m_hWnd);
  const Case cases[] = {
      {"the erase", WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0},
      {"a size change", WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vip->pi_Displays = 1;
    ::SendMessage(view->m_hWnd, c.message, c.wParam, c.lParam);
    ASSERT_EQ(view->Layout().count, 1);
    vip->pi_Displays = 2;
    ::SendMessage(view->m_hWnd, c.message, c.wParam, c.lParam);
    EXPECT_EQ(view->Layout().count, 2);
  }
  ::ReleaseDC(view->m_hWnd, dc);
  vip->pi_Displays = 1;
}

// An object's waveform takes red or blue by its place in the track (the
// first and third blue), or its group's colour from the table, while a window's
// options ask for them; an object of no group keeps the plain colour.
TEST_F(ProjectWindowTest, ObjectWaveformsTakeTheColoursTheWindowsOptionsAskFor) {
  ProjektInfo* source = Wave("wavecolour-src", 20000);
  ProjektInfo* vip = Arrangement("wavecolour", 1, 44100, 40000);
  PlayListEntry* first = edittest::PlaceObject(vip, source, 0, 1000, 0, 10000, false);
  PlayListEntry* second = edittest::PlaceObject(vip, source, 0, 13000, 0, 10000, false);
  PlayListEntry* third = edittest::PlaceObject(vip, source, 0, 25000, 0, 10000, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  third->ple_Group = 3;
  first->ple_Group = 3;
  second->ple_Group = 0;
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
  const COLORREF group3 = GetObjectColourTableEntry(3), group0 = GetObjectColourTableEntry(0);
  struct Case {
    const char* what;
    uint32_t option;
    COLORREF firstHas, secondHas, thirdHas;  // -1: the object's own shade
    std::vector<COLORREF> secondHasNot;
  };
  const Case cases[] = {
      {"red and blue", kViewOptRedBlueObjects, blue, red, blue, {blue}},
      {"group colours", kViewOptGroupColours, group3, static_cast<COLORREF>(-1), group3, {group0, group3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewOptionWords()[vip->pi_ViewOptionSet] =
        (words & ~(kViewOptRedBlueObjects | kViewOptGroupColours)) | kViewOptObjectWaves | c.option;
    const QImage shot = Shot(view);
    const ViewMapping* m = &ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
    const auto inside = [&](const PlayListEntry* o) {
      const int x0 = PositionToPixel(m, o->ple_StartZeit) + 4, x1 = PositionToPixel(m, o->ple_EndZeit) - 4;
      return QRect(x0, m->vm_Y0, x1 - x0, m->vm_Height);
    };
    EXPECT_GT(CountColour(shot, inside(first), c.firstHas), 0);
    if (c.secondHas != static_cast<COLORREF>(-1)) {
      EXPECT_GT(CountColour(shot, inside(second), c.secondHas), 0);
    }
    EXPECT_GT(CountColour(shot, inside(third), c.thirdHas), 0);
    for (const COLORREF no : c.secondHasNot) EXPECT_EQ(CountColour(shot, inside(second), no), 0) << std::hex << no;
  }
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

// With group colours every group draws its waveform in its own entry of
// the sixteen-colour table, the group number taken modulo 16 (group 16
// takes the first entry).
TEST_F(ProjectWindowTest, EachGroupDrawsInItsEntryOfTheColourTable) {
  const COLORREF table[16] = {RGB(64, 0, 64),     RGB(128, 255, 0), RGB(128, 0, 128), RGB(0, 0, 255),
                              RGB(255, 200, 0),   RGB(64, 128, 128), RGB(255, 0, 0),   RGB(128, 0, 64),
                              RGB(255, 255, 0),   RGB(0, 128, 64),  RGB(255, 0, 255), RGB(128, 255, 255),
                              RGB(255, 0, 128),   RGB(128, 128, 64), RGB(255, 128, 64), RGB(255, 255, 255)};
  ProjektInfo* source = Wave("groupcolour-src", 4000);
  ProjektInfo* vip = Arrangement("groupcolour", 1, 44100, 16 * 5000);
  std::vector<PlayListEntry*> objects;
  for (int g = 1; g <= 16; ++g) {
    PlayListEntry* o = edittest::PlaceObject(vip, source, 0, (g - 1) * 5000, 0, 4000, false);
    ASSERT_NE(o, nullptr);
    o->ple_Group = g;
    objects.push_back(o);
  }
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  ViewOptionWords()[vip->pi_ViewOptionSet] =
      (words & ~kViewOptRedBlueObjects) | kViewOptObjectWaves | kViewOptGroupColours;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  const ViewMapping* m = &ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
  for (int g = 1; g <= 16; ++g) {
    SCOPED_TRACE(g);
    const PlayListEntry* o = objects[static_cast<size_t>(g - 1)];
    const int x0 = PositionToPixel(m, o->ple_StartZeit) + 2, x1 = PositionToPixel(m, o->ple_EndZeit) - 2;
    ASSERT_GT(x1, x0);
    const QRect inside(x0, m->vm_Y0, x1 - x0, m->vm_Height);
    EXPECT_GT(CountColour(shot, inside, table[g % 16]), 0) << std::hex << table[g % 16];
    EXPECT_EQ(GetObjectColourTableEntry(g - 16), table[g % 16]) << "a negative number wraps too";
  }
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

// A track's curve switches act on the linked track of a stereo pair too,
// from either of the two; an unlinked neighbour keeps its own state.
TEST_F(ProjectWindowTest, TheCurveSwitchesOfATrackReachItsLinkedTrack) {
  ProjektInfo* vip = Arrangement("curveswitch", 3, 44100, 40000);
  SampleInfo* left = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* right = ListNextAs(left);
  SampleInfo* alone = ListNextAs(right);
  left->si_Flags |= kSiLeftTrack;
  right->si_Flags |= kSiRightTrack;
  ASSERT_EQ(GetLinkedTrack(left), right);
  struct Case {
    const char* what;
    uint32_t bit;
    std::function<int(int)> toggle;  // by track index
  };
  const Case cases[] = {
      {"volume curve", kTrackVolumeEnvelopeShown, [&](int i) { return SetTrackEnvelopeVisible(vip, i, -1, 0); }},
      {"pan curve", kTrackPanEnvelopeShown, [&](int i) { return TogglePanEnvelope(vip, i); }},
  };
  for (const Case& c : cases) {
    for (const int from : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.what << " from track " << from);
      for (SampleInfo* t : {left, right, alone}) t->si_MixFlags &= ~c.bit;
      EXPECT_EQ(c.toggle(from), 1);
      EXPECT_NE(left->si_MixFlags & c.bit, 0u);
      EXPECT_NE(right->si_MixFlags & c.bit, 0u);
      EXPECT_EQ(alone->si_MixFlags & c.bit, 0u);
      EXPECT_EQ(c.toggle(from), 0);
      EXPECT_EQ(left->si_MixFlags & c.bit, 0u);
      EXPECT_EQ(right->si_MixFlags & c.bit, 0u);
    }
  }
  left->si_Flags &= ~kSiLeftTrack;
  right->si_Flags &= ~kSiRightTrack;
}

// Showing a track's volume curve where the window draws curves inverted
// repaints only the track area; without that option, and whenever the
// curve goes, the whole window is repainted so nothing is left behind.
TEST_F(ProjectWindowTest, TheVolumeCurveSwitchRepaintsByTheInvertedOption) {
  ProjektInfo* vip = Arrangement("curverepaint", 2, 44100, 40000);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  std::vector<int> flags;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int f) {
    if (p == vip) flags.push_back(f);
  };
  const struct Case {
    const char* what;
    bool inverted, shownBefore;
    int state;
    int result;
    std::vector<int> flags;
  } cases[] = {
      {"shown, inverted", true, false, 1, 1, {3}},
      {"shown, not inverted", false, false, 1, 1, {1}},
      {"toggled on, inverted", true, false, -1, 1, {3}},
      {"toggled on, not inverted", false, false, -1, 1, {1}},
      {"hidden, inverted", true, true, 0, 0, {1}},
      {"toggled off, inverted", true, true, -1, 0, {1}},
      {"hidden, not inverted", false, true, 0, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewOptionWords()[vip->pi_ViewOptionSet] = c.inverted ? words | kViewEnvelopesInverted : words & ~kViewEnvelopesInverted;
    if (c.shownBefore) track->si_MixFlags |= kTrackVolumeEnvelopeShown;
    else track->si_MixFlags &= ~kTrackVolumeEnvelopeShown;
    flags.clear();
    EXPECT_EQ(SetTrackEnvelopeVisible(vip, 0, c.state, 0), c.result);
    EXPECT_EQ(flags, c.flags);
  }
  GetShellHooks().refreshWindow = nullptr;
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

TEST_F(ProjectWindowTest, RefreshInvalidatesByItsFlags) {
  ProjektInfo* p = OpenFileByType(SoxWave("refresh", 1, 16, 0.2), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  auto pending = [&] {
    RECT r{};
    return ::GetUpdateRect(view->m_hWnd, &r, FALSE) != FALSE;
  };
  (void)Shot(view);
  ASSERT_FALSE(pending());
  EXPECT_EQ(RefreshProjectWindow(p, 5), 1);
  EXPECT_FALSE(pending()) << "a wave project has no header column";
  EXPECT_EQ(RefreshProjectWindow(p, 3), 1);
  EXPECT_TRUE(pending());
  // What each request leaves to be painted: for a wave project flags 3
  // the whole window, for an arrangement with headers the track area
  // right of the header column (3) or that column alone (5).
  ProjektInfo* vip = Arrangement("refresh-arr", 2, 44100, 40000);
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewTrackHeaders;
  CVel4View* arrangementView = ShowProjectInWindow(vip);
  ASSERT_NE(arrangementView, nullptr);
  enum class Area { kNone, kWhole, kTracks, kHeaders };
  struct Case {
    const char* what;
    ProjektInfo* project;
    int flags;
    Area area;
  };
  for (const Case& c : {Case{"wave, 5", p, 5, Area::kNone}, Case{"wave, 3", p, 3, Area::kWhole},
                        Case{"wave, 1", p, 1, Area::kWhole}, Case{"arrangement, 3", vip, 3, Area::kTracks},
                        Case{"arrangement, 5", vip, 5, Area::kHeaders}, Case{"arrangement, 1", vip, 1, Area::kWhole}}) {
    SCOPED_TRACE(c.what);
    CVel4View* v = GetProjectView(c.project);
    (void)Shot(v);
    ASSERT_EQ(RefreshProjectWindow(c.project, c.flags), 1);
    RECT client{}, dirty{};
    ::GetClientRect(v->m_hWnd, &client);
    const bool any = ::GetUpdateRect(v->m_hWnd, &dirty, FALSE) != FALSE;
    const LONG paneLeft = v->Layout().panes[0].left, paneTop = v->Layout().panes[0].top;
    switch (c.area) {
      case Area::kNone: EXPECT_FALSE(any); break;
      case Area::kWhole: EXPECT_TRUE(any && ::EqualRect(&dirty, &client)); break;
      case Area::kTracks:
        EXPECT_TRUE(any && dirty.left == paneLeft && dirty.top == paneTop && dirty.right == client.right &&
                    dirty.bottom == client.bottom);
        break;
      case Area::kHeaders:
        EXPECT_TRUE(any && dirty.left == 0 && dirty.top == 0 && dirty.right == paneLeft && dirty.bottom == client.bottom);
        break;
    }
  }
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
  // A project that is not open is never painted.
  ProjektInfo closed{};
  EXPECT_EQ(RefreshProjectWindow(&closed, 0), 0);
}

TEST_F(ProjectWindowTest, FocusingAWindowStopsAnotherProjectsPlaybackOnly) {
  // Without a sound device nothing plays: the window's focus must leave
  // the transport and the active project consistent.
  ProjektInfo* a = OpenFileByType(SoxWave("a", 1, 16, 0.2), 0, 1, nullptr, nullptr, 0);
  ProjektInfo* b = OpenFileByType(SoxWave("b", 1, 16, 0.2), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ::SetFocus(GetProjectView(a)->m_hWnd);
  ui::testing::Pump();
  EXPECT_EQ(GetActiveProject(), a);
  ::SetFocus(GetProjectView(b)->m_hWnd);
  ui::testing::Pump();
  EXPECT_EQ(GetActiveProject(), b);
  // While one project plays, focusing another's window stops it; focusing
  // the playing project's own window leaves it playing.
  struct Case {
    const char* what;
    ProjektInfo* focused;
    bool stillPlaying;
  };
  for (const Case& c : {Case{"another project's window", b, false}, Case{"the playing project's window", a, true}}) {
    SCOPED_TRACE(c.what);
    ::SetFocus(GetProjectView(c.focused == a ? b : a)->m_hWnd);
    ui::testing::Pump();
    SetPlaybackProject(a);
    SetPlayingFlag(1);
    ASSERT_TRUE(IsPlaybackRunning());
    ::SetFocus(GetProjectView(c.focused)->m_hWnd);
    ui::testing::Pump();
    EXPECT_EQ(GetActiveProject(), c.focused);
    EXPECT_EQ(IsPlaybackRunning(), c.stillPlaying);
    SetPlayingFlag(0);
    SetPlaybackProject(nullptr);
  }
}

TEST_F(ProjectWindowTest, AnArrangementShowsItsTracksAndObjects) {
  ProjektInfo* wave = Wave("src", 20000);
  projecttest::FillMonoWave(wave, 20000, [](int64_t i) { return (i / 50) % 2 ? 12000 : -12000; });
  // restorix's arrangements hold two tracks.
  ProjektInfo* vip = Arrangement("arr", 2, 44100, 20000);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 1000, 0, 8000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 1, 9000, 0, 8000, true), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "arrangement-window");
  RECT lanes[2];
  ASSERT_EQ(PaneLanes(vip, 0, lanes, 2), 2);
  // The last lane ends at the pane's bottom margin.
  EXPECT_EQ(lanes[1].bottom, view->Layout().panes[0].bottom - GetViewSkinPart(kSkinPaneBottomMargin).width);
  const ViewMapping* m = &ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
  const int x = PositionToPixel(m, 5000);
  EXPECT_GT(CountColour(shot, QRect(x - 20, lanes[0].top, 40, lanes[0].bottom - lanes[0].top),
                        GetViewColours().sampleForeground), 0);
  // The selected object's waveform is drawn in the selection colour.
  const int x2 = PositionToPixel(m, 13000);
  EXPECT_GT(CountColour(shot, QRect(x2 - 20, lanes[1].top, 40, lanes[1].bottom - lanes[1].top),
                        GetViewColours().selectedObjectWave), 0);
  // Beside the objects a lane shows none of the wave colours.
  const int x3 = PositionToPixel(m, 18500);
  EXPECT_EQ(CountColour(shot, QRect(x3, lanes[0].top, 10, lanes[0].bottom - lanes[0].top),
                        GetViewColours().sampleForeground), 0);
  // The whole-object zoom: objects 1000..17000 of 20000 with a 1/16 margin.
  ShowWholeProject(vip, true, false);
  EXPECT_EQ(m->vm_First, 0);
  EXPECT_EQ(m->vm_Last, 18000);
}

// With the original-time label asked for, an object whose source is a
// take of a longer recording names where its start stood in it, on the
// label line at the lane's bottom; without a time there is no label.
TEST_F(ProjectWindowTest, ObjectsLabelTheirStartsTimeInTheOriginalRecording) {
  struct Case {
    const char* name;
    bool take;              // the source holds a take range
    int64_t originalTime;   // the take's time in the recording
    bool labelled;
  };
  const Case cases[] = {
      {"a take ten seconds in", true, 441000, true},
      {"no take", false, 0, false},
      {"a take without a time", true, -1, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("otl-src" + tag).c_str(), 20000);
    ASSERT_NE(wave, nullptr);
    if (c.take) {
      MarkerRequest r;
      r.start = 0;
      r.end = 20000;
      r.name = "Take";
      r.mode = kMarkerRequestNew;
      MarkerListEntry* e = NewRangeEntry(wave, r);
      ASSERT_NE(e, nullptr);
      e->ml_Flags |= kRangeFlagOriginalTime;
      e->ml_OriginalTime = c.originalTime;
    }
    ProjektInfo* vip = Arrangement(("otl-arr" + tag).c_str(), 1, 44100, 20000);
    ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false), nullptr);
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 1;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    uint32_t& words2 = ViewOptionWords2()[vip->pi_ViewOptionSet];
    const uint32_t saved = words2;
    words2 = saved & ~kViewOpt2OriginalTimeLabel;
    const QImage without = Shot(view);
    words2 = saved | kViewOpt2OriginalTimeLabel;
    const QImage with = Shot(view);
    words2 = saved;
    if (n == 1) ui::testing::SaveSnapshot(with, "original-time-label");
    const ViewMapping& lane = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
    // The label line: the lowest 16 rows of the lane along the object.
    const int left = PositionToPixel(&lane, 1000), right = PositionToPixel(&lane, 17000);
    const QRect line(left, lane.vm_Y0 + lane.vm_Height - 16, right - left, 16);
    EXPECT_EQ(with.copy(line) != without.copy(line), c.labelled);
    // Nothing but the label line changes.
    const QRect above(left, lane.vm_Y0, right - left, lane.vm_Height - 16);
    EXPECT_EQ(with.copy(above), without.copy(above));
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// A locked object is marked by an inverted line from its start at the
// lane's top to its visible end at the lane's bottom: halfway down it
// crosses the middle between the two, and an object cut off by the next
// one ends its line where the next begins.
TEST_F(ProjectWindowTest, ALockedObjectShowsADiagonalToItsVisibleEnd) {
  struct Case {
    const char* name;
    bool next;               // an object on the track from 12000 on
    int64_t visibleEnd;      // by hand
  };
  const Case cases[] = {
      {"alone", false, 17000},
      {"cut off by the next object", true, 12000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("diag-src" + tag).c_str(), 40000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* vip = Arrangement(("diag-arr" + tag).c_str(), 1, 44100, 40000);
    PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false);
    ASSERT_NE(o, nullptr);
    if (c.next) {
      ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 12000, 20000, 36000, false), nullptr);
    }
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 1;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    const QImage plain = Shot(view);
    EXPECT_EQ(o->ple_Flags & kObjectDiagonalDrawn, 0u);
    o->ple_Flags |= kObjectDiagonalWanted;
    const QImage marked = Shot(view);
    EXPECT_NE(o->ple_Flags & kObjectDiagonalDrawn, 0u);
    if (n == 2) ui::testing::SaveSnapshot(marked, "locked-object-diagonal");
    const ViewMapping& lane = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
    const int xs = PositionToPixel(&lane, 1000), xe = PositionToPixel(&lane, c.visibleEnd);
    // The changed pixels of the row halfway down: the line's, inverted.
    const int y = lane.vm_Y0 + lane.vm_Height / 2;
    std::vector<int> changed;
    for (int x = lane.vm_X0; x < lane.vm_X0 + lane.vm_Width; ++x) {
      const COLORREF a = ui::testing::PixelAt(plain, x, y), b = ui::testing::PixelAt(marked, x, y);
      if (a != b) {
        changed.push_back(x);
        EXPECT_EQ(b, a ^ 0xFFFFFF) << x;
      }
    }
    ASSERT_FALSE(changed.empty());
    EXPECT_NEAR(changed.front(), (xs + xe) / 2, 2);
    EXPECT_LE(changed.back() - changed.front(), 2);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// An object's frame in the window, each mark worked out from the lane's
// mapping: the 2-px crossfade edge of a start crossfaded from the object
// before (only with the edge option), the red end of an object being
// recorded, the display factor's full-scale line, the dotted
// synchronisation point (left out while the view moves when the settings
// ask), and the wide frame in the skin's colour of a flagged object.
TEST_F(ProjectWindowTest, ObjectFramesShowCrossfadesRecordingsAndTheirMarks) {
  constexpr COLORREF kSkinGreen = RGB(0, 160, 0);
  enum Check { kCrossfadeEdge, kRecordEdge, kFactorLine, kSyncPoint, kWideFrame };
  struct Case {
    const char* name;
    Check check;
    bool on;  // the mark is asked for
  };
  const Case cases[] = {
      {"crossfade edge with the option", kCrossfadeEdge, true},
      {"crossfade edge without it", kCrossfadeEdge, false},
      {"recorded object", kRecordEdge, true},
      {"object not recorded", kRecordEdge, false},
      {"display factor 0.75", kFactorLine, true},
      {"display factor 1", kFactorLine, false},
      {"sync point", kSyncPoint, true},
      {"sync point while the view moves, quiet", kSyncPoint, false},
      {"flagged frame with a skin colour", kWideFrame, true},
      {"flagged frame without one", kWideFrame, false},
  };
  const uint32_t words = ViewOptionWords()[0];
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("frame-src" + tag).c_str(), 40000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* vip = Arrangement(("frame-arr" + tag).c_str(), 1, 44100, 40000);
    PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false);
    ASSERT_NE(o, nullptr);
    PlayListEntry* later = nullptr;
    switch (c.check) {
      case kCrossfadeEdge:
        // Placed where the track is free, then moved under the first one's end.
        later = edittest::PlaceObject(vip, wave, 0, 17000, 0, 18000, false);
        ASSERT_NE(later, nullptr);
        later->ple_StartZeit = 12000;
        later->ple_EndZeit = 30000;
        later->ple_Flags |= kObjectAutoCrossfade;
        ViewOptionWords()[vip->pi_ViewOptionSet] = c.on ? words | kViewOptCrossfadeEdges : words & ~kViewOptCrossfadeEdges;
        break;
      case kRecordEdge:
        if (c.on) o->ple_State |= kObjectRecording;
        break;
      case kSyncPoint:
        o->ple_Hotspot = 4000;
        if (!c.on) {
          SetSettingsFlags(1, 0x1);
          SetViewChangeRunning(true);
        }
        break;
      case kWideFrame:
        o->ple_ColourFlags = kObjectWideFrame;
        if (c.on) SetViewSkinColour(kSkinColourFrame, kSkinGreen);
        break;
      case kFactorLine:
        break;
    }
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 1;
    SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
    if (c.check == kFactorLine && c.on) track->si_Views[0].vm_DisplayFactor = 0.75f;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    const QImage shot = Shot(view);
    if (n == 1) ui::testing::SaveSnapshot(shot, "crossfade-edge");
    const ViewMapping& lane = track->si_Views[0];
    const int quarter = lane.vm_Y0 + lane.vm_Height / 4;
    const int top = GetObjectTopY(vip, track, &lane, o), bottom = GetObjectBottomY(&lane);
    switch (c.check) {
      case kCrossfadeEdge: {
        const int x = PositionToPixel(&lane, 12000);
        for (int dx : {0, 1}) {
          EXPECT_EQ(ui::testing::PixelAt(shot, x + dx, quarter) == GetViewColours().crossfadeEdge, c.on) << dx;
        }
        // Without the option the later object's left edge is the light one.
        if (!c.on) {
          EXPECT_EQ(ui::testing::PixelAt(shot, x, quarter), 0xFFFFFFu);
        }
        break;
      }
      case kRecordEdge: {
        const int x = PositionToPixel(&lane, 17000) - 1;
        EXPECT_EQ(ui::testing::PixelAt(shot, x, quarter), c.on ? kObjectRecordEdge : 0x000000u);
        break;
      }
      case kFactorLine: {
        // Full scale at 0.75: the value 0.75 * 65536 - 32768 = 16384.
        const int y = ValueToPixelY(&lane, 16384.0f);
        const int x1 = PositionToPixel(&lane, 1000), x2 = PositionToPixel(&lane, 17000) - 1;
        EXPECT_EQ(CountColour(shot, QRect(x1, y, x2 - x1 + 1, 1), 0x000000) == x2 - x1 + 1, c.on);
        break;
      }
      case kSyncPoint: {
        // Every second pixel down from the top, in light grey.
        const int x = PositionToPixel(&lane, 5000);
        for (int y = top; y < top + 20 && y <= bottom; ++y) {
          EXPECT_EQ(ui::testing::PixelAt(shot, x, y) == kObjectOffsetLine, c.on && (y - top) % 2 == 0) << y;
        }
        break;
      }
      case kWideFrame: {
        const int x = PositionToPixel(&lane, 1000);
        EXPECT_EQ(ui::testing::PixelAt(shot, x, quarter), c.on ? kSkinGreen : 0xFFFFFFu);
        // The right edge too, three pixels wide round its column.
        const int xr = PositionToPixel(&lane, 17000) - 1;
        EXPECT_EQ(CountColour(shot, QRect(xr - 1, quarter, 3, 1), kSkinGreen), c.on ? 3 : 0);
        break;
      }
    }
    ViewOptionWords()[vip->pi_ViewOptionSet] = words;
    SetViewSkinColour(kSkinColourFrame, kSkinColourUnset);
    SetSettingsFlags(1, DefaultSettingsFlags(1));
    SetViewChangeRunning(false);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  // All of it in one arrangement, for a look under Xvfb: a crossfade with
  // its edge, a locked object with its diagonal, a recording's red end.
  if (const char* grab = std::getenv("RX_VIEW_GRAB")) {
    ProjektInfo* wave = Wave("frame-look-src", 40000);
    projecttest::FillMonoWave(wave, 40000, [](int64_t i) { return (i / 40) % 2 ? 9000 : -9000; });
    ProjektInfo* vip = Arrangement("frame-look", 2, 44100, 40000);
    PlayListEntry* a = edittest::PlaceObject(vip, wave, 0, 1000, 0, 16000, false);
    PlayListEntry* b = edittest::PlaceObject(vip, wave, 0, 17000, 0, 18000, false);
    PlayListEntry* locked = edittest::PlaceObject(vip, wave, 1, 4000, 0, 20000, false);
    ASSERT_TRUE(a != nullptr && b != nullptr && locked != nullptr);
    b->ple_StartZeit = 12000;
    b->ple_EndZeit = 30000;
    b->ple_Flags |= kObjectAutoCrossfade;
    b->ple_State |= kObjectRecording;
    a->ple_Hotspot = 5000;
    locked->ple_Flags |= kObjectDiagonalWanted;
    ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewOptCrossfadeEdges;
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 2;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    (void)Shot(view);
    for (int i = 0; i < 20; ++i) ui::testing::Pump();
    EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-frames.png'").c_str()), 0);
    ViewOptionWords()[vip->pi_ViewOptionSet] = words;
  }
}

// The volume and fade curves over an object, in the skin's curve colour
// when it has one: the top line at the object's gain between the fades and
// the slopes down to its ends; an object with no fades at unity gain shows
// none, and without the colour the curves keep the frame's.
TEST_F(ProjectWindowTest, ObjectsShowTheirVolumeAndFadeCurvesInTheSkinsCurveColour) {
  constexpr COLORREF kCurveGreen = RGB(0, 170, 0);
  ProjektInfo* wave = Wave("curves-src", 40000);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* vip = Arrangement("curves-arr", 1, 44100, 40000);
  PlayListEntry* faded = edittest::PlaceObject(vip, wave, 0, 1000, 0, 12000, false);
  PlayListEntry* plain = edittest::PlaceObject(vip, wave, 0, 14000, 0, 10000, false);
  PlayListEntry* quiet = edittest::PlaceObject(vip, wave, 0, 26000, 0, 10000, false);
  ASSERT_TRUE(faded != nullptr && plain != nullptr && quiet != nullptr);
  faded->ple_FadeIn = faded->ple_FadeOut = 3000;
  faded->ple_Gain = 0x8000;
  quiet->ple_Gain = 0x4000;  // no fades: the gain alone asks for the line
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 |= kTrackVolumeLayout | kTrackFadeSlopes;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 1;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  for (const bool skin : {true, false}) {
    SCOPED_TRACE(skin ? "curve colour" : "no curve colour");
    SetViewSkinColour(kSkinColourCurves, skin ? kCurveGreen : kSkinColourUnset);
    const QImage shot = Shot(view);
    const ViewMapping& lane = track->si_Views[0];
    const int bottom = GetObjectBottomY(&lane);
    const COLORREF want = skin ? kCurveGreen : 0x202020;
    // The gain line of each object half way between its fades.
    for (const PlayListEntry* o : {faded, quiet}) {
      const int top = GetObjectTopY(vip, track, &lane, o);
      ASSERT_GT(top, lane.vm_Y0 + 2);
      const int x = PositionToPixel(&lane, (o->ple_StartZeit + o->ple_EndZeit) / 2);
      EXPECT_EQ(ui::testing::PixelAt(shot, x, top), want) << x << "," << top;
    }
    // The slopes cross the middle of each fade between the top and the bottom.
    const int top = GetObjectTopY(vip, track, &lane, faded);
    for (const int64_t at : {faded->ple_StartZeit + 1500, faded->ple_EndZeit - 1500}) {
      const int x = PositionToPixel(&lane, at);
      EXPECT_GT(CountColour(shot, QRect(x, top + 1, 1, bottom - top - 1), want), 0) << x;
    }
    // The plain object shows no curve at all.
    const int x1 = PositionToPixel(&lane, plain->ple_StartZeit), x2 = PositionToPixel(&lane, plain->ple_EndZeit);
    EXPECT_EQ(CountColour(shot, QRect(x1, lane.vm_Y0, x2 - x1, lane.vm_Height), kCurveGreen), 0);
    if (skin) ui::testing::SaveSnapshot(shot, "object-curves");
  }
  SetViewSkinColour(kSkinColourCurves, kSkinColourUnset);
}

// The label line of an object in the window: the state tags follow the
// file name unless the set turns them off, on the skin's colour 8 when it
// has one; the name stands on colour 7; -2 in 8 takes colour 7.
TEST_F(ProjectWindowTest, ObjectLabelsShowTheStateTagsOnTheSkinsColours) {
  constexpr COLORREF kSeven = RGB(0, 200, 200), kEight = RGB(200, 0, 200);
  struct Case {
    const char* name;
    uint32_t objectFlags;
    bool noStateText;  // option 0x4000
    COLORREF seven, eight;
    int sevenSeen, eightSeen;  // -1: none of the colour, 1: some
  };
  const Case cases[] = {
      {"tags on colour 8", kObjLeftOff, false, kSkinColourUnset, kEight, -1, 1},
      {"tags turned off", kObjLeftOff, true, kSkinColourUnset, kEight, -1, -1},
      {"name on 7, tags on 8", kObjLeftOff, false, kSeven, kEight, 1, 1},
      {"8 asks for 7's colour", kObjLeftOff, false, kSeven, kSkinColourObjectBack, 1, -1},
  };
  const uint32_t words = ViewOptionWords()[0];
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(++n);
    ProjektInfo* wave = Wave(("tags-src" + tag).c_str(), 40000);
    ASSERT_NE(wave, nullptr);
    ProjektInfo* vip = Arrangement(("tags-arr" + tag).c_str(), 1, 44100, 40000);
    PlayListEntry* o = edittest::PlaceObject(vip, wave, 0, 1000, 0, 30000, false);
    ASSERT_NE(o, nullptr);
    SetObjectName(o, "Take");
    const uint32_t named = (words | kViewOptNameLabel) & ~kViewOptNoStateText;
    ViewOptionWords()[vip->pi_ViewOptionSet] = c.noStateText ? named | kViewOptNoStateText : named;
    SetViewSkinColour(kSkinColourLabelBack, c.seven);
    SetViewSkinColour(kSkinColourStateBack, c.eight);
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 1;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    // Opening the window takes the objects' flags as they were stored.
    o->ple_Flags |= c.objectFlags;
    const QImage shot = Shot(view);
    if (n == 3) ui::testing::SaveSnapshot(shot, "object-state-tags");
    EXPECT_EQ(o->ple_Flags & c.objectFlags, c.objectFlags);
    const ViewMapping& lane = ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
    const int left = PositionToPixel(&lane, 1000), right = PositionToPixel(&lane, 31000);
    const QRect line(left, lane.vm_Y0 + lane.vm_Height - 20, right - left, 20);
    EXPECT_EQ(CountColour(shot, line, kSeven) > 0, c.sevenSeen > 0);
    EXPECT_EQ(CountColour(shot, line, kEight) > 0, c.eightSeen > 0);
    ViewOptionWords()[vip->pi_ViewOptionSet] = words;
    SetViewSkinColour(kSkinColourLabelBack, kSkinColourUnset);
    SetViewSkinColour(kSkinColourStateBack, kSkinColourUnset);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

TEST_F(ProjectWindowTest, LanesReadTheSamplesUpToWidthTimes128Frames) {
  ProjektInfo* p = Wave("ov", 200000);
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  ASSERT_NE(s->si_Peak, nullptr);
  EXPECT_EQ(LaneDataLevel(s, 100 * 128, 100), 0);
  EXPECT_EQ(LaneDataLevel(s, 100 * 128 + 1, 100), 1);
  EXPECT_EQ(LaneDataLevel(s, 10, 100), 0);
  // The overview's overview once even the overview holds more than 128
  // values a pixel: from (width x 128 + 1) x 128 frames.
  ASSERT_NE(s->si_Peak->si_Peak, nullptr);
  ASSERT_GT(s->si_Peak->si_Peak->si_Size, 0);
  struct Case {
    int64_t frames;
    int32_t width;
    int level;
  };
  for (const Case& c : {Case{128 * 128, 1, 1}, Case{129 * 128 - 1, 1, 1}, Case{129 * 128, 1, 2},
                        Case{3 * 128 * 128, 3, 1}, Case{(3 * 128 + 1) * 128, 3, 2}, Case{129, 1, 1},
                        Case{128, 1, 0}, Case{1000000, 0, 0}}) {
    EXPECT_EQ(LaneDataLevel(s, c.frames, c.width), c.level) << c.frames << " frames over " << c.width;
  }
  EXPECT_EQ(LaneDataLevel(nullptr, 1000000, 1), 0);
}

TEST_F(ProjectWindowTest, ZoomedInFramesAreBarsWithGaps) {
  ProjektInfo* p = Wave("bars", 1000);
  projecttest::FillMonoWave(p, 1000, [](int64_t) { return 20000; });
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  struct Case {
    int64_t frames;
    int width;
    bool gaps;
  };
  // 3 px a frame: 2-px bars, 1-px gaps; 1.5 px a frame: none. Gaps need
  // more than 2 px a frame: 29 frames over 60 px have them, 30 none.
  for (const Case c : {Case{20, 60, true}, Case{40, 60, false}, Case{29, 60, true}, Case{30, 60, false}}) {
    Surface surf(c.width, 40);
    ViewMapping m{0, 0, c.width, 40, 32767.0f, -32768.0f, 0, c.frames};
    LaneDrawContext q;
    q.sample = s;
    q.mapping = &m;
    q.waveColour = 0x0000FF;
    q.backColour = 0xFFFFFF;
    DrawLaneContents(surf.dc, p, q);
    std::string row;
    // The first frame has no gap before it.
    for (int x = 3; x < 15; ++x) row += ::GetPixel(surf.dc, x, 10) == 0x0000FF ? '#' : '.';
    if (c.frames == 29) {
      EXPECT_NE(row.find('.'), std::string::npos) << row;
    } else {
      EXPECT_EQ(row, c.gaps ? ".##.##.##.##" : "############") << c.frames;
    }
  }
}

// A lane 2 px high or wide, or less, keeps its background and shows no
// wave; one pixel more shows it.
TEST_F(ProjectWindowTest, LanesOfTwoPixelsOrLessShowNoWave) {
  ProjektInfo* p = Wave("tiny", 1000);
  projecttest::FillMonoWave(p, 1000, [](int64_t i) { return i % 2 == 0 ? 20000 : -20000; });
  struct Case {
    int width, height;
    bool wave;
  } cases[] = {{60, 2, false}, {60, 3, true}, {2, 40, false}, {3, 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Surface surf(80, 60);
    ::PatBlt(surf.dc, 0, 0, 80, 60, WHITENESS);
    ViewMapping m{0, 0, c.width, c.height, 32767.0f, -32768.0f, 0, 1000};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&p->pi_Samples);
    q.mapping = &m;
    q.waveColour = 0x0000FF;
    q.backColour = 0xFFFFFF;
    DrawLaneContents(surf.dc, p, q);
    int wave = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) wave += ::GetPixel(surf.dc, x, y) == 0x0000FF ? 1 : 0;
    }
    EXPECT_EQ(wave > 0, c.wave) << wave;
  }
}

TEST_F(ProjectWindowTest, AnEmptyWaveShowsEmptyInRed) {
  ProjektInfo* p = Wave("empty", 0);
  Surface surf(200, 60);
  ViewMapping m{0, 0, 200, 60, 32767.0f, -32768.0f, 0, 0};
  LaneDrawContext q;
  q.sample = ListFirstAs<SampleInfo>(&p->pi_Samples);
  q.mapping = &m;
  q.backColour = 0xFFFFFF;
  DrawLaneContents(surf.dc, p, q);
  int red = 0;
  for (int y = 20; y < 50; ++y) {
    for (int x = 70; x < 140; ++x) red += ::GetPixel(surf.dc, x, y) == kEmptyTextColour ? 1 : 0;
  }
  EXPECT_GT(red, 5);
}

// "EMPTY" stands at the lane's middle less 16 px across and 2 px down,
// wherever the lane lies and whatever its size: its red pixels cover just
// the ones the text drawn at that point covers.
TEST_F(ProjectWindowTest, TheEmptyTextStandsSixteenLeftAndTwoAboveTheLanesMiddle) {
  ProjektInfo* p = Wave("empty-at", 0);
  struct Case {
    RECT lane;
    POINT text;
  } cases[] = {
      {{0, 0, 200, 60}, {84, 28}},     // 200/2 - 16, 60/2 - 2
      {{10, 5, 161, 46}, {69, 23}},    // 10 + 151/2 - 16, 5 + 41/2 - 2
      {{30, 12, 130, 52}, {64, 30}},   // 30 + 50 - 16, 12 + 20 - 2
  };
  auto redBox = [](HDC dc, int w, int h) {
    RECT box{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (::GetPixel(dc, x, y) != kEmptyTextColour) continue;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                   std::max<LONG>(box.bottom, y)};
      }
    }
    return box;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lane at " << c.lane.left << "," << c.lane.top);
    const int w = 220, h = 70;
    Surface lane(w, h), want(w, h);
    ::PatBlt(lane.dc, 0, 0, w, h, WHITENESS);
    ::PatBlt(want.dc, 0, 0, w, h, WHITENESS);
    ViewMapping m{c.lane.left, c.lane.top, c.lane.right - c.lane.left, c.lane.bottom - c.lane.top,
                  32767.0f, -32768.0f, 0, 0};
    LaneDrawContext q;
    q.sample = ListFirstAs<SampleInfo>(&p->pi_Samples);
    q.mapping = &m;
    q.backColour = 0xFFFFFF;
    DrawLaneContents(lane.dc, p, q);
    (void)DrawFittedText(p, want.dc, c.text.x, c.text.y, "EMPTY", m.vm_Width, 0, kEmptyTextColour, 0, -1);
    const RECT got = redBox(lane.dc, w, h), expected = redBox(want.dc, w, h);
    ASSERT_GE(expected.right, expected.left) << "the reference text drew nothing";
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.top, expected.top);
    EXPECT_EQ(got.right, expected.right);
    EXPECT_EQ(got.bottom, expected.bottom);
  }
}

TEST_F(ProjectWindowTest, TwoPanesSplitTheWindowAndTheLastLaneStretches) {
  ProjektInfo* vip = Arrangement("panes", 2, 44100, 1000);
  vip->pi_Displays = 2;
  const PaneLayout l = LayoutProjectWindow(vip, RECT{0, 0, 500, 400}, 50);
  EXPECT_EQ(l.panes[0].bottom, 200);
  EXPECT_EQ(l.panes[1].top, 200 + kRulerHeight);
  // The split counts from the area's top: the upper pane ends at top +
  // height x split, with a third pane beside the second below it.
  struct Split {
    RECT area;
    int percent, displays;
    int upperBottom;
  };
  for (const Split& c : {Split{RECT{0, 30, 500, 430}, 50, 2, 230}, Split{RECT{0, 30, 500, 430}, 25, 2, 130},
                         Split{RECT{0, 0, 500, 400}, 50, 3, 200}}) {
    SCOPED_TRACE(testing::Message() << c.area.top << " " << c.percent << " " << c.displays);
    vip->pi_Displays = c.displays;
    const PaneLayout s = LayoutProjectWindow(vip, c.area, c.percent);
    EXPECT_EQ(s.panes[0].top, c.area.top + kRulerHeight);
    EXPECT_EQ(s.panes[0].bottom, c.upperBottom);
    EXPECT_EQ(s.panes[1].top, c.upperBottom + kRulerHeight);
    EXPECT_EQ(s.panes[1].bottom, c.area.bottom);
    if (c.displays == 3) {
      EXPECT_EQ(s.panes[2].top, s.panes[1].top);
      EXPECT_LT(s.panes[1].right, s.panes[2].left);
    }
  }
  vip->pi_Displays = 2;
  // Pane 0 shows track 0 alone: its lane takes the whole pane down to
  // the bottom margin.
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 1;
  (void)LayoutProjectWindow(vip, RECT{0, 0, 500, 400}, 50);
  RECT lanes[2];
  ASSERT_EQ(PaneLanes(vip, 0, lanes, 2), 1);
  EXPECT_EQ(lanes[0].top, kRulerHeight);
  EXPECT_EQ(lanes[0].bottom, 200 - GetViewSkinPart(kSkinPaneBottomMargin).width);
}

// Folded tracks take no room in their pane, wherever they stand: the last
// shown lane reaches the pane's foot and a folded track after it keeps no
// height to be drawn in. A pane whose run is folded through stretches its
// last track over the whole pane.
TEST_F(ProjectWindowTest, TheLastShownLaneReachesThePanesFootPastFoldedTracks) {
  struct Case {
    const char* what;
    int32_t states[4];  // pane 0's lane states
    bool separators;
    int start, end;     // pane 1's run
    int stretched;      // the lane that reaches pane 1's foot
  };
  const Case cases[] = {
      {"the last folded", {0, 0, 0, -2}, false, 0, 4, 2},
      {"the last folded, separators", {0, 0, 0, -2}, true, 0, 4, 2},
      {"the last two folded", {0, 0, -2, -2}, false, 0, 4, 1},
      {"a folded one between", {0, -2, 0, -2}, false, 0, 4, 2},
      {"the first folded", {-2, 0, 0, 0}, false, 0, 4, 3},
      {"minimised and folded", {0, -1, 0, -2}, false, 0, 4, 2},
      {"weighted and folded", {65536, 0, -2, -2}, true, 0, 4, 1},
      {"a run of folded tracks alone", {0, 0, -2, -2}, false, 2, 4, 3},
      {"a run ending on a folded track", {0, -2, 0, -2}, false, 1, 4, 2},
  };
  ProjektInfo* vip = Arrangement("foldfoot", 2, 44100, 40000);
  for (int t = 2; t < 4; ++t) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  vip->pi_Displays = 2;
  uint32_t& options = ViewOptionWords()[std::clamp(vip->pi_ViewOptionSet, 0, kViewOptionSetCount - 1)];
  const uint32_t savedOptions = options;
  SampleInfo* tracks[4];
  tracks[0] = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  for (int t = 1; t < 4; ++t) tracks[t] = ListNextAs(tracks[t - 1]);
  const int margin = GetViewSkinPart(kSkinPaneBottomMargin).width;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options = c.separators ? savedOptions | kViewOptTrackSeparators : savedOptions & ~kViewOptTrackSeparators;
    for (int t = 0; t < 4; ++t) {
      for (ViewMapping& v : tracks[t]->si_Views) v.vm_LaneState = c.states[t];
    }
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 4;
    vip->pi_VisibleStartChannels[1] = c.start;
    vip->pi_VisibleEndChannels[1] = c.end;
    const PaneLayout l = LayoutProjectWindow(vip, RECT{0, 0, 600, 500}, 50);
    const int foot = l.panes[1].bottom - margin - (c.separators ? 2 : 0);
    for (int t = c.start; t < c.end; ++t) {
      SCOPED_TRACE(testing::Message() << "track " << t);
      const ViewMapping& m = tracks[t]->si_Views[1];
      if (t == c.stretched) {
        EXPECT_EQ(m.vm_Y0 + m.vm_Height, foot);
      } else if (c.states[t] < kLaneMinimised) {
        EXPECT_EQ(m.vm_Height, 0) << "a folded lane is never laid out";
      } else {
        EXPECT_LT(m.vm_Y0 + m.vm_Height, foot - 2);
      }
    }
    // A press on the stretched lane's last row finds that lane.
    const ViewMapping& m = tracks[c.stretched]->si_Views[1];
    int pane = -1, track = -1;
    if (c.states[c.stretched] >= kLaneMinimised) {
      EXPECT_NE(FindPaneMappingAt(vip, m.vm_X0 + 10, foot - 1, &pane, &track), nullptr);
      EXPECT_EQ(track, c.stretched);
      EXPECT_EQ(pane, 1);
    }
  }
  options = savedOptions;
}

// Paging and stepping right past an arrangement's end moves on and
// lengthens the arrangement, one undo step for a run of such moves; a
// project of fixed length, by its own state or its window's options, stops
// against its end as a wave does.
TEST_F(ProjectWindowTest, PagingPastAnArrangementsEndLengthensItInOneUndoStep) {
  ProjektInfo* source = Wave("pageon-src", 20000);
  ProjektInfo* vip = Arrangement("pageon", 2, 44100, 20000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 0, 0, 12000, false), nullptr);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);  // the state before the moves
  ViewMapping* m = GetMasterMapping(vip, 0);
  ASSERT_NE(m, nullptr);
  auto start = [&] {
    m->vm_First = 0;
    m->vm_Last = 8000;
    ApplyPaneSection(vip, 0, 0, 0);
  };
  start();
  const int undoBefore = vip->pi_UndoCount;
  struct Step {
    UINT command;
    int64_t first, last, length;
  };
  const Step steps[] = {
      {kCmdSectionPageRight, 8000, 16000, 20000},  // inside: no growth
      {kCmdSectionPageRight, 16000, 24000, 24000},
      {kCmdSectionHalfRight, 20000, 28000, 28000},
      {kCmdScrollStepRight, 20666, 28666, 28666},
      {kCmdSectionPageLeft, 12666, 20666, 28666},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.command << " to " << st.last);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, st.command, 0);
    EXPECT_EQ(m->vm_First, st.first);
    EXPECT_EQ(m->vm_Last, st.last);
    EXPECT_EQ(vip->pi_Length, st.length);
    const SampleInfo* second = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
    EXPECT_EQ(second->si_Views[0].vm_Last, st.last) << "every track follows";
  }
  EXPECT_EQ(vip->pi_UndoCount, undoBefore + 1) << "the lengthenings are one step";
  // Undo gives the arrangement its length back.
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);
  EXPECT_EQ(vip->pi_Length, 20000);

  // A fixed length stops the section at the end, width kept, no step taken.
  struct Fixed {
    const char* what;
    uint32_t state, options;
  };
  uint32_t& options = ViewOptionWords()[std::clamp(vip->pi_ViewOptionSet, 0, kViewOptionSetCount - 1)];
  const uint32_t savedOptions = options;
  for (const Fixed& f : {Fixed{"the project's state", kPiStateLengthFixed, 0}, Fixed{"the window's option", 0, kViewOptFixedLength}}) {
    SCOPED_TRACE(f.what);
    vip->pi_StateFlags |= f.state;
    options = savedOptions | f.options;
    m = GetMasterMapping(vip, 0);
    const int64_t length = vip->pi_Length;
    start();
    const int undoCount = vip->pi_UndoCount;
    for (UINT command : {kCmdSectionPageRight, kCmdSectionPageRight, kCmdSectionPageRight, kCmdSectionHalfRight,
                         kCmdScrollStepRight}) {
      ::SendMessage(frame_->m_hWnd, WM_COMMAND, command, 0);
    }
    EXPECT_EQ(m->vm_First, length - 8000);
    EXPECT_EQ(m->vm_Last, length);
    EXPECT_EQ(vip->pi_Length, length);
    EXPECT_EQ(vip->pi_UndoCount, undoCount);
    vip->pi_StateFlags &= ~f.state;
    options = savedOptions;
  }
}

// Stepping back past a lengthening gives the arrangement its old length;
// every track's section and the drawn section bar move inside it, width
// kept where the length allows, and a redo lengthens it again.
TEST_F(ProjectWindowTest, UndoingALengtheningKeepsEverySectionInsideTheLength) {
  ProjektInfo* source = Wave("undo-len-src", 20000);
  ProjektInfo* vip = Arrangement("undo-len", 2, 44100, 20000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 0, 0, 12000, false), nullptr);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  struct Case {
    const char* what;
    int64_t first, last;
    std::vector<UINT> commands;
    int64_t grown, undoneFirst, undoneLast;
  };
  const Case cases[] = {
      {"two pages", 8000, 16000, {kCmdSectionPageRight, kCmdSectionPageRight}, 32000, 12000, 20000},
      {"half a page", 12000, 20000, {kCmdSectionHalfRight}, 24000, 12000, 20000},
      {"a wide page", 4000, 20000, {kCmdSectionPageRight}, 36000, 4000, 20000},
      {"zoomed out wider than the project", 0, 20000, {kCmdZoomOut}, 30000, 0, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(vip->pi_Length, 20000);
    ViewMapping* m = GetMasterMapping(vip, 0);
    m->vm_First = c.first;
    m->vm_Last = c.last;
    ApplyPaneSection(vip, 0, 0, 0);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);  // the state before the moves
    for (UINT command : c.commands) ::SendMessage(frame_->m_hWnd, WM_COMMAND, command, 0);
    ASSERT_EQ(vip->pi_Length, c.grown);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);  // undo
    EXPECT_EQ(vip->pi_Length, 20000);
    for (const SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      EXPECT_EQ(t->si_Views[0].vm_First, c.undoneFirst);
      EXPECT_EQ(t->si_Views[0].vm_Last, c.undoneLast);
    }
    EXPECT_LE(vip->pi_PositionSectionBars[0].vm_Last, 20000);
    EXPECT_GE(vip->pi_PositionSectionBars[0].vm_First, 0);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32969, 0);  // redo
    EXPECT_EQ(vip->pi_Length, c.grown);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);  // and back again
    EXPECT_EQ(vip->pi_Length, 20000);
    EXPECT_LE(GetMasterMapping(vip, 0)->vm_Last, 20000);
  }
}

// Zoom out and a section set by position lengthen an arrangement past its
// end unless its length is fixed; Alt lifts the window's fixed-length
// option, never the project's own. A wave ends at its end.
TEST_F(ProjectWindowTest, ZoomOutAndSetSectionLengthenUnlessTheLengthIsFixed) {
  ProjektInfo* vip = Arrangement("zoom-len", 2, 44100, 20000);
  ProjektInfo* wave = Wave("zoom-len-wave", 20000);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  CVel4View* waveView = ShowProjectInWindow(wave);
  ASSERT_NE(waveView, nullptr);
  uint32_t& options = ViewOptionWords()[std::clamp(vip->pi_ViewOptionSet, 0, kViewOptionSetCount - 1)];
  const uint32_t savedOptions = options;
  enum How { kZoomOut, kSet };
  struct Case {
    const char* what;
    bool onWave;
    uint32_t state, options;
    bool alt;
    How how;
    int64_t a, b;
    int64_t first, last, length;
    int steps;
  };
  const Case cases[] = {
      {"zoom out grows", false, 0, 0, false, kZoomOut, 0, 0, 5000, 25000, 25000, 1},
      {"window option holds", false, 0, kViewOptFixedLength, false, kZoomOut, 0, 0, 5000, 20000, 20000, 0},
      {"Alt lifts the option", false, 0, kViewOptFixedLength, true, kZoomOut, 0, 0, 5000, 25000, 25000, 1},
      {"Alt keeps a fixed project", false, kPiStateLengthFixed, 0, true, kZoomOut, 0, 0, 5000, 20000, 20000, 0},
      {"a wave ends at its end", true, 0, 0, true, kZoomOut, 0, 0, 5000, 20000, 20000, 0},
      {"set past the end grows", false, 0, 0, false, kSet, 25000, 22000, 22000, 25000, 25000, 1},
      {"set at the end", false, 0, 0, false, kSet, 15000, 20000, 15000, 20000, 20000, 0},
      {"set past a fixed end moves in", false, 0, kViewOptFixedLength, false, kSet, 22000, 25000, 17000, 20000, 20000, 0},
      {"set past a wave's end moves in", true, 0, 0, false, kSet, 19000, 23000, 16000, 20000, 20000, 0},
      {"set one sample wide", false, 0, 0, false, kSet, 3000, 3001, 3000, 3002, 20000, 0},
      {"set a point outside centres", false, 0, 0, false, kSet, 5000, 5000, 0, 10000, 20000, 0},
      {"set a point inside stays", false, 0, 0, false, kSet, 15000, 15000, 10000, 20000, 20000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = c.onWave ? wave : vip;
    if (!c.onWave) {
      ASSERT_EQ(SetProjektLength(vip, 20000), 1);
    }
    ViewMapping* m = GetMasterMapping(p, 0);
    m->vm_First = 10000;
    m->vm_Last = 20000;
    ApplyPaneSection(p, 0, 0, 0);
    (void)CreateUndoProjekt(vip, 503, 0, 0, 0);  // no merging into the case before
    const int undoCount = vip->pi_UndoCount;
    vip->pi_StateFlags |= c.state;
    options = savedOptions | c.options;
    ui::win::SetKeyDown(VK_MENU, c.alt);
    if (c.how == kZoomOut) {
      ZoomOut(p, 0);
    } else {
      SetSection(p, c.a, c.b);
    }
    ui::win::SetKeyDown(VK_MENU, false);
    vip->pi_StateFlags &= ~c.state;
    options = savedOptions;
    EXPECT_EQ(p->pi_Length, c.length);
    const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
    for (const SampleInfo* t : std::initializer_list<const SampleInfo*>{first, ListNextAs(first)}) {
      if (t == nullptr) continue;
      EXPECT_EQ(t->si_Views[0].vm_First, c.first);
      EXPECT_EQ(t->si_Views[0].vm_Last, c.last);
    }
    EXPECT_EQ(vip->pi_UndoCount, undoCount + c.steps);
  }
}

// The hand scroll's shift: by the samples asked for, or not at all when
// the section would leave the project.
TEST_F(ProjectWindowTest, ShiftingTheSectionStaysInsideTheProject) {
  ProjektInfo* vip = Arrangement("shift", 2, 44100, 20000);
  (void)LayoutProjectWindow(vip, RECT{0, 0, 600, 400});
  ViewMapping* m = GetMasterMapping(vip, 0);
  struct Case {
    int64_t delta, first, last;
  };
  const Case cases[] = {
      {1000, 6000, 14000}, {-5000, 0, 8000}, {-5001, 5000, 13000}, {7000, 12000, 20000}, {7001, 5000, 13000},
      {0, 5000, 13000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    m->vm_First = 5000;
    m->vm_Last = 13000;
    ApplyPaneSection(vip, 0, 0, 0);
    ShiftSection(vip, c.delta);
    EXPECT_EQ(m->vm_First, c.first);
    EXPECT_EQ(m->vm_Last, c.last);
    EXPECT_EQ(ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples))->si_Views[0].vm_First, c.first);
    EXPECT_EQ(vip->pi_Length, 20000);
  }
}

// A zoom or scroll paints the lanes whose section changed straight into
// the window, rulers included, exactly as a whole repaint would, and
// leaves a pane whose section stayed alone; the active pane's mappings
// carry the active flag and choosing another pane repaints the window.
TEST_F(ProjectWindowTest, AZoomPaintsOnlyTheLanesWhoseSectionChanged) {
  ProjektInfo* source = Wave("changed-src", 20000);
  ProjektInfo* vip = Arrangement("changed", 2, 44100, 40000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 2000, 0, 16000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, source, 1, 9000, 0, 16000, false), nullptr);
  ASSERT_NE(SetMarker(vip, 1, 12000), nullptr);
  vip->pi_Displays = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  auto pending = [&] {
    RECT r{};
    return ::GetUpdateRect(view->m_hWnd, &r, FALSE) != FALSE;
  };
  // The window's pixels as they stand, nothing repainted.
  auto grab = [&] {
    const QImage whole = ui::testing::Snapshot(view->m_hWnd);
    RECT window{}, client{};
    ::GetWindowRect(view->m_hWnd, &window);
    ::GetClientRect(view->m_hWnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    return whole.copy(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
  };
  SampleInfo* first = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  auto paneFlags = [&](int pane) {
    uint32_t all = 0, any = 0;
    for (const SampleInfo* t = first; t; t = ListNextAs(t)) {
      all = t == first ? t->si_Views[pane].vm_PaneFlags : all & t->si_Views[pane].vm_PaneFlags;
      any |= t->si_Views[pane].vm_PaneFlags;
    }
    return std::pair<bool, bool>{(all & kPaneFlagActive) != 0, (any & kPaneFlagActive) != 0};
  };
  struct Choice {
    int pane, active;
    bool repaint;
  };
  for (const Choice& c : {Choice{1, 1, true}, Choice{1, 1, false}, Choice{3, 0, true}, Choice{-1, 0, false}}) {
    SCOPED_TRACE(c.pane);
    (void)Shot(view);
    SetActivePane(vip, c.pane);
    EXPECT_EQ(vip->pi_ActiveDisplay, c.active);
    EXPECT_EQ(pending(), c.repaint);
    EXPECT_EQ(paneFlags(c.active), (std::pair<bool, bool>{true, true}));
    EXPECT_EQ(paneFlags(1 - c.active), (std::pair<bool, bool>{false, false}));
  }
  // A spot painted over each pane's lanes shows what a zoom repaints.
  const RECT panes[2] = {view->Layout().panes[0], view->Layout().panes[1]};
  auto spot = [&](int pane) {
    HDC dc = ::GetDC(view->m_hWnd);
    FillRectWithColour(nullptr, dc, panes[pane].left + 40, panes[pane].top + 4, panes[pane].left + 46,
                       panes[pane].top + 10, 0xFF00FF);
    ::ReleaseDC(view->m_hWnd, dc);
  };
  auto spotShown = [&](const QImage& img, int pane) {
    return ui::testing::PixelAt(img, panes[pane].left + 42, panes[pane].top + 6) == 0xFF00FF;
  };
  struct Step {
    UINT command;
    bool pane1;  // the lanes of pane 1 change too
  };
  for (const Step& st : {Step{kCmdZoomIn, false}, Step{kCmdSectionPageRight, false}, Step{kCmdZoomOut, false}}) {
    SCOPED_TRACE(st.command);
    (void)Shot(view);
    spot(0);
    spot(1);
    ASSERT_TRUE(spotShown(grab(), 0));
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, st.command, 0);
    EXPECT_FALSE(pending()) << "painted at once, not invalidated";
    const QImage direct = grab();
    EXPECT_FALSE(spotShown(direct, 0)) << "pane 0's lanes were painted again";
    EXPECT_EQ(spotShown(direct, 1), !st.pane1) << "pane 1 kept its section";
    // Apart from the spot left in pane 1 the window is what a whole repaint makes.
    const QImage full = Shot(view);
    int differing = 0;
    for (int y = 0; y < full.height(); ++y) {
      for (int x = 0; x < full.width(); ++x) differing += direct.pixel(x, y) != full.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, st.pane1 ? 0 : 36);
  }
}

// A display factor set on a pane's master reaches every track's mapping of
// that pane (and no other pane), and the lanes it changed are painted
// again with the factor's full-scale line across their objects.
TEST_F(ProjectWindowTest, ADisplayFactorReachesEveryTrackAndRepaintsTheirLanes) {
  ProjektInfo* source = Wave("factor-src", 20000);
  ProjektInfo* vip = Arrangement("factor", 2, 44100, 40000);
  ASSERT_NE(edittest::PlaceObject(vip, source, 0, 2000, 0, 16000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, source, 1, 9000, 0, 16000, false), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  SampleInfo* first = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* second = ListNextAs(first);
  ASSERT_NE(second, nullptr);
  // A spot painted over the second lane shows whether it is painted again.
  const ViewMapping& lane = second->si_Views[0];
  auto grab = [&] {
    const QImage whole = ui::testing::Snapshot(view->m_hWnd);
    RECT window{}, client{};
    ::GetWindowRect(view->m_hWnd, &window);
    ::GetClientRect(view->m_hWnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    return whole.copy(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
  };
  const int sx = PositionToPixel(&lane, 30000), sy = lane.vm_Y0 + lane.vm_Height / 2;
  auto spotShownAfterRedraw = [&] {
    HDC dc = ::GetDC(view->m_hWnd);
    FillRectWithColour(nullptr, dc, sx, sy, sx + 6, sy + 6, 0xFF00FF);
    ::ReleaseDC(view->m_hWnd, dc);
    (void)RedrawChangedTrackPanes(vip, false);
    return ui::testing::PixelAt(grab(), sx + 2, sy + 2) == 0xFF00FF;
  };
  EXPECT_TRUE(spotShownAfterRedraw()) << "nothing changed yet";
  first->si_Views[0].vm_DisplayFactor = 0.75f;
  ApplyPaneSection(vip, 0, 0, 0);
  EXPECT_EQ(second->si_Views[0].vm_DisplayFactor, 0.75f);
  EXPECT_EQ(second->si_Views[1].vm_DisplayFactor, 1.0f);
  EXPECT_FALSE(spotShownAfterRedraw()) << "the lane with a new factor is painted again";
  const QImage shot = grab();
  const int y = ValueToPixelY(&lane, 16384.0f);
  const int x1 = PositionToPixel(&lane, 9000), x2 = PositionToPixel(&lane, 25000) - 1;
  EXPECT_EQ(CountColour(shot, QRect(x1, y, x2 - x1 + 1, 1), 0x000000), x2 - x1 + 1);
  EXPECT_TRUE(spotShownAfterRedraw()) << "the factor is drawn now";
}

// The strips and marks a press is tested against: the ruler strip's lower
// half for punch markers, the strip's rectangle, the range (or the last
// remembered one) under x, the border rows between two track headers, and
// the zoom of a ruler press given back around a position.
TEST_F(ProjectWindowTest, PressesFindTheStripsRangesAndHeaderBorders) {
  ProjektInfo* vip = Arrangement("strips", 2, 44100, 40000);
  vip->pi_Displays = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  const RECT p0 = view->Layout().panes[0], p1 = view->Layout().panes[1];
  const RECT ruler1 = GetPaneRulerRect(vip, 1);
  EXPECT_EQ(ruler1.left, p1.left);
  EXPECT_EQ(ruler1.right, p1.right);
  EXPECT_EQ(ruler1.top, p1.top - kRulerHeight);
  EXPECT_EQ(ruler1.bottom, p1.top);
  const RECT none = GetPaneRulerRect(vip, 2);
  EXPECT_EQ(none.right - none.left, 0) << "a pane the window does not show";
  struct Point {
    int32_t x, y;
    int punch, ruler;
  };
  const int mid = p0.left + 50;
  const Point points[] = {
      {mid, p0.top - 1, 1, 1},
      {mid, p0.top - kRulerHeight / 2, 1, 1},
      {mid, p0.top - kRulerHeight / 2 - 1, 0, 1},
      {mid, p0.top - kRulerHeight, 0, 1},
      {mid, p0.top, 0, 0},
      {mid, p1.top - 1, 2, 2},
      {mid, p1.top - kRulerHeight / 2 - 1, 0, 2},
      {static_cast<int32_t>(p1.right) + 1, p1.top - 1, 0, 0},
      // Both ends of each strip across: one pixel left of the pane (pane 0
      // from the client's edge, under the header column) and its right edge.
      {static_cast<int32_t>(p1.right), p1.top - 1, 2, 2},
      {static_cast<int32_t>(p1.left) - 1, p1.top - 1, 2, 2},
      {static_cast<int32_t>(p1.left) - 2, p1.top - 1, 0, 0},
      {static_cast<int32_t>(p0.right), p0.top - 1, 1, 1},
      {static_cast<int32_t>(p0.right) + 1, p0.top - 1, 0, 0},
      {static_cast<int32_t>(view->Layout().client.left), p0.top - 1, 1, 1},
      {static_cast<int32_t>(view->Layout().client.left) - 1, p0.top - 1, 1, 1},
      {static_cast<int32_t>(view->Layout().client.left) - 2, p0.top - 1, 0, 0},
      {mid, p1.top - kRulerHeight, 0, 2},
      {mid, p1.top - kRulerHeight - 1, 0, 0},
  };
  for (const Point& pt : points) {
    SCOPED_TRACE(testing::Message() << pt.x << "," << pt.y);
    EXPECT_EQ(PunchStripAt(vip, pt.x, pt.y), pt.punch);
    EXPECT_EQ(RulerStripAt(vip, pt.x, pt.y), pt.ruler);
  }

  // The range under x: the current one, else the newest remembered one.
  const ViewMapping* m = GetMasterMapping(vip, 0);
  const int a = PositionToPixel(m, 10000), b = PositionToPixel(m, 20000);
  struct RangeCase {
    RangeInfo current, remembered;
    int32_t x;
    int hit;
  };
  const RangeCase ranges[] = {
      {{10000, 20000, 0, 0, 0, 1}, {}, a, kRangeHitCurrent},
      {{10000, 20000, 0, 0, 0, 1}, {}, b, kRangeHitCurrent},
      {{10000, 20000, 0, 0, 0, 1}, {}, b + 1, 0},
      {{20000, 10000, 0, 0, 0, 1}, {}, a + 1, kRangeHitCurrent},
      {{5000, 5000, 0, 0, 0, 1}, {10000, 20000, 0, 0, 0, 1}, a + 1, kRangeHitHistory},
      {{5000, 5000, 0, 0, 0, 1}, {10000, 20000, 0, 0, 0, 1}, a - 1, 0},
      {{5000, 5000, 0, 0, 0, 1}, {}, PositionToPixel(m, 5000), 0},
  };
  for (const RangeCase& r : ranges) {
    SCOPED_TRACE(r.x);
    vip->pi_RangeInfo = r.current;
    vip->pi_RangeHistory[0] = r.remembered;
    EXPECT_EQ(RangeHitAt(vip, m, r.x), r.hit);
  }
  vip->pi_RangeHistory[0] = RangeInfo{};

  // The border rows between the two headers of pane 0.
  const SampleInfo* t0 = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const ViewMapping& lane0 = t0->si_Views[0];
  const ViewMapping& lane1 = ListNextAs(t0)->si_Views[0];
  const int32_t hx = view->Layout().client.left + 5, bottom = lane0.vm_Y0 + lane0.vm_Height, line = lane1.vm_Y0;
  ASSERT_GT(line, bottom) << "the lanes have a gap between them";
  ASSERT_LE(line - bottom, 3);
  struct Row {
    int32_t y;
    int track, border;
  };
  const Row rows[] = {
      {lane0.vm_Y0, 0, 0},  {lane0.vm_Y0 + 3, 0, 0}, {lane0.vm_Y0 + 4, 0, -1}, {bottom - 4, 0, -1},
      {bottom - 3, 0, 1},   {bottom - 1, 0, 1},      {bottom, -1, 1},          {line, 1, 1},
      {line + 3, 1, 1},     {line + 4, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y);
    int border = 99;
    EXPECT_EQ(TrackHeaderAt(vip, hx, r.y, &border), r.track);
    EXPECT_EQ(border, r.border);
  }
  int border = 99;
  EXPECT_EQ(TrackHeaderAt(vip, p0.right + 5, line, &border), -1);
  EXPECT_EQ(border, -1);

  // The ruler zoom of a press given back around a position, or only dropped.
  ViewMapping* master = GetMasterMapping(vip, 0);
  vip->pi_ActiveDisplay = 0;
  for (const bool pendingOnly : {false, true}) {
    SCOPED_TRACE(pendingOnly);
    master->vm_First = 0;
    master->vm_Last = 40000;
    ApplyPaneSection(vip, 0, 0, 0);
    GetMouseDragState().md_SectionLengthAtDown = 8000;
    ZoomPaneAt(vip, 20000, pendingOnly);
    EXPECT_EQ(master->vm_First, pendingOnly ? 0 : 16000);
    EXPECT_EQ(master->vm_Last, pendingOnly ? 40000 : 24000);
    EXPECT_EQ(ListNextAs(t0)->si_Views[0].vm_Last, master->vm_Last);
  }
  ResetMouseDragState();
}

// The object page's blink lights (1) or darkens (0) an object's editor
// mark whatever its flag; any other state gives the mark back to the flag.
TEST(ObjectEditorMark, TheBlinkStatesAndTheSteadyLook) {
  const struct Case {
    int state;
    bool flagged, lit;
  } cases[] = {{1, false, true}, {1, true, true},   {0, true, false},  {0, false, false},
               {-1, true, true}, {-1, false, false}, {2, false, false}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << (c.flagged ? " flagged" : ""));
    PlayListEntry object{};
    object.ple_State = c.flagged ? kObjectEditorMark : 0;
    DrawObjectEditorMark(nullptr, &object, c.state);
    EXPECT_EQ(ObjectEditorMarkLit(&object), c.lit);
    DrawObjectEditorMark(nullptr, &object, -1);
  }
}

TEST(RulerScale, StepsOfEachUnit) {
  ProjektInfo p{};
  p.pi_Rate = 44100;
  auto steps = [&](int n) {
    BuildRulerScale(&p);
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(RulerScaleTable()[i].step);
    return out;
  };
  p.pi_TimeUnit = kUnitSamples;
  EXPECT_EQ(steps(4), (std::vector<double>{1, 2, 5, 10}));
  EXPECT_EQ(RulerScaleTable()[0].shortDivisor, -1.0);
  p.pi_TimeUnit = 9;  // 1000 units a second
  const double u = 44.1;
  std::vector<double> want;
  for (int k : {1, 2, 5, 8, 10, 20, 25, 50, 100, 200, 500}) want.push_back(k * u);
  want.push_back(44100);
  auto got = steps(12);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
  p.pi_TimeUnit = 13;  // 25 a second
  got = steps(3);
  EXPECT_NEAR(got[0], 1764, 1e-9);
  EXPECT_NEAR(got[1], 5 * 1764, 1e-9);
  EXPECT_NEAR(got[2], 44100, 1e-9);
  p.pi_TimeUnit = kUnitCdFrames;
  got = steps(4);
  EXPECT_NEAR(got[2], 25 * 44100.0 / 75, 1e-9);
  EXPECT_NEAR(got[3], 44100, 1e-9);
  p.pi_TimeUnit = kUnitBars;
  p.pi_Tempo = 0;  // no tempo: 120
  p.pi_TicksPerQuarter = 384;
  got = steps(10);
  const double tick = 22050.0 / 384;
  const std::vector<int> ticks = {1, 2, 4, 8, 16, 24, 48, 96, 192};
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(got[i], ticks[i] * tick, 1e-6) << i;
  EXPECT_NEAR(got[9], 22050, 1e-6);
  p.pi_TicksPerQuarter = 1;
  EXPECT_NEAR(steps(1)[0], 22050, 1e-6);
  int index = -1;
  EXPECT_DOUBLE_EQ(FindRulerStep(&p, 1e30, &index), RulerScaleTable()[38].step);
  EXPECT_EQ(index, 38);
  EXPECT_EQ(RoundUpToMultiple(0, 7), 0);
  EXPECT_EQ(RoundUpToMultiple(14, 7), 14);
  EXPECT_EQ(RoundUpToMultiple(15, 7), 21);
  // The label estimate: 7 pixels a character, none for no text.
  const struct {
    const char* text;
    int width;
  } labels[] = {{nullptr, 0}, {"", 0}, {"1", 7}, {"00:01:02.500", 84}};
  for (const auto& l : labels) EXPECT_EQ(EstimateTextWidth(l.text), l.width) << (l.text ? l.text : "(null)");
}

// Every entry of the ruler's table, unit by unit: the step in samples and
// the short-tick divisor of each filled entry (the long divisor is always
// 1), and the untouched entries after them at (1e9, 1, 10). The tick
// counts of the bar unit sit at the bounds of each subdivision rule (2 is
// no halving, 4 no quartering, 16 no sixteenth; 34 halves into 17, past
// the 16 a remembered step must exceed); the clock units at those of their
// frame steps (25 frames is no 25-frame step).
TEST(RulerScale, EveryEntryOfEachUnit) {
  using Entry = std::pair<double, double>;  // step, short divisor
  struct Case {
    const char* name;
    int unit;
    int rate;
    double tempo;
    int ticks;
    std::vector<Entry> entries;
  };
  const double beat = 22050;  // 120 beats a minute at 44100
  const double bar = 4 * beat;
  const std::vector<Entry> beats = {{beat, 2},      {2 * beat, 2},   {bar, 2},        {2 * bar, 2},
                                    {4 * bar, 4},   {8 * bar, 8},    {16 * bar, 4},   {32 * bar, 4},
                                    {64 * bar, 4},  {128 * bar, 4},  {256 * bar, 4},  {512 * bar, 4}};
  auto ticked = [&](int n, std::vector<Entry> head) {
    for (Entry& e : head) e.first *= beat / n;
    head.insert(head.end(), beats.begin(), beats.end());
    return head;
  };
  auto clocked = [](double rate, int n, std::vector<Entry> head) {
    for (Entry& e : head) e.first *= rate / n;
    const double s = rate, m = 60 * rate, h = 3600 * rate;
    const std::vector<Entry> clock = {{s, 10},     {2 * s, 2},   {5 * s, 5},    {10 * s, 10},  {30 * s, 3},
                                      {60 * s, 6}, {2 * m, 2},   {5 * m, 5},    {10 * m, 10},  {h, 6},
                                      {2 * h, 2},  {5 * h, 5},   {10 * h, 10},  {20 * h, 2},   {50 * h, 5},
                                      {100 * h, 10}, {200 * h, 2}, {500 * h, 5}, {1000 * h, 10}};
    head.insert(head.end(), clock.begin(), clock.end());
    return head;
  };
  auto decades = [](double v, bool samples) {
    std::vector<Entry> out;
    for (int k = 0; k < 40; ++k) {
      if (k % 3 == 0) out.push_back({v, samples && v <= 1 ? -1 : 10});
      if (k % 3 == 1) out.push_back({2 * v, 2});
      if (k % 3 == 2) {
        out.push_back({5 * v, 5});
        v *= 10;
      }
    }
    return out;
  };
  auto filmed = [](double frame, double foot, std::vector<Entry> head) {
    for (Entry& e : head) e.first *= frame;
    const std::vector<Entry> feet = {{1, 4},    {2, 2},   {5, 5},     {10, 10},  {20, 2},  {50, 5},
                                     {100, 10}, {200, 2}, {500, 5},   {1000, 10}, {2000, 2}, {5000, 5}};
    for (Entry e : feet) head.push_back({e.first * foot, e.second});
    return head;
  };
  const Case cases[] = {
      {"samples", kUnitSamples, 44100, 0, 0, decades(1, true)},
      {"no unit counts samples", 0, 44100, 0, 0, decades(1, true)},
      {"milliseconds", kUnitMilliseconds, 48000, 0, 0, decades(48, false)},
      {"bars, 1 tick a beat", kUnitBars, 44100, 0, 1, beats},
      {"bars, 2 ticks", kUnitBars, 44100, 0, 2, ticked(2, {{1, -1}})},
      {"bars, 4 ticks", kUnitBars, 44100, 0, 4, ticked(4, {{1, -1}, {2, 2}})},
      {"bars, 5 ticks", kUnitBars, 44100, 0, 5, ticked(5, {{1, -1}})},
      {"bars, 10 ticks", kUnitBars, 44100, 0, 10, ticked(10, {{1, -1}, {2, 2}, {5, 5}})},
      {"bars, 16 ticks", kUnitBars, 44100, 0, 16, ticked(16, {{1, -1}, {2, 2}, {4, 4}, {8, 8}})},
      {"bars, 32 ticks", kUnitBars, 44100, 0, 32, ticked(32, {{1, -1}, {2, 2}, {4, 4}, {8, 8}, {16, 2}})},
      {"bars, 34 ticks", kUnitBars, 44100, 0, 34, ticked(34, {{1, -1}, {2, 2}, {17, 2}})},
      {"bars, 480 ticks", kUnitBars, 44100, 0, 480,
       ticked(480, {{1, -1}, {2, 2}, {4, 4}, {5, 5}, {8, 8}, {10, 10}, {16, 2},
                    {30, 2}, {48, 2}, {60, 2}, {96, 2}, {120, 2}, {240, 2}})},
      {"bars at 60 a minute", kUnitBars, 44100, 60, 1,
       [&] {
         std::vector<Entry> b = beats;
         for (Entry& e : b) e.first *= 2;
         return b;
       }()},
      {"CD frames", kUnitCdFrames, 44100, 0, 0, clocked(44100, 75, {{1, -1}, {5, 5}, {25, 5}})},
      {"seconds", kUnitSeconds, 44100, 0, 0, clocked(44100, 1, {{1, -1}})},
      {"milliseconds as a clock", 9, 44100, 0, 0,
       clocked(44100, 1000, {{1, -1}, {2, 2}, {5, 5}, {8, 8}, {10, 10}, {20, 2}, {25, 5}, {50, 5},
                             {100, 10}, {200, 2}, {500, 5}})},
      {"24 frames", 12, 48000, 0, 0, clocked(48000, 24, {{1, -1}, {2, 2}, {8, 8}})},
      {"25 frames", 13, 48000, 0, 0, clocked(48000, 25, {{1, -1}, {5, 5}})},
      {"30 frames", 14, 48000, 0, 0, clocked(48000, 30, {{1, -1}, {2, 2}, {5, 5}, {10, 10}})},
      {"feet of 40 frames", kUnitFeet40, 44100, 0, 0, filmed(1470, 58800, {{1, 10}, {5, 5}, {10, 10}})},
      {"feet of 16 frames", kUnitFeet16, 44100, 0, 0, filmed(1470, 23520, {{1, 10}, {4, 4}})},
      {"feet of 40 frames, cut to whole samples", kUnitFeet40, 44101, 0, 0,
       filmed(44101 / 30.0, 58801, {{1, 10}, {5, 5}, {10, 10}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo p{};
    p.pi_TimeUnit = c.unit;
    p.pi_Rate = c.rate;
    p.pi_Tempo = c.tempo;
    p.pi_TicksPerQuarter = c.ticks;
    BuildRulerScale(&p);
    ASSERT_LE(c.entries.size(), 40u);
    for (size_t i = 0; i < 40; ++i) {
      const RulerScaleEntry& e = RulerScaleTable()[i];
      const Entry want = i < c.entries.size() ? c.entries[i] : Entry{1.0e9, 10};
      EXPECT_NEAR(e.step, want.first, want.first * 1e-12) << i;
      EXPECT_EQ(e.longDivisor, 1.0) << i;
      EXPECT_EQ(e.shortDivisor, want.second) << i;
    }
  }
}

// The step picked for a minimum length is the first step above it, never
// one equal to it, and past the 39th entry the 39th.
TEST(RulerScale, TheStepPickedIsTheFirstAboveTheMinimum) {
  ProjektInfo p{};
  p.pi_Rate = 44100;
  p.pi_TimeUnit = kUnitSamples;
  struct Row {
    double minimum;
    double step;
    int index;
  };
  const Row rows[] = {
      {0, 1, 0},    {0.5, 1, 0}, {1, 2, 1},   {1.5, 2, 1}, {4.999, 5, 2}, {5, 10, 3},
      {10, 20, 4},  {49, 50, 5}, {50, 100, 6}, {2e12, 5e12, 38}, {5e12, 5e12, 38}, {1e30, 5e12, 38},
  };
  for (const Row& r : rows) {
    int index = -1;
    EXPECT_DOUBLE_EQ(FindRulerStep(&p, r.minimum, &index), r.step) << r.minimum;
    EXPECT_EQ(index, r.index) << r.minimum;
  }
}

// The ruler counts from the grid's origin while the project snaps to its
// grid: its ticks (row y - 2, every short interval) and the grid lines of
// its labelled positions stand at the origin plus whole intervals. One
// sample a pixel over 1000 .. 1400, so the label "1400" asks for a step
// of 50 samples (short ticks every 10) or more.
TEST(RulerScale, TicksAndGridLinesCountFromTheGridOrigin) {
  struct Case {
    const char* name;
    uint32_t snapFlags;
    int32_t snapMode;
    int64_t origin;  // where the ruler should count from
  };
  const Case cases[] = {
      {"snapping off", 0, 3, 0},
      {"beat grid", kSnapOn, 3, 37},
      {"range-length grid", kSnapOn, 2, 37},
      {"bar grid", kSnapOn, 4, 37},
      {"object edges", kSnapOn, kSnapObjectEdges, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo p{};
    p.pi_Rate = 44100;
    p.pi_TimeUnit = kUnitSamples;
    p.pi_SnapFlags = c.snapFlags;
    p.pi_SnapMode = c.snapMode;
    p.pi_GridOrigin = 37;
    EXPECT_EQ(RulerOrigin(&p), c.origin);
    ViewMapping m{0, 20, 400, 30, 32767.0f, -32768.0f, 1000, 1400};
    // The positions of the marked columns of row `row` (or of any row of
    // the lane), in pixels of colour `colour`.
    auto marked = [&](int tickFlags, COLORREF colour, bool lane) {
      Surface surf(400, 60);
      const RECT all{0, 0, 400, 60};
      HBRUSH black = ::CreateSolidBrush(0);
      ::FillRect(surf.dc, &all, black);
      ::DeleteObject(black);
      DrawRulerTicksAndGrid(surf.dc, &p, &m, tickFlags);
      std::vector<int64_t> at;
      for (int x = 0; x < 400; ++x) {
        bool hit = false;
        for (int y = lane ? 20 : 18; y < (lane ? 50 : 19) && !hit; ++y) hit = ::GetPixel(surf.dc, x, y) == colour;
        if (hit) at.push_back(PixelToPosition(&m, x));
      }
      return at;
    };
    const std::vector<int64_t> ticks = marked(3, 0xEBEBEB, false);
    EXPECT_GE(ticks.size(), 20u);
    for (const int64_t t : ticks) EXPECT_EQ((t - c.origin) % 10, 0) << t;
    const std::vector<int64_t> lines = marked(0, 0xC0C0C0, true);
    EXPECT_GE(lines.size(), 4u);
    for (const int64_t l : lines) EXPECT_EQ((l - c.origin) % 50, 0) << l;
  }
}

// A lane's dotted grid leaves the lane showing between its dots, whatever
// background mode the caller's DC was left in, and the DC gets its mode
// back.
TEST(RulerScale, TheGridsDotsLeaveTheLaneBetweenThemInAnOpaqueDc) {
  ProjektInfo p{};
  p.pi_Rate = 44100;
  p.pi_TimeUnit = kUnitSamples;
  const ViewMapping m{0, 20, 400, 30, 32767.0f, -32768.0f, 1000, 1400};
  Surface surf(400, 60);
  const RECT all{0, 0, 400, 60};
  HBRUSH black = ::CreateSolidBrush(0);
  ::FillRect(surf.dc, &all, black);
  ::DeleteObject(black);
  ::SetBkMode(surf.dc, OPAQUE);
  ::SetBkColor(surf.dc, 0xFF00FF);
  DrawTimeRuler(&p, &m, surf.dc, 0, kRulerOwnDc);
  int grid = 0, other = 0;
  for (int y = 20; y < 50; ++y) {
    for (int x = 0; x < 400; ++x) {
      const COLORREF px = ::GetPixel(surf.dc, x, y);
      grid += px == 0xC0C0C0 ? 1 : 0;
      other += px != 0xC0C0C0 && px != 0 ? 1 : 0;
    }
  }
  EXPECT_GT(grid, 4 * 10);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(::GetBkMode(surf.dc), OPAQUE);
}

// Bringing the cursor into sight is a move of the view by the user: for
// two seconds after it the view does not follow the play position, which
// would take the section away again.
TEST_F(ProjectWindowTest, KeepingTheCursorInSightHoldsOffFollowingThePlayPosition) {
  InstallPlayCursorDrawing();
  ProjektInfo* p = Wave("follow-hold", 20000);
  ASSERT_NE(p, nullptr);
  (void)LayoutProjectWindow(p, RECT{0, 0, 400, 200});
  TransportSettings& settings = GetTransportSettings();
  const TransportSettings saved = settings;
  // Following switched on, and due whenever it may run.
  settings.flags |= 0x1;
  settings.flags3 |= 0x8000;
  EXPECT_EQ(IsAutoScrollDue(p), MsSinceUserViewMove() >= 2000 ? 1 : 0);
  ViewMapping* m = GetMasterMapping(p, 0);
  m->vm_First = 0;
  m->vm_Last = 4000;
  p->pi_RangeInfo = RangeInfo{15000, 15000, 0, 0, -1, -1};
  KeepCursorVisible(p, true);
  EXPECT_LT(MsSinceUserViewMove(), 2000u);
  EXPECT_EQ(IsAutoScrollDue(p), 0);
  settings = saved;
}

// A zoom about a point keeps that point where it stood in the section: at
// the section's start, its end, a quarter in; a section of no width has no
// place to keep, and the point comes to its middle.
TEST_F(ProjectWindowTest, AZoomAboutAPointKeepsItsPlaceInTheSection) {
  ProjektInfo* p = Wave("pivot", 20000);
  (void)LayoutProjectWindow(p, RECT{0, 0, 400, 200});
  ViewMapping* m = GetMasterMapping(p, 0);
  struct Case {
    const char* what;
    int64_t first, last, pivot;
    int64_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"at the start", 8000, 12000, 8000, 8000, 10000},
      {"at the end", 8000, 12000, 12000, 10000, 12000},
      {"a quarter in", 8000, 12000, 9000, 8500, 10500},
      {"no width", 10000, 10000, 10000, 9000, 11000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->vm_First = c.first;
    m->vm_Last = c.last;
    ASSERT_NE(ZoomSection(p, m, 2000, c.pivot, -1), nullptr);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantLast);
  }
}

// Without a point to keep, a zoom centres on the cursor or on the range's
// left end when they lie in the section (both ends included), except on a
// range wholly inside that starts at the section's start; otherwise on the
// section's middle. An end to keep comes first while the width fits before
// it, and the new section is held inside the project.
TEST_F(ProjectWindowTest, AZoomWithoutAPointCentresOnTheCursorOrTheRangesLeftEnd) {
  ProjektInfo* p = Wave("centre", 20000);
  (void)LayoutProjectWindow(p, RECT{0, 0, 400, 200});
  ViewMapping* m = GetMasterMapping(p, 0);
  struct Case {
    const char* what;
    int64_t first, last;  // the section before
    int64_t left, right;  // the range
    int64_t pivot, endAt;
    int64_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"a cursor inside", 8000, 12000, 9000, 9000, -1, -1, 8000, 10000},
      {"a cursor at the start", 8000, 12000, 8000, 8000, -1, -1, 7000, 9000},
      {"a cursor at the end", 8000, 12000, 12000, 12000, -1, -1, 11000, 13000},
      {"a cursor before", 8000, 12000, 7999, 7999, -1, -1, 9000, 11000},
      {"a cursor after", 8000, 12000, 12001, 12001, -1, -1, 9000, 11000},
      {"a range from the start on past the end", 8000, 12000, 8000, 15000, -1, -1, 7000, 9000},
      {"a range from inside past the end", 8000, 12000, 9000, 15000, -1, -1, 8000, 10000},
      {"a range inside", 8000, 12000, 9000, 11000, -1, -1, 8000, 10000},
      {"a range inside from the start", 8000, 12000, 8000, 11000, -1, -1, 9000, 11000},
      {"a range from the end on", 8000, 12000, 12000, 15000, -1, -1, 11000, 13000},
      {"a range from before", 8000, 12000, 7999, 11000, -1, -1, 9000, 11000},
      {"a range from after", 8000, 12000, 12001, 15000, -1, -1, 9000, 11000},
      {"a point outside counts as none", 8000, 12000, 9000, 9000, 7000, -1, 8000, 10000},
      {"an end to keep", 8000, 12000, 9000, 9000, 10500, 5000, 3000, 5000},
      {"an end the width just fits before", 8000, 12000, 9000, 9000, -1, 2000, 0, 2000},
      {"an end too near the start", 8000, 12000, 9000, 9000, -1, 1999, 8000, 10000},
      {"past the project's end", 18000, 20000, 19900, 19900, -1, -1, 18000, 20000},
      {"before its start", 0, 4000, 100, 100, -1, -1, 0, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->vm_First = c.first;
    m->vm_Last = c.last;
    p->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, -1, -1};
    ASSERT_NE(ZoomSection(p, m, 2000, c.pivot, c.endAt), nullptr);
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantLast);
  }
}

// "Zoom In" halves the section around what the user looks at: a cursor
// inside the section (its ends included), the range's end when only that
// lies inside, the range's start when that lies inside, else the
// section's middle; never before 0 nor past the project's end. "Zoom Out"
// doubles it around its middle within the same ends.
TEST_F(ProjectWindowTest, ZoomInCentresOnTheCursorOrTheRangeAndZoomOutWidensWithinTheProject) {
  ProjektInfo* p = Wave("zoom-centres", 20000);
  (void)LayoutProjectWindow(p, RECT{0, 0, 400, 200});
  ViewMapping* m = GetMasterMapping(p, 0);
  struct Case {
    const char* what;
    bool in;
    int64_t first, last, left, right;
    int64_t wantFirst, wantLast;
  };
  const Case cases[] = {
      {"a cursor inside", true, 1000, 9000, 8000, 8000, 6000, 10000},
      {"a cursor on the start", true, 1000, 9000, 1000, 1000, 0, 4000},
      {"a cursor on the end", true, 1000, 9000, 9000, 9000, 7000, 11000},
      {"a cursor before the section", true, 1000, 9000, 500, 500, 3000, 7000},
      {"a cursor after the section", true, 1000, 9000, 12000, 12000, 3000, 7000},
      {"only the range's end inside", true, 1000, 9000, 500, 6000, 4000, 8000},
      {"the range's end on the section's end", true, 1000, 9000, 500, 9000, 3000, 7000},
      {"the range's start inside", true, 1000, 9000, 5000, 15000, 3000, 7000},
      {"the range's start near the section's start", true, 1000, 9000, 2000, 15000, 0, 4000},
      {"the range's start on the section's end", true, 1000, 9000, 9000, 12000, 3000, 7000},
      {"a cursor near the project's end", true, 12000, 20000, 19000, 19000, 16000, 20000},
      {"out in the middle", false, 8000, 12000, 10000, 10000, 6000, 14000},
      {"out near the start", false, 1000, 9000, 5000, 5000, 0, 13000},
      {"out near the end", false, 12000, 20000, 15000, 15000, 8000, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->vm_First = c.first;
    m->vm_Last = c.last;
    p->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, -1, -1};
    if (c.in) {
      ZoomIn(p, 0);
    } else {
      ZoomOut(p, 0);
    }
    EXPECT_EQ(m->vm_First, c.wantFirst);
    EXPECT_EQ(m->vm_Last, c.wantLast);
    EXPECT_EQ(p->pi_Length, 20000) << "a wave never grows";
  }
}

TEST_F(ProjectWindowTest, SectionLimits) {
  ProjektInfo* p = Wave("sect", 20000);
  (void)LayoutProjectWindow(p, RECT{0, 0, 400, 200});
  ViewMapping* m = GetMasterMapping(p, 0);
  struct Case {
    int64_t width;
    int64_t first, last;
  };
  for (const Case c : {Case{0, 9999, 10001}, Case{1, 9999, 10001}, Case{50000, 0, 20000}}) {
    m->vm_First = 0;
    m->vm_Last = 20000;
    p->pi_RangeInfo = RangeInfo{30000, 30000, 0, 0, -1, -1};
    ZoomSection(p, m, c.width, -1, -1);
    EXPECT_EQ(m->vm_First, c.first) << c.width;
    EXPECT_EQ(m->vm_Last, c.last) << c.width;
  }
  p->pi_RangeInfo = RangeInfo{100, 100, 0, 0, -1, -1};
  m->vm_First = 100;
  m->vm_Last = 107;
  ZoomIn(p, 0);
  EXPECT_EQ(m->vm_Last - m->vm_First, 7) << "below 8 samples nothing zooms";
  m->vm_Last = 108;
  ZoomIn(p, 0);
  EXPECT_EQ(m->vm_First, 98);
  EXPECT_EQ(m->vm_Last, 102);
  const RememberedSections remembered = GetRememberedSections(p);
  EXPECT_EQ(remembered.a[1], 108);
  EXPECT_EQ(remembered.b[0], 98);
}

// "Zoom In" halves the section around the play position while this
// project plays there, else by its range: a play position outside the
// section, or another project playing, leave the range's rule.
TEST_F(ProjectWindowTest, ZoomInCentresOnThePlayPositionOnlyWhileThisProjectPlaysInTheSection) {
  // The window opened last is the one in front that the command reaches.
  ProjektInfo* other = OpenFileByType(SoxWave("zoomother", 1, 16, 2.0), 0, 1, nullptr, nullptr, 0);
  ProjektInfo* p = OpenFileByType(SoxWave("zoomplay", 1, 16, 2.0), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(other, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    ProjektInfo* playing;  // null: nothing plays
    bool started;          // false: preloaded, not yet playing
    int64_t play;
    int64_t left, right;   // the range
    int64_t first, last;   // the section afterwards
  };
  // The section 0 .. 40000: a quarter of it is 10000.
  const Case cases[] = {
      {"a range, nothing plays", nullptr, false, 0, 15000, 17000, 5000, 25000},
      {"a cursor, nothing plays", nullptr, false, 0, 30000, 30000, 20000, 40000},
      {"this project plays in the section", p, true, 25000, 15000, 17000, 15000, 35000},
      {"near the start", p, true, 4000, 30000, 30000, 0, 20000},
      {"this project plays past the section", p, true, 50000, 15000, 17000, 5000, 25000},
      {"another project plays", other, true, 25000, 15000, 17000, 5000, 25000},
      // Preloaded, its unit holds a position, but nothing plays yet.
      {"this project preloaded only", p, false, 25000, 15000, 17000, 5000, 25000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetFocus(view->m_hWnd);
    ui::testing::Pump();
    if (c.playing != nullptr) {
      c.playing->pi_RangeInfo = RangeInfo{0, 0, 0, 0, -1, -1};
      ASSERT_EQ(PreLoadPlay(c.playing, 1.0, 1), 1);
      if (c.started) {
        ASSERT_EQ(StartPreLoadedPlay(c.playing, 0), 1);
      }
      // Where the device has played to, as the playback thread records it.
      GetPlayUnitOfProject(c.playing)->playPosition.store(c.play);
    }
    ViewMapping* m = GetMasterMapping(p, 0);
    m->vm_First = 0;
    m->vm_Last = 40000;
    p->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, -1, -1};
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdZoomIn, 0);
    EXPECT_EQ(m->vm_First, c.first);
    EXPECT_EQ(m->vm_Last, c.last);
    if (c.playing != nullptr) StopPlayback(0x3);
  }
}

TEST(ViewDraw, InvertingTheDifferenceTwiceRestores) {
  Surface surf(40, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ::SetPixel(surf.dc, x, y, RGB(x * 6, y * 6, 77));
  }
  std::vector<COLORREF> before;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) before.push_back(::GetPixel(surf.dc, x, y));
  }
  const RECT a{5, 5, 20, 25}, b{10, 12, 30, 35}, distant{32, 0, 38, 4};
  InvertRectDifference(surf.dc, a, b);
  // Inside both: untouched; inside one: inverted.
  EXPECT_EQ(::GetPixel(surf.dc, 15, 15), before[15 * 40 + 15]);
  EXPECT_EQ(::GetPixel(surf.dc, 6, 6), before[6 * 40 + 6] ^ 0xFFFFFF);
  EXPECT_EQ(::GetPixel(surf.dc, 25, 30), before[30 * 40 + 25] ^ 0xFFFFFF);
  InvertRectDifference(surf.dc, a, b);
  InvertRectDifference(surf.dc, a, distant);
  InvertRectDifference(surf.dc, a, distant);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(::GetPixel(surf.dc, x, y), before[y * 40 + x]) << x << "," << y;
  }
}

// A header's switches: 14 px squares in a row from 6 px inside its left
// edge, 18 px apart, 20 px under its top or 2 px above its bottom when
// that is higher, never above its first row; the lane-size button 12 px
// square, 5 px inside the right edge and 3 px under the top. Switches
// need 36 rows, the lane-size button 16 rows and 36 columns; the meters
// start 4 px under the switches.
TEST(TrackHeaderGeometry, SwitchesAndTheLaneSizeButtonStandAtTheirPixels) {
  struct Case {
    RECT header;
    int which;
    RECT want;
  };
  const Case cases[] = {
      {{0, 100, 200, 200}, 0, {6, 120, 20, 134}},
      {{0, 100, 200, 200}, 1, {24, 120, 38, 134}},
      {{0, 100, 200, 200}, 2, {42, 120, 56, 134}},
      {{10, 100, 200, 200}, 0, {16, 120, 30, 134}},
      {{0, 100, 200, 135}, 0, {6, 119, 20, 133}},   // 135 - 14 - 2 above 100 + 20
      {{0, 100, 200, 136}, 0, {6, 120, 20, 134}},   // both give 120
      {{0, 100, 200, 137}, 0, {6, 120, 20, 134}},
      {{0, 100, 200, 116}, 0, {6, 101, 20, 115}},   // 116 - 16 = 100: the row under the top
      {{0, 100, 200, 117}, 0, {6, 101, 20, 115}},
      {{0, 100, 200, 118}, 0, {6, 102, 20, 116}},
      {{0, 100, 200, 200}, kHeaderLaneSize, {183, 103, 195, 115}},
      {{0, 40, 120, 60}, kHeaderLaneSize, {103, 43, 115, 55}},
  };
  for (const Case& c : cases) {
    const RECT r = TrackHeaderSwitchRect(c.header, c.which);
    SCOPED_TRACE(testing::Message() << "header " << c.header.left << "," << c.header.top << "-" << c.header.right << ","
                                    << c.header.bottom << " switch " << c.which);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  const RECT slot5 = HeaderSwitchSlotRect(RECT{0, 100, 200, 200}, 5);
  EXPECT_EQ(slot5.left, 96);
  EXPECT_EQ(slot5.right, 110);
  EXPECT_EQ(HeaderMeterTop(RECT{0, 100, 200, 200}), 138);
  EXPECT_EQ(HeaderMeterTop(RECT{0, 100, 200, 135}), 137);
  struct Room {
    RECT header;
    bool switches, laneSize;
  };
  for (const Room& c : {Room{{0, 0, 200, 36}, true, true}, Room{{0, 0, 200, 35}, false, true},
                        Room{{0, 0, 200, 16}, false, true}, Room{{0, 0, 200, 15}, false, false},
                        Room{{0, 0, 36, 16}, false, true}, Room{{0, 0, 35, 16}, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.header.right << " x " << c.header.bottom);
    EXPECT_EQ(HeaderHasSwitchRoom(c.header), c.switches);
    EXPECT_EQ(HeaderHasLaneSizeRoom(c.header), c.laneSize);
  }
}

TEST(ViewMarkers, AMarkerAtTheSectionEndIsDrawnOneOutsideIsNot) {
  const ViewMapping m{0, 0, 100, 20, 1, -1, 1000, 2000};
  EXPECT_TRUE(IsMarkerVisible(&m, 2000));
  EXPECT_TRUE(IsMarkerVisible(&m, 1000));
  EXPECT_FALSE(IsMarkerVisible(&m, 2001));
  EXPECT_FALSE(IsMarkerVisible(&m, 999));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// While the tempo is changed in real time a marker stands at its position
// times the factor, unless the factor is 0 or 1 within a millionth; the
// open tempo dialog's factor goes before a rate conversion's, and that one
// counts only for its own project. The glyph's top row is black.
TEST_F(ProjectWindowTest, MarkersStandAtTheirTempoScaledPositions) {
  ProjektInfo* p = Wave("tempo-marks", 4000);
  ProjektInfo* other = Wave("tempo-other", 4000);
  MarkerRequest r;
  r.start = r.end = 1000;
  r.mode = kMarkerRequestNew;
  ASSERT_NE(NewCursorEntry(p, r, 0), nullptr);
  ViewMapping* master = &ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Views[0];
  *master = ViewMapping{0, kRulerHeight, 400, 50, 32767, -32768, 0, 4000};
  struct Case {
    double dialog, rate;
    const ProjektInfo* rateProject;
    int64_t shownAt;  // -1: outside the section
  };
  const Case cases[] = {
      {0, 0, nullptr, 1000},          {1.0, 0, nullptr, 1000},     {1.0000005, 0, nullptr, 1000},
      {2.0, 0, nullptr, 2000},        {0.5, 0, nullptr, 500},      {0, 2.0, other, 1000},
      {0, 3.0, p, 3000},              {0.5, 3.0, p, 500},          {4.5, 0, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog << " " << c.rate);
    PublishTempoDialogFactor(c.dialog);
    PublishRealtimeRateFactor(c.rateProject, c.rate);
    Surface s(400, kRulerHeight);
    const RECT all{0, 0, 400, kRulerHeight};
    HBRUSH white = ::CreateSolidBrush(0xFFFFFF);
    ::FillRect(s.dc, &all, white);
    ::DeleteObject(white);
    DrawRulerAndMarkers(p, s.dc, 0, all);
    int glyph = -1;
    for (int x = 0; x < 400 && glyph < 0; ++x) glyph = ::GetPixel(s.dc, x, 0) == 0 ? x : -1;
    const int expected = c.shownAt < 0 ? -1 : PositionToPixel(master, c.shownAt) - 4;
    EXPECT_EQ(glyph, expected);
  }
  PublishTempoDialogFactor(0);
  PublishRealtimeRateFactor(nullptr, 0);
  EXPECT_EQ(GetRealtimeTempoFactor(p), 1.0);
  // Long positions keep every frame and pass 2^31.
  EXPECT_EQ(TempoScaledPosition(16777217, 3.0), 50331651);
  EXPECT_EQ(TempoScaledPosition(3000000000LL, 1.5), 4500000000LL);
  EXPECT_EQ(TempoScaledPosition(7, 1.5), 11);
  EXPECT_EQ(TempoScaledPosition(7, 1e-7), 7);
}

// The CD tracks' names over the first track of an arrangement window: each
// on a pale bar from its marker to the next CD track marker; a plain
// marker and the other tracks get none.
TEST_F(ProjectWindowTest, TheFirstTrackShowsTheCdTrackNames) {
  ProjektInfo* vip = Arrangement("cd-names", 2, 44100, 40000);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  struct Mark {
    int64_t at;
    const char* name;
    bool cd;
  };
  for (const Mark& k : {Mark{4000, "Intro", true}, Mark{20000, "Plain", false}, Mark{24000, "Song", true}}) {
    MarkerRequest r;
    r.start = r.end = k.at;
    r.mode = kMarkerRequestNew;
    r.name = k.name;
    MarkerListEntry* e = NewCursorEntry(vip, r, 0);
    ASSERT_NE(e, nullptr);
    if (k.cd) e->ml_TypeBits |= kMarkerCdTrack;
  }
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "cd-names");
  SampleInfo* t0 = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* t1 = ListNextAs(t0);
  const ViewMapping& m0 = t0->si_Views[0];
  const ViewMapping& m1 = t1->si_Views[0];
  auto pale = [&](const ViewMapping& m, int64_t from, int64_t to) {
    const int xa = PositionToPixel(&m, from), xb = PositionToPixel(&m, to);
    return CountColour(shot, QRect(xa, m.vm_Y0 + 18, std::max(xb - xa, 1), 10), kCdNameBarColour);
  };
  EXPECT_GT(pale(m0, 4000, 24000), 20);
  EXPECT_GT(pale(m0, 24000, 40000), 20);
  EXPECT_EQ(pale(m0, 0, 3900), 0);
  EXPECT_EQ(pale(m1, 0, 40000), 0);
  // The first bar ends before the next CD track's marker.
  const int xNext = PositionToPixel(&m0, 24000);
  EXPECT_EQ(CountColour(shot, QRect(xNext, m0.vm_Y0 + 18, 2, 10), kCdNameBarColour), 0);
}

TEST_F(ProjectWindowTest, CaptionsNameChannelsAndResolution) {
  struct Case {
    int bits;
    uint32_t flags;
    int channels;
    const char* part;
  };
  for (const Case c : {Case{16, kSiRam, 1, "  Mono 16 Bit 44100 Hz"}, Case{16, kSiRam | kSiStereo, 2, "  Stereo 16 Bit"},
                       Case{32, kSiRam, 1, "  Mono 32 Bit (Float) 44100 Hz"}}) {
    ProjektInfo* p = Wave("cap", 44100, 44100, c.bits, c.flags, c.channels);
    ASSERT_NE(p, nullptr);
    const std::string caption = BuildProjectCaption(p);
    EXPECT_NE(caption.find(c.part), std::string::npos) << caption;
    EXPECT_NE(caption.find("L: 00:00:01.000"), std::string::npos) << caption;
    p->pi_ChangeCount = 1;
    EXPECT_EQ(BuildProjectCaption(p).substr(BuildProjectCaption(p).size() - 2), " *");
    CloseProjekt(p, 1);
  }
  // Two channels of their own without the stereo flag.
  ProjektInfo* lr = Wave("lr", 100, 44100, 16, kSiRam, 1);
  SampleInfo* first = ListFirstAs<SampleInfo>(&lr->pi_Samples);
  first->si_Channels = 2;
  EXPECT_NE(BuildProjectCaption(lr).find("  L & R 16 Bit"), std::string::npos) << BuildProjectCaption(lr);
  first->si_Channels = 1;
}

// A wave project's caption names its audio: the project's sample
// extension on the name unless the project keeps its own (flag bit 0), and
// a title text, when it has one, in quotes in place of the name.
TEST_F(ProjectWindowTest, AWaveCaptionNamesItsAudioOrItsTitle) {
  ProjektInfo* p = Wave("named", 44100, 44100, 16, kSiRam, 1);
  ASSERT_NE(p, nullptr);
  char* const title = p->pi_AlbumTitle;
  const uint32_t flags = p->pi_Flags;
  struct Case {
    const char* what;
    const char* name;
    const char* ext;
    uint32_t flags;
    const char* title;
    const char* caption;  // up to the channels
  };
  char best[] = "Best Of";
  char none[] = "";
  const Case cases[] = {
      {"the sample extension", "song.HDP", ".wav", 0, nullptr, "song.wav  Mono"},
      {"a name without one", "song", ".aif", 0, nullptr, "song.aif  Mono"},
      {"the project keeps its own", "song.HDP", ".wav", 0x1, nullptr, "song.HDP  Mono"},
      {"no sample extension", "song.HDP", "", 0, nullptr, "song.HDP  Mono"},
      {"a title", "song.HDP", ".wav", 0, best, "\"Best Of\"  Mono"},
      {"an empty title", "song.HDP", ".wav", 0, none, "song.wav  Mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::snprintf(p->pi_Name, sizeof p->pi_Name, "%s", c.name);
    std::snprintf(p->pi_SampleExt, sizeof p->pi_SampleExt, "%s", c.ext);
    p->pi_Flags = (flags & ~0x1u) | c.flags;
    p->pi_AlbumTitle = const_cast<char*>(c.title);
    const std::string caption = BuildProjectCaption(p);
    EXPECT_EQ(caption.substr(0, std::strlen(c.caption)), c.caption) << caption;
  }
  p->pi_AlbumTitle = title;
  p->pi_Flags = flags;
  CloseProjekt(p, 1);
}

// Files opened as a user opens them: the caption names the resolution the
// file stores (a 24-bit file read into float samples still says 24 bits and
// counts 3 bytes a sample) and its size.
TEST_F(ProjectWindowTest, OpenedFilesCaptionTheirStoredResolutionAndSize) {
  struct Case {
    int channels;
    const char* sox;  // the encoding asked of sox
    const char* caption;
    const char* ffmpeg = nullptr;  // the coding ffmpeg writes the file anew in
    const char* length = "1.0";    // as sox's synth takes it ("1s": one frame)
  };
  // The first values of a file as sox reads them (-1 .. 1), interleaved.
  const auto SoxLevels = [](const std::string& path, size_t count) {
    std::vector<double> v;
    FILE* in = ::popen(("sox " + path + " -t f64 - 2>/dev/null").c_str(), "r");
    if (in == nullptr) return v;
    double x = 0;
    while (v.size() < count && std::fread(&x, sizeof x, 1, in) == 1) v.push_back(x);
    ::pclose(in);
    return v;
  };
  for (const Case& c :
       {Case{1, "-b 8", "  Mono 8 Bit 44100 Hz L: 00:00:01.000 M: 44.100"},
        Case{2, "-b 16", "  Stereo 16 Bit 44100 Hz L: 00:00:01.000 M: 176.400"},
        Case{1, "-b 24", "  Mono 24 Bit 44100 Hz L: 00:00:01.000 M: 132.300  (24 Bit PCM)"},
        Case{2, "-b 24", "  Stereo 24 Bit 44100 Hz L: 00:00:01.000 M: 264.600  (24 Bit PCM)"},
        Case{1, "-e floating-point -b 32", "  Mono 32 Bit (Float) 44100 Hz L: 00:00:01.000 M: 176.400"},
        // 32-bit integers are held as float; the caption still names what
        // the file stores, in every form of header writers use.
        Case{1, "-e signed-integer -b 32", "  Mono 32 Bit 44100 Hz L: 00:00:01.000 M: 176.400"},
        Case{2, "-e signed-integer -b 32", "  Stereo 32 Bit 44100 Hz L: 00:00:01.000 M: 352.800"},
        Case{1, "-e signed-integer -b 32 -t wavpcm", "  Mono 32 Bit 44100 Hz L: 00:00:01.000 M: 176.400"},
        Case{1, "-e signed-integer -b 32", "  Mono 32 Bit 44100 Hz L: 00:00:01.000 M: 176.400", "-c:a pcm_s32le"},
        Case{2, "-e floating-point -b 32", "  Stereo 32 Bit (Float) 44100 Hz L: 00:00:01.000 M: 352.800",
             "-c:a pcm_f32le"},
        // One frame: the bytes of that frame.
        Case{1, "-b 16", "  Mono 16 Bit 44100 Hz L: 00:00:00.000 M: 2", nullptr, "1s"},
        Case{2, "-b 16", "  Stereo 16 Bit 44100 Hz L: 00:00:00.000 M: 4", nullptr, "1s"},
        Case{2, "-b 24", "  Stereo 24 Bit 44100 Hz L: 00:00:00.000 M: 6  (24 Bit PCM)", nullptr, "1s"},
        Case{1, "-e floating-point -b 32", "  Mono 32 Bit (Float) 44100 Hz L: 00:00:00.000 M: 4", nullptr, "1s"}}) {
    SCOPED_TRACE(std::string(c.sox) + " " + (c.ffmpeg != nullptr ? c.ffmpeg : ""));
    const std::string path = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-res" + std::to_string(files_.size()) + ".wav";
    const std::string made = c.ffmpeg != nullptr ? path + ".sox.wav" : path;
    const std::string cmd = "sox -n -r 44100 -c " + std::to_string(c.channels) + " " + c.sox + " " + made +
                            " synth " + c.length + " sine 440 vol 0.8 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    files_.push_back(path);
    if (c.ffmpeg != nullptr) {
      // ffmpeg writes the extensible header, with an INFO list before the data.
      files_.push_back(made);
      const std::string convert = "ffmpeg -nostdin -v error -y -i " + made + " " + c.ffmpeg + " " + path;
      if (std::system(convert.c_str()) != 0) continue;  // no ffmpeg here
    }
    ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
    ASSERT_NE(p, nullptr);
    const std::string caption = BuildProjectCaption(p);
    const size_t at = caption.find("  ");
    ASSERT_NE(at, std::string::npos) << caption;
    EXPECT_EQ(caption.substr(at), c.caption);
    // Wide samples read at the level sox reads them.
    ProjektInfo* wave = p->pi_Kind == kProjektWave ? p : periphery::GetLinkedWaveProjekt(p);
    SampleInfo* s = wave != nullptr ? ListFirstAs<SampleInfo>(&wave->pi_Samples) : nullptr;
    ASSERT_NE(s, nullptr);
    if (s->si_Width == 4) {
      const std::vector<double> expected = SoxLevels(path, 64 * c.channels);
      std::vector<float> got(expected.size());
      ASSERT_TRUE(ReadSampleValues(s, 0, got.data(), static_cast<int64_t>(got.size()) * 4));
      for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], 1e-6) << "value " << i;
    }
    ASSERT_EQ(CloseProjekt(p, 0), 1);
    ui::testing::Pump();
  }
}

// Audio read in place from its file (an AIFF file is read through its
// reader, not copied): the caption's size is the file's own byte count,
// header included, not what the samples take in memory; a file emptied
// meanwhile says 0, a file gone leaves the size of the samples.
TEST_F(ProjectWindowTest, ACaptionOfAudioReadInPlaceGivesTheFilesSize) {
  const std::string path = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-inplace.aiff";
  const std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + path + " synth 0.5 sine 440 vol 0.8 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  files_.push_back(path);
  const int64_t fileBytes = static_cast<int64_t>(std::filesystem::file_size(path));
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  ProjektInfo* wave = p->pi_Kind == kProjektWave ? p : periphery::GetLinkedWaveProjekt(p);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(wave->pi_FileFlags & kSiReader, 0u);
  const SampleInfo* first = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  ASSERT_NE(first, nullptr);
  const int64_t sampleBytes = int64_t{first->si_Width} * first->si_Channels * wave->pi_Length;
  ASSERT_NE(sampleBytes, fileBytes);
  struct Case {
    const char* what;
    std::function<void()> change;
    int64_t shown;
  };
  const Case cases[] = {
      {"as opened", [] {}, fileBytes},
      {"emptied", [&] { std::filesystem::resize_file(path, 0); }, 0},
      {"gone", [&] { std::filesystem::remove(path); }, sampleBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const std::string caption = BuildProjectCaption(p);
    EXPECT_NE(caption.find(" M: " + FormatGroupedNumber64(c.shown) + "  (AIFF)"), std::string::npos) << caption;
  }
  ASSERT_EQ(CloseProjekt(p, 0), 1);
  ui::testing::Pump();
}

// The guards of the commands that need a wave or an arrangement: the right
// kind passes in silence (a wave view of an arrangement passes as a wave
// only where it is allowed), any other project or none is refused with
// one message.
TEST_F(ProjectWindowTest, TheProjectKindGuardsPassTheirKindAndTellWhyOthersAreRefused) {
  ProjektInfo* wave = Wave("guardwave", 1000);
  ProjektInfo* vip = Arrangement("guardvip", 2, 44100, 1000);
  ProjektInfo* waveView = Arrangement("guardview", 2, 44100, 1000);
  ASSERT_TRUE(wave != nullptr && vip != nullptr && waveView != nullptr);
  waveView->pi_Flags |= kPiWaveView;
  struct Case {
    const char* what;
    std::function<BOOL()> guard;
    bool passes;
  };
  const Case cases[] = {
      {"wave as wave", [&] { return RequireWaveProject(wave, 0); }, true},
      {"wave as wave, views allowed", [&] { return RequireWaveProject(wave, 1); }, true},
      {"arrangement as wave", [&] { return RequireWaveProject(vip, 1); }, false},
      {"wave view as wave, allowed", [&] { return RequireWaveProject(waveView, 1); }, true},
      {"wave view as wave, not allowed", [&] { return RequireWaveProject(waveView, 0); }, false},
      {"none as wave", [&] { return RequireWaveProject(nullptr, 1); }, false},
      {"arrangement as arrangement", [&] { return RequireVirtualProject(vip); }, true},
      {"wave as arrangement", [&] { return RequireVirtualProject(wave); }, false},
      {"none as arrangement", [&] { return RequireVirtualProject(nullptr); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    EXPECT_EQ(c.guard() != FALSE, c.passes);
    EXPECT_EQ(shown_.size(), c.passes ? 0u : 1u);
  }
  shown_.clear();
  waveView->pi_Flags &= ~kPiWaveView;
}

// Two open wave files of one name in two folders show their full paths,
// the others their names; audio decoded from a compressed file says which.
TEST_F(ProjectWindowTest, CaptionsTellTwinNamesApartAndNameTheDecodedFormat) {
  const std::string a = SoxWave("twin", 1, 16, 0.2);
  const std::string folder = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-twin";
  std::filesystem::create_directories(folder);
  const std::string b = folder + "/" + std::filesystem::path(a).filename().string();
  std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing);
  files_.push_back(b);
  ProjektInfo* first = OpenFileByType(a, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(first, nullptr);
  // Captions carry the project file's name: the stem with the project's extension.
  const std::string stem = std::filesystem::path(a).stem().string();
  const std::string alone = BuildProjectCaption(first);
  EXPECT_EQ(alone.rfind(stem + ".", 0), 0u) << alone;
  ProjektInfo* second = OpenFileByType(b, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  const std::string own = std::filesystem::path(a).parent_path().string() + "/" + stem + ".";
  EXPECT_EQ(BuildProjectCaption(first).rfind(own, 0), 0u) << BuildProjectCaption(first);
  EXPECT_EQ(BuildProjectCaption(second).rfind(folder + "/" + stem + ".", 0), 0u) << BuildProjectCaption(second);
  CloseProjekt(second, 0);
  ui::testing::Pump();
  EXPECT_EQ(BuildProjectCaption(first), alone);

  struct Case {
    uint32_t flag;
    const char* suffix;
  };
  const Case cases[] = {{kSiMp3Source, "  (MP3)"}, {kSiVorbisSource, "  (Ogg Vorbis)"}, {kSiAiffSource, "  (AIFF)"},
                        {kSiReader, "  (24 Bit PCM)"}};
  // The file's wave project, which its view describes.
  ProjektInfo* file = periphery::GetLinkedWaveProjekt(first);
  ASSERT_NE(file, nullptr);
  const uint32_t flags = file->pi_FileFlags;
  for (const Case& c : cases) {
    file->pi_FileFlags = flags | c.flag;
    const std::string caption = BuildProjectCaption(first);
    EXPECT_EQ(caption.substr(caption.size() - std::strlen(c.suffix)), c.suffix) << caption;
  }
  file->pi_FileFlags = flags;
  std::filesystem::remove_all(folder);
}

// A wave window's caption describes the arrangement the mixer shows;
// while it shows none, the window's own project. An arrangement's window
// (a file's view) describes itself, whatever the mixer shows. A wave view
// of an arrangement is described by its wave.
TEST_F(ProjectWindowTest, CaptionsDescribeTheMixersArrangement) {
  ProjektInfo* wave = nullptr;
  {
    WaveProjectMode waveWindow;
    wave = OpenFileByType(SoxWave("capmix", 2, 16, 0.25), 0, 1, nullptr, nullptr, 0);
  }
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->pi_Kind, kProjektWave);
  ASSERT_NE(GetProjectView(wave), nullptr);
  auto* frame = static_cast<CWnd*>(wave->pi_Window);
  auto title = [](CWnd* f) {
    char text[257] = {};
    ::GetWindowText(f->m_hWnd, text, 256);
    return std::string(text);
  };
  SelectProjectMixState(nullptr);
  UpdateProjectCaption(wave);
  EXPECT_NE(title(frame).find("  Stereo 16 Bit 44100 Hz"), std::string::npos) << title(frame);
  ProjektInfo* vip = Arrangement("mixer-arr", 2, 44100, 1000);
  SelectProjectMixState(vip);
  UpdateProjectCaption(wave);
  EXPECT_EQ(title(frame), BuildProjectCaption(vip));
  EXPECT_EQ(title(frame).find("Stereo"), std::string::npos) << title(frame);
  // A mixer project that has gone is not read.
  SelectProjectMixState(reinterpret_cast<ProjektInfo*>(&frame));
  UpdateProjectCaption(wave);
  EXPECT_NE(title(frame).find("  Stereo 16 Bit"), std::string::npos) << title(frame);
  // A file's view keeps its own caption while the mixer shows another.
  ProjektInfo* shown = OpenFileByType(SoxWave("capview", 1, 16, 0.25), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->pi_Flags & kPiWaveView, 0u);
  SelectProjectMixState(vip);
  UpdateProjectCaption(shown);
  const std::string own = title(static_cast<CWnd*>(shown->pi_Window));
  EXPECT_NE(own.find("capview.wav  Mono 16 Bit"), std::string::npos) << own;
  SelectProjectMixState(nullptr);
  // The wave view of an arrangement shows its wave's data, with its own
  // length (a delete in the view shortens the view, not the file).
  vip->pi_Flags |= kPiWaveView;
  vip->pi_LinkedWaveProjekt = wave;
  const int64_t kept = vip->pi_Length;
  vip->pi_Length = wave->pi_Length;
  EXPECT_EQ(BuildProjectCaption(vip), BuildProjectCaption(wave));
  vip->pi_Length = 4410;
  EXPECT_NE(BuildProjectCaption(vip).find("Stereo 16 Bit 44100 Hz L: 00:00:00.100"), std::string::npos)
      << BuildProjectCaption(vip);
  vip->pi_Length = kept;
  vip->pi_LinkedWaveProjekt = nullptr;
  vip->pi_Flags &= ~kPiWaveView;
}

TEST_F(ProjectWindowTest, StatusTextsAndTheSplitRange) {
  ProjektInfo* p = Wave("status", 100000);
  p->pi_TimeUnit = kUnitSamples;
  p->pi_RangeInfo = RangeInfo{500, 500, 0, 0, -1, -1};
  EXPECT_EQ(BuildRangeStatusText(p), "P: 500");
  p->pi_RangeInfo = RangeInfo{900, 100, 0, 0, -1, -1};
  EXPECT_EQ(BuildRangeStatusText(p), "S: 100  L: 800 E: 900");
  EXPECT_EQ(EnvelopePointStatusText(p, 7, 0.0f, 1), "P: 7   ");
  EXPECT_EQ(EnvelopePointStatusText(p, 7, 32767.0f, 0), "P: 7   -0.0 dB");
  EXPECT_EQ(EnvelopePointStatusText(p, 7, -32768.0f, 0), "P: 7   -90.0 dB");
  EXPECT_EQ(EnvelopePointStatusText(p, 7, -32768.0f, 1), "P: 7   Left off");
  // The split: range start 100, pane 1 800 px wide.
  p->pi_Displays = 3;
  (void)LayoutProjectWindow(p, RECT{0, 0, 1604, 400});
  ASSERT_EQ(GetMasterMapping(p, 1)->vm_Width, 800);
  p->pi_RangeInfo = RangeInfo{100, 50000, 0, 0, -1, -1};
  EXPECT_EQ(SplitRange(p, 1), 1);
  EXPECT_EQ(GetMasterMapping(p, 1)->vm_First, 0);
  EXPECT_EQ(GetMasterMapping(p, 1)->vm_Last, 500);
  EXPECT_EQ(GetMasterMapping(p, 2)->vm_First, 49600);
  EXPECT_EQ(GetMasterMapping(p, 0)->vm_Last, 100000);
  EXPECT_EQ(FormatGroupedNumber64(1234567), "1.234.567");
  EXPECT_EQ(FormatGroupedNumber64(999), "999");
}

// The split commands through the window: the whole project above, the
// range's ends below at one sample a pixel, or one video frame of the
// project's unit a pixel (a 24th of a second at 44.1 kHz being 1837.5
// samples), held inside the project.
TEST_F(ProjectWindowTest, TheSplitCommandsShowTheRangesEndsBelowTheWholeProject) {
  const std::string path = SoxWave("split", 1, 16, 60.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  const int64_t length = p->pi_Length;
  ASSERT_EQ(length, 60 * 44100);
  struct Case {
    const char* what;
    unsigned command;
    int unit;
    int64_t left, right;
    int64_t samples, pixels;  // the scale of the lower panes
    int32_t rate = 44100;
  };
  for (const Case& c : {Case{"samples", kCmdSplitRange, kUnitSamples, 100, 2000000, 1, 1},
                        Case{"25 frames", kCmdSplitRangeForVideo, 13, 1000000, 2000000, 1764, 1},
                        Case{"24 frames", kCmdSplitRangeForVideo, 12, 500000, 2640000, 44100, 24},
                        Case{"backwards", kCmdSplitRange, kUnitSamples, 2645000, 3000, 1, 1},
                        // Without a rate there are no frames: a sample a pixel.
                        Case{"frames of no rate", kCmdSplitRangeForVideo, 13, 1000000, 2000000, 1, 1, 0},
                        Case{"frames of a negative rate", kCmdSplitRangeForVideo, 13, 1000000, 2000000, 1, 1, -1}}) {
    SCOPED_TRACE(c.what);
    p->pi_Rate = c.rate;
    p->pi_Displays = 1;
    p->pi_TimeUnit = c.unit;
    p->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, -1, -1};
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_EQ(p->pi_Displays, 3);
    EXPECT_EQ(GetMasterMapping(p, 0)->vm_First, 0);
    EXPECT_EQ(GetMasterMapping(p, 0)->vm_Last, length);
    const int64_t ends[2] = {c.left, c.right};
    for (int pane = 1; pane <= 2; ++pane) {
      const ViewMapping* m = GetMasterMapping(p, pane);
      ASSERT_GT(m->vm_Width, 100);
      const int64_t half = m->vm_Width / 2 * c.samples / c.pixels;
      EXPECT_EQ(m->vm_First, std::max<int64_t>(ends[pane - 1] - half, 0)) << pane;
      EXPECT_EQ(m->vm_Last, std::min(ends[pane - 1] + half, length)) << pane;
      for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
        EXPECT_EQ(s->si_Views[pane].vm_First, m->vm_First);
      }
    }
  }
  p->pi_Rate = 44100;
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

TEST_F(ProjectWindowTest, EnvelopePointsAndValues) {
  ProjektInfo* vip = Arrangement("env", 2, 44100, 100000);
  SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  t->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume] | kTrackEnvelopeBits[kEnvPan];
  t->si_MixSettings.volume = 0x7fff;
  RubberBand* vol = GetTrackEnvelope(t, kEnvVolume);
  EXPECT_EQ(GetTrackEnvelope(t, 4), nullptr);
  // Not active without force: nothing added.
  EXPECT_EQ(AddTrackEnvelopePoint(t, 10, 0, 0, kEnvSurround, false), nullptr);
  // Without points the track's volume; one point: flat.
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 500, kEnvVolume, nullptr, nullptr), 0x7fff);
  ASSERT_NE(AddTrackEnvelopePoint(t, 1000, 0, 0, kEnvVolume, false), nullptr);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 0, kEnvVolume, nullptr, nullptr), 0);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 90000, kEnvVolume, nullptr, nullptr), 0);
  // A step: two points at 2000; a third there changes the second.
  ASSERT_NE(AddTrackEnvelopePoint(t, 2000, 0, 0, kEnvVolume, false), nullptr);
  ASSERT_NE(AddTrackEnvelopePoint(t, 2000, 20000, 0, kEnvVolume, false), nullptr);
  ASSERT_NE(AddTrackEnvelopePoint(t, 2000, 30000, 0, kEnvVolume, false), nullptr);
  EXPECT_EQ(vol->count, 3);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 2000, kEnvVolume, nullptr, nullptr), 0);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 2001, kEnvVolume, nullptr, nullptr), 30000);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 1500, kEnvVolume, nullptr, nullptr), 0);
  // Linear between points; volume may exceed 32767, pan never leaves its range.
  ASSERT_NE(AddTrackEnvelopePoint(t, 4000, 2000000, 0, kEnvVolume, false), nullptr);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 3000, kEnvVolume, nullptr, nullptr), 1015000);
  ASSERT_NE(AddTrackEnvelopePoint(t, 0, 90000, 0, kEnvPan, false), nullptr);
  EXPECT_EQ(GetTrackEnvelopeValue(vip, t, 10, kEnvPan, nullptr, nullptr), 32767);
  // A removed span [1000, 3000]: the point at 1000 stays, 2000 moves to 1000, 4000 to 2000.
  AdjustEnvelopesForEdit(vip, 1000, 3000, 1);
  std::vector<int64_t> at;
  for (auto* p = ListFirstAs<RubberListEntry>(&vol->points); p; p = ListNextAs(p)) at.push_back(p->position);
  EXPECT_EQ(at, (std::vector<int64_t>{1000, 1000, 1000, 2000}));
  // A new track level carries a point at the old level to the new one plus 0.1.
  SampleInfo* u = ListNextAs(t);
  u->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume];
  u->si_MixSettings.volume = 1000;
  RubberListEntry* q = AddTrackEnvelopePoint(u, 5, 1000, 0, kEnvVolume, false);
  ASSERT_NE(q, nullptr);
  ApplyTrackLevelToEnvelope(u, 5000, kEnvVolume);
  EXPECT_NEAR(q->value, 5000.1, 0.01);
}

// The envelope's point list edits: removing a span of points (with the
// curve kept from its end, or the gap closed), a point deleted with its
// linked twin, points pasted at an offset and a second project's curves
// pasted at a position.
TEST_F(ProjectWindowTest, EnvelopePointsAreRemovedPastedAndDeletedWithTheirTwins) {
  ProjektInfo* vip = Arrangement("envedit", 2, 44100, 100000);
  SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* u = ListNextAs(t);
  using Points = std::vector<std::pair<int64_t, int>>;
  auto points = [](SampleInfo* track, int n) {
    Points out;
    for (auto* p = ListFirstAs<RubberListEntry>(&GetTrackEnvelope(track, n)->points); p; p = ListNextAs(p)) {
      out.emplace_back(p->position, static_cast<int>(p->value));
    }
    return out;
  };
  auto reset = [&](SampleInfo* track, const Points& to) {
    RubberBand* e = GetTrackEnvelope(track, kEnvVolume);
    while (RubberListEntry* p = ListFirstAs<RubberListEntry>(&e->points)) RemoveEnvelopePoint(e, p);
    for (const auto& [at, value] : to) ASSERT_NE(AddTrackEnvelopePoint(track, at, value, 0, kEnvVolume, true), nullptr);
  };
  const Points ramp{{1000, 0}, {2000, 10000}, {3000, 20000}, {4000, 30000}};
  struct Case {
    const char* what;
    int64_t a, b;
    uint32_t flags;
    bool active;
    Points after;
  };
  const Case cases[] = {
      {"a span [a, b)", 1500, 3500, 0, true, {{1000, 0}, {4000, 30000}}},
      {"the span's end stays", 2000, 3000, 0, true, {{1000, 0}, {3000, 20000}, {4000, 30000}}},
      {"both ends go", 2000, 3000, kEnvRemoveBothEnds, true, {{1000, 0}, {4000, 30000}}},
      {"passed over backwards", 3500, 1500, 0, true, {{1000, 0}, {4000, 30000}}},
      {"the curve kept from a", 3500, 1500, kEnvRemoveKeepCurve, true, {{1000, 0}, {3500, 25000}, {4000, 30000}}},
      {"a point made at a", 2500, 2500, kEnvRemoveKeepCurve, true,
       {{1000, 0}, {2000, 10000}, {2500, 15000}, {3000, 20000}, {4000, 30000}}},
      {"a equal to b removes nothing", 2500, 2500, 0, true, ramp},
      {"nothing after a: the last goes too", 4500, 3500, kEnvRemoveKeepCurve, true,
       {{1000, 0}, {2000, 10000}, {3000, 20000}}},
      {"the gap closed", 1500, 3500, kEnvRemoveCloseGap, true, {{1000, 0}, {2000, 30000}}},
      {"an inactive envelope stays", 1500, 3500, 0, false, ramp},
      {"unless asked", 1500, 3500, kEnvRemoveInactiveToo, false, {{1000, 0}, {4000, 30000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset(t, ramp);
    t->si_MixFlags = c.active ? t->si_MixFlags | kTrackEnvelopeBits[kEnvVolume] : t->si_MixFlags & ~kTrackEnvelopeBits[kEnvVolume];
    const int32_t before = GetTrackEnvelopeValue(vip, t, std::max(c.a, c.b), kEnvVolume, nullptr, nullptr);
    RemoveEnvelopePoints(vip, t, c.a, c.b, kEnvVolume, c.flags);
    EXPECT_EQ(points(t, kEnvVolume), c.after);
    if ((c.flags & kEnvRemoveKeepCurve) != 0 && c.a >= c.b && c.a < 4000) {
      EXPECT_EQ(GetTrackEnvelopeValue(vip, t, c.a, kEnvVolume, nullptr, nullptr), before) << "the curve from a is kept";
    }
  }

  // A linked pair: the twin at the same place and value goes with the
  // point, a partner's point of another value stays.
  t->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume];
  u->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume];
  t->si_Flags |= kSiLeftTrack;
  u->si_Flags |= kSiRightTrack;
  ASSERT_EQ(GetLinkedTrack(t), u);
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked);
    reset(t, ramp);
    reset(u, {{2000, 10000}, {3000, 9000}});
    RubberListEntry* p = ListNextAs(ListFirstAs<RubberListEntry>(&GetTrackEnvelope(t, kEnvVolume)->points));
    ASSERT_EQ(p->position, 2000);
    DeleteEnvelopePoint(t, p, kEnvVolume, linked);
    EXPECT_EQ(points(t, kEnvVolume), (Points{{1000, 0}, {3000, 20000}, {4000, 30000}}));
    EXPECT_EQ(points(u, kEnvVolume), (linked ? Points{{3000, 9000}} : Points{{2000, 10000}, {3000, 9000}}));
    p = ListNextAs(ListFirstAs<RubberListEntry>(&GetTrackEnvelope(t, kEnvVolume)->points));
    DeleteEnvelopePoint(t, p, kEnvVolume, linked);
    EXPECT_EQ(points(u, kEnvVolume).back(), (std::pair<int64_t, int>{3000, 9000})) << "another value is no twin";
  }
  t->si_Flags &= ~kSiLeftTrack;
  u->si_Flags &= ~kSiRightTrack;

  // Pasted points at an offset; the point the first one makes redundant goes.
  reset(t, {{0, 5000}, {100, 5000}});
  reset(u, {{0, 5000}, {50, 7000}});
  PasteEnvelopePoints(t, 200, GetTrackEnvelope(u, kEnvVolume), kEnvVolume);
  EXPECT_EQ(points(t, kEnvVolume), (Points{{0, 5000}, {200, 5000}, {250, 7000}}));

  // Another project's curves at a position: the curve before it keeps its
  // value up to the position.
  ProjektInfo* clip = Arrangement("envclip", 1, 44100, 10000);
  SampleInfo* c = ListFirstAs<SampleInfo>(&clip->pi_Samples);
  c->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume];
  reset(c, {{0, 1000}, {500, 3000}});
  reset(t, {{0, 0}, {10000, 20000}});
  const Points second = points(u, kEnvVolume);
  PasteEnvelopesAt(vip, clip, 5000);
  EXPECT_EQ(points(t, kEnvVolume), (Points{{0, 0}, {4999, 9998}, {5000, 1000}, {5500, 3000}, {10000, 20000}}));
  EXPECT_EQ(points(u, kEnvVolume), second) << "a track with no track to take from keeps its curve";
  // At the project's start there is no curve before the pasted points to
  // keep; a sample later its value there is kept at the start.
  const struct {
    int64_t at;
    Points want;
  } starts[] = {{0, Points{{0, 0}, {0, 1000}, {500, 3000}, {10000, 20000}}},
                {1, Points{{0, 0}, {0, 0}, {1, 1000}, {501, 3000}, {10000, 20000}}}};
  for (const auto& c : starts) {
    SCOPED_TRACE(c.at);
    reset(t, {{0, 0}, {10000, 20000}});
    PasteEnvelopesAt(vip, clip, c.at);
    EXPECT_EQ(points(t, kEnvVolume), c.want);
  }
}

TEST(ViewSnap, ObjectEdgesGridAndFrames) {
  ProjektInfo p{};
  p.pi_Rate = 44100;
  p.pi_SnapFlags = 1;
  p.pi_SnapMode = 2;
  p.pi_Tempo = 0;  // counts as 120: a beat of 22050
  EXPECT_EQ(SnapPosition(&p, nullptr, 11025, 0), 0);
  EXPECT_EQ(SnapPosition(&p, nullptr, 11026, 0), 22050);
  EXPECT_EQ(SnapPosition(&p, nullptr, 23050, -1), 0);
  EXPECT_EQ(SnapPosition(&p, nullptr, 23050, 1), 44100);
  p.pi_SnapMode = 8;
  // Units that are no whole number of samples (a millisecond at 44.1 kHz,
  // a 24th of a second) land on the unit's own boundaries, however far out.
  struct FrameCase {
    int unit;
    int64_t position;
    int32_t steps;
    int64_t snapped;
  };
  for (const FrameCase& c : {FrameCase{13, 882, 0, 0}, FrameCase{13, 883, 0, 1764}, FrameCase{13, 883, -1, 0},
                             FrameCase{9, 44100, 0, 44100}, FrameCase{9, 158760000, 0, 158760000},
                             FrameCase{9, 44100, 1, 44144}, FrameCase{12, 44100, 0, 44100},
                             FrameCase{12, 2LL * 3600 * 44100, 0, 2LL * 3600 * 44100}, FrameCase{13, -3000, 0, -1764},
                             FrameCase{5, 883, 0, 883}}) {
    p.pi_TimeUnit = c.unit;
    EXPECT_EQ(SnapPosition(&p, nullptr, c.position, c.steps), c.snapped)
        << "unit " << c.unit << " at " << c.position << " steps " << c.steps;
  }
  p.pi_TimeUnit = 13;
  EXPECT_EQ(SamplesPerBeat(&p), 22050);
  // Without a sample rate there is neither grid nor frame: nothing moves.
  p.pi_Rate = 0;
  for (const int mode : {2, 3, 4, 8}) {
    p.pi_SnapMode = mode;
    for (const int steps : {0, 1, -1}) EXPECT_EQ(SnapPosition(&p, nullptr, 23050, steps), 23050) << mode << " " << steps;
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Snapping to object edges pulls a position onto the nearest edge of any
// track when it lies less than 10 pixels of the window's lane away from
// it, at any zoom; without a lane's mapping nothing moves.
TEST_F(ProjectWindowTest, ObjectEdgesPullPositionsCloserThanTenPixels) {
  ProjektInfo* wave = Wave("snap-src", 40000);
  ProjektInfo* vip = Arrangement("snap-arr", 2, 44100, 80000);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 1, 30000, 0, 20000, false), nullptr);  // edges 30000, 50000
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  vip->pi_SnapFlags = 1;
  vip->pi_SnapMode = 1;
  InstallArrangementViewHooks();
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  // Gestures on the first track's lane snap to the edges on the second.
  const ViewMapping* m = &ListFirstAs<SampleInfo>(&vip->pi_Samples)->si_Views[0];
  for (const int64_t section : {int64_t{80000}, int64_t{52000}}) {
    SCOPED_TRACE(section);
    ViewMapping zoomed = *m;
    zoomed.vm_First = 0;
    zoomed.vm_Last = section;
    // The first position `pixels` pixels right or left of an edge.
    auto at = [&](int64_t edge, int pixels) {
      const int target = PositionToPixel(&zoomed, edge) + pixels;
      const int64_t step = pixels >= 0 ? 1 : -1;
      int64_t p = edge;
      for (int n = 0; n < 100000 && PositionToPixel(&zoomed, p) != target; ++n) p += step;
      EXPECT_EQ(PositionToPixel(&zoomed, p), target) << zoomed.vm_X0 << " " << zoomed.vm_Width;
      return p;
    };
    struct Case {
      const char* what;
      int64_t edge;
      int pixels;
      bool pulled;
    };
    for (const Case& c : {Case{"9 px after the start", 30000, 9, true}, Case{"10 px after the start", 30000, 10, false},
                          Case{"9 px before the start", 30000, -9, true}, Case{"10 px before the start", 30000, -10, false},
                          Case{"9 px before the end", 50000, -9, true}, Case{"10 px after the end", 50000, 10, false},
                          Case{"9 px after the project's start", 0, 9, true}}) {
      SCOPED_TRACE(c.what);
      const int64_t raw = at(c.edge, c.pixels);
      EXPECT_EQ(SnapPosition(vip, &zoomed, raw, 0), c.pulled ? c.edge : raw);
      EXPECT_EQ(SnapPosition(vip, nullptr, raw, 0), raw);
    }
  }
}

// A numbered marker by its name ("n" exactly, then "n" followed by no
// digit; CD markers only exactly unless they are asked for), or, in mode 2,
// the n-th CD track start, counted over the whole list up to its last one.
TEST_F(ProjectWindowTest, NumberedMarkersAreFoundByNameOrAsTheNthCdTrackStart) {
  ProjektInfo* p = Wave("numbered", 100000);
  const struct {
    int64_t at;
    const char* name;
    uint32_t type;
  } markers[] = {{1000, "Intro", kMarkerCdTrackStart}, {2000, "1", 0},
                 {3000, "Verse", kMarkerCdSubIndex},    {4000, "2", kMarkerCdTrackStart},
                 {5000, "Chorus", kMarkerCdTrackStart}, {6000, "3 Outro", 0},
                 {7000, "4 Bridge", kMarkerCdTrackStart}};
  for (const auto& m : markers) {
    MarkerRequest r;
    r.start = r.end = m.at;
    r.mode = kMarkerRequestNew;
    r.name = m.name;
    MarkerListEntry* e = NewCursorEntry(p, r, 0);
    ASSERT_NE(e, nullptr) << m.name;
    e->ml_TypeBits |= m.type;
  }
  struct Case {
    int n, mode;
    int64_t want;  // -1: none
  };
  const Case cases[] = {
      {1, 2, 1000}, {2, 2, 4000}, {3, 2, 5000}, {4, 2, 7000}, {5, 2, -1}, {0, 2, -1},
      {1, 0, 2000}, {2, 0, 4000}, {3, 0, 6000}, {4, 0, -1},  {5, 0, -1},
      {1, 1, 2000}, {3, 1, 6000}, {4, 1, 7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " in mode " + std::to_string(c.mode));
    const MarkerListEntry* m = FindNumberedMarker(p, c.n, c.mode);
    EXPECT_EQ(m != nullptr ? m->ml_Position : -1, c.want);
  }
}

TEST_F(ProjectWindowTest, MarkersAndRangesOfTheView) {
  ProjektInfo* p = Wave("marks", 100000);
  MarkerRequest r;
  r.start = 100;
  r.end = 200;
  r.name = "a";
  ASSERT_NE(NewRangeEntry(p, r), nullptr);
  r.mode = kMarkerRequestRefuse;
  EXPECT_EQ(NewRangeEntry(p, r), nullptr);
  EXPECT_EQ(p->pi_RangeCount, 1);
  r.mode = kMarkerRequestFind;
  EXPECT_EQ(NewRangeEntry(p, r), ListFirstAs<MarkerListEntry>(&p->pi_Ranges));
  // "All" never travels; an entry at the borders does.
  r.start = 0;
  r.end = 300;
  r.name = "All";
  ASSERT_NE(NewRangeEntry(p, r), nullptr);
  ProjektInfo* q = Wave("marks2", 100000);
  CopyRanges(p, q, 100, 300);
  ASSERT_EQ(q->pi_RangeCount, 1);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&q->pi_Ranges)->ml_Position, 0);
  // Numbered markers: "1" is "1 Intro", never "12"; the next free number fills the gap.
  for (const char* name : {"12", "1 Intro", "2", "4"}) {
    MarkerRequest m;
    m.start = m.end = 1000 + static_cast<int64_t>(std::strlen(name));
    m.mode = kMarkerRequestNew;
    m.name = name;
    ASSERT_NE(NewCursorEntry(p, m, 0), nullptr);
  }
  MarkerListEntry* one = FindNumberedMarker(p, 1, 0);
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(one->ml_Name, "1 Intro");
  EXPECT_EQ(FindMarkerByText(p, "1", false, false), nullptr);
  EXPECT_EQ(NextFreeMarkerNumber(p), 3);
  MarkerListEntry* set = SetMarker(p, -1, 5000);
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->ml_Name, "3");
  // The markers copied: at start yes, at end no; a long project's positions stay exact.
  ProjektInfo* big = Wave("big", 10);
  big->pi_Length = 40000000000LL;
  ProjektInfo* dst = Wave("dst", 10);
  for (int64_t at : {int64_t{30000000001}, int64_t{30000000000}, int64_t{39999999999}}) {
    MarkerRequest m;
    m.start = m.end = at;
    m.mode = kMarkerRequestNew;
    ASSERT_NE(NewCursorEntry(big, m, 0), nullptr);
  }
  CopyMarkers(big, dst, 30000000000LL, 39999999999LL, 7, 0, 1.0);
  std::vector<int64_t> at;
  for (auto* m = ListFirstAs<MarkerListEntry>(&dst->pi_Markers[0]); m; m = ListNextAs(m)) at.push_back(m->ml_Position);
  EXPECT_EQ(at, (std::vector<int64_t>{7, 8}));
  // F5 twice is one entry.
  p->pi_RangeInfo = RangeInfo{10, 20, 0, 0, -1, -1};
  MarkerListEntry* f5 = StoreRange(p, 5);
  p->pi_RangeInfo = RangeInfo{30, 40, 0, 0, -1, -1};
  EXPECT_EQ(StoreRange(p, 5), f5);
  EXPECT_EQ(f5->ml_Position, 30);

  // "Other..." (11 to 19) asks for the name; the same name again
  // overwrites, a cancel or an empty name stores nothing.
  ::RegisterStandardControls();
  struct Named {
    const char* typed;
    bool ok;
    int64_t left;
    bool stored;
  };
  const int rangesBefore = p->pi_RangeCount;
  for (const Named& c : {Named{"Chorus", true, 100, true}, Named{"Chorus", true, 200, true},
                         Named{"Bridge", false, 300, false}, Named{"", true, 400, false}}) {
    SCOPED_TRACE(std::string(c.typed) + (c.ok ? " ok" : " cancel"));
    p->pi_RangeInfo = RangeInfo{c.left, c.left + 50, 0, 0, -1, -1};
    int asked = 0;
    ui::win::SetModalLoopHook([&](HWND h) {
      ++asked;
      ::SetDlgItemText(h, kMarkerNameField, c.typed);
      ::SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    MarkerListEntry* e = StoreRange(p, 12);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(e != nullptr, c.stored);
    if (e != nullptr) {
      EXPECT_STREQ(e->ml_Name, c.typed);
      EXPECT_EQ(e->ml_Position, c.left);
    }
  }
  EXPECT_EQ(p->pi_RangeCount, rangesBefore + 1) << "one entry named Chorus";
  EXPECT_EQ(FindRangeByName(p, "F12"), nullptr);

  // The asked-for names are 11 to 19 exactly: 10 and 20 are stored as
  // "F10" and "F20" without a question.
  const struct {
    int n;
    bool asks;
    const char* name;
  } numbers[] = {{10, false, "F10"}, {11, true, "Verse 11"}, {19, true, "Verse 19"}, {20, false, "F20"}};
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.n);
    p->pi_RangeInfo = RangeInfo{500 + c.n, 600 + c.n, 0, 0, -1, -1};
    int asked = 0;
    ui::win::SetModalLoopHook([&](HWND h) {
      ++asked;
      ::SetDlgItemText(h, kMarkerNameField, c.name);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    MarkerListEntry* e = StoreRange(p, c.n);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(asked, c.asks ? 1 : 0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->ml_Name, c.name);
    EXPECT_EQ(e->ml_Position, 500 + c.n);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(ProjectWindowTest, TheLayoutFileListsWavesThenArrangementsThenEnd) {
  ProjektInfo* vip = Arrangement("layout-arr", 2, 44100, 1000);
  ProjektInfo* wave = OpenFileByType(SoxWave("layout", 1, 16, 0.1), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ShowProjectInWindow(vip), nullptr);
  std::string text;
  ASSERT_TRUE(BuildLayoutText(&text, false));
  const size_t main = text.find("MainWindow "), w = text.find(wave->pi_Name), v = text.find(vip->pi_Name),
               end = text.find("[End]\r\n"), ini = text.find("[Factors]");
  ASSERT_NE(w, std::string::npos) << text;
  ASSERT_NE(v, std::string::npos) << text;
  EXPECT_EQ(main, 0u);
  EXPECT_LT(w, v);
  EXPECT_LT(v, end);
  EXPECT_LT(end, ini);
  const std::vector<LayoutLine> lines = ParseLayoutText(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].mainWindow);
  EXPECT_EQ(lines[1].path, std::string(wave->pi_Folder) + wave->pi_Name);
  // Through a file: written whole and read back.
  const std::string path = projecttest::ProjectTest::Folder() + "session.vel";
  ASSERT_TRUE(WriteLayoutFile(path, false));
  EXPECT_EQ(ReadLayoutFile(path, false, false), 3);

  // A project kept under a folder named without its closing slash is
  // listed under its real path, not one glued into the folder's name.
  std::string bare = projecttest::ProjectTest::Folder();
  ASSERT_EQ(bare.back(), '/');
  bare.pop_back();
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = 100;
  r.rate = 44100;
  r.bits = 16;
  r.flags = kSiRam;
  r.channels = 1;
  r.name = "bare";
  r.folder = bare;
  ProjektInfo* loose = CreateProjekt(&r);
  ASSERT_NE(loose, nullptr);
  ASSERT_NE(ShowProjectInWindow(loose), nullptr);
  ASSERT_TRUE(BuildLayoutText(&text, false));
  const std::vector<LayoutLine> again = ParseLayoutText(text);
  ASSERT_EQ(again.size(), 4u) << text;
  EXPECT_EQ(again[2].path, bare + "/" + loose->pi_Name) << text;
}

// Each of the ten numbers of a placement in its own place, written and
// read: minimized x and y, maximized x and y, the normal rectangle's left,
// right, top and bottom (right before top), the flags and the show command.
TEST(LayoutText, EveryNumberOfAPlacementHasItsOwnPlace) {
  WINDOWPLACEMENT wp{};
  wp.ptMinPosition = {-11, -12};
  wp.ptMaxPosition = {13, 14};
  wp.rcNormalPosition = {15, 17, 16, 18};  // left, top, right, bottom
  wp.flags = 2;
  wp.showCmd = 3;
  EXPECT_EQ(FormatPlacement(wp), "-11 -12 13 14 15 16 17 18 2 3");
  const std::vector<LayoutLine> lines =
      ParseLayoutText("MainWindow " + FormatPlacement(wp) + "\r\n\"/tmp/p q.HDP\" " + FormatPlacement(wp) + "\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].mainWindow);
  EXPECT_TRUE(lines[1].placed);
  for (const LayoutLine& line : lines) {
    SCOPED_TRACE(line.mainWindow ? "the main window" : "a project");
    const WINDOWPLACEMENT& got = line.placement;
    const std::vector<long> fields = {got.ptMinPosition.x,          got.ptMinPosition.y,
                                      got.ptMaxPosition.x,          got.ptMaxPosition.y,
                                      got.rcNormalPosition.left,    got.rcNormalPosition.right,
                                      got.rcNormalPosition.top,     got.rcNormalPosition.bottom,
                                      static_cast<long>(got.flags), static_cast<long>(got.showCmd)};
    EXPECT_EQ(fields, (std::vector<long>{-11, -12, 13, 14, 15, 16, 17, 18, 2, 3}));
  }
}

TEST(LayoutText, TheReaderTakesEveryFormOfLine) {
  const std::string text =
      "MAINWINDOW 1 2 3 4 10 110 20 220 0 1\r\n"
      "/tmp/a b.HDP 0 0 0 0 5 50 6 60 0 3\n"
      "\"/tmp/c d.VIP\" 0 0 0 0 1 2 3 4 0 1\n"
      "/tmp/e.HDP 1 2\n"
      "/tmp/f.HDP 0 0 0 0 1 2 3 4 0 1";
  const std::vector<LayoutLine> lines = ParseLayoutText(text);
  ASSERT_EQ(lines.size(), 5u) << "the last line is read without [End]";
  EXPECT_TRUE(lines[0].mainWindow);
  EXPECT_EQ(lines[0].placement.rcNormalPosition.left, 10);
  EXPECT_EQ(lines[0].placement.rcNormalPosition.right, 110);
  EXPECT_EQ(lines[0].placement.rcNormalPosition.top, 20);
  EXPECT_EQ(lines[1].path, "/tmp/a");
  EXPECT_FALSE(lines[1].placed);
  EXPECT_EQ(lines[2].path, "/tmp/c d.VIP");
  EXPECT_TRUE(lines[2].placed);
  EXPECT_FALSE(lines[3].placed) << "two numbers of ten";
  EXPECT_EQ(lines[4].path, "/tmp/f.HDP");
  EXPECT_TRUE(lines[4].placed);
  EXPECT_EQ(ParseLayoutText("MainWindow 0 0 0 0 0 0 0 0 0 1\n[end]\n/x 0 0 0 0 0 0 0 0 0 1\n").size(), 1u);
  EXPECT_EQ(ParseLayoutText("end\n/x 0 0 0 0 0 0 0 0 0 1\n").size(), 0u);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(ProjectWindowTest, WavesDroppedOnATrackAreAppendedAsCdTracks) {
  ProjektInfo* vip = Arrangement("drops", 2, 44100, 1000);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  const std::vector<std::string> files = {SoxWave("drop1", 1, 16, 0.5), SoxWave("drop2", 1, 16, 0.25),
                                          SoxWave("drop3", 1, 16, 0.5)};
  RECT lanes[2];
  ASSERT_EQ(PaneLanes(vip, 0, lanes, 2), 2);
  ui::testing::DropFiles(view->m_hWnd, POINT{lanes[0].left + 20, lanes[0].top + 20}, files);
  const std::vector<PlayListEntry*> objects = edittest::TrackObjects(vip, 0);
  ASSERT_EQ(objects.size(), 3u);
  // Each after the one before and the CD start pause (two seconds); each
  // in the drop's grey, a CD track marker named after its file at its start.
  const int64_t pause = CdStartPauseTime();
  ASSERT_EQ(pause, 88200);
  const int64_t starts[] = {0, 22050 + pause, 22050 + pause + 11025 + pause};
  const char* stems[] = {"drop1", "drop2", "drop3"};
  std::vector<const MarkerListEntry*> markers;
  for (auto* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) markers.push_back(m);
  ASSERT_EQ(markers.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(stems[i]);
    EXPECT_EQ(objects[i]->ple_StartZeit, starts[i]);
    EXPECT_EQ(objects[i]->ple_Colour, 0xC0C0C0u);
    EXPECT_EQ(markers[i]->ml_Position, starts[i]);
    EXPECT_NE(markers[i]->ml_TypeBits & kMarkerCdTrack, 0u);
    EXPECT_NE(std::string(markers[i]->ml_Name).find(stems[i]), std::string::npos) << markers[i]->ml_Name;
  }
  // The whole arrangement is in view.
  EXPECT_EQ(GetMasterMapping(vip, 0)->vm_First, 0);
  EXPECT_GE(GetMasterMapping(vip, 0)->vm_Last, objects[2]->ple_EndZeit);
  // The dropped waves became objects: none was shown in a window of its own
  // (a loaded project's window stays minimised).
  for (PlayListEntry* o : objects) {
    const auto* own = static_cast<CWnd*>(o->ple_PI->pi_Window);
    EXPECT_TRUE(own == nullptr || ::IsIconic(own->m_hWnd) || !::IsWindowVisible(own->m_hWnd)) << o->ple_PI->pi_Name;
  }
  // A project among the drop is opened alone (here: one that is not there).
  EXPECT_EQ(DropFilesOnProject(vip, 0, {files[0], "/nonexistent/x.vip"}), 0);
  EXPECT_EQ(edittest::TrackObjects(vip, 0).size(), 3u);
  // Notes and texts dropped with a wave are passed over.
  const std::string folder = projecttest::ProjectTest::Folder();
  for (const char* name : {"notes.txt", "letter.rtf", "base.dbe"}) std::ofstream(folder + name) << "not audio\n";
  EXPECT_EQ(DropFilesOnProject(vip, 0, {folder + "notes.txt", files[1], folder + "letter.rtf", folder + "base.dbe"}), 1);
  EXPECT_EQ(edittest::TrackObjects(vip, 0).size(), 4u);
  // Each file dropped is one undo step.
  (void)UndoProjektStep(vip, 1);
  EXPECT_EQ(edittest::TrackObjects(vip, 0).size(), 3u);
  (void)UndoProjektStep(vip, 1);
  EXPECT_EQ(edittest::TrackObjects(vip, 0).size(), 2u);
  shown_.clear();
}

// The CD start pause comes before a dropped wave once anything at all is
// on the arrangement: not on an empty one, already after an object of one
// sample.
TEST_F(ProjectWindowTest, ADroppedWaveFollowsThePauseOnceTheArrangementHoldsAnything) {
  const std::string file = SoxWave("dropafter", 1, 16, 0.25);
  ProjektInfo* source = Wave("dropone", 1);
  const struct {
    const char* what;
    int64_t before;  // frames of an object at 0 already there
    int64_t at;
  } cases[] = {{"empty", 0, 0}, {"one sample there", 1, 1 + CdStartPauseTime()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement(c.what, 1, 44100, 1000);
    if (c.before > 0) {
      ASSERT_NE(edittest::PlaceObject(vip, source, 0, 0, 0, c.before, false), nullptr);
    }
    ASSERT_EQ(GetVipEndPosition(vip, 0), c.before);
    ASSERT_EQ(DropFilesOnProject(vip, 0, {file}), 1);
    const std::vector<PlayListEntry*> objects = edittest::TrackObjects(vip, 0);
    ASSERT_EQ(objects.size(), static_cast<size_t>(c.before > 0 ? 2 : 1));
    EXPECT_EQ(objects.back()->ple_StartZeit, c.at);
    const auto* marker = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->ml_Position, c.at);
  }
}

TEST_F(ProjectWindowTest, APlayListReadsEveryLine) {
  const std::string list = projecttest::ProjectTest::Folder() + "list.m3u";
  const std::string longName(300, 'x');
  {
    std::ofstream out(list, std::ios::binary);
    out << "#EXTM3U\r\na.wav\r\n\r\n" << longName << ".wav\n/abs/b.wav\r#extinf:1,x\nsub\\c.wav";
  }
  const std::vector<std::string> names = ReadPlayList(list);
  const std::string folder = projecttest::ProjectTest::Folder();
  EXPECT_EQ(names, (std::vector<std::string>{folder + "a.wav", folder + longName + ".wav", "/abs/b.wav",
                                             folder + "sub/c.wav"}));
}

// A play list's lines as files: each line one, with CR LF, CR or LF line
// ends; "#EXT" lines (in any case) and empty lines are none; a relative
// name lies beside the list, backslashes read as slashes; an absolute name
// stays as it is.
TEST(PlayList, EachLineNamesAFileBesideTheListOrWhereItSays) {
  const std::string folder = rx::ScratchFolder() + "/rx-playlist-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::string list = folder + "list.m3u";
  std::ofstream(list, std::ios::binary) << "#EXTM3U\r\n"
                                        << "#extinf:12,Song\r\n"
                                        << "#EX not a tag\n"
                                        << "a.wav\r\n"
                                        << "\r\n"
                                        << "sub\\b.wav\r"
                                        << "/abs/c.wav\n"
                                        << "\n"
                                        << "d.wav";
  EXPECT_EQ(ReadPlayList(list), (std::vector<std::string>{folder + "#EX not a tag", folder + "a.wav", folder + "sub/b.wav",
                                                          "/abs/c.wav", folder + "d.wav"}));
  EXPECT_TRUE(ReadPlayList(folder + "none.m3u").empty());
  std::filesystem::remove_all(folder);
}

// A play list dropped on a track inserts the files it names that are there
// and names the gone ones together, once; a list naming nothing says so.
TEST_F(ProjectWindowTest, APlayListDroppedOnATrackNamesItsMissingFilesOnce) {
  const std::string folder = projecttest::ProjectTest::Folder();
  const std::string kept = SoxWave("listed", 1, 16, 0.25);
  const std::string goneA = folder + "gone-a.wav", goneB = folder + "gone-b.wav";
  const struct {
    const char* what;
    std::string lines;
    size_t objects;
    std::vector<std::string> named;  // in the one message
  } cases[] = {
      {"partly gone", goneA + "\n" + kept + "\n" + goneB + "\n", 1, {goneA, goneB}},
      {"all gone", goneA + "\n" + goneB + "\n", 0, {goneA, goneB}},
      {"nothing listed", "#EXTM3U\n", 0, {"names no files"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement("listdrop", 2, 44100, 1000);
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 2;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    (void)Shot(view);
    const std::string list = folder + "dropped.m3u";
    std::ofstream(list, std::ios::binary) << c.lines;
    RECT lanes[2];
    ASSERT_EQ(PaneLanes(vip, 0, lanes, 2), 2);
    shown_.clear();
    ui::testing::DropFiles(view->m_hWnd, POINT{lanes[0].left + 20, lanes[0].top + 20}, {list});
    EXPECT_EQ(edittest::TrackObjects(vip, 0).size(), c.objects);
    ASSERT_EQ(shown_.size(), 1u);
    for (const std::string& n : c.named) EXPECT_NE(shown_[0].find(n), std::string::npos) << shown_[0];
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  shown_.clear();
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(ProjectWindowTest, TheColourChunkAndTheSimilarAudioSearch) {
  ProjektInfo* p = Wave("cson", 44100 * 2);
  projecttest::FillMonoWave(p, 44100 * 2, [](int64_t i) { return (i / 30) % 2 ? 9000 : -9000; });
  ASSERT_TRUE(ComputeColourData(p, nullptr));
  const std::vector<uint8_t> chunk = BuildColourChunk(p, 0);
  // index 0, 50 ms, 41 colours (one more than the 40 whole intervals; the
  // last, never fed, keeps the foreground colour), then the colours.
  ASSERT_EQ(chunk.size(), 12u + 4 * 41);
  EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 12),
            (std::vector<uint8_t>{0, 0, 0, 0, 50, 0, 0, 0, 41, 0, 0, 0}));
  uint32_t last = 0;
  std::memcpy(&last, chunk.data() + 12 + 4 * 40, 4);
  EXPECT_EQ(last, static_cast<uint32_t>(GetViewColours().sampleForeground));
  EXPECT_FALSE(IsColourDataIncomplete(ListFirstAs<SampleInfo>(&p->pi_Samples))) << "one foreground entry at the end";
  SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples);
  EXPECT_TRUE(ReadColourChunk(p, chunk.data(), chunk.size()));
  ASSERT_NE(GetSampleColourData(s), nullptr);
  // An index past the samples changes nothing (not cut to the last sample).
  std::vector<uint8_t> other = chunk;
  other[0] = 1;
  EXPECT_FALSE(ReadColourChunk(p, other.data(), other.size()));
  EXPECT_NE(GetSampleColourData(s), nullptr);
  // A size other than 12 + 4n, also one that only wraps to it in 32 bits, drops the data.
  std::vector<uint8_t> wraps = chunk;
  wraps[8] = 41;
  wraps[11] = 0x40;  // n = 0x40000029: 4n wraps to 164 in 32 bits
  EXPECT_FALSE(ReadColourChunk(p, wraps.data(), wraps.size()));
  EXPECT_EQ(GetSampleColourData(s), nullptr);
  // Written at 40 ms, read at 50 ms: ignored.
  std::vector<uint8_t> forty = chunk;
  forty[4] = 40;
  EXPECT_FALSE(ReadColourChunk(p, forty.data(), forty.size()));
  SetColourIntervalMs(40);
  EXPECT_TRUE(ReadColourChunk(p, forty.data(), forty.size()));
  SetColourIntervalMs(kDefaultColourIntervalMs);
  // The header alone (no colours) is a chunk; one byte short of it is none.
  const std::vector<uint8_t> header{0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(ReadColourChunk(p, header.data(), header.size()));
  ASSERT_NE(GetSampleColourData(s), nullptr);
  EXPECT_TRUE(GetSampleColourData(s)->colours.empty());
  EXPECT_FALSE(ReadColourChunk(p, header.data(), header.size() - 1));

  // The search: an equal-length pattern matches itself; threshold 0 finds nothing.
  const std::vector<uint32_t> a = {0x101010, 0xF0F0F0, 0x202020};
  EXPECT_EQ(FindSimilarColourOffsets(a, a, 1), (std::vector<int64_t>{0}));
  EXPECT_TRUE(FindSimilarColourOffsets(a, a, 0).empty());
  const std::vector<uint32_t> searched = {0, 0x101010, 0xF0F0F0, 0x202020, 0x111111};
  EXPECT_EQ(FindSimilarColourOffsets(a, searched, 10), (std::vector<int64_t>{1}));
  // Far colours over a long pattern: the distance sum needs 64 bits.
  const std::vector<uint32_t> black(20000, 0), white(20000, 0xFFFFFF);
  EXPECT_TRUE(FindSimilarColourOffsets(black, white, 3200).empty());
  // Each of the three colour bytes counts: 16 apart in one of them is a
  // mean squared distance of 256, below 257 and not below 256.
  for (const uint32_t apart : {0x000010u, 0x001000u, 0x100000u}) {
    SCOPED_TRACE(apart);
    const std::vector<uint32_t> one = {0x404040}, other = {0x404040 + apart};
    EXPECT_TRUE(FindSimilarColourOffsets(one, other, 256).empty());
    EXPECT_EQ(FindSimilarColourOffsets(one, other, 257), (std::vector<int64_t>{0}));
  }
  // Column colours: own colour in the first third, blended in the middle, next after.
  SampleColourData d;
  d.framesPerColour = 300;
  d.colours = {0x000000, 0x0000FF};
  EXPECT_EQ(ColourOfColumn(d, 50, 0), 0u);
  EXPECT_EQ(ColourOfColumn(d, 150, 0), 0x00007Fu);
  EXPECT_EQ(ColourOfColumn(d, 250, 0), 0x0000FFu);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(ProjectWindowTest, RangesGoIntoTheHistoryAndComeBack) {
  ProjektInfo* p = Wave("history", 1000);
  SetRangeBounds(p, 100, 200);
  SetRangeBounds(p, 300, 400);
  EXPECT_EQ(p->pi_RangeHistory[0].ri_Left, 300);
  EXPECT_EQ(p->pi_RangeHistory[1].ri_Left, 100);
  // An end before the start: the cursor at the start, not remembered.
  SetRangeBounds(p, 700, 600);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 700);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 700);
  EXPECT_EQ(p->pi_RangeHistory[0].ri_Left, 300);
  // Beyond the end: a cursor at the length.
  SetRangeBounds(p, 5000, 6000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 1000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 1000);
  // With A current and B in the history, recalling twice gives B, then A.
  SetRangeBounds(p, 10, 20);   // A, history: A 300 100
  p->pi_RangeHistory[0] = p->pi_RangeHistory[1];  // B = 300..400 on top
  p->pi_RangeHistory[1] = RangeInfo{};
  p->pi_RangeHistory[2] = RangeInfo{};
  RecallLastRange(p);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 300);
  RecallLastRange(p);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 10);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST(CursorSpriteTest, DrawnAndTakenAwayTheWindowIsAsBefore) {
  Surface surf(60, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) ::SetPixel(surf.dc, x, y, RGB(x * 4, y * 10, 99));
  }
  auto pixels = [&] {
    std::vector<COLORREF> v;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 60; ++x) v.push_back(::GetPixel(surf.dc, x, y));
    }
    return v;
  };
  const std::vector<COLORREF> before = pixels();
  CursorSprite sprite(9, 7, 0x00FFFF);
  sprite.Draw(surf.dc, 20, 2, 0, 60);
  EXPECT_EQ(::GetPixel(surf.dc, 20, 3), 0x00FFFFu);
  sprite.Draw(surf.dc, 40, 2, 0, 60);  // moving it puts the old place back
  EXPECT_NE(::GetPixel(surf.dc, 20, 3), 0x00FFFFu);
  // Cut at the clip edge: nothing right of 42.
  sprite.Draw(surf.dc, 41, 2, 0, 42);
  EXPECT_EQ(::GetPixel(surf.dc, 43, 3), before[3 * 60 + 43]);
  sprite.RestoreUnder(surf.dc);
  EXPECT_EQ(pixels(), before);
  sprite.Draw(surf.dc, 10, 2, 0, 60);
  sprite.Forget();
  sprite.RestoreUnder(surf.dc);  // forgotten: nothing is put back
  EXPECT_EQ(::GetPixel(surf.dc, 10, 3), 0x00FFFFu);
}

TEST(ToolTipTest, ToolsUnderTheMouseAndTexts) {
  CToolTip tip;
  tip.AddTool(RECT{0, 0, 10, 10}, 650, 1, 0);
  const int second = tip.AddTool(RECT{20, 0, 30, 10}, 652, 1, 0);
  EXPECT_EQ(tip.OnMouseMove(POINT{25, 5}), second);
  EXPECT_EQ(tip.OnMouseMove(POINT{15, 5}), -1);
  tip.SetFlags(32, 32);
  tip.SetFlags(0, 1);
  EXPECT_EQ(tip.Flags(), 32u);
  tip.ShowText("S: 100", -1, -1);
  EXPECT_EQ(tip.ShownText(), "S: 100");
  tip.Cancel();
  EXPECT_TRUE(tip.ShownText().empty());
  // Laid out anew with fewer tools (a track gone), the place of a tool
  // that went finds none, while the first and the last that stayed are
  // found.
  tip.RemoveAllTools();
  EXPECT_EQ(tip.OnMouseMove(POINT{5, 5}), -1) << "no tools";
  const int kept = tip.AddTool(RECT{0, 0, 10, 10}, 650, 1, 0);
  EXPECT_EQ(tip.ToolCount(), 1);
  EXPECT_EQ(tip.OnMouseMove(POINT{25, 5}), -1) << "the tool that went";
  EXPECT_EQ(tip.OnMouseMove(POINT{9, 9}), kept);
  const int last = tip.AddTool(RECT{40, 0, 50, 10}, 652, 1, 0);
  EXPECT_EQ(tip.OnMouseMove(POINT{40, 0}), last);
  EXPECT_EQ(tip.OnMouseMove(POINT{50, 5}), -1) << "the right edge is outside";
}

TEST(FadeFactors, TheCurvesOfTheMixAsFactors) {
  PlayListEntry o{};
  o.ple_StartZeit = 0;
  o.ple_EndZeit = 1000;
  o.ple_FadeIn = 100;
  o.ple_FadeOut = 200;
  o.ple_Gain = 30000;  // the gain is not part of the factor
  EXPECT_DOUBLE_EQ(GetFadeInFactor(&o, -1), 0.0);
  EXPECT_NEAR(GetFadeInFactor(&o, 0), 0.0, 1e-6);
  EXPECT_GT(GetFadeInFactor(&o, 50), 0.2);
  EXPECT_LT(GetFadeInFactor(&o, 50), 0.8);
  EXPECT_DOUBLE_EQ(GetFadeInFactor(&o, 100), 1.0);
  EXPECT_DOUBLE_EQ(GetFadeOutFactor(&o, 799), 1.0);
  EXPECT_NEAR(GetFadeOutFactor(&o, 800), 1.0, 1e-6);
  EXPECT_LT(GetFadeOutFactor(&o, 990), 0.1);
  EXPECT_DOUBLE_EQ(GetFadeOutFactor(&o, 1000), 0.0);
  // An automatic crossfade's earlier fade-out mirrors the later fade-in.
  PlayListEntry later = o;
  later.ple_FadeIn = 200;
  for (int64_t t : {0, 50, 100, 150, 199}) {
    EXPECT_NEAR(GetFadeOutFactor(&o, 800 + t) + GetFadeInFactor(&later, t), 1.0, 0.02) << t;
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST(ObjectHandlesTest, TwentyPixelsGetHandlesAndASelectionTogglesBack) {
  const ViewMapping m{0, 0, 100, 40, 32767.0f, -32768.0f, 0, 1000};  // 10 frames a pixel
  PlayListEntry o{};
  o.ple_StartZeit = 100;
  o.ple_FadeIn = 50;
  o.ple_FadeOut = 50;
  SampleInfo track{};
  track.si_Flags2 = kTrackTrimHandles | kTrackFadeHandles | kTrackVolumeHandle;
  for (const auto& [end, handles] : {std::pair{int64_t{290}, false}, std::pair{int64_t{300}, true}}) {
    o.ple_EndZeit = end;
    EXPECT_EQ(ComputeObjectHandles(nullptr, &track, &o, &m, -1).any(), handles) << end;
  }
  const ObjectHandles h = ComputeObjectHandles(nullptr, &track, &o, &m, -1);
  EXPECT_EQ(h.At(kHandleTrimStart).left, 11);
  EXPECT_EQ(h.At(kHandleTrimEnd).right, 30);
  Surface surf(100, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) ::SetPixel(surf.dc, x, y, RGB(x * 2, y * 5, 7));
  }
  std::vector<COLORREF> before;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) before.push_back(::GetPixel(surf.dc, x, y));
  }
  (void)DrawObjectSelection(nullptr, &track, &o, &m, surf.dc);
  EXPECT_EQ(::GetPixel(surf.dc, 20, 38), before[38 * 100 + 20] ^ 0xFFFFFF);
  (void)DrawObjectSelection(nullptr, &track, &o, &m, surf.dc);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) ASSERT_EQ(::GetPixel(surf.dc, x, y), before[y * 100 + x]) << x << "," << y;
  }
  // Nothing drawn says -1: no surface, or an object without length.
  EXPECT_EQ(DrawObjectSelection(nullptr, &track, &o, &m, nullptr), -1);
  o.ple_EndZeit = o.ple_StartZeit;
  EXPECT_EQ(DrawObjectSelection(nullptr, &track, &o, &m, surf.dc), -1);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The stream filters' block sizes from the two options and the play buffer,
// read from an ini as the start reads it.
TEST(StreamBufferSizes, OptionsAndPlayBufferGiveTheBlocks) {
  const std::string folder = rx::ScratchFolder() + "/rx-streambuf-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  struct Case {
    const char* maxOption;
    const char* startOption;
    int32_t play;
    bool floating;
    int32_t frames;
    int32_t bytes;
  };
  int n = 0;
  for (const Case c : {Case{"0", "0", 16384, true, 16384, 131072}, Case{"0", "0", 16384, false, 16384, 65536},
                       Case{"40000", "0", 16384, false, 16384, 65536}, Case{"2000", "0", 16384, false, 2000, 8000},
                       Case{"-5", "0", 16384, false, 1024, 4096}, Case{"-5", "0", 800, false, 800, 3200},
                       Case{"0", "300", 16384, true, 16384, 2400},
                       Case{"0", "2000000000", 16384, true, 16384, INT32_MAX}}) {
    const std::string ini = folder + "/p" + std::to_string(++n) + ".ini";
    std::ofstream(ini) << "[Factors]\nDirectXMaxBufferSize=" << c.maxOption
                       << "\nDirectXStartBufferSize=" << c.startOption << "\n";
    ReadOptionTable(ini);
    SetPlayBufferSize(c.play);
    SetProgramProcessesInFloat(c.floating);
    EXPECT_EQ(GetDirectXMaxBufferSize(), c.frames) << c.maxOption << " " << c.play;
    EXPECT_EQ(GetDirectXStartBufferSize(), c.bytes) << c.startOption << " " << c.floating;
  }
  ReadOptionTable(folder + "/none.ini");
  SetPlayBufferSize(0);
  SetProgramProcessesInFloat(false);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The vertical zoom of an arrangement shows fewer or more tracks in its
// pane, the cursor's track kept; the jump commands move the cursor (or,
// with the second set, the range's end) to object edges and markers.
TEST_F(ProjectWindowTest, TrackZoomAndJumpsThroughTheWindow) {
  ProjektInfo* wave = Wave("jsrc", 20000);
  // restorix's arrangements hold two tracks.
  ProjektInfo* vip = Arrangement("jumps", 2, 44100, 20000);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 1000, 0, 4000, false), nullptr);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 1, 6000, 0, 2000, false), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  auto send = [&](UINT id) {
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, id, 0);
    (void)Shot(view);
  };
  auto lanes = [&] {
    RECT r[4];
    return PaneLanes(vip, 0, r, 4);
  };
  ASSERT_EQ(lanes(), 2);
  struct Step {
    UINT command;
    RangeInfo range;
    int first, end;
  };
  const RangeInfo cursor{0, 0, 0, 0, -1, -1}, onSecond{100, 200, 0, 0, 1, 1};
  // Without a range on a shown track the first stays; a range on the
  // second keeps it in view; one track is as far as it goes in, all of
  // them as far as it goes out.
  for (const Step s : {Step{kCmdZoomInVertical, cursor, 0, 1}, Step{kCmdZoomInVertical, cursor, 0, 1},
                       Step{kCmdShowAllVertically, cursor, 0, 2}, Step{kCmdShowAllVertically, cursor, 0, 2},
                       Step{kCmdZoomInVertical, onSecond, 1, 2}, Step{kCmdShowAllVertically, onSecond, 0, 2},
                       // "2 Tracks" goes in from two tracks and out again from one.
                       Step{kCmdTwoTracks, cursor, 0, 1}, Step{kCmdTwoTracks, cursor, 0, 2},
                       Step{kCmdRangeAsVerticalSection, onSecond, 1, 2}, Step{kCmdShowAllVertically, cursor, 0, 2}}) {
    vip->pi_RangeInfo = s.range;
    send(s.command);
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], s.first) << s.command;
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], s.end) << s.command;
    EXPECT_EQ(lanes(), s.end - s.first);
  }
  ASSERT_EQ(lanes(), 2);

  // Jumps: edges 1000, 5000, 6000, 8000; markers 3000 and 12000.
  ASSERT_NE(AddNamedMarker(vip, "a", 3000), nullptr);
  ASSERT_NE(AddNamedMarker(vip, "b", 12000), nullptr);
  SetRangeBounds(vip, 5500, 5500);
  send(kCmdObjectEdgeRight);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 6000);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 6000);
  send(kCmdObjectEdgeRight);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 8000);
  send(kCmdObjectEdgeRight);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 8000) << "no edge after the last";
  send(kCmdObjectEdgeLeft);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 6000);
  send(kCmdMarkerLeft);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 3000);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 3000);
  // The second set moves the range's end: the right end to the next marker.
  send(kCmdExtendMarkerRight);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 3000);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 12000);
  EXPECT_EQ(vip->pi_RangeInfo.ri_StartChannel, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_EndChannel, 1);
  // Every jump from a cursor at 5500: the first set moves the cursor, the
  // second moves the end on the jump's side.
  const struct {
    UINT command;
    int64_t left, right;
  } jumps[] = {
      {kCmdObjectEdgeLeft, 5000, 5000},        {kCmdObjectEdgeRight, 6000, 6000},
      {kCmdMarkerLeft, 3000, 3000},            {kCmdMarkerRight, 12000, 12000},
      {kCmdExtendObjectEdgeLeft, 5000, 5500},  {kCmdExtendObjectEdgeLeft + 1, 5500, 6000},
      {kCmdExtendObjectEdgeLeft + 2, 3000, 5500}, {kCmdExtendMarkerRight, 5500, 12000},
  };
  for (const auto& j : jumps) {
    SetRangeBounds(vip, 5500, 5500);
    send(j.command);
    EXPECT_EQ(vip->pi_RangeInfo.ri_Left, j.left) << j.command;
    EXPECT_EQ(vip->pi_RangeInfo.ri_Right, j.right) << j.command;
  }
  // A marker outside the section brings it into view.
  ZoomSection(vip, GetMasterMapping(vip, 0), 2000, 0, -1);
  ApplyPaneSection(vip, 0, 0, 0);
  SetRangeBounds(vip, 500, 500);
  send(kCmdMarkerRight);
  const ViewMapping* m = GetMasterMapping(vip, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 3000);
  EXPECT_LT(m->vm_First, 3000);
  EXPECT_GT(m->vm_Last, 3000);
}

// "Range as vertical section" shows the range's tracks in the pane, its
// first to its last, one track when they are the same, within the tracks
// there are; without a range the pane stays as it is.
TEST_F(ProjectWindowTest, TheRangesTracksBecomeThePanesTracks) {
  ProjektInfo* vip = Arrangement("range-tracks", 2, 44100, 20000);
  while (vip->pi_Mode < 4) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* what;
    int64_t left, right;
    int startTrack, endTrack;
    int first, end;  // the pane's tracks [first, end) afterwards
  };
  const Case cases[] = {
      {"one track", 100, 200, 1, 1, 1, 2},
      {"three tracks", 100, 200, 0, 2, 0, 3},
      {"the first and last the other way round", 100, 200, 2, 1, 2, 3},
      {"the last track", 100, 200, 3, 3, 3, 4},
      {"no track", 100, 200, -1, -1, 0, 1},
      {"tracks past the last", 100, 200, 5, 7, 3, 4},
      {"no range", 200, 200, 1, 1, 0, 4},
      {"its ends the other way round", 200, 100, 1, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vip->pi_ActiveDisplay = 0;
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 4;
    vip->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, c.startTrack, c.endTrack};
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdRangeAsVerticalSection, 0);
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], c.first);
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], c.end);
  }
}

// A header's title, its number and name, starts 4 px in and 3 px down:
// its black pixels are the ones of the text drawn at that point.
TEST_F(ProjectWindowTest, TheHeaderTitleStandsFourInAndThreeDown) {
  ProjektInfo* vip = Arrangement("titled", 2, 44100, 20000);
  SampleInfo* t = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  ASSERT_NE(t, nullptr);
  std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", "Bass");
  for (const RECT header : {RECT{0, 0, 200, 80}, RECT{10, 30, 210, 110}}) {
    SCOPED_TRACE(testing::Message() << "header at " << header.left << "," << header.top);
    Surface got(230, 120), want(230, 120);
    ::PatBlt(got.dc, 0, 0, 230, 120, WHITENESS);
    ::PatBlt(want.dc, 0, 0, 230, 120, WHITENESS);
    DrawTrackHeader(vip, got.dc, t, 1, header);
    const int titleRight = TrackHeaderSwitchRect(header, kHeaderLaneSize).left - 2;
    (void)DrawFittedText(vip, want.dc, header.left + 4, header.top + 3, "2 Bass", titleRight - header.left - 4, 0,
                         0x000000, 0, -1);
    // The title's band: right of the frame, above the switches.
    int mismatches = 0, black = 0;
    for (int y = header.top + 1; y < header.top + 19; ++y) {
      for (int x = header.left + 1; x < titleRight; ++x) {
        const bool a = ::GetPixel(got.dc, x, y) == 0x000000, b = ::GetPixel(want.dc, x, y) == 0x000000;
        mismatches += a != b ? 1 : 0;
        black += b ? 1 : 0;
      }
    }
    EXPECT_GT(black, 10);
    EXPECT_EQ(mismatches, 0);
  }
}

// The lane-size button's face: a minimised lane's shows a 6 px box (its
// room to be given back), another lane's a bar 2 px high at the bottom.
TEST_F(ProjectWindowTest, TheLaneSizeButtonShowsABoxOrABar) {
  ProjektInfo* vip = Arrangement("lanesize", 2, 44100, 20000);
  SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const RECT header{0, 0, 200, 80};
  const RECT b = TrackHeaderSwitchRect(header, kHeaderLaneSize);
  ASSERT_EQ(b.left, 183);
  ASSERT_EQ(b.top, 3);
  struct Case {
    int32_t laneState;
    const char* rows[8];
  };
  const Case cases[] = {
      {kLaneMinimised,
       {"........", ".######.", ".#....#.", ".#....#.", ".#....#.", ".#....#.", ".######.", "........"}},
      {0, {"........", "........", "........", "........", "........", ".######.", ".######.", "........"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.laneState);
    t->si_Views[0].vm_LaneState = c.laneState;
    Surface surf(220, 90);
    ::PatBlt(surf.dc, 0, 0, 220, 90, WHITENESS);
    DrawTrackHeader(vip, surf.dc, t, 0, header);
    // The face inside the button's two frames, 185..192 x 5..12: the box
    // or the bar at 186..191.
    for (int y = 0; y < 8; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) row += ::GetPixel(surf.dc, b.left + 2 + x, b.top + 2 + y) == 0x000000 ? '#' : '.';
      EXPECT_EQ(row, c.rows[y]) << "row " << y;
    }
    EXPECT_EQ(::GetPixel(surf.dc, b.left + 4, b.top + 4), kHeaderSwitchOff);
  }
  t->si_Views[0].vm_LaneState = 0;
}

// A pane's section applied with its linked pane (the other of two, the
// other of panes 1 and 2 of three, none for pane 0 of three): a linked
// pane of the same width moves by the offset but stops at the project's
// start and end; one of another width takes the pane's width about its
// middle, its start or its end as the flags say.
TEST_F(ProjectWindowTest, ALinkedPaneFollowsBySectionAndOffsetWithinTheProject) {
  ProjektInfo* p = Wave("linked", 20000);
  p->pi_RangeInfo = RangeInfo{0, 0, 0, 0, 0, 0};
  struct Section {
    int64_t first, last;
  };
  struct Case {
    int panes, pane;
    uint32_t flags;
    int32_t offset;
    Section before[3], after[3];
  };
  const Section a{1000, 3000}, b{5000, 7000}, c{9000, 11000};
  const Case cases[] = {
      {2, 0, 1, 500, {a, b}, {a, {5500, 7500}}},
      {2, 1, 1, 500, {a, b}, {{1500, 3500}, b}},
      {2, 0, 1, -4999, {a, b}, {a, {1, 2001}}},
      {2, 0, 1, -5000, {a, b}, {a, {0, 2000}}},
      {2, 0, 1, -5001, {a, b}, {a, {0, 2000}}},
      {2, 0, 1, 12999, {a, b}, {a, {17999, 19999}}},
      {2, 0, 1, 13000, {a, b}, {a, {18000, 20000}}},
      {2, 0, 1, 13001, {a, b}, {a, {18000, 20000}}},
      {2, 0, 0, 500, {a, b}, {a, b}},
      {2, 0, 1, 0, {a, b}, {a, b}},
      {3, 0, 1, 500, {a, b, c}, {a, b, c}},
      {3, 1, 1, 500, {a, b, c}, {a, b, {9500, 11500}}},
      {3, 2, 1, 500, {a, b, c}, {a, {5500, 7500}, c}},
      // Another width: about the linked pane's middle, its start, its end.
      {2, 0, 1, 500, {a, {5000, 9000}}, {a, {6000, 8000}}},
      {2, 0, 3, 500, {a, {5000, 9000}}, {a, {5000, 7000}}},
      {2, 0, 5, 500, {a, {5000, 9000}}, {a, {7000, 9000}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.panes << " panes, pane " << k.pane << ", flags " << k.flags << ", offset "
                                    << k.offset);
    p->pi_Displays = k.panes;
    for (int i = 0; i < k.panes; ++i) {
      ViewMapping* m = GetMasterMapping(p, i);
      m->vm_First = k.before[i].first;
      m->vm_Last = k.before[i].last;
    }
    ApplyPaneSection(p, k.pane, k.flags, k.offset);
    for (int i = 0; i < k.panes; ++i) {
      const ViewMapping* m = GetMasterMapping(p, i);
      EXPECT_EQ(m->vm_First, k.after[i].first) << "pane " << i;
      EXPECT_EQ(m->vm_Last, k.after[i].last) << "pane " << i;
    }
  }
}

// The vertical commands of an arrangement of 20 tracks move its pane's
// track range [first, end): zooming in halves a range of more than 8
// tracks and drops one from a smaller one, zooming out widens one of more
// than 7 by half on each side and a smaller one by one track, and the
// pages and half pages stop at the first and last track.
TEST_F(ProjectWindowTest, TheTrackRangeZoomsAndScrollsToItsBounds) {
  ProjektInfo* vip = Arrangement("trackrange", 2, 44100, 20000);
  while (vip->pi_Mode < 20) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  // Zooming out has no menu command: the wheel and the corner button call it.
  constexpr UINT kZoomOut = 0;
  const RangeInfo cursor{0, 0, 0, 0, -1, -1};
  auto on = [](int track) { return RangeInfo{100, 200, 0, 0, track, track}; };
  struct Case {
    UINT command;
    int first, end;
    RangeInfo range;
    int wantFirst, wantEnd;
  };
  const Case cases[] = {
      {kCmdZoomInVertical, 0, 10, cursor, 0, 5},
      {kCmdZoomInVertical, 0, 9, cursor, 0, 4},
      {kCmdZoomInVertical, 0, 8, cursor, 0, 7},
      {kCmdZoomInVertical, 3, 5, cursor, 3, 4},
      {kCmdZoomInVertical, 3, 4, cursor, 3, 4},
      // The range's track stays in view while it lies in the shown tracks.
      {kCmdZoomInVertical, 2, 12, on(6), 6, 11},
      {kCmdZoomInVertical, 2, 12, on(11), 7, 12},
      {kCmdZoomInVertical, 2, 12, on(12), 2, 7},
      {kCmdZoomInVertical, 2, 12, on(1), 2, 7},
      {kZoomOut, 4, 12, cursor, 0, 16},
      {kZoomOut, 6, 14, cursor, 2, 18},
      {kZoomOut, 4, 11, cursor, 4, 12},
      {kZoomOut, 10, 19, cursor, 6, 20},
      {kZoomOut, 14, 19, cursor, 14, 20},
      {kZoomOut, 15, 20, cursor, 14, 20},
      {kZoomOut, 0, 20, cursor, 0, 20},
      {kCmdValuesPageUp, 10, 14, cursor, 6, 10},
      {kCmdValuesPageUp, 5, 9, cursor, 1, 5},
      {kCmdValuesPageUp, 4, 8, cursor, 0, 4},
      {kCmdValuesPageUp, 2, 6, cursor, 0, 4},
      {kCmdValuesPageUp, 0, 4, cursor, 0, 4},
      {kCmdValuesPageDown, 2, 6, cursor, 6, 10},
      {kCmdValuesPageDown, 11, 15, cursor, 15, 19},
      {kCmdValuesPageDown, 12, 16, cursor, 16, 20},
      {kCmdValuesPageDown, 14, 18, cursor, 16, 20},
      {kCmdValuesPageDown, 16, 20, cursor, 16, 20},
      {kCmdValuesHalfUp, 1, 5, cursor, 0, 4},
      {kCmdValuesHalfUp, 0, 4, cursor, 0, 4},
      {kCmdValuesHalfDown, 15, 19, cursor, 16, 20},
      {kCmdValuesHalfDown, 16, 20, cursor, 16, 20},
  };
  for (const Case& c : cases) {
    vip->pi_VisibleStartChannels[0] = c.first;
    vip->pi_VisibleEndChannels[0] = c.end;
    vip->pi_RangeInfo = c.range;
    if (c.command == kZoomOut) {
      ZoomOutVertical(vip);
    } else {
      ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    }
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], c.wantFirst)
        << c.command << " from [" << c.first << ", " << c.end << ") range on " << c.range.ri_StartChannel;
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], c.wantEnd)
        << c.command << " from [" << c.first << ", " << c.end << ") range on " << c.range.ri_StartChannel;
  }
}

// An arrangement as its window shows it: the header column beside the
// upper pane with each track's number, name and lit switches; objects with
// fade slopes; an auto-crossfaded pair hatched over its overlap.
TEST_F(ProjectWindowTest, AnArrangementShowsTrackHeadersFadesAndCrossfades) {
  ProjektInfo* wave = Wave("hdr-src", 40000);
  projecttest::FillMonoWave(wave, 40000, [](int64_t i) { return i < 20000 ? 24000 * std::sin(i * 0.05) : 0; });
  ProjektInfo* vip = Arrangement("hdr-arr", 2, 44100, 40000);
  PlayListEntry* faded = edittest::PlaceObject(vip, wave, 0, 2000, 0, 14000, false);
  PlayListEntry* first = edittest::PlaceObject(vip, wave, 1, 1000, 20000, 36000, false);
  PlayListEntry* second = edittest::PlaceObject(vip, wave, 1, 12000, 0, 16000, false);
  ASSERT_NE(faded, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  faded->ple_FadeIn = faded->ple_FadeInLen = 3000;
  faded->ple_FadeOut = faded->ple_FadeOutLen = 4000;
  second->ple_Flags |= kObjectAutoCrossfade;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  SampleInfo* t0 = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* t1 = ListNextAs(t0);
  t0->si_MixFlags |= 0x1;  // muted
  t1->si_MixFlags |= 0x4;  // solo
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewOptCrossfadeHatching | kViewTrackHeaders;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "arrangement-headers");
  // The lanes start right of the header column.
  EXPECT_EQ(view->Layout().panes[0].left, TrackHeaderWidth());
  const ViewMapping& m0 = t0->si_Views[0];
  const ViewMapping& m1 = t1->si_Views[0];
  EXPECT_EQ(m0.vm_X0, TrackHeaderWidth());
  // Each header's switches: mute lit on track 1, solo on track 2.
  struct Switch {
    const ViewMapping* lane;
    int which;
    COLORREF colour;
  };
  for (const Switch& c : {Switch{&m0, 0, kHeaderMuted}, Switch{&m0, 1, kHeaderSwitchOff}, Switch{&m1, 0, kHeaderSwitchOff},
                          Switch{&m1, 1, kHeaderSolo}}) {
    const RECT header{0, c.lane->vm_Y0, c.lane->vm_X0, c.lane->vm_Y0 + c.lane->vm_Height};
    const RECT s = TrackHeaderSwitchRect(header, c.which);
    EXPECT_EQ(ui::testing::PixelAt(shot, s.left + 1, s.bottom - 2), c.colour) << c.which;
  }
  // The fade-in slope: the object's top left of the fade-in end lies lower.
  // The fade-in slope: half way along it the frame's line lies half way down.
  t0->si_Flags2 |= 0x1000;
  {
    ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewTrackHeaders;
    const QImage again = Shot(view);
    ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewOptCrossfadeHatching | kViewTrackHeaders;
    const int xMid = (PositionToPixel(&m0, 2000) + PositionToPixel(&m0, 5000)) / 2;
    int lineY = -1;
    for (int y = m0.vm_Y0 + 1; y < m0.vm_Y0 + m0.vm_Height - 1 && lineY < 0; ++y) {
      if (ui::testing::PixelAt(again, xMid, y) == 0x202020) lineY = y;
    }
    EXPECT_NEAR(lineY, m0.vm_Y0 + m0.vm_Height / 2, 3);
  }
  // The crossfaded overlap (12000 .. 17000): the earlier object plays
  // silence, the later a loud sine; hatched, every other column of the
  // overlap is left to the earlier one, else the later one fills them all.
  // (From a fifth into the crossfade on, where the later object's fade-in
  // has lifted its waveform over the row measured.)
  const int xa = PositionToPixel(&m1, 13500), xb = PositionToPixel(&m1, 16500);
  // Object waves are shades of blue leaning from the wave colour; the lanes are grey.
  auto loudColumns = [&](const QImage& img) {
    int n = 0;
    for (int x = xa; x < xb; ++x) {
      n += (ui::testing::PixelAt(img, x, m1.vm_Y0 + m1.vm_Height / 2 + 7) >> 16) == 0xFF ? 1 : 0;
    }
    return n;
  };
  const int hatched = loudColumns(shot);
  EXPECT_NEAR(hatched, (xb - xa) / 2, 2);
  ViewOptionWords()[vip->pi_ViewOptionSet] = (words | kViewTrackHeaders) & ~kViewOptCrossfadeHatching;
  // (The fade-in slope crosses the row once.)
  EXPECT_GE(loudColumns(Shot(view)), xb - xa - 1);
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

// Where a later object with an automatic crossfade overlaps an earlier
// one, the earlier fades out exactly as the later fades in and ends where
// that fade-in ends; a fade-in longer than the overlap is held to it.
TEST_F(ProjectWindowTest, AnAutomaticCrossfadesEarlierFadeOutIsTheLatersFadeIn) {
  ProjektInfo* wave = Wave("xf-src", 40000);
  ASSERT_NE(wave, nullptr);
  struct Case {
    const char* what;
    int32_t laterFadeIn, earlierFadeOut;
    int32_t fade;     // the effective fade-in of the later = fade-out of the earlier
    int64_t end;      // the earlier's effective end
  };
  // The earlier object 1000 .. 17000, the later from 12000: 5000 overlap.
  const Case cases[] = {
      {"a fade-in inside the overlap", 3000, 0, 3000, 15000},
      {"the earlier's own fade-out is longer", 3000, 8000, 3000, 15000},
      {"the earlier's own fade-out is shorter", 3000, 1000, 3000, 15000},
      {"a fade-in longer than the overlap", 9000, 0, 5000, 17000},
      {"no fade-in: the whole overlap", 0, 0, 5000, 17000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement(c.what, 2, 44100, 40000);
    ASSERT_NE(vip, nullptr);
    PlayListEntry* earlier = edittest::PlaceObject(vip, wave, 0, 1000, 20000, 36000, false);
    // Placed behind the earlier one first: a free place is looked for.
    PlayListEntry* later = edittest::PlaceObject(vip, wave, 0, 17000, 0, 16000, false);
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    ASSERT_EQ(edittest::TrackObjects(vip, 0), (std::vector<PlayListEntry*>{earlier, later}));
    later->ple_StartZeit = 12000;
    later->ple_EndZeit = 28000;
    ASSERT_EQ(earlier->ple_EndZeit, 17000);
    earlier->ple_FadeOut = c.earlierFadeOut;
    later->ple_FadeIn = c.laterFadeIn;
    later->ple_Flags |= kObjectAutoCrossfade;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    (void)Shot(view);
    EXPECT_EQ(later->ple_FadeInLen, c.fade);
    EXPECT_EQ(earlier->ple_FadeOutLen, later->ple_FadeInLen);
    EXPECT_EQ(earlier->ple_EffEndZeit, c.end);
    EXPECT_EQ(later->ple_EffEndZeit, later->ple_EndZeit);
  }
}

// The header switches through the window's mouse: a press on M, S or R
// flips that switch of that track alone and the header shows it lit; a
// solo silences the other tracks until it is pressed off again. Each
// track's lane is its share of the pane less the room between lanes, the
// last one reaching the pane's bottom margin.
TEST_F(ProjectWindowTest, HeaderSwitchesFlipByMouseAndLanesTakeTheirShares) {
  ProjektInfo* vip = Arrangement("switches", 2, 44100, 40000);
  uint32_t words = 0;
  CVel4View* view = ShowWithHeaders(vip, &words);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  SampleInfo* tracks[2];
  tracks[0] = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  tracks[1] = ListNextAs(tracks[0]);
  ASSERT_NE(tracks[1], nullptr);
  auto headerOf = [&](int t) {
    const ViewMapping& m = tracks[t]->si_Views[0];
    return RECT{0, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
  };
  // The lanes: equal shares, 2 px between them, the last to the bottom
  // margin.
  const RECT& pane = view->Layout().panes[0];
  const int laneBottom = pane.bottom - GetViewSkinPart(kSkinPaneBottomMargin).width;
  const double share = (laneBottom - pane.top) / 2.0;
  for (int t = 0; t < 2; ++t) {
    const ViewMapping& m = tracks[t]->si_Views[0];
    EXPECT_EQ(m.vm_Y0, pane.top + static_cast<int>(t * share)) << t;
    EXPECT_EQ(m.vm_Height, t < 1 ? static_cast<int>(share) - 2 : laneBottom - m.vm_Y0) << t;
  }
  struct Press {
    int track, which;
    uint32_t flags[2];      // every track's mix flags after the press
    bool silenced[2];       // play-state 0x400: silenced by another's solo
    COLORREF lit;           // the pressed switch afterwards
  };
  const Press presses[] = {
      {0, 0, {0x1, 0}, {false, false}, kHeaderMuted},
      {1, 1, {0x1, 0x4}, {true, false}, kHeaderSolo},
      {0, 2, {0x101, 0x4}, {true, false}, kHeaderArmed},
      {1, 1, {0x101, 0}, {false, false}, kHeaderSwitchOff},
      {0, 0, {0x100, 0}, {false, false}, kHeaderSwitchOff},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(testing::Message() << "track " << p.track << " switch " << p.which);
    const RECT s = TrackHeaderSwitchRect(headerOf(p.track), p.which);
    ui::testing::Click(view->m_hWnd, POINT{s.left + 2, s.top + 2});
    for (int t = 0; t < 2; ++t) {
      EXPECT_EQ(tracks[t]->si_MixFlags & 0x105u, p.flags[t]) << t;
      EXPECT_EQ((tracks[t]->si_PlayState & 0x400u) != 0, p.silenced[t]) << t;
    }
    const QImage shot = Shot(view);
    EXPECT_EQ(ui::testing::PixelAt(shot, s.left + 1, s.bottom - 2), p.lit);
  }
  // Beside the switches, and on a lane, a press flips nothing.
  const RECT header = headerOf(0);
  ui::testing::Click(view->m_hWnd, POINT{header.right - 3, header.top + 5});
  ui::testing::Click(view->m_hWnd, POINT{header.right + 20, header.top + 30});
  EXPECT_EQ(tracks[0]->si_MixFlags & 0x105u, 0x100u);
  // With separators the lanes are 6 px less than their share, one higher.
  ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewTrackHeaders | kViewOptTrackSeparators;
  (void)Shot(view);
  EXPECT_EQ(tracks[0]->si_Views[0].vm_Y0, pane.top + 1);
  EXPECT_EQ(tracks[0]->si_Views[0].vm_Height, static_cast<int>(share) - 6 + 1);
  EXPECT_EQ(tracks[1]->si_Views[0].vm_Y0 + tracks[1]->si_Views[0].vm_Height, laneBottom - 2);
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

// The header's lane-size button through the window's mouse: it minimises
// a lane to its strip, and a second press gives it back at least the
// default height of 100 px, taking the room first from the taller lanes
// above it, then from those below, and when the pane is too crowded even
// then by showing fewer tracks around it.
TEST_F(ProjectWindowTest, TheLaneSizeButtonMinimisesAndGivesTheLaneItsRoomBack) {
  const uint32_t words = ViewOptionWords()[0];
  struct Restore {
    uint32_t w;
    ~Restore() { ViewOptionWords()[0] = w; }
  } restore{words};
  struct Case {
    const char* what;
    int tracks;
    int pressed;
  };
  constexpr int kDefault = 100, kMin = 20;
  for (const Case c : {Case{"room enough", 3, 1}, Case{"crowded", 8, 3}, Case{"too crowded", 16, 8}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement(c.what, 2, 44100, 40000);
    ASSERT_EQ(vip->pi_ViewOptionSet, 0);
    while (vip->pi_Mode < c.tracks) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
    ViewOptionWords()[0] = words | kViewTrackHeaders;
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = c.tracks;
    CVel4View* view = ShowProjectInWindow(vip);
    ASSERT_NE(view, nullptr);
    (void)Shot(view);
    std::vector<SampleInfo*> tracks;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) tracks.push_back(t);
    ASSERT_EQ(static_cast<int>(tracks.size()), c.tracks);
    SampleInfo* pressed = tracks[static_cast<size_t>(c.pressed)];
    auto press = [&] {
      const ViewMapping& m = pressed->si_Views[0];
      const RECT b = TrackHeaderSwitchRect(RECT{0, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height}, kHeaderLaneSize);
      ui::testing::Click(view->m_hWnd, POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
      (void)Shot(view);
    };
    const RECT pane = view->Layout().panes[0];
    const int room = pane.bottom - pane.top - GetViewSkinPart(kSkinPaneBottomMargin).width;
    press();
    EXPECT_EQ(pressed->si_Views[0].vm_LaneState, kLaneMinimised);
    // Its strip, where the others' shares are taller than that.
    if (room / c.tracks - 2 > kMin) {
      EXPECT_EQ(pressed->si_Views[0].vm_Height, kMin - 2);
    }
    // Only the pressed lane changed state.
    for (const SampleInfo* t : tracks) {
      if (t != pressed) {
        EXPECT_EQ(t->si_Views[0].vm_LaneState, 0);
      }
    }
    press();
    ui::testing::SaveSnapshot(Shot(view), std::string("lane-size-") + std::to_string(c.tracks));
    EXPECT_GE(pressed->si_Views[0].vm_Height, kDefault - 2);
    EXPECT_NE(pressed->si_Views[0].vm_LaneState, kLaneMinimised);
    const int start = vip->pi_VisibleStartChannels[0], end = vip->pi_VisibleEndChannels[0];
    EXPECT_LE(start, c.pressed);
    EXPECT_GT(end, c.pressed);
    // The room comes from above first: a lane below is minimised only
    // when every lane above is.
    bool belowTaken = false, aboveAll = true;
    for (int i = start; i < end; ++i) {
      const bool minimised = tracks[static_cast<size_t>(i)]->si_Views[0].vm_LaneState == kLaneMinimised;
      if (i < c.pressed) aboveAll = aboveAll && minimised;
      if (i > c.pressed) belowTaken = belowTaken || minimised;
    }
    if (belowTaken) {
      EXPECT_TRUE(aboveAll);
    }
    // Every shown lane inside the pane, the last one reaching its bottom.
    const ViewMapping& last = tracks[static_cast<size_t>(end - 1)]->si_Views[0];
    EXPECT_EQ(last.vm_Y0 + last.vm_Height, pane.top + room);
    if (c.tracks == 3) {
      // Room enough: nothing else was minimised and the range stayed.
      for (const SampleInfo* t : tracks) EXPECT_EQ(t->si_Views[0].vm_LaneState, 0);
    } else if (c.tracks == 8) {
      EXPECT_TRUE(belowTaken || aboveAll);
      EXPECT_EQ(end - start, 8) << "all eight still shown";
    } else {
      EXPECT_LT(end - start, c.tracks) << "fewer tracks shown";
    }
    ASSERT_EQ(CloseProjekt(vip, 0), 1);
    ui::testing::Pump();
  }
}

// What the lane-size change answers to the window: minimising gives the
// lane's height before, restoring a lane that is tall enough gives 0,
// restoring with room enough the lanes' mean height; a lane outside the
// pane's shown tracks changes state and answers 0, asking nothing of the
// shown ones.
TEST_F(ProjectWindowTest, TheLaneSizeChangeAnswersByTheLanesRoom) {
  const uint32_t words = ViewOptionWords()[0];
  struct Restore {
    uint32_t w;
    ~Restore() { ViewOptionWords()[0] = w; }
  } restore{words};
  ProjektInfo* vip = Arrangement("laneanswers", 2, 44100, 40000);
  while (vip->pi_Mode < 4) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  ViewOptionWords()[0] = words | kViewTrackHeaders;
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  std::vector<SampleInfo*> tracks;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) tracks.push_back(t);
  ASSERT_EQ(tracks.size(), 4u);
  const int height = tracks[1]->si_Views[0].vm_Height;
  ASSERT_GE(height, 100) << "three lanes share the pane";
  struct Case {
    const char* what;
    size_t track;
    int state;
    int answer;  // -1: the mean of the lanes, at least the default height
    bool minimised;
  };
  const Case cases[] = {
      {"outside minimised", 3, 1, 0, true},
      {"outside restored", 3, 0, 0, false},
      {"shown minimised", 1, 1, height, true},
      {"shown restored with room", 1, 0, -1, false},
      {"tall enough restored", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int answer = SetTrackMinimized(vip, tracks[c.track], c.state, 1);
    if (c.answer >= 0) {
      EXPECT_EQ(answer, c.answer);
    } else {
      EXPECT_GE(answer, 100);
      EXPECT_LT(answer, view->Layout().panes[0].bottom - view->Layout().panes[0].top);
    }
    EXPECT_EQ(IsTrackMinimized(tracks[c.track]), c.minimised);
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (i != c.track) {
        EXPECT_FALSE(IsTrackMinimized(tracks[i])) << i;
      }
    }
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], 0);
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], 3);
    (void)Shot(view);
  }
}

// A restored lane that even the whole pane cannot give its height keeps
// the pane to itself: every other lane leaves the shown range, the lane
// itself never does, wherever it stands among them.
TEST_F(ProjectWindowTest, ARestoredLaneTooTallForThePaneIsShownAlone) {
  ProjektInfo* vip = Arrangement("lanealone", 2, 44100, 40000);
  while (vip->pi_Mode < 4) ASSERT_NE(CreateTrackLike(vip, ListFirstAs<SampleInfo>(&vip->pi_Samples)), nullptr);
  std::vector<SampleInfo*> tracks;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) tracks.push_back(t);
  ASSERT_EQ(tracks.size(), 4u);
  ASSERT_GE(GetSkinMinTrackHeight(), 1) << "one-pixel lanes give nothing up";
  for (int own = 0; own < 4; ++own) {
    SCOPED_TRACE(own);
    vip->pi_ActiveDisplay = 0;
    vip->pi_VisibleStartChannels[0] = 0;
    vip->pi_VisibleEndChannels[0] = 4;
    for (SampleInfo* t : tracks) {
      for (ViewMapping& v : t->si_Views) {
        v.vm_LaneState = 0;
        v.vm_Height = 1;
      }
    }
    for (ViewMapping& v : tracks[static_cast<size_t>(own)]->si_Views) v.vm_LaneState = kLaneMinimised;
    EXPECT_EQ(SetTrackMinimized(vip, tracks[static_cast<size_t>(own)], 0, 1), own);
    EXPECT_EQ(vip->pi_VisibleStartChannels[0], own);
    EXPECT_EQ(vip->pi_VisibleEndChannels[0], own + 1);
    EXPECT_FALSE(IsTrackMinimized(tracks[static_cast<size_t>(own)]));
  }
  ASSERT_EQ(CloseProjekt(vip, 0), 1);
}

// The header meters: a track with a mix extension shows its left and right
// meters as two bars under its switches, drawn segment by segment in the
// window; without meters in the view set they are hidden, and a track
// without an extension gets none made.
TEST_F(ProjectWindowTest, HeadersShowTheTrackMetersUnderTheSwitches) {
  ProjektInfo* vip = Arrangement("meters", 2, 44100, 40000);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  SampleInfo* t0 = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* t1 = ListNextAs(t0);
  PeakMeter* meters = TrackMeters(t0, 1);
  ASSERT_NE(meters, nullptr);
  // The second pair (2 and 3) belongs to the inputs: the header lays out
  // and hides only the first two.
  meters[2].flags = meters[3].flags = kMeterShown;
  PeakMeter inputs[2];
  std::memcpy(inputs, meters + 2, sizeof inputs);
  const bool hadExtension = TrackMeters(t1, 0) != nullptr;
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewTrackHeaders | kViewMeters;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "header-meters");
  const ViewMapping& m0 = t0->si_Views[0];
  const RECT header{0, m0.vm_Y0, m0.vm_X0, m0.vm_Y0 + m0.vm_Height};
  const RECT sw = TrackHeaderSwitchRect(header, 0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const PeakMeter& pm = meters[i];
    ASSERT_NE(pm.flags & kMeterShown, 0u);
    EXPECT_GT(pm.segments[0].top, sw.bottom);
    EXPECT_LT(pm.segments[kMeterSegments - 1].bottom, header.bottom);
    EXPECT_GE(pm.segments[0].left, header.left);
    EXPECT_LE(pm.segments[kMeterSegments - 1].right, header.right);
    // Every segment painted: while nothing plays only the hold segment lit.
    for (int k : {0, kMeterSegments / 2, kMeterSegments - 2}) {
      const PeakMeterSegment& g = pm.segments[k];
      EXPECT_EQ(MeterSegmentLit(&pm, k, false), k == 0) << k;
      EXPECT_EQ(ui::testing::PixelAt(shot, g.left, g.top), k == 0 ? g.litColour : g.unlitColour) << k;
    }
  }
  EXPECT_EQ(TrackMeters(t1, 0) != nullptr, hadExtension);
  // Without meters in the set the bars go.
  ViewOptionWords()[vip->pi_ViewOptionSet] = (words | kViewTrackHeaders) & ~kViewMeters;
  (void)Shot(view);
  EXPECT_EQ(meters[0].flags & kMeterShown, 0u);
  EXPECT_EQ(meters[1].flags & kMeterShown, 0u);
  EXPECT_EQ(std::memcmp(inputs, meters + 2, sizeof inputs), 0) << "the input pair was laid out or hidden";
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

// A track switched off plays nothing: its header lays its meters out but
// does not show them, while a playing track's meters show. What a meter
// saw (a clip) stays over a new layout either way.
// The header sliders stand in a groove only while the arrangement has a
// length: an empty one shows neither groove nor knob, and its "EMPTY"
// stays in the lanes.
TEST_F(ProjectWindowTest, HeaderSlidersShowTheirGrooveOnlyWhenTheProjectHasALength) {
  struct Case {
    const char* what;
    int64_t length;
    bool groove;
  };
  for (const Case& c : {Case{"with a length", 40000, true}, Case{"empty", 0, false}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = Arrangement(c.what, 2, 44100, c.length);
    ASSERT_NE(vip, nullptr);
    uint32_t words = 0;
    CVel4View* view = ShowWithHeaders(vip, &words);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(vip->pi_Length, c.length);
    const QImage shot = Shot(view);
    ui::testing::SaveSnapshot(shot, c.groove ? "header-sliders" : "header-sliders-empty");
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t != nullptr; t = ListNextAs(t)) {
      // An empty arrangement says so in red in its lanes, never under the
      // header's controls.
      const ViewMapping& m = t->si_Views[0];
      EXPECT_EQ(CountColour(shot, QRect(m.vm_X0, m.vm_Y0, m.vm_Width, m.vm_Height), kEmptyTextColour) > 0, !c.groove);
      EXPECT_EQ(CountColour(shot, QRect(0, m.vm_Y0, m.vm_X0, m.vm_Height), kEmptyTextColour), 0);
      const ViewButton* b = GetTrackHeaderButtons(vip, t);
      ASSERT_NE(b, nullptr);
      for (int which : {kHbVolumeSlider, kHbPanSlider}) {
        SCOPED_TRACE(which);
        const ViewButton& s = b[which];
        ASSERT_GT(s.height, 2) << "the layout places the slider";
        // A column of the groove clear of the knob, and the knob's middle.
        const int x = s.knobLeft - s.x > 3 ? s.x + 2 : s.x + s.width - 3;
        const int mid = s.y + s.height / 2;
        EXPECT_EQ(ui::testing::PixelAt(shot, x, mid) == kSkinSliderGroove, c.groove);
        EXPECT_EQ(ui::testing::PixelAt(shot, x, mid + 2) == kSkinSliderGrooveLight, c.groove);
        const COLORREF knob = ui::testing::PixelAt(shot, (s.knobLeft + s.knobRight) / 2, mid);
        EXPECT_EQ(knob == 0xE0E0E0 || knob == 0xA0A0A0, c.groove) << std::hex << knob;
      }
    }
    ViewOptionWords()[vip->pi_ViewOptionSet] = words;
  }
}

// The faces of a header's controls: each switch in its own colour when
// on and the switches' grey-blue when off; a slider's knob light once
// moved from its default and darker at it; the value fields pale grey.
TEST_F(ProjectWindowTest, HeaderControlsShowTheirFacesInTheirColours) {
  ProjektInfo* vip = Arrangement("faces", 2, 44100, 40000);
  SampleInfo* on = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* off = ListNextAs(on);
  ASSERT_NE(off, nullptr);
  on->si_MixFlags |= 0x1 | 0x4 | kTrackStateLocked | kTrackVolumeEnvelopeShown | kTrackPanEnvelopeShown;
  on->si_InputSwitch = 1;
  uint32_t words = 0;
  CVel4View* view = ShowWithHeaders(vip, &words);
  ASSERT_NE(view, nullptr);
  view->RunLayout();
  const ViewButton* ob = GetTrackHeaderButtons(vip, on);
  ASSERT_NE(ob, nullptr);
  on->si_MixSettings.volume = ob[kHbVolumeSlider].defaultValue / 2;
  const QImage shot = Shot(view);
  struct Face {
    int which;
    COLORREF lit;
  };
  const Face faces[] = {{kHbLock, 0x2080E0}, {kHbVolumeEnvelope, 0x30A030}, {kHbPanEnvelope, 0x30A030},
                        {kHbInputSwitch, 0x2020C0}};
  for (const SampleInfo* t : {on, off}) {
    const ViewButton* b = GetTrackHeaderButtons(vip, t);
    ASSERT_NE(b, nullptr);
    for (const Face& f : faces) {
      SCOPED_TRACE(testing::Message() << (t == on ? "on" : "off") << " button " << f.which);
      const ViewButton& s = b[f.which];
      ASSERT_GT(s.height, 2);
      EXPECT_EQ(ui::testing::PixelAt(shot, s.x + s.width - 2, s.y + s.height - 2), t == on ? f.lit : 0x908070u);
    }
    // Mute and solo in the title's row of switches.
    const ViewMapping& m = t->si_Views[0];
    const RECT header{0, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
    const COLORREF lit[2] = {0x3030E0, 0x20C0E0};
    for (int i = 0; i < 2; ++i) {
      const RECT sw = TrackHeaderSwitchRect(header, i);
      // Left of the letter, inside the frame.
      EXPECT_EQ(ui::testing::PixelAt(shot, sw.left + 1, sw.bottom - 2), t == on ? lit[i] : 0x908070u) << i;
    }
    const ViewButton& k = b[kHbVolumeSlider];
    EXPECT_EQ(ui::testing::PixelAt(shot, (k.knobLeft + k.knobRight) / 2, k.y + k.height / 2),
              t == on ? 0xE0E0E0u : 0xA0A0A0u);
    const ViewButton& f = b[kHbPanField];
    ASSERT_GT(f.height, 2);
    EXPECT_EQ(ui::testing::PixelAt(shot, f.x + f.width - 2, f.y + f.height - 2), 0xF0F0F0u);
  }
  // An unlit switch's letter stands 3 px in, centred on 14 rows; a field's
  // text 3 px in and a row above its top. Inside their frames the black
  // pixels are the ones of the text drawn there.
  const ViewButton* b = GetTrackHeaderButtons(vip, off);
  const ViewButton& lock = b[kHbLock];
  const ViewButton& pan = b[kHbPanField];
  struct Text {
    const ViewButton* button;
    std::string text;
    int x, y, width, options;
  };
  const Text texts[] = {
      {&lock, "L", lock.x + 3, lock.y + (lock.height - 14) / 2, lock.width, 0},
      {&pan, TrackPanText(off->si_MixSettings.pan, nullptr), pan.x + 3, pan.y - 1, pan.width - 4, kFitEllipsis},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.text);
    const ViewButton& k = *t.button;
    Surface want(k.x + k.width + 10, k.y + k.height + 10);
    ::PatBlt(want.dc, 0, 0, k.x + k.width + 10, k.y + k.height + 10, WHITENESS);
    (void)DrawFittedText(vip, want.dc, t.x, t.y, t.text.c_str(), t.width, 0, 0x000000, t.options, -1);
    int mismatches = 0, black = 0;
    for (int y = k.y + 1; y < k.y + k.height - 1; ++y) {
      for (int x = k.x + 1; x < k.x + k.width - 1; ++x) {
        const bool a = ui::testing::PixelAt(shot, x, y) == 0x000000, w = ::GetPixel(want.dc, x, y) == 0x000000;
        mismatches += a != w ? 1 : 0;
        black += w ? 1 : 0;
      }
    }
    EXPECT_GT(black, 3);
    EXPECT_EQ(mismatches, 0);
  }
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

TEST_F(ProjectWindowTest, AnOffTracksHeaderShowsNoMeters) {
  ProjektInfo* vip = Arrangement("offmeters", 2, 44100, 40000);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 2;
  SampleInfo* tracks[2];
  tracks[0] = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  tracks[1] = ListNextAs(tracks[0]);
  ASSERT_NE(tracks[1], nullptr);
  const uint32_t words = ViewOptionWords()[vip->pi_ViewOptionSet];
  ViewOptionWords()[vip->pi_ViewOptionSet] = words | kViewTrackHeaders | kViewMeters;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  struct Case {
    bool off[2];
  } cases[] = {{{false, true}}, {{true, false}}, {{false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.off[0] << c.off[1]);
    for (int t = 0; t < 2; ++t) {
      PeakMeter* meters = TrackMeters(tracks[t], 1);
      ASSERT_NE(meters, nullptr);
      meters[0].flags |= kMeterClipSeen;
      tracks[t]->si_MixFlags = c.off[t] ? (tracks[t]->si_MixFlags | kTrackOff) : (tracks[t]->si_MixFlags & ~kTrackOff);
    }
    const QImage shot = Shot(view);
    ui::testing::SaveSnapshot(shot, "header-meters-off");
    for (int t = 0; t < 2; ++t) {
      SCOPED_TRACE(t);
      const PeakMeter* meters = TrackMeters(tracks[t], 0);
      const ViewMapping& m = tracks[t]->si_Views[0];
      const RECT header{0, m.vm_Y0, m.vm_X0, m.vm_Y0 + m.vm_Height};
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ((meters[i].flags & kMeterShown) != 0, !c.off[t]) << i;
        const PeakMeterSegment& g = meters[i].segments[kMeterSegments / 2];
        // Laid out inside the header in either case; painted only when shown.
        EXPECT_GE(g.left, header.left);
        EXPECT_LT(g.bottom, header.bottom);
        if (c.off[t]) {
          EXPECT_NE(ui::testing::PixelAt(shot, g.left, g.top), g.unlitColour) << i;
        } else {
          EXPECT_EQ(ui::testing::PixelAt(shot, g.left, g.top), g.unlitColour) << i;
        }
      }
      EXPECT_NE(meters[0].flags & kMeterClipSeen, 0u);
    }
  }
  for (SampleInfo* t : tracks) t->si_MixFlags &= ~kTrackOff;
  ViewOptionWords()[vip->pi_ViewOptionSet] = words;
}

// The value window of a wave's pane through the window's commands: moved
// by its height or half of it up to the values' ends, against either end,
// one value a pixel, the range's band, all values; the wave shape zooms as
// the vertical zoom does.
TEST_F(ProjectWindowTest, TheValueWindowScrollsAndZoomsThroughTheWindow) {
  ProjektInfo* p = Wave("values", 20000);
  CVel4View* view = ShowProjectInWindow(p);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_NE(m, nullptr);
  const float h = static_cast<float>(m->vm_Height);
  struct Case {
    UINT command;
    float bottom, top;        // before
    float wantBottom, wantTop;
  };
  const Case cases[] = {
      {kCmdValuesPageUp, -1000, 1000, 1000, 3000},
      {kCmdValuesPageUp, 30000, 32000, 30767, 32767},
      {kCmdValuesHalfUp, -1000, 1000, 0, 2000},
      {kCmdValuesHalfUp, 31500, 32500, 31767, 32767},
      {kCmdValuesPageDown, -1000, 1000, -3000, -1000},
      {kCmdValuesPageDown, -32000, -30000, -32768, -30768},
      {kCmdValuesHalfDown, -1000, 1000, -2000, 0},
      {kCmdValuesToTop, -1000, 1000, 30767, 32767},
      {kCmdValuesToBottom, -1000, 1000, -32768, -30768},
      {kCmdOnePixelPerValue, -1000, 1000, -1000, -1000 + h},
      {kCmdOnePixelPerValue, 32700, 32760, 32700, 32767},
      {kCmdRangeAsVerticalSection, -1000, 1000, -3000, 5000},
      {kCmdShowAllVertically, -1000, 1000, -32768, 32767},
      {kCmdZoomValuesDefault, -10, 10, -32768, 32767},
      {kCmdZoomInWaveShape, -1000, 1000, -500, 500},
      {kCmdZoomOutWaveShape, -1000, 1000, -2000, 2000},
  };
  p->pi_RangeInfo = RangeInfo{100, 200, 5000, -3000, 0, 0};
  for (const Case& c : cases) {
    m->vm_ValueBottom = c.bottom;
    m->vm_ValueTop = c.top;
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_FLOAT_EQ(m->vm_ValueBottom, c.wantBottom) << c.command << " from " << c.bottom;
    EXPECT_FLOAT_EQ(m->vm_ValueTop, c.wantTop) << c.command << " from " << c.bottom;
  }
}

// A wave in the transposed layout: time runs down the window, so the
// loud first half of the file fills the upper half of the lanes and the
// silent second half leaves the lower half to the background.
TEST_F(ProjectWindowTest, TheTransposedLayoutRunsTimeDownwards) {
  ProjektInfo* p = Wave("down", 20000);
  projecttest::FillMonoWave(p, 20000, [](int64_t i) { return i < 10000 ? 20000 * std::sin(i * 0.3) : 0; });
  const uint32_t words = ViewOptionWords()[p->pi_ViewOptionSet];
  ViewOptionWords()[p->pi_ViewOptionSet] = words | kViewOptTransposed;
  CVel4View* view = ShowProjectInWindow(p);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "transposed-wave");
  ViewOptionWords()[p->pi_ViewOptionSet] = words;
  const ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_NE(m, nullptr);
  // The lane on the device: its time axis (x) runs down, its values across.
  const RECT device{m->vm_Y0, m->vm_X0, m->vm_Y0 + m->vm_Height, m->vm_X0 + m->vm_Width};
  const int rows = device.bottom - device.top, cols = device.right - device.left;
  ASSERT_GT(rows, 40);
  ASSERT_GT(cols, 20);
  const COLORREF wave = GetViewColours().sampleForeground;
  const int upper = CountColour(shot, QRect(device.left, device.top + 2, cols, rows / 2 - 4), wave);
  const int lower = CountColour(shot, QRect(device.left, device.top + rows / 2 + 4, cols, rows / 2 - 6), wave);
  EXPECT_GT(upper, rows * cols / 8);
  // The silence: one line at the zero value down the lane.
  EXPECT_LT(lower, rows);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The window's own buttons: the zoom buttons at the bottom right of a pane,
// under the mouse and clicked through the window as a user does.
TEST_F(ProjectWindowTest, ThePaneButtonsFollowTheMouseAndZoomWhenClicked) {
  const std::string path = SoxWave("buttons", 1, 16, 2.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  const QImage shot = Shot(view);
  ui::testing::SaveSnapshot(shot, "pane-buttons");
  ViewButtonGroups* g = GetViewButtons(p);
  ASSERT_NE(g, nullptr);
  ViewButton& in = g->pane[2][0];
  ViewButton& out = g->pane[3][0];
  ASSERT_GT(in.height, 0);
  ASSERT_GT(out.height, 0);
  // Kinds without a command of the view stay hidden; so do the other panes'.
  EXPECT_EQ(g->pane[1][0].height, 0);
  EXPECT_EQ(g->pane[2][1].height, 0);
  // At the right end of the button row in the pane's bottom margin, under
  // the lane's foot and over the section bar, side by side; the raised face
  // in the picture.
  const RECT& pane = view->Layout().panes[0];
  EXPECT_LT(out.x + out.width, pane.right);
  EXPECT_LT(in.x + in.width, out.x + 1);
  EXPECT_EQ(in.y + in.height, PaneButtonRow(pane).bottom - 1);
  EXPECT_GT(in.y, pane.bottom - GetViewSkinPart(kSkinPaneBottomMargin).width);
  EXPECT_LE(in.y + in.height, p->pi_PositionSectionBars[0].vm_Y0);
  EXPECT_EQ(ui::testing::PixelAt(shot, in.x, in.y), RGB(255, 255, 255));
  EXPECT_EQ(ui::testing::PixelAt(shot, in.x + 3, in.y + 3), static_cast<COLORREF>(in.raisedColour));

  // The mouse: none -> a button 2, to its neighbour 1, away -1, still away 0.
  struct Move {
    int x, y, answer;
    const ViewButton* hovered;
  };
  const Move moves[] = {{in.x + 4, in.y + 4, 2, &in},
                        {out.x + out.width, out.y + out.height, 1, &out},  // right and bottom edges hit
                        {out.x + out.width + 1, out.y, -1, nullptr},
                        {5, 5, 0, nullptr}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.x);
    EXPECT_EQ(TrackViewButtonHover(p, m.x, m.y), m.answer);
    EXPECT_EQ(GetHoveredViewButton(), m.hovered);
  }
  // Through the window's mouse messages.
  ui::testing::MouseMove(view->m_hWnd, POINT{in.x + 2, in.y + 2});
  EXPECT_EQ(GetHoveredViewButton(), &in);
  ui::testing::MouseMove(view->m_hWnd, POINT{pane.left + 10, pane.top + 10});
  EXPECT_EQ(GetHoveredViewButton(), nullptr);

  // A click on "+" zooms in, on "-" out, each at the press: a press that
  // slides off has done its work. The button stays down 100 ms, let go by
  // the heartbeat.
  const ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_NE(m, nullptr);
  const int64_t whole = m->vm_Last - m->vm_First;
  ui::testing::Advance(1000);
  ui::testing::Click(view->m_hWnd, POINT{in.x + 5, in.y + 5});
  EXPECT_EQ(m->vm_Last - m->vm_First, whole / 2);
  EXPECT_NE(in.flags & kViewButtonPressed, 0);
  RunHeartbeat(::GetTickCount() + 100);
  EXPECT_EQ(in.flags & kViewButtonPressed, 0);
  const int64_t zoomed[2] = {m->vm_First, m->vm_Last};
  ui::testing::Advance(1000);
  ui::testing::MouseDown(view->m_hWnd, POINT{out.x + 5, out.y + 5});
  EXPECT_NE(out.flags & kViewButtonPressed, 0);
  const int64_t wider = m->vm_Last - m->vm_First;
  EXPECT_GT(wider, whole / 2) << "zoomed out at the press";
  ui::testing::MouseUp(view->m_hWnd, POINT{pane.left + 10, pane.top + 10});
  EXPECT_EQ(m->vm_Last - m->vm_First, wider);
  RunHeartbeat(::GetTickCount() + 100);
  EXPECT_EQ(out.flags & kViewButtonPressed, 0);
  ui::testing::MouseDown(view->m_hWnd, POINT{in.x + 5, in.y + 5});
  ui::testing::MouseUp(view->m_hWnd, POINT{pane.left + 10, pane.top + 10});
  RunHeartbeat(::GetTickCount() + 100);
  EXPECT_LT(m->vm_Last - m->vm_First, wider);
  ViewMapping* back = GetMasterMapping(p, 0);
  back->vm_First = zoomed[0];
  back->vm_Last = zoomed[1];
  ApplyPaneSection(p, 0, 0, 0);
  // "-" runs the window's zoom-out: the same section as the command gives.
  const int64_t first = m->vm_First, last = m->vm_Last;
  ::SendMessage(view->m_hWnd, WM_COMMAND, kCmdZoomOut, 0);
  const int64_t commanded[2] = {m->vm_First, m->vm_Last};
  ASSERT_GT(commanded[1] - commanded[0], whole / 2);
  ViewMapping* master = GetMasterMapping(p, 0);
  master->vm_First = first;
  master->vm_Last = last;
  ApplyPaneSection(p, 0, 0, 0);
  ui::testing::Advance(1000);
  ui::testing::Click(view->m_hWnd, POINT{out.x + 5, out.y + 5});
  EXPECT_EQ(m->vm_First, commanded[0]);
  EXPECT_EQ(m->vm_Last, commanded[1]);
  // The buttons go with the project.
  ASSERT_EQ(TrackViewButtonHover(p, in.x + 1, in.y + 1), 2);
  CloseProjekt(p, 0);
  ui::testing::Pump();
  EXPECT_EQ(GetHoveredViewButton(), nullptr);
}

// The time fields, the pane buttons and the window's command buttons stand
// in the row of the bottom margin: none covers a pixel of a lane, so the
// last lane's foot, with the strip style 1 inverts under a selected object
// along it, shows whole, from the time fields at the left to the zoom
// buttons at the right; the section bar below the row stays free too.
// Every pane draws its own section bar: two panes showing the same half
// of the project show the same bar, with its marked stretch, each at its
// own place.
TEST_F(ProjectWindowTest, EveryPaneDrawsItsSectionBar) {
  ProjektInfo* p = Arrangement("bars", 2, 44100, 400000);
  p->pi_Displays = 2;
  CVel4View* view = ShowProjectInWindow(p);
  ASSERT_NE(view, nullptr);
  for (int pane = 0; pane < 2; ++pane) {
    ViewMapping* m = GetMasterMapping(p, pane);
    ASSERT_NE(m, nullptr);
    m->vm_First = 0;
    m->vm_Last = 200000;
  }
  view->RunLayout();
  ASSERT_EQ(view->Layout().count, 2);
  const QImage shot = Shot(view);
  std::vector<COLORREF> rows[2];
  for (int pane = 0; pane < 2; ++pane) {
    const ViewMapping& bar = p->pi_PositionSectionBars[pane];
    ASSERT_GT(bar.vm_Width, 20);
    ASSERT_GT(bar.vm_Height, 2);
    const int y = bar.vm_Y0 + 1;
    for (int x = bar.vm_X0; x < bar.vm_X0 + bar.vm_Width; ++x) rows[pane].push_back(ui::testing::PixelAt(shot, x, y));
  }
  // The marked half at the bar's start and the plain bar at its end, in
  // the same share of each pane's bar.
  const COLORREF marked = rows[0][2], plain = rows[0].back();
  ASSERT_NE(marked, plain) << "the bar and its marked half";
  for (const COLORREF colour : {marked, plain}) {
    const auto upper = std::count(rows[0].begin(), rows[0].end(), colour);
    const auto lower = std::count(rows[1].begin(), rows[1].end(), colour);
    EXPECT_GT(upper, static_cast<long>(rows[0].size() / 4));
    EXPECT_NEAR(static_cast<double>(lower) / static_cast<double>(rows[1].size()),
                static_cast<double>(upper) / static_cast<double>(rows[0].size()), 0.03)
        << "the lower pane's bar as the upper one's, in its own width";
  }
}

TEST_F(ProjectWindowTest, TheButtonRowLeavesTheLastLanesFootAndItsSelectionStripFree) {
  struct Case {
    const char* what;
    bool arrangement;
    int panes;
  };
  const Case cases[] = {{"wave", false, 1}, {"wave in two panes", false, 2}, {"arrangement", true, 1},
                        {"arrangement in two panes", true, 2}};
  const uint32_t words = ViewOptionWords()[0];
  const int style = GetObjectSelectionStyle();
  SetObjectSelectionStyle(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* p = nullptr;
    PlayListEntry* object = nullptr;
    SampleInfo* last = nullptr;
    if (c.arrangement) {
      ProjektInfo* source = Wave((std::string("row-src ") + c.what).c_str(), 40000);
      p = Arrangement((std::string("row ") + c.what).c_str(), 2, 44100, 40000);
      object = edittest::PlaceObject(p, source, 1, 0, 0, 40000, false);
      ASSERT_NE(object, nullptr);
      last = ListNextAs(ListFirstAs<SampleInfo>(&p->pi_Samples));
      // No handles or trims: the strip alone marks the selection.
      last->si_Flags2 = 0;
      ViewOptionWords()[p->pi_ViewOptionSet] = words | kViewTrackHeaders;
    } else {
      p = OpenFileByType(SoxWave(c.panes == 1 ? "row-one" : "row-two", 1, 16, 1.0), 0, 1, nullptr, nullptr, 0);
    }
    ASSERT_NE(p, nullptr);
    p->pi_Displays = c.panes;
    CVel4View* view = ShowProjectInWindow(p);
    ASSERT_NE(view, nullptr);
    view->RunLayout();
    const PaneLayout& layout = view->Layout();
    ViewButtonGroups* g = GetViewButtons(p);
    ASSERT_NE(g, nullptr);
    std::vector<const ViewButton*> shown;
    for (const auto& kind : g->pane) {
      for (const ViewButton& b : kind) shown.push_back(&b);
    }
    for (const ViewButton& b : g->window) shown.push_back(&b);
    for (const ViewButton& b : g->headerRow) shown.push_back(&b);
    for (const auto& fields : g->timeField) {
      for (const ViewButton& b : fields) shown.push_back(&b);
    }
    std::erase_if(shown, [](const ViewButton* b) { return b->height <= 0; });
    int inRow = 0;
    for (int pane = 0; pane < layout.count; ++pane) {
      SCOPED_TRACE(pane);
      RECT lanes[8];
      const int n = PaneLanes(p, pane, lanes, 8);
      ASSERT_GT(n, 0);
      const RECT row = PaneButtonRow(layout.panes[pane]);
      const ViewMapping& bar = p->pi_PositionSectionBars[pane];
      const RECT barRect{bar.vm_X0, bar.vm_Y0, bar.vm_X0 + bar.vm_Width, bar.vm_Y0 + bar.vm_Height};
      EXPECT_GT(bar.vm_Height, 0);
      for (const ViewButton* b : shown) {
        // Hits are inclusive of the right and bottom edges.
        const RECT r{b->x, b->y, b->x + b->width + 1, b->y + b->height + 1};
        RECT cut{};
        for (int i = 0; i < n; ++i) {
          EXPECT_FALSE(::IntersectRect(&cut, &r, &lanes[i])) << "a button at " << b->x << "," << b->y << " over lane " << i;
        }
        EXPECT_FALSE(::IntersectRect(&cut, &r, &barRect)) << "a button at " << b->x << "," << b->y << " over the bar";
        if (r.top >= row.top && r.bottom <= row.bottom && r.left >= row.left && r.right <= row.right + 1) ++inRow;
      }
    }
    EXPECT_GE(inRow, 3) << "the zoom buttons and a time field stand in the rows";
    if (c.arrangement) {
      // The strip along the last lane's foot under the object, every pixel
      // of it inverted in the window's picture.
      const ViewMapping& m = last->si_Views[layout.count - 1];
      const QImage plain = Shot(view);
      object->ple_Flags |= kObjectSelected;
      const QImage selected = Shot(view);
      const int bottom = GetObjectBottomY(&m);
      const int hh = std::clamp(ViewHandleHeights()[p->pi_ViewOptionSet], 1, m.vm_Height);
      const int xs = PositionToPixel(&m, object->ple_StartZeit), xe = PositionToPixel(&m, object->ple_EndZeit);
      ASSERT_GT(xe - xs, 300);
      EXPECT_LT(bottom, m.vm_Y0 + m.vm_Height) << "the strip inside the lane";
      int wrong = 0;
      for (int y = bottom - hh + 1; y <= bottom; ++y) {
        for (int x = xs + 1; x < std::min<int>(xe, m.vm_X0 + m.vm_Width); ++x) {
          wrong += ui::testing::PixelAt(selected, x, y) != (ui::testing::PixelAt(plain, x, y) ^ 0xFFFFFF) ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0) << "pixels of the strip covered";
      ViewOptionWords()[p->pi_ViewOptionSet] = words;
    }
    CloseProjekt(p, 0);
    ui::testing::Pump();
  }
  SetObjectSelectionStyle(style);
}

TEST_F(ProjectWindowTest, AViewButtonIsDrawnInTheStateOfItsFlagsAndTheProject) {
  WaveProjectMode waveWindows;  // the file opens in a wave window of its own
  // A hidden button is neither drawn nor hit.
  ViewButton hidden;
  hidden.width = 10;
  EXPECT_FALSE(HitViewButton(&hidden, 0, 0));
  EXPECT_EQ(DrawViewButton(&hidden, nullptr, nullptr), 0);
  // Nor is a shown one without a window or a DC to draw in.
  ViewButton homeless;
  homeless.width = homeless.height = 10;
  EXPECT_EQ(DrawViewButton(&homeless, nullptr, nullptr), 0);

  // A skinned button: under the mouse it is raised, unless it is checked
  // (then sunken); its override wins over both.
  HDC screen = ::GetDC(nullptr);
  HBITMAP face = ::CreateCompatibleBitmap(screen, 12, 12);
  {
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, face);
    const RECT all{0, 0, 12, 12};
    HBRUSH red = ::CreateSolidBrush(RGB(200, 0, 0));
    ::FillRect(mem, &all, red);
    ::DeleteObject(red);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  ::ReleaseDC(nullptr, screen);
  RegisterSkinElement(9001, face);
  const std::string path = SoxWave("skinned", 1, 16, 0.5);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  ViewButtonGroups* g = GetViewButtons(p);
  ViewButton& b = g->headerRow[0];
  b.x = 0;
  b.y = 0;
  b.width = 12;
  b.height = 12;
  b.skinElement = 9001;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t override;
    bool hovered;
    COLORREF corner;  // top left: dark frame sunken, white raised, the face itself in state 0
  };
  const Case cases[] = {
      {"plain", 0, 0, false, RGB(200, 0, 0)},
      {"hovered", 0, 0, true, RGB(255, 255, 255)},
      {"hovered and checked", kViewButtonChecked, 0, true, RGB(64, 64, 64)},
      {"pressed", kViewButtonPressed, 0, false, RGB(64, 64, 64)},
      {"override 4 over checked", kViewButtonChecked, 4, false, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.flags = c.flags;
    b.stateOverride = c.override;
    ClearHoveredViewButton(p, false);
    if (c.hovered) {
      ASSERT_EQ(TrackViewButtonHover(p, 3, 3), 2);
    }
    Surface s(20, 20);
    ASSERT_EQ(DrawViewButton(&b, p, s.dc), 1);
    EXPECT_EQ(::GetPixel(s.dc, 0, 0), c.corner);
    EXPECT_EQ(::GetPixel(s.dc, 5, 5), RGB(200, 0, 0));
  }
  ClearHoveredViewButton(p, false);
  RegisterSkinElement(9001, nullptr);

  // The window buttons and the tool modes are checked from the state.
  for (int i = 9; i <= 18; ++i) g->window[i].height = 0;
  p->pi_ViewOptionSet = 1;
  p->pi_VisibleEndChannels[0] = 1;
  DrawWindowButtons(p, nullptr);
  EXPECT_EQ(g->window[15].flags & kViewButtonChecked, 0);
  EXPECT_NE(g->window[16].flags & kViewButtonChecked, 0);
  p->pi_ViewOptionSet = 0;
  DrawWindowButtons(p, nullptr);
  EXPECT_EQ(g->window[16].flags & kViewButtonChecked, 0);
  SetToolModeIndex(3);
  DrawToolModeButtons(p, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ((g->window[9 + i].flags & kViewButtonChecked) != 0, i == 3) << i;
  SetToolModeIndex(0);
  // A toggle flips the checked bit.
  ToggleViewButton(p, &g->window[15]);
  EXPECT_NE(g->window[15].flags & kViewButtonChecked, 0);
  // No headers in a wave window.
  EXPECT_FALSE(IsHeaderPane(p, 0));
  EXPECT_FALSE(IsTrackHeaderShown(p, 0));
}

// A plain button's text stands black 7 px in and a row down over a white
// copy a pixel lower right, raised or sunken, whatever its height.
TEST_F(ProjectWindowTest, APlainButtonsTextStandsSevenInAndOneDownOverItsWhiteCopy) {
  ProjektInfo* p = Wave("plainface", 1000);
  constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0x000000;
  struct Case {
    int32_t flags;
    int height;
  };
  for (const Case c : {Case{0, 16}, Case{0, 20}, Case{kViewButtonChecked, 16}}) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", " << c.height << " rows");
    ViewButton b;
    b.x = 2;
    b.y = 3;
    b.width = 20;
    b.height = c.height;
    b.flags = c.flags;
    b.raisedColour = 0xC0C0C0;
    b.sunkenColour = 0x40B0B0;
    std::snprintf(b.text, sizeof b.text, "%s", "+");
    Surface s(40, 40);
    ::PatBlt(s.dc, 0, 0, 40, 40, WHITENESS);
    ASSERT_EQ(DrawViewButton(&b, p, s.dc), 1);
    const int right = b.x + b.width, bottom = b.y + b.height;
    // The text's black and white pixels inside the frames.
    RECT black{40, 40, -1, -1}, white{40, 40, -1, -1};
    for (int y = b.y + 2; y < bottom - 1; ++y) {
      for (int x = b.x + 2; x < right - 1; ++x) {
        const COLORREF px = ::GetPixel(s.dc, x, y);
        RECT* box = px == kBlack ? &black : px == kWhite ? &white : nullptr;
        if (box == nullptr) continue;
        *box = RECT{std::min<LONG>(box->left, x), std::min<LONG>(box->top, y), std::max<LONG>(box->right, x),
                    std::max<LONG>(box->bottom, y)};
      }
    }
    // Where the same text drawn at 7 px in and a row down stands.
    Surface want(40, 40);
    ::PatBlt(want.dc, 0, 0, 40, 40, WHITENESS);
    ::SetBkMode(want.dc, TRANSPARENT);
    ::SetTextColor(want.dc, kBlack);
    ::TextOut(want.dc, b.x + 7, b.y + 1, "+", 1);
    RECT ref{40, 40, -1, -1};
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (::GetPixel(want.dc, x, y) != kBlack) continue;
        ref = RECT{std::min<LONG>(ref.left, x), std::min<LONG>(ref.top, y), std::max<LONG>(ref.right, x),
                   std::max<LONG>(ref.bottom, y)};
      }
    }
    ASSERT_GE(ref.right, ref.left);
    ASSERT_LT(ref.bottom + 1, bottom - 1) << "the text fits inside the frames";
    EXPECT_EQ(black.left, ref.left);
    EXPECT_EQ(black.top, ref.top);
    EXPECT_EQ(black.right, ref.right);
    EXPECT_EQ(black.bottom, ref.bottom);
    EXPECT_EQ(white.right, ref.right + 1) << "the white copy a pixel to the right";
    EXPECT_EQ(white.bottom, ref.bottom + 1) << "and a pixel lower";
  }
}

// The vertical operations of a wave window change the values the active
// pane shows, never the other pane's section: two panes of different
// widths keep them through every one.
TEST_F(ProjectWindowTest, VerticalOperationsLeaveTheOtherPanesSectionAlone) {
  ProjektInfo* p = Wave("vertical-panes", 80000);
  CVel4View* view = ShowProjectInWindow(p);
  ASSERT_NE(view, nullptr);
  p->pi_Displays = 2;
  view->RunLayout();
  const auto section = [&](int pane, int64_t from, int64_t to) {
    ViewMapping* m = GetMasterMapping(p, pane);
    m->vm_First = from;
    m->vm_Last = to;
    ApplyPaneSection(p, pane, 0, 0);
  };
  // From the values 8000 .. -12000 (off every default and edge), what
  // each shows; one pixel a value keeps the bottom and takes the lane's
  // height in values above it.
  constexpr int32_t kLaneHeight = -1;
  const struct {
    const char* what;
    std::function<void()> run;
    int32_t top, bottom;
  } cases[] = {
      {"zoom in", [&] { ZoomInVertical(p); }, 3000, -7000},
      {"zoom out", [&] { ZoomOutVertical(p); }, 18000, -22000},
      {"half up", [&] { ScrollValuesHalfUp(p); }, 18000, -2000},
      {"page up", [&] { ScrollValuesPageUp(p, 1); }, 28000, 8000},
      {"to the top", [&] { ValuesToTop(p); }, 32767, 12767},
      {"one pixel a value", [&] { ZoomOnePixelPerValue(p); }, kLaneHeight, -12000},
      {"the default values", [&] { ZoomValuesDefault(p, true); }, 32767, -32768},
      {"the range as the values", [&] {
         p->pi_RangeInfo = RangeInfo{100, 200, 20000, -20000, -1, -1};
         RangeAsVerticalSection(p);
       }, 20000, -20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    section(0, 0, 10000);
    section(1, 20000, 60000);
    p->pi_ActiveDisplay = 0;
    ViewMapping* active = GetMasterMapping(p, 0);
    active->vm_ValueTop = 8000;
    active->vm_ValueBottom = -12000;
    c.run();
    if (c.top == kLaneHeight) {
      EXPECT_EQ(active->vm_ValueTop - active->vm_ValueBottom, static_cast<float>(active->vm_Height));
    } else {
      EXPECT_EQ(active->vm_ValueTop, c.top);
    }
    EXPECT_EQ(active->vm_ValueBottom, c.bottom);
    EXPECT_EQ(GetMasterMapping(p, 0)->vm_Last - GetMasterMapping(p, 0)->vm_First, 10000);
    EXPECT_EQ(GetMasterMapping(p, 1)->vm_First, 20000);
    EXPECT_EQ(GetMasterMapping(p, 1)->vm_Last, 60000);
  }
}

// A mouse mode that is one of the tool modes checks its button in every
// open window, waves and arrangements alike, the last opened too; a project
// without a window keeps its buttons, and a mode without a button of its
// own (or the one already shown) leaves every window as it was.
TEST_F(ProjectWindowTest, AToolModeChecksItsButtonInEveryWindow) {
  ProjektInfo* waves[] = {Wave("tools-w1", 4000), Wave("tools-w2", 4000), Wave("tools-w3", 4000)};
  ProjektInfo* arrangements[] = {Arrangement("tools-a1", 1, 44100, 4000), Arrangement("tools-a2", 1, 44100, 4000)};
  ProjektInfo* unshown = Wave("tools-unshown", 4000);
  std::vector<ProjektInfo*> shown;
  for (ProjektInfo* p : waves) shown.push_back(p);
  for (ProjektInfo* p : arrangements) shown.push_back(p);
  for (ProjektInfo* p : shown) ASSERT_NE(ShowProjectInWindow(p), nullptr) << p->pi_Name;
  ASSERT_EQ(GetProjectViewWindow(unshown), nullptr);
  const auto checkedTool = [](ProjektInfo* p) {
    const ViewButtonGroups* g = GetViewButtons(p);
    int tool = -1;
    for (int i = 0; i < 6; ++i) {
      if ((g->window[9 + i].flags & kViewButtonChecked) != 0) {
        if (tool >= 0) return -2;  // two buttons checked at once
        tool = i;
      }
    }
    return tool;
  };
  const int savedTool = GetToolModeIndex();
  const int savedMode = Settings().MouseMode;
  SetToolModeIndex(0);
  for (ProjektInfo* p : shown) DrawToolModeButtons(p, nullptr);
  const struct {
    const char* what;
    int mode;
    int tool;  // the button checked afterwards everywhere
  } cases[] = {
      {"zoom", kModeZoom, 1},
      {"cut", kModeCut, 2},
      {"delete, with other bits", kModeDelete | kModeCurveObject, 3},
      {"stretch, with other bits", kModeStretch | kModeCurveObject, 4},
      {"volume drawing", kModeVolumeDraw, 5},
      {"object mode", kModeCurveObject, 0},
      {"no button of its own keeps the last", kModeRange, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMouseMode(c.mode);
    EXPECT_EQ(Settings().MouseMode, c.mode);
    EXPECT_EQ(GetToolModeIndex(), c.tool);
    for (ProjektInfo* p : shown) EXPECT_EQ(checkedTool(p), c.tool) << p->pi_Name;
    EXPECT_EQ(checkedTool(unshown), -1) << "a project without a window";
  }
  // The mode whose button is already shown draws nothing: a button checked
  // by hand stays as it is.
  GetViewButtons(waves[2])->window[9 + 4].flags |= kViewButtonChecked;
  SetMouseMode(kModeCurveObject);
  EXPECT_EQ(checkedTool(waves[2]), -2);
  SetToolModeIndex(savedTool);
  Settings().MouseMode = savedMode;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// An analysis dialog that wants the ruler and counts its beat-mark calls.
class FakeBeatDialog : public BeatAnalysisDialog {
 public:
  bool RulerShown() const override { return true; }
  void DrawBeatMarks(HDC, ProjektInfo* project, const ViewMapping*, bool firstLane) override {
    ++calls;
    firstLanes += firstLane ? 1 : 0;
    unitSeen = project->pi_TimeUnit;
  }
  int calls = 0;
  int firstLanes = 0;
  int32_t unitSeen = -1;
};

// A dialog `cy` units high over the frame holding the preview's placeholder
// (`height` units high) and nothing else; the placeholder's rectangle in
// the dialog. The placeholder itself is never seen: the preview takes its
// place.
RECT OpenPreviewDialog(CDialog* dialog, CWnd* parent, short cy, short height) {
  ui::dlg::DialogTemplate t;
  t.caption = "Preview";
  t.cx = 220;
  t.cy = cy;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 8;
  t.items.push_back({"Static", kPreviewControl, "", 10, 20, 200, height, 0, 0});
  ::RegisterStandardControls();
  RECT r{};
  EXPECT_TRUE(dialog->CreateIndirect(t, parent));
  ui::testing::Pump();
  if (CWnd* place = dialog->GetDlgItem(kPreviewControl)) {
    place->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
  }
  return r;
}

// The preview drawn into a real dialog's placeholder, its lanes left in the
// dialog's coordinates, the analysis dialog's ruler and marks.
TEST_F(ProjectWindowTest, ADialogPreviewDrawsTheTracksIntoItsPlaceholder) {
  WaveProjectMode waveWindows;  // the files open in wave windows of their own
  const std::string path = SoxWave("preview", 1, 16, 10.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->pi_Mode, 1);
  CDialog dialog;
  const RECT r = OpenPreviewDialog(&dialog, frame_, 120, 60);
  ASSERT_NE(dialog.GetDlgItem(kPreviewControl), nullptr);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SampleInfo* track = GetTrack(p, 0);
  const int64_t first = track->si_Views[0].vm_First, last = track->si_Views[0].vm_Last;

  // Nothing without a dialog, a control or tracks.
  EXPECT_EQ(DrawProjectPreview(nullptr, &dialog, nullptr, nullptr), 0);
  EXPECT_EQ(DrawProjectPreview(p, frame_, nullptr, nullptr), 0);  // not a dialog
  p->pi_Mode = 0;
  EXPECT_EQ(DrawProjectPreview(p, &dialog, nullptr, nullptr), 0);
  p->pi_Mode = 1;

  // The dialog's client pixels.
  auto clientShot = [&] {
    const QImage whole = ui::testing::Snapshot(dialog.m_hWnd);
    RECT window{}, client{};
    ::GetWindowRect(dialog.m_hWnd, &window);
    ::GetClientRect(dialog.m_hWnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(dialog.m_hWnd, &origin);
    return whole.copy(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
  };
  WaveDrawOptions options;
  p->pi_ValueSectionBars[0].vm_X0 = p->pi_ValueSectionBars[0].vm_Y0 = 5;
  p->pi_ValueSectionBars[0].vm_Width = p->pi_ValueSectionBars[0].vm_Height = 7;
  ASSERT_EQ(DrawProjectPreview(p, &dialog, nullptr, &options), 1);
  const QImage shot = clientShot();
  ui::testing::SaveSnapshot(shot, "dialog-preview");
  // The lane fills the placeholder: background and the tone's wave.
  const QRect inside(r.left + 2, r.top + 1, w - 4, h - 4);
  EXPECT_GT(CountColour(shot, inside, GetPreviewColours().wave), w * 10);
  EXPECT_GT(CountColour(shot, inside, GetPreviewColours().background) + CountColour(shot, inside, GetPreviewColours().wave),
            w * (h - 4) * 9 / 10);
  // Afterwards the mapping describes the lane in the dialog, its section kept.
  const int e = (h - 2) / 1 + 2;
  const ViewMapping& m = track->si_Views[0];
  EXPECT_EQ(m.vm_X0, r.left);
  EXPECT_EQ(m.vm_Y0, r.top);
  EXPECT_EQ(m.vm_Width, w);
  EXPECT_EQ(m.vm_Height, e);
  EXPECT_EQ(m.vm_First, first);
  EXPECT_EQ(m.vm_Last, last);
  EXPECT_EQ(options.perPixel, 1);
  EXPECT_EQ(options.drawFlags[0], 1);
  const ViewMapping& bar = p->pi_PositionSectionBars[0];
  EXPECT_EQ(bar.vm_X0, r.left + 1);
  EXPECT_EQ(bar.vm_Y0, r.bottom + 10);
  EXPECT_EQ(bar.vm_Width, w - 4);
  EXPECT_EQ(bar.vm_Height, 10);
  // The value bar has no place in a preview.
  const ViewMapping& values = p->pi_ValueSectionBars[0];
  EXPECT_EQ(values.vm_X0, 0);
  EXPECT_EQ(values.vm_Y0, 0);
  EXPECT_EQ(values.vm_Width, 0);
  EXPECT_EQ(values.vm_Height, 0);

  // With the analysis dialog open: its marks once per lane and the ruler
  // drawn in time code, the project's unit and range given back.
  FakeBeatDialog beats;
  SetBeatAnalysisDialog(&beats);
  p->pi_TimeUnit = 1;
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 5000;
  ASSERT_EQ(DrawProjectPreview(p, &dialog, nullptr, &options), 1);
  SetBeatAnalysisDialog(nullptr);
  EXPECT_EQ(beats.calls, 1);
  EXPECT_EQ(beats.firstLanes, 1);
  EXPECT_EQ(p->pi_TimeUnit, 1);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 1000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 5000);
  const QImage ruled = clientShot();
  ui::testing::SaveSnapshot(ruled, "dialog-preview-ruler");
  EXPECT_NE(ruled.copy(r.left, r.top - kPreviewRulerHeight, w, kPreviewRulerHeight),
            shot.copy(r.left, r.top - kPreviewRulerHeight, w, kPreviewRulerHeight));
  dialog.DestroyWindow();
}

// Every visible track of a stereo wave gets its lane in the preview, one
// under the other, and its mapping in the dialog's coordinates afterwards;
// the analysis dialog's marks come once per lane, the first lane marked.
TEST_F(ProjectWindowTest, ADialogPreviewGivesEveryVisibleTrackItsLane) {
  ProjektInfo* p = Arrangement("preview-tracks", 3, 44100, 88200);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->pi_Mode, 3);
  CDialog dialog;
  const RECT r = OpenPreviewDialog(&dialog, frame_, 140, 80);
  ASSERT_NE(dialog.GetDlgItem(kPreviewControl), nullptr);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int e = (h - 2) / 3 + 2;
  struct Case {
    const char* what;
    int from, to;  // the visible tracks of pane 0
    std::vector<int> drawn;
  };
  const Case cases[] = {
      {"all three", 0, 3, {0, 1, 2}}, {"the last two", 1, 3, {1, 2}}, {"the first two", 0, 2, {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->pi_VisibleStartChannels[0] = c.from;
    p->pi_VisibleEndChannels[0] = c.to;
    for (int i = 0; i < 3; ++i) {
      ViewMapping& m = GetTrack(p, i)->si_Views[0];
      m.vm_X0 = m.vm_Y0 = -7;
      m.vm_Width = m.vm_Height = 3;
    }
    FakeBeatDialog beats;
    SetBeatAnalysisDialog(&beats);
    WaveDrawOptions options;
    EXPECT_EQ(DrawProjectPreview(p, &dialog, nullptr, &options), 1);
    SetBeatAnalysisDialog(nullptr);
    EXPECT_EQ(beats.calls, static_cast<int>(c.drawn.size()));
    EXPECT_EQ(beats.firstLanes, 1);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const ViewMapping& m = GetTrack(p, i)->si_Views[0];
      const bool drawn = std::find(c.drawn.begin(), c.drawn.end(), i) != c.drawn.end();
      const std::vector<int> got = {m.vm_X0, m.vm_Y0, m.vm_Width, m.vm_Height};
      const std::vector<int> want = drawn ? std::vector<int>{static_cast<int>(r.left), static_cast<int>(r.top) + i * (e + 5), w, e}
                                          : std::vector<int>{-7, -7, 3, 3};
      EXPECT_EQ(got, want);
    }
  }
  p->pi_VisibleStartChannels[0] = 0;
  p->pi_VisibleEndChannels[0] = 3;
  // Down the middle column in the dialog: the lanes drawn 4 px apart
  // from the control's top, the copy starting 15 px above it and ending
  // 16 px below its bottom, 3 more for two tracks.
  const auto column = [&] {
    const QImage whole = ui::testing::Snapshot(dialog.m_hWnd);
    RECT window{};
    ::GetWindowRect(dialog.m_hWnd, &window);
    POINT origin{0, 0};
    ::ClientToScreen(dialog.m_hWnd, &origin);
    std::vector<COLORREF> out;
    for (int y = r.top - 16; y <= r.bottom + 8; ++y) {
      out.push_back(ui::testing::PixelAt(whole, origin.x - window.left + r.left + w / 2, origin.y - window.top + y));
    }
    return out;
  };
  const std::vector<COLORREF> bare = column();
  const COLORREF lane = GetPreviewColours().background;
  for (const int tracks : {3, 2}) {
    SCOPED_TRACE(testing::Message() << tracks << " tracks");
    p->pi_VisibleEndChannels[0] = tracks;
    p->pi_Mode = tracks;
    WaveDrawOptions options;
    ASSERT_EQ(DrawProjectPreview(p, &dialog, nullptr, &options), 1);
    const std::vector<COLORREF> drawn = column();
    const int height = (h - 2) / tracks + 2;
    const int end = h + (tracks == 2 ? 3 : 0);  // the copy's last row below the control's top
    enum Kind { kBare, kCopied, kLane, kGap };
    const std::vector<std::pair<int, Kind>> rows = {
        {-16, kBare},  {-15, kCopied},           {0, kLane},
        {height + 3, kGap}, {height + 4, kLane}, {end, kLane}, {end + 1, kBare},
    };
    for (const auto& [at, kind] : rows) {
      SCOPED_TRACE(testing::Message() << "row " << at);
      const size_t i = static_cast<size_t>(at + 16);
      if (kind == kBare) {
        EXPECT_EQ(drawn[i], bare[i]);
      } else if (kind == kLane) {
        EXPECT_EQ(drawn[i], lane);
      } else {
        EXPECT_NE(drawn[i], lane);
        if (kind == kCopied) {
          EXPECT_NE(drawn[i], bare[i]);
        }
      }
    }
  }
  p->pi_Mode = 3;
  p->pi_VisibleEndChannels[0] = 3;
  dialog.DestroyWindow();
}

// The analysis dialog's ruler over the preview shows the project's markers
// of the section, as the window's ruler does; markers outside it leave the
// strip as it was. The lanes are noted as drawn at their section.
TEST_F(ProjectWindowTest, ThePreviewRulerShowsTheMarkersOfTheSection) {
  const std::string path = SoxWave("preview-markers", 1, 16, 10.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CDialog dialog;
  const RECT r = OpenPreviewDialog(&dialog, frame_, 120, 60);
  ASSERT_NE(dialog.GetDlgItem(kPreviewControl), nullptr);
  const int w = r.right - r.left;
  SampleInfo* track = GetTrack(p, 0);
  constexpr int64_t kFirst = 44100, kLast = 396900;
  FakeBeatDialog beats;
  SetBeatAnalysisDialog(&beats);
  auto strip = [&] {
    track->si_Views[0].vm_First = kFirst;
    track->si_Views[0].vm_Last = kLast;
    WaveDrawOptions options;
    EXPECT_EQ(DrawProjectPreview(p, &dialog, nullptr, &options), 1);
    const QImage whole = ui::testing::Snapshot(dialog.m_hWnd);
    RECT window{};
    ::GetWindowRect(dialog.m_hWnd, &window);
    POINT origin{0, 0};
    ::ClientToScreen(dialog.m_hWnd, &origin);
    return whole.copy(origin.x - window.left + r.left, origin.y - window.top + r.top - kPreviewRulerHeight, w,
                      kPreviewRulerHeight);
  };
  const QImage bare = strip();
  // The ruler's own section: one pixel left of the lane, five wider.
  auto column = [&](int64_t at) {
    return static_cast<int>((at - kFirst) * (w + 3) / (kLast - kFirst));
  };
  struct Case {
    const char* what;
    int64_t at;
    uint32_t typeBits;
    const char* name;
    bool shown;
  };
  const Case cases[] = {
      {"a named marker inside", 220500, 0, "Intro", true},
      {"a CD track start inside", 110250, kMarkerCdTrack, "", true},
      {"before the section", 22050, 0, "Early", false},
      {"after the section", 418950, 0, "Late", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkerRequest q;
    q.start = q.end = c.at;
    q.name = c.name;
    q.mode = kMarkerRequestNew;
    MarkerListEntry* m = NewCursorEntry(p, q, 0);
    ASSERT_NE(m, nullptr);
    m->ml_TypeBits = c.typeBits;
    const QImage marked = strip();
    ui::testing::SaveSnapshot(ui::testing::Snapshot(dialog.m_hWnd),
                              "dialog-preview-marker-" + std::to_string(&c - cases));
    if (c.shown) {
      const int x = std::clamp(column(c.at) - 6, 0, w - 14);
      EXPECT_NE(marked.copy(x, 0, 14, kPreviewRulerHeight), bare.copy(x, 0, 14, kPreviewRulerHeight));
    } else {
      EXPECT_EQ(marked, bare);
    }
    DeleteMarker(p, m, 0);
  }
  SetBeatAnalysisDialog(nullptr);
  const ViewMapping& lane = track->si_Views[0];
  EXPECT_EQ(lane.vm_DrawnFirst, kFirst);
  EXPECT_EQ(lane.vm_DrawnLast, kLast);
  dialog.DestroyWindow();
}

// Samples up to width x 128 frames per section, the overview beyond (the
// lanes' rule); the samples per pixel follow the level drawn.
TEST_F(ProjectWindowTest, ThePreviewDrawsFromTheOverviewOnlyBeyondWidthTimes128) {
  WaveProjectMode waveWindows;  // the files open in wave windows of their own
  const std::string path = SoxWave("levels", 1, 16, 2.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = GetTrack(p, 0);
  ASSERT_NE(s->si_Peak, nullptr);
  struct Case {
    int64_t span;
    double perPixel;
  };
  const Case cases[] = {{100 * 128, 1.0}, {100 * 128 + 1, 1.0 / 128}, {100 * 128 - 1, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    ViewMapping m = s->si_Views[0];
    m.vm_Width = 100;
    m.vm_First = 0;
    m.vm_Last = c.span;
    WaveDrawOptions o;
    o.samplesPerPixel = 1.0;
    EXPECT_EQ(DrawWaveAtBestResolution(nullptr, p, s, &m, nullptr, static_cast<COLORREF>(-1), &o), 0);
    EXPECT_DOUBLE_EQ(o.samplesPerPixel, c.perPixel);
    EXPECT_EQ(m.vm_Last, c.span);
  }
  RECT strip{};
  ViewMapping m{};
  m.vm_X0 = 5;
  m.vm_Y0 = 40;
  m.vm_Width = 30;
  GetRulerStripAbove(&strip, &m);
  EXPECT_EQ(strip.left, 5);
  EXPECT_EQ(strip.top, 25);
  EXPECT_EQ(strip.right, 35);
  EXPECT_EQ(strip.bottom, 40);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// "Find similar audio pattern" run as the document command: a clip of
// the range is made, the dialog finds its passages while the sensitivity
// moves, OK keeps them as numbered ranges, Cancel removes them.
TEST_F(ProjectWindowTest, TheSimilarAudioSearchMarksTheClipsPassages) {
  constexpr int kUnit = 2205;  // one colour per 50 ms at 44.1 kHz
  ProjektInfo* p = Wave("similar", kUnit * 20);
  ASSERT_NE(p, nullptr);
  // A loud interval every fifth, quiet ones between.
  projecttest::FillMonoWave(p, kUnit * 20, [](int64_t i) {
    const bool loud = (i / kUnit) % 5 == 0;
    return ((i / 30) % 2 ? 1 : -1) * (loud ? 12000 : 40);
  });
  SetSimilarityThreshold(kSimilarityDefault);
  ASSERT_EQ(GetClipProjekt(1), nullptr);
  ::RegisterStandardControls();

  // Without a clip and a range: the range is asked for, no dialog.
  int dialogs = 0;
  ui::win::SetModalLoopHook([&](HWND h) {
    ++dialogs;
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  shown_.clear();
  EXPECT_TRUE(RunDocumentCommand(p, kCmdSimilarAudioSearch));
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("marked Field"), std::string::npos);

  // A loud and a quiet interval as the pattern: four passages.
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = 2 * kUnit;
  std::string percent, found, atTop, atBottom, back;
  std::vector<int64_t> matches;
  auto text = [](HWND h, int id) {
    char buffer[64] = {};
    ::GetDlgItemText(h, id, buffer, sizeof buffer);
    return std::string(buffer);
  };
  auto scroll = [](HWND h, UINT code) {
    ::SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, 0),
                  reinterpret_cast<LPARAM>(::GetDlgItem(h, kSimilarSensitivityBar)));
  };
  // The controls by the template's own numbers: the percentage 586, the
  // result line 599, the sensitivity bar 596.
  std::string byNumber;
  bool barThere = false;
  ui::win::SetModalLoopHook([&](HWND h) {
    percent = text(h, kSimilarPercentText);
    found = text(h, kSimilarResultText);
    byNumber = text(h, 599) + " " + text(h, 586);
    barThere = ::GetDlgItem(h, 596) != nullptr;
    ui::testing::SaveSnapshot(ui::testing::Snapshot(h), "similar-audio");
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (std::string(m->ml_Name) == "Match") matches.push_back(m->ml_Position);
    }
    scroll(h, SB_BOTTOM);  // threshold 0: nothing is close enough
    atBottom = text(h, kSimilarResultText) + " " + text(h, kSimilarPercentText);
    scroll(h, SB_TOP);
    atTop = text(h, kSimilarResultText) + " " + text(h, kSimilarPercentText);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(RunDocumentCommand(p, kCmdSimilarAudioSearch));
  EXPECT_EQ(percent, "20 %");
  EXPECT_EQ(found, "4 matches found");
  EXPECT_EQ(byNumber, "4 matches found 20 %");
  EXPECT_TRUE(barThere);
  EXPECT_EQ(matches, (std::vector<int64_t>{0, 5 * kUnit, 10 * kUnit, 15 * kUnit}));
  EXPECT_EQ(atBottom, "0 matches found 0 %");
  EXPECT_EQ(atTop, "4 matches found 100 %");
  // OK: every match a range entry numbered from 20, the range as it was,
  // the clip made for the search closed again.
  std::vector<std::string> names;
  for (auto* r = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); r; r = ListNextAs(r)) {
    names.push_back(r->ml_Name);
    EXPECT_EQ(r->ml_End - r->ml_Position, 2 * kUnit);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"20", "21", "22", "23"}));
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 2 * kUnit);
  EXPECT_EQ(GetClipProjekt(1), nullptr);
  EXPECT_EQ(SimilarityThreshold(), kSimilarityMaximum);  // kept for the next run

  // Cancel takes the markers away again; the user's own markers stay.
  MarkerRequest own;
  own.start = own.end = 777;
  own.name = "Mine";
  own.mode = kMarkerRequestNew;
  ASSERT_NE(NewCursorEntry(p, own, 0), nullptr);
  ui::win::SetModalLoopHook([&](HWND h) {
    percent = text(h, kSimilarPercentText);
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(RunDocumentCommand(p, kCmdSimilarAudioSearch));
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(percent, "100 %");
  std::vector<std::string> left;
  for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) left.push_back(m->ml_Name);
  EXPECT_EQ(left, (std::vector<std::string>{"Mine"}));
  SetSimilarityThreshold(kSimilarityDefault);
}

// A wave shown as an arrangement (its wave view) searches the wave itself:
// the view's own markers go into the wave first, the matches show in the
// view while the dialog runs, OK's range entries reach both, and the
// clips the search made (the view's virtual one and the wave clip taken
// from it) are closed again. A view that no longer plays its wave whole
// must be saved first; declined, nothing happens.
TEST_F(ProjectWindowTest, AWaveViewsSimilarAudioSearchRunsOnItsWaveAndShowsInTheView) {
  constexpr int kUnit = 2205;
  ProjektInfo* wave = Wave("viewed", kUnit * 20);
  ASSERT_NE(wave, nullptr);
  projecttest::FillMonoWave(wave, kUnit * 20, [](int64_t i) {
    const bool loud = (i / kUnit) % 5 == 0;
    return ((i / 30) % 2 ? 1 : -1) * (loud ? 12000 : 40);
  });
  ProjektInfo* view = periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->pi_Flags & kPiWaveView);
  SetSimilarityThreshold(kSimilarityDefault);
  ::RegisterStandardControls();
  MarkerRequest own;
  own.start = own.end = 777;
  own.name = "Mine";
  own.mode = kMarkerRequestNew;
  ASSERT_NE(NewCursorEntry(view, own, 0), nullptr);
  view->pi_RangeInfo.ri_Left = 0;
  view->pi_RangeInfo.ri_Right = 2 * kUnit;
  view->pi_RangeInfo.ri_StartChannel = view->pi_RangeInfo.ri_EndChannel = 0;
  const auto named = [](ListHeader* list, const char* name) {
    std::vector<int64_t> at;
    for (auto* m = ListFirstAs<MarkerListEntry>(list); m; m = ListNextAs(m)) {
      if (std::string(m->ml_Name) == name) at.push_back(m->ml_Position);
    }
    return at;
  };
  std::vector<int64_t> inView, inWave, mineInWave;
  int dialogs = 0;
  ui::win::SetModalLoopHook([&](HWND h) {
    ++dialogs;
    inView = named(&view->pi_Markers[0], "Match");
    inWave = named(&wave->pi_Markers[0], "Match");
    mineInWave = named(&wave->pi_Markers[0], "Mine");
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(RunDocumentCommand(view, kCmdSimilarAudioSearch));
  EXPECT_EQ(dialogs, 1);
  const std::vector<int64_t> four{0, 5 * kUnit, 10 * kUnit, 15 * kUnit};
  EXPECT_EQ(inWave, four);
  EXPECT_EQ(inView, four);
  EXPECT_EQ(mineInWave, (std::vector<int64_t>{777}));
  for (ProjektInfo* p : {wave, view}) {
    std::vector<std::string> names;
    for (auto* r = ListFirstAs<MarkerListEntry>(&p->pi_Ranges); r; r = ListNextAs(r)) names.push_back(r->ml_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"20", "21", "22", "23"})) << p->pi_Name;
  }
  EXPECT_EQ(GetClipProjekt(1), nullptr);
  EXPECT_EQ(GetClipProjekt(2), nullptr);

  // Split in two, the view must be saved first; declined: no search.
  SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
  ASSERT_NE(SplitObjectAt(view, track, ListFirstAs<PlayListEntry>(&track->si_Objects), 10000, 0, 0), nullptr);
  ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
    shown_.push_back(q.text);
    return IDNO;
  });
  shown_.clear();
  dialogs = 0;
  const size_t ranges = static_cast<size_t>(wave->pi_RangeCount);
  EXPECT_TRUE(RunDocumentCommand(view, kCmdSimilarAudioSearch));
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find("was changed and not saved"), std::string::npos) << shown_[0];
  EXPECT_EQ(static_cast<size_t>(wave->pi_RangeCount), ranges);
  EXPECT_EQ(GetClipProjekt(1), nullptr);
  SetSimilarityThreshold(kSimilarityDefault);
}

// Saved when asked, the view is rendered into its file and shows it whole
// again: the search then runs on the wave just written.
TEST_F(ProjectWindowTest, AWaveViewSavedFirstSearchesTheWaveItWasSavedInto) {
  constexpr int kUnit = 2205;
  constexpr uint32_t frames = 20 * kUnit;
  std::string bytes;
  const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF); };
  const auto u16 = [&](uint16_t v) { bytes += static_cast<char>(v & 0xFF); bytes += static_cast<char>(v >> 8); };
  bytes += "RIFF"; u32(36 + frames * 2); bytes += "WAVEfmt "; u32(16); u16(1); u16(1); u32(44100); u32(88200);
  u16(2); u16(16); bytes += "data"; u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const bool loud = (i / kUnit) % 5 == 0;
    u16(static_cast<uint16_t>(static_cast<int16_t>(((i / 30) % 2 ? 1 : -1) * (loud ? 12000 : 40))));
  }
  const std::string path = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-searched.wav";
  std::ofstream(path, std::ios::binary) << bytes;
  files_.push_back(path);
  ProjektInfo* wave = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(wave, nullptr);
  ProjektInfo* view = wave->pi_Kind == kProjektVirtual ? wave : periphery::BuildVipFromWaveProjekt(wave, false);
  ASSERT_NE(view, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&view->pi_Samples);
  ASSERT_NE(SplitObjectAt(view, track, ListFirstAs<PlayListEntry>(&track->si_Objects), 10000, 0, 0), nullptr);
  view->pi_RangeInfo.ri_Left = 0;
  view->pi_RangeInfo.ri_Right = 2 * kUnit;
  view->pi_RangeInfo.ri_StartChannel = view->pi_RangeInfo.ri_EndChannel = 0;
  SetSimilarityThreshold(kSimilarityDefault);
  ::RegisterStandardControls();
  shown_.clear();
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    shown_.push_back(q.text);
    if (q.kind == ui::DialogQuestion::Kind::kFileSave || q.kind == ui::DialogQuestion::Kind::kFileOpen) {
      q.paths = {path};
      return 1;
    }
    if (q.text.find("already exists") != std::string::npos) return 0;  // "Overwrite"
    return q.text.find("was changed and not saved") != std::string::npos ? IDYES : 1;
  });
  std::vector<int64_t> inView;
  ProjektInfo* searched = nullptr;
  ui::win::SetModalLoopHook([&](HWND h) {
    if (::GetDlgItem(h, kSimilarSensitivityBar) == nullptr) return;  // not the search's dialog
    for (auto* m = ListFirstAs<MarkerListEntry>(&view->pi_Markers[0]); m; m = ListNextAs(m)) {
      if (std::string(m->ml_Name) == "Match") inView.push_back(m->ml_Position);
    }
    SampleInfo* t = ListFirstAs<SampleInfo>(&view->pi_Samples);
    PlayListEntry* o = t != nullptr ? ListFirstAs<PlayListEntry>(&t->si_Objects) : nullptr;
    searched = o != nullptr ? o->ple_PI : nullptr;
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(RunDocumentCommand(view, kCmdSimilarAudioSearch));
  ui::win::SetModalLoopHook({});
  // Asked to save, then for the file (the wave's own, replaced).
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_[0].find("was changed and not saved"), std::string::npos) << shown_[0];
  ASSERT_NE(searched, nullptr) << "no search ran";
  SampleInfo* saved = ListFirstAs<SampleInfo>(&view->pi_Samples);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->si_ObjectCount, 1);
  EXPECT_EQ(periphery::GetLinkedWaveProjekt(view), searched);
  EXPECT_EQ(inView, (std::vector<int64_t>{0, 5 * kUnit, 10 * kUnit, 15 * kUnit}));
  // Cancel takes the matches away in both.
  for (ProjektInfo* p : {view, searched}) {
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      EXPECT_NE(std::string(m->ml_Name), "Match");
    }
  }
  SetSimilarityThreshold(kSimilarityDefault);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The help-assistant panel's actions reach the view as message 1178; its
// texts come from outside the program, so each kind takes only its own
// sort of text and nothing else is started or run.
TEST_F(ProjectWindowTest, TheAssistantPanelsActionsRunOnlyWhatTheirKindAllows) {
  const std::string path = SoxWave("assistant", 1, 16, 2.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  // A main menu with the zoom command, in place of any other test's.
  const ui::dlg::MenuResource* before = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(kMainMenuResource));
  const std::optional<ui::dlg::MenuResource> kept =
      before != nullptr ? std::optional<ui::dlg::MenuResource>(*before) : std::nullopt;
  ui::dlg::ProgramModule().AddMenu(kMainMenuResource,
                                   {ui::dlg::MenuPopup("&View", {ui::dlg::MenuCommand(kCmdZoomIn, "Zoom &in")})});
  std::string menuPath;
  ASSERT_TRUE(GetMenuPathOfCommand(&menuPath, kCmdZoomIn, true));
  std::vector<std::vector<std::string>> started;
  ui::win::SetDesktopLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return 42u;
  });
  const std::string doc = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-help.pdf";
  const std::string script = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-help.sh";
  for (const std::string& f : {doc, script}) {
    std::ofstream(f) << "x";
    files_.push_back(f);
  }
  struct Case {
    int kind;
    std::string text;
    int answer;
    bool starts;
  };
  const Case cases[] = {
      {2, "https://example.org/help.html", 1, true},
      {2, doc, 1, true},
      {2, script, 0, false},                  // not a reading kind
      {2, "file:///etc/passwd", 0, false},
      {2, rx::ScratchFolder() + "/rx-view-none.pdf", 0, false},  // not there
      {3, "../../../../../../tmp/rx-view-" + std::to_string(getpid()) + "-help.pdf", 0, false},
      {3, "/etc/passwd", 0, false},
      {4, "12; rm -rf", 0, false},
      {5, "4711", 0, false},                  // no menu has it
      {5, std::to_string(kCmdZoomIn) + " ", 0, false},
      {5, "99999999", 0, false},
      {1, "../../clip.avi", 0, false},
      {1, "intro.exe", 0, false},
      {9, "anything", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    started.clear();
    EXPECT_EQ(::SendMessage(view->m_hWnd, kMsgAssistantAction, c.kind, reinterpret_cast<LPARAM>(c.text.c_str())),
              c.answer);
    ASSERT_EQ(started.size(), c.starts ? 1u : 0u);
    if (c.starts) {
      EXPECT_EQ(started[0].back(), c.text);
    }
  }
  // A menu command is posted to the main window: zoom in.
  (void)Shot(view);  // the first paint lays the window out
  const ViewMapping* m = GetMasterMapping(p, 0);
  const int64_t whole = m->vm_Last - m->vm_First;
  const std::string zoom = std::to_string(kCmdZoomIn);
  EXPECT_EQ(::SendMessage(view->m_hWnd, kMsgAssistantAction, 5, reinterpret_cast<LPARAM>(zoom.c_str())), 1);
  ui::testing::Pump();
  EXPECT_EQ(m->vm_Last - m->vm_First, whole / 2);
  ui::win::SetDesktopLauncher({});
  if (kept) ui::dlg::ProgramModule().AddMenu(kMainMenuResource, *kept);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A copy asked to finish its target (flag 0x8000, as every whole copy is)
// leaves the target's CD tracks numbered in position order and the marker
// manager told; without it the copies keep the source's numbers.
TEST_F(ProjectWindowTest, AFinishedMarkerCopyNumbersTheTargetsCdTracks) {
  struct Case {
    const char* what;
    std::function<void(ProjektInfo*, ProjektInfo*)> copy;
    std::vector<int> numbers;  // of the target's CD tracks in list order
    int told;
  };
  const Case cases[] = {
      {"plain", [](ProjektInfo* s, ProjektInfo* t) { (void)CopyMarkers(s, t, 0, 20000, 0, 0, 0.0); }, {7, 0, 7}, 0},
      {"finished", [](ProjektInfo* s, ProjektInfo* t) { (void)CopyMarkers(s, t, 0, 20000, 0, kCopyMarkersFinish, 0.0); },
       {1, 2, 3}, 1},
      {"whole", [](ProjektInfo* s, ProjektInfo* t) { (void)CopyAllMarkers(s, t, 0, 20000, 0, 0); }, {1, 2, 3}, 1},
  };
  EditNotifyHooks& hooks = GetEditNotifyHooks();
  const EditNotifyHooks kept = hooks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* source = Wave("cd-source", 20000);
    ProjektInfo* target = Wave("cd-target", 20000);
    for (auto [p, at] : {std::pair{source, int64_t{1000}}, std::pair{target, int64_t{3000}}, std::pair{source, int64_t{9000}}}) {
      MarkerRequest q;
      q.start = q.end = at;
      q.mode = kMarkerRequestNew;
      MarkerListEntry* m = NewCursorEntry(p, q, 0);
      ASSERT_NE(m, nullptr);
      m->ml_TypeBits = kMarkerCdTrackStart;
      m->ml_Number = p == source ? 7 : 0;
    }
    int told = 0;
    hooks.refreshMarkerManager = [&](ProjektInfo* p) { told += p == target ? 1 : 0; };
    c.copy(source, target);
    hooks = kept;
    std::vector<int> numbers;
    std::vector<int64_t> at;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&target->pi_Markers[0]); m; m = ListNextAs(m)) {
      numbers.push_back(m->ml_Number);
      at.push_back(m->ml_Position);
    }
    EXPECT_EQ(at, (std::vector<int64_t>{1000, 3000, 9000}));
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(told, c.told);
    CloseProjekt(source, 1);
    CloseProjekt(target, 1);
  }
}

// The marker lookups and copies the other edits call, on a wave project
// with markers at 1000, 5000 and 9000.
TEST_F(ProjectWindowTest, MarkersAreFoundNearAPositionCopiedWholeOrScaledAndSetAtTheRange) {
  ProjektInfo* p = Wave("near", 100000);
  for (int64_t at : {1000, 5000, 9000}) {
    MarkerRequest m;
    m.start = m.end = at;
    m.mode = kMarkerRequestNew;
    const std::string name = std::to_string(at / 1000);
    m.name = name.c_str();
    ASSERT_NE(NewCursorEntry(p, m, 0), nullptr);
  }
  struct Near {
    int64_t position;
    int direction;
    int64_t found;  // -1: none
  };
  const Near cases[] = {{5000, -1, 1000}, {5000, 1, 9000}, {5000, 0, 5000}, {1000, -1, -1},
                        {9000, 1, -1},    {4999, 0, -1},   {0, 1, 1000}};
  for (const Near& c : cases) {
    SCOPED_TRACE(c.position * 10 + c.direction);
    const MarkerListEntry* m = FindMarkerNear(p, c.position, c.direction, kEntryMarker, -1);
    EXPECT_EQ(m != nullptr ? m->ml_Position : -1, c.found);
  }
  EXPECT_EQ(FindMarkerNear(p, 5000, 0, kEntryRange, -1), nullptr);
  EXPECT_NE(FindMarkerNear(p, 5000, 0, kEntryRange, kEntryMarker), nullptr);
  EXPECT_EQ(GetEntryPosition(FindMarkerByName(p, "9")), 9000);
  EXPECT_EQ(GetEntryPosition(nullptr), 0);
  EXPECT_EQ(FindMarkerByName(p, "90"), nullptr);
  EXPECT_EQ(FindMarkerInList(p, FindMarkerByName(p, "5")), FindMarkerByName(p, "5"));

  // The whole copy takes the marker at the end too; the scaled copy lands
  // the markers at their scaled positions within the span.
  ProjektInfo* whole = Wave("whole", 100000);
  CopyAllMarkers(p, whole, 1000, 9000, 0, 0);
  EXPECT_EQ(whole->pi_MarkerCount[0], 3);
  ProjektInfo* scaled = Wave("scaled", 100000);
  CopyMarkersScaled(p, scaled, 2000, 18000, 2.0);  // 2000, 10000, 18000: the last outside
  ASSERT_EQ(scaled->pi_MarkerCount[0], 2);
  EXPECT_EQ(ListFirstAs<MarkerListEntry>(&scaled->pi_Markers[0])->ml_Position, 0);
  EXPECT_EQ(ListLastAs<MarkerListEntry>(&scaled->pi_Markers[0])->ml_Position, 8000);
  EXPECT_STREQ(ListLastAs<MarkerListEntry>(&scaled->pi_Markers[0])->ml_Name, "5");

  // A project copying its own markers to a later place copies each marker
  // once, never the copies it has just made.
  struct SelfCopy {
    const char* what;
    std::function<void(ProjektInfo*)> copy;
    std::vector<int64_t> positions;
  };
  for (const SelfCopy& c :
       {SelfCopy{"shifted", [](ProjektInfo* q) { (void)CopyMarkers(q, q, 0, 20000, 4000, 0, 0.0); },
                 {1000, 5000, 5000, 9000, 9000, 13000}},
        SelfCopy{"whole", [](ProjektInfo* q) { (void)CopyAllMarkers(q, q, 0, 20000, 4000, 0); },
                 {1000, 5000, 5000, 9000, 9000, 13000}},
        SelfCopy{"scaled", [](ProjektInfo* q) { CopyMarkersScaled(q, q, 0, 40000, 2.0); },
                 {1000, 2000, 5000, 9000, 10000, 18000}}}) {
    SCOPED_TRACE(c.what);
    ProjektInfo* self = Wave("self", 100000);
    for (int64_t position : {1000, 5000, 9000}) {
      MarkerRequest m;
      m.start = m.end = position;
      m.mode = kMarkerRequestNew;
      ASSERT_NE(NewCursorEntry(self, m, 0), nullptr);
    }
    ASSERT_EQ(self->pi_MarkerCount[0], 3);
    c.copy(self);
    std::vector<int64_t> at;
    for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&self->pi_Markers[0]); m; m = ListNextAs(m)) {
      at.push_back(m->ml_Position);
    }
    EXPECT_EQ(at, c.positions);
    ASSERT_EQ(CloseProjekt(self, 0), 1);
  }

  // "S" and "E" at the range's ends; an empty range is refused.
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 300;
  shown_.clear();
  EXPECT_FALSE(SetRangeBorderMarkers(p));
  EXPECT_EQ(shown_.size(), 1u);
  p->pi_RangeInfo.ri_Left = 5000;
  p->pi_RangeInfo.ri_Right = 7000;
  ASSERT_TRUE(SetRangeBorderMarkers(p));
  EXPECT_EQ(FindMarkerByName(p, "S")->ml_Position, 5000);  // the marker "5" there, renamed
  EXPECT_EQ(FindMarkerByName(p, "5"), nullptr);
  EXPECT_EQ(FindMarkerByName(p, "E")->ml_Position, 7000);

  // A stored range comes back; going to a marker puts the cursor there.
  ASSERT_NE(StoreRange(p, 3), nullptr);
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 0;
  EXPECT_TRUE(GoToStoredRange(p, 3));
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 5000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 7000);
  EXPECT_FALSE(GoToStoredRange(p, 4));
  ASSERT_NE(GoToMarker(p, 9, 0), nullptr);
  EXPECT_EQ(p->pi_RangeInfo.ri_Left, 9000);
  EXPECT_EQ(p->pi_RangeInfo.ri_Right, 9000);
  EXPECT_EQ(GoToMarker(p, 7, 0), nullptr);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The range's ends nudged through the window's commands by two pixels of
// the section, held to the project and kept in order.
// The range and cursor commands of the menus and keys, sent to the main
// frame as a user's choice would be: each result, the history it leaves,
// the track span and the section that keeps the cursor in sight.
TEST_F(ProjectWindowTest, TheRangeAndCursorCommandsMoveTheRangeThroughTheFrame) {
  WaveProjectMode waveWindows;  // the files open in wave windows of their own
  const std::string path = SoxWave("moves", 2, 16, 2.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  const int64_t length = p->pi_Length;
  ASSERT_GT(length, 40000);
  struct Case {
    int64_t left, right;
    unsigned command;
    int64_t wantLeft, wantRight;
  };
  const Case cases[] = {
      {10000, 20000, kCmdRangeFoldLeft, 0, 10000},
      {10000, 20000, kCmdRangeFoldRight, 20000, 30000},
      {10, 30, kCmdRangeFoldLeft, 10, 30},                                // would start before 0: unchanged
      {length - 100, length - 10, kCmdRangeFoldRight, length - 100, length - 10},  // would pass the end
      {10000, 20000, kCmdRangeOverAll, 0, length},
      {10000, 20000, kCmdCursorToStart, 0, 0},
      {10000, 20000, kCmdCursorToEnd, length, length},
      {10000, 20000, kCmdCursorToRangeStart, 10000, 10000},
      {10000, 20000, kCmdCursorToRangeEnd, 20000, 20000},
      {10000, 20000, kCmdRangeToStart, 0, 20000},
      {10000, 20000, kCmdRangeToEnd, 10000, length},
  };
  // The time displays: 0 the position, 1 the range's length, 2 its end.
  const EditNotifyHooks savedNotify = GetEditNotifyHooks();
  std::map<int, int64_t> displays;
  GetEditNotifyHooks().setTimeDisplayField = [&](int field, int64_t position) { displays[field] = position; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " from " + std::to_string(c.left));
    p->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, -1, -1};
    for (RangeInfo& h : p->pi_RangeHistory) h = RangeInfo{};
    displays.clear();
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.wantRight);
    EXPECT_EQ(displays[0], c.wantLeft);
    if (c.wantLeft != c.wantRight) {
      EXPECT_EQ(displays[1], c.wantRight - c.wantLeft);
      EXPECT_EQ(displays[2], c.wantRight);
    }
    // A wave project's range covers all its channels.
    EXPECT_EQ(p->pi_RangeInfo.ri_StartChannel, 0);
    EXPECT_EQ(p->pi_RangeInfo.ri_EndChannel, p->pi_Mode - 1);
    // A real range goes into the history, a cursor does not.
    if (c.wantLeft != c.wantRight) {
      EXPECT_EQ(p->pi_RangeHistory[0].ri_Left, c.wantLeft);
      EXPECT_EQ(p->pi_RangeHistory[0].ri_Right, c.wantRight);
    } else {
      EXPECT_EQ(p->pi_RangeHistory[0].ri_Left, p->pi_RangeHistory[0].ri_Right);
    }
  }
  GetEditNotifyHooks() = savedNotify;
  // The range over all takes the full value span of the channels.
  p->pi_RangeInfo = RangeInfo{5, 6, 0, 0, -1, -1};
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdRangeOverAll, 0);
  const SampleInfo* first = ListFirstAs<SampleInfo>(&p->pi_Samples);
  EXPECT_EQ(p->pi_RangeInfo.ri_Top, first->si_MaxValue / 2);
  EXPECT_EQ(p->pi_RangeInfo.ri_Bottom, first->si_MinValue / 2);
  p->pi_FullHeight = 1;
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdRangeOverAll, 0);
  EXPECT_EQ(p->pi_RangeInfo.ri_Top, 0x3FFFFFFF);
  EXPECT_EQ(p->pi_RangeInfo.ri_Bottom, static_cast<int32_t>(0xC0000000u));
  p->pi_FullHeight = 0;

  // The section follows a cursor sent out of sight, with a twelfth as margin.
  ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_NE(m, nullptr);
  m->vm_First = 0;
  m->vm_Last = 12000;
  ApplyPaneSection(p, 0, 0, 0);
  p->pi_RangeInfo = RangeInfo{100, 100, 0, 0, 0, 1};
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdCursorToEnd, 0);
  EXPECT_EQ(m->vm_Last, length);
  EXPECT_EQ(m->vm_Last - m->vm_First, 12000);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdCursorToStart, 0);
  EXPECT_EQ(m->vm_First, 0);
  // Inside the margins nothing scrolls.
  p->pi_RangeInfo = RangeInfo{6000, 6000, 0, 0, 0, 1};
  KeepCursorVisible(p, true);
  EXPECT_EQ(m->vm_First, 0);
  p->pi_RangeInfo.ri_Left = p->pi_RangeInfo.ri_Right = 12000 - 1000 + 1;  // one past end - margin
  KeepCursorVisible(p, true);
  EXPECT_EQ(m->vm_First, 12000 - 1000 + 1 - 1000);

  // Undo after the moves: the document takes the moves without an edit step.
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);
  EXPECT_EQ(p->pi_Length, length);
}

// The steps the transport, scrubbing and key repeat ask for, and the
// cursor at the end of an arrangement's objects.
TEST_F(ProjectWindowTest, StepsAndTheArrangementsEndMoveTheCursor) {
  ProjektInfo* w = Wave("steps", 1000);
  struct Case {
    bool left;
    int kind;
    int64_t delta;
    int64_t fromLeft, fromRight;
    int64_t wantLeft, wantRight;
  };
  const Case cases[] = {
      {true, 8, -50, 300, 400, 250, 250},
      {true, 8, -500, 300, 400, 0, 0},       // held at 0
      {false, 8, 50, 300, 400, 350, 350},
      {false, 8, 5000, 300, 400, 1000, 1000},  // held at the length
      {true, 9, 777, 300, 400, 777, 777},
      {true, 9, 7777, 300, 400, 1000, 1000},
      {true, 0, -100, 300, 400, 200, 300},
      {true, 0, -350, 300, 400, 0, 50},      // the start stops at 0
      {false, 0, 700, 300, 400, 1000, 1000},  // both ends stop at the length
      {true, 1, -100, 300, 400, 200, 400},
      {true, 2, -150, 300, 400, 250, 250},  // the end passes the start: the start follows
      {false, 1, 150, 300, 400, 450, 450},  // the start passes the end: the end follows
      {false, 2, 900, 300, 400, 300, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.left ? " left " : " right ") + std::to_string(c.delta));
    w->pi_RangeInfo = RangeInfo{c.fromLeft, c.fromRight, 0, 0, 0, 0};
    if (c.left) {
      MoveRangeLeft(w, c.kind, c.delta, 0);
    } else {
      MoveRangeRight(w, c.kind, c.delta, 0);
    }
    EXPECT_EQ(w->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(w->pi_RangeInfo.ri_Right, c.wantRight);
  }
  // An empty project stays as it is.
  ProjektInfo* empty = Wave("empty-steps", 0);
  empty->pi_RangeInfo = RangeInfo{0, 0, 0, 0, -1, -1};
  MoveRangeRight(empty, 7, 0, 0);
  EXPECT_EQ(empty->pi_RangeInfo.ri_Right, 0);
  EXPECT_EQ(empty->pi_RangeInfo.ri_StartChannel, -1);

  // An arrangement's end is where its last object ends.
  ProjektInfo* wave = Wave("steps-src", 20000);
  ProjektInfo* vip = Arrangement("steps-arr", 2, 44100, 20000);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 1, 9000, 0, 4000, true), nullptr);
  vip->pi_RangeInfo = RangeInfo{100, 200, 0, 0, 1, 1};
  MoveRangeRight(vip, 6, 0, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 13000);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Right, 13000);
  // A cursor spans every track.
  EXPECT_EQ(vip->pi_RangeInfo.ri_StartChannel, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_EndChannel, 1);
  MoveRangeLeft(vip, 6, 0, 0);
  EXPECT_EQ(vip->pi_RangeInfo.ri_Left, 0);
}

// The play position becomes the cursor only while the project plays; the
// history's newest entry takes the range either way.
TEST_F(ProjectWindowTest, TheCursorGoesToThePlayPositionOnlyWhilePlaying) {
  ProjektInfo* w = Wave("playpos", 1000);
  w->pi_RangeInfo = RangeInfo{100, 300, 0, 0, -1, -1};
  w->pi_RangeHistory[0] = RangeInfo{5, 9, 0, 0, 0, 0};
  PlaceCursorAtPlayPosition(w);
  EXPECT_EQ(w->pi_RangeInfo.ri_Left, 100);
  EXPECT_EQ(w->pi_RangeInfo.ri_Right, 300);
  EXPECT_EQ(w->pi_RangeHistory[0].ri_Left, 100);
  EXPECT_EQ(w->pi_RangeHistory[0].ri_Right, 300);
}

// Remembered ranges: stored positions carry -1 in their value words, a
// copied range its own; clearing empties the ends of both slots.
TEST_F(ProjectWindowTest, TheRememberedRangesTellPositionsFromACopiedRange) {
  ProjektInfo* w = Wave("remember", 1000);
  w->pi_RangeInfo = RangeInfo{10, 20, 300, -300, 0, 1};
  SetRememberedRange(w, -1, 0, 1);  // a negative start copies the range into A
  SetRememberedRange(w, 40, 50, 1);
  RangeInfo a{}, b{};
  GetRememberedRange(w, &a, 0, false);
  GetRememberedRange(w, &b, 1, false);
  EXPECT_EQ(a.ri_Left, 10);
  EXPECT_EQ(a.ri_Top, 300);
  EXPECT_EQ(b.ri_Left, 40);
  EXPECT_EQ(b.ri_Right, 50);
  EXPECT_EQ(b.ri_Top, -1);
  EXPECT_EQ(b.ri_Bottom, -1);
  GetRememberedRange(w, &b, 1, true);
  EXPECT_EQ(b.ri_Left, 40);  // the copy is taken before the slots are cleared
  GetRememberedRange(w, &a, 0, false);
  GetRememberedRange(w, &b, 1, false);
  EXPECT_EQ(a.ri_Left, -1);
  EXPECT_EQ(a.ri_Right, -1);
  EXPECT_EQ(b.ri_Left, -1);
  // A zoom in keeps its old and new sections there, a zoom out clears them.
  ViewMapping* m = GetMasterMapping(w, 0);
  ASSERT_NE(m, nullptr);
  m->vm_First = 0;
  m->vm_Last = 800;
  w->pi_RangeInfo = RangeInfo{400, 400, 0, 0, -1, -1};
  ZoomIn(w, 0);
  GetRememberedRange(w, &a, 0, false);
  GetRememberedRange(w, &b, 1, false);
  EXPECT_EQ(a.ri_Right, 800);
  EXPECT_EQ(b.ri_Left, 200);
  EXPECT_EQ(b.ri_Right, 600);
  ZoomOut(w, 0);
  GetRememberedRange(w, &a, 0, false);
  EXPECT_EQ(a.ri_Left, -1);
  // The range as the section: the old section in A, the new one in B; a
  // cursor only centres the section on itself when not inside it, and keeps
  // the slots.
  struct Case {
    const char* what;
    int64_t left, right;
    int64_t first, last;      // the section afterwards
    int64_t aLeft, aRight;    // slot A afterwards
    int64_t bLeft, bRight;    // slot B afterwards
  };
  const Case cases[] = {
      {"a range", 300, 500, 300, 500, 100, 900, 300, 500},
      {"a range of one sample", 700, 701, 700, 701, 100, 900, 700, 701},
      {"a cursor inside", 500, 500, 100, 900, -1, -1, -1, -1},
      {"a cursor at the end", 900, 900, 200, 1000, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetRememberedRange(w, &a, 0, true);
    m->vm_First = 100;
    m->vm_Last = 900;
    w->pi_RangeInfo = RangeInfo{c.left, c.right, 0, 0, -1, -1};
    RangeAsSection(w);
    EXPECT_EQ(m->vm_First, c.first);
    EXPECT_EQ(m->vm_Last, c.last);
    GetRememberedRange(w, &a, 0, false);
    GetRememberedRange(w, &b, 1, false);
    EXPECT_EQ(a.ri_Left, c.aLeft);
    EXPECT_EQ(a.ri_Right, c.aRight);
    EXPECT_EQ(b.ri_Left, c.bLeft);
    EXPECT_EQ(b.ri_Right, c.bRight);
  }
}

// An arrangement plays through one output device: tracks above the lowest
// device in use go to the first track's device, the user is told once.
TEST_F(ProjectWindowTest, TracksOnFurtherOutputDevicesMoveToTheFirstTracksDevice) {
  ASSERT_GT(audio::WaveOutDeviceCount(), 0);
  struct Case {
    std::vector<int32_t> outputs;
    std::vector<int32_t> want;
    bool ok;
  };
  // restorix's arrangements hold two tracks.
  const Case cases[] = {
      {{0, 0}, {0, 0}, true},
      {{0, 2}, {0, 0}, false},
      {{2, 3}, {2, 2}, false},
      // The first track on the higher device keeps it, and the user is still told.
      {{1, 0}, {1, 0}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    ProjektInfo* vip = Arrangement(("devices" + std::to_string(n++)).c_str(), 2);
    int i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      t->si_OutputNumber = c.outputs[i++];
    }
    shown_.clear();
    EXPECT_EQ(CheckOutputDeviceLimit(vip), c.ok ? TRUE : FALSE);
    i = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      EXPECT_EQ(t->si_OutputNumber, c.want[i++]);
    }
    EXPECT_EQ(shown_.size(), c.ok ? 0u : 1u);
  }
  // A track feeding a submix bus has no device of its own.
  ProjektInfo* bus = Arrangement("devices-bus", 2);
  SampleInfo* t0 = GetTrackByIndex(bus, 0);
  t0->si_TrackFlags = kBusToSubmix;
  t0->si_OutputNumber = 1;
  GetTrackByIndex(bus, 1)->si_OutputNumber = 0;
  EXPECT_EQ(CheckOutputDeviceLimit(bus), TRUE);
  EXPECT_EQ(t0->si_OutputNumber, 1);
  // The table's text is never read as a format; the numbers fill its fields.
  EXPECT_NE(DeviceLimitText(2, 1).find('2'), std::string::npos);
  EXPECT_EQ(DeviceLimitText(2, 1).find("%d"), std::string::npos);
}

// Markers set through the window's keys: numbered ones at the cursor (a
// marker of that number moves), the next free number, each with its undo
// step, which takes the marker away again.
TEST_F(ProjectWindowTest, MarkerKeysSetNumberedMarkersWithAnUndoStep) {
  ProjektInfo* wave = Wave("marker-src", 20000);
  ProjektInfo* vip = Arrangement("marker-arr", 2, 44100, 20000);
  ASSERT_NE(edittest::PlaceObject(vip, wave, 0, 0, 0, 8000, false), nullptr);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  (void)CreateUndoProjekt(vip, 503, 0, 0, 0);  // the state before any marker
  struct Case {
    int64_t cursor;
    unsigned command;
    const char* name;
    int count;  // markers afterwards
  };
  const Case cases[] = {
      {500, kCmdSetMarker1, "1", 1},
      {700, kCmdSetMarker1 + 1, "2", 2},
      {900, kCmdSetMarker1 + 3, "4", 3},
      {1100, kCmdSetNextMarker, "3", 4},      // the smallest number not in use
      {1300, kCmdSetMarker1 + 1, "2", 4},     // "2" moves
      {1500, kCmdSetMarker10, "10", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vip->pi_RangeInfo = RangeInfo{c.cursor, c.cursor, 0, 0, 0, 1};
    const int undoBefore = vip->pi_UndoCount;
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    MarkerListEntry* m = FindMarkerByName(vip, c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ml_Position, c.cursor);
    EXPECT_EQ(vip->pi_MarkerCount[0], c.count);
    EXPECT_EQ(vip->pi_UndoCount, undoBefore + 1);
  }
  // List 0 stays ordered by position.
  int64_t last = -1;
  for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[0]); m; m = ListNextAs(m)) {
    EXPECT_GE(m->ml_Position, last);
    last = m->ml_Position;
  }
  // Undo takes the last marker away.
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);
  EXPECT_EQ(FindMarkerByName(vip, "10"), nullptr);
  // A named kind whose dialog is cancelled sets nothing.
  ::RegisterStandardControls();
  const int markersBefore = vip->pi_MarkerCount[0];
  ui::win::SetModalLoopHook([](HWND h) { ::SendMessage(h, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(SetMarker(vip, -2, false, false, 100, true), nullptr);
  ui::win::SetModalLoopHook({});
  EXPECT_EQ(vip->pi_MarkerCount[0], markersBefore);
  // The switch for markers set while recording.
  const bool before = SettingsFlag(5, kFlags5MarkersAtRecordPosition);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdMarkersAtRecordPosition, 0);
  EXPECT_NE(SettingsFlag(5, kFlags5MarkersAtRecordPosition), before);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdMarkersAtRecordPosition, 0);
  EXPECT_EQ(SettingsFlag(5, kFlags5MarkersAtRecordPosition), before);
}

// A marker named in its dialog takes the bar kind for a name starting
// "Bar" and the quarter kind for one starting "Quar", in any case, and
// neither for a name a letter short of them. Setting one counts as a
// change of an arrangement, not of a wave or of an arrangement's wave view.
TEST_F(ProjectWindowTest, ANamedMarkerTakesItsKindFromItsNameAndCountsAsAChange) {
  ::RegisterStandardControls();
  ProjektInfo* wave = Wave("kind-wave", 20000);
  ProjektInfo* vip = Arrangement("kind-arr", 2, 44100, 20000);
  ProjektInfo* view = Arrangement("kind-view", 2, 44100, 20000);
  view->pi_Flags |= kPiWaveView;
  struct Case {
    ProjektInfo* project;
    const char* name;
    uint32_t kind;  // of kMarkerBar | kMarkerQuarter
    int changes;
  };
  const Case cases[] = {
      {vip, "Bar 3", kMarkerBar, 1},   {vip, "bar", kMarkerBar, 1},         {vip, "Ba", 0, 1},
      {vip, "Quarter", kMarkerQuarter, 1}, {vip, "QUAR", kMarkerQuarter, 1}, {vip, "Qua", 0, 1},
      {vip, "Verse", 0, 1},            {wave, "Bar 1", kMarkerBar, 0},       {view, "Verse", 0, 0},
  };
  int64_t at = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t changes = c.project->pi_ChangeCount;
    const std::string name = c.name;
    ui::win::SetModalLoopHook([name](HWND h) {
      ::SetDlgItemText(h, 101, name.c_str());
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    MarkerListEntry* m = SetMarker(c.project, -2, false, false, at += 100, false);
    ui::win::SetModalLoopHook({});
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->ml_Name, c.name);
    EXPECT_EQ(m->ml_TypeBits & (kMarkerBar | kMarkerQuarter), c.kind);
    EXPECT_EQ(c.project->pi_ChangeCount, changes + c.changes);
  }
}

// An audio file loaded by path: alone it becomes a wave project; into an
// arrangement with insert an object there; a minimised arrangement counts
// as no target; a missing file gives null, and the loading bit is clear
// afterwards in every case.
TEST_F(ProjectWindowTest, LoadingAWaveByPathAloneOrIntoAnArrangement) {
  const std::string path = SoxWave("loadwave", 1, 16, 0.5);
  ProjektInfo* alone = LoadWaveProject(nullptr, 0, path.c_str(), 0, 0, 1, 0, 0);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->pi_Kind, kProjektWave);
  EXPECT_EQ(alone->pi_Length, 22050);
  EXPECT_EQ(RuntimeFlags.load() & kRuntimeLoadingWave, 0u);

  ProjektInfo* vip = Arrangement("load-into", 2, 44100, 100000);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  vip->pi_RangeInfo = RangeInfo{1000, 1000, 0, 0, 0, 0};
  const std::string second = SoxWave("loadwave2", 1, 16, 0.25);
  ProjektInfo* inserted = LoadWaveProject(vip, 0, second.c_str(), 1, 1, 0, 0, 0);
  ASSERT_NE(inserted, nullptr);
  int objects = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
    objects += t->si_ObjectCount;
  }
  EXPECT_EQ(objects, 1);

  // A minimised arrangement is no target: the file loads by itself.
  auto* frame = static_cast<CWnd*>(vip->pi_Window);
  ASSERT_NE(frame, nullptr);
  frame->ShowWindow(SW_MINIMIZE);
  const std::string third = SoxWave("loadwave3", 1, 16, 0.25);
  ASSERT_NE(LoadWaveProject(vip, 0, third.c_str(), 1, 0, 0, 0, 0), nullptr);
  objects = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
    objects += t->si_ObjectCount;
  }
  EXPECT_EQ(objects, 1);

  EXPECT_EQ(LoadWaveProject(nullptr, 0, "/nonexistent/rx-none.wav", 0, 0, 1, 0, 0), nullptr);
  EXPECT_EQ(RuntimeFlags.load() & kRuntimeLoadingWave, 0u);
}

TEST_F(ProjectWindowTest, TheRangeBordersMoveByTwoPixelsThroughTheCommands) {
  const std::string path = SoxWave("nudge", 1, 16, 2.0);
  ProjektInfo* p = OpenFileByType(path, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(p, nullptr);
  CVel4View* view = GetProjectView(p);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  const ViewMapping* m = GetMasterMapping(p, 0);
  ASSERT_GT(m->vm_Width, 0);
  const int64_t step = 2 * ((m->vm_Last - m->vm_First) / m->vm_Width);
  ASSERT_GT(step, 1);
  const int64_t length = p->pi_Length;
  struct Case {
    int64_t left, right;
    unsigned command;
    int64_t wantLeft, wantRight;
  };
  const Case cases[] = {
      {10000, 20000, kCmdNudgeRangeStartLeft, 10000 - step, 20000},
      {10000, 20000, kCmdNudgeRangeStartLeft + 1, 10000 + step, 20000},
      {10000, 20000, kCmdNudgeRangeStartLeft + 2, 10000, 20000 - step},
      {10000, 20000, kCmdNudgeRangeEndRight, 10000, 20000 + step},
      {0, 20000, kCmdNudgeRangeStartLeft, 0, 20000},                // held at 0
      {100, length, kCmdNudgeRangeEndRight, 100, length},           // held at the end
      {1000, 1001, kCmdNudgeRangeStartLeft + 1, 1001, 1000 + step},  // the start passes the end: swapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command * 100000 + c.left);
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    p->pi_RangeInfo.ri_StartChannel = p->pi_RangeInfo.ri_EndChannel = -1;
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_EQ(p->pi_RangeInfo.ri_Left, c.wantLeft);
    EXPECT_EQ(p->pi_RangeInfo.ri_Right, c.wantRight);
    EXPECT_EQ(p->pi_RangeInfo.ri_StartChannel, 0);  // a range without tracks gets them all
    EXPECT_EQ(p->pi_RangeInfo.ri_EndChannel, p->pi_Mode - 1);
  }

  // A real range without tracks takes those of the last range; a cursor does not.
  RangeInfo r{};
  r.ri_Left = 5;
  r.ri_Right = 50;
  r.ri_StartChannel = r.ri_EndChannel = -1;
  p->pi_RangeHistory[0].ri_StartChannel = 0;
  p->pi_RangeHistory[0].ri_EndChannel = 3;
  FillChannelSpan(p, &r);
  EXPECT_EQ(r.ri_StartChannel, 0);
  EXPECT_EQ(r.ri_EndChannel, 3);
  RangeInfo cursor{};
  cursor.ri_Left = cursor.ri_Right = 9;
  cursor.ri_StartChannel = cursor.ri_EndChannel = -1;
  FillChannelSpan(p, &cursor);
  EXPECT_EQ(cursor.ri_StartChannel, -1);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

std::string DialogText(HWND h, int id) {
  char buffer[300] = {};
  ::GetDlgItemText(h, id, buffer, sizeof buffer);
  return buffer;
}

bool ItemShown(HWND h, int id) { return ::IsWindowVisible(::GetDlgItem(h, id)) != FALSE; }

void ClickCheck(HWND h, int id, bool on) {
  ::CheckDlgButton(h, id, on ? BST_CHECKED : BST_UNCHECKED);
  ::SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, id)));
}

// "Set marker with a name" (32842) and "with a number and a name" (5009)
// through the window: a temporary marker shows the place while the dialog
// is open and is gone afterwards, the next default raises the last name's
// number or follows the chosen number, the shift button moves the marker
// one second earlier per press (never below 0), and a cancelled dialog
// leaves no marker and no undo step.
TEST_F(ProjectWindowTest, NamedMarkersAreAskedForThroughTheirDialogs) {
  ProjektInfo* wave = Wave("named-markers", 441000);
  ASSERT_NE(wave, nullptr);
  CVel4View* view = ShowProjectInWindow(wave);
  ASSERT_NE(view, nullptr);
  ::RegisterStandardControls();
  GetMarkerDialogState() = {};
  struct Case {
    UINT command;
    int64_t cursor;
    const char* number;  // typed into the number field, null: left
    const char* name;    // typed into the name field, null: left
    int shifts;
    bool ok;
    const char* shownName;
    const char* shownNumber;  // "" for the name dialog
    const char* made;         // null: nothing set
    int64_t at;
  };
  const Case cases[] = {
      {kCmdSetNamedMarker, 1000, nullptr, "Intro 7", 0, true, "Marker", "", "Intro 7", 1000},
      {kCmdSetNamedMarker, 2000, nullptr, nullptr, 0, true, "Intro 8", "", "Intro 8", 2000},
      {kCmdSetNamedMarker, 3000, nullptr, "Gone", 0, false, "Intro 9", "", nullptr, 0},
      {kCmdSetNamedMarker, 100000, nullptr, "Late", 1, true, "Intro 9", "", "Late", 100000 - 44100},
      {kCmdSetNamedMarker, 50000, nullptr, "Early", 2, true, "Late", "", "Early", 0},
      {kCmdSetNumberedNamedMarker, 4000, nullptr, " Verse", 0, true, "", "1", "1 Verse", 4000},
      {kCmdSetNumberedNamedMarker, 5000, "12", nullptr, 0, true, " Verse", "2", "12 Verse", 5000},
      {kCmdSetNumberedNamedMarker, 6000, "abc", nullptr, 0, true, " Verse", "13", "13 Verse", 6000},
      {kCmdSetNumberedNamedMarker, 7000, "0", "x", 0, true, " Verse", "14", "1x", 7000},
      {kCmdSetNumberedNamedMarker, 7500, "250000", "y", 0, true, "x", "2", "100000y", 7500},
      {kCmdSetNumberedNamedMarker, 8000, nullptr, nullptr, 0, false, "y", "100000", nullptr, 0},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shownName) + "/" + c.shownNumber);
    wave->pi_RangeInfo = RangeInfo{c.cursor, c.cursor, 0, 0, 0, 0};
    const int undoBefore = wave->pi_UndoCount;
    const bool numbered = c.command == kCmdSetNumberedNamedMarker;
    const int nameField = numbered ? kMarkerSuffixField : kMarkerNameField;
    std::string shownName, shownNumber, temporary;
    int64_t temporaryAt = -1;
    int openCount = -1;
    bool boxShown = true, shiftShown = true;
    ui::win::SetModalLoopHook([&](HWND h) {
      shownName = DialogText(h, nameField);
      shownNumber = numbered ? DialogText(h, kMarkerNumberField) : "";
      boxShown = ItemShown(h, numbered ? kMarkerNumberRecordCheck : kMarkerNameRecordCheck);
      shiftShown = ItemShown(h, kMarkerShiftButton);
      openCount = wave->pi_MarkerCount[0];
      if (MarkerListEntry* m = wave->pi_CurrentMarker) {
        temporary = m->ml_Name;
        temporaryAt = m->ml_Position;
      }
      if (c.command == kCmdSetNamedMarker && c.cursor == 1000) {
        ui::testing::SaveSnapshot(ui::testing::Snapshot(h), "cursor-name-dialog");
      }
      if (numbered && c.cursor == 5000) {
        ui::testing::SaveSnapshot(ui::testing::Snapshot(h), "marker-number-name-dialog");
      }
      if (c.number != nullptr) ::SetDlgItemText(h, kMarkerNumberField, c.number);
      if (c.name != nullptr) ::SetDlgItemText(h, nameField, c.name);
      for (int i = 0; i < c.shifts; ++i) ::SendMessage(h, WM_COMMAND, kMarkerShiftButton, 0);
      ::SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(shownName, c.shownName);
    EXPECT_EQ(shownNumber, c.shownNumber);
    EXPECT_FALSE(boxShown) << "the record-position choice belongs to recordings";
    EXPECT_FALSE(shiftShown);
    // While the dialog was open the temporary marker stood at the cursor.
    EXPECT_EQ(openCount, made + 1);
    EXPECT_EQ(temporary, numbered ? std::string(c.shownNumber) + c.shownName : std::string(c.shownName));
    EXPECT_EQ(temporaryAt, c.cursor);
    if (c.made == nullptr) {
      EXPECT_EQ(wave->pi_MarkerCount[0], made);
      EXPECT_EQ(wave->pi_UndoCount, undoBefore);
      continue;
    }
    ++made;
    EXPECT_EQ(wave->pi_MarkerCount[0], made) << "the temporary marker is gone";
    MarkerListEntry* m = FindMarkerByName(wave, c.made);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ml_Position, c.at);
    EXPECT_EQ(wave->pi_UndoCount, undoBefore + 1);
  }
  GetMarkerDialogState() = {};
}

int64_t RecordingAt300000(ProjektInfo*) { return 300000; }

// While recording the dialogs offer the record position, starting at the
// "Flags5" switch; the user's choice places the marker and becomes the
// switch, and checking the box drops the shift total. Numbered markers set
// while recording count on their own.
TEST_F(ProjectWindowTest, WhileRecordingTheNameDialogsOfferTheRecordPosition) {
  ProjektInfo* wave = Wave("record-markers", 441000);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ShowProjectInWindow(wave), nullptr);
  ::RegisterStandardControls();
  GetMarkerDialogState() = {};
  GetMarkerDialogState().nextNumber = 40;
  const bool switchBefore = SettingsFlag(5, kFlags5MarkersAtRecordPosition);
  SetSettingsFlagBits(5, kFlags5MarkersAtRecordPosition, false);
  SetRecordPositionProbe(&RecordingAt300000);
  SetRecordingRunning(true);
  struct Case {
    UINT command;
    int shifts;
    int choose;  // 1 record position, 0 the cursor
    int shownCheck;
    const char* made;
    int64_t at;
    bool switchAfter;
  };
  const Case cases[] = {
      {kCmdSetNamedMarker, 0, 1, 0, "Marker", 300000, true},
      {kCmdSetNamedMarker, 0, 0, 1, "Marker", 10000, false},
      {kCmdSetNamedMarker, 1, 1, 0, "Marker", 300000, true},  // the box drops the shift
      {kCmdSetNumberedNamedMarker, 0, 1, 1, "1", 300000, true},
      {kCmdSetNumberedNamedMarker, 0, 0, 1, "2", 10000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.made) + " " + std::to_string(c.at));
    wave->pi_RangeInfo = RangeInfo{10000, 10000, 0, 0, 0, 0};
    const int check = c.command == kCmdSetNumberedNamedMarker ? kMarkerNumberRecordCheck : kMarkerNameRecordCheck;
    int shownCheck = -1;
    bool shown = false;
    ui::win::SetModalLoopHook([&](HWND h) {
      shown = ItemShown(h, check);
      shownCheck = ::IsDlgButtonChecked(h, check) == BST_CHECKED ? 1 : 0;
      if (c.command == kCmdSetNamedMarker) ::SetDlgItemText(h, kMarkerNameField, "Marker");
      for (int i = 0; i < c.shifts; ++i) ::SendMessage(h, WM_COMMAND, kMarkerShiftButton, 0);
      ClickCheck(h, check, c.choose == 1);
      ::SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    ui::win::SetModalLoopHook({});
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownCheck, c.shownCheck);
    EXPECT_EQ(SettingsFlag(5, kFlags5MarkersAtRecordPosition), c.switchAfter);
    ASSERT_NE(wave->pi_CurrentMarker, nullptr);
    EXPECT_EQ(std::string(wave->pi_CurrentMarker->ml_Name), c.made);
    EXPECT_EQ(wave->pi_CurrentMarker->ml_Position, c.at);
  }
  EXPECT_EQ(GetMarkerDialogState().recordNumber, 3);
  EXPECT_EQ(GetMarkerDialogState().nextNumber, 40);
  SetRecordingRunning(false);
  SetRecordPositionProbe(nullptr);
  SetSettingsFlagBits(5, kFlags5MarkersAtRecordPosition, switchBefore);
  GetMarkerDialogState() = {};
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Files opened by what they hold, not by their names: WAVs, one under
// another extension, and an AIFF (through its reader) become wave
// projects shown in views, the same file again brings
// its window up rather than a second project, a saved arrangement replaces
// what was open, a layout file is read in place; a text file is refused
// with its path and the format message, a play list, a missing file and a
// broken wave-project file give nothing without that message.
TEST_F(ProjectWindowTest, FilesOpenByTheKindTheirContentShows) {
  const std::string wav = SoxWave("kinds", 1, 16, 0.25);
  const std::string base = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-kinds";
  const std::string renamed = base + ".dat";
  std::filesystem::copy_file(wav, renamed, std::filesystem::copy_options::overwrite_existing);
  const std::string wide = SoxWave("kinds24", 2, 24, 0.2);
  const std::string aiff = base + ".aiff";
  ASSERT_EQ(std::system(("sox -n -r 22050 -c 2 -b 16 " + aiff + " synth 0.2 sine 300 2>/dev/null").c_str()), 0);
  const std::string text = base + "-notes.txt";
  const std::string layout = base + ".vel";
  const std::string broken = base + "-broken.hdp";
  const std::string list = base + ".m3u";
  std::ofstream(text) << "just some words\n";
  std::ofstream(layout) << "MainWindow 0 0 0 0 100 100 500 400\n";
  std::ofstream(broken) << "not a project";
  std::ofstream(list) << wav << "\r\n";
  files_.insert(files_.end(), {renamed, aiff, text, layout, broken, list});
  struct Case {
    std::string path;
    bool opens;
    int kind;       // of the project opened
    int channels;   // of its sample
    bool refused;   // "not supported" shown with the path
  };
  const Case cases[] = {
      {renamed, true, kProjektWave, 1, false},
      {wide, true, kProjektWave, 2, false},
      {aiff, true, kProjektWave, 2, false},
      {text, false, 0, 0, true},
      {layout, false, 0, 0, false},
      {broken, false, 0, 0, false},
      {list, false, 0, 0, false},
      {base + "-missing.wav", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    shown_.clear();
    ProjektInfo* out = reinterpret_cast<ProjektInfo*>(1);
    ProjektInfo* p = OpenFileByType(c.path, 0, 1, nullptr, &out, 0);
    EXPECT_EQ(out, p);
    ASSERT_EQ(p != nullptr, c.opens);
    if (p != nullptr) {
      // The view that shows the file's wave project.
      EXPECT_NE(p->pi_Flags & kPiWaveView, 0u);
      const ProjektInfo* file = periphery::GetLinkedWaveProjekt(p);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->pi_Kind, c.kind);
      ASSERT_NE(ListFirstAs<SampleInfo>(&file->pi_Samples), nullptr);
      EXPECT_EQ(ListFirstAs<SampleInfo>(&file->pi_Samples)->si_Channels, c.channels);
      EXPECT_NE(GetProjectView(p), nullptr) << "shown in a window";
    }
    bool refused = false;
    for (const std::string& m : shown_) {
      if (m.find("not supported") != std::string::npos && m.rfind(c.path, 0) == 0) refused = true;
    }
    EXPECT_EQ(refused, c.refused);
  }
  // The same file again: its project, no second one.
  ProjektInfo* first = OpenFileByType(renamed, 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(first, nullptr);
  const int waves = SysBase->sb_ProjektCount;
  EXPECT_EQ(OpenFileByType(renamed, 0, 1, nullptr, nullptr, 0), first);
  EXPECT_EQ(SysBase->sb_ProjektCount, waves);

  // A saved arrangement closes what is open and comes up in its place.
  ProjektInfo* arrangement = Arrangement("kinds-arr", 2, 44100, 30000);
  ASSERT_NE(arrangement, nullptr);
  ASSERT_EQ(projectfile::SaveVipProjekt(arrangement, false, 0), arrangement);
  const std::string saved = std::string(arrangement->pi_Folder) + arrangement->pi_Name + ".VIP";
  files_.push_back(saved);
  ASSERT_EQ(CloseProjekt(arrangement, 0), 1);
  ProjektInfo* back = OpenFileByType(saved, 1, 1, nullptr, nullptr, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pi_Kind, kProjektVirtual);
  EXPECT_EQ(back->pi_Length, 30000);
  EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
  EXPECT_EQ(FindProjekt(nullptr, 1, 0, renamed.c_str()), nullptr) << "the wave projects were closed";
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The load commands through the window: a cancelled dialog changes no
// project; an audio file imported while an arrangement is shown becomes an
// object there and goes to the recent files; a wave project chosen through
// 32898 lands in the arrangement too; "Load project" (through the main
// frame) puts the chosen arrangement in place of every open project, and
// leaves one empty arrangement when cancelled.
TEST_F(ProjectWindowTest, TheLoadCommandsBringTheChosenFileIn) {
  const std::string wav = SoxWave("loadcmd", 1, 16, 0.25);
  // A hard-disk wave project on disk, closed again.
  ProjektInfo* hd = OpenFileByType(SoxWave("loadcmd-hd", 1, 16, 0.25), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(hd, nullptr);
  const std::string projectFile = GetProjektFileName(hd);
  ASSERT_TRUE(std::filesystem::exists(projectFile)) << projectFile;
  ASSERT_EQ(CloseProjekt(hd, 0), 1);
  // A saved arrangement for "Load project".
  ProjektInfo* other = Arrangement("loadcmd-saved", 2, 44100, 30000);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(projectfile::SaveVipProjekt(other, false, 0), other);
  const std::string saved = std::string(other->pi_Folder) + other->pi_Name + ".VIP";
  files_.push_back(saved);
  ASSERT_EQ(CloseProjekt(other, 0), 1);

  ProjektInfo* vip = Arrangement("loadcmd-arr", 2, 44100, 1000);
  ASSERT_NE(vip, nullptr);
  ASSERT_NE(ShowProjectInWindow(vip), nullptr);
  std::vector<std::string> titles;
  std::string answer;  // empty: cancel
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileOpen) {
      titles.push_back(q.text);
      if (answer.empty()) return 0;
      q.paths = {answer};
      return 1;
    }
    shown_.push_back(q.text);
    return q.text.find("was changed") != std::string::npos ? 2 : 1;
  });
  struct Case {
    unsigned command;
    std::string chosen;
    int64_t cursor;
    std::vector<int64_t> starts;  // of track 0's objects afterwards
  };
  const Case cases[] = {
      {kCmdImportSample, "", 0, {}},
      {kCmdImportSample, wav, 0, {0}},
      {kCmdImportSampleToo, wav, 20000, {0, 20000}},
      {kCmdLoadHdWaveProject, "", 30000, {0, 20000}},
      {kCmdLoadHdWaveProject, projectFile, 40000, {0, 20000, 40000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.chosen);
    answer = c.chosen;
    const int waves = SysBase->sb_ProjektCount;
    titles.clear();
    vip->pi_RangeInfo = RangeInfo{c.cursor, c.cursor, 0, 0, 0, 0};
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_EQ(titles.size(), 1u) << "one file dialog";
    std::vector<int64_t> starts;
    for (PlayListEntry* o : edittest::TrackObjects(vip, 0)) starts.push_back(o->ple_StartZeit);
    EXPECT_EQ(starts, c.starts);
    if (c.chosen.empty()) {
      EXPECT_EQ(SysBase->sb_ProjektCount, waves);
    }
  }

  // "Load project" (the main frame's command; this frame is a plain one)
  // cancelled: one empty arrangement stands.
  answer.clear();
  titles.clear();
  EXPECT_NE(OpenProjektCommand(), nullptr);
  ui::testing::Pump();
  EXPECT_EQ(titles.size(), 1u);
  EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
  EXPECT_EQ(SysBase->sb_ProjektCount, 0);
  ProjektInfo* standIn = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts);
  ASSERT_NE(standIn, nullptr);
  EXPECT_TRUE(edittest::TrackObjects(standIn, 0).empty());
  // Chosen: the saved arrangement replaces it.
  answer = saved;
  EXPECT_NE(OpenProjektCommand(), nullptr);
  ui::testing::Pump();
  EXPECT_EQ(SysBase->sb_PLProjektCount, 1);
  ProjektInfo* back = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pi_Length, 30000);
  EXPECT_NE(std::string(back->pi_Name).find("loadcmd-saved"), std::string::npos);
}

// Opening another arrangement while a changed one is open asks to save it;
// Cancel leaves every window as it was: the arrangement, and the wave
// project its object plays in its own window beside it, which an open
// through the file dialog or by path must not close or hide.
TEST_F(ProjectWindowTest, CancelAtTheSaveQuestionOfAnOpenLeavesEveryWindow) {
  ProjektInfo* other = Arrangement("keep-other", 2, 44100, 30000);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(projectfile::SaveVipProjekt(other, false, 0), other);
  const std::string saved = std::string(other->pi_Folder) + other->pi_Name + ".VIP";
  files_.push_back(saved);
  ASSERT_EQ(CloseProjekt(other, 0), 1);

  ProjektInfo* wave = LoadWaveProject(nullptr, 0, SoxWave("keep-wave", 1, 16, 0.5).c_str(), 0, 0, 1, 0, 0);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ShowProjectInWindow(wave), nullptr);
  ProjektInfo* vip = Arrangement("keep-arr", 2, 44100, 100000);
  ASSERT_NE(vip, nullptr);
  SetActiveProject(wave);
  ASSERT_NE(InsertNewObject(vip, 0, 0, 0, 0, 0, "", 0, nullptr, kFadeDefaults, 0), nullptr);
  SetActiveProject(nullptr);
  ASSERT_NE(ShowProjectInWindow(vip), nullptr);
  // A second changed arrangement: after Cancel for one, the other is not
  // asked about (the opening has ended).
  ProjektInfo* second = Arrangement("keep-arr2", 1, 44100, 50000);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(ShowProjectInWindow(second), nullptr);
  ui::testing::Pump();

  int asked = 0;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    if (q.kind == ui::DialogQuestion::Kind::kFileOpen) {
      q.paths = {saved};
      return 1;
    }
    if (q.text.find("was changed") != std::string::npos) {
      ++asked;
      return 1;  // the second button: Cancel
    }
    shown_.push_back(q.text);
    return 1;
  });
  auto visible = [](ProjektInfo* p) {
    auto* frame = static_cast<CWnd*>(p->pi_Window);
    return frame != nullptr && frame->m_hWnd != nullptr && ::IsWindowVisible(frame->m_hWnd) && !::IsIconic(frame->m_hWnd);
  };
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"File > Open", [] { (void)OpenProjektCommand(); }},
      {"by path", [&] { (void)OpenFileByType(saved, 1, 1, nullptr, nullptr, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vip->pi_ChangeCount = 1;
    second->pi_ChangeCount = 1;
    asked = 0;
    c.open();
    ui::testing::Pump();
    EXPECT_EQ(asked, 1) << "one question; Cancel ends the opening";
    ASSERT_TRUE(IsValidVip(vip));
    ASSERT_TRUE(IsValidVip(second));
    ASSERT_TRUE(IsValidPhysicalPI(wave)) << "the arrangement's wave project stays open";
    EXPECT_EQ(SysBase->sb_PLProjektCount, 2) << "the other arrangement is not opened";
    EXPECT_TRUE(visible(vip));
    EXPECT_TRUE(visible(wave)) << "the wave project's window stays on screen";
    EXPECT_EQ(vip->pi_ChangeCount, 1) << "the changes stay unsaved";
  }
  vip->pi_ChangeCount = 0;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// An arrangement that moved with its folder finds its media there when the
// "Flags8" switch asks for it; without the switch, or told to take the
// audio file as given, the missing path stays missing.
TEST_F(ProjectWindowTest, MovedMediaIsFoundBesideTheArrangement) {
  ProjektInfo* vip = Arrangement("moved-arr", 2, 44100, 1000);
  ASSERT_NE(vip, nullptr);
  const std::string beside = std::string(vip->pi_Folder) + "moved-media.wav";
  std::filesystem::copy_file(SoxWave("moved", 1, 16, 0.2), beside, std::filesystem::copy_options::overwrite_existing);
  files_.push_back(beside);
  const std::string gone = "/nonexistent/old-place/moved-media.wav";
  const bool before = SettingsFlag(8, kFlags8ResolveMediaPaths);
  struct Case {
    bool flag;
    uint32_t loadFlags;
    bool found;
  };
  const Case cases[] = {
      {false, 0, false},
      {true, kLoadAudioItself, false},
      {true, kLoadNoPathResolving, false},
      {true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flag) + " " + std::to_string(c.loadFlags));
    SetSettingsFlagBits(8, kFlags8ResolveMediaPaths, c.flag);
    shown_.clear();
    ProjektInfo* loaded = LoadWaveProject(vip, 0, gone.c_str(), 1, 0, 1, c.loadFlags, 0);
    EXPECT_EQ(loaded != nullptr, c.found);
    EXPECT_EQ(edittest::TrackObjects(vip, 0).size(), c.found ? 1u : 0u);
  }
  SetSettingsFlagBits(8, kFlags8ResolveMediaPaths, before);
  // A name of its own is needed: a path ending in a separator finds nothing.
  std::string bare = "/nonexistent/";
  EXPECT_FALSE(ResolveMediaPath(vip, bare));
  std::string up = "/nonexistent/..";
  EXPECT_FALSE(ResolveMediaPath(vip, up));
  shown_.clear();
}

// Folding, minimising and maximising through the window's commands: what
// each leaves of the three lanes, with one track weighted twice the others,
// and the menu check of fold and minimise. None of them takes an undo step.
TEST_F(ProjectWindowTest, FoldMinimiseAndMaximiseShareThePaneByTheLaneStates) {
  // The menu's checks and enabling rules act with the rules on.
  struct RulesOn {
    uint32_t saved = GetSettingsFlags(1);
    RulesOn() { SetSettingsFlags(1, saved | kFlagsEnablingRules); }
    ~RulesOn() { SetSettingsFlags(1, saved); }
  } rulesOn;
  ProjektInfo* vip = Arrangement("folds", 2, 44100, 40000);
  // A third track from the second, which is folded then: the new one still
  // shows at the default height.
  SampleInfo* model = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  for (ViewMapping& v : model->si_Views) v.vm_LaneState = -2;
  ASSERT_NE(CreateTrackLike(vip, model), nullptr);
  for (ViewMapping& v : model->si_Views) v.vm_LaneState = 0;
  ProjektInfo* source = Wave("foldsrc", 20000);
  for (int t = 0; t < 3; ++t) ASSERT_NE(edittest::PlaceObject(vip, source, t, 2000 + 6000 * t, 0, 16000, false), nullptr);
  vip->pi_VisibleStartChannels[0] = 0;
  vip->pi_VisibleEndChannels[0] = 3;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  (void)Shot(view);
  SampleInfo* tracks[3];
  tracks[0] = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  tracks[1] = ListNextAs(tracks[0]);
  tracks[2] = ListNextAs(tracks[1]);
  ASSERT_NE(tracks[2], nullptr);
  EXPECT_EQ(tracks[2]->si_Views[0].vm_LaneState, 0);
  const RECT pane = view->Layout().panes[0];
  const int margin = GetViewSkinPart(kSkinPaneBottomMargin).width;
  const double room = pane.bottom - pane.top - margin;
  const int undoCount = vip->pi_UndoCount;
  auto send = [&](UINT id, bool shift = false) {
    if (shift) ui::testing::KeyDown(VK_SHIFT);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, id, 0);
    if (shift) ui::testing::KeyUp(VK_SHIFT);
    (void)Shot(view);
  };
  auto checked = [&](UINT id) {
    struct Check : CCmdUI {
      int on = 0;
      void Enable(BOOL) override {}
      void SetCheck(int c) override { on = c; }
      void SetRadio(BOOL) override {}
      void SetText(const char*) override {}
    } ui;
    const DocCommandRow* row = FindDocCommand(id);
    EXPECT_NE(row, nullptr);
    if (row != nullptr) (void)UpdateDocCommand(vip, *row, id, &ui);
    return ui.on;
  };
  // A lane's share: a part of the pane's room and a fixed number of pixels;
  // 0 and 0 for a folded lane.
  struct Share {
    double part;
    int pixels;
  };
  struct Step {
    const char* what;
    int current;
    UINT command;
    bool shift;
    int32_t states[3];  // pane 0's lane states afterwards
    Share shares[3];
    int foldCheck, minimiseCheck;  // of the current track afterwards
  };
  constexpr int kMin = 20;  // the minimised lane's share
  const Share third{1.0 / 3, 0}, half{0.5, 0}, folded{0, 0};
  const Step steps[] = {
      {"minimise the middle", 1, 33748, false, {0, -1, 0}, {{0.5, -kMin / 2}, {0, kMin}, {0.5, -kMin / 2}}, 0, 1},
      {"minimise it again restores", 1, 33748, false, {0, 0, 0}, {third, third, third}, 0, 0},
      {"maximise the first", 0, 33750, false, {0, -1, -1}, {{1, -2 * kMin}, {0, kMin}, {0, kMin}}, 0, 0},
      {"minimise none", 0, 33751, false, {0, 0, 0}, {third, third, third}, 0, 0},
      {"fold the middle", 1, 34405, false, {0, -2, 0}, {half, folded, half}, 1, 1},
      {"a folded track is not minimised", 1, 33748, false, {0, -2, 0}, {half, folded, half}, 1, 1},
      {"fold the first", 0, 34405, false, {-2, -2, 0}, {folded, folded, {1, 0}}, 1, 1},
      {"the last unfolded track stays", 2, 34405, false, {-2, -2, 0}, {folded, folded, {1, 0}}, 0, 0},
      {"shift unfolds every track", 2, 34405, true, {0, 0, 0}, {third, third, third}, 0, 0},
      {"fold the last", 2, 34405, false, {0, 0, -2}, {half, half, folded}, 1, 1},
      {"unfold all and show in the mixer", 0, 42325, false, {0, 0, 0}, {third, third, third}, 0, 0},
  };
  auto expectLanes = [&](const Share (&shares)[3]) {
    double y = pane.top;
    int lastShown = 0;
    for (int t = 0; t < 3; ++t) lastShown = shares[t].part != 0 || shares[t].pixels != 0 ? t : lastShown;
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE(testing::Message() << "track " << t);
      const ViewMapping& m = tracks[t]->si_Views[0];
      const double share = shares[t].part * room + shares[t].pixels;
      if (t <= lastShown) {
        EXPECT_EQ(m.vm_Y0, static_cast<int>(y));
      }
      if (t == lastShown) EXPECT_EQ(m.vm_Y0 + m.vm_Height, pane.bottom - margin) << "the last shown lane reaches the bottom";
      else if (share == 0) EXPECT_EQ(m.vm_Height, 0);
      else EXPECT_EQ(m.vm_Height, std::max(static_cast<int>(share) - 2, 1));
      y += share;
    }
  };
  tracks[1]->si_TrackFlags |= 0x100000;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    vip->pi_CurrentTrack = s.current;
    send(s.command, s.shift);
    for (int t = 0; t < 3; ++t) {
      // Every pane's lane of the track folds, minimises and comes back alike.
      for (int view = 0; view < 3; ++view) {
        EXPECT_EQ(tracks[t]->si_Views[view].vm_LaneState, s.states[t]) << "track " << t << ", pane " << view;
      }
    }
    expectLanes(s.shares);
    EXPECT_EQ(checked(34405), s.foldCheck);
    EXPECT_EQ(checked(33748), s.minimiseCheck);
  }
  EXPECT_EQ(tracks[1]->si_TrackFlags & 0x100000u, 0u) << "42325 shows every track in the mixer again";
  EXPECT_EQ(vip->pi_UndoCount, undoCount);

  // A weighted lane: twice the default takes half the pane; folded and
  // unfolded it comes back with its weight, and so does a weight of 120.
  for (const int32_t weight : {65536, 120}) {
    SCOPED_TRACE(weight);
    for (ViewMapping& v : tracks[0]->si_Views) v.vm_LaneState = weight;
    (void)RefreshProjectWindow(vip, 0);
    const double w = weight / ((weight + 2.0 * kLaneDefaultWeight) / 3.0);
    const double u = 1.0 / 3, rest = kLaneDefaultWeight / ((weight + 2.0 * kLaneDefaultWeight) / 3.0) * u;
    const Share weighted[3] = {{w * u, 0}, {rest, 0}, {rest, 0}};
    expectLanes(weighted);
    vip->pi_CurrentTrack = 0;
    send(34405);
    EXPECT_EQ(tracks[0]->si_Views[0].vm_LaneState, -weight);
    expectLanes({folded, half, half});
    send(34405);
    EXPECT_EQ(tracks[0]->si_Views[0].vm_LaneState, weight);
    expectLanes(weighted);
  }
  // Each pane keeps its own weight through a fold; the smallest weights
  // (up to 2) come back as the default.
  {
    struct Pane {
      int32_t weight, folded, unfolded;
    };
    const Pane panes[3] = {{300, -300, 300}, {3, -3, 3}, {2, -2, 0}};
    for (int view = 0; view < 3; ++view) tracks[0]->si_Views[view].vm_LaneState = panes[view].weight;
    vip->pi_CurrentTrack = 0;
    send(34405);
    for (int view = 0; view < 3; ++view) EXPECT_EQ(tracks[0]->si_Views[view].vm_LaneState, panes[view].folded) << view;
    send(34405);
    for (int view = 0; view < 3; ++view) EXPECT_EQ(tracks[0]->si_Views[view].vm_LaneState, panes[view].unfolded) << view;
  }
  // Minimised beside the weighted track: the minimised lane keeps its
  // pixels, the others share the rest by their weights.
  for (ViewMapping& v : tracks[0]->si_Views) v.vm_LaneState = 65536;
  vip->pi_CurrentTrack = 2;
  send(33748);
  const double left = room - kMin;
  const Share mixed[3] = {{2.0 / 3 * left / room, 0}, {1.0 / 3 * left / room, 0}, {0, kMin}};
  expectLanes(mixed);
  // Showing all tracks gives every lane but a folded one its default height.
  vip->pi_CurrentTrack = 1;
  send(34405);
  send(32797);
  for (int t = 0; t < 3; ++t) EXPECT_EQ(tracks[t]->si_Views[0].vm_LaneState, t == 1 ? -2 : 0) << t;
  expectLanes({half, folded, half});
  send(34405);
  for (ViewMapping& v : tracks[0]->si_Views) v.vm_LaneState = 65536;
  send(33748);
  (void)Shot(view);

  // On a wave project the fold and minimise commands are disabled and
  // change nothing.
  ProjektInfo* wave = Wave("foldwave", 20000);
  SampleInfo* waveTrack = ListFirstAs<SampleInfo>(&wave->pi_Samples);
  for (UINT id : {34405u, 33748u}) {
    const DocCommandRow* row = FindDocCommand(id);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(UpdateDocCommand(wave, *row, id, nullptr)) << id;
    EXPECT_EQ(RunDocCommand(wave, *row, id), 0) << id;
    EXPECT_EQ(waveTrack->si_Views[0].vm_LaneState, 0) << id;
  }
  if (const char* grab = std::getenv("RX_FOLD_GRAB_MS")) {
    // Kept on screen for a look under a virtual X server: no lane
    // minimised, the last track folded.
    for (SampleInfo* t : tracks) {
      for (ViewMapping& v : t->si_Views) v.vm_LaneState = 0;
    }
    vip->pi_CurrentTrack = 2;
    send(34405);
    ::MoveWindow(static_cast<CWnd*>(vip->pi_Window)->m_hWnd, 0, 0, 880, 520, TRUE);
    (void)Shot(view);
    for (int i = 0; i < std::atoi(grab) / 20; ++i) {
      ui::testing::Pump();
      usleep(20000);
    }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A layout names files that are gone beside one that is there: each gone
// one is said by name and opens no window; the one that is there opens.
TEST_F(ProjectWindowTest, ALayoutOpensWhatIsThereAndSaysWhatIsGone) {
  const std::string present = SoxWave("layout-present", 1, 16, 0.1);
  const std::string goneWave = projecttest::ProjectTest::Folder() + "gone.wav";
  const std::string goneArrangement = projecttest::ProjectTest::Folder() + "gone.VIP";
  const std::string goneProject = projecttest::ProjectTest::Folder() + "gone.HDP";
  const std::string path = projecttest::ProjectTest::Folder() + "gone.vel";
  {
    std::ofstream out(path, std::ios::binary);
    out << "MainWindow 0 0 0 0 0 900 0 600 0 1\r\n"
        << "\"" << goneWave << "\" 0 0 0 0 10 400 10 300 0 1\r\n"
        << "\"" << goneProject << "\" 0 0 0 0 10 400 10 300 0 1\r\n"
        // Minimised, so that the wave keeps its own window.
        << "\"" << present << "\" 0 0 0 0 20 420 20 320 0 2\r\n"
        << "\"" << goneArrangement << "\" 0 0 0 0 10 400 10 300 0 3\r\n"
        << "[End]\r\n";
  }
  shown_.clear();
  EXPECT_EQ(ReadLayoutFile(path, true, false), 5);
  ui::testing::Pump();
  int windows = 0;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      if (p->pi_Window == nullptr) continue;
      ++windows;
      // The wave's project keeps its header beside the file, under the file's name.
      const std::string shown = std::string(p->pi_Folder) + p->pi_Name;
      EXPECT_EQ(shown.substr(0, shown.rfind('.')), present.substr(0, present.rfind('.'))) << "a window for " << shown;
    }
  }
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(tmpl_->Documents().size(), 1u);
  for (const std::string& gone : {goneWave, goneProject, goneArrangement}) {
    EXPECT_TRUE(std::any_of(shown_.begin(), shown_.end(),
                            [&](const std::string& t) { return t.find(gone) != std::string::npos; }))
        << gone << " not told";
  }
  EXPECT_EQ(RuntimeFlags2.load() & kRuntime2LoadingLayout, 0u) << "the loading bit is left set";
}

// A wave laid out in a normal or maximised window comes back inside an
// arrangement of its own, a minimised one (or any in the wave project
// mode) in its wave window: one window on the screen for each line, and a
// layout saved from that has one line again and reads back the same.
TEST_F(ProjectWindowTest, ALaidOutWaveOpensInsideAnArrangementUnlessKeptAsAWave) {
  const std::string wav = SoxWave("laid-out", 1, 16, 0.1);
  struct Case {
    const char* what;
    int show;
    bool waveMode;
    bool inArrangement;
  };
  const Case cases[] = {
      {"normal window", SW_SHOWNORMAL, false, true},
      {"maximised window", SW_SHOWMAXIMIZED, false, true},
      {"minimised window", SW_SHOWMINIMIZED, false, false},
      {"normal window in the wave project mode", SW_SHOWNORMAL, true, false},
  };
  const std::string path = projecttest::ProjectTest::Folder() + "laid-out.vel";
  const uint32_t flags3 = GetSettingsFlags(3);
  // The projects whose windows the user sees.
  auto onScreen = [] {
    std::vector<ProjektInfo*> seen;
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        auto* frame = static_cast<CWnd*>(p->pi_Window);
        if (frame != nullptr && frame->m_hWnd != nullptr && ::IsWindowVisible(frame->m_hWnd)) seen.push_back(p);
      }
    }
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "\"" + wav + "\" 0 0 0 0 20 420 20 320 0 " + std::to_string(c.show) + "\r\n[End]\r\n";
    // The settings word as the run holds it (read from the ini at start).
    SetSettingsFlags(3, c.waveMode ? flags3 | periphery::kFlags3WaveProjectMode
                                   : flags3 & ~periphery::kFlags3WaveProjectMode);
    for (const char* round : {"written by hand", "saved from the window"}) {
      SCOPED_TRACE(round);
      {
        std::ofstream out(path, std::ios::binary);
        out << text;
      }
      shown_.clear();
      (void)ReadLayoutFile(path, true, false);
      ui::testing::Pump();
      const std::vector<ProjektInfo*> seen = onScreen();
      ASSERT_EQ(seen.size(), 1u);
      ProjektInfo* shown = seen[0];
      if (c.inArrangement) {
        ASSERT_EQ(shown->pi_Kind, kProjektVirtual);
        EXPECT_NE(shown->pi_Flags & kPiWaveView, 0u);
        const ProjektInfo* wave = periphery::GetLinkedWaveProjekt(shown);
        ASSERT_NE(wave, nullptr);
        // The wave's project keeps its header beside the file, under its name.
        const std::string name = std::string(wave->pi_Folder) + wave->pi_Name;
        EXPECT_EQ(name.substr(0, name.rfind('.')), wav.substr(0, wav.rfind('.')));
      } else {
        EXPECT_EQ(shown->pi_Kind, kProjektWave);
      }
      EXPECT_TRUE(shown_.empty()) << shown_.front();
      // What a save of this layout writes: the main window and one line.
      ASSERT_TRUE(BuildLayoutText(&text, false));
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
      CloseAllProjekte(0);
      ui::testing::Pump();
    }
  }
  SetSettingsFlags(3, flags3);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A skin picture of `parts` states side by side, each w x h in its colour.
HBITMAP SkinPicture(int w, int h, const std::vector<COLORREF>& parts) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w * static_cast<int>(parts.size()), h);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  for (size_t i = 0; i < parts.size(); ++i) {
    HBRUSH b = ::CreateSolidBrush(parts[i]);
    const RECT r{static_cast<int>(i) * w, 0, static_cast<int>(i + 1) * w, h};
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}

std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.push_back(::GetPixel(dc, x, y));
  }
  return out;
}

void Pattern(HDC dc, int w, int h) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ::SetPixel(dc, x, y, RGB(x * 1 % 256, y * 6, 90));
  }
}

class ObjectMarksTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    vip_ = Arrangement("marks", 3, 44100, 20000);
    track_ = ListFirstAs<SampleInfo>(&vip_->pi_Samples);
    source_ = Wave("marks-source", 4000);
  }
  void TearDown() override {
    SetViewSkinElementParts(kSkinObjectIcon, 0, nullptr, 0, 1);
    SetViewSkinElementParts(kSkinObjectIcon, 1, nullptr, 0, 1);
    SetViewSkinElementParts(kSkinHandleEffectIcon, 0, nullptr, 0, 1);
    SetSettingsFlags(1, DefaultSettingsFlags(1));
    SetViewChangeRunning(false);
    ProjectTest::TearDown();
  }
  // 10 frames a pixel over 200 x 40.
  ViewMapping Lane(int64_t first = 0, int height = 40) const {
    return ViewMapping{0, 0, 200, height, 32767.0f, -32768.0f, first, first + 2000};
  }
  PlayListEntry* Object(int64_t start, int64_t end, int32_t fadeIn, int32_t fadeOut, SampleInfo* track = nullptr) {
    PlayListEntry* o = projecttest::PlaceObject(track != nullptr ? track : track_, source_, start, end);
    o->ple_FadeIn = o->ple_FadeInLen = fadeIn;
    o->ple_FadeOut = o->ple_FadeOutLen = fadeOut;
    o->ple_Gain = 0xFFFF;
    return o;
  }
  ProjektInfo* vip_ = nullptr;
  SampleInfo* track_ = nullptr;
  ProjektInfo* source_ = nullptr;
};

TEST_F(ObjectMarksTest, TheHandlesStandWhereTheirEdgesAreAndAreKeptPerPane) {
  const RECT none{-1, -1, -1, -1};
  struct Case {
    const char* what;
    uint32_t trackFlags;
    int64_t first;        // the section's start
    int64_t nextStart;    // 0: no next object
    bool selected;
    RECT expect[kObjectHandleKinds];
  };
  // The object: 100 .. 1100 (x 10 .. 110), fade-in to 300 (x 30), fade-out
  // from 800 (x 80); handles 6 x 6; the lane's last row is 39.
  const Case cases[] = {
      {"fades and volume", kTrackFadeHandles | kTrackVolumeHandle, 0, 0, false,
       {{53, 1, 60, 7}, {31, 1, 37, 7}, {74, 1, 80, 7}, none, none, {31, 35, 37, 39}, {74, 35, 80, 39}, none, none}},
      {"trim handles at the volume's height", kTrackTrimHandles | kTrackVolumeHandle, 0, 0, false,
       {{53, 1, 60, 7}, none, none, {11, 21, 17, 27}, {104, 21, 110, 27}, none, none, none, none}},
      {"no handle group", 0, 0, 0, false, {none, none, none, none, none, none, none, none, none}},
      {"cut off by the next object: no fade-out handles", kTrackFadeHandles, 0, 700, false,
       {none, {31, 1, 37, 7}, none, none, none, {31, 35, 37, 39}, none, none, none}},
      {"a section starting in the fade-in", kTrackFadeHandles | kTrackVolumeHandle | kTrackTrimHandles, 500, 0, false,
       {{13, 1, 20, 7}, none, {24, 1, 30, 7}, none, {54, 21, 60, 27}, none, {24, 35, 30, 39}, none, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInfo* t = ListNextAs(track_);
    FreePlayList(&t->si_Objects, &t->si_ObjectCount, 0);
    t->si_Flags2 = c.trackFlags;
    PlayListEntry* o = Object(100, 1100, 200, 300, t);
    if (c.nextStart != 0) (void)Object(c.nextStart, c.nextStart + 500, 0, 0, t);
    if (c.selected) o->ple_Flags |= kObjectSelected;
    const ViewMapping m = Lane(c.first);
    const ObjectHandles h = ComputeObjectHandles(vip_, t, o, &m, 1);
    for (int k = 0; k < kObjectHandleKinds; ++k) {
      const RECT& r = h.At(k);
      EXPECT_EQ((std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}),
                (std::array<LONG, 4>{c.expect[k].left, c.expect[k].top, c.expect[k].right, c.expect[k].bottom}))
          << "kind " << k;
    }
    // Kept in the extension record for pane 1, nothing for the others.
    const ObjectHandles kept = GetStoredObjectHandles(o, 1);
    for (int k = 0; k < kObjectHandleKinds; ++k) EXPECT_TRUE(EqualRect(&kept.At(k), &h.At(k))) << k;
    EXPECT_FALSE(GetStoredObjectHandles(o, 0).any());
  }
}

// An object that shows no handles in a pane keeps none there from before:
// its track gone from the pane, a lane of no height, an object narrower
// than the handles need; one just wide enough keeps its own.
TEST_F(ObjectMarksTest, AnObjectWithoutHandlesInAPaneKeepsNoneFromBefore) {
  track_->si_Flags2 = kTrackFadeHandles | kTrackVolumeHandle;
  struct Case {
    const char* what;
    int64_t end;       // 10 frames a pixel from 100
    int height;
    bool trackInPane;
    bool kept;
  };
  const Case cases[] = {
      {"the track not in the pane", 1100, 40, false, false},
      {"a lane of no height", 1100, 0, true, false},
      {"one pixel short of the handles' width", 100 + 10 * (kMinHandleObjectWidth - 1), 40, true, false},
      {"just wide enough", 100 + 10 * kMinHandleObjectWidth, 40, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreePlayList(&track_->si_Objects, &track_->si_ObjectCount, 0);
    PlayListEntry* o = Object(100, 1100, 200, 300);
    vip_->pi_VisibleStartChannels[0] = 0;
    vip_->pi_VisibleEndChannels[0] = 3;
    const ViewMapping full = Lane();
    ASSERT_TRUE(ComputeObjectHandles(vip_, track_, o, &full, 0).any());
    ASSERT_TRUE(GetStoredObjectHandles(o, 0).any());
    o->ple_EndZeit = o->ple_EffEndZeit = c.end;
    if (!c.trackInPane) vip_->pi_VisibleStartChannels[0] = 1;
    ASSERT_EQ(IsTrackInPane(vip_, track_, 0), c.trackInPane);
    const ViewMapping m = Lane(0, c.height);
    EXPECT_EQ(ComputeObjectHandles(vip_, track_, o, &m, 0).any(), c.kept);
    EXPECT_EQ(GetStoredObjectHandles(o, 0).any(), c.kept);
  }
}

TEST_F(ObjectMarksTest, TheEffectIconStandsBetweenTheFadeInHandlesOfASelectedObject) {
  SetViewSkinElementParts(kSkinHandleEffectIcon, 0, SkinPicture(8, 10, {RGB(0, 200, 0)}), RGB(255, 0, 255), 1);
  track_->si_Flags2 = kTrackFadeHandles;
  // A fade-in of 600 frames passes rate / 100 (441): the icon shows.
  PlayListEntry* o = Object(100, 1900, 600, 300);
  const ViewMapping m = Lane();
  EXPECT_FALSE(ComputeObjectHandles(vip_, track_, o, &m, 0).Has(kHandleEffectIcon)) << "not selected";
  o->ple_Flags |= kObjectSelected;
  ObjectHandles h = ComputeObjectHandles(vip_, track_, o, &m, 0);
  const RECT& icon = h.At(kHandleEffectIcon);
  EXPECT_EQ(icon.left, h.At(kHandleFadeInBottom).left);
  EXPECT_EQ(icon.right - icon.left, 10) << "as wide as the element is high";
  EXPECT_EQ((icon.top + icon.bottom) / 2, (h.At(kHandleFadeIn).bottom + h.At(kHandleFadeInBottom).top) / 2);
  // A short fade-in shows none, unless the object before reaches into it.
  o->ple_FadeIn = o->ple_FadeInLen = 400;
  EXPECT_FALSE(ComputeObjectHandles(vip_, track_, o, &m, 0).Has(kHandleEffectIcon));
  PlayListEntry* before = Object(0, 150, 0, 0);
  (void)before;
  EXPECT_TRUE(ComputeObjectHandles(vip_, track_, o, &m, 0).Has(kHandleEffectIcon));
}

// The fade-in an effect icon needs is 10 ms less the allowance setting:
// at 44.1 kHz rate / 100 - rate * s / 1000 frames, which the fade-in must pass.
TEST_F(ObjectMarksTest, TheEffectIconsFadeInThresholdTakesTheAllowanceOff) {
  SetViewSkinElementParts(kSkinHandleEffectIcon, 0, SkinPicture(8, 10, {RGB(0, 200, 0)}), RGB(255, 0, 255), 1);
  track_->si_Flags2 = kTrackFadeHandles;
  PlayListEntry* o = Object(100, 1900, 600, 300);
  o->ple_Flags |= kObjectSelected;
  const ViewMapping m = Lane();
  struct Case {
    int32_t allowanceMs;
    int32_t fadeIn;
    bool icon;
  };
  const Case cases[] = {
      {0, 441, false},   // 441 frames do not pass 441
      {0, 442, true},
      {5, 221, false},   // 441 - 220 = 221
      {5, 222, true},
      {10, 1, true},     // nothing left to pass but 0
      {-10, 600, false}, // a negative allowance asks for more: 882
      {-10, 883, true},
  };
  const int32_t kept = EffectIconFadeAllowanceMs();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowanceMs << " ms, fade-in " << c.fadeIn);
    EffectIconFadeAllowanceMs() = c.allowanceMs;
    o->ple_FadeIn = o->ple_FadeInLen = c.fadeIn;
    EXPECT_EQ(ComputeObjectHandles(vip_, track_, o, &m, 0).Has(kHandleEffectIcon), c.icon);
  }
  EffectIconFadeAllowanceMs() = kept;
}

// The effect icon shows the skin's picture in its rectangle: each pixel of
// the picture that is not the key colour is inverted in with its colour,
// the key's pixels and everything outside the rectangle stay as the other
// marks left them; a second drawing gives the lane back.
TEST_F(ObjectMarksTest, TheEffectIconShowsTheSkinsPicture) {
  constexpr COLORREF kKey = RGB(255, 0, 255);
  constexpr int kSide = 10;
  auto picture = [](bool blank) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, kSide, kSide);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        ::SetPixel(dc, x, y, blank || (x + y) % 3 == 0 ? kKey : RGB(0, 20 * x + 10, 20 * y + 5));
      }
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bmp;
  };
  track_->si_Flags2 = kTrackFadeHandles | kTrackVolumeHandle;
  SetObjectSelectionStyle(0);
  PlayListEntry* o = Object(100, 1900, 600, 300);
  o->ple_Flags |= kObjectSelected;
  const ViewMapping m = Lane();
  const RECT all{0, 0, 200, 40};
  // The same marks with a picture that is all key: the rectangle is there,
  // nothing of it drawn.
  SetViewSkinElementParts(kSkinHandleEffectIcon, 0, picture(true), kKey, 1);
  Surface blank(200, 40);
  ::FillRect(blank.dc, &all, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  (void)DrawObjectSelection(vip_, track_, o, &m, blank.dc);
  const RECT icon = ComputeObjectHandles(vip_, track_, o, &m, 0).At(kHandleEffectIcon);
  ASSERT_TRUE(ObjectHandles::Exists(icon));
  ASSERT_EQ(icon.right - icon.left, kSide);
  ASSERT_EQ(icon.bottom - icon.top, kSide);

  SetViewSkinElementParts(kSkinHandleEffectIcon, 0, picture(false), kKey, 1);
  Surface surf(200, 40);
  ::FillRect(surf.dc, &all, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  (void)DrawObjectSelection(vip_, track_, o, &m, surf.dc);
  int wrong = 0, shown = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const int px = x - icon.left, py = y - icon.top;
      const bool inside = px >= 0 && px < kSide && py >= 0 && py < kSide && (px + py) % 3 != 0;
      const COLORREF want =
          inside ? ::GetPixel(blank.dc, x, y) ^ RGB(0, 20 * px + 10, 20 * py + 5) : ::GetPixel(blank.dc, x, y);
      wrong += ::GetPixel(surf.dc, x, y) != want ? 1 : 0;
      shown += inside ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(shown, 60);
  (void)DrawObjectSelection(vip_, track_, o, &m, surf.dc);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(::GetPixel(surf.dc, x, y), RGB(255, 255, 255)) << x << "," << y;
  }
  SetObjectSelectionStyle(1);
}

// The frame's handle glyph, a 6 x 6 knob with its corners cut, stands on
// the fade and volume handles and above the trim handles at the object's
// outer edges, cut at the lane's last row; a second drawing takes every
// glyph away again.
TEST_F(ObjectMarksTest, TheHandleGlyphStandsOnEachHandleAndAboveTheTrims) {
  track_->si_Flags2 = kTrackTrimHandles | kTrackFadeHandles | kTrackVolumeHandle;
  SetObjectSelectionStyle(0);
  PlayListEntry* o = Object(100, 1100, 200, 300);
  o->ple_Flags |= kObjectSelected;
  const ViewMapping m = Lane();
  static const char* const kKnob[6] = {".####.", "######", "######", "######", "######", ".####."};
  struct Glyph {
    const char* handle;
    int x, y;  // the knob's top left
  };
  // The handles: trims 11..17 and 104..110 from row 21, fades in at 31 and
  // out at 74 from rows 1 and 35, volume at 53 from row 1.
  const Glyph glyphs[] = {{"trim start", 11, 15}, {"trim end", 104, 15}, {"fade in", 31, 1},     {"fade out", 74, 1},
                          {"fade in bottom", 31, 35}, {"fade out bottom", 74, 35}, {"volume", 53, 1}};
  std::vector<std::pair<int, int>> expect;
  for (const Glyph& g : glyphs) {
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) {
        if (kKnob[r][c] == '#' && g.y + r < 40) expect.emplace_back(g.x + c, g.y + r);
      }
    }
  }
  std::sort(expect.begin(), expect.end());
  Surface surf(200, 40);
  const RECT all{0, 0, 200, 40};
  ::FillRect(surf.dc, &all, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  (void)DrawObjectSelection(vip_, track_, o, &m, surf.dc);
  std::vector<std::pair<int, int>> black;
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 40; ++y) {
      if (::GetPixel(surf.dc, x, y) == 0) black.emplace_back(x, y);
    }
  }
  EXPECT_EQ(black, expect);
  (void)DrawObjectSelection(vip_, track_, o, &m, surf.dc);
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 40; ++y) ASSERT_EQ(::GetPixel(surf.dc, x, y), RGB(255, 255, 255)) << x << "," << y;
  }
  SetObjectSelectionStyle(1);
}

// The time-stretch mouse mode marks the volume handle's column over the
// whole lane, inverted, so that a second drawing takes it away again; an
// object whose tempo and pitch are automated, and the other modes, show
// none.
TEST_F(ObjectMarksTest, TheStretchModeMarksTheVolumeHandlesColumn) {
  track_->si_Flags2 = kTrackFadeHandles | kTrackVolumeHandle;
  SetObjectSelectionStyle(0);
  struct Case {
    const char* what;
    int mode;
    uint32_t tempoPitchFlags;
    bool line;
  };
  const Case cases[] = {
      {"stretch mode", kModeStretch, 0, true},
      {"stretch mode, automated tempo", kModeStretch, 0x4, false},
      {"object mode", kModeObject, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreePlayList(&track_->si_Objects, &track_->si_ObjectCount, 0);
    PlayListEntry* o = Object(100, 1100, 200, 300);
    o->ple_Flags |= kObjectSelected;
    o->ple_TempoPitchFlags = c.tempoPitchFlags;
    Settings().MouseMode = c.mode;
    const ViewMapping m = Lane();
    const RECT volume = ComputeObjectHandles(vip_, track_, o, &m, 0).At(kHandleVolume);
    ASSERT_EQ(volume.left, 53);
    const int x = (volume.left + volume.right) / 2;
    Surface surf(200, 40);
    const RECT all{0, 0, 200, 40};
    ::FillRect(surf.dc, &all, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    (void)DrawObjectSelection(vip_, track_, o, &m, surf.dc);
    std::vector<int> black;
    for (int y = 0; y < 40; ++y) {
      if (::GetPixel(surf.dc, x, y) == 0) black.push_back(y);
    }
    // Inside the handle the line inverts the handle back.
    std::vector<int> expect;
    for (int y = 0; y < 40 && c.line; ++y) {
      if (y < volume.top || y >= volume.bottom) expect.push_back(y);
    }
    if (!c.line) expect.assign({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(black, expect);
    EXPECT_EQ(::GetPixel(surf.dc, x + 5, 20), RGB(255, 255, 255)) << "one column only";
    (void)DrawObjectSelection(vip_, track_, o, &m, surf.dc);
    for (int y = 0; y < 40; ++y) ASSERT_EQ(::GetPixel(surf.dc, x, y), RGB(255, 255, 255)) << y;
  }
  Settings().MouseMode = kModeRange;
  SetObjectSelectionStyle(1);
}

TEST_F(ObjectMarksTest, EveryObjectGetsItsHandlesInEveryPaneItIsSeenIn) {
  vip_->pi_Displays = 2;
  for (int pane = 0; pane < 2; ++pane) {
    vip_->pi_VisibleStartChannels[pane] = 0;
    vip_->pi_VisibleEndChannels[pane] = 3;
  }
  // Pane 1 shows the second and third tracks only.
  vip_->pi_VisibleStartChannels[1] = 1;
  SampleInfo* second = ListNextAs(track_);
  for (SampleInfo* t : {track_, second}) {
    t->si_Flags2 = kTrackFadeHandles;
    t->si_Views[0] = Lane(0);
    t->si_Views[1] = Lane(0);
    t->si_Views[1].vm_Y0 = 100;
  }
  PlayListEntry* a = Object(100, 1100, 200, 300, track_);
  PlayListEntry* b = Object(100, 1100, 200, 300, second);
  PlayListEntry* far = Object(5000, 6000, 200, 300, second);  // past both sections
  ComputeAllObjectHandles(vip_);
  EXPECT_TRUE(GetStoredObjectHandles(a, 0).Has(kHandleFadeIn));
  EXPECT_FALSE(GetStoredObjectHandles(a, 1).any()) << "the first track is not in pane 1";
  EXPECT_TRUE(GetStoredObjectHandles(b, 0).Has(kHandleFadeIn));
  EXPECT_EQ(GetStoredObjectHandles(b, 1).At(kHandleFadeIn).top, 101) << "pane 1's own lane";
  EXPECT_FALSE(GetStoredObjectHandles(far, 0).any());
  EXPECT_FALSE(GetStoredObjectHandles(far, 1).any());
}

TEST_F(ObjectMarksTest, FadeMarkersShowWhereTheFadesStrayALittleAndGoWhenDrawnAgain) {
  Surface surf(200, 40);
  struct Case {
    const char* what;
    int32_t fadeInLen, fadeOutLen;  // nominal 200 and 300, anchors at their outer ends
    uint32_t trackFlags, state, settings;
    bool viewMoving;
    int dottedAt, dashedAt, barAt;  // -1 none
  };
  const Case cases[] = {
      {"both fades as set: nothing", 200, 300, 0, 0, 0, false, -1, -1, -1},
      {"shortened by 10: dotted at the fade-in anchor", 190, 300, 0, 0, 0, false, 30, -1, -1},
      {"shortened by 10: dashed at the fade-out anchor", 200, 290, 0, 0, 0, false, -1, 80, -1},
      {"20 frames or more: nothing", 180, 280, 0, 0, 0, false, -1, -1, -1},
      {"quiet while the view moves", 190, 290, 0, 0, 0x1, true, -1, -1, -1},
      {"not quiet with Flags 0x2", 190, 290, 0, 0, 0x3, true, 30, 80, -1},
      {"a lengthened start on a trim track", 200, 300, kTrackTrimHandles, kObjStateFadeInLengthened, 0, false, -1, -1,
       30},
      {"a lengthened end on a trim track", 200, 300, kTrackTrimHandles, kObjStateFadeOutLengthened, 0, false, -1, -1,
       80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    track_->si_Flags2 = c.trackFlags;
    FreePlayList(&track_->si_Objects, &track_->si_ObjectCount, 0);
    PlayListEntry* o = Object(100, 1100, 200, 300);
    o->ple_FadeInOffset = o->ple_FadeOutOffset = 1.0;
    (void)UpdateObjectDerivedPositions(o, 0x30, 0x20000);
    o->ple_FadeInLen = c.fadeInLen;
    o->ple_FadeOutLen = c.fadeOutLen;
    o->ple_State = c.state;
    SetSettingsFlags(1, c.settings);
    SetViewChangeRunning(c.viewMoving);
    Pattern(surf.dc, 200, 40);
    const std::vector<COLORREF> before = Pixels(surf.dc, 200, 40);
    const ViewMapping m = Lane();
    DrawFadeMarkers(vip_, track_, o, &m, surf.dc);
    const std::vector<COLORREF> after = Pixels(surf.dc, 200, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 200; ++x) {
        const bool dotted = x == c.dottedAt && y % 2 == 0;
        const bool dashed = x == c.dashedAt && y % 8 < 4;
        const bool bar = c.barAt >= 0 && (x == c.barAt || x == c.barAt + 1);
        const COLORREF want = dotted || dashed || bar ? before[y * 200 + x] ^ 0xFFFFFF : before[y * 200 + x];
        ASSERT_EQ(after[y * 200 + x], want) << x << "," << y;
      }
    }
    DrawFadeMarkers(vip_, track_, o, &m, surf.dc);
    EXPECT_EQ(Pixels(surf.dc, 200, 40), before) << "drawn twice, gone";
  }
}

TEST_F(ObjectMarksTest, TheObjectIconTakesItsSizeByTheRoomAndAnswersPressesInside) {
  const COLORREF key = RGB(255, 0, 255);
  const std::vector<COLORREF> normal{RGB(10, 20, 30), RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200)};
  const std::vector<COLORREF> small{RGB(60, 60, 60), RGB(250, 250, 0), RGB(0, 250, 250), RGB(250, 0, 250 - 1)};
  struct Case {
    const char* what;
    int64_t end, nextStart;
    int laneHeight;
    bool found, small;
    RECT rect;
  };
  // The object starts at 1000 (x 100) in a section from 0 at 10 frames a pixel.
  const Case cases[] = {
      {"40 px wide: the normal size, centred on the lane's bottom", 1400, 0, 40, true, false, {112, 30, 128, 40}},
      {"12 px: the small size", 1120, 0, 40, true, true, {102, 35, 110, 40}},
      {"8 px: none", 1080, 0, 40, false, false, {-1, -1, -1, -1}},
      {"a low lane: the small size", 1400, 0, 15, true, true, {116, 10, 124, 15}},
      {"the next object cuts the room", 1400, 1200, 40, true, false, {102, 30, 118, 40}},
  };
  for (bool withSkin : {false, true}) {
    if (withSkin) {
      SetViewSkinElementParts(kSkinObjectIcon, 0, SkinPicture(16, 10, normal), key, 4);
      SetViewSkinElementParts(kSkinObjectIcon, 1, SkinPicture(8, 5, small), key, 4);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withSkin ? "" : " (no element)"));
      FreePlayList(&track_->si_Objects, &track_->si_ObjectCount, 0);
      PlayListEntry* o = Object(1000, c.end, 0, 0);
      if (c.nextStart != 0) (void)Object(c.nextStart, c.nextStart + 100, 0, 0);
      const ViewMapping m{0, 0, 400, c.laneHeight, 32767.0f, -32768.0f, 0, 4000};
      RECT r;
      bool isSmall = true;
      const bool found = GetObjectIconRect(vip_, track_, &m, o, &r, &isSmall);
      if (!withSkin) {
        EXPECT_FALSE(found);
        EXPECT_FALSE(HitObjectIcon(vip_, track_, o, &m, 120, c.laneHeight - 2));
        Surface surf(400, 40);
        Pattern(surf.dc, 400, 40);
        const std::vector<COLORREF> before = Pixels(surf.dc, 400, 40);
        EXPECT_FALSE(DrawObjectIcon(vip_, track_, o, &m, surf.dc, 1));
        EXPECT_EQ(Pixels(surf.dc, 400, 40), before) << "nothing drawn";
        continue;
      }
      ASSERT_EQ(found, c.found);
      if (!found) continue;
      EXPECT_EQ(isSmall, c.small);
      EXPECT_TRUE(EqualRect(&r, &c.rect)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
      // Presses: the corners inside, one past the right or above the top not.
      EXPECT_TRUE(HitObjectIcon(vip_, track_, o, &m, r.left, r.top));
      EXPECT_TRUE(HitObjectIcon(vip_, track_, o, &m, r.right - 1, r.bottom - 1));
      EXPECT_FALSE(HitObjectIcon(vip_, track_, o, &m, r.right, r.bottom - 1));
      EXPECT_FALSE(HitObjectIcon(vip_, track_, o, &m, r.left, r.top - 1));
      // The state picks the picture's part: 1 highlighted; 2 only when the
      // rack shows the object, which it does not here.
      const std::vector<COLORREF>& parts = c.small ? small : normal;
      for (const auto& [state, part] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}}) {
        Surface surf(400, 40);
        Pattern(surf.dc, 400, 40);
        EXPECT_TRUE(DrawObjectIcon(vip_, track_, o, &m, surf.dc, state));
        EXPECT_EQ(::GetPixel(surf.dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2), parts[static_cast<size_t>(part)])
            << "state " << state;
        EXPECT_EQ(::GetPixel(surf.dc, r.left - 1, r.top), RGB((r.left - 1) % 256, r.top * 6, 90)) << "outside untouched";
      }
    }
  }
}

TEST_F(ObjectMarksTest, AHeldControlWritesItsValueAndKeepsTheCurveAfterIt) {
  using Points = std::vector<std::pair<int64_t, int>>;
  // The option table as a program without an ini reads it.
  ReadOptionTable(rx::ScratchFolder() + "/rx-no-such-ini-" + std::to_string(::getpid()) + ".ini");
  const int keptRelease = Settings().VisualizerTimeOutMuteSendingMillis;
  const int keptOption = GetOptionValue(kOptionHeldSpanAutomation);
  track_->si_MixFlags |= kTrackEnvelopeBits[kEnvVolume];
  auto points = [&] {
    Points out;
    for (auto* p = ListFirstAs<RubberListEntry>(&GetTrackEnvelope(track_, kEnvVolume)->points); p; p = ListNextAs(p)) {
      out.emplace_back(p->position, static_cast<int>(p->value));
    }
    return out;
  };
  struct Case {
    const char* what;
    bool heldSpan;
    int releaseMs;
    int64_t last, position;
    int n;
    double speed;
    int result;
    Points after;
  };
  // W = 4410 (100 ms); the pass [5000, 100000] (a held-span case its own);
  // the curve 1000 from 0 to 200000; the value written 5000.
  const Points flat{{0, 1000}, {200000, 1000}};
  const Case cases[] = {
      {"a step: the value, the old curve back after the release", false, 1000, 10000, 14410, 0, 1.0, 1,
       {{0, 1000}, {14410, 5000}, {58510, 1000}, {200000, 1000}}},
      {"a move under the least step writes nothing", false, 1000, 10000, 11000, 0, 1.0, 0, flat},
      {"a jump of two intervals writes nothing", false, 1000, 10000, 18820, 0, 1.0, 0, flat},
      {"an envelope above 3", false, 1000, 10000, 14410, 4, 1.0, 0, flat},
      {"held from before the span: held to its end and a step", true, 100, 0, 4410, 0, 1.0, 1,
       {{0, 1000}, {4410, 5000}, {30000, 5000}, {34410, 1000}, {200000, 1000}}},
      {"held past the span: to the pass's end", true, 100, 35590, 40000, 0, 1.0, 1,
       {{0, 1000}, {40000, 5000}, {100000, 1000}, {200000, 1000}}},
      {"back to the pass's start: its head written again", false, 1000, 50000, 10000, 0, 1.0, 2,
       {{0, 1000}, {5000, 5000}, {10000, 5000}, {200000, 1000}}},
      {"back at half speed writes nothing", false, 1000, 50000, 10000, 0, 0.5, 0, flat},
      {"back from outside the pass writes nothing", false, 1000, 200000, 10000, 0, 1.0, 0, flat},
      // Each limit and one beyond it: the least step (half an interval),
      // two intervals, the last envelope, the play speed, the pass's ends.
      {"exactly the least step writes nothing", false, 1000, 10000, 12205, 0, 1.0, 0, flat},
      {"one more than the least step", false, 1000, 10000, 12206, 0, 1.0, 1,
       {{0, 1000}, {12206, 5000}, {56306, 1000}, {200000, 1000}}},
      {"one short of two intervals", false, 1000, 10000, 18819, 0, 1.0, 1,
       {{0, 1000}, {18819, 5000}, {62919, 1000}, {200000, 1000}}},
      {"envelope 3, not the volume", false, 1000, 10000, 14410, 3, 1.0, 1, flat},
      {"no envelope -1", false, 1000, 10000, 14410, -1, 1.0, 0, flat},
      {"back a little above half speed", false, 1000, 50000, 10000, 0, 0.51, 2,
       {{0, 1000}, {5000, 5000}, {10000, 5000}, {200000, 1000}}},
      {"back from an interval past the pass's end", false, 1000, 104410, 10000, 0, 1.0, 2,
       {{0, 1000}, {5000, 5000}, {10000, 5000}, {200000, 1000}}},
      {"back from one more past it", false, 1000, 104411, 10000, 0, 1.0, 0, flat},
      {"back to before the pass", false, 1000, 50000, 4999, 0, 1.0, 0, flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RubberBand* e = GetTrackEnvelope(track_, kEnvVolume);
    while (RubberListEntry* p = ListFirstAs<RubberListEntry>(&e->points)) RemoveEnvelopePoint(e, p);
    for (const auto& [at, value] : flat) ASSERT_NE(AddTrackEnvelopePoint(track_, at, value, 0, kEnvVolume, true), nullptr);
    (void)SetOptionValue(kOptionHeldSpanAutomation, c.heldSpan ? 1 : 0);
    Settings().VisualizerTimeOutMuteSendingMillis = c.releaseMs;
    ControlWriteState state;
    state.interval = 4410;
    state.heldStart = 5000;
    state.heldEnd = 30000;
    state.passStart = c.heldSpan ? 0 : 5000;
    state.passEnd = 100000;
    state.playSpeed = c.speed;
    EXPECT_EQ(WriteEnvelopeFromControl(&state, vip_, track_, 5000, c.last, c.position, c.n), c.result);
    EXPECT_EQ(points(), c.after);
  }
  EXPECT_EQ(WriteEnvelopeFromControl(nullptr, vip_, track_, 5000, 10000, 14410, 0), 0);
  (void)SetOptionValue(kOptionHeldSpanAutomation, keptOption);
  Settings().VisualizerTimeOutMuteSendingMillis = keptRelease;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Selecting an object through the edit the commands use: the program's
// hook keeps its handles for the mouse in the window's lane and the window
// shows the marks.
TEST_F(ProjectWindowTest, SelectingAnObjectKeepsItsHandlesWhereTheWindowShowsThem) {
  const ArrangementEditHooks hooks = GetArrangementEditHooks();
  InstallArrangementViewHooks();
  struct Restore {
    ArrangementEditHooks saved;
    ~Restore() { GetArrangementEditHooks() = saved; }
  } restore{hooks};
  ProjektInfo* vip = Arrangement("select-marks", 2, 44100, 20000);
  ProjektInfo* source = Wave("select-source", 20000);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 = kTrackFadeHandles | kTrackVolumeHandle;
  PlayListEntry* o = projecttest::PlaceObject(track, source, 2000, 14000);
  o->ple_FadeIn = o->ple_FadeInLen = 2000;
  o->ple_FadeOut = o->ple_FadeOutLen = 3000;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const QImage before = Shot(view);
  // The lane drawing keeps them already; forgotten, the selection's hook
  // keeps them again.
  ASSERT_TRUE(GetStoredObjectHandles(o, 0).any());
  for (auto& r : o->ple_Ext->oe_Handles) r[0] = r[1] = r[2] = r[3] = -1;
  SelectObject(vip, o, 1, 0);
  ui::testing::Pump();
  const ObjectHandles kept = GetStoredObjectHandles(o, 0);
  ViewMapping lane = track->si_Views[0];
  const ObjectHandles now = ComputeObjectHandles(vip, track, o, &lane, -1);
  for (int k : {kHandleVolume, kHandleFadeIn, kHandleFadeOut, kHandleFadeInBottom, kHandleFadeOutBottom}) {
    EXPECT_TRUE(kept.Has(k)) << k;
    EXPECT_TRUE(EqualRect(&kept.At(k), &now.At(k))) << k;
  }
  const QImage after = Shot(view);
  const RECT fadeIn = kept.At(kHandleFadeIn);
  // The handle's pixels are inverted from the unselected picture.
  const int x = (fadeIn.left + fadeIn.right) / 2, y = (fadeIn.top + fadeIn.bottom) / 2;
  EXPECT_EQ(ui::testing::PixelAt(after, x, y), ui::testing::PixelAt(before, x, y) ^ 0xFFFFFF);
}


// A three-track arrangement in its window: in the time-stretch mouse mode
// the selected object shows a line down its volume handle's column over
// the lane (over the handle's glyph too, which it inverts back), and
// nothing else of the window changes; the unselected objects show none.
TEST_F(ProjectWindowTest, TheStretchModeShowsTheSelectedObjectsSpeedColumnInTheWindow) {
  ProjektInfo* vip = Arrangement("stretch-column", 3, 44100, 40000);
  ProjektInfo* source = Wave("stretch-column-source", 40000);
  std::vector<PlayListEntry*> objects;
  int i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    t->si_Flags2 = kTrackFadeHandles | kTrackVolumeHandle;
    PlayListEntry* o = projecttest::PlaceObject(t, source, 4000 + i * 6000, 24000 + i * 6000);
    o->ple_FadeIn = o->ple_FadeInLen = 2000;
    o->ple_FadeOut = o->ple_FadeOutLen = 3000;
    o->ple_Gain = 0xFFFF;
    objects.push_back(o);
  }
  objects[0]->ple_Flags |= kObjectSelected;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  Settings().MouseMode = kModeObject;
  const QImage plain = Shot(view);
  Settings().MouseMode = kModeStretch;
  const QImage stretch = Shot(view);
  Settings().MouseMode = kModeRange;
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  const RECT volume = GetStoredObjectHandles(objects[0], 0).At(kHandleVolume);
  ASSERT_TRUE(ObjectHandles::Exists(volume));
  const int column = (volume.left + volume.right) / 2;
  const ViewMapping& lane = track->si_Views[0];
  ASSERT_EQ(plain.size(), stretch.size());
  int changed = 0, first = -1, last = -1;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const uint32_t a = ui::testing::PixelAt(plain, x, y), b = ui::testing::PixelAt(stretch, x, y);
      if (a == b) continue;
      ++changed;
      if (first < 0) first = y;
      last = y;
      ASSERT_EQ(x, column) << "at " << x << "," << y;
      ASSERT_GE(y, lane.vm_Y0);
      ASSERT_LE(y, lane.vm_Y0 + lane.vm_Height);
      EXPECT_EQ(b, a ^ 0xFFFFFFu) << y;
    }
  }
  EXPECT_EQ(first, lane.vm_Y0);
  EXPECT_GE(last, lane.vm_Y0 + lane.vm_Height - 2);
  EXPECT_EQ(changed, last - first + 1);
}

// Ctrl+Del: every marker goes after the question, in one undo step that
// brings each back where it stood; Cancel leaves them; the ticked box
// ends the question, also when Cancel closed it.
TEST_F(ProjectWindowTest, DeletingAllMarkersAsksFirstAndUndoBringsEveryMarkerBack) {
  ProjektInfo* vip = Arrangement("all-markers", 1, 44100, 20000);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const uint32_t flags3 = GetSettingsFlags(3);
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, false);
  const auto send = [&] { ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdDeleteAllMarkers, 0); };
  const auto positions = [vip] {
    std::vector<std::pair<int64_t, std::string>> all;
    for (int list = 0; list < 2; ++list) {
      for (const MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&vip->pi_Markers[list]); m; m = ListNextAs(m))
        all.emplace_back(m->ml_Position, m->ml_Name);
    }
    return all;
  };
  EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, kCmdDeleteAllMarkers)) << "no markers yet";
  ProjektInfo* source = Wave("all-markers-source", 8000);
  ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&vip->pi_Samples), source, 0, 8000), nullptr);
  // At the start, on the object, behind the last object, at the very end.
  for (int64_t at : {int64_t{0}, int64_t{7000}, int64_t{13000}, vip->pi_Length}) {
    ASSERT_NE(SetMarker(vip, -1, false, false, at, false), nullptr);
  }
  (void)CreateUndoProjekt(vip, 513, 0, 0, 0);
  const auto before = positions();
  ASSERT_EQ(before.size(), 4u);
  EXPECT_TRUE(ui::win::IsCommandEnabled(frame_, kCmdDeleteAllMarkers));

  struct Answer {
    int button;
    bool ticked;
  };
  std::optional<Answer> answer;
  std::vector<ui::DialogQuestion> asked;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    asked.push_back(q);
    if (answer) q.showAgainChecked = answer->ticked;
    return answer ? std::optional<int>(answer->button) : std::nullopt;
  });

  // Cancel: nothing changes, no step.
  answer = Answer{1, false};
  const int undo = vip->pi_UndoCount;
  send();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Would you delete all markers ?");
  EXPECT_EQ(asked[0].captions, (std::vector<std::string>{"Erase", "Cancel"}));
  EXPECT_TRUE(asked[0].showAgainBox);
  EXPECT_EQ(positions(), before);
  EXPECT_EQ(vip->pi_UndoCount, undo);
  EXPECT_FALSE(SettingsFlag(3, kFlags3NoDeleteAllQuestion));

  // Erase: all four go, one step; undo brings back each, redo takes them.
  // The ruler and every lane lose their marks: the whole window is drawn
  // again later.
  answer = Answer{0, false};
  std::vector<int> refreshed;
  GetShellHooks().refreshWindow = [&](ProjektInfo* p, int f) {
    if (p == vip) refreshed.push_back(f);
  };
  send();
  GetShellHooks().refreshWindow = nullptr;
  EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), 1), refreshed.end());
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(positions().empty());
  EXPECT_EQ(vip->pi_UndoCount, undo + 1);
  EXPECT_FALSE(ui::win::IsCommandEnabled(frame_, kCmdDeleteAllMarkers));
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);
  EXPECT_EQ(positions(), before);
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32969, 0);
  EXPECT_TRUE(positions().empty());
  ::SendMessage(frame_->m_hWnd, WM_COMMAND, 32968, 0);
  ASSERT_EQ(positions(), before);

  // The box ticked under Cancel: nothing goes, and the question ends.
  answer = Answer{1, true};
  send();
  EXPECT_EQ(positions(), before);
  EXPECT_TRUE(SettingsFlag(3, kFlags3NoDeleteAllQuestion));
  const size_t questions = asked.size();
  answer.reset();  // a question asked now would cancel
  send();
  EXPECT_EQ(asked.size(), questions);
  EXPECT_TRUE(positions().empty());
  SetSettingsFlags(3, flags3);
}

// The marker bar's menu reaches the same command: chosen there, it erases
// every marker of the window's project.
TEST_F(ProjectWindowTest, TheMarkerMenuDeletesAllMarkers) {
  ProjektInfo* vip = Arrangement("menu-markers", 1, 44100, 20000);
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  for (int64_t at : {1000, 5000, 9000}) ASSERT_NE(SetMarker(vip, -1, false, false, at, false), nullptr);
  const uint32_t flags3 = GetSettingsFlags(3);
  SetSettingsFlagBits(3, kFlags3NoDeleteAllQuestion, false);
  HMENU menu = MakeLocatorPopup(vip);
  ASSERT_NE(menu, nullptr);
  // Its place among the items the arrow keys step over.
  int downs = 0;
  bool found = false;
  for (int i = 0; i < ::GetMenuItemCount(menu) && !found; ++i) {
    const UINT id = ::GetMenuItemID(menu, i);
    if (id == 0) continue;  // a separator
    ++downs;
    found = id == kCmdDeleteAllMarkers;
  }
  ::DestroyMenu(menu);
  ASSERT_TRUE(found);
  int questions = 0;
  ui::SetDialogAnswerer([&](const ui::DialogQuestion& q) -> std::optional<int> {
    questions += q.kind == ui::DialogQuestion::Kind::kRequester ? 1 : 0;
    return 0;
  });
  {
    ui::testing::ModalGuard guard([&](HWND) {
      for (int k = 0; k < downs; ++k) ui::testing::Key(VK_DOWN);
      ui::testing::Key(VK_RETURN);
    });
    EXPECT_TRUE(ShowLocatorPopup(vip, POINT{20, 20}, 0));
    ui::testing::Pump();
  }
  ui::testing::Pump();
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(vip->pi_MarkerCount[0] + vip->pi_MarkerCount[1], 0);
  SetSettingsFlags(3, flags3);
}

// The selection style commands change how a selected object is marked in
// every arrangement window: a strip along the lane's bottom (style 1), one
// along its top (2), none (0).
TEST_F(ProjectWindowTest, TheSelectionStyleCommandsRemarkTheSelectedObject) {
  // Two tracks: the first lane's bottom is clear of the pane's time fields.
  ProjektInfo* vip = Arrangement("style", 2, 44100, 20000);
  ProjektInfo* source = Wave("style-source", 20000);
  SampleInfo* track = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  track->si_Flags2 = 0;  // no handles over the strips
  PlayListEntry* o = projecttest::PlaceObject(track, source, 2000, 14000);
  o->ple_Flags |= kObjectSelected;
  CVel4View* view = ShowProjectInWindow(vip);
  ASSERT_NE(view, nullptr);
  const int start = GetObjectSelectionStyle();
  const auto choose = [&](unsigned id) {
    ::UpdateWindow(view->m_hWnd);
    ::SendMessage(frame_->m_hWnd, WM_COMMAND, id, 0);
    RECT dirty{};
    EXPECT_TRUE(::GetUpdateRect(view->m_hWnd, &dirty, FALSE)) << id << " leaves the window as it was";
    return Shot(view);
  };
  const QImage none = choose(33346);
  EXPECT_EQ(GetObjectSelectionStyle(), 0);
  const ViewMapping lane = track->si_Views[0];
  const int x = (PositionToPixel(&lane, 2000) + PositionToPixel(&lane, 14000)) / 2;
  const int bottom = GetObjectBottomY(&lane) - 1, top = lane.vm_Y0 + 2;
  struct Case {
    unsigned id;
    int style;
    bool bottomInverted, topInverted;
  };
  for (const Case& c : {Case{33348, 1, true, false}, Case{33347, 2, false, true}, Case{33349, 3, false, false},
                        Case{33350, 4, false, false}}) {
    SCOPED_TRACE(c.id);
    const QImage shot = choose(c.id);
    EXPECT_EQ(GetObjectSelectionStyle(), c.style);
    const COLORREF b = ui::testing::PixelAt(none, x, bottom), t = ui::testing::PixelAt(none, x, top);
    EXPECT_EQ(ui::testing::PixelAt(shot, x, bottom), c.bottomInverted ? b ^ 0xFFFFFF : b);
    EXPECT_EQ(ui::testing::PixelAt(shot, x, top), c.topInverted ? t ^ 0xFFFFFF : t);
  }
  SetObjectSelectionStyle(start);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Files of every sample format sox writes, opened through the open path
// and shown at one and at four frames a pixel, checked against sox's own
// 32-bit conversion of the file on the lane's 16-bit scale. One frame a column: the column reaches
// from the zero line to the frame's value (the louder channel where a
// stereo file shows both together), cut towards the zero line; many
// frames a column: from the zero line or the lowest of them, whichever is
// lower, to the zero line or the highest, rounded.
TEST_F(ProjectWindowTest, OpenedFilesShowTheirFramesColumnByColumn) {
  WaveProjectMode waveWindows;  // the files open in wave windows of their own
  struct Case {
    const char* name;
    const char* format;  // sox's output options
    int channels;
  };
  const Case cases[] = {
      {"u8-8k", "-r 8000 -b 8 -e unsigned", 1},
      {"s16-44k", "-r 44100 -b 16", 1},
      {"s24-96k", "-r 96000 -b 24", 1},
      {"f32-44k", "-r 44100 -b 32 -e floating-point", 1},
      {"s16-stereo", "-r 44100 -b 16", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = rx::ScratchFolder() + "/rx-view-" + std::to_string(getpid()) + "-" + c.name;
    const std::string wav = base + ".wav", raw = base + ".raw";
    files_.push_back(wav);
    files_.push_back(raw);
    const std::string make = std::string("sox -D -n ") + c.format + " -c " + std::to_string(c.channels) + " " + wav +
                             " synth 1 sine 300 sine 1234 vol 0.9 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const std::string conv = "sox -D " + wav + " -t raw -e signed -b 32 " + raw + " 2>/dev/null";
    ASSERT_EQ(std::system(conv.c_str()), 0) << conv;
    std::ifstream in(raw, std::ios::binary);
    std::vector<double> values;
    for (uint8_t b[4]; in.read(reinterpret_cast<char*>(b), 4);) {
      const auto v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24));
      values.push_back(v / 65536.0);
    }
    ProjektInfo* p = OpenFileByType(wav, 0, 1, nullptr, nullptr, 0);
    ASSERT_NE(p, nullptr);
    CVel4View* view = GetProjectView(p);
    ASSERT_NE(view, nullptr);
    (void)Shot(view);
    RECT lanes[2];
    ASSERT_GE(PaneLanes(p, 0, lanes, 2), 1);
    const RECT lane = lanes[0];
    const int width = lane.right - lane.left, height = lane.bottom - lane.top;
    ASSERT_GT(width, 100);
    ViewMapping* master = GetMasterMapping(p, 0);
    ASSERT_NE(master, nullptr);
    for (const int perPixel : {1, 4}) {
      SCOPED_TRACE(perPixel);
      master->vm_First = 0;
      master->vm_Last = int64_t{perPixel} * width;
      ApplyPaneSection(p, 0, 0, 0);
      const QImage shot = Shot(view);
      const ViewMapping& m = ListFirstAs<SampleInfo>(&p->pi_Samples)->si_Views[0];
      ASSERT_EQ(m.vm_Last - m.vm_First, int64_t{perPixel} * width);
      const double max = m.vm_ValueTop, range = static_cast<double>(m.vm_ValueTop) - m.vm_ValueBottom;
      const int zero = static_cast<int>(std::trunc(height * max / range + lane.top));
      const double perUnit = height / range;
      const double step = static_cast<double>(perPixel * width) / (width + 1);
      const COLORREF wave = GetViewColours().sampleForeground;
      std::string wrong;
      // Column 0 carries the cursor.
      for (int i = 1; i < width; ++i) {
        const auto frame = static_cast<size_t>(std::trunc(i * step));
        int top = zero, bottom = zero;
        if (perPixel == 1) {
          double value = values[frame * c.channels];
          if (c.channels == 2 && std::fabs(values[frame * 2 + 1]) > std::fabs(value)) value = values[frame * 2 + 1];
          const int y = zero - static_cast<int>(std::trunc(value * perUnit));
          top = std::min(y, zero);
          bottom = std::max(y, zero);
        } else {
          double lo = 0, hi = 0;
          const auto prev = static_cast<size_t>(std::trunc((i - 1) * step));
          for (size_t f = prev + 1; f <= frame; ++f) {
            for (int ch = 0; ch < c.channels; ++ch) {
              lo = std::min(lo, values[f * c.channels + ch]);
              hi = std::max(hi, values[f * c.channels + ch]);
            }
          }
          top = zero - static_cast<int>(std::round(hi * perUnit));
          bottom = zero - static_cast<int>(std::round(lo * perUnit));
        }
        int drawnTop = -1, drawnBottom = -1;
        for (int row = lane.top; row < lane.bottom; ++row) {
          if (ui::testing::PixelAt(shot, lane.left + i, row) != wave) continue;
          if (drawnTop < 0) drawnTop = row;
          drawnBottom = row;
        }
        if ((drawnTop != top || drawnBottom != bottom) && wrong.size() < 300) {
          wrong += " x" + std::to_string(i) + " want " + std::to_string(top) + ".." + std::to_string(bottom) + " got " +
                   std::to_string(drawnTop) + ".." + std::to_string(drawnBottom);
        }
      }
      EXPECT_TRUE(wrong.empty()) << wrong;
    }
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  EXPECT_TRUE(shown_.empty()) << shown_.front();
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// An opened file's window shows the caption of its name and format, and
// keeps it when it becomes active again or another window does.
TEST_F(ProjectWindowTest, AnOpenedFilesWindowKeepsItsCaption) {
  ProjektInfo* a = OpenFileByType(SoxWave("caption-a", 2, 16, 0.5), 0, 1, nullptr, nullptr, 0);
  ProjektInfo* b = OpenFileByType(SoxWave("caption-b", 1, 8, 0.5), 0, 1, nullptr, nullptr, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto title = [](ProjektInfo* p) {
    char text[257] = {};
    ::GetWindowText(static_cast<CWnd*>(p->pi_Window)->m_hWnd, text, 256);
    return std::string(text);
  };
  for (ProjektInfo* active : {a, b, a}) {
    frame_->MDIActivate(static_cast<CWnd*>(active->pi_Window));
    (void)Shot(GetProjectView(active));
    for (ProjektInfo* p : {a, b}) {
      EXPECT_EQ(title(p), BuildProjectCaption(p));
      EXPECT_NE(title(p).find(p == a ? "Stereo" : "Mono"), std::string::npos) << title(p);
    }
  }
}

// Files sox and ffmpeg write, short, long and damaged, opened through the
// open path as a user opens them: each opens with its frames and channels
// or is refused with a message, and its window paints zoomed fully in, at
// the end of its section and zoomed fully out again.
TEST_F(ProjectWindowTest, UnusualAndDamagedFilesOpenOrAreRefused) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("rx-view-files-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string() + "/";
  auto run = [](const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; };
  ASSERT_TRUE(run("sox -n -r 44100 -b 16 -c 1 " + d + "base.wav synth 1 sine 440"));
  std::string base;
  {
    std::ifstream in(d + "base.wav", std::ios::binary);
    base.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(base.size(), 44u);
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(d + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  // Cut inside its format chunk; a data size far beyond the file.
  write("cut.wav", base.substr(0, 30));
  const size_t data = base.find("data");
  ASSERT_NE(data, std::string::npos);
  write("huge.wav", base.substr(0, data + 4) + le32(0x7FFFFFF0u) + base.substr(data + 8));
  // Two hours of silence, the file sparse.
  const uint32_t longBytes = 7200u * 44100u * 2u;
  write("long.wav", "RIFF" + le32(36 + longBytes) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                        le32(44100) + le32(88200) + std::string("\x02\x00\x10\x00", 4) + "data" + le32(longBytes));
  fs::resize_file(d + "long.wav", 44 + uint64_t{longBytes});
  ASSERT_TRUE(run("sox -n -r 44100 -b 16 -c 1 " + d + "one.wav synth 1s sine 440"));
  ASSERT_TRUE(run("sox -n -r 8000 -b 16 -c 1 " + d + "zero.wav trim 0 0"));
  const bool ffmpeg = run("ffmpeg -version");
  if (ffmpeg) {
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i sine=f=440:d=0.5 -metadata title=Probe " + d + "info.wav"));
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i sine=f=440:d=0.5 -ac 2 -c:a pcm_s24le " + d + "extensible.wav"));
    ASSERT_TRUE(run("ffmpeg -y -f lavfi -i sine=f=440:d=0.5 -ac 6 -c:a pcm_s24le " + d + "six.wav"));
  }
  struct Case {
    const char* file;
    bool needsFfmpeg;
    int64_t frames;  // -1: refused
    int channels;
    const char* told = nullptr;  // the one message of a file that opens
  };
  const Case cases[] = {
      {"one.wav", false, 1, 1},
      {"zero.wav", false, 0, 1},
      // What is there opens; the user learns that the rest is missing.
      {"huge.wav", false, 44100, 1, "the data ends after 1.00 s; the header announces 24347.89 s"},
      {"long.wav", false, int64_t{7200} * 44100, 1},
      {"cut.wav", false, -1, 0},
      {"info.wav", true, 22050, 1},
      {"extensible.wav", true, 22050, 2},
      // More channels than a wave project holds are split into a file each,
      // where the user says; asked and not answered, nothing opens.
      {"six.wav", true, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.needsFfmpeg && !ffmpeg) continue;
    shown_.clear();
    ProjektInfo* p = OpenFileByType(d + c.file, 0, 1, nullptr, nullptr, 0);
    if (p == nullptr) {
      EXPECT_EQ(c.frames, -1);
      EXPECT_FALSE(shown_.empty());
      continue;
    }
    EXPECT_EQ(p->pi_Length, c.frames);
    // The file's wave project, which the view shows.
    const ProjektInfo* file = periphery::GetLinkedWaveProjekt(p);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pi_Length, c.frames);
    const SampleInfo* s = ListFirstAs<SampleInfo>(&file->pi_Samples);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->si_Channels, c.channels);
    CVel4View* view = GetProjectView(p);
    ASSERT_NE(view, nullptr);
    const ViewMapping* m = GetMasterMapping(p, 0);
    ASSERT_NE(m, nullptr);
    (void)Shot(view);
    for (int i = 0; i < 40; ++i) ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdZoomIn, 0);
    (void)Shot(view);
    for (int i = 0; i < 4; ++i) ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdSectionPageRight, 0);
    (void)Shot(view);
    EXPECT_LE(m->vm_Last, std::max<int64_t>(p->pi_Length, 2));
    for (int i = 0; i < 80; ++i) ::SendMessage(frame_->m_hWnd, WM_COMMAND, kCmdZoomOut, 0);
    (void)Shot(view);
    EXPECT_EQ(m->vm_First, 0);
    EXPECT_EQ(m->vm_Last, p->pi_Length);
    if (c.told == nullptr) {
      EXPECT_TRUE(shown_.empty()) << shown_.front();
    } else {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_NE(shown_.front().find(c.told), std::string::npos) << shown_.front();
    }
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  CloseAllProjekte(0);
  ui::testing::Pump();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Damaged placements in a layout: every line still opens its project in
// a window the user sees, no larger than the screen, and a main-window
// line cannot blow the program's window up past it either.
TEST_F(ProjectWindowTest, DamagedLayoutPlacementsStillShowWindowsOnTheScreen) {
  const std::string wav = SoxWave("damaged", 1, 16, 0.1);
  const std::string path = projecttest::ProjectTest::Folder() + "damaged.vel";
  const std::string q = "\"" + wav + "\"";
  const int screenW = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), screenH = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  ASSERT_GT(screenW, 0);
  ASSERT_GT(screenH, 0);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"two-billion-pixel window", q + " 0 0 0 0 0 2000000000 0 2000000000 0 1"},
      {"far off to the right and down", q + " 0 0 0 0 1500000000 1500000400 1500000000 1500000300 0 1"},
      {"hidden", q + " 0 0 0 0 20 420 20 320 0 0"},
      {"unknown show command", q + " 0 0 0 0 20 420 20 320 0 99"},
      {"inverted rectangle", q + " 0 0 0 0 420 20 320 20 0 1"},
      {"too few numbers", q + " 0 0 0"},
      {"main window two billion wide", "MainWindow 0 0 0 0 0 2000000000 0 2000000000 0 1\r\n" + q +
                                           " 0 0 0 0 20 420 20 320 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(path, std::ios::binary);
      out << c.text << "\r\n[End]\r\n";
    }
    shown_.clear();
    (void)ReadLayoutFile(path, true, true);
    ui::testing::Pump();
    int seen = 0;
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        auto* frame = static_cast<CWnd*>(p->pi_Window);
        if (frame == nullptr || frame->m_hWnd == nullptr || !::IsWindowVisible(frame->m_hWnd)) continue;
        ++seen;
        RECT r{};
        ::GetWindowRect(frame->m_hWnd, &r);
        EXPECT_GT(r.right - r.left, 0);
        EXPECT_GT(r.bottom - r.top, 0);
        EXPECT_LE(r.right - r.left, screenW);
        EXPECT_LE(r.bottom - r.top, screenH);
        EXPECT_LT(r.left, screenW);
        EXPECT_LT(r.top, screenH);
      }
    }
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    RECT m{};
    ::GetWindowRect(frame_->m_hWnd, &m);
    EXPECT_LE(m.right - m.left, screenW);
    EXPECT_LE(m.bottom - m.top, screenH);
    frame_->MoveWindow(0, 0, 900, 600);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A layout that names itself, or two that name each other, are read once
// each: the program neither runs out of stack nor opens the wave twice.
// A layout is a text the user may edit: a line naming a pipe, a device or a
// folder must not hold the start in an open that waits for a writer.
TEST_F(ProjectWindowTest, ALayoutLineNamingNoPlainFileIsPassedOver) {
  const std::string wav = SoxWave("plain", 1, 16, 0.1);
  const std::string pipe = projecttest::ProjectTest::Folder() + "pipe.wav";
  const std::string layout = projecttest::ProjectTest::Folder() + "pipes.vel";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  {
    std::ofstream out(layout, std::ios::binary);
    out << "MainWindow 0 0 0 0 0 900 0 600 0 1\r\n"
        << "\"" << pipe << "\" 0 0 0 0 20 420 20 320 0 1\r\n"
        << "\"" << projecttest::ProjectTest::Folder() << "\" 0 0 0 0 20 420 20 320 0 1\r\n"
        << "\"" << wav << "\" 0 0 0 0 20 420 20 320 0 1\r\n[End]\r\n";
  }
  files_.insert(files_.end(), {pipe, layout});
  EXPECT_EQ(ReadLayoutFile(layout, true, false), 4);
  ui::testing::Pump();
  int open = 0;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) ++open;
  EXPECT_EQ(open, 1) << "the plain wave opens";
  CloseAllProjekte(0);
  ui::testing::Pump();
}

TEST_F(ProjectWindowTest, ALayoutNamingALayoutIsNotReadAgain) {
  const std::string wav = SoxWave("looped", 1, 16, 0.1);
  const std::string self = projecttest::ProjectTest::Folder() + "self.vel";
  const std::string a = projecttest::ProjectTest::Folder() + "a.vel", b = projecttest::ProjectTest::Folder() + "b.vel";
  const std::string waveLine = "\"" + wav + "\" 0 0 0 0 20 420 20 320 0 2\r\n";
  auto write = [](const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << "MainWindow 0 0 0 0 0 900 0 600 0 1\r\n" << text << "[End]\r\n";
  };
  write(self, "\"" + self + "\" 0 0 0 0 20 420 20 320 0 1\r\n" + waveLine);
  write(a, "\"" + b + "\" 0 0 0 0 20 420 20 320 0 1\r\n" + waveLine);
  write(b, "\"" + a + "\" 0 0 0 0 20 420 20 320 0 1\r\n");
  files_.insert(files_.end(), {self, a, b});
  for (const std::string& first : {self, a}) {
    SCOPED_TRACE(first);
    EXPECT_EQ(ReadLayoutFile(first, true, false), 3);
    ui::testing::Pump();
    int windows = 0;
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        auto* frame = static_cast<CWnd*>(p->pi_Window);
        if (frame != nullptr && frame->m_hWnd != nullptr && ::IsWindowVisible(frame->m_hWnd)) ++windows;
      }
    }
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(RuntimeFlags2.load() & kRuntime2LoadingLayout, 0u);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

// A layout lists its waves before its arrangements: reading an
// arrangement's line keeps the windows the wave lines opened, whether the
// wave came back in its own window or inside a wave view.
TEST_F(ProjectWindowTest, ALayoutsArrangementOpensBesideItsWaves) {
  const std::string wav = SoxWave("beside", 1, 16, 0.1);
  const std::string vipPath = projecttest::ProjectTest::Folder() + "beside.VIP";
  {
    ProjektInfo* vip = Arrangement("beside", 1, 44100, 20000);
    ASSERT_EQ(projectfile::WriteProjektFile(vip, vipPath, false, 0, nullptr), 1);
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
  files_.push_back(vipPath);
  struct Case {
    const char* what;
    int show;
    bool waveView;
  };
  const Case cases[] = {{"wave in a wave view", SW_SHOWNORMAL, true}, {"wave in its window", SW_SHOWMINIMIZED, false}};
  const std::string path = projecttest::ProjectTest::Folder() + "beside.vel";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(path, std::ios::binary);
      out << "\"" << wav << "\" 0 0 0 0 20 420 20 320 0 " << c.show << "\r\n"
          << "\"" << vipPath << "\" 0 0 0 0 40 440 40 340 0 1\r\n[End]\r\n";
    }
    shown_.clear();
    (void)ReadLayoutFile(path, true, false);
    ui::testing::Pump();
    int waves = 0, views = 0, arrangements = 0;
    for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
      for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
        auto* frame = static_cast<CWnd*>(p->pi_Window);
        if (frame == nullptr || frame->m_hWnd == nullptr || !::IsWindowVisible(frame->m_hWnd)) continue;
        if (p->pi_Kind == kProjektWave) ++waves;
        else if ((p->pi_Flags & kPiWaveView) != 0) ++views;
        else ++arrangements;
      }
    }
    EXPECT_EQ(waves, c.waveView ? 0 : 1);
    EXPECT_EQ(views, c.waveView ? 1 : 0);
    EXPECT_EQ(arrangements, 1);
    EXPECT_TRUE(shown_.empty()) << shown_.front();
    CloseAllProjekte(0);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx
