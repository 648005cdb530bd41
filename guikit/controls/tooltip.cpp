#include "guikit/controls/tooltip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "guikit/framework/ini_reader.h"
#include "guikit/framework/skin_data.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

constexpr char kClassName[] = "QV_ToolTip";

struct Shared {
  int live = 0;
  std::unique_ptr<CQV_DIB> linkPlain, linkHover, linkPressed;
  bool linksTried = false;
  HFONT font = nullptr;
  bool classRegistered = false;
};

Shared& Common() {
  static Shared shared;
  return shared;
}

LRESULT CALLBACK_ToolTipProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The style file of the call, read afresh: the tooltip reads it only when a
// text is set, and an edited file should show at the next text.
struct StyleFile {
  CQVIniFileReader ini;
  explicit StyleFile(const char* file) {
    const std::string path = file ? std::string(file) : QVToolTipStylePath();
    (void)ini.Open(path.c_str());  // missing file: every key missing
  }
};

bool HasKey(CQVIniFileReader& ini, const char* section, const char* key) {
  char buffer[4];
  static const char kMissing[] = "\x7f";
  ini.GetString(section, key, kMissing, buffer, int(sizeof buffer));
  return std::strcmp(buffer, kMissing) != 0;
}

std::string ReadText(CQVIniFileReader& ini, const char* section, const char* key) {
  char buffer[1024];
  ini.GetString(section, key, "", buffer, int(sizeof buffer));
  return buffer;
}

bool Bits(const CQV_DIB* d) { return d && !d->IsEmpty(); }

}  // namespace

void QVToolTipFreeLinkText(LPARAM lParam) { delete[] reinterpret_cast<char*>(lParam); }

std::string QVToolTipStylePath() { return GetBitmapsFolder() + "Default/surface.ini"; }

int CQV_ToolTip::LiveCount() { return Common().live; }

CQV_ToolTip::CQV_ToolTip() {
  ++Common().live;
  fonts_.push_back(FontEntry{"", nullptr});
  template_.id = 0;
}

CQV_ToolTip::~CQV_ToolTip() {
  if (GetSafeHwnd()) {
    KillTimer(kQVTTCheckTimer);
    KillTimer(kQVTTSecondTimer);
    Hide();
  }
  tools_.clear();
  fonts_.clear();
  if (GetSafeHwnd()) DestroyWindow();
  Shared& s = Common();
  if (--s.live == 0) {
    s.linkPlain.reset();
    s.linkHover.reset();
    s.linkPressed.reset();
    s.linksTried = false;
  }
}

BOOL CQV_ToolTip::Create(CWnd* parent, UINT classStyle, const char* styleSection) {
  Shared& s = Common();
  if (!s.classRegistered) {
    WNDCLASS wc;
    wc.style = classStyle;  // every system here draws shadows: the bit stays
    wc.lpfnWndProc = &CALLBACK_ToolTipProc;
    wc.hbrBackground = ::CreateSolidBrush(RGB(255, 255, 225));
    wc.lpszClassName = kClassName;
    s.classRegistered = RegisterClass(&wc) != 0 || GetClassInfo(nullptr, kClassName, &wc);
    if (!s.classRegistered) return FALSE;
  }
  parent_ = parent;
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, "", WS_POPUP, 0, 0, 0, 0,
                parent ? parent->GetSafeHwnd() : nullptr, nullptr))
    return FALSE;
  flags_ |= QVTT_SHOW_CREATED;
  if (!s.font) {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    LOGFONT lf;
    lf.lfHeight = 4 - (11 * dpi + 36) / 72;
    lf.lfClipPrecision = 18;
    lf.lfPitchAndFamily = FF_SWISS;
    s.font = ::CreateFontIndirect(&lf);
    if (!s.font) return FALSE;
  }
  tools_.clear();
  if (AddTool(nullptr, nullptr) == 0) return FALSE;
  if (styleSection && *styleSection) {
    ApplyStyle(styleSection, 0, nullptr);
    template_.style = tools_[0]->style;
  }
  return TRUE;
}

HFONT CQV_ToolTip::Font(int index) const {
  if (index > 0 && index < int(fonts_.size()) && fonts_[index].font)
    return reinterpret_cast<HFONT>(fonts_[index].font->GetSafeHandle());
  return Common().font;
}

QVToolTipTool* CQV_ToolTip::Tool(int id) {
  for (auto& t : tools_)
    if (t->id == id) return t.get();
  return nullptr;
}

QVToolTipTool* CQV_ToolTip::ToolOrCurrent(int id) { return Tool(id == -1 ? current_ : id); }

// The markup's requests go to the tool being translated.
class CQV_ToolTip::Sink : public QVToolTipMarkupSink {
 public:
  Sink(CQV_ToolTip* tip, int id) : tip_(tip), id_(id) {}
  void ApplyStyleSection(const std::string& section) override { tip_->ApplyStyle(section.c_str(), id_, nullptr); }
  void AddStaticSection(const std::string& section) override { tip_->AddStaticPicture(section.c_str(), id_); }
  bool AddLinkSection(bool picture, const std::string& section, const std::string& content) override {
    return picture ? tip_->AddPictureLink(section.c_str(), content.c_str(), id_, nullptr) != FALSE
                   : tip_->AddTextLink(section.c_str(), content.c_str(), id_, nullptr) != FALSE;
  }

 private:
  CQV_ToolTip* tip_;
  int id_;
};

void CQV_ToolTip::SetText(QVToolTipTool* tool, const char* text) {
  Sink sink(this, tool->id);
  tool->text = QVToolTipTranslateMarkup(text ? text : "", &sink);
  tool->layout = QVToolTipLayout{};
}

int CQV_ToolTip::AddTool(const char* text, const RECT* rect) {
  int id = 0;
  while (Tool(id)) ++id;
  if (tools_.size() == tools_.capacity()) tools_.reserve(tools_.size() + 16);
  auto tool = std::make_unique<QVToolTipTool>();
  tool->style = template_.style;
  tool->id = id;
  if (rect) tool->rect = *rect;
  QVToolTipTool* raw = tool.get();
  tools_.push_back(std::move(tool));
  SetText(raw, text);
  return id + 1;
}

BOOL CQV_ToolTip::SetToolText(const char* text, int id, const RECT* rect) {
  if (lock_) return TRUE;
  QVToolTipTool* tool = Tool(id);
  if (!tool) return FALSE;
  current_ = id;
  // The old links go with the text; what a posted link action carries is a
  // copy of its own, so nothing the receiver reads is freed here.
  const RECT keep = tool->rect;
  tool->links.clear();
  tool->statics.clear();
  tool->style = template_.style;
  tool->rect = rect ? *rect : keep;
  SetText(tool, text);
  return TRUE;
}

BOOL CQV_ToolTip::ShowText(const char* text, const POINT* pos, UINT showFlags) {
  if (!SetToolText(text, 0, nullptr)) return FALSE;
  const BOOL shown = Show(0, pos, showFlags);
  if (GetSafeHwnd()) KillTimer(kQVTTCheckTimer);
  flags_ &= ~QVTT_SHOW_CHECKTIMER;
  return shown;
}

QVToolTipMeasure CQV_ToolTip::Measurer(HDC dc, const QVToolTipTool& tool) const {
  QVToolTipMeasure m;
  m.text = [dc](const std::string& s) {
    SIZE size{};
    ::GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &size);
    return size;
  };
  m.link = [this, dc, &tool](int index) {
    if (index < 0 || index >= int(tool.links.size())) return SIZE{};  // a marker past the links
    const QVToolTipLink& l = tool.links[index];
    HGDIOBJ old = ::SelectObject(dc, Font(l.font));
    SIZE text{};
    if (!l.text.empty()) ::GetTextExtentPoint32(dc, l.text.c_str(), int(l.text.size()), &text);
    ::SelectObject(dc, old);
    if (!l.picture) return text;
    const int pw = Bits(l.plain.get()) ? l.plain->Width() : 0, ph = Bits(l.plain.get()) ? l.plain->Height() : 0;
    SIZE s{};
    if (l.text.empty())
      s.cx = pw;
    else if (l.stretch[0] >= 0 && l.stretch[1] >= 0)
      s.cx = text.cx + l.stretch[0] + l.stretch[1];
    else
      s.cx = std::max<LONG>(pw, text.cx);
    s.cy = std::max<LONG>(text.cy, ph);
    return s;
  };
  return m;
}

void CQV_ToolTip::LayOut() {
  QVToolTipTool* tool = Tool(current_);
  if (!tool || !GetSafeHwnd()) return;
  HDC dc = ::GetDC(GetSafeHwnd());
  HGDIOBJ old = ::SelectObject(dc, Common().font);
  tool->layout = QVToolTipLayOut(tool->text, &tool->style, Measurer(dc, *tool));
  tool->text = tool->layout.text;
  ::SelectObject(dc, old);
  ::ReleaseDC(GetSafeHwnd(), dc);
  if (tool->layout.multiLine)
    flags_ |= QVTT_SHOW_MULTILINE;
  else
    flags_ &= ~QVTT_SHOW_MULTILINE;
  RECT r{};
  ::GetWindowRect(GetSafeHwnd(), &r);
  SIZE size = tool->layout.window;
  if (flags_ & QVTT_SHOW_GROWONLY) {
    size.cx = std::max<LONG>(size.cx, r.right - r.left);
    size.cy = std::max<LONG>(size.cy, r.bottom - r.top);
    flags_ &= ~QVTT_SHOW_GROWONLY;
  }
  if (size.cx != r.right - r.left || size.cy != r.bottom - r.top)
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CQV_ToolTip::Show(int toolId, const POINT* pos, UINT showFlags) {
  QVToolTipTool* tool = Tool(toolId);
  if (!tool || !GetSafeHwnd()) return FALSE;
  current_ = toolId;
  if (!CanShow(1)) return FALSE;
  flags_ = showFlags | QVTT_SHOW_CREATED;
  if (showFlags & QVTT_SHOW_CHECKTIMER)
    SetTimer(kQVTTCheckTimer, checkMs_);
  else
    KillTimer(kQVTTCheckTimer);
  POINT p{};
  if (pos)
    p = *pos;
  else
    ::GetCursorPos(&p);
  for (QVToolTipLink& l : tool->links) l.state = 1;
  ::SetWindowText(GetSafeHwnd(), tool->text.c_str());
  RECT screen{};
  ::GetWindowRect(::GetDesktopWindow(), &screen);
  if (p.x > screen.right) {
    screen.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    screen.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    screen.right = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  }
  RECT window{};
  ::GetWindowRect(GetSafeHwnd(), &window);
  placement_ = QVToolTipPlace(p, flags_, SIZE{window.right - window.left, window.bottom - window.top}, screen,
                              tool->style);
  origin_ = placement_.origin;
  const QVToolTipPlacement& pl = placement_;
  HRGN region = (tool->style.styleFlags & QVTT_STYLE_ROUNDED)
                    ? ::CreateRoundRectRgn(pl.body.left, pl.body.top, pl.body.right + 1, pl.body.bottom + 1,
                                           tool->style.rounding.cx, tool->style.rounding.cy)
                    : ::CreateRectRgn(pl.body.left, pl.body.top, pl.body.right, pl.body.bottom);
  if (pl.hasTail) {
    HRGN tail = ::CreatePolygonRgn(pl.tail, 3, WINDING);
    ::CombineRgn(region, region, tail, RGN_OR);
    ::DeleteObject(tail);
  }
  underPointer_ = ::WindowFromPoint(p);
  ::SetWindowRgn(GetSafeHwnd(), region, FALSE);  // the window owns the region now
  ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, pl.x, pl.y, pl.size.cx, pl.size.cy,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  flags_ |= QVTT_SHOW_VISIBLE;
  if (tool->layout.multiLine) flags_ |= QVTT_SHOW_MULTILINE;
  Redraw(true);
  return TRUE;
}

void CQV_ToolTip::Hide() {
  if ((flags_ & QVTT_SHOW_VISIBLE) && GetSafeHwnd()) ::ShowWindow(GetSafeHwnd(), SW_HIDE);
  flags_ &= ~(QVTT_SHOW_VISIBLE | QVTT_SHOW_CHECKTIMER);
  underPointer_ = nullptr;
}

int CQV_ToolTip::ReadColor(const char* file, const char* section, const char* key, COLORREF* out, int) {
  StyleFile f(file);
  if (!HasKey(f.ini, section, key)) return 0;
  COLORREF c = 0;
  if (QVToolTipReadColour(f.ini, section, key, &c) && out) *out = c;
  return 1;
}

int CQV_ToolTip::ReadRect(const char* section, const char* key, RECT* out, int, BOOL applySectionOffset) {
  if (!out) return 0;
  *out = RECT{0, 0, 1, 1};
  StyleFile f(nullptr);
  int v[4] = {};
  int n = 0;
  if (!QVToolTipReadNumbers(f.ini, section, key, v, &n)) return 0;
  *out = RECT{v[0], v[1], v[2], v[3]};
  int offset[4] = {};
  if (applySectionOffset && out->bottom > 0 && QVToolTipReadNumbers(f.ini, section, "SectionOffset", offset, &n) &&
      (offset[0] || offset[1]))
    ::OffsetRect(out, offset[0], offset[1]);
  return 1;
}

void CQV_ToolTip::OnLinkImagePath(char*, int, const char*, const char*, const char*, const char*, int) {}

BOOL CQV_ToolTip::ApplyStyle(const char* section, int toolId, const char* file) {
  QVToolTipTool* tool = ToolOrCurrent(toolId);
  if (!tool) return FALSE;
  StyleFile f(file);
  QVToolTipReadStyle(f.ini, section, &tool->style);
  return TRUE;
}

int CQV_ToolTip::FontFor(const char* section, const char* file) {
  for (int i = 1; i < int(fonts_.size()); ++i)
    if (fonts_[i].name == section) return i;
  LOGFONT lf{};
  ::GetObject(Common().font, sizeof lf, &lf);
  StyleFile f(file);
  CQVIniFileReader& ini = f.ini;
  if (HasKey(ini, section, "FACENAME")) {
    const std::string face = ReadText(ini, section, "FACENAME");
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
  }
  lf.lfHeight = ini.GetInt(section, "HEIGHT", lf.lfHeight);
  lf.lfWidth = ini.GetInt(section, "WIDTH", lf.lfWidth);
  lf.lfEscapement = ini.GetInt(section, "ESCAPEMENT", lf.lfEscapement);
  lf.lfOrientation = ini.GetInt(section, "ORIENTATION", lf.lfOrientation);
  lf.lfWeight = ini.GetInt(section, "WEIGHT", lf.lfWeight);
  lf.lfItalic = BYTE(ini.GetInt(section, "ITALIC", lf.lfItalic));
  lf.lfUnderline = BYTE(ini.GetInt(section, "UNDERLINE", lf.lfUnderline));
  lf.lfStrikeOut = BYTE(ini.GetInt(section, "STRIKEOUT", lf.lfStrikeOut));
  auto font = std::make_unique<CFont>();
  if (!font->CreateFontIndirect(&lf)) return 0;
  fonts_.push_back(FontEntry{section, std::move(font)});
  return int(fonts_.size()) - 1;
}

bool CQV_ToolTip::ReadLinkCommon(const char* section, const char* defaultText, const char* file,
                                 QVToolTipLink* link) {
  StyleFile f(file);
  CQVIniFileReader& ini = f.ini;
  if (!HasKey(ini, section, "LNK_ACTIONFLAG")) return false;
  link->actionFlag = UINT(ini.GetInt(section, "LNK_ACTIONFLAG", 0));
  if (link->actionFlag != 0) {
    if (!HasKey(ini, section, "LNK_ACTION")) return false;
    link->action = ReadText(ini, section, "LNK_ACTION");
  }
  QVToolTipReadColour(ini, section, "LNK_PLAIN", &link->plainColour);
  QVToolTipReadColour(ini, section, "LNK_PRESS", &link->pressedColour);
  QVToolTipReadColour(ini, section, "LNK_MOVER", &link->hoverColour);
  link->text = HasKey(ini, section, "LNK_TEXT") ? ReadText(ini, section, "LNK_TEXT")
                                                : std::string(defaultText ? defaultText : "");
  // A link text carrying marker bytes would count as links of its own.
  link->text.erase(std::remove_if(link->text.begin(), link->text.end(),
                                  [](char c) { return c == kQVTTPictureLinkMarker || c == kQVTTTextLinkMarker; }),
                   link->text.end());
  if (HasKey(ini, section, "LNK_FONT")) {
    const std::string name = ReadText(ini, section, "LNK_FONT");
    link->font = FontFor(name.c_str(), file);
  }
  return true;
}

BOOL CQV_ToolTip::AddTextLink(const char* section, const char* defaultText, int toolId, const char* file) {
  QVToolTipTool* tool = ToolOrCurrent(toolId);
  if (!tool || !section) return FALSE;
  QVToolTipLink link;
  if (!ReadLinkCommon(section, defaultText, file, &link)) return FALSE;
  tool->links.push_back(std::move(link));
  return TRUE;
}

namespace {

std::unique_ptr<CQV_DIB> LoadPicture(const std::string& path) {
  auto d = std::make_unique<CQV_DIB>();
  if (!d->LoadFile(path.c_str())) return nullptr;
  return d;
}

}  // namespace

BOOL CQV_ToolTip::AddPictureLink(const char* section, const char* defaultText, int toolId, const char* file) {
  QVToolTipTool* tool = ToolOrCurrent(toolId);
  if (!tool || !section) return FALSE;
  RECT placement{};
  {
    StyleFile f(file);
    int v[4] = {};
    int n = 0;
    if (!QVToolTipReadNumbers(f.ini, section, "LNK_PLACEMENT", v, &n)) return FALSE;
    placement = RECT{v[0], v[1], v[2], v[3]};
  }
  QVToolTipLink link;
  if (!ReadLinkCommon(section, defaultText, file, &link)) return FALSE;
  Shared& s = Common();
  if (!s.linksTried) {
    s.linksTried = true;
    const std::string folder = GetBitmapsFolder();
    const char* names[3] = {"LnkU", "LnkH", "LnkD"};
    std::unique_ptr<CQV_DIB>* slots[3] = {&s.linkPlain, &s.linkHover, &s.linkPressed};
    for (int i = 0; i < 3; ++i) {
      char path[1024];
      std::snprintf(path, sizeof path, "%s%s.bmp", folder.c_str(), names[i]);
      OnLinkImagePath(path, int(sizeof path), "", folder.c_str(), names[i], "bmp", i + 1);
      *slots[i] = LoadPicture(path);
    }
  }
  const CQV_DIB* plain = s.linkPlain.get();
  const CQV_DIB* pressed = s.linkPressed.get();
  const CQV_DIB* hover = s.linkHover.get();
  std::unique_ptr<CQV_DIB> ownPlain, ownPressed, ownHover;
  {
    StyleFile f(file);
    const std::string folder = GetBitmapsFolder();
    const std::string program = folder.size() > 8 ? folder.substr(0, folder.size() - 8) : std::string();
    auto path = [&](const char* key) { return program + ReadText(f.ini, section, key); };
    if (HasKey(f.ini, section, "LNK_DIBPlain") && (ownPlain = LoadPicture(path("LNK_DIBPlain")))) {
      plain = ownPlain.get();
      ownPressed = HasKey(f.ini, section, "LNK_DIBPress") ? LoadPicture(path("LNK_DIBPress"))
                                                          : LoadPicture(path("LNK_DIBPlain"));
      pressed = ownPressed.get();
      if (HasKey(f.ini, section, "LNK_DIBMover")) {
        ownHover = LoadPicture(path("LNK_DIBMover"));
        hover = ownHover.get();
      } else {
        hover = pressed;
      }
    }
    int v[4] = {};
    int n = 0;
    if (QVToolTipReadNumbers(f.ini, section, "LNK_STRETCH", v, &n)) {
      // Any negative margin is "none"; the link's width adds both.
      link.stretch[0] = std::clamp(v[0], -1, kQVTTMaxExtent);
      link.stretch[1] = std::clamp(v[1], -1, kQVTTMaxExtent);
    }
  }
  if (!Bits(plain) || !Bits(pressed) || !Bits(hover)) return FALSE;
  auto cut = [&](const CQV_DIB* from) {
    auto d = std::make_unique<CQV_DIB>();
    const RECT part = from->ClipRect(placement);
    if (part.right <= part.left || part.bottom <= part.top || !d->CopySection(*from, part)) return std::unique_ptr<CQV_DIB>();
    return d;
  };
  link.plain = cut(plain);
  link.pressed = cut(pressed);
  link.hover = cut(hover);
  if (!link.plain || !link.pressed || !link.hover) return FALSE;
  link.picture = 1;
  link.rect = placement;
  tool->links.push_back(std::move(link));
  return TRUE;
}

BOOL CQV_ToolTip::AddStaticPicture(const char* section, int toolId) {
  QVToolTipTool* tool = ToolOrCurrent(toolId);
  if (!tool) return FALSE;
  StyleFile f(nullptr);
  int v[4] = {};
  int n = 0;
  RECT part{};
  if (QVToolTipReadNumbers(f.ini, section, "TT_STATIC_RECT", v, &n)) part = RECT{v[0], v[1], v[2], v[3]};
  QVToolTipStatic st;
  if (QVToolTipReadNumbers(f.ini, section, "TT_STATIC_RGN", v, &n)) st.band = v[0];
  if (QVToolTipReadNumbers(f.ini, section, "TT_STATIC_START", v, &n))
    st.start = POINT{std::clamp(v[0], -1, kQVTTMaxSize), std::clamp(v[1], -1, kQVTTMaxSize)};
  if (QVToolTipReadNumbers(f.ini, section, "TT_STATIC_ALIGNMENT", v, &n)) st.alignment = v[0];
  if (QVToolTipReadNumbers(f.ini, section, "TT_STATIC_HSTRETCH", v, &n)) st.hstretch[0] = v[0], st.hstretch[1] = v[1];
  if (QVToolTipReadNumbers(f.ini, section, "TT_STATIC_VSTRETCH", v, &n)) st.vstretch[0] = v[0], st.vstretch[1] = v[1];
  Shared& s = Common();
  if (!s.linkPlain) s.linkPlain = LoadPicture(GetBitmapsFolder() + "LnkU.bmp");
  if (!Bits(s.linkPlain.get())) return TRUE;
  const RECT clipped = s.linkPlain->ClipRect(part);
  auto picture = std::make_unique<CQV_DIB>();
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top || !picture->CopySection(*s.linkPlain, clipped))
    return TRUE;
  st.picture = std::move(picture);
  tool->statics.push_back(std::move(st));
  return TRUE;
}

QVToolTipTool* CQV_ToolTip::ToolFromPoint(const POINT* p) {
  if (!p) return nullptr;
  for (auto& t : tools_)
    if (t->HasRect() && p->x >= t->rect.left && p->x <= t->rect.right && p->y >= t->rect.top &&
        p->y <= t->rect.bottom)
      return t.get();
  return nullptr;
}

void CQV_ToolTip::Redraw(bool erase) {
  if (!GetSafeHwnd()) return;
  ::InvalidateRect(GetSafeHwnd(), nullptr, erase ? TRUE : FALSE);
  ::UpdateWindow(GetSafeHwnd());
}

void CQV_ToolTip::PaintBackground(HDC dc, const RECT& client) {
  const QVToolTipTool* tool = Tool(current_);
  auto fill = [dc](RECT r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  };
  if (!tool) {
    fill(client, RGB(255, 255, 225));
    return;
  }
  const QVToolTipStyle& s = tool->style;
  if ((flags_ & QVTT_SHOW_MULTILINE)) {
    fill(client, s.borderColour);
    RECT inner = client;
    ::InflateRect(&inner, -s.borderSize, -s.borderSize);
    fill(inner, s.body.background);
    RECT area{inner.left + s.spacing.left, inner.top + s.spacing.top + origin_.y, inner.right - s.spacing.right,
              inner.bottom - s.spacing.bottom};
    int y = area.top;
    int bandStart = 0;
    const int n = int(tool->layout.lines.size());
    const int headers = std::clamp(s.header.lines, 0, n);
    const int footers = std::clamp(s.footer.lines, 0, n - headers);
    auto band = [&](const QVToolTipBand& b, int lines, bool always) {
      if (lines == 0 && !always) return;
      int height = b.spacing.top + b.spacing.bottom + 2 * b.borderSize;
      for (int i = 0; i < lines; ++i) height += tool->layout.lines[size_t(bandStart) + size_t(i)].height;
      RECT r{area.left, y, area.right, y + height};
      fill(r, b.borderColour);
      ::InflateRect(&r, -b.borderSize, -b.borderSize);
      fill(r, b.background);
      y += height;
      bandStart += lines;
    };
    band(s.header, headers, false);
    band(s.body, n - headers - footers, true);
    band(s.footer, footers, false);
  } else {
    fill(client, s.body.background);
  }
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  if (::GetWindowRgn(GetSafeHwnd(), region) == ERROR) {
    ::DeleteObject(region);
    region = ::CreateRectRgn(client.left, client.top, client.right, client.bottom);
  }
  HBRUSH frame = ::CreateSolidBrush(s.borderColour);
  ::FrameRgn(dc, region, frame, std::max(1, s.borderSize), std::max(1, s.borderSize));
  ::DeleteObject(frame);
  ::DeleteObject(region);
  // Static pictures, their offsets counted from their band's rectangle.
  for (const QVToolTipStatic& st : tool->statics) {
    RECT r = client;
    const int hh = s.header.height, bh = s.body.height, fh = s.footer.height;
    const QVToolTipBand* b = nullptr;
    if (st.band == 1) r = RECT{client.left, client.top, client.right, client.bottom - bh - fh}, b = &s.header;
    if (st.band == 2) r = RECT{client.left, client.top + hh, client.right, client.bottom - fh}, b = &s.body;
    if (st.band == 4) r = RECT{client.left, client.top + hh + bh, client.right, client.bottom}, b = &s.footer;
    if (b) ::InflateRect(&r, -b->borderSize, -b->borderSize);
    ::OffsetRect(&r, origin_.x, origin_.y);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int pw = st.picture->Width(), ph = st.picture->Height();
    const int sx = std::max<LONG>(0, st.start.x), sy = std::max<LONG>(0, st.start.y);
    const int col = st.alignment % 3, row = st.alignment / 3;
    int x = r.left, yy = r.top;
    if (st.alignment >= 0 && st.alignment <= 8) {
      x = col == 0 ? r.left + sx : col == 1 ? r.left + w / 2 - pw / 2 : r.left + w - pw - (row == 1 ? 0 : sx);
      yy = row == 0 ? r.top + (col == 1 ? 0 : sy) : row == 1 ? r.top + h / 2 - ph / 2 : r.top + h - ph - sy;
      if (col == 0 && row == 1) x = r.left;
    }
    if (st.hstretch[0] < 0 && st.hstretch[1] < 0) {
      st.picture->DrawTransparent(dc, x, yy);
    } else {
      if (b) r = RECT{r.left + b->spacing.left, r.top + b->spacing.top, r.right - b->spacing.right, r.bottom - b->spacing.bottom};
      const int left = r.left + st.hstretch[0], right = r.right - st.hstretch[1];
      if (right > left)
        st.picture->DrawStretched(dc, left, yy, right - left, ph, RECT{0, 0, pw, ph}, SRCCOPY);
    }
  }
}

void CQV_ToolTip::PaintText(HDC dc) {
  QVToolTipTool* tool = Tool(current_);
  if (!tool) return;
  const std::vector<POINT> at = QVToolTipLinePositions(tool->layout, tool->style, origin_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_LEFT);
  ::SetTextColor(dc, tool->style.body.foreground);
  HGDIOBJ old = ::SelectObject(dc, Common().font);
  SIZE textHeight{};
  ::GetTextExtentPoint32(dc, "Ag", 2, &textHeight);
  const QVToolTipMeasure measure = Measurer(dc, *tool);
  int link = 0;
  for (size_t i = 0; i < tool->layout.lines.size() && i < at.size(); ++i) {
    const QVToolTipLine& line = tool->layout.lines[i];
    int x = at[i].x;
    const int y = at[i].y + (line.height - int(textHeight.cy)) / 2;
    std::string run;
    auto flush = [&] {
      if (run.empty()) return;
      ::TextOut(dc, x, y, run.c_str(), int(run.size()));
      SIZE s{};
      ::GetTextExtentPoint32(dc, run.c_str(), int(run.size()), &s);
      x += s.cx;
      run.clear();
    };
    for (char c : line.text) {
      if (c != kQVTTPictureLinkMarker && c != kQVTTTextLinkMarker) {
        run.push_back(c);
        continue;
      }
      flush();
      const int index = link++;
      if (index >= int(tool->links.size())) continue;  // never past the links
      QVToolTipLink& l = tool->links[index];
      const SIZE size = measure.link(index);
      ::SelectObject(dc, Font(l.font));
      const CQV_DIB* picture = l.state == 3 ? l.pressed.get() : l.state == 2 ? l.hover.get() : l.plain.get();
      if (l.picture && Bits(picture)) {
        if (!l.text.empty() && l.stretch[0] >= 0 && l.stretch[1] >= 0) {
          const int pw = picture->Width(), ph = picture->Height();
          picture->DrawTransparentSection(dc, x, y, 0, 0, l.stretch[0], ph, RGB(255, 0, 255));
          picture->DrawStretched(dc, x + l.stretch[0], y, int(size.cx) - l.stretch[0] - l.stretch[1], ph,
                                 RECT{l.stretch[0], 0, pw - l.stretch[1], ph}, SRCCOPY);
          picture->DrawTransparentSection(dc, x + int(size.cx) - l.stretch[1], y, pw - l.stretch[1], 0,
                                          l.stretch[1], ph, RGB(255, 0, 255));
          ::SetTextColor(dc, l.state == 3 ? l.pressedColour : l.state == 2 ? l.hoverColour : l.plainColour);
          ::TextOut(dc, x + l.stretch[0], y, l.text.c_str(), int(l.text.size()));
        } else {
          picture->DrawTransparent(dc, x, y);
        }
      } else if (!l.picture) {
        ::SetTextColor(dc, l.state == 3 ? l.pressedColour : l.state == 2 ? l.hoverColour : l.plainColour);
        ::TextOut(dc, x, y, l.text.c_str(), int(l.text.size()));
      }
      l.rect = RECT{x, y, x + int(size.cx), y + int(textHeight.cy)};
      x += size.cx;
      ::SetTextColor(dc, tool->style.body.foreground);
      ::SelectObject(dc, Common().font);
    }
    flush();
  }
  ::SelectObject(dc, old);
}

void CQV_ToolTip::OnTimer() {
  if (flags_ & QVTT_SHOW_VISIBLE) {
    POINT screen{};
    ::GetCursorPos(&screen);
    POINT p = screen;
    if (parent_ && parent_->GetSafeHwnd()) ::ScreenToClient(parent_->GetSafeHwnd(), &p);
    const QVToolTipTool* tool = Tool(current_);
    const bool inside = tool && (!tool->HasRect() || (p.x >= tool->rect.left && p.x <= tool->rect.right &&
                                                       p.y >= tool->rect.top && p.y <= tool->rect.bottom));
    if (!inside || current_ == -1 || ::WindowFromPoint(screen) != underPointer_) Hide();
  } else if (flags_ & QVTT_SHOW_CHECKTIMER) {
    flags_ &= ~QVTT_SHOW_CHECKTIMER;
    Show(current_, nullptr, 0);
  }
}

void CQV_ToolTip::OnMouseMove(POINT p) {
  QVToolTipTool* tool = Tool(current_);
  if (!tool) return;
  bool changed = false;
  for (QVToolTipLink& l : tool->links) {
    if (l.actionFlag == 0) continue;
    const bool inside = p.x >= l.rect.left && p.x < l.rect.right && p.y >= l.rect.top && p.y < l.rect.bottom;
    const int state = inside ? (leftButton_ ? 3 : 2) : 1;
    if (state != l.state) {
      l.state = state;
      changed = true;
    }
  }
  if (changed) Redraw(true);
  if (!(flags_ & QVTT_SHOW_CHECKTIMER)) {
    flags_ |= QVTT_SHOW_CHECKTIMER;
    SetTimer(kQVTTCheckTimer, checkMs_);
  }
}

void CQV_ToolTip::OnButtonDown(POINT p) {
  KillTimer(kQVTTCheckTimer);
  flags_ &= ~QVTT_SHOW_CHECKTIMER;
  leftButton_ = 1;
  QVToolTipTool* tool = Tool(current_);
  if (!tool) return;
  bool changed = false;
  for (QVToolTipLink& l : tool->links) {
    if (l.actionFlag == 0) continue;
    if (p.x >= l.rect.left && p.x < l.rect.right && p.y >= l.rect.top && p.y < l.rect.bottom && l.state != 3) {
      l.state = 3;
      changed = true;
    }
  }
  if (changed) Redraw(false);
}

void CQV_ToolTip::OnButtonUp(POINT p) {
  leftButton_ = 0;
  if (QVToolTipTool* tool = Tool(current_)) {
    for (const QVToolTipLink& l : tool->links) {
      if (!(p.x >= l.rect.left && p.x <= l.rect.right && p.y >= l.rect.top && p.y <= l.rect.bottom)) continue;
      if (!parent_ || !parent_->GetSafeHwnd()) continue;
      LPARAM lp = 0;
      bool owned = false;
      if (l.actionFlag >= 4) {
        lp = LPARAM(std::atol(l.action.c_str()));
      } else if (!l.action.empty()) {
        // The receiver's own copy: the tool's text may change before the
        // message is read.
        char* copy = new char[l.action.size() + 1];
        std::memcpy(copy, l.action.c_str(), l.action.size() + 1);
        lp = reinterpret_cast<LPARAM>(copy);
        owned = true;
      }
      if (!::PostMessage(parent_->GetSafeHwnd(), MapMessage(WM_QVTT_LINKACTION), WPARAM(l.actionFlag), lp) && owned)
        QVToolTipFreeLinkText(lp);
    }
  }
  OnMouseMove(p);
}

LRESULT CQV_ToolTip::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_SETTEXT: {
      const LRESULT r = CWnd::WindowProc(msg, wParam, lParam);
      LayOut();
      return r;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
      RECT client{};
      ::GetClientRect(GetSafeHwnd(), &client);
      // One copy to the window: no flicker.
      HDC layer = ::CreateCompatibleDC(dc);
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
      HGDIOBJ old = ::SelectObject(layer, bitmap);
      PaintBackground(layer, client);
      PaintText(layer);
      ::BitBlt(dc, 0, 0, client.right, client.bottom, layer, 0, 0, SRCCOPY);
      ::SelectObject(layer, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(layer);
      ::EndPaint(GetSafeHwnd(), &ps);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kQVTTCheckTimer) {
        OnTimer();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(p);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(p);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
