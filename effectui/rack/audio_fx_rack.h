#pragma once
// The effect rack: one skinned window that stacks up to six modules (one per
// effect of a chain) above a frame strip with Reset, Close, OK and Help. The
// caller names the modules and their order; the rack never picks them from
// the chain. There is at most one rack: modeless (the section window and the
// mixer open it) or modal (the editor of one effect). The rack writes no
// settings; the caller starts and ends the chain's edit copies around it.
//
// User-interface thread only. The program-wide rack pointer is set and
// cleared under DSPLock, which the engine-side queries take too; OK and
// Cancel run the modules' final writes under PlayLock.
#include <array>
#include <memory>
#include <vector>

#include "effects/compute/master_block_feed.h"
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/jn_unibutton.h"

namespace rx {

struct AudioOutUnit;

// The modules a rack shows, in display order (at most six are made).
using RackModuleList = std::vector<TModuleID>;
inline constexpr int kRackModuleCapacity = 6;

// Makes the module object of a type (constructor only: it cuts its strip).
using RackModuleFactory = CAudioFXModule* (*)(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                              CDIB* builtLit);
// Replaces the class made for a type (null returns to the built-in one);
// returns the factory it replaced.
RackModuleFactory SetRackModuleFactory(TModuleID type, RackModuleFactory factory);
// The module of a type: a set factory, else the built-in class; null for
// types without a class.
CAudioFXModule* CreateRackModule(TModuleID type, const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                                 CDIB* builtLit);

class CAudioFXRack : public CBitmapDialog {
 public:
  static constexpr UINT kTemplateId = 900;
  enum : UINT { kResetBtn = 40861, kCloseBtn = 40853, kCloseBtn2 = 40854, kOKBtn = 40855, kHelpBtn = 40638 };
  static constexpr const char* kSkinSection = "audiofxrack";
  static constexpr const char* kNormalPicture = "FXRack_off";
  static constexpr const char* kLitPicture = "FXRack_on";

  CAudioFXRack(const RackModuleList& modules, CAudioEffect** chainReference);
  ~CAudioFXRack() override;

  INT_PTR DoModal() override;
  // Modeless.
  BOOL CreateModeless();
  void OnOK() override;
  void OnCancel() override;
  void OnClose();
  BOOL PreTranslateMessage(MSG* msg) override;

  [[nodiscard]] bool PicturesLoaded() const { return picturesLoaded_; }
  [[nodiscard]] bool IsModal() const { return modal_; }
  [[nodiscard]] bool IsShown() const { return shown_; }
  [[nodiscard]] int ModuleCount() const { return static_cast<int>(modules_.size()); }
  [[nodiscard]] CAudioFXModule* ModuleAt(int index) const;
  // The module table: the last module made of that type, null for none.
  [[nodiscard]] CAudioFXModule* ModuleOfType(TModuleID type) const;
  [[nodiscard]] CAudioEffect* Chain() const { return chain_; }
  [[nodiscard]] const RECT& FrameRect() const { return frameRect_; }
  [[nodiscard]] const CDIB* NormalPicture() const { return normal_.get(); }
  [[nodiscard]] JN_UniButton* FrameButton(UINT id);
  // Help at a client point: the first module whose strip holds it, else,
  // in the frame strip, the last module's topic.
  void HelpAt(POINT client);

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void OnFirstShow();
  // A modeless rack has no OK: its face leaves the stacked pictures.
  void CoverModalOnlyButtons();
  void EraseBackground(HDC dc);
  void PlaceOnScreen();
  void HelpAtCursor();
  void RouteCommand(WPARAM wParam, LPARAM lParam);
  // The brush of an edit field's background, or null for the default.
  HBRUSH EditFieldColours(HDC dc, HWND field);

  CAudioEffect** chainReference_ = nullptr;
  CAudioEffect* chain_ = nullptr;
  POINT frameOffset_{0, 0};
  RECT frameRect_{0, 0, 0, 0};
  std::unique_ptr<CDIB> normal_;
  std::unique_ptr<CDIB> lit_;
  JN_UniButton close_, ok_, help_, reset_;
  std::vector<std::unique_ptr<CAudioFXModule>> modules_;
  std::array<CAudioFXModule*, 21> table_{};
  bool modal_ = false;
  bool shown_ = false;
  bool picturesLoaded_ = false;
  // Backgrounds of the modules' edit fields, one per colour asked for.
  std::vector<std::pair<COLORREF, HBRUSH>> brushes_;
  // The normal picture as a device bitmap, made at the first erase: the
  // erase then copies only what it must repaint.
  HDC backgroundDC_ = nullptr;
  HBITMAP background_ = nullptr;
  HGDIOBJ oldBackground_ = nullptr;
};

// Program-wide entry points.
// A rack open: it is sent WM_CLOSE (a second call only closes). Else a
// modeless rack is made and shown; false when its pictures failed.
bool ShowAudioFXRack(const RackModuleList& modules, CAudioEffect** chain);
// A rack open: it is closed and the answer is -1. Else the modal rack's
// result (IDOK 1, IDCANCEL 2; 2 also when its pictures failed).
int RunAudioFXRack(const RackModuleList& modules, CAudioEffect** chain);
// One module: RunAudioFXRack's result when modal, else -1.
int OpenAudioFXRackForModule(CAudioEffect** chain, TModuleID id, BOOL modal);
TModuleID EffectIdToModuleId(AudioEffectId id);
bool ModuleListContains(const RackModuleList& list, TModuleID id);
// The module table of the open rack; null without rack and for type 2.
CAudioFXModule* GetAudioFXRackModule(TModuleID id);
CAudioFXRack* GetAudioFXRack();
bool IsAudioFXRackOpen();
bool IsAudioFXRackModal();
CWnd* GetAudioFXRackWindow();
void CloseAudioFXRack();
// Every module of an open rack: Refresh, UpdateMeters, SetLevels.
void RefreshAudioFXRackModules(int a, int b);
void UpdateAudioFXRackMeters();
void SetAudioFXRackLevels(float a, float b, float c, float d, int e, int f);
// The meter display of the open rack's stereo enhancer module, or null.
CWnd* GetRackStereoMeterDisplay();

// The displays that follow what plays, on the main window's 30 ms timer
// (user-interface thread): a reset the playback asked for runs first; with
// `unit` (the playing lead unit) and a buffer of it audible, the block of
// that buffer being heard is measured: its peaks raise the held ones and
// its frames go to the stereo meter; otherwise the peaks the mixing thread
// fed do. The held peaks go to the rack's level displays (dB, -100 for
// silence) before the modules' meter tick; last, they decay with `speedMs`
// (the playback display speed).
void FeedPlaybackVisualisation(const AudioOutUnit* unit, int64_t nowMs, int32_t speedMs);
// The peaks (16-bit scale) and, into stereo16 when given, the 16-bit
// stereo dots of `frames` frames of 32-bit float device data: each value
// times 32767, clamped to the 16-bit range.
void MeasureFloatDeviceBlock(const uint8_t* data, int32_t frames, int32_t channels, int32_t peaks[2],
                             int16_t* stereo16);
// Drops the held peaks, sets the rack's levels to -100 dB and takes the
// dots off the stereo meter (its window repainted). Runs when play stops.
void ResetPlaybackLevels();
// The held peaks (for the level displays).
[[nodiscard]] const PlaybackPeaks& GetPlaybackPeaks();
// No display asks the playback for RMS levels.
[[nodiscard]] inline bool IsRmsMeterShown() { return false; }
// Engine-side queries, under DSPLock.
bool IsRackBrillianceModuleShown();
bool IsRackSpectralSimulationModuleShown();
bool IsRackDenoiserModuleShown();
// The engine (kind 3) of the rack's denoiser module's effect, or null.
void* GetRackDenoiserEngine();

// The timed demonstration of where a preset is chosen (the help panel of
// the section window starts it, the main frame's 30 ms timer ticks it):
// half a second after a rack shows the effect's module, its preset menu
// opens; two seconds later the menu closes and the preset is applied.
// Effect 0 or index 0 stops it. Effect 350 with index -2 checks the
// denoiser's low-cut switch instead, after two seconds.
void StartRackPresetDemo(AudioEffectId effectId, int index);
void RackPresetDemoTick(DWORD now);
// While armed and the rack shows the module: the index when it is 0 or
// less, else the module's preset menu base + index; otherwise 0. The
// preset menu makes it its default item.
int GetRackPresetDemoCommand();
// The command the demonstration posts for effect 362.
void SetRackPresetDemoCommand(int command);

// Lets the effect slots of the mixer and the section window open the rack
// (their rack-module and open hooks) and the engine dialogs reach their
// modules (the registry's opener). Null uninstalls.
void InstallAudioFXRackHooks(bool install);

}  // namespace rx
