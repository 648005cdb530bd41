#pragma once
// Spectral cleaning: the spectrogram of 20 seconds of the arrangement
// object under the cursor, with tools to mark time-frequency regions. Each
// region is repaired at once in a preview copy of the object's audio and
// written into the region list of the object's spectral repair effect,
// which repairs it whenever the object plays or is rendered. The effect is
// switched on while the dialog shows its object, so that Play hears the
// repairs. "Calculate" keeps the regions and, with one in use, the effect
// switched on; "Cancel" gives the preview, the list and the effect's switch
// back as they were when the dialog opened.
//
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/restoration/region_repair.h"
#include "effects/restoration/repair_regions.h"
#include "effectui/curves/sonogram_view.h"
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_frame.h"
#include "guikit/controls/static.h"
#include "guikit/framework/dib.h"

// A display scheme of the view.
struct DisplayScheme {
  std::string name;
  std::string colorFile = "Jet9";
  float brightness = 4.0f;
  float contrast = 100.0f;
  int32_t fftSize = 1024;
  bool translucentMarks = true;
};

class CDSP16 : public rx::CBeautyDialog {
 public:
  enum Ids {
    kToolSelect = 4249, kToolDraw = 4250, kToolZoom = 4255, kToolNavigate = 4256,
    kPlay = 3964, kPlayLoop = 3969, kStop = 92, kHelp = 57670, kBypass = 301,
    kLeft = 4622, kRight = 4623, kGrid = 236, kPlayInverse = 4627,
    kCalcMode = 4618, kScheme = 4619, kStrength = 4620, kChannelLabel = 4626, kView = 4061,
    kCopyToMarkers = 4633, kPreviousMarker = 4635, kNextMarker = 4636, kToggleMarker = 4637,
    kRegionFftSize = 4629, kTutorialVideo = 4632,
    kSeparatorTools = 4624, kSeparatorView = 4625, kSeparatorMarkers = 4628,
    kUpperEdge = 4503, kLeftEdge = 4504, kLowerEdge = 4505, kBottomCorner = 4506, kTopRightCorner = 4507,
    kUpperBand = 4432, kLowerBand = 4341, kKeyboard = 4498,
  };
  // The pieces of the frame around the view, in front of it: the upper and
  // left edges stretched along the view, the lower-left piece and the two
  // corners at their picture's size.
  static constexpr int kFrameParts = 5;
  static constexpr int kFramePartIds[kFrameParts] = {kUpperEdge, kLeftEdge, kLowerEdge, kBottomCorner,
                                                     kTopRightCorner};
  // The dialog's look: section "SD" of "v8_style.ini" in the skin folder,
  // each key's own default where the file lacks it. The pictures the
  // rectangles cut from ("v8_style_spectral.bmp", "..._down.bmp") may be
  // missing: then plain controls stand in for the pictured ones.
  struct Look {
    RECT pen[8]{}, penRight[8]{};
    RECT markerLeft{}, markerSet{}, markerRight{}, markerArea{};
    RECT separator{}, keyboard{};
    // The frame pieces (in kFramePartIds' order) and the stretched edges'
    // margins, which keep their ends unstretched.
    RECT frame[kFrameParts]{};
    RECT upperEdgeMargins{}, leftEdgeMargins{};
    LOGFONT labelFont{};
    COLORREF labelColour = 0;
    bool pictures = false;
  };
  static Look ReadLook();
  // The labels drawn in the look's label font and colour.
  static constexpr int kLabelIds[4] = {4617, 4616, kChannelLabel, 4621};
  // One remembered view: a time and a frequency range.
  struct ViewMemory {
    int64_t from = 0, to = 0;
    double freqFrom = 0.0, freqTo = 0.0;
  };
  static constexpr UINT kTemplateId = 2887;
  [[nodiscard]] const Look& look() const { return look_; }
  // The picture the frame pieces are cut from: the skin's, else one made
  // here with each piece at its place of the look.
  [[nodiscard]] const rx::CQV_DIB& stylePicture() const { return stylePicture_; }

  explicit CDSP16(rx::ProjektInfo* project);
  ~CDSP16() override;

  // Scheme files ("*.scv", section "SpectralClean") of the folder, or the
  // five built-in schemes when it holds none.
  static std::vector<DisplayScheme> LoadDisplaySchemes(const std::string& folder);
  void ApplyDisplayScheme(int index);
  // The FFT size of a region FFT-size list item: 256, 512, 1024, 2048
  // (items outside 0..3 are held to the nearest).
  [[nodiscard]] static int32_t RegionFftSizeFromIndex(int index);
  // Every region and the new ones repair at this size, and so does the
  // object's effect ("sizefftfilter_req").
  void ApplyRegionFftSize(int32_t size);
  [[nodiscard]] const std::vector<DisplayScheme>& schemes() const { return schemes_; }

  SD_Freehand& view() { return view_; }
  [[nodiscard]] const SpectralSampleWindow& section() const { return section_; }
  [[nodiscard]] CSpectrInt* effect() const { return effect_; }
  [[nodiscard]] bool mono() const { return mono_; }
  [[nodiscard]] rx::PlayListEntry* object() const { return object_; }
  // Sets the tool on the left button (0..7) and refreshes the buttons.
  void SelectTool(int tool);
  [[nodiscard]] int leftTool() const { return leftTool_; }
  [[nodiscard]] int rightTool() const { return rightTool_; }
  // The tool (0..7) on the right button.
  void SelectRightTool(int tool);

  // The window's first place: the rectangle of the last opening when it
  // lies within the union of the desktop and the main window, is at least
  // 200 x 200 and its top not above -100; else the main window's (left at
  // least 0, 100 lower), at most 830 wide and 500 high, centred where cut.
  static RECT PlaceWindow(const RECT* remembered, const RECT& desktop, const RECT& mainWindow);
  // The smallest window the controls fit in (set by the layout).
  [[nodiscard]] SIZE minimumSize() const { return SIZE{minWidth_, minHeight_}; }
  // Places the tool row, the bottom row and the view in the client area.
  void ArrangeControls();

  // Where a play from `position` starts: 2000 samples before a region
  // (not one already calculated) whose span [left - 2000, right) holds it,
  // never before 0; else the position itself.
  static int64_t PlayStartBeforeRegion(const std::vector<RepairRegion>& regions, int64_t position);
  // The next (direction 1) or previous (-1) marker from position that is a
  // click marker ("C"), or with onlyClick false also one without the CD
  // kind bits 0x1E00, inside the object (with none: inside any object of
  // the project); -1 when there is none.
  static int64_t FindClickMarker(rx::ProjektInfo* project, rx::PlayListEntry* object, int64_t position,
                                 int direction, bool onlyClick);
  // The dialog's cursor (a project position) and the transport's state
  // (1 playing, 3 stopped).
  [[nodiscard]] int64_t cursor() const { return cursor_; }
  [[nodiscard]] int transportState() const { return transportState_; }
  // Play Loop plays this long from the cursor.
  static constexpr int kLoopPreRollMs = 3000;
  [[nodiscard]] bool playLoop() const { return playLoop_; }
  [[nodiscard]] const ViewMemory& viewMemory(int slot) const { return memories_[slot]; }
  [[nodiscard]] bool memoryStored(int slot) const { return slot >= 1 && slot <= 3 && stored_[slot - 1]; }
  [[nodiscard]] int keyRepeat() const { return keyRepeat_; }
  // The tutorial video the installation names ("TutorialVideoSpectralCleaning"
  // of "Install.cfg" beside the program, else of the skin's description);
  // empty when none is named.
  static std::string TutorialVideoFile();
  // This program has no video window: the request is refused with a
  // message that names the video file, when there is one, to open elsewhere.
  static const char* const kNoVideoWindowText;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The dialog's keys act whichever of its controls has the focus.
  BOOL PreTranslateMessage(MSG* msg) override;
  friend struct SpectralDesignerHooks;

 private:
  // The arrangement object under the project's cursor, its section, the
  // channel choice; false when there is none or its audio cannot be read.
  bool LoadObjectAt(bool clearRegions);
  bool LoadSampleWindow(rx::PlayListEntry* object, int64_t cursor);
  // The regions the object's records hold inside the section, repaired in
  // the preview; the ids of the others are kept apart, so that no change
  // here frees their records and no new region takes their id.
  void LoadRegionsFromRecords();
  // "Left" and "Right" for a stereo source; for a mono one only "Channel:"
  // with "  Mono" after it.
  void ShowChannelChoice();
  // On opening: the object, then the scheme of the last opening (else the
  // first).
  void LoadObjectAtCursor();
  // Ctrl+Z / Ctrl+Y: false when there is no step.
  bool UndoRedo(bool redo);
  // Ctrl+Delete: every region gone as one undo step; false when there was
  // none.
  bool ClearAllRegions();
  void OnViewChanged(int flags);
  // Repairs a region in the preview (how 0) or gives its span the untouched
  // audio back (bit 0), at its previous rectangle with bit 1.
  bool ProcessRegion(const RepairRegion& r, const std::vector<RepairRegion>& regions, int how, int32_t mode);
  [[nodiscard]] int32_t ChannelMask() const;
  [[nodiscard]] bool Checked(int id) const;
  void RefreshButtons();
  bool OnKey(UINT key);
  void OnPlay();
  void OnStop();
  void OnBypass();
  void OnTutorialVideo();
  void JumpToMarker(int direction, bool ctrl);
  void CenterOnPosition(int64_t position);
  void ToggleMarkerAtPlayPosition();
  void CopyRegionToClickMarkers();
  void StoreViewMemory(int slot, bool time, bool frequency);
  void RecallViewMemory(int slot, bool time, bool frequency);
  void ScrollTime(bool left, bool shift);
  void OnOk();
  void OnCancel() override;

  SD_Freehand view_;
  CToolTipCtrl tips_;
  rx::ProjektInfo* project_;
  rx::PlayListEntry* object_ = nullptr;
  CSpectrInt* effect_ = nullptr;
  SpectralSampleWindow section_;
  SpectralRepairProcessor processor_;
  std::vector<uint8_t> listAtOpening_;
  bool onAtOpening_ = false;  // the effect's switch when its object was loaded
  std::vector<int32_t> otherIds_;  // records outside the section
  std::vector<DisplayScheme> schemes_;
  bool mono_ = false;
  bool monoShown_ = false;
  std::string channelLabel_;  // the template's "Channel:" text
  int leftTool_ = 1;
  int rightTool_ = 6;
  int64_t cursor_ = 0;
  int transportState_ = 3;
  bool playLoop_ = false;
  ViewMemory memories_[10];
  bool stored_[3] = {};
  int keyRepeat_ = 0;
  double scrollDivisor_ = 1000.0;
  int minWidth_ = 0, minHeight_ = 0;
  RECT windowRect_{};
  bool arranging_ = false;
  Look look_;
  HFONT labelFont_ = nullptr;  // owned
  rx::CQV_DIB stylePicture_, bandPicture_;
  std::unique_ptr<rx::CQV_Static> frameParts_[kFrameParts];
  std::unique_ptr<rx::CQV_ColorFrame> bands_[2];
  void CreateFrameAndBands();
  // The frame pieces at the view's edges and corners.
  void ArrangeFrame(const RECT& view);
};

// The string id of a control's tooltip, 0 for a control without one; the
// tip's text (string table, else the built-in text), empty without one.
int SpectralTooltipStringId(int controlId);
std::string SpectralTooltipText(int controlId);

// What the rest of the program tells the open dialog; each does nothing
// while none is open. Playback stopped: the dialog's Stop. Playback started
// for its project: its transport shows playing. Its project deleted: the
// window goes. Show range: the view shows [a, b] when inside its totals.
// Cursor moved in its project: the dialog's cursor and play line follow.
struct SpectralDesignerHooks {
  static void PlaybackStopped();
  static void PlaybackStarted(rx::ProjektInfo* project);
  static void ProjectDeleted(rx::ProjektInfo* project);
  // The tooltip hit test: a window whose parent is the open dialog.
  static bool IsDesignerWindow(HWND window);
  static void ShowRange(int64_t from, int64_t to);
  static void CursorMoved(rx::ProjektInfo* project, int64_t position);
  // The open dialog (tests), null when none.
  static CDSP16* OpenDialog();
};

// Runs the dialog for an arrangement (null: the one the mixer shows): IDOK
// or IDCANCEL (also when there is none).
int OpenSpectralCleaningDialog(rx::ProjektInfo* project);
// The dialog becomes the spectral repair effect's designer, and the
// program's play state, play position and project deletions reach it
// (SpectralDesignerHooks). Remove undoes both. Main thread.
void InstallSpectralCleaningDialog();
void RemoveSpectralCleaningDialog();
// Sets a marker named by the next free number at a project position, with
// its undo step; installed by the program (null: covered click markers
// stay).
using NumberedMarkerSetter = void (*)(rx::ProjektInfo* project, int64_t position);
void SetSpectralCleaningMarkerSetter(NumberedMarkerSetter setter);
// With both channels processed: every click marker ("C", or one without
// CD kind bits) inside a region of the object's list is replaced by a
// numbered marker at its place. The count replaced.
int RemoveCoveredClickMarkers(rx::ProjektInfo* project, rx::PlayListEntry* object, CSpectrInt* effect);
// The window's place remembered for the next opening in this run of the
// program; forgotten, the next opening is placed by the main window.
void ForgetSpectralCleaningPlace();
// The name of the scheme applied last in this run of the program.
std::string& LastDisplaySchemeName();
