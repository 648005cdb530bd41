#pragma once
// The two-, three- and four-button requesters. They are asked through the
// user bridge, so they work the same with the real windows and in tests.
#include <cstdint>
#include <string>

namespace rx {

// Dialog templates of the two-button requester.
inline constexpr int kTwoReqDialog = 2104;
inline constexpr int kTwoReqDialogShowAgain = 2120;
inline constexpr int kTwoReqDialogIcon = 2198;
inline constexpr int kThreeReqDialog = 1541;
inline constexpr int kFourReqDialog = 1692;

class CTwoReq {
 public:
  CTwoReq(std::string text, std::string caption1, std::string caption2, uint32_t flags);
  // IDOK (1) or IDCANCEL (2).
  int DoModal();
  // 1 when the check box was shown and left unchecked, else 0.
  int ShowAgain() const { return showAgain_; }

 private:
  std::string text_, caption1_, caption2_;
  uint32_t flags_;
  int showAgain_ = 0;
};

class CThreeReq {
 public:
  CThreeReq(std::string text, std::string c1, std::string c2, std::string c3, uint32_t flags);
  int DoModal();  // 1, 2 or 5; 0 when it cannot be shown

 private:
  std::string text_, c1_, c2_, c3_;
  uint32_t flags_;
};

class CFourReq {
 public:
  CFourReq(std::string text, std::string c1, std::string c2, std::string c3, std::string c4,
           uint32_t flags);
  int DoModal();  // 1, 5, 6 or 2; 0 when it cannot be shown

 private:
  std::string text_, c1_, c2_, c3_, c4_;
  uint32_t flags_;
};

}  // namespace rx
