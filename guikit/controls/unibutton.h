#pragma once
// The one button of the skinned toolkit: push, toggle, radio, auto-repeat
// and colour button, and the caption buttons of frameless dialogs. It reports
// to its listeners and, as WM_COMMAND codes, to its owner (the parent found
// at set-up): a press sends 0x9029 and QVBN_PUSHED (0x9002), a release
// inside QVBN_CLICKED (0x9003) then BN_CLICKED (0), a double click
// BN_DOUBLECLICKED (5), a right release 2, every auto-repeat tick a posted 0.
//
// User-interface thread only. The pictures, text and frames it draws are
// kept here; how they are drawn is the button drawing's.
#include <memory>
#include <string>

#include "guikit/controls/icon_animation.h"
#include "guikit/controls/base_ctrl.h"
#include "guikit/controls/text_format.h"
#include "guikit/controls/unibutton_listener.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/layer.h"
#include "guikit/framework/memdc_drawer.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

inline constexpr UINT WM_QVBUTTON_PRESSED = 0x9029;
// What the button makes of the registered "MyListBox.DoDrop" and
// "MyListBox.QueryDrop": wParam its id, lParam passed through.
inline constexpr UINT WM_QVGUI_QUERYDROP = 0x9000;
inline constexpr UINT WM_QVGUI_DODROP = 0x9001;
inline constexpr WORD QVBN_PUSHED = 0x9002;
inline constexpr WORD QVBN_CLICKED = 0x9003;

// Apply mask of QVButtonInitData.
enum : UINT {
  QVB_OPT_SUBCLASS = 0x1,
  QVB_OPT_CREATE = 0x2,
  QVB_OPT_STYLEEX = 0x4,
  QVB_OPT_MOVEWINDOW = 0x8,
  QVB_OPT_PREGENERIC = 0x10,
  QVB_OPT_SETFONT = 0x40,
  QVB_OPT_TEXTOFFSET = 0x80,
  QVB_OPT_MINTEXTEXT = 0x100,
  QVB_OPT_MAXTEXTEXT = 0x200,
  QVB_OPT_INIT = 0x400,
  QVB_OPT_TEXTCOLOR = 0x800,
  QVB_OPT_MOUSEOVERSTATE = 0x1000,
  QVB_OPT_SETDISABLED = 0x2000,
  QVB_OPT_SECONDDIB = 0x4000,
  QVB_OPT_THIRDDIB = 0x8000,
  QVB_OPT_MARKERDIB = 0x10000,
  QVB_OPT_BORDERSTYLE = 0x20000,
  QVB_OPT_SETMARKER = 0x80000,
  QVB_OPT_DISABLEDDIBS = 0x100000,
  QVB_OPT_HANDLEKEYS = 0x400000,
  QVB_OPT_TEXTFORMAT = 0x800000,
  QVB_OPT_MULTIPLETEXTFORMATCONTROL = 0x2000000,
  QVB_OPT_SETICONDIB = 0x4000000,
  QVB_OPT_SETICONOFFSET = 0x8000000,
  QVB_OPT_SETICONINDEX = 0x10000000,
  QVB_OPT_SETICONANIMATION = 0x20000000,
  QVB_OPT_STARTICONANIMATION = 0x40000000,
};

// Button flags and extended flags.
enum : UINT {
  QVB_STATUS = 0x1,
  QVB_GETTEXT = 0x2,
  QVB_3DTEXT = 0x4,
  QVB_BITMAP_SIZE = 0x8,
  QVB_RADIO = 0x10,
  QVB_COLORBUTTON = 0x20,
  QVB_MULTILINE = 0x40,
  QVB_PRESS_BUTTON = 0x4000,
  QVB_NO_LBUTTONDOWN = 0x10000,
  QVB_POSTMESSAGE_CTRL = 0x80000,
  QVB_TEXT_LEFT = 0x100000,
  QVB_TEXT_RIGHT = 0x200000,
  QVB_TEXT_TOP = 0x400000,
  QVB_TEXT_BOTTOM = 0x800000,
  QVB_HILITE_PRESSED_TXT = 0x1000000,
  QVB_INTERPRET_AMPERSAND = 0x2000000,
  QVB_GENERIC_GRAPHICS = 0x4000000,
  QVB_MULTIPLE_FONTS = 0x8000000,
  QVB_NO_FOCUSFRAME = 0x10000000,
  QVB_FOCUSONLBUTTON = 0x20000000,
  QVB_HANDLE_KEYPRESSED = 0x40000000,
  QVB_HANDLE_SHORTCUTS = 0x80000000,
};
enum : UINT {
  QVB_XFLG_OWNERDRAWSTYLE = 0x1,
  QVB_XFLG_NCBORDER = 0x2,
  QVB_XFLG_UPDATEWINDOW = 0x4,
  QVB_XFLG_ENABLEWINDOW = 0x8,
  QVB_XFLG_MINEXTENDSIZE = 0x10,
  QVB_XFLG_NOTABSTOP = 0x20,
  QVB_XFLG_GENERICDRAWING = 0x40,
  QVB_XFLG_NOERASEBKGND = 0x80,
  QVB_XFLG_DYNAMICHRESIZE = 0x100,
  QVB_XFLG_DYNAMICVRESIZE = 0x200,
  QVB_XFLG_CLOSEBUTTON = 0x400,
  QVB_XFLG_USESTATEDIBS = 0x800,
  QVB_XFLG_HANDLEKEYDOWN = 0x1000,
  QVB_XFLG_MULTIPLETEXTFORMATCONTROL = 0x2000,
  QVB_XFLG_MOUSEOVERFOCUS = 0x4000,
  QVB_XFLG_NOTABSTOPREMOVE = 0x8000,
};
enum : UINT { QVB_HANDLE_RETURN = 0x1, QVB_HANDLE_PRIOR = 0x2, QVB_HANDLE_NEXT = 0x4, QVB_HANDLE_SPACE = 0x8 };
// Picture slots.
enum : int {
  QVB_DIB_INVALID = -1,
  QVB_DIB_STANDARD = 0,
  QVB_DIB_SECOND = 1,
  QVB_DIB_THIRD = 2,
  QVB_DIB_FOURTH = 3,
  QVB_DIB_FIFTH = 4,
  QVB_DIB_PRESSED = 5,
  QVB_DIB_DISABLED = 6,
  QVB_DIB_MOUSEOVER = 7,
  QVB_DIB_MARKER = 8,
  QVB_COUNT_DIBS = 9,
};

// How pictures are fitted to the button with QVB_GENERIC_GRAPHICS.
enum : UINT { QVB_GENERIC_NONE = 0, QVB_GENERIC_HORIZONTAL = 0x1, QVB_GENERIC_GENERATE = 0x2 };

// The button's picture-scaling record: fixed borders, the edge and centre
// fill modes (QVDIB_IMG_ bits), the stretch parameter and the blit's ROP.
struct QVButtonGeneric {
  UINT mode = QVB_GENERIC_HORIZONTAL;
  RECT borders{10, 0, 10, 0};
  UINT edges[4] = {4, 2, 4, 2};  // left, top, right, bottom
  UINT centre = 1;
  int parameter = 1;
  DWORD rop = SRCCOPY;
};

// The focus frame's style bits; 0x20 draws the corners with a pen.
enum : UINT {
  QVB_BST_COMPLETE = 0x1,
  QVB_BST_RELATIVE = 0x2,
  QVB_BST_ABSOLUTE = 0x4,
  QVB_BST_FILLSOLID = 0x8,
  QVB_BST_DOTTED = 0x10,
  kQVB_BST_PENCORNERS = 0x20,
  QVB_BST_DEFAULT = 0xA,
};
// Marker placement.
enum : UINT { QVB_MST_NONE = 0, QVB_MST_MARGINS = 0x1, QVB_MST_CENTERED = 0x2, QVB_MST_BORDER = 0x4 };

// The focus frame: corner brackets (or a dotted ring) inside the margins;
// its colour is the button's colour 0x20.
struct QVBorderStyle {
  short style = QVB_BST_DEFAULT;
  unsigned short width = 2;
  RECT margins{};
  int divisorX = 6;  // with QVB_BST_ABSOLUTE the arm lengths themselves
  int divisorY = 6;
  int penStyle = 0;  // PS_SOLID
};

// The first auto-repeat comes this long after the press; no interval is
// ever shorter than the floor (a 0 ms timer would flood the owner).
inline constexpr int kQVRepeatFirstMs = 160;
inline constexpr int kQVRepeatFloorMs = 10;
inline constexpr UINT kQVHoverTimer = 48;
inline constexpr UINT kQVRepeatTimer = 64;

struct QVButtonInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  DWORD exStyle = 0;
  UINT flags = 0;
  UINT xflags = 0;
  std::string text;  // at most 255 characters are used
  const CQV_DIB* standard = nullptr;
  const CQV_DIB* pressed = nullptr;
  const CQV_DIB* disabled = nullptr;
  RECT section{};
  RECT genericBorders{10, 0, 10, 0};  // with QVB_OPT_PREGENERIC
  UINT genericMode = 0;                // 0 keeps the button's mode
  LOGFONT font;
  COLORREF textColours[5] = {0, 0, 0, 0, 0};  // normal, held, over, pushed, disabled
  RECT textOffset{};
  UINT textFormat = 0;
  SIZE minTextExtent{};
  SIZE maxTextExtent{};
  const CQV_DIB* mouseOver = nullptr;
  RECT mouseOverSection{};
  const CQV_DIB* disabledPicture = nullptr;
  RECT disabledSection{};
  const CQV_DIB* second = nullptr;
  RECT secondSection{};
  const CQV_DIB* third = nullptr;
  RECT thirdSection{};
  const CQV_DIB* marker = nullptr;
  RECT markerSection{};
  COLORREF markerColour = 0x0000FF;
  RECT markerRect{};
  UINT markerMode = 0;
  short disabledSlot = QVB_DIB_DISABLED;
  short disabledCheckedSlot = QVB_DIB_INVALID;
  QVBorderStyle borderStyle;  // the focus frame, with QVB_OPT_BORDERSTYLE
  COLORREF borderColour = 0;
  UINT handledKeys = QVB_HANDLE_RETURN | QVB_HANDLE_PRIOR | QVB_HANDLE_NEXT;
  const IQVMultipleTextFormat* formats = nullptr;  // not owned here
  QVIconInitData icon;
};

// Each notification goes to the entries whose mask admits its bit (the
// kQVB_* bits). Those that answer: a key message eaten and a move skipped
// end the walk at the first TRUE; a press is allowed only while every
// listener agrees, the first refusal ends the walk.
class CQV_UniButtonListenerAccu : public CQV_ListenerAccu {
 public:
  [[nodiscard]] BOOL BroadcastPreTranslateMessage(CQV_Sender* s, MSG* msg);
  void BroadcastButtonDown(CQV_Sender* s, UINT keys, POINT* where);
  void BroadcastButtonUp(CQV_Sender* s, UINT keys, POINT* where);
  void BroadcastButtonDblClk(CQV_Sender* s, UINT keys, POINT* where);
  [[nodiscard]] BOOL BroadcastButtonMove(CQV_Sender* s, int x, int y);
  // Each listener gets its own copy of the point.
  void BroadcastRButtonDown(CQV_Sender* s, UINT keys, POINT where);
  void BroadcastRButtonUp(CQV_Sender* s, UINT keys, POINT where);
  void BroadcastButtonClicked(CQV_Sender* s, UINT keys, POINT* where);
  void BroadcastButtonPaint(CQV_Sender* s, CDC* dc, const RECT* rect);
  void BroadcastButtonMouseMove(CQV_Sender* s, POINT* where);
  [[nodiscard]] BOOL BroadcastButtonDownQuery(CQV_Sender* s, UINT keys, POINT* where);
  void BroadcastButtonMouseLeave(CQV_Sender* s);
  void BroadcastButtonSetFocus(CQV_Sender* s, CWnd* previous);
  void BroadcastButtonKillFocus(CQV_Sender* s, CWnd* next);

 protected:
  // Notifications of one button never nest: one busy bit for all of them.
  static constexpr UINT kBusy = 0x80000000u;
};

class CQV_UniButton : public CBaseCtrl,
                      public CQV_UniButtonListenerAccu,
                      public CQVMultipleTextFormatControl,
                      public CQVAnimatedIconControl,
                      public IMemoryDCDrawer {
 public:
  // State bits.
  enum : UINT {
    kEnabled = 0x01,
    kMouseOver = 0x02,
    kLeftTracking = 0x04,
    kRightTracking = 0x08,
    kPushed = 0x10,
    kHasText = 0x20,
    kChecked = 0x40,
    kFocused = 0x80,
  };

  CQV_UniButton();
  ~CQV_UniButton() override;

  // FALSE for a null parent or record, an item that cannot be subclassed or
  // a window that cannot be created; a picture that does not fit does not
  // stop the set-up.
  BOOL Setup(CWnd* parent, UINT id, const QVButtonInitData* init);
  void Init(UINT id, const CQV_DIB* standard, const CQV_DIB* pressed, const char* text, UINT flags,
            const CQV_DIB* disabled, const RECT* section, UINT xflags);
  void InitBase(UINT id, const char* text, UINT flags, UINT xflags);

  // 0 without a window.
  int SetCheck(BOOL checked, BOOL redraw);
  [[nodiscard]] BOOL GetCheck() const { return (state_ & kChecked) ? TRUE : FALSE; }
  void SimulateClick();
  void SetHandledKeys(UINT mask) { handledKeys_ = mask; }
  UINT SetNotifyCookie(UINT value);
  // The section must lie inside the picture; FALSE keeps the slot.
  BOOL SetImage(int slot, const CQV_DIB* picture, const RECT* section);
  [[nodiscard]] const CQV_DIB* GetImage(int slot) const;
  // Slots 0 to 7 from a ".bmp" or ".jpg" file; the slot is empty after a
  // failure. Other slots answer TRUE and keep what they hold.
  BOOL LoadImage(int slot, const char* file);
  void SetGeneric(const QVButtonGeneric& generic) { generic_ = generic; }
  // A mode of 0 keeps the current one.
  void SetGenericBorders(int l, int t, int r, int b, UINT mode);
  [[nodiscard]] const QVButtonGeneric& Generic() const { return generic_; }
  // The size the caption needs with the font of fontMask's lowest bit, within
  // the text extents and with the text offsets; the client size without text.
  [[nodiscard]] SIZE MeasureContent(UINT fontMask);
  void FitToText(UINT fontMask);
  BOOL SetMouseOverImage(const CQV_DIB* picture, const RECT* section);
  void SelectImage(UINT index);
  COLORREF SetColor(COLORREF colour, UINT mask, BOOL redraw);
  [[nodiscard]] COLORREF GetColor(UINT mask) const;
  void SetText(const char* text);
  [[nodiscard]] const std::string& Text() const { return text_; }
  void SetTextColors(COLORREF normal, COLORREF held, COLORREF over, BOOL tracking);
  void SetTextColorsEx(COLORREF normal, COLORREF held, COLORREF over, COLORREF pushed, COLORREF disabled,
                       BOOL tracking);
  void SetTextOffset(int l, int t, int r, int b);
  [[nodiscard]] RECT TextOffset() const { return textOffset_; }
  UINT SetDrawTextFormat(UINT format);
  BOOL SetFonts(const LOGFONT* font, UINT mask, BOOL redraw);
  [[nodiscard]] CFont* GetFont(UINT mask);
  // A mode other than 0 replaces the marker mode; a rectangle other than all
  // 0 is placed in the client area by it (centred, or as margins).
  void SetMarker(COLORREF colour, int l, int t, int r, int b, UINT mode);
  [[nodiscard]] RECT MarkerRect() const { return markerRect_; }
  // Each -1 or an existing slot (the marker's only once it holds a picture).
  BOOL SetDisabledImages(short disabled, short disabledChecked);
  void SetBorderStyle(const QVBorderStyle& style, COLORREF colour);
  // The whole button into target over r, through one off-screen bitmap.
  void Paint(CDC* target, const RECT* r);

  void DrawIntoLayer() override;
  CQVDCLayer* GetLayer() override { return &layer_; }
  void RequestUpdate(BOOL now) override;
  [[nodiscard]] bool IsUpdatePending() const override { return updatePending_; }
  // The colour dialog of a colour button: the chosen colour, or -1.
  COLORREF PickColor(CWnd* parent);
  void Redraw(BOOL erase) override;

  [[nodiscard]] UINT State() const { return state_; }
  [[nodiscard]] UINT Options() const { return options_; }
  [[nodiscard]] UINT XFlags() const { return xflags_; }
  [[nodiscard]] COLORREF TextColour() const { return textColour_; }
  [[nodiscard]] int RepeatInterval() const { return repeatInterval_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  CQV_Sender MakeSender() { return CQV_Sender(this, reinterpret_cast<void*>(uintptr_t(id_))); }
  void ToOwner(UINT msg, WPARAM wParam, LPARAM lParam, bool post);
  void Command(WORD code, bool post);
  bool Inside(POINT p) const;
  void RepaintClient();
  void OnLeftDown(UINT keys, POINT p);
  void OnLeftUp(UINT keys, POINT p);
  void OnLeftDoubleClick(UINT keys, POINT p);
  void OnMouseMove(UINT keys, POINT p);
  void OnCaptureLost();
  void StartRepeat(int ms);
  void StopRepeat();
  void OnRepeatTick();
  void OnHoverTick();
  void UncheckRadioGroup();
  bool HandlesKey(WPARAM key) const;
  void OnPaintMessage();
  // The parent that composes this button into its background, when it does.
  IQV_BeautyDialogMemDCDrawingHelper* BlittingParent() const;
  void CaptureLayer();
  [[nodiscard]] int BaseImage() const;
  void DrawSlot(HDC dc, const RECT& r, int slot, bool greyed) const;
  void DrawCaption(HDC dc, const RECT& r);
  void DrawMarker(HDC dc, const RECT& r) const;
  void DrawFocusFrame(HDC dc, const RECT& frame) const;
  // The slot's picture: the section copied, or fitted to the client area
  // with QVB_GENERIC_GRAPHICS (never for the marker).
  bool BuildSlot(int slot, const CQV_DIB& source, const RECT& section, CQV_DIB* out) const;
  void OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params) const;
  void OnNcPaint();

  UINT options_ = 0;
  UINT state_ = kEnabled;
  UINT flags_ = 0;
  UINT xflags_ = 0;
  UINT hoverTimerId_ = 0;
  UINT repeatTimerId_ = 0;
  int repeatInterval_ = kQVRepeatFirstMs;
  RECT clientRect_{};
  POINT lastMouse_{-1, -1};
  UINT id_ = 0;
  UINT notifyCookie_ = 0;
  UINT handledKeys_ = QVB_HANDLE_RETURN | QVB_HANDLE_PRIOR | QVB_HANDLE_NEXT;
  std::string text_;
  int fontHeight_ = 14;
  UINT textAlign_ = 0;
  CFont fonts_[4];
  RECT textOffset_{};
  UINT drawTextFormat_ = 0;
  bool drawTextFormatSet_ = false;
  SIZE minTextExtent_{};
  SIZE maxTextExtent_{};
  COLORREF textColour_ = 0;
  COLORREF colours_[7] = {0, 0, 0, 0, 0, 0xFFFFFF, 0x0000FF};
  RECT markerRect_{};
  UINT markerMode_ = 0;
  int selectedImage_ = -1;
  int currentImage_ = QVB_DIB_STANDARD;
  CQV_DIB images_[QVB_COUNT_DIBS];
  RECT sections_[QVB_COUNT_DIBS] = {};
  short disabledImage_ = QVB_DIB_DISABLED;
  short disabledCheckedImage_ = QVB_DIB_INVALID;
  QVBorderStyle border_;
  QVButtonGeneric generic_;
  CQVDCLayer layer_;
  bool layerCaptured_ = false;
  bool updatePending_ = true;  // a new button composes itself once
};

}  // namespace rx
