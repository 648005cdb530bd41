// Editing an object's source in melodrom, sent through the main frame as
// the menu sends it: a registered melodrom gets the file, the region and
// the zoom in that order and nothing is started; the region is the
// object's offset when the cursor lies outside it; a second request while
// the source is out is refused with 2441; the source is held read-only
// until melodrom reports it closed or goes away; a start that fails leaves
// the source unmarked and writable.
// Before any Qt header: the engine's records use names Qt defines as macros.
#include "engine/tests/edit_object_util.h"
#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/userbridge.h"
#include "engine/core/lists.h"
#include "engine/project/projects.h"
#include "engine/project/ranges.h"
#include "engine/storage/cursor.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/filenames.h"
#include "engine/storage/systembase.h"
#include "engine/tests/child_test_environment.h"
#include "engine/tests/edit_test_util.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/harness.h"
#include "platform/base/process.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/interprog.h"
#include "platform/ui/win/winapi.h"
#include "shell/document/doc_template.h"
#include "shell/document/vel4_doc.h"
#include "shell/menus/main_menu.h"
#include "shell/services/cm_sync_window.h"
#include "shell/services/main_frame.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/core/runtime.h"
#include "shell/settings/program_settings.h"
#include "shell/siblings/melodrom_edit.h"
#include "shell/tests/project_frame_fixture.h"
#include "shell/view/open_file.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class QuietView : public CView {
  DECLARE_DYNCREATE(QuietView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(QuietView, CView)

struct Sent {
  int code;
  std::string text;
};

class MelodromEdit : public ProjectFrameTest {
 protected:
  MelodromEdit() : ProjectFrameTest(RUNTIME_CLASS(QuietView)) {}
  void SetUp() override {
    ProjectFrameTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMelodromEdit();
    SetCmSyncEnabled(true);
    keptPath_ = Settings().ExternalProgramName1;
  }
  void TearDown() override {
    for (int id : peers_) UnregisterCmSyncPeer(id);
    Settings().ExternalProgramName1 = keptPath_;
    ProjectFrameTest::TearDown();
  }
  int Melodrom() {
    const int id = RegisterCmSyncPeer(kSyncKindMelodrom, false, [this](int code, const std::string& text) {
      sent_.push_back(Sent{code, text});
      return true;
    });
    peers_.push_back(id);
    return id;
  }
  // An arrangement with one object of a disk wave: at 1000 on the track,
  // source 2000 .. 22000.
  PlayListEntry* Place() {
    source_ = Ramp("take", 44100, true);
    arr_ = Arrangement("arrangement", 1, 44100, 44100);
    PlayListEntry* o = edittest::PlaceObject(arr_, source_, 0, 1000, 2000, 22000);
    OpenProjectWindow(arr_);
    frame_->MDIActivate(static_cast<CFrameWnd*>(arr_->pi_Window));
    return o;
  }
  bool ReadOnly() const {
    return (ListFirstAs<SampleInfo>(&source_->pi_Samples)->si_Flags2 & 0x20000) != 0;
  }
  bool Marked() const { return (source_->pi_StateFlags & kPiStateExternalEdit) != 0; }
  std::string SourceFile() const { return JoinPath(source_->pi_Folder, source_->pi_Name); }

  ProjektInfo* source_ = nullptr;
  ProjektInfo* arr_ = nullptr;
  std::vector<int> peers_;
  std::vector<Sent> sent_;
  std::string keptPath_;
};

TEST_F(MelodromEdit, ARegisteredMelodromGetsFileRegionAndZoomInOrderAndNothingStarts) {
  const struct {
    int64_t cursor;
    int64_t region;
  } cases[] = {{1500, 2500}, {0, 2000}, {40000, 2000}};  // inside, before, after the object
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    Place();
    Melodrom();
    sent_.clear();
    // A program that would fail loudly if it were started.
    Settings().ExternalProgramName1 = "/nonexistent/melodrom";
    arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = c.cursor;
    bridge_->bridge.ClearQuestions();
    Send(33195);
    std::vector<int> codes;
    for (const Sent& s : sent_) codes.push_back(s.code);
    EXPECT_EQ(codes, (std::vector<int>{CM_EDIT_FILE, CM_RANGE_START, CM_RANGE_END, CM_ZOOM_START,
                                       CM_ZOOM_END}));
    ASSERT_EQ(sent_.size(), 5u);
    const std::string handed = sent_[0].text;
    EXPECT_EQ(handed, SourceFile());
    EXPECT_EQ(sent_[1].text, std::to_string(c.region));
    EXPECT_EQ(sent_[2].text, std::to_string(c.region));
    EXPECT_TRUE(Messages().empty());  // no start, so no start failure
    EXPECT_TRUE(Marked());
    EXPECT_TRUE(ReadOnly());

    // A second request while the file is out: 2441, nothing sent.
    sent_.clear();
    Send(33195);
    EXPECT_TRUE(sent_.empty());
    bool refused = false;
    for (const std::string& m : Messages()) refused |= m.find("opened with external program") != std::string::npos;
    EXPECT_TRUE(refused);

    // Saved only reloads; closed gives the file back (melodrom names it as
    // it got it, or with the header extension and the other separator).
    CmSyncReceived(0, CM_EDIT_SAVED, handed);
    EXPECT_TRUE(Marked());
    std::string header = handed.substr(0, handed.rfind('.')) + ".hdp";
    for (char& ch : header) if (ch == '/') ch = '\\';
    CmSyncReceived(0, CM_EDIT_CLOSED, header);
    EXPECT_FALSE(Marked());
    EXPECT_FALSE(ReadOnly());
    for (int id : peers_) UnregisterCmSyncPeer(id);
    peers_.clear();
    tmpl_->CloseAllDocuments(TRUE);
  }
}

// The sample's file as melodrom saves it: written whole beside it and
// renamed over it, every value halved.
void RewriteAsMelodromSaves(const SampleInfo* track) {
  ASSERT_NE(track->si_Extension, nullptr);
  const std::string path = track->si_Extension->sfi_Name;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t data = static_cast<size_t>(track->si_Extension->sfi_DataOffset);
  ASSERT_LT(data, bytes.size());
  for (size_t i = data; i + 1 < bytes.size(); i += 2) {
    const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    const int16_t w = static_cast<int16_t>(v / 2);
    bytes[i] = static_cast<char>(w & 0xFF);
    bytes[i + 1] = static_cast<char>((w >> 8) & 0xFF);
  }
  const std::string temp = path + ".saving";
  std::ofstream(temp, std::ios::binary) << bytes;
  std::filesystem::rename(temp, path);
}

std::vector<uint8_t> OverviewOf(SampleInfo* s) {
  SampleInfo* peak = s->si_Peak;
  if (peak == nullptr) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(peak->si_Size * peak->si_Width));
  EXPECT_TRUE(ReadSampleValues(peak, 0, bytes.data(), static_cast<int64_t>(bytes.size())));
  return bytes;
}

// What melodrom saved is what the object plays and shows, whether melodrom
// only saved (the source stays out) or closed it: the values are the new
// file's, not those of the file the program held open, and the overview
// is measured from them, not read from the peak file written before the
// hand-over.
// melodrom names the file it is done with as it writes paths: any
// separator, doubled ones, another extension. Only that file's object is
// given back; another file's name, however alike, leaves it with melodrom.
TEST_F(MelodromEdit, OnlyTheFileMelodromNamesIsTakenBack) {
  Place();
  Melodrom();
  Send(33195);
  ASSERT_TRUE(Marked());
  const std::string file = SourceFile();
  const size_t slash = file.find_last_of('/');
  ASSERT_NE(slash, std::string::npos);
  const std::string folder = file.substr(0, slash), name = file.substr(slash + 1);
  const std::string stem = name.substr(0, name.rfind('.'));
  std::string backslashed = folder + "//" + stem + ".wav";
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  struct Case {
    const char* what;
    std::string path;
    bool takenBack;
  };
  const Case cases[] = {
      {"another name", folder + "/" + stem + "x.HDP", false},
      {"another folder", folder + "x/" + name, false},
      {"the folder alone", folder, false},
      {"its own, written another way", backslashed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CmSyncReceived(0, CM_EDIT_CLOSED, c.path);
    EXPECT_EQ(Marked(), !c.takenBack) << c.path;
  }
}

TEST_F(MelodromEdit, TheSourceTakenBackHoldsAndShowsWhatMelodromSaved) {
  for (const int code : {CM_EDIT_SAVED, CM_EDIT_CLOSED}) {
    SCOPED_TRACE(code);
    Place();
    Melodrom();
    Send(33195);
    ASSERT_TRUE(Marked());
    SampleInfo* track = ListFirstAs<SampleInfo>(&source_->pi_Samples);
    const std::vector<uint8_t> overviewBefore = OverviewOf(track);
    std::vector<int16_t> expected = Values(source_);
    for (int16_t& v : expected) v = static_cast<int16_t>(v / 2);
    RewriteAsMelodromSaves(track);
    CmSyncReceived(0, code, SourceFile());
    EXPECT_EQ(Marked(), code == CM_EDIT_SAVED);
    EXPECT_EQ(Values(source_), expected);
    const std::vector<uint8_t> overview = OverviewOf(track);
    EXPECT_NE(overview, overviewBefore);
    std::vector<uint8_t> values(static_cast<size_t>(track->si_Size * track->si_Width));
    ASSERT_TRUE(ReadSampleValues(track, 0, values.data(), static_cast<int64_t>(values.size())));
    UpdatePeaksFromBuffer(track, 0, track->si_Size, values.data());
    EXPECT_EQ(OverviewOf(track), overview) << "the overview is not the new values'";
    if (Marked()) CmSyncReceived(0, CM_EDIT_CLOSED, SourceFile());
    for (int id : peers_) UnregisterCmSyncPeer(id);
    peers_.clear();
    tmpl_->CloseAllDocuments(TRUE);
  }
}

// The files as melodrom saves them after a cut (fewer frames) or after the
// cut's undo or an insert (more): the data chunk holds `frames` values,
// those kept as they were, those added counting on, and the project's
// header tells the new length.
void RewriteWithFrames(const ProjektInfo* project, const SampleInfo* track, int64_t frames) {
  std::string header = JoinPath(project->pi_Folder, project->pi_Name);
  SetProjektFileExtension(header, project->pi_FileFlags);
  {
    std::fstream h(header, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(h.is_open()) << header;
    char form[16] = {};
    h.read(form, 16);
    ASSERT_EQ(std::string(form + 12, 4), "SHDP") << "not a wave project's header";
    char length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<char>((static_cast<uint64_t>(frames) >> (8 * k)) & 0xFF);
    h.seekp(20);
    h.write(length, 8);
  }
  ASSERT_NE(track->si_Extension, nullptr);
  const std::string path = track->si_Extension->sfi_Name;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t data = static_cast<size_t>(track->si_Extension->sfi_DataOffset);
  ASSERT_LT(data, bytes.size());
  ASSERT_EQ(bytes.compare(data - 8, 4, "data"), 0) << "the data chunk is not where the sample says";
  const size_t had = (bytes.size() - data) / 2;
  bytes.resize(data + static_cast<size_t>(frames) * 2);
  for (size_t i = had; i < static_cast<size_t>(frames); ++i) {
    const int16_t v = static_cast<int16_t>(i * 7 + 1);
    bytes[data + 2 * i] = static_cast<char>(v & 0xFF);
    bytes[data + 2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put32(data - 4, static_cast<uint32_t>(frames * 2));
  put32(4, static_cast<uint32_t>(bytes.size() - 8));
  const std::string temp = path + ".saving";
  std::ofstream(temp, std::ios::binary) << bytes;
  std::filesystem::rename(temp, path);
}

// A file melodrom saved shorter or longer comes back with its own length:
// the source's length, range and samples follow it, and an object that
// reached past the new end ends there (one that lies inside it stays as it
// was), so that nothing plays or shows samples the file no longer has.
TEST_F(MelodromEdit, AFileSavedWithAnotherLengthBringsItsLengthBack) {
  struct Case {
    const char* name;
    int64_t frames;
    int64_t objectEnd;  // on the track; placed 1000 .. 21000 over 2000 .. 22000
  };
  const Case cases[] = {
      {"cut to 15000 frames", 15000, 1000 + (15000 - 2000)},
      {"grown to 60000 frames", 60000, 21000},
      {"cut to end before the object", 1500, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayListEntry* object = Place();
    // As an opened file is kept: its header beside its samples.
    ASSERT_EQ(SaveHDProjektHeaderNow(source_), 1);
    Melodrom();
    Send(33195);
    ASSERT_TRUE(Marked());
    SetRangeBounds(source_, 30000, 40000);
    SampleInfo* track = ListFirstAs<SampleInfo>(&source_->pi_Samples);
    RewriteWithFrames(source_, track, c.frames);
    CmSyncReceived(0, CM_EDIT_CLOSED, SourceFile());
    EXPECT_EQ(source_->pi_Length, c.frames);
    EXPECT_EQ(track->si_Size, c.frames);
    EXPECT_LE(source_->pi_RangeInfo.ri_Left, c.frames);
    EXPECT_LE(source_->pi_RangeInfo.ri_Right, c.frames);
    const std::vector<int16_t> values = Values(source_);
    ASSERT_EQ(static_cast<int64_t>(values.size()), c.frames);
    EXPECT_EQ(values.back(), static_cast<int16_t>((c.frames - 1) * 7 + 1));
    SampleInfo* lane = ListFirstAs<SampleInfo>(&arr_->pi_Samples);
    PlayListEntry* kept = ListFirstAs<PlayListEntry>(&lane->si_Objects);
    if (c.objectEnd < 0) {
      EXPECT_EQ(kept, nullptr) << "an object wholly past the file's end stays";
    } else {
      ASSERT_EQ(kept, object);
      EXPECT_EQ(kept->ple_EndZeit, c.objectEnd);
      EXPECT_LE(kept->ple_SourceEnd, c.frames);
      EXPECT_EQ(kept->ple_SourceOffset, 2000);
    }
    for (int id : peers_) UnregisterCmSyncPeer(id);
    peers_.clear();
    tmpl_->CloseAllDocuments(TRUE);
  }
}

// melodrom going away without a word gives the file back as well.
TEST_F(MelodromEdit, TheSourceComesBackWhenMelodromGoes) {
  Place();
  const int peer = Melodrom();
  Send(33195);
  ASSERT_TRUE(Marked());
  UnregisterCmSyncPeer(peer);
  peers_.clear();
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(ReadOnly());
}

// The file comes back only when no melodrom is left: a second melodrom
// keeps it, a peer of another kind does not.
TEST_F(MelodromEdit, TheSourceStaysWhileAnotherMelodromIsThere) {
  const struct {
    const char* what;
    uint32_t staying;
    bool marked;
  } cases[] = {{"another melodrom", kSyncKindMelodrom, true}, {"a restorix", kSyncKindRestorix, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place();
    const int editing = Melodrom();
    Send(33195);
    ASSERT_TRUE(Marked());
    const int staying = RegisterCmSyncPeer(c.staying, false, [](int, const std::string&) { return true; });
    UnregisterCmSyncPeer(editing);
    EXPECT_EQ(Marked(), c.marked);
    UnregisterCmSyncPeer(staying);
    EXPECT_FALSE(Marked()) << "the last melodrom gone";
    peers_.clear();
  }
}

// Without a peer the program is started; one that cannot be started is
// reported, Break leaves the source unmarked and writable.
TEST_F(MelodromEdit, AFailedStartIsReportedAndLeavesTheSourceEditable) {
  Place();
  Settings().ExternalProgramName1 = "/nonexistent/melodrom";
  bridge_->bridge.QueueRequesterAnswer(1);  // Break
  Send(33195);
  bool reported = false;
  for (const std::string& m : Messages()) reported |= m == "file not found" || m == "path not found";
  EXPECT_TRUE(reported);
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(ReadOnly());
}

// ---- melodrom in a process of its own ------------------------------------------
// This test binary starts itself again as melodrom (MelodromPeer.Serve, only
// with RX_MELODROM_LOG set): it announces itself over the inter-program
// sockets and writes every sync message it gets to that log, one line
// "code text" each, until it is killed (or after 30 s).

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    ui::testing::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

LRESULT MelodromPeerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == RegisterWindowMessage("CmSyncMessage")) {
    const char* text = ui::win::TextArgument(l);
    std::ofstream(std::getenv("RX_MELODROM_LOG"), std::ios::app) << w << ' ' << (text ? text : "") << '\n';
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(MelodromPeer, Serve) {
  if (std::getenv("RX_MELODROM_LOG") == nullptr) GTEST_SKIP() << "started only as melodrom by MelodromEdit";
  ui::win::UseSystemClock();
  // The test main gave this process a runtime folder of its own.
  if (const char* runtime = std::getenv("RX_MELODROM_RUNTIME")) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  WNDCLASS wc{};
  wc.lpfnWndProc = &MelodromPeerProc;
  wc.lpszClassName = "RxMelodromPeer";
  RegisterClass(&wc);
  HWND main = CreateWindowEx(0, "RxMelodromPeer", "melodrom", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  ui::win::SetWindowArguments("CmOpenMessage", false, true);
  ASSERT_TRUE(ui::win::StartInterProgram("melodrom"));
  PostMessage(HWND_BROADCAST, RegisterWindowMessage("CmOpenMessage"), kSyncKindMelodrom,
              reinterpret_cast<LPARAM>(main));
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    ui::testing::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// melodrom as the user runs it, in another process: it gets the file, the
// region and the zoom in that order; killed (no goodbye), it leaves the
// source marked no longer: the frame finds it gone by itself, and the
// source is writable again.
TEST_F(MelodromEdit, AMelodromInAnotherProcessThatDiesGivesTheSourceBack) {
  const std::string folder = rx::MakeSocketFolder("rx-melodrom-peer-");
  ASSERT_FALSE(folder.empty());
  const std::string runtime = folder, log = runtime + "/sync.log";
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = oldRuntime != nullptr ? oldRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::vector<std::pair<std::string, std::string>> displays;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name)) displays.emplace_back(name, v);
    ::unsetenv(name);
  }
  ui::win::UseSystemClock();
  SetRuntimeFlag(kRuntimeSyncMessages, true);
  ASSERT_TRUE(ui::win::StartInterProgram("restorix"));
  SyncRegisterMessages(frame_->m_hWnd, kSyncKindRestorix);
  Place();
  Settings().ExternalProgramName1 = "/nonexistent/melodrom";

  ::setenv("RX_MELODROM_LOG", log.c_str(), 1);
  ::setenv("RX_MELODROM_RUNTIME", runtime.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsigned started = 0;
  {
    testenv::WithoutShardVariables ownTest;
    started = platform::StartProgram({"/proc/self/exe", "--gtest_filter=MelodromPeer.Serve"});
  }
  ::unsetenv("RX_MELODROM_LOG");
  ::unsetenv("RX_MELODROM_RUNTIME");
  ASSERT_GT(started, 31u);
  EXPECT_TRUE(PumpUntil([] { return GetCmSyncPeers().size() == 1; }, 15000)) << "melodrom announced itself";
  pid_t melodrom = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(runtime)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("melodrom-", 0) == 0 && e.path().extension() == ".sock") melodrom = std::stoi(name.substr(9));
  }
  ASSERT_GT(melodrom, 0);

  Send(33195);
  const auto lines = [&] {
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  EXPECT_TRUE(PumpUntil([&] { return lines().size() >= 5; }, 10000));
  std::vector<int> codes;
  for (const std::string& line : lines()) codes.push_back(std::stoi(line));
  EXPECT_EQ(codes, (std::vector<int>{CM_EDIT_FILE, CM_RANGE_START, CM_RANGE_END, CM_ZOOM_START, CM_ZOOM_END}));
  if (!lines().empty()) {
    EXPECT_EQ(lines()[0], std::to_string(CM_EDIT_FILE) + " " + SourceFile());
  }
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(ReadOnly());

  ::kill(melodrom, SIGKILL);
  (void)::waitpid(melodrom, nullptr, 0);
  EXPECT_TRUE(PumpUntil([&] { return !Marked(); }, 10000)) << "the source stays held by a dead melodrom";
  EXPECT_FALSE(ReadOnly());
  EXPECT_TRUE(GetCmSyncPeers().empty());
  // The next request goes on as without melodrom: the program is started.
  bridge_->bridge.QueueRequesterAnswer(1);  // Break at the start failure
  Send(33195);
  for (const std::string& m : Messages()) EXPECT_EQ(m.find("opened with external program"), std::string::npos) << m;

  SyncBroadcastClose();
  ui::win::StopInterProgram();
  SetRuntimeFlag(kRuntimeSyncMessages, false);
  // The test process's own runtime folder again: without one, later tests
  // of this process would use a folder of the shared /tmp.
  if (oldRuntime != nullptr) ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  for (const auto& [name, value] : displays) ::setenv(name.c_str(), value.c_str(), 1);
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
}

// When melodrom cannot be started the user is asked for its path: "?"
// opens a file dialog in the folder of the path tried, on its name; what is
// chosen there is the new path. "Break" leaves the path and asks nothing more.
TEST(ExternalProgramPath, TheFileDialogStartsAtThePathTried) {
  struct Watcher : platform::ScriptedUserBridge {
    bool FileDialog(platform::FileDialogRequest& request) override {
      folder = request.initialFolder;
      name = request.initialName;
      return ScriptedUserBridge::FileDialog(request);
    }
    std::string folder = "<none>", name = "<none>";
  };
  const struct {
    std::string tried;
    int answer;  // 0 "?", 1 "Break"
    std::string folder, name;
    int result;
    std::string after;
  } cases[] = {
      {"/opt/tools/melodrom", 0, "/opt/tools", "melodrom", 1, "/new/melodrom"},
      {"melodrom", 0, "", "melodrom", 1, "/new/melodrom"},
      {"C:\\Progs\\mel.exe", 0, "C:\\Progs", "mel.exe", 1, "/new/melodrom"},
      {"/opt/tools/melodrom", 1, "<none>", "<none>", 0, "/opt/tools/melodrom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tried);
    Watcher user;
    user.SetUiThreadToCurrent();
    user.QueueRequesterAnswer(c.answer);
    user.QueueFileDialogAnswer({"/new/melodrom"});
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    std::string path = c.tried;
    const int result = AskExternalProgramPath(nullptr, path);
    platform::SetUserBridge(kept);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(path, c.after);
    EXPECT_EQ(user.folder, c.folder);
    EXPECT_EQ(user.name, c.name);
    ASSERT_FALSE(user.Questions().empty());
    EXPECT_EQ(user.Questions()[0].captions, (std::vector<std::string>{"?", "Break"}));
  }
}

TEST(WinExecErrors, TextsOfTheStartResults) {
  const struct {
    int code;
    const char* start;
  } cases[] = {{0, "System was out of memory"},
               {2, "file not found"},
               {3, "path not found"},
               {5, "Attempt was made to dynamically link"},
               {6, "Library required separate data segments"},
               {8, "There was insufficient memory"},
               {10, "Windows version is not correct!"},
               {11, "Executable file was invalid"},
               {12, "Application was designed for a different"},
               {13, "This application was developed for MS-DOS"},
               {14, "Type of executable file was unknown."},
               {15, "Attempt was made to load a real-mode"},
               {16, "Attempt was made to load a second instance"},
               {19, "Attempt was made to load a compressed"},
               {20, "Dynamic-link library (DLL) file was invalid."},
               {21, "Application requires Microsoft"}};
  // Each code has its own text; the codes between them have none of these.
  for (int code = 0; code < 32; ++code) {
    const std::string text = WinExecErrorText(code);
    for (const auto& c : cases) EXPECT_EQ(text.rfind(c.start, 0) == 0, c.code == code) << code << ": " << text;
  }
  EXPECT_EQ(ShowWinExecError(33), 33);
  // From 32 on a start went well: no message; below it the message's
  // answer comes back.
  const struct {
    int code;
    bool told;
    int result;
  } starts[] = {{32, false, 32}, {31, true, IDCANCEL}, {0, true, IDCANCEL}};
  for (const auto& c : starts) {
    SCOPED_TRACE(c.code);
    platform::ScriptedUserBridge user;
    user.SetUiThreadToCurrent();
    user.QueueMessageBoxAnswer(IDCANCEL);
    platform::UserBridge* kept = platform::SetUserBridge(&user);
    const int result = ShowWinExecError(c.code);
    platform::SetUserBridge(kept);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(user.Questions().size(), c.told ? 1u : 0u);
  }
}

// melodrom may report the name with its separators doubled or turned the
// other way, and that gives the source back; a name that differs in
// anything else, if only by a separator left out, is another file, and
// the source stays out.
TEST_F(MelodromEdit, OnlyTheSourcesOwnNameGivesItBack) {
  Place();
  Melodrom();
  Settings().ExternalProgramName1 = "/nonexistent/melodrom";
  arr_->pi_RangeInfo.ri_Left = arr_->pi_RangeInfo.ri_Right = 1500;
  Send(33195);
  ASSERT_TRUE(Marked());
  const std::string file = SourceFile();
  const size_t last = file.rfind('/');
  ASSERT_NE(last, std::string::npos);
  ASSERT_GT(last, 0u);
  std::string joined = file;
  joined.erase(last, 1);
  std::string folderJoined = file;
  folderJoined.erase(file.rfind('/', last - 1), 1);
  for (const std::string& other : {joined, folderJoined}) {
    CmSyncReceived(0, CM_EDIT_CLOSED, other);
    EXPECT_TRUE(Marked()) << other;
    EXPECT_TRUE(ReadOnly()) << other;
  }
  std::string doubled;
  for (char c : file) doubled += c == '/' ? std::string("\\\\") : std::string(1, c);
  CmSyncReceived(0, CM_EDIT_CLOSED, doubled);
  EXPECT_FALSE(Marked()) << doubled;
  EXPECT_FALSE(ReadOnly());
  tmpl_->CloseAllDocuments(TRUE);
}

}  // namespace
}  // namespace rx
