/*
 * Runs the colour and font choosers by embedding a non-native Qt dialog in a layer dialog window.
 * Each DoModal first tries the dialog answerer; without one it fills a Hosted on its own stack
 * with callbacks and calls Run, which creates the window, builds the widget through make, fits the
 * frame and enters the modal loop. Qt's accepted and rejected signals end that loop, and on
 * acceptance take copies the choice into the chooser first. Messages sent to the window reach the
 * same widget through Proc.
 */
#include "platform/ui/dlg/choosers.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QPointer>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/win/window_internal.h"

namespace {

constexpr const char* kProp = "rx.chooser";

// One hosted Qt dialog widget filling a layer dialog window.
struct Hosted {
  // Turns null by itself when Qt deletes the dialog, which is why Proc tests it before use.
  QPointer<QDialog> widget;
  std::function<QDialog*(QWidget* parent)> make;
  // Has to be filled in by every chooser, since Proc calls it untested; showCustom may stay empty.
  std::function<void(QDialog*, WPARAM, LPARAM)> set;  // CHOOSER_RX_SET* messages
  std::function<void(QDialog*)> take;                 // reads the choice on OK
  std::function<void(QDialog*)> showCustom;           // CHOOSER_RX_SHOWCUSTOM
  HWND hwnd = nullptr;
  // Set only by Qt's accepted signal. Run wants it together with IDOK, so an IDOK that arrives
  // without a choice having been taken counts as a cancel.
  bool accepted = false;

  // Dialog procedure shared by both choosers. The host arrives as the WM_INITDIALOG parameter and
  // is kept as a window property; messages before that find no host and get the default handling.
  static INT_PTR Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = static_cast<Hosted*>(GetProp(h, kProp));
    if (msg == WM_INITDIALOG) {
      host = reinterpret_cast<Hosted*>(lParam);
      host->hwnd = h;
      SetProp(h, kProp, host);
      return FALSE;
    }
    if (!host) return FALSE;
    switch (msg) {
      case WM_COMMAND:
        // DefDlgProc turns WM_CLOSE into this command and the dialog manager does the same with
        // Escape. Other commands stay unhandled, so an IDOK command does not end the dialog past
        // the widget.
        if (LOWORD(wParam) == IDCANCEL) EndDialog(h, IDCANCEL);
        return LOWORD(wParam) == IDCANCEL;
      case CHOOSER_RX_SETCOLOR:
      case CHOOSER_RX_SETFONT:
        if (host->widget) host->set(host->widget, wParam, lParam);
        return TRUE;
      case CHOOSER_RX_SHOWCUSTOM:
        if (host->widget && host->showCustom) host->showCustom(host->widget);
        return TRUE;
      case CHOOSER_RX_PRESS:
        if (!host->widget) return TRUE;
        // Goes through Qt's own accept and reject, so the signals connected in Run fire just as
        // for a click on the buttons, including the call of take. A wParam other than IDOK
        // rejects.
        if (static_cast<int>(wParam) == IDOK) host->widget->accept();
        else host->widget->reject();
        return TRUE;
      case WM_NCDESTROY:
        RemoveProp(h, kProp);
        if (host->widget) delete host->widget.data();
        return FALSE;
      default:
        return FALSE;
    }
  }

  // Returns IDOK or IDCANCEL, or -1 when the window could not be made. The window is gone when it
  // returns, so the callbacks may refer to locals of the calling DoModal.
  INT_PTR Run(const char* caption, CWnd* parent) {
    rx::ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.caption = caption;
    // Only a starting size in dialog units; the frame is resized below once the widget's size hint
    // is known.
    t.cx = 8;
    t.cy = 8;
    HWND owner = parent ? GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : rx::ui::dlg::DefaultOwner();
    HWND h = CreateDialogIndirectParam(nullptr, &t, owner, &Proc, reinterpret_cast<LPARAM>(this));
    if (!h) return -1;
    rx::ui::win::WindowObj* w = rx::ui::win::Find(h);
    if (!w || !w->widget) {
      DestroyWindow(h);
      return -1;
    }
    QDialog* d = make(w->widget);
    // A QDialog is a top-level window by default, even with a parent. Plain widget flags embed it
    // in the layer window; since changing flags hides a widget, this comes before show.
    d->setWindowFlags(Qt::Widget);
    d->setSizeGripEnabled(false);
    // The lambda reads the widget member when the signal fires, by which time it has been assigned
    // below. The choice is taken before EndDialog because the widget dies with the window.
    QObject::connect(d, &QDialog::accepted, d, [this] {
      accepted = true;
      take(widget);
      EndDialog(hwnd, IDOK);
    });
    QObject::connect(d, &QDialog::rejected, d, [this] { EndDialog(hwnd, IDCANCEL); });
    widget = d;
    const QSize size = d->sizeHint();
    const QPoint origin = w->client.topLeft();
    d->setGeometry(origin.x(), origin.y(), size.width(), size.height());
    d->show();
    RECT outer{0, 0, size.width(), size.height()};
    // Grows the wanted client size by caption and borders. The left and top edges become negative,
    // so the width is right minus left and not right alone.
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)));
    SetWindowPos(h, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const INT_PTR r = rx::ui::dlg::RunModalDialog(h);
    return r == IDOK && accepted ? IDOK : IDCANCEL;
  }
};

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Hands the context-menu requests of a chooser and of its parts that have
// no menu of their own (they pass the request up) to a callback.
class RightClickFilter : public QObject {
 public:
  RightClickFilter(QObject* parent, std::function<void(POINT)> onRightClick)
      : QObject(parent), onRightClick_(std::move(onRightClick)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
    const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
    onRightClick_(POINT{at.x(), at.y()});
    return true;
  }

 private:
  std::function<void(POINT)> onRightClick_;
};
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Pixels at 96 dpi to tenths of a point, ignoring the sign: a height of -11 gives 11 * 720 / 96 =
// 82.5, rounded to 83. A height of 0 counts as 8 points.
int PointsTenths(const LOGFONT& lf) {
  if (lf.lfHeight == 0) return 80;
  const double px = std::abs(static_cast<double>(lf.lfHeight));
  return static_cast<int>(std::lround(px * 720.0 / 96.0));
}

// The way back from PointsTenths: 83 tenths give 11.07 pixels, stored as -11, where the minus sign
// means character height. Fields not named here keep their values, and a face too long for the
// array is cut.
void ApplyFont(LOGFONT* lf, const std::string& face, int tenths, bool bold, bool italic) {
  std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", face.c_str());
  lf->lfHeight = -static_cast<LONG>(std::lround(tenths * 96.0 / 720.0));
  lf->lfWidth = 0;
  lf->lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf->lfItalic = italic ? 1 : 0;
}

}  // namespace

// ---- Colour -----------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_flags(flags), m_pParentWnd(parent), m_color(initial) {}

COLORREF* CColorDialog::GetSavedCustomColors() {
  static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colors;
}

// The colour changes only on acceptance; a cancelled dialog leaves it as it was.
INT_PTR CColorDialog::DoModal() {
  if (rx::ui::DialogAnswerer answerer = rx::ui::GetDialogAnswerer()) {
    rx::ui::DialogQuestion q;
    q.kind = rx::ui::DialogQuestion::Kind::kColor;
    q.color = m_color;
    const std::optional<int> answer = answerer(q);
    if (!answer || *answer == 0) return IDCANCEL;
    // Keeps the three colour bytes and clears the top one.
    m_color = q.color & 0x00FFFFFF;
    return IDOK;
  }
  Hosted host;
  COLORREF* custom = GetSavedCustomColors();
  host.make = [this, custom, &host](QWidget* parent) {
    auto* d = new QColorDialog(parent);
    d->setOption(QColorDialog::DontUseNativeDialog, true);
    // Qt holds its custom colours per process, not per dialog. The saved ones are pushed in before
    // the dialog opens and read back in take, so cancelling leaves the saved array alone.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    d->setCurrentColor(ToQColor(m_color));
    d->installEventFilter(new RightClickFilter(d, [this, &host](POINT at) { OnChooserRightClick(host.hwnd, at); }));
    return d;
  };
  host.showCustom = [custom](QDialog* d) {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    d->update();
  };
  host.set = [](QDialog* d, WPARAM w, LPARAM) {
    static_cast<QColorDialog*>(d)->setCurrentColor(ToQColor(static_cast<COLORREF>(w)));
  };
  host.take = [this, custom](QDialog* d) {
    m_color = FromQColor(static_cast<QColorDialog*>(d)->currentColor());
    for (int i = 0; i < 16; ++i) custom[i] = FromQColor(QColorDialog::customColor(i));
  };
  return host.Run("Color", m_pParentWnd);
}

void CColorDialog::OnChooserRightClick(HWND, POINT) {}

// ---- Font -------------------------------------------------------------------------------

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CWnd* parent)
    : m_flags(flags), m_pParentWnd(parent) {
  // An initial font passed without CF_INITTOLOGFONTSTRUCT is ignored.
  if (initial && (flags & CF_INITTOLOGFONTSTRUCT)) m_lf = *initial;
  if (m_lf.lfFaceName[0] == 0) std::snprintf(m_lf.lfFaceName, sizeof m_lf.lfFaceName, "%s", "MS Sans Serif");
  if (m_lf.lfHeight == 0) m_lf.lfHeight = -11;
  m_pointSize = PointsTenths(m_lf);
}

// The limits are whole points and the size is in tenths, so a maximum of 12 caps 145 at 120. A
// limit of 0 is no limit, and the minimum is applied last, so it wins over a smaller maximum.
int CFontDialog::Limited(int tenths) const {
  if ((m_flags & CF_LIMITSIZE) == 0) return tenths;
  if (m_sizeMax > 0 && tenths > m_sizeMax * 10) tenths = m_sizeMax * 10;
  if (m_sizeMin > 0 && tenths < m_sizeMin * 10) tenths = m_sizeMin * 10;
  return tenths;
}

INT_PTR CFontDialog::DoModal() {
  if (rx::ui::DialogAnswerer answerer = rx::ui::GetDialogAnswerer()) {
    rx::ui::DialogQuestion q;
    q.kind = rx::ui::DialogQuestion::Kind::kFont;
    q.fontFace = m_lf.lfFaceName;
    q.fontPointSize = m_pointSize;
    const std::optional<int> answer = answerer(q);
    // An empty face or a size that is not positive counts as a cancel, before anything is stored.
    if (!answer || *answer == 0 || q.fontFace.empty() || q.fontPointSize <= 0) return IDCANCEL;
    m_pointSize = Limited(q.fontPointSize);
    // The answer carries only face and size; weight and slant come from the current font, the
    // weight reduced to bold or normal.
    ApplyFont(&m_lf, q.fontFace, m_pointSize, m_lf.lfWeight >= FW_BOLD, m_lf.lfItalic != 0);
    return IDOK;
  }
  Hosted host;
  host.make = [this](QWidget* parent) {
    auto* d = new QFontDialog(parent);
    d->setOption(QFontDialog::DontUseNativeDialog, true);
    QFont f(QString::fromUtf8(m_lf.lfFaceName));
    f.setPointSizeF(m_pointSize / 10.0);
    f.setBold(m_lf.lfWeight >= FW_BOLD);
    f.setItalic(m_lf.lfItalic != 0);
    d->setCurrentFont(f);
    return d;
  };
  host.set = [](QDialog* d, WPARAM, LPARAM l) {
    const auto* lf = reinterpret_cast<const LOGFONT*>(l);
    if (!lf) return;
    QFont f(QString::fromUtf8(lf->lfFaceName));
    f.setPointSizeF(PointsTenths(*lf) / 10.0);
    static_cast<QFontDialog*>(d)->setCurrentFont(f);
  };
  host.take = [this](QDialog* d) {
    const QFont f = static_cast<QFontDialog*>(d)->currentFont();
    // Qt reports a point size of -1 for a font sized in pixels. Unless a lower limit lifts it,
    // that result is not positive and the former size is kept below.
    const int tenths = Limited(static_cast<int>(std::lround(f.pointSizeF() * 10.0)));
    // The family asked for is kept when the system substitutes another.
    const std::string face = m_lf.lfFaceName[0] && f.family().isEmpty() ? m_lf.lfFaceName : f.family().toStdString();
    ApplyFont(&m_lf, face, tenths > 0 ? tenths : m_pointSize, f.bold(), f.italic());
    m_pointSize = tenths > 0 ? tenths : m_pointSize;
  };
  return host.Run("Font", m_pParentWnd);
}
