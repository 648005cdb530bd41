#include "effectui/graphs/graph_steps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/win/winapi.h"

namespace graph_steps {

namespace {

// ln of the whole bins of the current FFT size, made once per size: the
// logarithmic axis places every bin of every curve by it.
const float* BinLogs(int32_t N) {
  static std::vector<float> logs;
  static int32_t made = -1;
  if (made != N) {
    // The last entry holds ln(N / 2).
    logs.assign(static_cast<size_t>(std::max(N / 2, 0)) + 5, 0.0f);
    for (size_t i = 1; i + 1 < logs.size(); ++i) logs[i] = std::log(static_cast<float>(i));
    logs.back() = std::log(static_cast<float>(N) * 0.5f);
    made = N;
  }
  return logs.data();
}

}  // namespace

int Trunc(float v) { return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f)); }
int RoundAway(float v) { return Trunc(v < 0.0f ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f)); }
int RoundUp(float v) { return Trunc(std::floor(v + 0.5f)); }

void Select(HDC dc, HGDIOBJ obj) {
  if (obj != nullptr) SelectObject(dc, obj);
}

void Line(HDC dc, int xa, int ya, int xb, int yb) {
  MoveToEx(dc, xa, ya, nullptr);
  LineTo(dc, xb, yb);
}

void Text(HDC dc, int x, int y, const char* s) { TextOut(dc, x, y, s, static_cast<int>(std::strlen(s))); }

float Pos(const GraphMapping& m, float bin, float W, int32_t N) {
  // k pos(b) - (k posFirst - posOne), pos(b) = ln b W / ln(N/2).
  const float* logs = BinLogs(N);
  const int whole = static_cast<int>(bin);
  const float ln = whole == bin && whole >= 1 && whole <= N / 2 + 3 ? logs[whole] : std::log(std::max(bin, 1e-6f));
  const float pos = ln * W / logs[std::max(N / 2, 0) + 4];
  return m.logStretch * pos - (m.logStretch * m.posFirst - m.posOne);
}

}  // namespace graph_steps
