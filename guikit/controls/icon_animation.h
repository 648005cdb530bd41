#pragma once
// A film strip of equal-width frames that a control shows one frame at a
// time, optionally stepping through a range on a timer of the control's
// window. CQVAnimatedIconControl is the mix-in of the controls that can show
// one (the skinned static and button). User-interface thread only.
#include <memory>

#include "guikit/framework/dib.h"
#include "platform/ui/wintypes.h"

class CDC;

namespace rx {

struct QVIconAnimation {
  int first = 0;
  int last = 0;
  int loops = 0;      // 0: endless
  int noWrap = 0;     // set: the index runs on past the last frame
  int periodMs = 30;
};

class CQVAnimatedIconControl;

// The animated-icon groups of a control's init record.
struct QVIconInitData {
  const CQV_DIB* picture = nullptr;
  RECT section{};
  UINT frames = 1;
  RECT offset{};
  int index = 0;
  QVIconAnimation animation;
};

class IQVAnimatedIcon {
 public:
  virtual ~IQVAnimatedIcon() = default;
  virtual BOOL SetIconDIB(const CQV_DIB* source, const RECT* section, UINT frames) = 0;
  virtual const CQV_DIB* GetIconDIB() const = 0;
  virtual UINT GetFrameCount() const = 0;
  virtual RECT SetIconOffset(const RECT* offset) = 0;
  virtual RECT GetIconOffset() const = 0;
  virtual int SetIconIndex(int index) = 0;
  virtual int GetIconIndex() const = 0;
  virtual void Draw(CDC* dc) = 0;
  virtual int GetTimerId() const = 0;
  virtual BOOL SetIconAnimation(const QVIconAnimation* animation) = 0;
  virtual int StartIconAnimation() = 0;
  virtual void StopIconAnimation(CDC* dc) = 0;
  virtual void StepIconAnimation() = 0;
};

class CQVAnimatedIcon : public IQVAnimatedIcon {
 public:
  static constexpr UINT kTimerId = 6238;

  explicit CQVAnimatedIcon(CQVAnimatedIconControl* host) : host_(host) {}
  BOOL SetIconDIB(const CQV_DIB* source, const RECT* section, UINT frames) override;
  const CQV_DIB* GetIconDIB() const override { return strip_.get(); }
  UINT GetFrameCount() const override { return frames_; }
  RECT SetIconOffset(const RECT* offset) override;
  RECT GetIconOffset() const override { return offset_; }
  int SetIconIndex(int index) override;
  int GetIconIndex() const override { return index_; }
  // The frame of the current index 1:1 at the icon area's corner, magenta
  // left out; nothing once the index is past the frames.
  void Draw(CDC* dc) override;
  int GetTimerId() const override { return timerId_; }
  // FALSE when last < first or either index is not below the frame count.
  BOOL SetIconAnimation(const QVIconAnimation* animation) override;
  int StartIconAnimation() override;
  void StopIconAnimation(CDC* dc) override;
  void StepIconAnimation() override;

 private:
  CQVAnimatedIconControl* host_;
  std::unique_ptr<CQV_DIB> strip_;
  RECT offset_{};
  UINT frames_ = 0;
  int index_ = 0;
  int loopsDone_ = 0;
  QVIconAnimation animation_;
  int timerId_ = 0;
};

class CQVAnimatedIconControl {
 public:
  virtual ~CQVAnimatedIconControl() = default;

  BOOL SetIconDIB(const CQV_DIB* source, const RECT* section, UINT frames);
  [[nodiscard]] UINT GetFrameCount() const { return icon_ ? icon_->GetFrameCount() : 0; }
  RECT SetIconOffset(const RECT* offset);
  [[nodiscard]] RECT GetIconOffset() const { return icon_ ? icon_->GetIconOffset() : RECT{}; }
  int SetIconIndex(int index);
  [[nodiscard]] int GetIconIndex() const { return icon_ ? icon_->GetIconIndex() : 0; }
  BOOL SetIconAnimation(const QVIconAnimation* animation);
  int StartIconAnimation();
  void StopIconAnimation(CDC* dc);

  // The groups asked for, in the order picture, index, offset, animation,
  // start.
  void ApplyIconInit(const QVIconInitData& init, bool picture, bool index, bool offset, bool animation,
                     bool start);

  // The host's client area less the icon offset.
  virtual BOOL GetIconArea(RECT* out) const;
  virtual void InvalidateIcon();
  virtual int SetIconTimer(UINT id, UINT periodMs);
  virtual void KillIconTimer(UINT id);
  // From the host's paint and WM_TIMER handlers.
  void DrawIcon(CDC* dc);
  void OnIconTimer(int id);
  [[nodiscard]] IQVAnimatedIcon* Icon() const { return icon_.get(); }

 protected:
  virtual std::unique_ptr<IQVAnimatedIcon> CreateAnimatedIcon();
  // The window that shows the icon: the host itself when it is a window.
  virtual HWND IconWindow() const;

 private:
  IQVAnimatedIcon* EnsureIcon();
  std::unique_ptr<IQVAnimatedIcon> icon_;
};

}  // namespace rx
