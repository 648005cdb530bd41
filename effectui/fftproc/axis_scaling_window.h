#pragma once
// "Scaling options": the small modeless window of the FFT processor that
// switches its graph between curves and bars, linear and logarithmic
// frequency, Hz and note names, dB and linear levels, sets the level
// limits and the filter curve's magnification. Every choice goes at once
// into the effect's display parameters and the graph; the window stores
// nothing itself. User-interface thread only.
#include "guikit/controls/cbeauty_dialog.h"

class CDSP9;
class CDSPEngine;
class CDSPParamBridge;
class HV_Freehand;
class SpectrumGraph;

class CDSP9_ScaleOptions : public rx::CBeautyDialog {
 public:
  enum : int {
    kTemplateId = 1817,
    kLevelLog = 311, kLevelLinear = 309, kFreqLinear = 312, kFreqLog = 313, kHz = 324, kNotes = 325,
    kCurvesMode = 315, kBarsMode = 316, kZoom1 = 317, kZoom5 = 318, kZoom10 = 319, kZoom20 = 320,
    kMinEdit = 4958, kMaxEdit = 4959,
  };
  CDSP9_ScaleOptions(CDSPEngine* engine, HV_Freehand* graph, CWnd* parent);
  ~CDSP9_ScaleOptions() override;
  // Template 1817 as the window is made from it, before its layout file
  // moves the controls.
  [[nodiscard]] static rx::ui::dlg::DialogTemplate Template();
  // Modeless, from the window's own layout.
  BOOL Create(UINT templateId, CWnd* parent) override;
  void UpdateControls();
  // The skin's layout "qvgui.4.0/Dsp_FftScaleOptions.ini" under the names
  // the layout file knows the controls by; false when it is missing or
  // cannot be read (the template's own places stay).
  bool LoadLayout();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CDSPParamBridge* Bridge() const;
  float Param(int id) const;
  void SetParam(int id, float value);
  void Check(int id, bool on);
  void Radio(int on, int off);
  void PressZoom(int id);
  void LimitEdited(int id);
  // The engine's graph records (null without an engine): its note
  // preference outlives this window.
  SpectrumGraph* EngineGraph() const;
  [[nodiscard]] bool NotePreferred() const;
  void PreferNotes(bool notes);
  // Hz (1) or note names (2): the engine's view and parameter 21.
  void SetLabelMode(int mode);

  CDSPEngine* engine_;
  HV_Freehand* graph_;
  CDSP9* owner_;
};
