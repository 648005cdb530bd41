#pragma once
// The point field's init record and the part of the field the control
// factory creates: a window of the dialog whose look comes from the
// dialog's own template.
//
// User-interface thread only.
#include "guikit/controls/base_ctrl.h"

namespace rx {

class CIQV_PointFieldInterface;

enum : UINT {
  QVPF_OPT_SUBCLASS = 0x1,
  QVPF_OPT_CREATE = 0x2,
  QVPF_OPT_MOVEWINDOW = 0x4,
};

struct QVPointFieldInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
};

using QVPointFieldCallback = void (*)(void*);

class CQV_PointField : public CBaseCtrl {
 public:
  // The factory passes no owner, callback or client.
  CQV_PointField(CWnd* owner = nullptr, QVPointFieldCallback callback = nullptr,
                 CIQV_PointFieldInterface* client = nullptr);
  ~CQV_PointField() override = default;

  BOOL CreateFromInit(CWnd* parent, UINT id, const QVPointFieldInitData* init);
  [[nodiscard]] UINT GetFlags() const { return flags_; }

 private:
  QVPointFieldCallback callback_;
  CIQV_PointFieldInterface* client_;
  UINT flags_ = 0;
};

}  // namespace rx
