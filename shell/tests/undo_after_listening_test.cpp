// Undo and Redo from the main frame after an effect dialog has let the user
// listen: the declipper's and the offline FFT filter's previews are processed
// in a project of their own that never shows, the slot and engine dialogs
// start the transport. Either way the frame's commands must still reach the
// project the user edits, and only that one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/declip_offline.h"
#include "effects/framework/effect_factory.h"
#include "effects/restoration/restoration_effects.h"
#include "effectui/dynamics/declip_dialog.h"
#include "effectui/dynamics/distortion_window.h"
#include "effectui/dynamics/dynamics_openers.h"
#include "effectui/dynamics/dynamics_window.h"
#include "effectui/dynamics/enhancer_window.h"
#include "effectui/fftproc/realtime_filter_window.h"
#include "effectui/fftfilter/fft_dialogs_start.h"
#include "effectui/fftfilter/shaped_curves_editor.h"
#include "effectui/fftfilter/frequency_range_dialog.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/edit/wave_undo.h"
#include "shell/tests/menu_dialog_fixture.h"

namespace rx {
namespace {

// Every round follows one path: plant a clipped sine in a project, silence part of it through the
// menu command, run one dialog that previews or plays, then send Undo and Redo to the frame and
// compare sample values. The ways of listening form one table that both tests walk, so a new
// dialog needs only a new entry. The table's flag decides how many Undo commands a round sends.
// Projects are closed at the end of a round, so the next one starts with its own edits only.
constexpr uint32_t kSilence = 32867, kUndo = 32968, kRedo = 32969;
constexpr uint32_t kDeclipCommand = 33260, kFftFilterCommand = 226;
// The ranges used below, 500 to 1500 and 2000 to 6000, must fit inside this length.
constexpr int64_t kFrames = 8000;

class UndoAfterListening : public MenuDialogTest {
 protected:
  void SetUp() override {
    MenuDialogTest::SetUp();
    GetWaveUndoSettings().undoFlags |= 0x1;
    SetOfflineDeclipSettings(OfflineDeclipSettings{});
    InstallDynamicsDialogs();
    InstallOfflineSpectralDialogs();
    InstallFftProcessorDialog();
    ProcessRunFlag.store(1);
  }
  // Playback is stopped and pending messages are pumped while the dialogs are still installed. The
  // removals then run in the reverse order of the installs in SetUp, and the base class goes last.
  void TearDown() override {
    (void)StopPlayback(0x1);
    ui::testing::Pump();
    RemoveFftProcessorDialog();
    (void)SetFxDialogStep(kFxFftFilter, nullptr);
    (void)SetFxDialogStep(kFxDehisser, nullptr);
    RemoveDynamicsDialogs();
    MenuDialogTest::TearDown();
  }
  // A sine driven past full scale (flat runs for the declipper), its phase
  // set by `phase` so that two projects hold different values.
  static std::vector<int16_t> Clipped(double phase) {
    std::vector<int16_t> v(static_cast<size_t>(kFrames));
    // With amplitude 40000 the sine is cut wherever its magnitude passes about 0.819, which gives
    // a flat run of about 61 samples in each half wave of about 157. The clamp comes before the
    // cast, so no value falls outside int16_t.
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<int16_t>(
          std::clamp(40000.0 * std::sin(0.02 * static_cast<double>(i) + phase), -32767.0, 32767.0));
    return v;
  }
  // Takes its argument by value, so the caller's original stays intact for the later comparison.
  // The bounds must match the first range set in SilenceHead, with 1500 itself left out.
  static std::vector<int16_t> Silenced(std::vector<int16_t> v) {
    std::fill(v.begin() + 500, v.begin() + 1500, int16_t{0});
    return v;
  }
  ProjektInfo* Material(const char* name, double phase) {
    ProjektInfo* p = Windowed(Wave(name, kFrames));
    const std::vector<int16_t> v = Clipped(phase);
    // The last argument is a byte count: 8000 values of two bytes make 16000. A non-fatal check is
    // used because a fatal one cannot stand in a function that returns a value.
    EXPECT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v.data(), kFrames * 2));
    return p;
  }
  // The user's own edit before the dialog: [500, 1500) silenced from the
  // menu; then the range the dialogs work on is marked.
  void SilenceHead(ProjektInfo* p) {
    // The command goes to the frame, so this project has to be the active one before it is sent.
    // The project passed last therefore stays active for the dialog that follows.
    frame_->MDIActivate(static_cast<CFrameWnd*>(p->pi_Window));
    ui::testing::Pump();
    SetRange(p, 500, 1500);
    Send(kSilence);
    // This range lies clear of the silenced one, so a dialog's processing and the menu's edit can
    // be told apart in the values.
    SetRange(p, 2000, 6000);
  }
  // Runs `open` with `act` answering the dialog it runs modally.
  static bool Answered(const std::function<void()>& open, const std::function<void(HWND)>& act) {
    // Stays false if no dialog ever appears, which the tests then report through the result of
    // `run`.
    bool opened = false;
    {
      ui::testing::ModalGuard guard(
          [&](HWND h) {
            opened = true;
            act(h);
            // `act` may already have closed the dialog. If it is still in its modal loop it is
            // cancelled here, since otherwise open() would not return.
            if (IsWindow(h) && ui::win::IsInModalLoop(h)) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
          },
          8000);
      open();
    }
    (void)StopPlayback(0x1);
    ui::testing::Pump();
    return opened;
  }

  // One way of listening inside a dialog and closing it. `takesStep`: the
  // dialog's OK processed the range with an undo step of its own.
  struct Listening {
    const char* name;
    // Returns false when the dialog did not open or when something needed to open it was missing.
    std::function<bool(UndoAfterListening&, ProjektInfo*)> run;
    bool takesStep;
  };
  static std::vector<Listening> Listenings() {
    auto declip = [](int close) {
      // The returned lambda outlives the call that made it, so `close` is captured by value. The
      // same holds for the other two factories.
      return [close](UndoAfterListening& t, ProjektInfo*) {
        return t.SendAnswered(kDeclipCommand, [close](HWND dlg) {
          // The second preview after a change replaces the first one's
          // project.
          for (const char* level : {"-0.5", "-1.0"}) {
            SetDlgItemText(dlg, CDeclip::kLevel, level);
            Leave(dlg, CDeclip::kLevel);
            Click(dlg, CDeclip::kPreview);
          }
          // The count is read before the closing click, while the dialog object still exists.
          EXPECT_EQ(static_cast<CDeclip*>(CWnd::FromHandle(dlg))->previewRuns(), 2);
          Click(dlg, close);
        });
      };
    };
    auto slotDialog = [](bool distortion, int close) {
      return [distortion, close](UndoAfterListening&, ProjektInfo* p) {
        SampleInfo* track = GetProjektSample(p, 0);
        TrackMixSettings* tms = GetTrackMixSettings(nullptr, track, nullptr);
        EffectSlotHooks& hooks = GetEffectSlotHooks();
        if (tms == nullptr || hooks.openDynamics == nullptr || hooks.openDistortion == nullptr) return false;
        return Answered(
            [&] {
              // The distortion dialog is handed the track's mix settings, not its samples, so even
              // its OK is listed as taking no undo step.
              if (distortion) (void)hooks.openDistortion(p, &tms->dynamics, 3, 0);
              else (void)hooks.openDynamics(p, track);
            },
            [close](HWND dlg) {
              Click(dlg, CCOMPR::kTest);
              Click(dlg, CCOMPR::kTest);
              Click(dlg, close);
            });
      };
    };
    auto engineDialog = [](int effectId, int test) {
      return [effectId, test](UndoAfterListening&, ProjektInfo*) {
        // Owns the effect for the whole modal run. `edited` is only a borrowed pointer and may
        // point to the filter inside the compound effect.
        std::unique_ptr<CAudioEffect> effect(CreateAudioEffect(effectId, nullptr, 0));
        if (effect == nullptr) return false;
        CAudioEffect* edited = effect.get();
        if (auto* compound = dynamic_cast<CCompoundDenoisDehiss*>(edited)) edited = compound->Filter();
        const bool opened = Answered([&] { (void)edited->OpenDialog(nullptr); },
                                     [test](HWND dlg) {
                                       Click(dlg, test);
                                       Click(dlg, test);
                                       Click(dlg, IDCANCEL);
                                     });
        return opened;
      };
    };
    return {
        {"declipper preview, Cancel", declip(IDCANCEL), false},
        {"declipper preview, OK", declip(IDOK), true},
        {"offline FFT filter preview, Cancel",
         [](UndoAfterListening& t, ProjektInfo*) {
           return t.SendAnswered(kFftFilterCommand, [](HWND dlg) {
             // A setting command sits between the two previews, so the second one follows a
             // change, as in the declipper case.
             for (int id : std::initializer_list<int>{OfflineSpectralDialog::kPreview, CDSP6_GL::kLimit,
                            OfflineSpectralDialog::kPreview})
               SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), 0);
             EXPECT_EQ(static_cast<OfflineSpectralDialog*>(CWnd::FromHandle(dlg))->previewRuns(), 2);
             SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
           });
         },
         false},
        {"dynamics Test, Cancel", slotDialog(false, IDCANCEL), false},
        {"distortion Test, OK", slotDialog(true, IDOK), false},
        {"stereo enhancer Test, Cancel", engineDialog(235, CDSP10::kTest), false},
        {"FFT processor Play/Stop, Cancel", engineDialog(363, CDSP9::kPlayStop), false},
    };
  }
};

TEST_F(UndoAfterListening, TheFramesUndoAndRedoReachTheEditedProject) {
  for (const Listening& l : Listenings()) {
    SCOPED_TRACE(l.name);
    ProjektInfo* p = Material(l.name, 0.0);
    const std::vector<int16_t> original = Clipped(0.0), silenced = Silenced(original);
    SilenceHead(p);
    ASSERT_EQ(Values(p), silenced) << "the menu's silence";
    ASSERT_TRUE(l.run(*this, p)) << "the dialog did not open";
    EXPECT_EQ(GetActiveProject(), p);
    const std::vector<int16_t> after = Values(p);
    if (l.takesStep) {
      // The comparison stops at 1900, 100 samples short of the marked range, and so covers the
      // silenced part and its surroundings.
      EXPECT_TRUE(std::equal(silenced.begin(), silenced.begin() + 1900, after.begin()));
      EXPECT_NE(after, silenced) << "OK did not process the range";
      Send(kUndo);
      EXPECT_EQ(Values(p), silenced) << "the dialog's own step";
    } else {
      EXPECT_EQ(after, silenced) << "listening changed the project";
    }
    // One step is left here in either case, the silence. Had the dialog left the frame pointing at
    // another project, the values would stay silenced.
    Send(kUndo);
    EXPECT_EQ(Values(p), original) << "undo of the silence";
    // After a dialog with its own step two steps have been undone, and a single Redo must bring
    // back only the older one.
    Send(kRedo);
    EXPECT_EQ(Values(p), silenced) << "redo of the silence";
    tmpl_->CloseAllDocuments(TRUE);
    ui::testing::Pump();
  }
}

TEST_F(UndoAfterListening, WithTwoProjectsOnlyTheOneListenedToIsUndone) {
  for (const Listening& l : Listenings()) {
    SCOPED_TRACE(l.name);
    ProjektInfo* first = Material("first", 0.0);
    ProjektInfo* second = Material("second", 1.0);
    const std::vector<int16_t> firstOriginal = Clipped(0.0), secondOriginal = Clipped(1.0);
    // The order matters: the second project is silenced last and is thus active when the dialog
    // opens. Each project then holds one silence to undo.
    SilenceHead(first);
    SilenceHead(second);
    ASSERT_TRUE(l.run(*this, second)) << "the dialog did not open";
    EXPECT_EQ(GetActiveProject(), second);
    // Takes back the dialog's own step first, so that the next Undo meets the silence in every
    // case.
    if (l.takesStep) Send(kUndo);
    Send(kUndo);
    EXPECT_EQ(Values(second), secondOriginal) << "the second's silence stays";
    EXPECT_EQ(Values(first), Silenced(firstOriginal)) << "the first was undone too";
    // Activating the first project moves the target of the frame's commands. Its silence must
    // still be undoable, and the second project must not change with it.
    frame_->MDIActivate(static_cast<CFrameWnd*>(first->pi_Window));
    ui::testing::Pump();
    Send(kUndo);
    EXPECT_EQ(Values(first), firstOriginal);
    EXPECT_EQ(Values(second), secondOriginal);
    tmpl_->CloseAllDocuments(TRUE);
    ui::testing::Pump();
  }
}

}  // namespace
}  // namespace rx
