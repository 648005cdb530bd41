/*
 * Draws frames of a project's linked video as a row of thumbnails, at the range's ends, or as one
 * picture fitted into the video window. DrawVideoTrack takes the rectangles from the view's
 * layout, and DrawVideoFrames chooses the decoder path by the link flags. For each place a
 * position becomes a video time, the decoder supplies an RGB frame, ToFrameDib reorders its rows
 * and colours, and DrawFrameDib puts it out. Only the fitted window frame is given the surface;
 * thumbnails go through GDI.
 */
#include "shell/video/video_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/project/viewmap.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/videosurface/pixel_rows.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/option_table.h"
#include "shell/video/video_link.h"
#include "shell/view/lane_drawing.h"
#include "shell/view/project_window.h"
#include "shell/view/vel4_view.h"
#include "shell/view/view_draw.h"

namespace rx {

StripGeometry DecoderStripGeometry(int areaWidth, int areaHeight, int frameWidth, int frameHeight) {
  StripGeometry g;
  if (frameWidth <= 0 || frameHeight <= 0 || areaHeight <= 0) return g;
  g.width = static_cast<int>(static_cast<double>(areaHeight) / frameHeight * frameWidth);
  g.step = g.width + 1;
  // A strip 322 wide and 60 high with 640 by 480 frames gives width 80, step 81 and 324 / 81 = 4
  // frames. The 2 added forgives the gap after the last frame and one pixel more. The step is at
  // least 1 even when the width is cut to 0.
  g.count = std::max((areaWidth + 2) / g.step, 0);
  return g;
}

StripGeometry AviStripGeometry(int areaWidth, int areaHeight, int frameWidth, int frameHeight) {
  StripGeometry g;
  if (frameWidth <= 0 || frameHeight <= 0 || areaHeight <= 0) return g;
  const double scale = static_cast<double>(areaHeight) / frameHeight;
  // The 1 is added before the cut, so the width, and with it the divisor below, is at least 1. A
  // 640 by 480 frame at height 60 gives 81.
  g.width = static_cast<int>(frameWidth * scale + 1);
  g.step = g.width;
  g.count = std::max((areaWidth + 2) / g.step, 0);
  return g;
}

RECT FitFrame(const RECT& area, int frameWidth, int frameHeight) {
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  if (frameWidth <= 0 || frameHeight <= 0 || aw <= 0 || ah <= 0) return RECT{0, 0, 0, 0};
  // The width the frame would have at the area's full height decides the case. A 640 by 480 frame
  // in a 400 by 400 area would need 533, so it takes the full width instead: 300 high, starting 50
  // below the top.
  const int t = static_cast<int>(static_cast<double>(ah) / frameHeight * frameWidth);
  if (aw < t) {
    const int h = static_cast<int>(static_cast<double>(aw) / frameWidth * frameHeight);
    if (h <= 0) return RECT{0, 0, 0, 0};
    const int top = area.top + (ah - h) / 2;
    return RECT{area.left, top, area.right, top + h};
  }
  if (t <= 0) return RECT{0, 0, 0, 0};
  const int left = area.left + (aw - t) / 2;
  return RECT{left, area.top, left + t, area.bottom};
}

void ToFrameDib(const video::RgbFrame& f, FrameDib* dib) {
  dib->header = BITMAPINFOHEADER{};
  dib->header.biWidth = f.width;
  dib->header.biHeight = f.height;
  dib->header.biBitCount = 24;
  const int stride = DibStride(f.width, 24);
  dib->header.biSizeImage = static_cast<DWORD>(stride * f.height);
  dib->pixels.resize(static_cast<size_t>(stride) * static_cast<size_t>(f.height));
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* s = f.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.stride);
    // With a positive height the DIB begins with its lowest row, so source row y lands in row
    // height - 1 - y.
    uint8_t* d = dib->pixels.data() + static_cast<size_t>(f.height - 1 - y) * static_cast<size_t>(stride);
    // Four pixels (three words) at a time: the byte-wise swap was a good
    // part of a frame's drawing time.
    int x = 0;
    // The bound keeps the 12 bytes read and written within the row's own pixels; up to three left
    // over are done one by one below.
    for (; x + 4 <= f.width; x += 4) {
      uint32_t a, b, c;
      std::memcpy(&a, s + 3 * x, 4);
      std::memcpy(&b, s + 3 * x + 4, 4);
      std::memcpy(&c, s + 3 * x + 8, 4);
      // On a little-endian machine a holds R0 G0 B0 R1, b holds G1 B1 R2 G2 and c holds B2 R3 G3
      // B3. The results are B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3. The memcpy calls allow rows
      // that are not aligned to words.
      const uint32_t o0 = ((a >> 16) & 0xFFu) | (a & 0xFF00u) | ((a & 0xFFu) << 16) | (((b >> 8) & 0xFFu) << 24);
      const uint32_t o1 = (b & 0xFFu) | ((a >> 24) << 8) | ((c & 0xFFu) << 16) | (b & 0xFF000000u);
      const uint32_t o2 = ((b >> 16) & 0xFFu) | ((c >> 24) << 8) | (c & 0xFF0000u) | (((c >> 8) & 0xFFu) << 24);
      std::memcpy(d + 3 * x, &o0, 4);
      std::memcpy(d + 3 * x + 4, &o1, 4);
      std::memcpy(d + 3 * x + 8, &o2, 4);
    }
    for (; x < f.width; ++x) {
      d[3 * x] = s[3 * x + 2];
      d[3 * x + 1] = s[3 * x + 1];
      d[3 * x + 2] = s[3 * x];
    }
  }
}

void DrawFrameDib(HDC dc, const RECT& rect, const FrameDib* frame, CDirectDrawWindow* surface) {
  if (frame == nullptr || frame->pixels.empty()) {
    if (surface != nullptr && surface->IsOverlayActive()) surface->ResetKeyPainted();
    HGDIOBJ old = SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    // The caller's brush is put back, so the device context leaves here as it came.
    SelectObject(dc, old);
    return;
  }
  // A result of 0 from ShowFrame means that the picture is out; any other goes on to the GDI
  // stretch.
  if (surface != nullptr && surface->IsActive() && surface->ShowFrame(&frame->header, frame->pixels.data()) == 0) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader = frame->header;
  StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, frame->header.biWidth,
                frame->header.biHeight, frame->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

namespace {

void DrawAt(HDC dc, video::VideoDecoder* d, double ms, const RECT& r, CDirectDrawWindow* surface) {
  // A strip draws many frames and the window one per tick: the pictures'
  // buffers stay for the next frame.
  thread_local video::RgbFrame f;
  thread_local FrameDib dib;
  // A negative time lies before the video's start: at 44100 samples per second an offset of -44100
  // puts position 0 at -1000 ms, which is painted as a missing frame.
  if (ms >= 0 && d->FrameAt(ms, f)) {
    ToFrameDib(f, &dib);
    DrawFrameDib(dc, r, &dib, surface);
  } else {
    DrawFrameDib(dc, r, nullptr, surface);
  }
}

int DrawDecoderFrames(HDC dc, ProjektInfo* p, const ViewMapping* m, int64_t position, const RECT& areaIn, bool window,
                      bool second, CDirectDrawWindow* surface) {
  VideoEngines* e = VideoEnginesOf(p);
  // A decoder that is not open yet is opened by the first draw that needs it. If that fails
  // nothing is painted, and the next draw tries again.
  if (!e->stripDecoder && (p->pi_LinkFlags & kLinkInternal) && p->pi_MediaPath[0]) {
    (void)OpenInternalDecoder(p, p->pi_MediaPath);
  }
  if (!e->stripDecoder) return 0;
  // The window prefers its own decoder so that drawing the strip does not disturb its place in the
  // file; the strip's serves when there is none.
  video::VideoDecoder* d = window && e->windowDecoder ? e->windowDecoder.get() : e->stripDecoder.get();
  const int fw = d->Width(), fh = d->Height();
  if (fw <= 0 || fh <= 0) return 0;
  RECT area = areaIn;
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  if (window) {
    const double ms = VideoTimeOf(p, position);
    const RECT fitted = FitFrame(area, fw, fh);
    if (fitted.right > fitted.left) DrawAt(dc, d, ms, fitted, surface);
    return static_cast<int>(ms);
  }
  const StripGeometry g = DecoderStripGeometry(aw, ah, fw, fh);
  if (g.width <= 0) return 0;
  double rate = d->FramesPerSecond();
  // The rate spaces the thumbnails below, so one outside 5 to 100 is replaced by 25.
  if (rate < 5 || rate > 100) rate = 25;
  const double factor = LinkFactor(p);
  int last = 0;
  if (position == -1 && m != nullptr && GetOptionValue(75) == 0) {
    // The visible samples are scaled by the link's factor to give the video time in view. Two
    // seconds at factor 1 and 25 fps are 50 frames, so this way of drawing needs room for at least
    // 50 thumbnails.
    const double span = SamplesToMsF(p, static_cast<double>(m->vm_Last - m->vm_First) * factor);
    if (g.count >= static_cast<int>(span * rate * 0.001)) {
      // Few enough frames in view: each at its own time's place.
      FillRectWithColour(nullptr, dc, area.left, area.top, area.right, area.bottom, GetViewColours().windowBackground);
      const double startMs = VideoTimeOf(p, m->vm_First);
      // Counting starts at the frame that holds the view's left edge (1000 ms at 25 fps gives
      // frame 25) and not below 0. If that frame begins before the first visible sample, the test
      // below passes it over.
      for (int64_t u = std::max<int64_t>(static_cast<int64_t>(startMs * rate * 0.001), 0);; ++u) {
        const double t = static_cast<double>(u) / rate * 1000.0;
        const double pos = AudioPositionOf(p, t);
        if (pos >= static_cast<double>(m->vm_Last)) break;
        if (pos >= static_cast<double>(m->vm_First)) {
          const int x = PositionToPixel(m, static_cast<int64_t>(std::llround(pos)));
          DrawAt(dc, d, t, RECT{x, area.top, x + g.width, area.bottom}, nullptr);
          last = static_cast<int>(t);
        }
      }
      return last;
    }
  }
  int n = g.count;
  // A range end's header too narrow for a whole frame still gets one. Its right edge meets the
  // area's, so its left part may reach beyond the area.
  if (second && n < 1) {
    n = 1;
    area.left = area.right - g.width;
  }
  for (int k = 0; k < n; ++k) {
    const int x = area.left + k * g.step;
    // In the strip the position is the one under the thumbnail's left edge, or 0 without a
    // mapping. A given position is the same for each place, so a wide header repeats the frame.
    const int64_t pos = position != -1 ? position : (m ? PixelToPosition(m, m->vm_X0 + k * g.step) : 0);
    const double ms = VideoTimeOf(p, pos);
    DrawAt(dc, d, ms, RECT{x, area.top, x + g.width, area.bottom}, nullptr);
    last = static_cast<int>(ms);
  }
  return last;
}

// Unlike the internal path this one does not open anything and has no fitted window frame. It
// returns 0 even after drawing, so callers get no frame time from it.
int DrawAviFrames(HDC dc, ProjektInfo* p, const ViewMapping* m, int64_t position, const RECT& areaIn, bool second) {
  VideoEngines* e = FindVideoEngines(p);
  if (e == nullptr || !e->aviStreams) return 0;
  video::VideoDecoder* d = e->aviStreams.get();
  RECT area = areaIn;
  const StripGeometry g = AviStripGeometry(area.right - area.left, area.bottom - area.top, d->Width(), d->Height());
  int n = g.count;
  if (second && n == 0) {
    n = 1;
    area.left = area.right - g.width;
  }
  const double scale = static_cast<double>(area.bottom - area.top) / std::max(d->Height(), 1);
  for (int k = 0; k < n; ++k) {
    const int x = area.left + k * g.step;
    const int64_t pos = position != -1 ? position : (m ? PixelToPosition(m, m->vm_X0 + k * g.step) : 0);
    // The drawn width lacks the 1 that the step includes: 80 within a step of 81 for a 640 by 480
    // frame at height 60.
    DrawAt(dc, d, VideoTimeOf(p, pos), RECT{x, area.top, x + static_cast<int>(d->Width() * scale), area.bottom},
           nullptr);
  }
  return 0;
}

}  // namespace

int DrawVideoFrames(HDC dc, ProjektInfo* project, const ViewMapping* mapping, int64_t position, const RECT& area,
                    bool window, bool second, CDirectDrawWindow* surface) {
  if (dc == nullptr || project == nullptr) return 0;
  if (project->pi_LinkFlags & kLinkInternal) {
    return DrawDecoderFrames(dc, project, mapping, position, area, window, second, surface);
  }
  return DrawAviFrames(dc, project, mapping, position, area, second);
}

void DrawVideoTrack(ProjektInfo* project, bool strip, int64_t position1, int64_t position2, HDC dc) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return;
  if (!(project->pi_LinkFlags & (kLinkShowStrip | kLinkShowFrames))) return;
  CVel4View* view = GetProjectView(project);
  if (view == nullptr || view->m_hWnd == nullptr) return;
  const PaneLayout& l = view->Layout();
  if (l.videoStrip.top >= l.videoStrip.bottom) return;
  HDC own = nullptr;
  if (dc == nullptr) dc = own = GetDC(view->m_hWnd);
  if (dc == nullptr) return;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // The first sample's first view supplies the mapping for the whole strip; an arrangement without
  // samples has none, and its places all count as position 0.
  const ViewMapping* m = first ? &first->si_Views[0] : nullptr;
  if ((project->pi_LinkFlags & kLinkShowStrip) && strip && l.videoStrip.right > l.videoStrip.left) {
    (void)DrawVideoFrames(dc, project, m, -1, l.videoStrip, false, false);
  }
  if (project->pi_LinkFlags & kLinkShowFrames) {
    const RECT& h1 = l.videoHeaders[0];
    const RECT& h2 = l.videoHeaders[1];
    // Here -1 means that there is no such position, but DrawVideoFrames takes -1 as a request for
    // the strip, so it must not be passed on.
    if (position1 != -1 && h1.top < h1.bottom) (void)DrawVideoFrames(dc, project, m, position1, h1, false, false);
    if (position2 != -1 && h2.top < h2.bottom && h2.right != 0) {
      (void)DrawVideoFrames(dc, project, m, position2, h2, false, true);
    }
  }
  // Only a device context fetched here is released; the caller keeps its own.
  if (own != nullptr) ReleaseDC(view->m_hWnd, own);
}

}  // namespace rx
