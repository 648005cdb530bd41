/*
 * Runs a push, toggle or radio button drawn from picture slots, reporting both to registered
 * listeners through the Broadcast calls and to an owner window through messages. Setup, or Init on
 * an existing window, stores the flags before building pictures, since BuildSlot depends on flags_
 * and the client size. After that WindowProc routes input to handlers that change the shared
 * state_ word and the current text colour, then request a repaint. Inside a dialog that composes
 * its children, repaint requests go to RequestUpdate and WM_PAINT copies a captured layer. Two
 * timers drive press repetition and the end of hovering.
 */
#include "guikit/controls/unibutton.h"

#include <algorithm>
#include <cstring>

#include "guikit/controls/control_defaults.h"
#include "guikit/controls/unibutton_options.h"
#include "guikit/framework/designer_listener.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/choosers.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Counted in bytes, without the terminator; InitBase, SetText and WM_SETTEXT cut their text to it.
constexpr size_t kMaxText = 255;

using namespace unibutton_options;

// The options word from the flags.
UINT OptionsFrom(UINT flags) {
  // Hover tracking and the missing pressed picture have no flag here: they depend on the pictures
  // and colours set later, and InitBase carries them over separately.
  UINT o = 0;
  if (flags & QVB_NO_LBUTTONDOWN) o |= kNoLeftButton;
  if (flags & QVB_STATUS) o |= kToggle;
  if (flags & QVB_BITMAP_SIZE) o |= kBitmapSize;
  if (flags & QVB_3DTEXT) o |= k3DText;
  if (flags & QVB_PRESS_BUTTON) o |= kPressButton;
  if (flags & QVB_POSTMESSAGE_CTRL) o |= kPost;
  if (flags & QVB_INTERPRET_AMPERSAND) o |= kInterpretAmpersand;
  if (flags & QVB_HILITE_PRESSED_TXT) o |= kHilitePressedText;
  return o;
}

// The colour dialog offers every colour, not only the display's solid ones.
constexpr DWORD kAnyColour = 0x00000100;

// The lowest set bit among the first seven wins: 0x0C gives 2. A mask with none of them gives -1.
int ColourIndex(UINT bit) {
  for (int i = 0; i < 7; ++i)
    if (bit & (1u << i)) return i;
  return -1;
}

}  // namespace

// ---- listener registry -------------------------------------------------------

namespace {
BOOL AsBool(bool b) { return b ? TRUE : FALSE; }
}  // namespace

// PreTranslateMessage takes TRUE to mean that the message is used up and does not pass it on.
BOOL CQV_UniButtonListenerAccu::BroadcastPreTranslateMessage(CQV_Sender* s, MSG* msg) {
  return AsBool(Broadcast<CQV_UniButtonListener>(
      kQVB_PreTranslateMessage, [&](CQV_UniButtonListener* l) { return l->OnPreTranslateMessage(s, msg) != FALSE; },
      nullptr, kBusy));
}

// The listener has nothing to answer, so the lambda returns false. The POINT is passed on as a
// pointer to the caller's own variable, so a listener that writes to it changes what the caller
// sees afterwards.
void CQV_UniButtonListenerAccu::BroadcastButtonDown(CQV_Sender* s, UINT keys, POINT* where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonDown, [&](CQV_UniButtonListener* l) {
        l->OnButtonDown(s, keys, where);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonUp(CQV_Sender* s, UINT keys, POINT* where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonUp, [&](CQV_UniButtonListener* l) {
        l->OnButtonUp(s, keys, where);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonDblClk(CQV_Sender* s, UINT keys, POINT* where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonDblClk, [&](CQV_UniButtonListener* l) {
        l->OnButtonDblClk(s, keys, where);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonClicked(CQV_Sender* s, UINT keys, POINT* where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonClicked, [&](CQV_UniButtonListener* l) {
        l->OnButtonClicked(s, keys, where);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonPaint(CQV_Sender* s, CDC* dc, const RECT* rect) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonPaint, [&](CQV_UniButtonListener* l) {
        l->OnButtonPaint(s, dc, rect);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonMouseMove(CQV_Sender* s, POINT* where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonMouseMove, [&](CQV_UniButtonListener* l) {
        l->OnButtonMouseMove(s, where);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonMouseLeave(CQV_Sender* s) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonMouseLeave, [&](CQV_UniButtonListener* l) {
        l->OnButtonMouseLeave(s);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonSetFocus(CQV_Sender* s, CWnd* previous) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonSetFocus, [&](CQV_UniButtonListener* l) {
        l->OnButtonSetFocus(s, previous);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastButtonKillFocus(CQV_Sender* s, CWnd* next) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonKillFocus, [&](CQV_UniButtonListener* l) {
        l->OnButtonKillFocus(s, next);
        return false;
      },
      nullptr, kBusy);
}

// Takes the point by value and gives each listener call a fresh copy, so unlike the left-button
// calls a change made by one listener does not travel.
void CQV_UniButtonListenerAccu::BroadcastRButtonDown(CQV_Sender* s, UINT keys, POINT where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_RButtonDown, [&](CQV_UniButtonListener* l) {
        POINT own = where;
        l->OnRButtonDown(s, keys, &own);
        return false;
      },
      nullptr, kBusy);
}

void CQV_UniButtonListenerAccu::BroadcastRButtonUp(CQV_Sender* s, UINT keys, POINT where) {
  Broadcast<CQV_UniButtonListener>(
      kQVB_RButtonUp, [&](CQV_UniButtonListener* l) {
        POINT own = where;
        l->OnRButtonUp(s, keys, &own);
        return false;
      },
      nullptr, kBusy);
}

// TRUE makes WindowProc end WM_MOVE without the base class's processing.
BOOL CQV_UniButtonListenerAccu::BroadcastButtonMove(CQV_Sender* s, int x, int y) {
  return AsBool(Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonMove, [&](CQV_UniButtonListener* l) { return l->OnButtonMove(s, x, y) != FALSE; }, nullptr, kBusy));
}

// Negated twice. A listener that answers FALSE makes its lambda true, and the outer negation turns
// that into FALSE, "not allowed"; when nobody objects the result is TRUE.
BOOL CQV_UniButtonListenerAccu::BroadcastButtonDownQuery(CQV_Sender* s, UINT keys, POINT* where) {
  return AsBool(!Broadcast<CQV_UniButtonListener>(
      kQVB_ButtonDownQuery, [&](CQV_UniButtonListener* l) { return l->OnButtonDownQuery(s, keys, where) == FALSE; },
      nullptr, kBusy));
}

// ---- the button -------------------------------------------------------------------

CQV_UniButton::CQV_UniButton() = default;

// The listeners go with the button; the window that heard its close clicks
// may be gone already and is never looked at here.
CQV_UniButton::~CQV_UniButton() = default;

// Does nothing without an owner window. A posted message runs the owner's code after the current
// handler has finished; a sent one runs it at once, in the middle of the handler.
void CQV_UniButton::ToOwner(UINT msg, WPARAM wParam, LPARAM lParam, bool post) {
  if (!Owner() || !Owner()->GetSafeHwnd()) return;
  if (post) ::PostMessage(Owner()->GetSafeHwnd(), msg, wParam, lParam);
  else ::SendMessage(Owner()->GetSafeHwnd(), msg, wParam, lParam);
}

// The usual WM_COMMAND layout, id in the low word and code in the high word: id 100 with
// BN_DOUBLECLICKED (5) gives 0x00050064.
void CQV_UniButton::Command(WORD code, bool post) {
  ToOwner(WM_COMMAND, MAKEWPARAM(int(id_), code), reinterpret_cast<LPARAM>(GetSafeHwnd()), post);
}

// Right and bottom edges are outside: in a client of 100 by 20, (99, 19) is inside and (100, 19)
// is not.
bool CQV_UniButton::Inside(POINT p) const {
  return p.x >= clientRect_.left && p.x < clientRect_.right && p.y >= clientRect_.top && p.y < clientRect_.bottom;
}

// Lighter than Redraw: it covers the stored client rectangle, never erases and never forces an
// immediate paint.
void CQV_UniButton::RepaintClient() {
  if (BlittingParent()) RequestUpdate(TRUE);
  else if (GetSafeHwnd()) ::InvalidateRect(GetSafeHwnd(), &clientRect_, FALSE);
}

// Each step runs only when its bit is set in init->options, and their order matters. FALSE comes
// back for missing arguments or a window that could not be subclassed or created; a picture that
// could not be built does not change the result.
BOOL CQV_UniButton::Setup(CWnd* parent, UINT id, const QVButtonInitData* init) {
  if (!parent || !init) return FALSE;
  const UINT o = init->options;
  if (o & QVB_OPT_SUBCLASS) {
    if (!SubclassDlgItem(id, parent)) return FALSE;
    // A subclassed button keeps the check state it had.
    SetCheck(::SendMessage(GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED, FALSE);
  }
  if (o & QVB_OPT_CREATE) {
    const RECT& r = init->rect;
    if (!CWnd::Create("Button", "", init->style, r, parent, id)) return FALSE;
  }
  HWND hwnd = GetSafeHwnd();
  if ((o & QVB_OPT_STYLEEX) && hwnd)
    ::SetWindowLongPtr(hwnd, GWL_EXSTYLE, ::GetWindowLongPtr(hwnd, GWL_EXSTYLE) | LONG_PTR(init->exStyle));
  if ((o & QVB_OPT_MOVEWINDOW) && hwnd)
    ::SetWindowPos(hwnd, nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                   init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Borders, fonts and text format come before Init: BuildSlot reads the borders while Init builds
  // the pictures, and InitBase creates only fonts that have no handle yet and leaves a format that
  // was already set.
  if (o & QVB_OPT_PREGENERIC)
    SetGenericBorders(init->genericBorders.left, init->genericBorders.top, init->genericBorders.right,
                      init->genericBorders.bottom, init->genericMode);
  if (o & QVB_OPT_SETFONT) SetFonts(&init->font, 0xF, FALSE);
  if (o & QVB_OPT_TEXTOFFSET) textOffset_ = init->textOffset;
  if (o & QVB_OPT_TEXTFORMAT) SetDrawTextFormat(init->textFormat);
  if (o & QVB_OPT_MINTEXTEXT) minTextExtent_ = init->minTextExtent;
  if (o & QVB_OPT_MAXTEXTEXT) maxTextExtent_ = init->maxTextExtent;
  if (o & QVB_OPT_INIT)
    Init(id, init->standard, init->pressed, init->text.substr(0, kMaxText).c_str(), init->flags, init->disabled,
         &init->section, init->xflags);
  if (o & QVB_OPT_TEXTCOLOR) {
    const COLORREF* c = init->textColours;
    // FALSE here does not switch hover tracking off; it just does not switch it on.
    SetTextColorsEx(c[0], c[1], c[2], c[3], c[4], FALSE);
  }
  // The further pictures come after Init, because BuildSlot decides from flags_ whether to stretch
  // them, and InitBase has just set it.
  if (o & QVB_OPT_MOUSEOVERSTATE) SetMouseOverImage(init->mouseOver, &init->mouseOverSection);
  if (o & QVB_OPT_SETDISABLED) SetImage(QVB_DIB_DISABLED, init->disabledPicture, &init->disabledSection);
  if (o & QVB_OPT_SECONDDIB) SetImage(QVB_DIB_SECOND, init->second, &init->secondSection);
  if (o & QVB_OPT_THIRDDIB) SetImage(QVB_DIB_THIRD, init->third, &init->thirdSection);
  if (o & QVB_OPT_MARKERDIB) SetImage(QVB_DIB_MARKER, init->marker, &init->markerSection);
  if (o & QVB_OPT_SETMARKER)
    SetMarker(init->markerColour, init->markerRect.left, init->markerRect.top, init->markerRect.right,
              init->markerRect.bottom, init->markerMode);
  if (o & QVB_OPT_DISABLEDDIBS) {
    disabledImage_ = init->disabledSlot;
    disabledCheckedImage_ = init->disabledCheckedSlot;
  }
  if (o & QVB_OPT_BORDERSTYLE) SetBorderStyle(init->borderStyle, init->borderColour);
  if (o & QVB_OPT_HANDLEKEYS) handledKeys_ = init->handledKeys;
  if ((o & QVB_OPT_MULTIPLETEXTFORMATCONTROL) && init->formats) SetMultipleTextFormat(init->formats);
  ApplyIconInit(init->icon, o & QVB_OPT_SETICONDIB, o & QVB_OPT_SETICONINDEX, o & QVB_OPT_SETICONOFFSET,
                o & QVB_OPT_SETICONANIMATION, o & QVB_OPT_STARTICONANIMATION);
  return TRUE;
}

// Can run again on the same button: hover tracking, the missing-pressed-picture bit, existing
// fonts and a format set by SetDrawTextFormat all survive.
void CQV_UniButton::InitBase(UINT id, const char* text, UINT flags, UINT xflags) {
  // The id and the cookie start out equal; SetNotifyCookie later changes the cookie alone, so
  // commands keep the id.
  id_ = notifyCookie_ = id;
  SetOwner(GetParent());
  flags_ = flags;
  xflags_ = xflags;
  HWND hwnd = GetSafeHwnd();
  if (hwnd) {
    // Taken from the real window, since a subclassed one may already be disabled or hold the
    // focus.
    state_ = ::IsWindowEnabled(hwnd) ? (state_ | kEnabled) : (state_ & ~kEnabled);
    if (::GetFocus() == hwnd) state_ |= kFocused;
  }
  // The two kept bits reflect earlier picture and colour calls; the other options are replaced by
  // what the new flags say.
  options_ = (options_ & (kTracksMouseOver | kNoPressedPicture)) | OptionsFrom(flags);
  fontHeight_ = 14;
  LOGFONT f;
  QVGetDefaultFont(&f);
  // A positive lfHeight asks Windows for the cell height, not the character height.
  f.lfHeight = fontHeight_;
  for (CFont& font : fonts_)
    if (!font.GetSafeHandle()) font.CreateFontIndirect(&f);
  // Text given by the caller comes first, then the window's own caption when QVB_GETTEXT is set,
  // else none. An empty caption still sets kHasText.
  if (text && *text) {
    text_ = std::string(text).substr(0, kMaxText);
    state_ |= kHasText;
  } else if ((flags & QVB_GETTEXT) && hwnd) {
    // Zeroed, so a failed GetWindowText leaves an empty string.
    char buffer[kMaxText + 1] = {};
    ::GetWindowText(hwnd, buffer, sizeof buffer);
    text_ = buffer;
    state_ |= kHasText;
  } else {
    state_ &= ~kHasText;
  }
  textAlign_ = flags & 0xF00000;
  // Multiline wins when both flags are set: QVB_MULTILINE with QVB_TEXT_LEFT gives plain
  // DT_WORDBREAK, because left alignment is 0 in DrawText's flags.
  if (!drawTextFormatSet_ && (flags & (QVB_MULTIPLE_FONTS | QVB_MULTILINE))) {
    drawTextFormat_ = (flags & QVB_MULTILINE) ? DT_WORDBREAK : (DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    drawTextFormat_ |= (flags & QVB_TEXT_RIGHT) ? DT_RIGHT : (flags & QVB_TEXT_LEFT) ? 0 : DT_CENTER;
  }
  if (hwnd && (xflags & QVB_XFLG_OWNERDRAWSTYLE))
    ::SetWindowLongPtr(hwnd, GWL_STYLE, ::GetWindowLongPtr(hwnd, GWL_STYLE) | BS_OWNERDRAW);
  if ((xflags & QVB_XFLG_CLOSEBUTTON) && GetParent()) {
    // The skinned dialog hears its own caption buttons.
    if (auto* listener = dynamic_cast<CQV_Listener*>(GetParent())) AddListener(listener, 0);
  }
  // Inside and both centre calculations work from this rectangle, so it is needed before the first
  // mouse message.
  if (hwnd) ::GetClientRect(hwnd, &clientRect_);
}

void CQV_UniButton::Init(UINT id, const CQV_DIB* standard, const CQV_DIB* pressed, const char* text, UINT flags,
                         const CQV_DIB* disabled, const RECT* section, UINT xflags) {
  // Must come first: SetImage reads flags_ and options_, which this fills.
  InitBase(id, text, flags, xflags);
  if (standard && SetImage(QVB_DIB_STANDARD, standard, section)) currentImage_ = QVB_DIB_STANDARD;
  // Without a pressed picture the pushed state has to be shown another way; SetImage clears this
  // bit again once a pressed picture is built.
  if (pressed) SetImage(QVB_DIB_PRESSED, pressed, section);
  else options_ |= kNoPressedPicture;
  if (disabled) SetImage(QVB_DIB_DISABLED, disabled, section);
  SetEnableMode((xflags & QVB_XFLG_ENABLEWINDOW) ? 1 : 0);
}

// Refusals differ in effect. An empty picture or a section outside it leaves the old picture in
// place; a section that cannot be built empties the slot.
BOOL CQV_UniButton::SetImage(int slot, const CQV_DIB* picture, const RECT* section) {
  if (slot < 0 || slot >= QVB_COUNT_DIBS) return FALSE;
  if (!picture) {
    // Without a picture the call is how a caller clears a slot, so it succeeds.
    if (section) sections_[slot] = *section;
    images_[slot].Free();
    Redraw(FALSE);
    return TRUE;
  }
  if (picture->IsEmpty()) return FALSE;
  // A missing section, or one without width, means the whole picture. From a 64 by 16 strip, {16,
  // 0, 32, 16} cuts the second 16 by 16 piece.
  RECT s = section && (section->right > section->left) ? *section : RECT{0, 0, picture->Width(), picture->Height()};
  if (s.left < 0 || s.top < 0 || s.right > picture->Width() || s.bottom > picture->Height()) return FALSE;
  // Built aside, so the slot changes only once the result is complete.
  CQV_DIB copy;
  if (!BuildSlot(slot, *picture, s, &copy)) {
    images_[slot].Free();
    return FALSE;
  }
  images_[slot] = copy;
  sections_[slot] = s;
  // A pressed picture ends the sunken-edge look of the pushed state.
  if (slot == QVB_DIB_PRESSED) options_ &= ~kNoPressedPicture;
  // With QVB_BITMAP_SIZE the window takes the size of the standard picture and keeps its position;
  // other slots do not resize it.
  if (slot == QVB_DIB_STANDARD && (options_ & kBitmapSize) && GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, copy.Width(), copy.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw(FALSE);
  return TRUE;
}

// Markers, and pictures without QVB_GENERIC_GRAPHICS, are cut out at their own size. Otherwise the
// section is stretched as nine slices to the client's width, so there must be a window with some
// width by then.
bool CQV_UniButton::BuildSlot(int slot, const CQV_DIB& source, const RECT& s, CQV_DIB* out) const {
  if (slot == QVB_DIB_MARKER || !(flags_ & QVB_GENERIC_GRAPHICS)) return out->CopySection(source, s);
  RECT client{};
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
  const int width = client.right - client.left;
  const int sectionHeight = s.bottom - s.top;
  // Example: a section 20 high in a client of 100 by 32 gives 100 by 20, and 100 by 32 with
  // QVB_MULTILINE. In generate mode the height is the client's 32 unless QVB_BITMAP_SIZE keeps the
  // section's 20.
  int height = sectionHeight;
  UINT centre = 6;  // repeated both ways
  const UINT* edges = nullptr;
  int parameter = 1;
  if (generic_.mode == QVB_GENERIC_GENERATE) {
    height = (flags_ & QVB_BITMAP_SIZE) ? sectionHeight : client.bottom - client.top;
    centre = generic_.centre;
    const UINT* e = generic_.edges;
    // Four zeros count as no edges and go on as null.
    if (e[0] || e[1] || e[2] || e[3]) edges = e;
    parameter = generic_.parameter;
  } else if (flags_ & QVB_MULTILINE) {
    height = std::max<int>(height, client.bottom - client.top);
  }
  if (width <= 0 || height <= 0) return false;
  // Borders wider than the section or the button would turn slices inside out.
  const RECT& b = generic_.borders;
  // Borders of 10 and 12 fit a section 30 wide, yet fail on a button 20 wide, because 22 exceeds
  // the smaller of the two.
  if (b.left < 0 || b.top < 0 || b.right < 0 || b.bottom < 0 || b.left + b.right > std::min<LONG>(s.right - s.left, width) ||
      b.top + b.bottom > std::min(sectionHeight, height))
    return false;
  return out->CopyNineSlice(source, s, b, width, height, centre, edges, parameter);
}

// A slot outside the range it serves is left untouched and answered with TRUE.
BOOL CQV_UniButton::LoadImage(int slot, const char* file) {
  if (slot < 0 || slot > QVB_DIB_MOUSEOVER) return TRUE;
  // Freed before loading, so a null name or a file that cannot be read leaves the slot empty.
  images_[slot].Free();
  CQV_DIB loaded;
  if (!file || !loaded.LoadFile(file)) return FALSE;
  const RECT whole{0, 0, loaded.Width(), loaded.Height()};
  CQV_DIB built;
  if (!BuildSlot(slot, loaded, whole, &built)) return FALSE;
  images_[slot] = built;
  sections_[slot] = whole;
  if (slot == QVB_DIB_PRESSED) options_ &= ~kNoPressedPicture;
  if (slot == QVB_DIB_STANDARD && (options_ & kBitmapSize) && GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, built.Width(), built.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw(FALSE);
  return TRUE;
}

// A mode of 0 keeps the current one. Pictures already built are not rebuilt; new borders take
// effect at the next SetImage or LoadImage.
void CQV_UniButton::SetGenericBorders(int l, int t, int r, int b, UINT mode) {
  generic_.borders = RECT{l, t, r, b};
  if (mode != 0) generic_.mode = mode;
}

// Without text or window the answer is the client size. Otherwise limits apply in a fixed order:
// maximum, minimum, then the text offsets. Text 80 wide with maximum 60 and minimum 100 becomes
// 60, then 100, and with offsets of 4 on both sides 108.
SIZE CQV_UniButton::MeasureContent(UINT fontMask) {
  HWND hwnd = GetSafeHwnd();
  RECT client{};
  if (hwnd) ::GetClientRect(hwnd, &client);
  if (!(state_ & kHasText) || text_.empty() || !hwnd) return SIZE{client.right - client.left, client.bottom - client.top};
  HDC dc = ::GetDC(hwnd);
  // Keeps just the lowest set bit of the mask: 0x6 becomes 0x2, which is the second font. A zero
  // mask gives no font, and the DC's own is used for measuring.
  CFont* font = GetFont(fontMask & (~fontMask + 1));
  HGDIOBJ old = font && font->GetSafeHandle() ? ::SelectObject(dc, font->GetSafeHandle()) : nullptr;
  auto extent = [&](const std::string& part) {
    SIZE e{};
    ::GetTextExtentPoint32(dc, part.c_str(), int(part.size()), &e);
    return e;
  };
  // The longest piece between separators; the first of equal length wins.
  auto longest = [&](const char* separators) {
    std::string best, piece;
    // The added separator closes the last piece, which would otherwise never be compared. Length
    // is counted in characters, not pixels.
    for (char c : text_ + separators[0]) {
      if (std::strchr(separators, c)) {
        if (piece.size() > best.size()) best = piece;
        piece.clear();
      } else {
        piece += c;
      }
    }
    return best;
  };
  const bool multiline = (flags_ & QVB_MULTILINE) != 0;
  SIZE size = extent(multiline ? longest("\n") : text_);
  if (maxTextExtent_.cx > 0) size.cx = std::min(size.cx, maxTextExtent_.cx);
  if (multiline) {
    // Raised to the longest word even past the maximum, since DrawText breaks lines between words
    // and would let a wider one stick out.
    size.cx = std::max(size.cx, extent(longest(" \n")).cx);
    // DT_CALCRECT draws nothing; it extends the bottom to the height the text needs at this width.
    RECT r{0, 0, size.cx, 0};
    ::DrawText(dc, text_.c_str(), int(text_.size()), &r, drawTextFormat_ | DT_CALCRECT);
    size.cy = r.bottom - r.top;
  }
  // The button's font must be out of the DC before the DC is released.
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  if (maxTextExtent_.cy > 0) size.cy = std::min(size.cy, maxTextExtent_.cy);
  if (minTextExtent_.cx > 0) size.cx = std::max(size.cx, minTextExtent_.cx);
  if (minTextExtent_.cy > 0) size.cy = std::max(size.cy, minTextExtent_.cy);
  size.cx += textOffset_.left + textOffset_.right;
  size.cy += textOffset_.top + textOffset_.bottom;
  return size;
}

void CQV_UniButton::FitToText(UINT fontMask) {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  SIZE size = MeasureContent(fontMask);
  // When only the horizontal bit is set the window keeps its height; in the other cases both
  // dimensions follow the text.
  if ((xflags_ & QVB_XFLG_DYNAMICHRESIZE) && !(xflags_ & QVB_XFLG_DYNAMICVRESIZE)) {
    RECT w;
    ::GetWindowRect(hwnd, &w);
    size.cy = w.bottom - w.top;
  }
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Points into the slot itself, so a later SetImage on that slot changes what the pointer shows. An
// empty slot gives null, like one out of range.
const CQV_DIB* CQV_UniButton::GetImage(int slot) const {
  return slot >= 0 && slot < QVB_COUNT_DIBS && !images_[slot].IsEmpty() ? &images_[slot] : nullptr;
}

// Hover tracking follows the outcome: a null or refused picture switches it off, even when
// SetTextColors had switched it on. A null picture does not empty the slot.
BOOL CQV_UniButton::SetMouseOverImage(const CQV_DIB* picture, const RECT* section) {
  const bool ok = picture && SetImage(QVB_DIB_MOUSEOVER, picture, section);
  options_ = ok ? (options_ | kTracksMouseOver) : (options_ & ~kTracksMouseOver);
  return ok ? TRUE : FALSE;
}

void CQV_UniButton::SelectImage(UINT index) {
  // The parameter is unsigned, so -1 also lands here and ends the selection; the current picture
  // stays and nothing is repainted.
  if (index > 4) {
    selectedImage_ = -1;
    return;
  }
  selectedImage_ = int(index);
  if (currentImage_ != int(index)) {
    currentImage_ = int(index);
    Redraw(FALSE);
  }
}

UINT CQV_UniButton::SetNotifyCookie(UINT value) {
  const UINT old = notifyCookie_;
  notifyCookie_ = value;
  return old;
}

// Returns the former colour of the lowest index in the mask: 0x5 sets entries 0 and 2 and answers
// with the old entry 0. 0xFFFFFFFF, which is no RGB colour, means that the mask chose none.
COLORREF CQV_UniButton::SetColor(COLORREF colour, UINT mask, BOOL redraw) {
  COLORREF old = 0xFFFFFFFF;
  for (int i = 0; i < 7; ++i) {
    if (!(mask & (1u << i))) continue;
    if (old == 0xFFFFFFFF) old = colours_[i];
    colours_[i] = colour;
  }
  if (redraw) Redraw(FALSE);
  return old;
}

COLORREF CQV_UniButton::GetColor(UINT mask) const {
  const int i = ColourIndex(mask);
  return i < 0 ? 0xFFFFFFFF : colours_[i];
}

// Null gives an empty text that still counts as set. The window's own caption is not touched.
void CQV_UniButton::SetText(const char* text) {
  text_ = std::string(text ? text : "").substr(0, kMaxText);
  state_ |= kHasText;
  Redraw(FALSE);
}

// colours_ holds the choices and textColour_ the one in use; the mouse handlers switch it between
// entry 0 (normal), 3 (held) and 4 (under the mouse).
void CQV_UniButton::SetTextColors(COLORREF normal, COLORREF held, COLORREF over, BOOL tracking) {
  textColour_ = colours_[0] = normal;
  colours_[3] = held;
  colours_[4] = over;
  if (tracking) options_ |= kTracksMouseOver;
  if (state_ & kHasText) Redraw(FALSE);
}

void CQV_UniButton::SetTextColorsEx(COLORREF normal, COLORREF held, COLORREF over, COLORREF pushed,
                                    COLORREF disabled, BOOL tracking) {
  // 0xFFFFFFFF leaves the pushed or disabled colour as it was; the other three are always
  // replaced.
  if (pushed != 0xFFFFFFFF) colours_[1] = pushed;
  if (disabled != 0xFFFFFFFF) colours_[2] = disabled;
  SetTextColors(normal, held, over, tracking);
}

void CQV_UniButton::SetTextOffset(int l, int t, int r, int b) {
  textOffset_ = RECT{l, t, r, b};
  if (state_ & kHasText) Redraw(FALSE);
}

UINT CQV_UniButton::SetDrawTextFormat(UINT format) {
  const UINT old = drawTextFormat_;
  drawTextFormat_ = format;
  // Makes the choice permanent: InitBase then no longer derives a format from the flags.
  drawTextFormatSet_ = true;
  return old;
}

// Each mask bit is one of four fonts: 0x5 replaces the first and the third. The old font object is
// deleted before the new one is made.
BOOL CQV_UniButton::SetFonts(const LOGFONT* font, UINT mask, BOOL redraw) {
  if (!font) return FALSE;
  for (int i = 0; i < 4; ++i) {
    if (!(mask & (1u << i))) continue;
    fonts_[i].DeleteObject();
    fonts_[i].CreateFontIndirect(font);
  }
  if (redraw) Redraw(FALSE);
  return TRUE;
}

// The lowest set bit decides. The result points to a member and stays owned by the button.
CFont* CQV_UniButton::GetFont(UINT mask) {
  for (int i = 0; i < 4; ++i)
    if (mask & (1u << i)) return &fonts_[i];
  return nullptr;
}

// Modal, so other messages are handled while it is open. Cancelling changes nothing and returns
// 0xFFFFFFFF; the choice is kept in entry 6, apart from the text colours the mouse handlers use.
COLORREF CQV_UniButton::PickColor(CWnd* parent) {
  CColorDialog dialog(colours_[6], CC_FULLOPEN | kAnyColour, parent ? parent : GetParent());
  if (dialog.DoModal() != IDOK) return 0xFFFFFFFF;
  colours_[6] = dialog.GetColor();
  Redraw(FALSE);
  return colours_[6];
}

void CQV_UniButton::Redraw(BOOL erase) {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  if (BlittingParent()) {
    RequestUpdate(TRUE);
    return;
  }
  ::InvalidateRect(hwnd, nullptr, erase);
  // Paints before returning, instead of waiting until the queue is otherwise empty.
  if (xflags_ & QVB_XFLG_UPDATEWINDOW) ::UpdateWindow(hwnd);
}

// 1 means that the state is now as asked, even when it already was; 0 means there is no window.
int CQV_UniButton::SetCheck(BOOL checked, BOOL redraw) {
  if (!GetSafeHwnd()) return 0;
  const bool want = checked != FALSE;
  if (want == ((state_ & kChecked) != 0)) return 1;
  // A checked button also looks pushed, so both bits move together.
  state_ = want ? (state_ | kChecked | kPushed) : (state_ & ~(kChecked | kPushed));
  if (want && (flags_ & QVB_RADIO)) UncheckRadioGroup();
  if (redraw) Redraw(FALSE);
  return 1;
}

void CQV_UniButton::UncheckRadioGroup() {
  HWND self = GetSafeHwnd();
  // Back to the window that starts the group; without any WS_GROUP window
  // the group starts at the first sibling, so a radio group that nobody
  // marked still behaves as one.
  HWND first = self;
  // In a row A (WS_GROUP), B, C, D (WS_GROUP), a check on C walks back to A; the loop below then
  // clears A and B, skips C itself and stops at D.
  for (HWND w = self; w; w = ::GetWindow(w, GW_HWNDPREV)) {
    first = w;
    if (::GetWindowLong(w, GWL_STYLE) & WS_GROUP) break;
  }
  for (HWND w = first; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (::GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
    // Asks each sibling what it is, so labels and push buttons inside the group are left alone. A
    // button of this class takes the message as SetCheck(FALSE), which never starts another group
    // pass.
    if (w != self && (::SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
      ::SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Goes through real button messages, so a click from the keyboard takes the same path as the
// mouse: the query, the listeners, the toggle and the commands. The centre is used because the
// handlers ignore points outside the client.
void CQV_UniButton::SimulateClick() {
  const POINT centre{(clientRect_.left + clientRect_.right) / 2, (clientRect_.top + clientRect_.bottom) / 2};
  ::SendMessage(GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(centre.x, centre.y));
  ::SendMessage(GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
}

void CQV_UniButton::OnLeftDown(UINT keys, POINT p) {
  CQV_Sender sender = MakeSender();
  // Asked before anything changes. The listener gets a pointer to p and may move it, and the
  // inside test uses the result.
  const bool allowed = BroadcastButtonDownQuery(&sender, keys, &p) != FALSE;
  if (!allowed || !Inside(p)) return;
  // The button takes no part in the press: the parent receives it in its own client coordinates.
  if (options_ & kNoLeftButton) {
    POINT q = p;
    ::ClientToScreen(GetSafeHwnd(), &q);
    if (GetParent()) {
      ::ScreenToClient(GetParent()->GetSafeHwnd(), &q);
      ::SendMessage(GetParent()->GetSafeHwnd(), WM_LBUTTONDOWN, keys, MAKELPARAM(q.x, q.y));
    }
    return;
  }
  ::SetCapture(GetSafeHwnd());
  // OnLeftUp ignores a release without this bit, so a press that began elsewhere cannot click the
  // button.
  state_ |= kLeftTracking;
  if (flags_ & QVB_FOCUSONLBUTTON) ::SetFocus(GetSafeHwnd());
  state_ = (state_ & ~kMouseOver) | kPushed;
  textColour_ = colours_[3];
  RepaintClient();
  BroadcastButtonDown(&sender, keys, &p);
  const bool post = (options_ & kPost) != 0;
  ToOwner(WM_QVBUTTON_PRESSED, 0, 0, post);
  Command(QVBN_PUSHED, post);
  // Started last, after listeners and owner have heard of the first press.
  if (options_ & kPressButton) StartRepeat(kQVRepeatFirstMs);
}

void CQV_UniButton::OnMouseMove(UINT, POINT p) {
  if (state_ & kLeftTracking) {
    // Dragging out lifts the button and dragging back presses it again; a checked one stays down
    // throughout.
    if (!Inside(p)) {
      if (!(state_ & kChecked)) state_ &= ~kPushed;
      textColour_ = colours_[0];
    } else {
      state_ |= kPushed;
      textColour_ = colours_[3];
    }
    RepaintClient();
  } else {
    // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for instance after a window
    // below it changes. Without the comparison the button could take the focus by merely appearing
    // under the mouse.
    if ((xflags_ & QVB_XFLG_MOUSEOVERFOCUS) && ::GetFocus() != GetSafeHwnd() &&
        (p.x != lastMouse_.x || p.y != lastMouse_.y))
      ::SetFocus(GetSafeHwnd());
    if ((state_ & kHasText) && (options_ & kTracksMouseOver) && textColour_ != colours_[4]) {
      textColour_ = colours_[4];
      RepaintClient();
    }
    // The kMouseOver bit lets the timer start once per visit; OnHoverTick clears it after the
    // pointer has left.
    if ((options_ & kTracksMouseOver) && !(state_ & kMouseOver)) {
      state_ |= kMouseOver;
      hoverTimerId_ = UINT(::SetTimer(GetSafeHwnd(), kQVHoverTimer, 40, nullptr));
      RepaintClient();
    }
    if (QVGetMouseMoveReporting())
      ToOwner(WM_QVGUI_CTRLMOUSEMOVE, notifyCookie_, MAKELPARAM(p.y, p.x), true);
  }
  lastMouse_ = p;
  CQV_Sender sender = MakeSender();
  BroadcastButtonMouseMove(&sender, &p);
}

void CQV_UniButton::OnLeftUp(UINT keys, POINT p) {
  if (!(state_ & kLeftTracking)) return;
  // Saved before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at once
  // and OnCaptureLost runs inside that call.
  const UINT checkedBefore = state_ & kChecked;
  StopRepeat();
  ::ReleaseCapture();
  OnCaptureLost();  // the capture may already have gone: tracking ends either way
  const bool inside = Inside(p);
  if (flags_ & QVB_STATUS) {
    state_ = (state_ & ~kChecked) | checkedBefore;
    // A checked radio button stays checked when clicked again. Any other toggle button flips on a
    // release inside, and a release outside keeps the earlier check.
    if (inside && !((flags_ & QVB_RADIO) && checkedBefore)) {
      state_ ^= kChecked;
      if ((state_ & kChecked) && (flags_ & QVB_RADIO)) UncheckRadioGroup();
    }
    // The pushed look follows the check: an unchecked toggle clicked once ends up checked and
    // down, and after a second click unchecked and up.
    state_ = (state_ & kChecked) ? (state_ | kPushed) : (state_ & ~kPushed);
  } else {
    state_ &= ~kPushed;
  }
  if (!(state_ & kPushed)) textColour_ = colours_[0];
  RepaintClient();
  // Runs before the notifications, so listeners already find the chosen colour.
  if (flags_ & QVB_COLORBUTTON) PickColor(nullptr);
  CQV_Sender sender = MakeSender();
  BroadcastButtonUp(&sender, keys, &p);
  // A release outside reports the button going up but no click. The click broadcast also depends
  // on an owner window.
  if (inside && Owner() && Owner()->GetSafeHwnd()) {
    BroadcastButtonClicked(&sender, keys, &p);
    const bool post = (options_ & kPost) != 0;
    Command(QVBN_CLICKED, post);
    Command(BN_CLICKED, post);
  }
}

// Windows sends this in place of the second press. Tracking must be set here too, or OnLeftUp
// would drop the following release and the second click would be lost.
void CQV_UniButton::OnLeftDoubleClick(UINT keys, POINT p) {
  if (!Inside(p) || (options_ & kNoLeftButton)) return;
  ::SetCapture(GetSafeHwnd());
  state_ |= kLeftTracking | kPushed;
  textColour_ = colours_[3];
  RepaintClient();
  CQV_Sender sender = MakeSender();
  BroadcastButtonDblClk(&sender, keys, &p);
  Command(BN_DOUBLECLICKED, (options_ & kPost) != 0);
}

// Runs twice on a normal release, from WM_CAPTURECHANGED and from OnLeftUp, so it must do no harm
// when repeated. A checked toggle button returns to its pushed look, and others come up.
void CQV_UniButton::OnCaptureLost() {
  StopRepeat();
  state_ &= ~(kLeftTracking | kRightTracking);
  if ((flags_ & QVB_STATUS) && (state_ & kChecked)) state_ |= kPushed;
  else state_ &= ~kPushed;
  if (!(state_ & kPushed)) textColour_ = colours_[0];
  RepaintClient();
}

// Called again on every tick, because each repetition uses a new interval; repeatInterval_
// remembers it for the next step.
void CQV_UniButton::StartRepeat(int ms) {
  if (repeatTimerId_) ::KillTimer(GetSafeHwnd(), kQVRepeatTimer);
  repeatInterval_ = ms;
  repeatTimerId_ = UINT(::SetTimer(GetSafeHwnd(), kQVRepeatTimer, UINT(ms), nullptr));
}

void CQV_UniButton::StopRepeat() {
  if (repeatTimerId_ && GetSafeHwnd()) ::KillTimer(GetSafeHwnd(), kQVRepeatTimer);
  repeatTimerId_ = 0;
  // Back to the first interval, so the next press starts slowly again.
  repeatInterval_ = kQVRepeatFirstMs;
}

// Sends listeners another press at the centre of the button, as there is no mouse message to take
// a point from.
void CQV_UniButton::OnRepeatTick() {
  if (!Owner() || !Owner()->GetSafeHwnd()) return;
  POINT centre{(clientRect_.left + clientRect_.right) / 2, (clientRect_.top + clientRect_.bottom) / 2};
  CQV_Sender sender = MakeSender();
  BroadcastButtonDown(&sender, 0, &centre);
  // Posted whatever the kPost option says. Windows delivers timer messages only when nothing else
  // is queued, so a slow owner works off its clicks before the next tick.
  Command(BN_CLICKED, true);
  // The interval shrinks by 1 ms a tick, with a jump where it lands on one of these values: 151
  // leads to 110, 101 to 70, 66 to 45 and 26 to 20.
  int next = repeatInterval_ - 1;
  if (next == 150) next = 110;
  else if (next == 100) next = 70;
  else if (next == 65) next = 45;
  else if (next == 25) next = 20;
  // Never a 0 ms timer: it would fire on every pass of the message loop.
  StartRepeat(std::max(next, kQVRepeatFloorMs));
}

// Polls the cursor every 40 ms. While it is inside the timer keeps running; outside, hovering ends
// and the listeners are told.
void CQV_UniButton::OnHoverTick() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(GetSafeHwnd(), &cursor);
  if (Inside(cursor)) {
    if ((state_ & kHasText) && textColour_ != colours_[4]) {
      textColour_ = colours_[4];
      RepaintClient();
    }
    return;
  }
  ::KillTimer(GetSafeHwnd(), kQVHoverTimer);
  // A tick may still be queued after KillTimer; WindowProc ignores it once the id is 0.
  hoverTimerId_ = 0;
  state_ &= ~kMouseOver;
  textColour_ = colours_[0];
  RepaintClient();
  CQV_Sender sender = MakeSender();
  BroadcastButtonMouseLeave(&sender);
}

bool CQV_UniButton::HandlesKey(WPARAM key) const {
  return (key == WPARAM(VK_RETURN) && (handledKeys_ & QVB_HANDLE_RETURN)) ||
         (key == WPARAM(VK_PRIOR) && (handledKeys_ & QVB_HANDLE_PRIOR)) ||
         (key == WPARAM(VK_NEXT) && (handledKeys_ & QVB_HANDLE_NEXT)) ||
         (key == WPARAM(VK_SPACE) && (handledKeys_ & QVB_HANDLE_SPACE));
}

BOOL CQV_UniButton::PreTranslateMessage(MSG* msg) {
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
    CQV_Sender sender = MakeSender();
    if (BroadcastPreTranslateMessage(&sender, msg)) return TRUE;
    // Keys act either here or in WindowProc's WM_KEYDOWN, depending on QVB_XFLG_HANDLEKEYDOWN;
    // doing both would click twice for one key.
    if (msg->message == WM_KEYDOWN && (flags_ & QVB_HANDLE_KEYPRESSED) && !(xflags_ & QVB_XFLG_HANDLEKEYDOWN) &&
        HandlesKey(msg->wParam)) {
      SimulateClick();
      return TRUE;
    }
  }
  return CBaseCtrl::PreTranslateMessage(msg);
}

// Works in two stages: a composing dialog's needs come first, and cases that break out of that
// switch, such as WM_DESTROY, go on to the ordinary handling below.
LRESULT CQV_UniButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IQV_BeautyDialogMemDCDrawingHelper* dialog = BlittingParent()) {
    // Composed into the dialog's background: the screen gets the layer.
    if (!layerCaptured_) CaptureLayer();
    switch (msg) {
      case WM_SIZE:
        // A window shrunk to nothing, as when minimized, has no layer worth capturing.
        if (LOWORD(lParam) > 0 && HIWORD(lParam) > 0) CaptureLayer();
        break;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(GetSafeHwnd(), &ps);
        // With an update pending the layer is out of date, so it is not copied. The request
        // follows EndPaint, after BeginPaint has validated the window; otherwise Windows would
        // keep sending WM_PAINT.
        if (!updatePending_ && layer_.IsValid()) {
          const RECT* all = layer_.GetRect();
          ::BitBlt(dc, 0, 0, all->right - all->left, all->bottom - all->top, layer_.GetDC(), 0, 0, SRCCOPY);
        }
        EndPaint(GetSafeHwnd(), &ps);
        if (updatePending_) RequestUpdate(TRUE);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_SHOWWINDOW:
        // When the button is hidden the dialog has to restore the background it covered.
        if (!wParam) dialog->RedrawBackground(this);
        break;
      case WM_DESTROY:
        dialog->RedrawBackground(this);
        break;
      default:
        break;
    }
  }
  // Drops from the toolkit's list boxes go on to the owner.
  static const UINT doDrop = ::RegisterWindowMessage("MyListBox.DoDrop");
  static const UINT queryDrop = ::RegisterWindowMessage("MyListBox.QueryDrop");
  // Registration gives 0 on failure, and 0 is also the number of WM_NULL, hence the second test.
  // The owner gets the button's id in place of the original wParam.
  if (msg == doDrop && doDrop) {
    if (Owner() && Owner()->GetSafeHwnd()) ::SendMessage(Owner()->GetSafeHwnd(), WM_QVGUI_DODROP, id_, lParam);
    return 1;
  }
  if (msg == queryDrop && queryDrop)
    return Owner() && Owner()->GetSafeHwnd() ? ::SendMessage(Owner()->GetSafeHwnd(), WM_QVGUI_QUERYDROP, id_, lParam)
                                             : 0;
  // Meaningful for the mouse messages and WM_MOVE; for others it is just the split lParam.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  CQV_Sender sender = MakeSender();
  switch (msg) {
    case WM_LBUTTONDOWN:
      OnLeftDown(UINT(wParam), p);
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp(UINT(wParam), p);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLeftDoubleClick(UINT(wParam), p);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wParam), p);
      return 0;
    case WM_RBUTTONDOWN:
      if (Inside(p)) {
        ::SetCapture(GetSafeHwnd());
        state_ |= kRightTracking;
        BroadcastRButtonDown(&sender, UINT(wParam), p);
      }
      return 0;
    case WM_RBUTTONUP:
      // A release counts only if the press was inside. ReleaseCapture makes OnCaptureLost clear
      // the tracking bits at once, so the test has to come before it.
      if (state_ & kRightTracking) {
        ::ReleaseCapture();
        state_ &= ~kRightTracking;
        if (Inside(p)) {
          BroadcastRButtonUp(&sender, UINT(wParam), p);
          Command(2, (options_ & kPost) != 0);
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      CBaseCtrl::WindowProc(msg, wParam, lParam);
      OnCaptureLost();
      return 0;
    case WM_TIMER:
      // The stored ids are tested as well, so a tick that was queued before its timer stopped does
      // nothing.
      if (wParam == kQVRepeatTimer && repeatTimerId_) OnRepeatTick();
      else if (wParam == kQVHoverTimer && hoverTimerId_) OnHoverTick();
      OnIconTimer(int(wParam));
      return 0;
    case WM_PAINT:
      OnPaintMessage();
      return 0;
    case WM_ERASEBKGND:
      if (xflags_ & QVB_XFLG_NOERASEBKGND) return 1;
      break;
    case WM_ENABLE:
      state_ = wParam ? (state_ | kEnabled) : (state_ & ~kEnabled);
      Redraw(FALSE);
      break;  // the control base decides on the window's own processing
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT r = CBaseCtrl::WindowProc(msg, wParam, lParam);
      CWnd* other = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
      // The focus bit changes before SetWindowPos, because SWP_FRAMECHANGED sends WM_NCCALCSIZE
      // from within that call.
      if ((xflags_ & QVB_XFLG_NCBORDER) && !(flags_ & QVB_NO_FOCUSFRAME)) {
        // The frame lives outside the client area: only a frame change redraws it.
        if (msg == WM_SETFOCUS) state_ |= kFocused;
        else state_ &= ~kFocused;
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      }
      if (msg == WM_SETFOCUS) {
        state_ |= kFocused;
        Redraw(FALSE);
        BroadcastButtonSetFocus(&sender, other);
      } else {
        state_ &= ~kFocused;
        // Otherwise a held button would keep clicking after the focus had moved away.
        StopRepeat();
        Redraw(FALSE);
        BroadcastButtonKillFocus(&sender, other);
      }
      return r;
    }
    case WM_NCCALCSIZE:
      if (xflags_ & QVB_XFLG_NCBORDER) {
        OnNcCalcSize(wParam ? TRUE : FALSE, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        return 0;
      }
      break;
    case WM_NCPAINT:
      if (xflags_ & QVB_XFLG_NCBORDER) {
        // The base class paints its frame first, and the button's own goes over it.
        const LRESULT r = CBaseCtrl::WindowProc(msg, wParam, lParam);
        OnNcPaint();
        return r;
      }
      break;
    case WM_GETDLGCODE: {
      LRESULT code = 0;
      // This is the bit UncheckRadioGroup looks for among siblings. A button with neither flag
      // asks the dialog for all keys.
      if (flags_ & QVB_RADIO) code |= DLGC_RADIOBUTTON;
      if (flags_ & QVB_HANDLE_SHORTCUTS) code |= DLGC_BUTTON;
      return code ? code : DLGC_WANTALLKEYS;
    }
    case BM_SETCHECK:
      // The third state, BST_INDETERMINATE, changes nothing.
      if (wParam == BST_UNCHECKED) SetCheck(FALSE, TRUE);
      else if (wParam == BST_CHECKED) SetCheck(TRUE, TRUE);
      // Done for each check message, whatever its value.
      if (!(xflags_ & QVB_XFLG_NOTABSTOPREMOVE))
        ::SetWindowLongPtr(GetSafeHwnd(), GWL_STYLE, ::GetWindowLongPtr(GetSafeHwnd(), GWL_STYLE) & ~LONG_PTR(WS_TABSTOP));
      return 1;
    case BM_GETCHECK:
      return GetCheck();
    // Answered here, so the system's button class does not draw its own pressed state.
    case BM_SETSTATE:
      return 1;
    // Not passed on to the base class, so text_ is where the new text lives.
    case WM_SETTEXT:
      text_ = std::string(reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "")
                  .substr(0, kMaxText);
      state_ |= kHasText;
      Redraw(FALSE);
      return 1;
    case WM_GETFONT:
      if (fonts_[0].GetSafeHandle()) return reinterpret_cast<LRESULT>(fonts_[0].GetSafeHandle());
      break;
    case WM_KEYDOWN: {
      const LRESULT r = CBaseCtrl::WindowProc(msg, wParam, lParam);
      // Counterpart of the test in PreTranslateMessage, reached when the extra flag is set; here
      // the base class has seen the key first.
      if ((xflags_ & QVB_XFLG_HANDLEKEYDOWN) && (flags_ & QVB_HANDLE_KEYPRESSED) && HandlesKey(wParam))
        SimulateClick();
      return r;
    }
    case WM_MOVE: {
      const bool skip = BroadcastButtonMove(&sender, p.x, p.y) != FALSE;
      if (skip) return 0;
      break;
    }
    case WM_DESTROY:
      // Needs the window handle, without which SetCheck returns at once, so it runs now and not in
      // the destructor. The timers stop here for the same reason.
      SetCheck(FALSE, TRUE);
      StopRepeat();
      if (hoverTimerId_) ::KillTimer(GetSafeHwnd(), kQVHoverTimer);
      hoverTimerId_ = 0;
      break;
    default:
      if (msg >= 0x9011 && msg <= 0x9017) return 0;
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
