#pragma once
// Three small types others implement or embed: the client interface of a
// point field, the listener of the layered popup window, and a stopwatch.
#include <chrono>
#include <cstdint>

#include "guikit/framework/listener.h"
#include "platform/ui/wintypes.h"

class CWnd;

namespace rx {

// What an owner of a point field (the two-dimensional point editor) may paint
// and veto. Defaults paint nothing and allow every move. Indexes are point
// indexes, -1 for none; positions are client pixels unless named values.
class CIQV_PointFieldInterface {
 public:
  virtual ~CIQV_PointFieldInterface() = default;
  virtual void PaintOverlay(HDC) {}                       // last, after the points
  virtual void PaintBeforePoints(CWnd* /*owner*/, HDC) {}  // after the background
  virtual void PaintBackground(CWnd* /*owner*/, HDC) {}    // first
  virtual void PaintPoint(int /*creationIndex*/, POINT /*pixel*/, HDC) {}
  virtual BOOL CanMovePoint(int /*index*/, const double /*newPos*/[2]) { return TRUE; }  // FALSE keeps it
  virtual BOOL OnPointMoving(int /*index*/) { return TRUE; }
  virtual void OnLButtonDown(UINT /*flags*/, int /*x*/, int /*y*/, int /*index*/) {}
  virtual void OnRButtonDown(UINT /*flags*/, int /*x*/, int /*y*/, int /*index*/) {}
  virtual void OnLButtonUp(UINT /*flags*/, int /*x*/, int /*y*/) {}
  virtual void Reserved(int, int, int) {}
  virtual void OnPointChanged(int /*x*/, int /*y*/, int /*index*/) {}
};

// The layered popup window lets its listeners paint its content.
class CQV_LayeredWindowListener : public CQV_Listener {
 public:
  virtual void OnLayeredWindowPaint(CQV_Sender*, HDC, const RECT*) {}
};

// Seconds since construction from the steady high-resolution clock.
class CQVHighPerformanceTimer {
 public:
  CQVHighPerformanceTimer() : start_(std::chrono::steady_clock::now()) {}
  virtual ~CQVHighPerformanceTimer() = default;
  [[nodiscard]] double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace rx
