#pragma once
// The effect section window: the skinned front panel under the project
// windows. The project page shows one section at a time (import, effect or
// export) bound to the master chain of the shown project; the object page
// (the object editor) shows the same strips bound to the chain of one
// audio object, inside edit copies of the object's chains. Each strip
// drives one effect of the bound chain directly (on/off, one parameter on
// a fader, presets); the edit buttons open the effect's editor.
//
// User-interface thread only, except where a function says otherwise. The
// page borrows the effects of the bound chain: its effect pointers are
// valid only while that chain stays bound.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "engine/core/records.h"
#include "guikit/controls/menu.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/dib/dib.h"
#include "effects/framework/rack_page.h"
#include "effectui/services/rack_skin.h"
#include "effectui/services/rack_transport.h"
#include "effectui/rack/insert_slot_strips.h"
#include "effectui/rack/object_section_controls.h"

namespace rx {

// The section a page shows (bits).
enum AudioFXSectionKind : int {
  kAudioFXEffectSection = 1,
  kAudioFXImportSection = 2,
  kAudioFXExportSection = 4,
  kAudioFXObjectSection = 8,
};

// The strips' effect slots of a page, in lookup order.
enum AudioFXStrip : int {
  kStripDeclicker,
  kStripDecrackler,
  kStripDeclipper,
  kStripDenoiser,
  kStripDehisser,
  kStripStereoEnhancer,
  kStripEqualiser,
  kStripBrilliance,
  kStripSoundCloner,
  kStripDynamics,          // the compressor family
  kStripAdvancedDynamics,  // effect 237, when the chain has no compressor
  kStripMultiband,
  kStripUnused,
  kStripReverb,
  kStripSpare,
  kStripSlots,
};

// Control ids the page and its neighbours share.
inline constexpr int kBypassAllButtonId = 40707;
inline constexpr int kFirstPresetMenuCommand = 40760;
inline constexpr int kLastPresetMenuCommand = 40799;
inline constexpr UINT WM_FADER_MOVED = 1230;
inline constexpr UINT WM_FADER_MOVED_VERTICAL = 1231;
// A skinned control under the resting mouse (wParam its id).
inline constexpr UINT WM_CONTROL_UNDER_MOUSE = 1308;
// A help-assistant section (wParam a HelpAssistantSection*).
inline constexpr UINT WM_HELP_ASSISTANT_SECTION = 1178;
// The child-window id of a project page docked in the main frame.
inline constexpr UINT kDockedPageId = 0xE8F0;

class CAudioFXPage;

// The area of the project page that the transport, volume and meter
// controls use: a window that builds them installs this; the page calls it
// once its own controls exist (section kind in `kind`) and hands every
// command and fader move it does not know itself on to `command`/`fader`
// (true when taken). Empty members are skipped.
struct AudioFXPageAreaHooks {
  void (*createControls)(CAudioFXPage* page, int kind) = nullptr;
  bool (*command)(CAudioFXPage* page, int id, int code) = nullptr;
  bool (*fader)(CAudioFXPage* page, int id, int position) = nullptr;
  void (*timer)(CAudioFXPage* page) = nullptr;
  // The object section's description text (the object's short form).
  std::string (*objectDescription)(ProjektInfo* project, PlayListEntry* object) = nullptr;

  // What the pages ask of the program's project windows and menus, which
  // the shell installs when it makes the effect section. Empty, each does
  // what it does without a main window:
  // A changed project's caption (with its modified mark) on its window;
  // empty: no window shows it.
  void (*updateProjectCaption)(ProjektInfo* project) = nullptr;
  // Whether the program offers a command in its menus; empty: every one.
  bool (*isCommandVisible)(uint32_t id) = nullptr;
  // The kind of the popup list whose items the shared command ids
  // (kRackPopupFirstId..kRackPopupLastId) now stand for (12 the cleaning,
  // 13 the mastering settings files of the load/save menus), and setting
  // it when a page shows such a list; empty: no list (0), and nothing set.
  int (*popupCommandKind)() = nullptr;
  void (*setPopupCommandKind)(int kind, int argument) = nullptr;
};
AudioFXPageAreaHooks& GetAudioFXPageAreaHooks();

class CAudioFXPage : public CBitmapWnd {
 public:
  explicit CAudioFXPage(int kind);
  ~CAudioFXPage() override;
  CAudioFXPage(const CAudioFXPage&) = delete;
  CAudioFXPage& operator=(const CAudioFXPage&) = delete;

  [[nodiscard]] int Kind() const { return kind_; }
  [[nodiscard]] bool IsObjectPage() const { return (kind_ & kAudioFXObjectSection) != 0; }
  [[nodiscard]] bool HasStrips() const { return (kind_ & (kAudioFXImportSection | kAudioFXExportSection)) == 0; }
  [[nodiscard]] bool PicturesLoaded() const { return picturesLoaded_; }
  [[nodiscard]] const char* SkinSection() const { return IsObjectPage() ? "objectfxsection" : "fxsection"; }
  [[nodiscard]] int PictureWidth() const;
  [[nodiscard]] int PictureHeight() const;
  // The section pictures (off, on and highlight state) the controls are
  // cut from; null when missing.
  [[nodiscard]] const CDIB* OffPicture() const { return off_.get(); }
  [[nodiscard]] const CDIB* OnPicture() const { return on_.get(); }
  [[nodiscard]] const CDIB* HighlightPicture() const { return highlight_.get(); }
  // The transport, volume and meter controls (every page), the object
  // section's own controls (object page) and the plug-in strips (pages with
  // strips); null before the controls exist or where the page has none.
  [[nodiscard]] AudioFXTransportArea* Transport() const { return transport_.get(); }
  [[nodiscard]] ObjectSectionControls* ObjectControls() const { return objectControls_.get(); }
  [[nodiscard]] PluginStripControls* PluginStrips() const { return pluginStrips_.get(); }
  // Gives the areas the shown project and object (every binding).
  void ScopeAreasNow();

  // Binds the chain its holder holds (one reference taken), letting go of
  // the old one; without a chain the strips' effects are cleared. refresh
  // >= 0 refreshes the controls from the chain.
  void SetChain(CAudioEffect** holder, int refresh);
  [[nodiscard]] bool HasChain() const { return chain_ != nullptr; }
  [[nodiscard]] CAudioEffect** ChainHolder() const { return holder_; }
  [[nodiscard]] CAudioEffect* Chain() const { return chain_; }
  [[nodiscard]] PlayListEntry* GetObject(bool check) const;
  // Refreshes every strip, the bypass button and the volume from the
  // bound chain (nothing before the window exists).
  void UpdateFromChain();
  // The matching preset's display name, or "User", on a preset button; an
  // empty text without an effect.
  void ShowPresetName(CAudioEffect* effect, JN_UniButton* button, int group);
  [[nodiscard]] CAudioEffect* StripEffect(int strip) const { return effects_[size_t(strip)]; }

  // The strip commands.
  void ToggleEffect(CAudioEffect* effect, JN_UniButton* button, JN_Fader* fader);
  void OnFaderChanged(int id, int position);
  void ShowEffectPresetMenu(CAudioEffect* effect, const RECT& rect);
  void OnEffectPresetCommand(int id);
  void EditEffect(int id);
  void OnBypassAll();
  void ShowLoadSaveMenu(int family);
  // The effect and kind of the preset menu the page shows (the popup
  // context); the menu's items arrive through OnEffectPresetCommand.
  void SetPopupTarget(CAudioEffect* effect, int kind) {
    popupEffect_ = effect;
    popupKind_ = kind;
  }

  // Whether the chain was made by opening the object page and left
  // untouched since (closing the page then removes it again).
  [[nodiscard]] bool ChainUntouched() const { return chainUntouched_; }
  void SetChainUntouched(bool untouched) { chainUntouched_ = untouched; }
  // The members on when the page made the chain.
  void RememberMembersOn(std::vector<AudioEffectId> ids) { initialOn_ = std::move(ids); }
  // Marks the shown project as changed (first change only).
  void MarkProjectChanged();

  // Controls by id; null when the page has none (its key was missing).
  [[nodiscard]] JN_UniButton* Button(int id) const;
  [[nodiscard]] JN_Fader* Fader(int id) const;
  [[nodiscard]] JN_PeakMeterCtrl* Meter(int id) const;
  [[nodiscard]] JN_Static* Text(int id) const;
  // Makes the controls of a kind (true when its key was found); used by the
  // page itself and by the area hooks.
  JN_UniButton* AddButton(const char* key, int id, int style, bool withText);
  JN_Fader* AddFader(const char* key, int id, int range, int defaultValue, int position, const char* thumbKey,
                     int style);
  JN_PeakMeterCtrl* AddMeter(const char* key, int id, int range, int style);
  JN_Static* AddText(const char* key, int id, const char* text, int size, DWORD windowStyle, const char* section,
                     const CDIB* background);
  [[nodiscard]] bool ControlsCreated() const { return controlsCreated_; }
  [[nodiscard]] const AudioFXMenuLook& MenuLook() const { return menuLook_; }
  [[nodiscard]] int RegionPoints() const { return regionPoints_; }
  CDynMenu& Menu() { return menu_; }
  // Keeps the page from deleting itself when its window goes (tests and
  // owners that delete it themselves).
  void SetKeepOnDestroy(bool keep) { keep_ = keep; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

 private:
  void CreateControls();
  void CreateStripControls();
  void ReadMenuLookAndRegion();
  void OnCommand(int id, int code);
  void OnClose();
  void OnDestroy();
  void Activate();
  void RefreshStrip(int strip);
  bool EnsureEffectOn(CAudioEffect* effect, JN_UniButton* button, JN_Fader* fader);
  void AfterStripFader(int strip, CAudioEffect* effect);
  void RefreshDenoiserNoisePrint(CAudioEffect* denoiser, JN_UniButton* button);
  void CreateAreas();
  bool AreaCommand(int id, int code);
  bool AreaFader(int id, int position);
  // A volume change of the object page refreshes the project window at the
  // next release, double click or timer tick.
  void TakeAreaRefresh();

  int kind_;
  bool picturesLoaded_ = false;
  // The analyser strip of the enlarged layout; the rest is the base's.
  void EraseBackground(HDC dc);
  std::unique_ptr<CDIB> off_, on_, highlight_, analyzer_, analyzerLU_;
  CAudioEffect** holder_ = nullptr;
  CAudioEffect* chain_ = nullptr;
  std::array<CAudioEffect*, kStripSlots> effects_{};
  CAudioEffect* popupEffect_ = nullptr;
  int popupKind_ = 0;
  std::map<int, std::unique_ptr<JN_UniButton>> buttons_;
  std::map<int, std::unique_ptr<JN_Fader>> faders_;
  std::map<int, std::unique_ptr<JN_PeakMeterCtrl>> meters_;
  std::map<int, std::unique_ptr<JN_Static>> texts_;
  std::map<std::string, std::unique_ptr<CDIB>> thumbs_;
  CDynMenu menu_;
  AudioFXMenuLook menuLook_;
  int regionPoints_ = 0;
  bool controlsCreated_ = false;
  bool chainUntouched_ = false;
  std::vector<AudioEffectId> initialOn_;
  bool clipMarkShown_ = false;
  bool keep_ = false;
  bool slideStarted_ = false;
  std::string tipText_;  // the text the tooltip shows now
  std::unique_ptr<AudioFXTransportArea> transport_;
  std::unique_ptr<ObjectSectionControls> objectControls_;
  std::unique_ptr<PluginStripControls> pluginStrips_;
};

// The two pages, the shown project and object and the object's backup.
struct AudioFXRackState {
  CAudioFXPage* pages[2] = {nullptr, nullptr};
  ProjektInfo* project = nullptr;
  PlayListEntry* object = nullptr;
  int menuPage = -1;  // the page of the last load/save menu
  // The object as it was when the object page bound it (Cancel's source).
  PlayListEntry* backup = nullptr;
  std::recursive_mutex lock;
};
AudioFXRackState& GetAudioFXRackState();

// 1 on success (also when the page existed and was asked to close), 0
// when its pictures are missing ("FX Section Bitmaps could not be
// loaded."). top -1: under the main window's client area.
int CreateAudioFXPage(int left, int top, PlayListEntry* object, int kind);
void CloseAudioFXPage(int index);
void ShowProjectAudioFXPage(ProjektInfo* project);
void CloseObjectAudioFXPage();
[[nodiscard]] CAudioFXPage* GetAudioFXPage(int index);
[[nodiscard]] CAudioFXPage* FindAudioFXPage(int index);
[[nodiscard]] bool IsAudioFXPageObject(ProjektInfo* project, PlayListEntry* object);
[[nodiscard]] bool ObjectHasActiveEffects(ProjektInfo* project, PlayListEntry* object);
// An undo step of the shown project ("Effect" for an arrangement; the
// steps an object page takes while it is open are one).
void TakeAudioFXUndoStep();
inline constexpr int32_t kAudioFXPageMergeKey = 12;
[[nodiscard]] bool AudioFXPageHasChain();
void ClearObjectEditorMarks(ProjektInfo* project);
void ShowMarkedObjectInPage(ProjektInfo* project);
void NotifyAudioFXPageStub();
[[nodiscard]] bool IsAudioFXPageControlBlocked(HWND window, int commandId);
// The main window's enlarged layout (the analyser window docked beside the
// project page): while it is on, the project page's rightmost 8 pixels
// show the analyser panels' pictures. Setting it repaints the page.
void SetAudioFXPageEnlargedLayout(bool on);
[[nodiscard]] bool IsAudioFXPageEnlargedLayout();
// Gives the open analyser window (the playback visualisation's kind 9) its
// place beside the project page (AnalyzerWindowRect); nothing without the
// window, the page or `mainWindow`.
void PlaceAnalyzerWindow(CWnd* mainWindow);
// The main window entered its maximised mode: the analyser window moves
// next to the project page.
void AlignRackPageWindows(CWnd* mainWindow);

// What the playback side and the main window's timers tell both pages; each
// forwards to the pages' transport areas (nothing without a page).
// Levels in dB; the object page's play toggle follows the playing project's
// position.
void UpdateLevelMeters(double leftDb, double rightDb);
void ResetLevelMeters();
void UpdatePositionDisplay(ProjektInfo* project, int64_t position);
void UpdateTransportButtons(bool playing);
void UpdateCDMeter(ProjektInfo* project);
// Any thread (the playback side reports its load).
void SetCPUUsageText(const char* text);
void SetVideoButtonState(bool on);
void SetAnalyzerButtonState(bool on);
void SetVoiceOverButtonState(bool on);
void RepaintAudioFXPages();
// The object section's controls' hooks, shared by every object page; the
// page fills what it knows itself, the shell the rest (editor mark, help).
ObjectSectionControls::Hooks& GetObjectSectionHooks();
// The kind of the popup menu whose shared ids (34600..36399) a page
// answers: 40 the object page's factors, 17/26/28 the plug-in insert menu.
int GetAudioFXPageMenuKind();
void SetAudioFXPageMenuKind(int kind);

// The state bit (ple_State) of the object shown in the object editor. Not a
// bit of ple_Flags: there 0x200000 switches the object's left channel off.
inline constexpr uint32_t kObjectEditorMark = 0x200000;
// The object flag of an object switched off by bypass-all.
inline constexpr uint32_t kObjectBypassAllMark = 0x20000;
// The master mix flag of bypass-all.
inline constexpr uint32_t kMasterBypassAllBit = 0x20;

}  // namespace rx
