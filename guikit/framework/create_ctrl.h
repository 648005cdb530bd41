#pragma once
// The control factory of the effect dialogs with its style file
// ("v8_style.ini" in the bitmaps folder): the whole style is read once when
// a dialog opens, each value looked up in the dialog's section, then in
// "VelStyleDefault", then taken from the built-in default, and the fill
// operations hand the looks of the variants to the controls.
//
// User-interface thread only.
#include "guikit/controls/peak_meter.h"
#include "guikit/framework/create_ctrl_base.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

class CQV_BeautyDialog;

inline constexpr const char* kQVStyleFileName = "v8_style.ini";
inline constexpr const char* kQVStyleFallbackSection = "VelStyleDefault";
// The control pictures every dialog style takes unless its file names others.
inline constexpr const char* kQVStyleDefaultBitmap = "v8_style_default.bmp";
inline constexpr const char* kQVStyleDefaultPressedBitmap = "v8_style_default_down.bmp";
inline constexpr const char* kQVStyleDefaultDisabledBitmap = "v8_style_default_dis.bmp";
// What effect dialogs pass: failures shown, dialog style flags of theirs.
inline constexpr UINT kQVEffectDialogFactoryFlags = 0x0C;

// One field per key of the style file, named as the key (fonts by the key
// without "_font"); the peak meter's two extra level colours are pairs.
struct QVStyleValues {
  COLORREF dialog_bkgcolor{};
  RECT button_subline_placement{};
  RECT button_default_placement{};
  RECT button_reset_placement{};
  RECT button_defaultsmall_placement{};
  RECT button_graph_placement{};
  RECT checkbox_blue_placement{};
  RECT checkbox_red_placement{};
  RECT checkbox_graph_placement{};
  RECT checkbox_subline_placement{};
  RECT radio_blue_placement{};
  RECT radio_graph_placement{};
  RECT button_setupa_placement{};
  RECT button_setupb_placement{};
  RECT button_setupc_placement{};
  RECT button_copy_placement{};
  RECT button_paste_placement{};
  RECT button_graphleft_placement{};
  RECT button_graphright_placement{};
  RECT button_default_margins{};
  RECT checkbox_blue_margins{};
  RECT checkbox_blue_textmargins{};
  LOGFONT button_default{};
  LOGFONT button_defaultsmall{};
  COLORREF button_subline_textcolor{};
  COLORREF button_subline_downtextcolor{};
  COLORREF button_subline_distextcolor{};
  COLORREF button_default_textcolor{};
  COLORREF button_default_downtextcolor{};
  COLORREF button_default_distextcolor{};
  COLORREF button_graph_textcolor{};
  COLORREF button_graph_downtextcolor{};
  COLORREF button_graph_distextcolor{};
  int button_default_focusstyle{};
  RECT button_default_focusborder{};
  int button_default_focuswidth{};
  RECT button_default_focussize{};
  int button_default_focuspen{};
  COLORREF button_subline_focuscolor{};
  COLORREF button_default_focuscolor{};
  COLORREF button_graph_focuscolor{};
  RECT edit_default_placement{};
  RECT edit_default_framemargins{};
  LOGFONT edit_default{};
  COLORREF edit_default_textcolor{};
  COLORREF edit_default_bkgcolor{};
  COLORREF edit_default_activebordercolor{};
  COLORREF edit_default_levelcolor{};
  COLORREF edit_default_levelbkgcolor{};
  RECT edit_default_activeborderindent{};
  RECT edit_default_activeborderedge{};
  int edit_default_activeborderwidth{};
  int edit_default_leveloffset{};
  int edit_default_levelwidth{};
  RECT frame_groupbox_placement{};
  RECT frame_graphbox_placement{};
  RECT frame_graphbox_interiorplacement{};
  RECT frame_options_placement{};
  RECT frame_options_interiorplacement{};
  RECT frame_subline_placement{};
  RECT frame_main_placement{};
  RECT frame_graph_placement{};
  RECT frame_graph_interiorplacement{};
  RECT frame_inset_placement{};
  RECT frame_hline_placement{};
  RECT frame_vline_placement{};
  RECT frame_groubox_margins{};
  RECT frame_options_margins{};
  RECT frame_main_margins{};
  RECT frame_graph_margins{};
  RECT frame_inset_margins{};
  LOGFONT frame_groupbox{};
  COLORREF frame_groupbox_textcolor{};
  COLORREF frame_groupboxactive_textcolor{};
  COLORREF frame_subline_interiorcolor{};
  COLORREF frame_graph_interiorcolor{};
  RECT fader_big_bkgplacement{};
  RECT fader_big_defplacement{};
  RECT fader_big_thbplacement{};
  RECT fader_big_displacement{};
  RECT fader_small_bkgplacement{};
  RECT fader_small_defplacement{};
  RECT fader_small_thbplacement{};
  RECT fader_small_displacement{};
  RECT fader_hsmall_bkgplacement{};
  RECT fader_hsmall_defplacement{};
  RECT fader_hsmall_thbplacement{};
  RECT fader_hsmall_displacement{};
  RECT fader_hgraph_bkgplacement{};
  RECT fader_hgraph_thbplacement{};
  RECT fader_vgraph_bkgplacement{};
  RECT fader_vgraph_thbplacement{};
  RECT fader_big_margins{};
  RECT fader_small_margins{};
  RECT fader_hsmall_margins{};
  RECT fader_hgraph_margins{};
  RECT fader_vgraph_margins{};
  RECT fader_graph_thumbmargins{};
  LOGFONT static_default{};
  LOGFONT static_defaultsmall{};
  COLORREF static_default_textcolor{};
  COLORREF static_default_activetextcolor{};
  COLORREF static_defaultsmall_textcolor{};
  RECT combo_default_placement{};
  RECT combo_default_buttonplacement{};
  RECT combo_preset_placement{};
  RECT combo_preset_buttonplacement{};
  LOGFONT combo_default{};
  COLORREF combo_default_textcolor{};
  COLORREF combo_default_seltextcolor{};
  COLORREF combo_default_menucolor{};
  COLORREF combo_default_menuselcolor{};
  RECT knob_default_placement{};
  RECT peak_default_placement{};
  int peak_default_count{};
  int peak_default_thickness{};
  int peak_default_distance{};
  int peak_default_offset{};
  int peak_default_headbuffer{};
  int peak_default_highpos{};
  int peak_default_lowpos{};
  int peak_default_highlevel{};
  int peak_default_lowlevel{};
  int peak_default_range{};
  int peak_default_maxthickness{};
  int peak_default_maxgap{};
  COLORREF peak_default_maxcolor{};  QVPeakMeterColorPos peakMaxColours[2]{};
};

class CQV_CreateCtrl : public CQV_CreateCtrlBase {
 public:
  CQV_CreateCtrl() = default;
  ~CQV_CreateCtrl() override = default;

  // Loads the style pictures (the built-in control pictures, the dialog's
  // own) and, when they are there, every value of the style. FALSE when a
  // required picture is missing; then no value is read.
  [[nodiscard]] BOOL LoadStyle(const char* section, CWnd* dialog, UINT flags, const char* styleFile,
                               const char* folder, const char* dialogDefault, const char* dialogPressed,
                               const char* dialogDisabled, const char* dialogHighlighted);
  // The dialog's flags and "dialog_bkgcolor"; FALSE for no dialog or a
  // disabled factory.
  BOOL ApplyDialogStyle(CQV_BeautyDialog* dialog, UINT dialogFlags);
  // The look of an edit field's frame for a colour frame.
  BOOL SetupEditFrame(CQV_ColorFrame* frame);

  int FillColorFrameInit(int variant, QVColorFrameInitData* init) override;
  int FillStaticInit(int variant, QVStaticInitData* init) override;
  int FillUniButtonInit(int variant, QVButtonInitData* init) override;
  int FillFaderInit(int variant, QVFaderInitData* init) override;
  int FillEditInit(int variant, QVEditInitData* init) override;
  int FillComboBoxInit(int variant, QVComboBoxInitData* init) override;
  int FillPeakMeterInit(int variant, QVPeakMeterInitData* init) override;
  int FillKnobInit(int variant, QVKnobInitData* init) override;

  [[nodiscard]] const QVStyleValues& Values() const { return values_; }

 private:
  void ReadValues();

  QVStyleValues values_;
};

}  // namespace rx
