#pragma once
// The spectrogram view of spectral cleaning: time left to right, frequency
// bottom to top, drawn from the working copy of the loaded section, with
// the repair regions as rectangles over it. Each region is one slice of
// the view's slice set, the one list the gestures, the drawing and the
// owner work on; the slices mirror the record list of the object's
// spectral repair effect: the owner writes them into the list when told,
// and the undo history is one of that list (ten copies at most), so that
// what comes back is what the effect held. The
// tools mark, select, zoom and move; the owner hears of the view as of
// any curve window (message 1279, curve 0): code 1 the regions changed,
// 2 the display scheme changed, 0x101 values are changing (code 1
// follows); the curve window's other codes (0x4000 a new range) ask
// nothing of it.
// The project's marked range lies over the picture as a light band, and
// the buttons Delete, Show source and Bypass float beside the selected
// region.
//
// User-interface thread only. The section record belongs to the owner and
// must outlive the view's use of it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/restoration/repair_regions.h"
#include "engine/core/records.h"
#include "effectui/curves/hv_freehand.h"
#include "effectui/curves/slice_set.h"
#include "effectui/curves/slice_undo.h"
#include "effectui/curves/slice_picture.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/dib.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {
class CQV_CreateCtrl;
}

// Region flags the view sets for its owner.
inline constexpr uint32_t kRegionNeedsRepair = 0x04;
inline constexpr uint32_t kRegionSelected = 0x01;

// The colours of the regions and the scale strip, each 0xAABBGGRR (alpha
// in the top byte; 0 alpha: no fill).
struct RegionColours {
  uint32_t fill = 0x00000000, frame = 0xFF966464;
  uint32_t fillSelected = 0x64FF0000, frameSelected = 0xFFB4827C;
  uint32_t fillCalculated = 0x00000000, frameCalculated = 0xFF009B00;
  uint32_t fillCalculatedSelected = 0x00000000, frameCalculatedSelected = 0xFF00FF00;
  uint32_t scaleBackground = 0x00000000;
};

// A colour key of section "SD" of the skin description: four numbers R, G,
// B, A. With noTranslucency the key with "NoAlpha" appended is tried
// first. A missing key, or one whose first three numbers are not all within
// 0..255, gives `fallback`; a fourth number outside 0..255 gives alpha 0.
[[nodiscard]] uint32_t ReadRegionColourKey(const char* key, uint32_t fallback, bool noTranslucency);

// The spectrogram is a curve window of its own kind: it keeps the curve
// window's ruler strip (x flag 0x20) over the time line and draws no
// curves; it tells its owner with the curve window's notifications.
class SD_Freehand : public HV_Freehand {
 public:
  // The codes of its notifications beside the curve window's own.
  static constexpr int kRegionsChanged = kNotifyChanged, kSchemeChanged = kNotifyReload, kRegionsChanging = 0x101;
  enum Tool : int32_t { kToolSelect = 0, kToolDraw = 1, kToolZoom = 6, kToolNavigate = 7 };

  SD_Freehand() = default;
  ~SD_Freehand() override;
  // Takes over the owner's item: false when there is none.
  bool Attach(UINT controlId, CWnd* owner);

  // The section shown (null: none) and its source rate.
  void SetSection(const SpectralSampleWindow* section, float sampleRate);
  void SetTotalRanges(int64_t timeMin, int64_t timeMax, double freqMin, double freqMax);
  // Clamped into the total range; at least 16 samples wide.
  void ShowTime(int64_t from, int64_t to);
  void ShowFrequency(double from, double to);
  [[nodiscard]] int64_t TimeMin() const { return timeMin_; }
  [[nodiscard]] int64_t TimeMax() const { return timeMax_; }
  [[nodiscard]] int64_t ViewFrom() const { return viewFrom_; }
  [[nodiscard]] int64_t ViewTo() const { return viewTo_; }
  [[nodiscard]] double FreqFrom() const { return freqFrom_; }
  [[nodiscard]] double FreqTo() const { return freqTo_; }
  [[nodiscard]] double FreqMax() const { return freqMax_; }

  // The palette file "<name>.scp", else "<name>.pal", of the preset folder
  // (lines "%d %d %d"); without one the built-in tables ("Jet5", "Jet8",
  // "Jet9", "Spring", "Speech"); else a grey ramp and false.
  // The display setters take `notify`: true also tells the owner that the
  // display scheme changed (code kSchemeChanged, posted), as when the user
  // changed it; false is the owner's own set-up.
  bool LoadColorTable(const std::string& name, bool notify = false);
  [[nodiscard]] const std::string& ColorTable() const { return colorName_; }
  // Entry i of the table, 0x00RRGGBB.
  [[nodiscard]] uint32_t PaletteEntry(int i) const { return palette_[i & 255]; }
  void SetBrightness(float b, bool notify = false) {
    brightness_ = b;
    SchemeChanged(notify);
  }
  void SetContrast(float c, bool notify = false) {
    contrast_ = c;
    SchemeChanged(notify);
  }
  [[nodiscard]] float Brightness() const { return brightness_; }
  [[nodiscard]] float Contrast() const { return contrast_; }
  // Held within 64..8192 and rounded to the nearest power of two on a
  // logarithmic scale (2 to the power of round(log2 n)).
  void SetFftSize(int32_t n, bool notify = false);
  [[nodiscard]] int32_t FftSize() const { return fftSize_; }
  // The vertical display factor, held within 0.0125..0.5 (0.1 at first).
  void SetVerticalFactor(double v);
  [[nodiscard]] double VerticalFactor() const { return verticalFactor_; }
  void SetTranslucentMarks(bool on, bool notify = false) {
    translucent_ = on;
    if (notify) SchemeChanged(true);
    else Repaint();
  }
  [[nodiscard]] bool TranslucentMarks() const { return translucent_; }
  // The spectrogram is computed again; with notify the owner is told.
  void Rerender(bool notify) { SchemeChanged(notify); }
  // Reads the region colour keys again (defaults for those missing) and
  // repaints; the skin may have changed while the view is open.
  void ReloadColours(bool noTranslucency);
  [[nodiscard]] const RegionColours& Colours() const { return colours_; }
  // The FFT size of every region and of those drawn from now on (until
  // then a new region takes 512, or 1024 above 60 kHz).
  void SetRegionFftSize(int32_t size);
  [[nodiscard]] int32_t RegionFftSize() const { return regionFftSize_; }
  void SetGrid(bool on) { grid_ = on; Repaint(); }
  [[nodiscard]] bool Grid() const { return grid_; }
  void SetTools(int32_t left, int32_t right) { leftTool_ = left; rightTool_ = right; }
  // The curve window's mouse mode of a tool (band, band with new items,
  // zoom, pan).
  [[nodiscard]] static int ModeOfTool(int tool);
  [[nodiscard]] int32_t LeftTool() const { return leftTool_; }
  // The project whose marked range is shown over the spectrogram (null:
  // none), and whether translucency is off (then the range is framed).
  void SetRangeProject(const rx::ProjektInfo* project, bool noTranslucency) {
    rangeProject_ = project;
    noTranslucency_ = noTranslucency;
    Repaint();
  }
  // A range narrower than this many pixels is not drawn.
  static constexpr int kNarrowestRange = 5;
  // The alpha of the white the range is tinted with.
  static constexpr BYTE kRangeBandAlpha = 0x50;
  // The buttons beside the selected region, from its top right corner
  // down: Delete, Show source (the region's untouched audio shows and
  // plays) and Bypass (the same, and the effect leaves the region out).
  // Their control ids are the first the view's children leave free,
  // counting up from 1; each is hidden while a mouse button is held and
  // where it would leave the view. The two switches show the region's
  // state checked.
  enum SliceButton : int { kDeleteButton = 0, kShowSourceButton = 1, kBypassButton = 2, kSliceButtons = 3 };
  static constexpr UINT kDeleteButtonId = 1;
  // The buttons are the skin's: style "slice_btn_0" to "slice_btn_2" of
  // section "SD" of "v8_style.ini" in the skin's picture folder, each the
  // part of "v8_style_spectral.bmp" (and, pressed, of
  // "v8_style_spectral_down.bmp") that its key "rcBtnDestroy",
  // "rcBtnShowSource" or "rcBtnBypass" names, as large as that part. A
  // skin without the pictures gets the built-in ones, drawn at the keys'
  // sizes. The defaults' size, with one pixel between the buttons:
  static constexpr int kButtonWidth = 23, kButtonHeight = 20;
  static constexpr const char* kButtonStyleSection = "SD";
  static constexpr const char* kButtonStyleFile = "v8_style.ini";
  static constexpr const char* kButtonPicture = "v8_style_spectral.bmp";
  static constexpr const char* kButtonPicturePressed = "v8_style_spectral_down.bmp";
  // A skin without the pictures is no failure to report: the built-in
  // look stands in.
  static constexpr UINT kButtonStyleFlags = 0;
  static constexpr const char* kButtonStyles[kSliceButtons] = {"slice_btn_0", "slice_btn_1", "slice_btn_2"};
  static constexpr const char* kButtonKeys[kSliceButtons] = {"rcBtnDestroy", "rcBtnShowSource", "rcBtnBypass"};
  static constexpr const char* kButtonDefaults[kSliceButtons] = {"330 29 353 49", "282 29 305 49",
                                                                  "306 29 329 49"};
  // Whether the buttons wear the skin's pictures (false: the built-in look).
  [[nodiscard]] bool SkinnedButtons() const { return skinnedButtons_; }
  // Their tips, by string-table id with the built-in text.
  static constexpr int kButtonTipIds[kSliceButtons] = {20067, 20068, 20069};
  static const char* const kButtonTips[kSliceButtons];
  [[nodiscard]] rx::CQV_UniButton* SliceButtonWindow(int button) {
    return button >= 0 && button < kSliceButtons && buttons_[button].GetSafeHwnd() != nullptr ? &buttons_[button]
                                                                                              : nullptr;
  }
  [[nodiscard]] CWnd* DeleteButton() { return SliceButtonWindow(kDeleteButton); }
  // A button tells the view of each mouse move over it with this message
  // (wParam its control id, lParam x in the high and y in the low word).
  // A second's rest on it (timer kHoverTimer) shows its tip in the view's
  // tip, 10 pixels right of the button at its top, when the pointer is
  // still over it; moves over the same button meanwhile do not restart
  // the wait.
  static constexpr UINT kButtonHoverMessage = 0x901A;
  static constexpr UINT_PTR kHoverTimer = 257;
  static constexpr UINT kHoverDelayMs = 1000;
  void OnButtonHover(UINT controlId);
  // Sets or clears a switch (kRegionShowSource, kRegionBypass) of a region
  // that is not calculated; the owner is told. False when nothing changed.
  bool SetRegionSwitch(int32_t id, uint32_t flag, bool on);
  // Removes one region as one undo step; false when no region has the id
  // or it is calculated.
  bool DeleteRegion(int32_t id);
  // The project's time ruler with its markers in a strip along the top,
  // kRulerStrip rows high, over the time shown: a press there sets the
  // project's cursor, or grabs a marker and drags it, as on the project
  // window's ruler. Null takes the strip away.
  static constexpr int kRulerStrip = 24;
  void ShowRuler(rx::ProjektInfo* project);
  // The first row of the spectrogram (below the ruler strip).
  [[nodiscard]] int PlotTop() const { return top_; }
  [[nodiscard]] FreehandRulerSpan RulerSpan() const override;
  // The curve window's value read-out: the time in the mixer project's
  // unit, then "  %.0f Hz".
  static void FormatReadout(char* text, size_t size, double time, double frequency);
  // The cursor line (project position); no line when negative.
  void SetCursor(int64_t position) { cursor_ = position; Repaint(); }
  [[nodiscard]] int64_t Cursor() const { return cursor_; }

  // The regions as the owner repairs and writes them, made from the
  // slices (the one list) at each call: oldest first, those the records
  // hold in the records' order; a side a slice still has as its record
  // gives it carries the record's exact frequency, and the record's factor.
  // Const, so that no change is made to a copy by mistake.
  [[nodiscard]] const std::vector<RepairRegion> Regions() const;
  // The slices themselves, for their gestures and for the owner.
  [[nodiscard]] SliceSet& Slices() { return slices_; }
  [[nodiscard]] const SliceSet& Slices() const { return slices_; }
  [[nodiscard]] Slice* FindSlice(int32_t id);
  // The owner wrote the regions into the records and repaired them: each
  // slice's stored box is its box, and none is changed any more.
  void RegionsWritten();
  // Every region is to be repaired again (the channels changed).
  void MarkAllChanged();
  // Sets a region's flags as the owner sees them (kRegionSelected,
  // kRegionNeedsRepair, kRegionCalculated, kRegionShowSource,
  // kRegionBypass) on its slice, and its strength; false when no slice has
  // the id. The owner is not told.
  bool SetRegionFlags(int32_t id, uint32_t flags);
  bool SetRegionStrength(int32_t id, float strength);
  // A new region from project positions and frequencies: the undo step
  // (unless the caller recorded one for several changes), the region
  // flagged for repair, the owner told. Its id.
  int32_t AddRegion(int64_t left, int64_t right, double lowHz, double highHz, float strength,
                    bool undoStep = true);
  // A double click in the ruler strip within the project's marked range:
  // a region over that range and every frequency, selected, as one undo
  // step; no test for overlaps. False for an empty range.
  bool AddRangeSlice(int64_t start, int64_t end);
  // One undo step for the changes that follow.
  void RecordUndoStep() {
    FlushStrength();
    PushUndo();
  }
  // Removes every region as one undo step; false when there was none.
  bool ClearRegions();
  // Removes the selected regions as one undo step; false when none was.
  bool DeleteSelected();
  // The effect whose record list the regions mirror (null: none); its
  // undo history starts afresh.
  void SetSliceEffect(CSpectrInt* effect) {
    effect_ = effect;
    undo_ = SliceUndoHistory{};
  }
  [[nodiscard]] CSpectrInt* SliceEffect() const { return effect_; }
  // The regions are those of the records in use that lie inside the
  // section, unselected and each to be repaired; the next id is the
  // largest of the leading records' ids + 1. The undo history stays.
  // Whether one was loaded.
  bool LoadFromRecords();
  [[nodiscard]] int32_t NextRegionId() const { return slices_.NextId(); }
  void RemoveAllWithoutUndo() {
    slices_.ClearSlices();
    undo_ = SliceUndoHistory{};
    Redraw();
  }
  // The strength (0..1) of every region not yet calculated and of those
  // drawn from now on; the owner is told once the changes have rested for
  // 100 ms (timer kStrengthTimer), so that a slider drag repairs once.
  static constexpr UINT_PTR kStrengthTimer = 256;
  void SetStrength(float strength);
  [[nodiscard]] float Strength() const { return strength_; }
  // A strength still waiting for its 100 ms goes to the owner now: every
  // undo copy is taken of the records, and one taken inside the wait
  // would hold the old strengths and give them back.
  void FlushStrength();
  // Puts the record list of the last step back and loads the regions from
  // it (the owner repairs them again): false when there is none.
  bool Undo();
  // Puts the list taken back last again (until a new change): false when
  // there is none.
  bool Redo();
  // The steps that can be taken back.
  [[nodiscard]] size_t UndoDepth() const { return static_cast<size_t>(undo_.Count() - undo_.UndoneCount()); }
  [[nodiscard]] bool CanRedo() const;

  // Position text of a point of the client area: project time in samples
  // and "  %.0f Hz".
  [[nodiscard]] std::string HV_Status(int x, int y) const;
  // Client point <-> project position and frequency.
  [[nodiscard]] int64_t XToTime(int x) const;
  [[nodiscard]] double YToFreq(int y) const;
  [[nodiscard]] int TimeToX(int64_t t) const;
  [[nodiscard]] int FreqToY(double f) const;
  // Zooms time by factor around a project position (factor < 1 zooms in).
  void ZoomTime(double factor, int64_t centre);
  // The spectrogram is computed again (its data or view changed) and the
  // view repainted.
  void Redraw();
  // Only what lies over the spectrogram changed: the cached picture is
  // drawn again, so that a moving play cursor keeps the full picture.
  void Repaint() {
    if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
  }
  // Draws the whole view into a device context of the view's size.
  void PaintTo(HDC dc) { Paint(dc); }
  // The curve window's cursor id for a point of the client area: 12 over
  // a region's top or bottom, 13 its start or end, 14 and 15 its corners,
  // 16 inside it; -1 elsewhere.
  [[nodiscard]] int CursorIdAt(int x, int y) const;
  // Whether the spectrogram has been drawn since the last change.
  [[nodiscard]] bool Painted() const { return painted_; }
  // A change first paints the coarse picture; this timer brings the full
  // one kRefineDelayMs later (at once without a window to time it).
  static constexpr UINT_PTR kRefineTimer = 255;
  static constexpr UINT kRefineDelayMs = 100;
  // Whether the picture shown is the coarse one, the full one still to come.
  [[nodiscard]] bool Coarse() const { return coarseShown_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // A copy of the record list as it is before a change.
  void PushUndo() { (void)undo_.Take(effect_); }
  // The copy a gesture asked for at its press, taken at its first change.
  void TakePendingSnapshot() {
    if (undo_.Pending()) PushUndo();
  }
  // Code 1 is sent, so that the records are written before anything
  // else happens; the others are posted.
  void NotifyOwner(int code);
  // The picture is remade; with notify the owner hears kSchemeChanged.
  void SchemeChanged(bool notify) {
    Redraw();
    if (notify) (void)Notify(0, kSchemeChanged);
  }
  int top_ = 0;  // rows of the ruler strip
  // The curve window's ranges and strips follow the view's.
  void SyncCurveWindow();
  // The view follows the curve window's ranges after its zoom or pan.
  void TakeCurveWindowRanges();
  [[nodiscard]] bool ForRuler(UINT msg, int x, int y);
  // The first press of a double click in the strip sets the cursor and so
  // gives the marked range up; the range it found is what the double
  // click means.
  int64_t pressRangeLeft_ = 0, pressRangeRight_ = 0;
  bool RangeSliceAt(int x, int y);
  void Paint(HDC dc);
  void RenderSpectrogram(int width, int height);
  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;
  void OnButton(int tool, bool down, bool up, int x, int y, uint32_t keys);
  // The zoom tool on the right button is the curve window's right button
  // with its zoom: a drag zooms to the band, a click zooms in by 2, Ctrl
  // with a click (or any click while the left tool zooms too) widens the
  // view three times about the point, time and frequency alike.
  void RightZoomPress(int x, int y, uint32_t keys);
  void RightZoomRelease(int x, int y, uint32_t keys);
  bool rightZoom_ = false;
  // The curve window's gesture with the regions as its items: the
  // selecting tool runs in its band mode (4), the drawing tool in its mode
  // with new items (11).
  bool BeginEdit(int x, int y) override;
  bool TrackEdit(int x, int y) override;
  bool EndEdit() override;
  bool HitTestItemEdge(int x, int y, int mode) override;
  bool HitTestItem(int x, int y) override;
  bool BeginBand(int x, int y) override;
  void DragItem(int x, int y) override;
  void DragItemEdge(int x, int y) override;
  bool TrackBand(int x, int y) override;
  void EndBand() override;
  // A move or resize released: one undo step when a region moved.
  void EndMove();
  // Whether the pointer went further than a click's wobble.
  [[nodiscard]] bool Dragged() const { return std::abs(moveX_ - downX_) > 2 || std::abs(moveY_ - downY_) > 2; }
  // The slice a drawing gesture is making, null when none.
  [[nodiscard]] const Slice* DrawnSlice() const;
  // The project's marked range in pixels of a view `width` wide; false
  // when there is none to draw (no range, or one narrower than
  // kNarrowestRange: it is left as it is, only not drawn).
  bool RangeBand(int width, int* left, int* right) const;
  void PlaceSliceButtons(int width, int height);
  bool CreateSliceButtons();
  const rx::ProjektInfo* rangeProject_ = nullptr;
  bool noTranslucency_ = false;
  // A slice button that tells its parent of the mouse moving over it.
  class HoverButton : public rx::CQV_UniButton {
   protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  };
  HoverButton buttons_[kSliceButtons];
  // The buttons' pictures, normal and pressed, and each one's part of them.
  rx::CQV_DIB buttonPictures_[2];
  RECT buttonParts_[kSliceButtons] = {};
  bool skinnedButtons_ = false;
  // The parts and pictures of the buttons through the factory's style
  // (the built-in look where the skin has none); whether the style loaded.
  bool LoadButtonPictures(rx::CQV_CreateCtrl* factory);
  int hoverButton_ = -1;  // the button a hover wait runs for
  void HoverTimeUp();
  int32_t buttonRegion_ = 0;  // the region the buttons act on

  CWnd* owner_ = nullptr;
  const SpectralSampleWindow* section_ = nullptr;
  float rate_ = 44100.0f;
  int64_t timeMin_ = 0, timeMax_ = 1000, viewFrom_ = 0, viewTo_ = 1000;
  double freqMin_ = 0.0, freqMax_ = 22050.0, freqFrom_ = 0.0, freqTo_ = 22050.0;
  std::string colorName_ = "grey";
  uint32_t palette_[256] = {};
  float brightness_ = 0.0f, contrast_ = 100.0f;
  double verticalFactor_ = 0.1;
  RegionColours colours_;
  int32_t regionFftSize_ = 0;  // 0: by the rate (512, 1024 above 60 kHz)
  int32_t fftSize_ = 1024;
  bool translucent_ = true, grid_ = true;
  int32_t leftTool_ = kToolDraw, rightTool_ = kToolZoom;
  int64_t cursor_ = -1;
  CSpectrInt* effect_ = nullptr;
  SliceUndoHistory undo_;
  float strength_ = 1.0f;
  bool strengthWaiting_ = false;  // kStrengthTimer runs
  // Mouse gesture in progress.
  int activeTool_ = -1;
  int downX_ = 0, downY_ = 0, moveX_ = 0, moveY_ = 0;
  // The regions as slices while the selection or drawing tool works on
  // them: the slices' rules hold for every step (no two overlap in time,
  // none reaches into the section's margin or past the longest slice).
  enum class Gesture { kNone, kMove, kResize, kDraw, kBand };
  // The selecting tool's band: the regions it meets are the selection
  // (added to the one before with Ctrl or Shift).
  std::vector<int32_t> bandKept_;
  void SelectInBand(int x, int y);
  Gesture gesture_ = Gesture::kNone;
  // The regions, one slice each: the one list the gestures, the drawing
  // and the owner work on.
  SliceSet slices_;
  // Where the slices stood when a gesture began: a click that only
  // selects puts them back, and a change is known by them.
  struct GestureStart {
    int32_t id;
    SliceBox box;
    int flags;
  };
  std::vector<GestureStart> gestureStart_;
  void KeepGestureStart();
  [[nodiscard]] bool MovedSinceGestureStart() const;
  // The section and frequency range the slices' rules keep them in.
  void SyncSliceSource();
  // The slices, oldest first, those the records hold in their order.
  [[nodiscard]] std::vector<const Slice*> SlicesInOrder() const;
  bool EraseSlice(int32_t id);
  // A region just made: stored where it is, with the strength and the
  // region FFT size, to be repaired.
  void NewRegionMade(Slice* s, float strength);
  [[nodiscard]] int32_t NewRegionFftSize() const;
  double lastTime_ = 0.0;
  float lastFreq_ = 0.0f;
  [[nodiscard]] SliceBox MouseBox(int x, int y) const;
  // A double click on a region: it is selected, and the selected regions
  // reach over the whole frequency range (one undo step). False when no
  // region lies there.
  bool StretchAt(int x, int y);
  // The standard cursor over a region's edge, corner or inside (0: none).
  [[nodiscard]] uintptr_t CursorShapeAt(int x, int y) const;
  // The rendered picture, remade when the view or samples changed.
  std::vector<uint32_t> pixels_, coarse_;
  int pixelsW_ = 0, pixelsH_ = 0;
  bool dirty_ = true, painted_ = false;
  bool refinePending_ = false, coarseShown_ = false;
  SliceSpectrogram spectrogram_;
};
