// Fonts and text: LOGFONT values mapped onto the installed DejaVu faces with
// fixed rules, so that measurements are the same on every machine; text
// drawn without antialiasing through the pixel pipeline.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QString>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/ui/gdi/gdi_internal.h"

namespace rx::ui::gdi::detail {
namespace {

// A run of text at the baseline, each character `extra` pixels further
// apart than the font sets them.
void PaintTextRun(QPainter& p, const QFontMetrics& fm, const QString& s, int extra) {
  if (extra == 0) {
    p.drawText(QPoint(0, fm.ascent()), s);
    return;
  }
  int x = 0;
  for (const QChar c : s) {
    p.drawText(QPoint(x, fm.ascent()), QString(c));
    x += fm.horizontalAdvance(c) + extra;
  }
}

QString FamilyFor(const LOGFONT& lf) {
  const QString face = QString::fromUtf8(lf.lfFaceName).trimmed().toLower();
  static const char* const kMono[] = {"courier new", "courier", "lucida console", "fixedsys",
                                      "terminal", "consolas", "lucida sans typewriter"};
  static const char* const kSerif[] = {"times new roman", "times", "georgia", "garamond",
                                       "book antiqua", "palatino linotype"};
  for (const char* m : kMono)
    if (face == QLatin1String(m)) return QStringLiteral("DejaVu Sans Mono");
  for (const char* m : kSerif)
    if (face == QLatin1String(m)) return QStringLiteral("DejaVu Serif");
  // A face we do not name falls back on what the caller asked of its kind.
  if (face.isEmpty() || face == QLatin1String("fixed")) {
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
      return QStringLiteral("DejaVu Sans Mono");
    if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return QStringLiteral("DejaVu Serif");
  }
  // "MS Sans Serif", "Arial", "Tahoma", "System", "Verdana", "MS Shell Dlg"
  // and every other proportional face.
  return QStringLiteral("DejaVu Sans");
}

QFont BaseFont(const QString& family, bool bold, bool italic) {
  QFont f(family);
  f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::PreferMatch));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// The proportional faces the resources name (all but Verdana) are narrower
// than DejaVu Sans: at 8 points their letters average 6 pixels, which is
// what the dialog base units and every template assume. Their stand-in is
// narrowed until the A-z average of a font of `em` pixels is this share of
// the em (6 pixels at 11, 5 at 9, 7 at 12).
constexpr double kNarrowAverage = 0.545;

bool NarrowedFace(const LOGFONT& lf, const QString& family) {
  if (family != QLatin1String("DejaVu Sans")) return false;
  const QString face = QString::fromUtf8(lf.lfFaceName).trimmed().toLower();
  return face != QLatin1String("verdana");
}

int AzWidth(const QFont& f) {
  static const QString kAz = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return QFontMetrics(f).horizontalAdvance(kAz);
}

// The stretch (percent) that brings the A-z run of the regular face of
// `f`'s size to the narrow average; bold and italic take the same, so they
// stay as much wider as they are. Glyph advances round one by one, so it is
// searched for, not computed. Measured once per size.
int NarrowStretch(const QFont& f) {
  static std::mutex m;
  static QHash<int, int> cache;
  const int key = f.pixelSize();
  {
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
  }
  const int target = static_cast<int>(std::floor(kNarrowAverage * f.pixelSize() * 52));
  // The widest stretch whose run is no longer than the target.
  int lo = 50, hi = 100;
  QFont probe = BaseFont(f.family(), false, false);
  probe.setPixelSize(f.pixelSize());
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    probe.setStretch(mid);
    if (AzWidth(probe) <= target) lo = mid;
    else hi = mid - 1;
  }
  std::lock_guard<std::mutex> lock(m);
  cache.insert(key, lo);
  return lo;
}

// The pixel size whose cell (ascent + descent) is `cell` pixels, or the
// largest one below it: a positive height asks for the cell height, and
// ascent and descent round separately at small sizes.
int EmForCell(QFont f, int cell) {
  const QString family = f.family();
  const double perEm = [&] {
    QFont big = f;
    big.setPixelSize(1000);
    const QFontMetricsF fm(big);
    const double r = (fm.ascent() + fm.descent()) / 1000.0;
    return r <= 0.5 || r > 3 ? 1.164 : r;
  }();
  const int guess = std::max(1, static_cast<int>(std::lround(cell / perEm)));
  int best = 1;
  for (int em = std::max(1, guess - 3); em <= guess + 3; ++em) {
    f.setPixelSize(em);
    const QFontMetrics fm(f);
    if (fm.ascent() + fm.descent() <= cell) best = em;
  }
  return best;
}

QFont MapLogFontNow(const LOGFONT& lf);

}  // namespace

// Every dialog makes its controls' fonts anew, mostly the same few; the
// mapping takes font measurements, so each distinct request is mapped once.
// The key holds every member the mapping reads.
QFont MapLogFont(const LOGFONT& lf) {
  struct Key {
    LONG height, width, weight;
    BYTE italic, underline, strikeOut, pitchAndFamily;
    char face[LF_FACESIZE];
  };
  Key k{};
  k.height = lf.lfHeight;
  k.width = lf.lfWidth;
  k.weight = lf.lfWeight;
  k.italic = lf.lfItalic;
  k.underline = lf.lfUnderline;
  k.strikeOut = lf.lfStrikeOut;
  k.pitchAndFamily = lf.lfPitchAndFamily;
  std::memcpy(k.face, lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE - 1));
  const QByteArray key(reinterpret_cast<const char*>(&k), sizeof k);
  static std::mutex m;
  static QHash<QByteArray, QFont> cache;
  {
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
  }
  QFont f = MapLogFontNow(lf);
  std::lock_guard<std::mutex> lock(m);
  if (cache.size() >= 512) cache.clear();  // a bound for programs that make many sizes
  cache.insert(key, f);
  return f;
}

namespace {

QFont MapLogFontNow(const LOGFONT& lf) {
  const QString family = FamilyFor(lf);
  const bool bold = lf.lfWeight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  QFont f = BaseFont(family, bold, italic);
  if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
  int em;
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;  // character height: the em
  } else if (lf.lfHeight > 0) {
    em = EmForCell(f, std::min(lf.lfHeight, 2600));
  } else {
    em = 11;  // the dialog font's size
  }
  f.setPixelSize(std::clamp(em, 1, 2000));
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfWidth > 0) {
    const QFontMetricsF fm(f);
    const double avg = fm.averageCharWidth();
    if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(lf.lfWidth * 100 / avg)), 1, 4000));
  } else if (NarrowedFace(lf, family)) {
    f.setStretch(NarrowStretch(f));
  }
  return f;
}

}  // namespace

}  // namespace rx::ui::gdi::detail

using namespace rx::ui::gdi::detail;

namespace {

QString Text(const char* text, int count) {
  if (!text) return QString();
  const int n = count < 0 ? static_cast<int>(std::strlen(text)) : count;
  return QString::fromUtf8(text, n);
}

// The cell height of the DC's font: a font made for a cell height has it
// exactly (its descent takes the pixel that the rounding of ascent and
// descent lost), any other its own.
int CellHeight(Dc* d, const QFontMetrics& fm) {
  const int natural = fm.ascent() + fm.descent();
  const Font* rec = GetFont(AsObj(d->st.font));
  if (rec && rec->lf.lfHeight > natural && rec->lf.lfHeight <= natural + 2) return rec->lf.lfHeight;
  return natural;
}

// The advances of texts measured lately, per font: dialogs measure the same
// labels at every layout and paint, and shaping a text costs far more than
// finding it. An advance depends only on the font and the text, so a kept
// one is the same number. Only the application's thread keeps them (as
// the run masks below); each font's table is emptied when it grows large.
class AdvanceCache {
 public:
  int Find(const QFont& font, const QFontMetrics& fm, const QString& s) {
    Fonts& f = Of(font);
    if (auto it = f.advances.constFind(s); it != f.advances.constEnd()) return *it;
    if (f.advances.size() >= kTexts) f.advances.clear();
    const int w = fm.horizontalAdvance(s);
    f.advances.insert(s, w);
    return w;
  }

 private:
  static constexpr int kFonts = 16;
  static constexpr qsizetype kTexts = 4096;
  struct Fonts {
    QFont font;
    QHash<QString, int> advances;
    bool used = false;
  };
  Fonts& Of(const QFont& font) {
    if (fonts_[last_].used && fonts_[last_].font == font) return fonts_[last_];
    for (int i = 0; i < kFonts; ++i)
      if (fonts_[i].used && fonts_[i].font == font) return fonts_[last_ = i];
    last_ = next_;
    next_ = (next_ + 1) % kFonts;
    fonts_[last_] = Fonts{font, {}, true};
    return fonts_[last_];
  }
  Fonts fonts_[kFonts];
  int last_ = 0;
  int next_ = 0;
};

// Null off the application's thread.
AdvanceCache* Advances() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  static AdvanceCache* cache = new AdvanceCache;
  return cache;
}

// `fm` is the metrics of `font`.
int Width(const QFont& font, const QFontMetrics& fm, const QString& s, int extra) {
  AdvanceCache* advances = s.isEmpty() ? nullptr : Advances();
  const int advance = advances != nullptr ? advances->Find(font, fm, s) : fm.horizontalAdvance(s);
  return advance + extra * static_cast<int>(s.size());
}

// Draws `s` with its cell's top-left at surface point `at` in the text colour,
// within `clip` (surface coordinates). A non-zero `escapement` (tenths of a
// degree, counter-clockwise) turns the run about `at`; `bk` >= 0 fills the
// turned cell first.
// The masks of text runs drawn lately, with their widths: dialogs and
// graphs draw the same labels at every paint, and laying a run out costs
// far more than copying its mask. A run's mask depends only on the font,
// the text and the character spacing, so a kept one gives the same pixels.
// Only the application's thread keeps one (other threads may draw on
// images of their own and lay their runs out each time); it lives to the
// program's end, so no font outlives the font system at exit.
class RunCache {
 public:
  struct Entry {
    QFont font;
    QString text;
    int extra = 0;
    int width = -1;
    QImage mask;  // null until the run was drawn
    QRect box;
  };
  Entry& Find(const QFont& font, const QString& text, int extra) {
    for (Entry& e : entries_)
      if (e.width >= 0 && e.extra == extra && e.text == text && e.font == font) return e;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e = Entry{font, text, extra, Width(font, QFontMetrics(font), text, extra), QImage(), QRect()};
    return e;
  }

 private:
  static constexpr int kEntries = 64;
  Entry entries_[kEntries];
  int next_ = 0;
};

// Null off the application's thread.
RunCache* Runs() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  static RunCache* cache = new RunCache;
  return cache;
}

// The width of a run (Width), from the cache where there is one.
int RunWidth(const QFont& font, const QString& s, int extra) {
  RunCache* runs = Runs();
  return runs != nullptr ? runs->Find(font, s, extra).width : Width(font, QFontMetrics(font), s, extra);
}

// `measured` is the run's Width when the caller has it already (-1: not).
void DrawRun(const Target& t, const QFont& font, const QString& s, QPoint at, int extra,
             const QRegion& clip, COLORREF colour, int escapement = 0, int64_t bk = -1, int measured = -1) {
  if (s.isEmpty()) return;
  RunCache* runs = escapement == 0 ? Runs() : nullptr;
  if (runs != nullptr) {
    // Upright runs: the mask made once is copied in the text colour.
    RunCache::Entry& e = runs->Find(font, s, extra);
    if (e.mask.isNull()) {
      const QFontMetrics fm(font);
      const int w = e.width + fm.maxWidth();
      const int h = fm.height() + 2;
      e.box = QRect(0, 0, w, h).adjusted(-1, -1, 1, 1);
      e.mask = NewMask(e.box.width(), e.box.height());
      QPainter p(&e.mask);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.translate(-e.box.topLeft());
      p.setFont(font);
      p.setPen(Qt::white);
      PaintTextRun(p, fm, s, extra);
    }
    Target clipped = t;
    clipped.clip = t.clip.intersected(clip);
    ApplyMask(clipped, e.mask, at + e.box.topLeft(), SolidPaint(colour), R2_COPYPEN);
    return;
  }
  const QFontMetrics fm(font);
  const int w = (measured >= 0 ? measured : Width(font, fm, s, extra)) + fm.maxWidth();
  const int h = fm.height() + 2;
  QTransform turn;
  turn.rotate(-escapement / 10.0);
  const QRect box = turn.mapRect(QRect(0, 0, w, h)).adjusted(-1, -1, 1, 1);
  Target clipped = t;
  clipped.clip = t.clip.intersected(clip);
  if (escapement != 0 && bk >= 0) {
    QImage cell = NewMask(box.width(), box.height());
    QPainter p(&cell);
    p.translate(-box.topLeft());
    p.setTransform(turn, true);
    p.fillRect(QRect(0, 0, Width(font, fm, s, extra), fm.height()), Qt::white);
    p.end();
    ApplyMask(clipped, cell, at + box.topLeft(), SolidPaint(static_cast<COLORREF>(bk)), R2_COPYPEN);
  }
  QImage mask = NewMask(box.width(), box.height());
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.translate(-box.topLeft());
    p.setTransform(turn, true);
    p.setFont(font);
    p.setPen(Qt::white);
    PaintTextRun(p, fm, s, extra);
  }
  ApplyMask(clipped, mask, at + box.topLeft(), SolidPaint(colour), R2_COPYPEN);
}

void FillSolid(const Target& t, const QRect& r, COLORREF c, const QRegion& clip) {
  Target clipped = t;
  clipped.clip = t.clip.intersected(clip);
  ApplyRegion(clipped, QRegion(r), SolidPaint(c), R2_COPYPEN);
}

}  // namespace

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  Dc* d = GetDc(dc);
  if (!d || !size || (!text && count > 0)) return FALSE;
  const QFont& font = FontOfDc(d);
  const QFontMetrics fm(font);
  size->cx = Width(font, fm, Text(text, count), d->st.charExtra);
  size->cy = CellHeight(d, fm);
  return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  Dc* d = GetDc(dc);
  if (!d || !tm) return FALSE;
  const QFont& f = FontOfDc(d);
  const QFontMetrics fm(f);
  *tm = TEXTMETRIC{};
  tm->tmAscent = fm.ascent();
  tm->tmHeight = CellHeight(d, fm);
  tm->tmDescent = tm->tmHeight - fm.ascent();
  tm->tmInternalLeading = std::max(0, tm->tmHeight - f.pixelSize());
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = f.weight();
  tm->tmItalic = f.italic() ? 1 : 0;
  tm->tmUnderlined = f.underline() ? 1 : 0;
  tm->tmStruckOut = f.strikeOut() ? 1 : 0;
  // The low bit set means a variable pitch font, as the interface has it.
  tm->tmPitchAndFamily = f.family().contains(QLatin1String("Mono")) ? FF_MODERN : (FF_SWISS | 1);
  if (Font* rec = GetFont(AsObj(d->st.font))) tm->tmCharSet = rec->lf.lfCharSet;
  return TRUE;
}

int GetTextFace(HDC dc, int count, char* face) {
  Dc* d = GetDc(dc);
  if (!d) return 0;
  Font* rec = GetFont(AsObj(d->st.font));
  const char* name = rec ? rec->lf.lfFaceName : "System";
  const int len = static_cast<int>(std::strlen(name));
  if (!face) return len + 1;
  if (count <= 0) return 0;
  const int n = std::min(len, count - 1);
  std::memcpy(face, name, static_cast<size_t>(n));
  face[n] = '\0';
  return n;
}

BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths) {
  Dc* d = GetDc(dc);
  if (!d || !widths || last < first) return FALSE;
  const QFontMetrics fm(FontOfDc(d));
  for (UINT c = first; c <= last; ++c)
    widths[c - first] = fm.horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
  return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, UINT count,
                const int* dx) {
  Dc* d = GetDc(dc);
  if (!d || (!text && count > 0)) return FALSE;
  Target t = Begin(dc);
  if (!t.img) return FALSE;
  const QFont& font = FontOfDc(d);
  const QFontMetrics fm(font);
  const QString s = Text(text, static_cast<int>(count));
  const int extra = d->st.charExtra;
  int width = 0;
  if (dx) {
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < n; ++i) width += dx[i];
  } else {
    width = RunWidth(font, s, extra);
  }
  const UINT align = d->st.align;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  if (updateCp) {
    x = d->st.cur.x;
    y = d->st.cur.y;
  }
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - fm.ascent();
  else if (align & TA_BOTTOM) top = y - CellHeight(d, fm);
  if (updateCp && !(align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER)
    d->st.cur.x = x + width;
  else if (updateCp && (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER)
    d->st.cur.x = x - width;

  QRegion clip = t.clip;
  if (r) {
    // The rectangle is taken whichever way round its corners are given.
    const QRect rect = QRect(std::min(r->left, r->right), std::min(r->top, r->bottom),
                             std::abs(r->right - r->left), std::abs(r->bottom - r->top))
                           .translated(t.offset);
    if (options & ETO_OPAQUE) FillSolid(t, rect, d->st.bk, t.clip);
    if (options & ETO_CLIPPED) clip = clip.intersected(rect);
  }
  const Font* rec = GetFont(AsObj(d->st.font));
  const int escapement = rec ? rec->lf.lfEscapement % 3600 : 0;
  if (escapement != 0) {
    // Turned text: laid out along the turned baseline from the reference
    // point; alignment other than left and top is not turned with it.
    const QPoint at = QPoint(x, y) + t.offset;
    DrawRun(t, font, s, at, extra, clip, d->st.text, escapement,
            d->st.bkMode == OPAQUE ? static_cast<int64_t>(d->st.bk) : -1);
    Finish(t);
    return TRUE;
  }
  const QPoint at = QPoint(left, top) + t.offset;
  if (d->st.bkMode == OPAQUE)
    FillSolid(t, QRect(at, QSize(width, CellHeight(d, fm))), d->st.bk, clip);
  if (dx) {
    int cx = 0;
    for (int i = 0; i < static_cast<int>(s.size()); ++i) {
      DrawRun(t, font, QString(s[i]), at + QPoint(cx, 0), 0, clip, d->st.text);
      cx += dx[i];
    }
  } else {
    DrawRun(t, font, s, at, extra, clip, d->st.text, 0, -1, width);
  }
  Finish(t);
  return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// ---- DrawText ----

namespace {

struct Line {
  QString text;
  int underline = -1;  // index of the prefixed character, -1 for none
};

// Removes the '&' prefixes: "&&" is a plain '&', "&x" underlines x.
QString StripPrefix(const QString& s, int* underline) {
  QString out;
  *underline = -1;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      ++i;
      if (s[i] != QLatin1Char('&')) *underline = static_cast<int>(out.size());
    } else if (s[i] == QLatin1Char('&')) {
      continue;  // a lone '&' at the end shows nothing
    }
    out += s[i];
  }
  return out;
}

struct Layout {
  const QFont& font;
  const QFontMetrics& fm;
  int extra;
  int tab;  // tab stop distance, 0 when tabs are not expanded
  int Measure(const QString& s) const {
    if (!tab || !s.contains(QLatin1Char('\t'))) return Width(font, fm, s, extra);
    int x = 0;
    const QStringList parts = s.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size(); ++i) {
      x += Width(font, fm, parts[i], extra);
      if (i + 1 < parts.size()) x = (x / tab + 1) * tab;
    }
    return x;
  }
};

QString EndEllipsis(const Layout& lay, const QString& s, int width) {
  const QString dots = QStringLiteral("...");
  if (lay.Measure(s) <= width) return s;
  for (int n = static_cast<int>(s.size()) - 1; n >= 0; --n) {
    const QString t = s.left(n) + dots;
    if (lay.Measure(t) <= width) return t;
  }
  // Not even the dots fit: as many of them as do.
  for (int n = 2; n > 0; --n)
    if (lay.Measure(dots.left(n)) <= width) return dots.left(n);
  return QString();
}

QString WordEllipsis(const Layout& lay, const QString& s, int width) {
  if (lay.Measure(s) <= width) return s;
  for (int n = static_cast<int>(s.size()); n > 0; --n) {
    if (n < s.size() && s[n] != QLatin1Char(' ')) continue;
    const QString t = s.left(n).trimmed() + QStringLiteral("...");
    if (lay.Measure(t) <= width) return t;
  }
  return EndEllipsis(lay, s, width);
}

QString PathEllipsis(const Layout& lay, const QString& s, int width) {
  if (lay.Measure(s) <= width) return s;
  const int sep = static_cast<int>(std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/'))));
  if (sep <= 0) return EndEllipsis(lay, s, width);
  const QString tail = s.mid(sep);
  for (int n = sep - 1; n >= 0; --n) {
    const QString t = s.left(n) + QStringLiteral("...") + tail;
    if (lay.Measure(t) <= width) return t;
  }
  return EndEllipsis(lay, QStringLiteral("...") + tail, width);
}

// Breaks one paragraph into lines no wider than `width` at spaces; a word
// wider than the width stands on a line of its own.
void WrapInto(const Layout& lay, const QString& para, int width, std::vector<QString>* out) {
  if (para.isEmpty()) {
    out->push_back(QString());
    return;
  }
  QString line;
  int i = 0;
  const int n = static_cast<int>(para.size());
  while (i < n) {
    int j = i;
    while (j < n && para[j] != QLatin1Char(' ')) ++j;
    const QString word = para.mid(i, j - i);
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && lay.Measure(candidate) > width) {
      out->push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    i = j;
    // Spaces after a word: one joins the next word, the rest are kept.
    int spaces = 0;
    while (i < n && para[i] == QLatin1Char(' ')) {
      ++i;
      ++spaces;
    }
    if (spaces > 1) line += QString(spaces - 1, QLatin1Char(' '));
  }
  out->push_back(line);
}

}  // namespace

int DrawText(HDC dc, const char* text, int count, RECT* r, UINT format) {
  Dc* d = GetDc(dc);
  if (!d || !r || (!text && count != 0)) return 0;
  const QFont& font = FontOfDc(d);
  const QFontMetrics fm(font);
  QString s = Text(text, count);
  const int rectW = r->right - r->left;
  const int rectH = r->bottom - r->top;
  int tab = 0;
  if (format & DT_EXPANDTABS) {
    const int chars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    tab = std::max(1, chars) * std::max(1, fm.averageCharWidth());
  }
  const Layout lay{font, fm, d->st.charExtra, tab};
  int lineH = CellHeight(d, fm);
  if (format & DT_EXTERNALLEADING) lineH += std::max(0, fm.leading());

  std::vector<QString> paragraphs;
  if (format & DT_SINGLELINE) {
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    paragraphs.push_back(s);
  } else {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& p : s.split(QLatin1Char('\n'))) paragraphs.push_back(p);
  }

  std::vector<Line> lines;
  for (const QString& p : paragraphs) {
    std::vector<QString> wrapped;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      // Prefix characters take no room, so wrap the visible text.
      int dummy;
      WrapInto(lay, (format & DT_NOPREFIX) ? p : StripPrefix(p, &dummy), rectW, &wrapped);
      // Underlines are only kept for unwrapped text.
      if (wrapped.size() == 1 && !(format & DT_NOPREFIX)) wrapped[0] = p;
      else if (!(format & DT_NOPREFIX))
        for (QString& w : wrapped) w.replace(QLatin1Char('&'), QLatin1String("&&"));
    } else {
      wrapped.push_back(p);
    }
    for (QString& w : wrapped) {
      Line l;
      if (format & DT_NOPREFIX) l.text = w;
      else l.text = StripPrefix(w, &l.underline);
      if (format & DT_HIDEPREFIX) l.underline = -1;
      lines.push_back(l);
    }
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    bool shortened = false;
    for (Line& l : lines) {
      if (lay.Measure(l.text) <= rectW) continue;
      shortened = true;
      if (format & DT_PATH_ELLIPSIS) l.text = PathEllipsis(lay, l.text, rectW);
      else if (format & DT_WORD_ELLIPSIS) l.text = WordEllipsis(lay, l.text, rectW);
      else l.text = EndEllipsis(lay, l.text, rectW);
      if (l.underline >= l.text.size()) l.underline = -1;
    }
    // The caller's buffer gets the text as shown; it has room for the
    // original and four more characters.
    if ((format & DT_MODIFYSTRING) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) && text &&
        lines.size() == 1 && shortened) {
      const QByteArray shown = lines[0].text.toUtf8();
      const size_t had = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
      const size_t n = std::min(static_cast<size_t>(shown.size()), had + 3);
      char* out = const_cast<char*>(text);
      std::memcpy(out, shown.constData(), n);
      out[n] = '\0';
    }
  }

  int maxW = 0;
  for (const Line& l : lines) maxW = std::max(maxW, lay.Measure(l.text));
  const int totalH = lineH * static_cast<int>(lines.size());

  if (format & DT_CALCRECT) {
    if (format & DT_SINGLELINE) {
      r->right = r->left + maxW;
      r->bottom = r->top + lineH;
      return lineH;
    }
    r->right = r->left + maxW;
    r->bottom = r->top + totalH;
    return totalH;
  }

  int y = r->top;
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single && (format & DT_VCENTER)) y = r->top + (rectH - lineH) / 2;
  else if (single && (format & DT_BOTTOM)) y = r->bottom - lineH;

  Target t = Begin(dc);
  if (t.img) {
    QRegion clip = t.clip;
    if (!(format & DT_NOCLIP))
      clip = clip.intersected(QRect(r->left, r->top, rectW, rectH).translated(t.offset));
    int ly = y;
    for (const Line& l : lines) {
      const int w = lay.Measure(l.text);
      int x = r->left;
      if (format & DT_CENTER) x = r->left + (rectW - w) / 2;
      else if (format & DT_RIGHT) x = r->right - w;
      const QPoint at = QPoint(x, ly) + t.offset;
      if (d->st.bkMode == OPAQUE) FillSolid(t, QRect(at, QSize(w, lineH)), d->st.bk, clip);
      if (!(format & DT_PREFIXONLY)) {
        if (tab && l.text.contains(QLatin1Char('\t'))) {
          int cx = 0;
          const QStringList parts = l.text.split(QLatin1Char('\t'));
          for (int i = 0; i < parts.size(); ++i) {
            DrawRun(t, font, parts[i], at + QPoint(cx, 0), d->st.charExtra, clip, d->st.text);
            cx += Width(font, fm, parts[i], d->st.charExtra);
            if (i + 1 < parts.size()) cx = (cx / tab + 1) * tab;
          }
        } else {
          DrawRun(t, font, l.text, at, d->st.charExtra, clip, d->st.text);
        }
      }
      if (l.underline >= 0) {
        const int ux = lay.Measure(l.text.left(l.underline));
        const int uw = Width(font, fm, l.text.mid(l.underline, 1), d->st.charExtra);
        const QRect u(at.x() + ux, at.y() + fm.ascent() + 1, uw, 1);
        FillSolid(t, u, d->st.text, clip);
      }
      ly += lineH;
    }
    Finish(t);
  }
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - r->top + lineH;
  return totalH;
}
