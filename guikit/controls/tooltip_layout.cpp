/*
 * Turns a tip's text into measured lines, a window size, a drawing position for each line and a
 * place on the screen. Sizes come from the caller's measure functions, and links are known only by
 * order: each marker byte stands for the next link number. QVToolTipLayOut runs first and stores
 * the band heights in the style. QVToolTipLinePositions then needs that layout with the same
 * style, because both work out the bands from the line counts. The origin that QVToolTipPlace
 * computes is the offset the line positions take.
 */
#include "guikit/controls/tooltip_layout.h"

#include <algorithm>

namespace rx {

namespace {

// Runs of text and links of a line.
SIZE MeasureLine(const std::string& line, const QVToolTipMeasure& m, int* linkIndex) {
  // The height starts at that of "Ag", so an empty line still takes up a row and a link can only
  // make its line taller.
  SIZE total{0, m.text ? m.text("Ag").cy : 0};
  std::string run;
  auto flush = [&] {
    if (!run.empty() && m.text) total.cx += m.text(run).cx;
    run.clear();
  };
  for (char c : line) {
    if (c == kQVTTPictureLinkMarker || c == kQVTTTextLinkMarker) {
      flush();
      // The number carries on from line to line through linkIndex, so lines must be measured in
      // text order.
      const SIZE s = m.link ? m.link((*linkIndex)++) : SIZE{};
      total.cx += s.cx;
      total.cy = std::max(total.cy, s.cy);
    } else {
      run.push_back(c);
    }
  }
  flush();
  return total;
}

// Empty text gives one empty line, and "a\r\nb\n" gives "a", "b" and an empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

// The header takes its lines first and the footer gets what is left: of 3 lines, a header of 2 and
// a footer of 2 become 2 and 1, so no line falls into both.
int HeaderCount(const QVToolTipStyle& s, int n) { return std::clamp(s.header.lines, 0, n); }
int FooterCount(const QVToolTipStyle& s, int n) { return std::clamp(s.footer.lines, 0, n - HeaderCount(s, n)); }

const QVToolTipBand& BandOf(const QVToolTipStyle& s, int i, int n) {
  if (i < HeaderCount(s, n)) return s.header;
  if (i >= n - FooterCount(s, n)) return s.footer;
  return s.body;
}

int Extra(const QVToolTipBand& b) { return b.spacing.left + b.spacing.right + 2 * b.borderSize; }
int Vertical(const QVToolTipBand& b) { return b.spacing.top + b.spacing.bottom + 2 * b.borderSize; }

QVToolTipLayout Measure(const std::string& text, QVToolTipStyle* s, const QVToolTipMeasure& m) {
  QVToolTipLayout out;
  out.text = text;
  const int frameX = s->spacing.left + s->spacing.right + 2 * s->borderSize;
  int width = frameX;
  int height = s->spacing.top + s->spacing.bottom + 2 * s->borderSize;
  int link = 0;
  for (std::string& line : SplitLines(text)) {
    const SIZE size = MeasureLine(line, m, &link);
    out.lines.push_back(QVToolTipLine{std::move(line), int(size.cx), int(size.cy)});
  }
  const int n = int(out.lines.size());
  const int headers = HeaderCount(*s, n), footers = FooterCount(*s, n);
  int headerLines = 0, bodyLines = 0, footerLines = 0;
  for (int i = 0; i < n; ++i) {
    const QVToolTipLine& l = out.lines[i];
    width = std::max(width, l.width + Extra(BandOf(*s, i, n)) + frameX);
    height += l.height;
    (i < headers ? headerLines : i >= n - footers ? footerLines : bodyLines) += l.height;
  }
  // Header and footer heights include their own spacing and border, and are 0 without lines; the
  // body height is the bare text.
  s->header.height = headers > 0 ? headerLines + Vertical(s->header) : 0;
  s->footer.height = footers > 0 ? footerLines + Vertical(s->footer) : 0;
  s->body.height = bodyLines;
  // The lines are already in the height, so only spacing and borders are added here. Those of the
  // body count even when it has no lines.
  height += s->header.height - headerLines + s->footer.height - footerLines + Vertical(s->body);
  out.window = SIZE{width, height};
  out.multiLine = n >= 2;
  return out;
}

// One line cut at spaces to the limit; a line without a space stays whole.
void Wrap(const std::string& line, int limit, const QVToolTipMeasure& m, int* linkIndex, std::string* out) {
  std::string_view rest = line;  // cut from the front without copying the rest
  for (;;) {
    int filled = 0;
    size_t lastSpace = std::string::npos;
    size_t i = 0;
    int linkAtSpace = *linkIndex, link = *linkIndex;
    for (; i < rest.size(); ++i) {
      const char c = rest[i];
      // With a limit of 50 and 10 per character, "aaa bbb ccc" reaches 50 at the second "b" and is
      // cut at the first space, leaving "bbb ccc" for the next round. A first word wider than the
      // limit runs on to the space after it.
      if (filled >= limit && lastSpace != std::string::npos) break;
      if (c == ' ') {
        lastSpace = i;
        linkAtSpace = link;
      }
      if (c == kQVTTPictureLinkMarker || c == kQVTTTextLinkMarker)
        filled += m.link ? int(m.link(link++).cx) : 0;
      else if (m.text)
        filled += int(m.text(std::string(1, c)).cx);
    }
    // The loop tests the width before it adds a character, so the width including the last one is
    // tested only here.
    if (lastSpace == std::string::npos || (i >= rest.size() && filled < limit)) {
      *out += rest;
      // Links of the rest are counted by the caller's next measuring.
      for (char c : rest) *linkIndex += (c == kQVTTPictureLinkMarker || c == kQVTTTextLinkMarker) ? 1 : 0;
      return;
    }
    *out += rest.substr(0, lastSpace);
    *out += '\n';
    *linkIndex = linkAtSpace;
    // The next piece starts past at least one space, so each round shortens the rest and the loop
    // ends. Links after the cut are measured again under the same numbers, as linkIndex went back
    // to its value at the space.
    size_t next = lastSpace;
    while (next < rest.size() && rest[next] == ' ') ++next;
    rest = rest.substr(next);
  }
}

}  // namespace

QVToolTipLayout QVToolTipLayOut(const std::string& text, QVToolTipStyle* s, const QVToolTipMeasure& m) {
  QVToolTipLayout out = Measure(text, s, m);
  if (s->forcedWidth < 0 || s->forcedWidth >= out.window.cx) return out;
  std::string wrapped;
  const int n = int(out.lines.size());
  int link = 0;
  for (int i = 0; i < n; ++i) {
    const QVToolTipBand& b = BandOf(*s, i, n);
    // A forced width of 200 with the default style leaves 200 - 2 * (0 + 2) - 3 - 3 = 190 for the
    // text. A limit of 0 or less leaves the line whole.
    const int limit = s->forcedWidth - 2 * (b.borderSize + s->borderSize) - b.spacing.left - b.spacing.right;
    if (i > 0) wrapped += '\n';
    if (limit > 0 && out.lines[i].width > limit) {
      Wrap(out.lines[i].text, limit, m, &link, &wrapped);
    } else {
      wrapped += out.lines[i].text;
      // Links in a line kept whole must be counted too, or a later wrapped line would be measured
      // with the wrong links.
      for (char c : out.lines[i].text) link += (c == kQVTTPictureLinkMarker || c == kQVTTTextLinkMarker) ? 1 : 0;
    }
  }
  return Measure(wrapped, s, m);
}

std::vector<POINT> QVToolTipLinePositions(const QVToolTipLayout& layout, const QVToolTipStyle& s, POINT origin) {
  std::vector<POINT> at;
  const int n = int(layout.lines.size());
  const int headers = HeaderCount(s, n), footers = FooterCount(s, n);
  // Without a header the walk starts in the body, even if the footer holds every line; the switch
  // below then still steps over the body's spacing, which the window height includes.
  const QVToolTipBand* band = headers > 0 ? &s.header : &s.body;
  int y = s.borderSize + s.spacing.top + band->spacing.top + band->borderSize + origin.y;
  const int width = int(layout.window.cx);
  for (int i = 0; i < n; ++i) {
    // The footer switch comes before its first line is placed.
    if (footers > 0 && n - i == footers && band != &s.footer) {
      y += band->spacing.bottom + band->borderSize + s.footer.spacing.top + s.footer.borderSize + 1;
      band = &s.footer;
    }
    const QVToolTipLine& l = layout.lines[i];
    const int left = s.borderSize + s.spacing.left + band->spacing.left + band->borderSize;
    const int right = s.borderSize + s.spacing.right + band->spacing.right + band->borderSize;
    int x = 0;
    switch (band->alignment) {
      case QVTT_ALIGN_LEFT: x = left; break;
      case QVTT_ALIGN_RIGHT: x = width - right - l.width; break;
      case QVTT_ALIGN_CENTRE: x = left + (width - left - right - l.width) / 2; break;
      default: x = 0; break;
    }
    at.push_back(POINT{x + origin.x, y});
    y += l.height;
    if (headers > 0 && i == headers - 1) {
      y += s.header.spacing.bottom + s.header.borderSize + s.body.spacing.top + s.body.borderSize + 1;
      band = &s.body;
    }
  }
  return at;
}

QVToolTipPlacement QVToolTipPlace(POINT point, UINT flags, SIZE window, const RECT& screen,
                                  const QVToolTipStyle& style) {
  QVToolTipPlacement p;
  p.size = window;
  p.x = point.x + 2;
  p.y = (flags & QVTT_SHOW_ABOVE) ? point.y - int(window.cy) - 5 : point.y + 18;
  if (style.styleFlags & QVTT_STYLE_ROUNDED) {
    p.size.cx += style.rounding.cx;
    p.size.cy += style.rounding.cy;
    p.origin = POINT{style.rounding.cx / 2, style.rounding.cy / 2};
  }
  const int w = int(p.size.cx);
  if (style.styleFlags & QVTT_STYLE_BALLOON) {
    p.hasTail = true;
    p.size.cy += kQVTTTailHeight;
    const int h = int(p.size.cy);
    // A balloon that fits below the pointer has its tail on top. Otherwise it moves up: for a
    // pointer at 1000 and h = 60, y goes from 1018 to 940, which puts the tail's tip at the bottom
    // edge, back at 1000.
    p.tailTop = p.y + h <= screen.bottom;
    const int cornerY = p.tailTop ? 0 : h;
    if (p.tailTop)
      p.origin.y += kQVTTTailHeight;
    else
      p.y = p.y - h - 18;
    int a = std::min(h / 2, w / 4), b = std::min(h, w / 2);
    int shift = 0;
    if (p.x + w > screen.right) {
      if (p.x + w / 2 > screen.right) {
        a = -a;
        b = -b;
      }
      // The window is moved left by this amount at the end, so the tip moves right by as much to
      // stay put. With x = 902, w = 200 and a right edge of 1000, shift is 102, x becomes 800 and
      // the tip is still at 902. As the window's middle would also be off the screen, the tail
      // leans left.
      shift = p.x + w - int(screen.right);
    }
    p.tail[0] = POINT{shift, cornerY};
    p.tail[1] = POINT{shift + a, h / 2};
    p.tail[2] = POINT{shift + b, h / 2};
    p.body = RECT{0, p.tailTop ? kQVTTTailHeight : 0, w, p.tailTop ? h : h - kQVTTTailHeight};
  } else {
    p.body = RECT{0, 0, w, int(p.size.cy)};
  }
  p.x = std::min(p.x, int(screen.right) - w);
  p.y = std::min(p.y, int(screen.bottom) - int(p.size.cy));
  return p;
}

}  // namespace rx
