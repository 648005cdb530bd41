// The mixer console of a 64-track arrangement with the skin the program
// ships, opened through the program's own console builders in an offscreen
// frame, at 981 x 580 and at the scale 0.5: a full repaint (every control
// of the shown strips, the master and the tail), and ticks of the 30 ms
// meter timer one after another with new levels on every strip (the mix's
// peaks moved, the meters fed and decayed and drawn). Against QPainter
// drawing the same pictures, texts, knob pointers and meter segments at
// the same places into a QImage (drawImage, drawText, drawLine, fillRect;
// a tick: what lies behind each shown meter and all its segments), in the
// same run, turn about.
//
//   mixer_bench        RX_BENCH_REPEATS=400 (runs per case)
//                      RX_UI_SNAPSHOT_DIR=dir keeps both frames as PNGs
//
// Prints min, p50 and p99 per case in milliseconds, the ratios of the p99s
// and a fingerprint of each frame, so that a change to the drawing code
// can be seen to leave every pixel as it was; the frame the ticks left must
// be the one a full repaint paints (exit 1 otherwise). Targets: repaint
// p99 under 16 ms, ratio at most 2, tick p99 at most 5 ms. Writes nothing
// but its own folder, which it removes.
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "engine/core/lists.h"
#include "engine/core/meter_records.h"
#include "engine/core/records.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "io/mixer/mixer_frame.h"
#include "io/mixer/mixer_meters.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_paint.h"
#include "io/sctrl/sctrl_pictures.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx;

constexpr int kTracks = 64;
constexpr int kClientWidth = 981, kClientHeight = 580;
// Enough runs that the 99th percentile is not simply the slowest run.
constexpr int kRuns = 400;

struct Stats {
  double min, p50, p99;
};
Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front() * 1e3, v[v.size() / 2] * 1e3, v[(v.size() * 99) / 100] * 1e3};
}
void Print(const char* what, const Stats& s) {
  std::printf("%-40s min %8.3f  p50 %8.3f  p99 %8.3f ms\n", what, s.min, s.p50, s.p99);
}

// FNV-1a over the colour bytes of a frame.
uint64_t Fingerprint(const QImage& image) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      for (int k = 0; k < 3; ++k) h = (h ^ ((row[x] >> (8 * k)) & 0xFF)) * 1099511628211ull;
  }
  return h;
}

QColor FromColorref(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
QRect FromRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }


// What the console's paint draws, as plain drawing operations: the skin's
// pictures (decoded once into QImages, a keyed picture's key colour made
// transparent), the texts, the knobs' pointers, the frames and the meter
// segments, each at the place the control stands. Gathered from the
// console's controls outside the timing; drawing them is the reference.
class Reference {
 public:
  Reference(SctrlWindow* window, double scale) : window_(window), scale_(scale) {
    font_.setFamily("DejaVu Sans");
    font_.setPixelSize(11);
    Collect(window);
  }

  // The whole frame: the background tiles at device size, then the rest at
  // the window's scale.
  void Repaint(QImage* target) const {
    QPainter p(target);
    for (const Blit& b : tiles_) p.drawImage(b.at, *b.image, b.source);
    p.scale(scale_, scale_);
    Draw(p, blits_, lines_, texts_);
    for (const Meter& m : meters_) DrawMeter(p, m);
  }

  // One meter tick: what lies behind each meter, then its segments at the
  // record's new level, and the peak displays' texts.
  void Tick(QImage* target) const {
    QPainter p(target);
    for (const Meter& m : meters_) {
      const QRect device(int(m.rect.left() * scale_), int(m.rect.top() * scale_), int(m.rect.width() * scale_) + 1,
                         int(m.rect.height() * scale_) + 1);
      for (const Blit& b : tiles_) {
        const QRect tile(b.at, b.source.size());
        const QRect piece = tile.intersected(device);
        if (!piece.isEmpty()) p.drawImage(piece.topLeft(), *b.image, piece.translated(-b.at));
      }
    }
    p.scale(scale_, scale_);
    for (const Meter& m : meters_) DrawMeter(p, m);
    p.setFont(font_);
    for (const Text& t : peakTexts_) {
      p.setPen(t.colour);
      p.drawText(t.box, t.flags, t.text);
    }
  }

  size_t Operations() const {
    size_t segments = 0;
    for (const Meter& m : meters_) segments += size_t(m.record->segmentCount);
    return tiles_.size() + blits_.size() + lines_.size() + texts_.size() + segments;
  }

 private:
  struct Blit {
    const QImage* image;
    QPoint at;
    QRect source;
  };
  struct Line {
    QPoint a, b;
    QColor colour;
    int width;
  };
  struct Text {
    QRect box;
    int flags;
    QString text;
    QColor colour;
  };
  struct Meter {
    const PeakMeter* record;
    QRect rect;
  };

  const QImage* Image(const SctrlPicture* picture) {
    if (!picture) return nullptr;
    auto it = images_.find(picture);
    if (it != images_.end()) return &it->second;
    std::vector<uint32_t> pixels;
    QImage image;
    if (SctrlDecodePicture(picture, &pixels) && picture->pic_width > 0 && picture->pic_height > 0) {
      const bool keyed = picture->pic_kind == SCTRL_PIC_KEYED;
      image = QImage(picture->pic_width, picture->pic_height, QImage::Format_ARGB32_Premultiplied);
      const uint32_t key = ((picture->pic_key_colour & 0xFF) << 16) | (picture->pic_key_colour & 0xFF00) |
                           ((picture->pic_key_colour >> 16) & 0xFF);
      for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
          const uint32_t v = pixels[size_t(y) * size_t(image.width()) + size_t(x)] & 0xFFFFFF;
          row[x] = keyed && v == key ? 0u : (0xFF000000u | v);
        }
      }
    }
    return &images_.emplace(picture, std::move(image)).first->second;
  }

  // The picture (or its part) at (x, y) of the window.
  void Picture(const SctrlPicture* picture, const RECT& part, int x, int y) {
    const QImage* image = Image(picture);
    if (!image || image->isNull()) return;
    QRect source = part.right != 0 ? FromRect(part) : image->rect();
    source = source.intersected(image->rect());
    if (source.isEmpty() || !Visible(QRect(QPoint(x, y), source.size()))) return;
    blits_.push_back({image, QPoint(x, y), source});
  }

  // The slice of the picture behind a control: its parent's, else its
  // grandparent's, else the strip area's.
  void Behind(SctrlControl* c, int bx, int by, int bw, int bh) {
    for (SctrlControl* owner : {c->sc_parent, c->sc_parent ? c->sc_parent->sc_parent : nullptr, Area()}) {
      if (!owner || !owner->sc_picture[0]) continue;
      const RECT& part = owner->sc_part[0];
      const RECT source{part.left + c->sc_relx + bx, part.top + c->sc_rely + by, part.left + c->sc_relx + bx + bw,
                        part.top + c->sc_rely + by + bh};
      Picture(owner->sc_picture[0], source, c->sc_rect.left + bx, c->sc_rect.top + by);
      return;
    }
  }

  SctrlControl* Area() { return SctrlFindControl(window_, 701, -1, -1); }

  bool Visible(const QRect& r) const {
    const QRect device(int(r.left() * scale_), int(r.top() * scale_), int(r.width() * scale_) + 1,
                       int(r.height() * scale_) + 1);
    return device.intersects(QRect(0, 0, client_.width(), client_.height()));
  }

  void Label(SctrlControl* c) {
    if (!c->sc_text[0]) return;
    int flags = Qt::TextSingleLine;
    if (c->sc_style & SCTRL_STYLE_RIGHT) flags |= Qt::AlignRight | Qt::AlignVCenter;
    else if (c->sc_style & SCTRL_STYLE_CENTRED) flags |= Qt::AlignHCenter | Qt::AlignVCenter;
    const QRect box = FromRect(c->sc_rect).translated(c->sc_text_dx, c->sc_text_dy);
    const uint32_t colour = c->sc_text_colour == 0xFFFFFFFFu ? window_->sw_text_colour : c->sc_text_colour;
    texts_.push_back({box.adjusted(0, 0, 200, 0), flags, QString::fromLatin1(c->sc_text), FromColorref(colour)});
  }

  void ValueBox(SctrlSlider* s) {
    if (!(s->sc_slider_style & SCTRL_SLIDER_VALUE_BOX) || scale_ <= 0.6) return;
    const int* b = s->sc_value_box;
    if (s->sc_draw_mode == 4) Behind(s, b[0], b[1], b[2], b[3]);
    else if (window_->sc_picture[0]) {
      const int left = s->sc_rect.left + b[0], top = s->sc_rect.top + b[1];
      Picture(window_->sc_picture[0], RECT{left % 95, top % 95, left % 95 + b[2], top % 95 + b[3]}, left, top);
    }
    const uint32_t colour = s->sc_value_colour == 0xFFFFFFFFu ? window_->sw_text_colour : s->sc_value_colour;
    texts_.push_back({QRect(s->sc_rect.left + b[0], s->sc_rect.top + b[1], b[2], b[3]),
                      Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(s->sc_value_text), FromColorref(colour)});
  }

  void Frame(SctrlControl* c) {
    if (!(c->sc_style & (SCTRL_STYLE_SUNKEN | SCTRL_STYLE_FRAME))) return;
    const QRect r = FromRect(c->sc_rect);
    const QColor dark(64, 64, 64), light(200, 200, 200);
    lines_.push_back({r.bottomLeft(), r.topLeft(), dark, 1});
    lines_.push_back({r.topLeft(), r.topRight(), dark, 1});
    lines_.push_back({r.topRight(), r.bottomRight(), light, 1});
    lines_.push_back({r.bottomRight(), r.bottomLeft(), light, 1});
  }

  void Knob(SctrlSlider* s) {
    if (s->sc_draw_mode == 4) Behind(s, 0, 0, s->sc_width, s->sc_height);
    else if (s->sc_draw_mode == 5) Picture(s->sc_picture[1], s->sc_part[1], s->sc_rect.left, s->sc_rect.top);
    const double angle = SctrlKnobAngle(s->sc_value);
    const int cx = s->sc_rect.left + s->sc_geom[0], cy = s->sc_rect.top + s->sc_geom[1];
    auto point = [&](int radius) {
      return QPoint(cx + int(radius * std::cos(angle)), cy - int(radius * std::sin(angle)));
    };
    lines_.push_back({point(s->sc_geom[3]), point(s->sc_geom[2] - 1), QColor(220, 220, 220), 2});
  }

  void Fader(SctrlSlider* s) {
    const bool changed = std::fabs(s->sc_value - s->sc_default) >= s->sc_tolerance;
    int slot = 2;
    if (changed) slot = s->sc_variant != 0 && s->sc_picture[5] ? 5 : 1;
    else if (s->sc_variant != 0) slot = s->sc_picture[6] ? 6 : 1;
    else if (!s->sc_picture[2]) slot = 1;
    Picture(s->sc_picture[0], s->sc_part[0], s->sc_rect.left, s->sc_rect.top);
    const int y = int((s->sc_height - s->sc_geom[2]) * (1 - s->sc_value));
    Picture(s->sc_picture[slot], s->sc_part[slot], s->sc_rect.left + s->sc_geom[0], s->sc_rect.top + y);
  }

  void Button(SctrlButton* b) {
    const int v = b->sc_variant;
    const int slot = v >= 1 && v <= 8 && b->sc_picture[v + 1] ? v + 1 : 1;
    if (b->sc_picture[slot]) Picture(b->sc_picture[slot], b->sc_part[slot], b->sc_rect.left, b->sc_rect.top);
    else if (b->sc_style & SCTRL_STYLE_TRANSPARENT) Behind(b, 0, 0, b->sc_width, b->sc_height);
  }

  void Collect(SctrlControl* c) {
    if (!c || !(c->sc_state & SCTRL_STATE_VISIBLE)) return;
    if (c == window_) {
      RECT client{};
      GetClientRect(window_->sw_hwnd, &client);
      client_ = QSize(client.right, client.bottom);
      const QImage* tile = Image(window_->sc_picture[0]);
      if (tile && !tile->isNull())
        for (int y = 0; y < int(window_->sc_height * scale_); y += tile->height())
          for (int x = 0; x < int(window_->sc_width * scale_); x += tile->width())
            tiles_.push_back({tile, QPoint(x, y), tile->rect()});
    }
    if (SctrlIsGroup(c)) {
      auto* g = static_cast<SctrlGroup*>(c);
      if (g->sc_children)
        for (SctrlControl* child = g->sc_children->first; child; child = child->sc_next) Collect(child);
      if (c->sc_kind == SCTRL_STRIP_AREA)
        SctrlWalk(c, -1, [this, c](SctrlControl* strip) {
          if (strip != c && strip->sc_kind == SCTRL_STRIP) Collect(strip);
          return false;
        });
      return;
    }
    if (!Visible(FromRect(c->sc_rect))) return;
    switch (c->sc_kind) {
      case SCTRL_BUTTON: Button(static_cast<SctrlButton*>(c)); break;
      case SCTRL_FADER: Fader(static_cast<SctrlSlider*>(c)); break;
      case SCTRL_KNOB: Knob(static_cast<SctrlSlider*>(c)); break;
      case SCTRL_HFADER:
        Picture(c->sc_picture[1], c->sc_part[1], c->sc_rect.left, c->sc_rect.top);
        break;
      case SCTRL_CUSTOM:
        if (static_cast<SctrlCustom*>(c)->sc_draw) {
          Meters(c);
          return;
        }
        [[fallthrough]];
      default:
        if (c->sc_picture[0]) Picture(c->sc_picture[0], c->sc_part[0], c->sc_rect.left, c->sc_rect.top);
        break;
    }
    Frame(c);
    Label(c);
    if (c->sc_id == 223) {
      peakTexts_.push_back(texts_.back());
    }
    if (SctrlSlider* s = SctrlAsSlider(c)) ValueBox(s);
  }

  void Meters(SctrlControl* c) {
    MixerMeterSet* set = GetMixerMeterSet(window_->sw_project, false);
    if (!set) return;
    const PeakMeter* record = nullptr;
    if (c->sc_id == 221 && c->sc_column >= 0 && c->sc_column < 2) record = &set->master[c->sc_column].record;
    if (c->sc_id == 220 && size_t(c->sc_track) < set->tracks.size() && c->sc_column >= 0 && c->sc_column < 2)
      record = &set->tracks[size_t(c->sc_track)].channel[c->sc_column].record;
    if (record) meters_.push_back({record, FromRect(c->sc_rect)});
  }

  static void Draw(QPainter& p, const std::vector<Blit>& blits, const std::vector<Line>& lines,
                   const std::vector<Text>& texts) {
    for (const Blit& b : blits) p.drawImage(b.at, *b.image, b.source);
    for (const Line& l : lines) {
      p.setPen(QPen(l.colour, l.width));
      p.drawLine(l.a, l.b);
    }
    for (const Text& t : texts) {
      p.setPen(t.colour);
      p.drawText(t.box, t.flags, t.text);
    }
  }

  // Each segment lit or dark by the record's level, with a pixel between
  // segments.
  static void DrawMeter(QPainter& p, const Meter& m) {
    const PeakMeter& r = *m.record;
    const int32_t level = MeterScaleLevel(r.peak);
    for (int k = 0; k < r.segmentCount; ++k) {
      const PeakMeterSegment& s = r.segments[k];
      const bool lit = s.threshold <= level || (r.holdThreshold > 0 && s.threshold == r.holdThreshold);
      p.fillRect(QRect(s.left, s.top, s.right - s.left, std::max(1, s.bottom - s.top - 1)),
                 FromColorref(lit ? s.litColour : s.unlitColour));
    }
  }

  SctrlWindow* window_;
  double scale_;
  QSize client_;
  QFont font_;
  std::map<const SctrlPicture*, QImage> images_;
  std::vector<Blit> tiles_, blits_;
  std::vector<Line> lines_;
  std::vector<Text> texts_, peakTexts_;
  std::vector<Meter> meters_;
};

ProjektInfo* MakeArrangement(const std::string& folder) {
  NewProjectRequest r;
  r.kind = kProjektVirtual;
  r.length = 44100LL * 60;
  r.rate = 44100;
  r.channels = 2;
  r.name = "console";
  r.folder = folder.c_str();
  r.show = 0;
  ProjektInfo* a = CreateProjekt(&r);
  while (a && a->pi_Mode < kTracks)
    if (!CreateTrackLike(a, ListLastAs<SampleInfo>(&a->pi_Samples))) return nullptr;
  return a;
}

// The peaks the mix would have left of its last block on every track and
// the master: a different level on each track and run, up to full scale.
void MoveLevels(ProjektInfo* a, int run) {
  int index = 0;
  for (auto* t = ListFirstAs<SampleInfo>(&a->pi_Samples); t; t = ListNextAs(t), ++index) {
    TrackMixExtension* e = GetTrackMixExtension(t, 1);
    if (!e) continue;
    e->peakLeft[0] = (index * 977 + run * 1311) % 32767;
    e->peakRight[0] = 32767 - e->peakLeft[0];
  }
  if (MasterMixState* ms = GetMasterMixState(a, false)) {
    ms->masterPeaks[0] = (run * 2113) % 32767;
    ms->masterPeaks[10] = 32767 - ms->masterPeaks[0];
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The arrangement and whatever the program keeps of its own go into one
  // folder of this run, removed at the end.
  const std::string folder = "/tmp/rx-mixer-bench-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  bench::RemoveFolder cleanup{folder.c_str()};
  setenv("RESTORIX_HOME", folder.c_str(), 1);
  QApplication qt(argc, argv);
  // The font the tests measure with, so that the texts are the same on
  // every machine.
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  QApplication::setFont(font);
  ui::InstallQtUserBridge();
  ui::testing::ResetEnvironment();
  const std::string skin = std::string(RX_SOURCE_DIR) + "/data/bitmaps/";
  if (!std::filesystem::exists(skin + "mixer.ini")) {
    std::fprintf(stderr, "no mixer skin in %s\n", skin.c_str());
    return 1;
  }
  if (InitSystemBase() != 1) return 1;
  ProjektInfo* a = MakeArrangement(folder);
  if (!a) {
    std::fprintf(stderr, "the %d-track arrangement could not be made\n", kTracks);
    return 1;
  }
  HWND frame = OpenProjectMixerFrame(a, skin, nullptr);
  ProjectMixer* m = GetProjectMixer(a);
  if (!frame || !m || m->strips.size() != size_t(kTracks)) {
    std::fprintf(stderr, "the console did not open with %d strips\n", kTracks);
    return 1;
  }
  ui::testing::Pump();
  int32_t now = 100000;
  SetMixerMeterClock([&] { return now; });
  const int runs = bench::EnvInt("RX_BENCH_REPEATS", kRuns);
  std::printf("mixer_bench: %d tracks, %zu strips built, %d shown, console %d x %d, %d runs per case\n", kTracks,
              m->strips.size(), m->window.sw_visible_strips, m->window.sw_size[0], m->window.sw_size[1], runs);

  double worst = 0, worstRepaint = 0, worstTick = 0;
  int failures = 0;
  for (const double scale : {1.0, 0.5}) {
    // At full size the frame is drawn out to 981 x 580; scaled down it is
    // the window's size at that scale, as the frame opens.
    m->window.sw_scale_x = m->window.sw_scale_y = scale;
    const int width = scale == 1.0 ? kClientWidth : int(m->window.sw_size[0] * scale);
    const int height = scale == 1.0 ? kClientHeight : int(m->window.sw_size[1] * scale);
    RECT outer{}, client{};
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &client);
    MoveWindow(frame, outer.left, outer.top, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, TRUE);
    MoveLevels(a, 0);
    (void)TickMixerMeters(m, true, now += 30);
    ui::testing::Pump();
    GetClientRect(frame, &client);

    auto repaint = [&] {
      m->window.sw_redraw_all = 1;
      InvalidateRect(frame, nullptr, FALSE);
      UpdateWindow(frame);
    };
    repaint();  // pictures rescaled, meters laid out for the scale
    const Reference reference(&m->window, scale);
    QImage image(client.right, client.bottom, QImage::Format_RGB32);
    image.fill(Qt::black);

    // Full repaints, ours and the reference's in turn, so that a busy
    // moment of the machine falls on both alike.
    std::vector<double> ours, theirs, oursTick, theirsTick;
    for (int i = 0; i < runs + 5; ++i) {
      auto t0 = bench::Clock::now();
      repaint();
      const double a1 = bench::Seconds(t0, bench::Clock::now());
      t0 = bench::Clock::now();
      reference.Repaint(&image);
      const double b1 = bench::Seconds(t0, bench::Clock::now());
      if (i < 5) continue;  // warming
      ours.push_back(a1);
      theirs.push_back(b1);
    }
    // Meter ticks one after another, as the timer runs them while the
    // arrangement plays.
    for (int i = 0; i < runs + 5; ++i) {
      // The playback thread's part: the mix's peaks of the last block.
      MoveLevels(a, i + 1);
      now += kMixerMeterTickMs;
      auto t0 = bench::Clock::now();
      (void)TickMixerMeters(m, true, now);
      UpdateWindow(frame);
      const double a2 = bench::Seconds(t0, bench::Clock::now());
      t0 = bench::Clock::now();
      reference.Tick(&image);
      const double b2 = bench::Seconds(t0, bench::Clock::now());
      if (i < 5) continue;
      oursTick.push_back(a2);
      theirsTick.push_back(b2);
    }
    // From silence, a few ticks of the same levels whatever the number of
    // runs, so that the fingerprints of two runs can be compared; the
    // frame as the ticks left it, and painted anew: the same pixels.
    if (MixerMeterSet* set = GetMixerMeterSet(a, false)) ResetMixerMeters(*set, true);
    for (int k = 1; k <= 8; ++k) {
      MoveLevels(a, k);
      (void)TickMixerMeters(m, true, now += kMixerMeterTickMs);
      UpdateWindow(frame);
    }
    const QImage ticked = ui::testing::Snapshot(frame);
    repaint();
    const QImage shot = ui::testing::Snapshot(frame);
    // RX_UI_SNAPSHOT_DIR keeps both pictures for a look.
    if (const char* dir = std::getenv("RX_UI_SNAPSHOT_DIR")) {
      const std::string name = std::string(dir) + "/mixer_bench_" + std::to_string(int(scale * 10));
      shot.save(QString::fromStdString(name + ".png"));
      reference.Repaint(&image);
      image.save(QString::fromStdString(name + "_qpainter.png"));
    }

    const Stats o = Summarise(ours), q = Summarise(theirs), ot = Summarise(oursTick), qt2 = Summarise(theirsTick);
    std::printf("scale %.1f, client %d x %d, %zu reference operations\n", scale, int(client.right),
                int(client.bottom), reference.Operations());
    Print("  full repaint, console", o);
    Print("  full repaint, QPainter", q);
    std::printf("    p99 ratio %.2f (target <= 2), p99 %s 16 ms\n", o.p99 / q.p99, o.p99 < 16.0 ? "under" : "OVER");
    Print("  meter tick, console", ot);
    Print("  meter tick, QPainter", qt2);
    std::printf("    p99 ratio %.2f (target <= 2), p99 %s 5 ms\n", ot.p99 / qt2.p99, ot.p99 <= 5.0 ? "within" : "OVER");
    const uint64_t print = Fingerprint(shot);
    std::printf("  frame %016llx, after the ticks %s\n", static_cast<unsigned long long>(print),
                Fingerprint(ticked) == print ? "the same" : "DIFFERENT");
    if (Fingerprint(ticked) != print) ++failures;
    worst = std::max({worst, o.p99 / q.p99, ot.p99 / qt2.p99});
    worstRepaint = std::max(worstRepaint, o.p99);
    worstTick = std::max(worstTick, ot.p99);
  }
  std::printf("worst p99 ratio %.2f, worst repaint p99 %.3f ms, worst tick p99 %.3f ms\n", worst, worstRepaint,
              worstTick);
  SetMixerMeterClock(nullptr);
  CloseProjectMixerFrame();
  DestroyProjectMixer(a);
  CloseAllProjekte(0);
  FreeSystemBase();
  return failures == 0 ? 0 : 1;
}
