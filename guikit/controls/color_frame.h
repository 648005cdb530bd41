#pragma once
// The skinned frame: a group box, graph box, line or bar drawn from a style
// picture cut into nine slices, with an optional interior picture, a solid
// background and a caption.
//
// User-interface thread only.
#include <string>

#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/listener.h"
#include "guikit/framework/dib.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// Apply mask of QVColorFrameInitData.
enum : UINT {
  QVCOLF_OPT_SUBCLASS = 0x1,
  QVCOLF_OPT_CREATE = 0x2,
  QVCOLF_OPT_MOVEWINDOW = 0x4,
  QVCOLF_OPT_SETFLAGS = 0x8,
  QVCOLF_OPT_GRAPHIC = 0x10,
  QVCOLF_OPT_GRAPHICS = 0x20,
  QVCOLF_OPT_FRAMECOLOR = 0x40,
  QVCOLF_OPT_BKGCOLOR = 0x80,
  QVCOLF_OPT_TRANSPARENCY = 0x100,
  QVCOLF_OPT_CAPTIONWIDTH = 0x200,
  QVCOLF_OPT_SETFONT = 0x400,
  QVCOLF_OPT_SETTEXT = 0x800,
};

// Frame flags.
enum : UINT {
  QVCOLF_FLG_NONE = 0,
  QVCOLF_FLG_NORMAL = 0x1,
  QVCOLF_FLG_AS_LINE = 0x2,
  QVCOLF_FLG_MODELESS = 0x4,
  QVCOLF_FLG_EDIT = 0x8,
  QVCOLF_FLG_GRAPHIC = 0x10,
  QVCOLF_FLG_SOLID = 0x20,
  QVCOLF_FLG_NOCAPTION = 0x40,
  QVCOLF_FLG_SIMPLE = 0x400,
  QVCOLF_FLG_NOTIFY_CAPTIONCLICKED = 0x800,
  QVCOLF_FLG_CLIPSIBLINGS = 0x8000,
};

// Told of a click in the caption band (mask 0x1) of a frame with
// QVCOLF_FLG_NOTIFY_CAPTIONCLICKED; the sender names the frame and carries
// its control id.
class CQV_ColorFrameListener : public CQV_Listener {
 public:
  virtual void OnCaptionClicked(CQV_Sender*) {}
};

class CQV_ColorFrameListenerAccu : public CQV_ListenerAccu {
 public:
  // Bit 0x1.
  void BroadcastCaptionClicked(CQV_Sender* s);
};

// Interior picture fill: stretch, repeat across, repeat down.
enum : unsigned short { QVCOLF_GRAPHIC_STRETCH = 0x1, QVCOLF_GRAPHIC_HTILE = 0x2, QVCOLF_GRAPHIC_VTILE = 0x4 };

using QVColorFramePicture = QVPictureSection;

struct QVColorFrameInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  QVColorFramePicture graphic;  // the interior
  unsigned short graphicMode = 0;
  QVColorFramePicture graphics;  // the frame
  RECT margins{};
  COLORREF frameColour = 0;
  COLORREF backgroundColour = 0;
  COLORREF transparencyColour = 0xFF00FF;
  int captionWidth = 0;
  LOGFONT font{};
  COLORREF textColour = 0;
  std::string text;
  // The looks a template file gives: a nine-grid frame description (only
  // the size of its source counts), frame margins, caption offset and format.
  QVGenericDrawInfo generic;
  RECT frameMargins{};
  RECT textOffset{};
  UINT textFormat = 0;
};

class CQV_ColorFrame : public CBaseCtrl, public CQV_ColorFrameListenerAccu {
 public:
  CQV_ColorFrame() = default;
  ~CQV_ColorFrame() override = default;

  BOOL CreateFromInit(CWnd* parent, UINT id, const QVColorFrameInitData* init);
  // The previous word; 0x8000 also clips the window's siblings.
  UINT SetFlags(UINT flags);
  [[nodiscard]] UINT GetFlags() const { return flags_; }
  // An empty section means the whole picture; the frame is cut along the
  // margins into corners, edges and centre.
  void SetGraphics(const CQV_DIB* picture, const RECT* section, int left, int top, int right, int bottom);
  void SetGraphic(const CQV_DIB* picture, const RECT* section, unsigned short mode);
  void SetBackgroundColor(COLORREF colour) { SetColor(kBackground, colour, FALSE); }
  // Indexes 0..12 (0 line, 1..4 the etched and raised greys, 5..9 system
  // colours, 10 text, 11 background, 12 transparent); others are ignored.
  void SetColor(int index, COLORREF colour, BOOL redraw);
  [[nodiscard]] COLORREF GetColor(int index) const;
  RECT SetTextOffset(const RECT* offset);
  void SetCaptionHeight(int height) { captionWidth_ = height; }
  // Where the caption goes within r: the offsets when any is set, else the
  // caption band at the top.
  [[nodiscard]] RECT CaptionRect(const RECT& r) const;
  // Draws every style of the flags into r in their fixed order (solid,
  // picture frame, edit border, line, raised frame, etched frame, outline,
  // caption). The skinned edit passes its extended style and inflate, so
  // that the border lies around its client rectangle.
  void DrawFrame(HDC dc, const RECT* r, UINT exStyleBits, BOOL inflate);
  // The sunken, static or modal edges of an edit field by the extended
  // style bits 0x1, 0x200 and 0x20000, in the frame's system colours.
  void DrawEditBorder(HDC dc, const RECT* r, UINT exStyleBits, BOOL inflate);
  // An L of the given thickness at each corner, arms lengths[0] across and
  // lengths[1] down.
  static void DrawCornerMarks(HDC dc, const RECT* r, int thickness, const int lengths[2], COLORREF colour);
  static constexpr int kColourCount = 13;
  static constexpr int kText = 10;
  static constexpr int kBackground = 11;
  static constexpr int kTransparent = 12;

  [[nodiscard]] const QVColorFramePicture& Graphics() const { return graphics_; }
  [[nodiscard]] const RECT& Margins() const { return margins_; }
  [[nodiscard]] const QVColorFramePicture& Graphic() const { return graphic_; }
  [[nodiscard]] unsigned short GraphicMode() const { return graphicMode_; }
  [[nodiscard]] int CaptionWidth() const { return captionWidth_; }
  [[nodiscard]] COLORREF TextColour() const { return colours_[kText]; }

 protected:
  [[nodiscard]] bool PaintsItself() const override { return true; }
  // Only a frame that reports caption clicks takes the mouse from the
  // dialog behind it.
  [[nodiscard]] bool TakesMouse() const override { return (flags_ & QVCOLF_FLG_NOTIFY_CAPTIONCLICKED) != 0; }
  void PaintControl(HDC dc) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:

  // The pictures' own copies of their sections: drawing cuts nothing from
  // the (large) style picture each time.
  static void Cut(const QVColorFramePicture& from, CQV_DIB* to);

  UINT flags_ = 0;
  CQV_DIB frame_;
  CQV_DIB interior_;
  QVColorFramePicture graphics_;
  RECT margins_{};
  QVColorFramePicture graphic_;
  unsigned short graphicMode_ = 0;
  // 5 to 9 are the system's edge colours, read when the frame is made.
  COLORREF colours_[kColourCount] = {RGB(0, 0, 0),
                                     RGB(128, 128, 128),
                                     RGB(192, 192, 192),
                                     RGB(255, 255, 255),
                                     RGB(1, 1, 1),
                                     ::GetSysColor(COLOR_BTNFACE),
                                     ::GetSysColor(COLOR_3DLIGHT),
                                     ::GetSysColor(COLOR_BTNHIGHLIGHT),
                                     ::GetSysColor(COLOR_BTNSHADOW),
                                     ::GetSysColor(COLOR_3DDKSHADOW),
                                     RGB(0, 0, 0),
                                     RGB(255, 255, 255),
                                     RGB(0, 0, 0)};
  RECT textOffset_{};
  int captionWidth_ = 0;
  LOGFONT font_{};
  bool hasFont_ = false;
};

}  // namespace rx
