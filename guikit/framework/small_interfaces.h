#pragma once
// Three small types others implement or embed: the client interface of a
// point field, the listener of the layered popup window, and a stopwatch.
#include <chrono>
#include <cstdint>

#include "guikit/framework/listener.h"
#include "platform/ui/wintypes.h"

namespace rx {

// What an owner of a point field (the two-dimensional point editor) may paint
// and veto. Defaults paint nothing and allow every move.
class CIQV_PointFieldInterface {
 public:
  virtual ~CIQV_PointFieldInterface() = default;
  virtual void PaintOverlay(HDC) {}                                 // last, after the points
  virtual void PaintBeforePoints(HDC, const RECT*) {}                // after the background
  virtual void PaintBackground(HDC, const RECT*) {}                  // first
  virtual void PaintPoint(HDC, int /*index*/, POINT, BOOL /*selected*/) {}
  virtual BOOL CanMovePoint(int /*index*/, POINT) { return TRUE; }   // FALSE keeps the point
  virtual BOOL OnPointMoving(int /*index*/) { return TRUE; }
  virtual void OnLButtonDown(int /*index*/, POINT, UINT /*flags*/, BOOL /*onPoint*/) {}
  virtual void OnRButtonDown(int /*index*/, POINT, UINT /*flags*/, BOOL /*onPoint*/) {}
  virtual void OnLButtonUp(int /*index*/, POINT, UINT /*flags*/) {}
  virtual void Reserved(int, int, int) {}
  virtual void OnPointChanged(int /*index*/, POINT, UINT /*how*/) {}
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
