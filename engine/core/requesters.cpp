/*
 * Puts a question with two, three or four buttons to the user and turns the index that the user
 * bridge returns into a fixed result code. The constructors keep the texts, and DoModal builds a
 * fresh request from them, so the same object can be asked again. The codes differ between the
 * classes, so a caller has to read a result by the class it asked.
 */
#include "engine/core/requesters.h"

#include <utility>

#include "platform/base/userbridge.h"

namespace rx {

namespace {
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
}  // namespace

CTwoReq::CTwoReq(std::string text, std::string caption1, std::string caption2, uint32_t flags)
    : text_(std::move(text)), caption1_(std::move(caption1)), caption2_(std::move(caption2)),
      flags_(flags) {}

int CTwoReq::DoModal() {
  platform::RequesterRequest request;
  request.buttons = 2;
  request.text = text_;
  request.captions = {caption1_, caption2_};
  request.flags = flags_;
  // Bit 0 of the flags asks for the check box.
  request.showAgainBox = (flags_ & 0x1) != 0;
  const int index = platform::GetUserBridge().Requester(request);
  if (index < 0) {
    // Not shown: the user answered nothing, so nothing is switched off.
    showAgain_ = -1;
    return kIdCancel;
  }
  // The check box state is read back from the request, so this has to follow the call. Without the
  // box the result is 0.
  showAgain_ = request.showAgainBox && !request.showAgainChecked ? 1 : 0;
  return index == 0 ? kIdOk : kIdCancel;
}

CThreeReq::CThreeReq(std::string text, std::string c1, std::string c2, std::string c3,
                     uint32_t flags)
    : text_(std::move(text)), c1_(std::move(c1)), c2_(std::move(c2)), c3_(std::move(c3)),
      flags_(flags) {}

int CThreeReq::DoModal() {
  platform::RequesterRequest request;
  request.buttons = 3;
  request.text = text_;
  request.captions = {c1_, c2_, c3_};
  request.flags = flags_;
  static constexpr int kCodes[3] = {1, 2, 5};
  const int index = platform::GetUserBridge().Requester(request);
  // The range test keeps a negative index from reading outside the table. No button has the code
  // 0.
  return index >= 0 && index < 3 ? kCodes[index] : 0;
}

CFourReq::CFourReq(std::string text, std::string c1, std::string c2, std::string c3,
                   std::string c4, uint32_t flags)
    : text_(std::move(text)), c1_(std::move(c1)), c2_(std::move(c2)), c3_(std::move(c3)),
      c4_(std::move(c4)), flags_(flags) {}

int CFourReq::DoModal() {
  platform::RequesterRequest request;
  request.buttons = 4;
  request.text = text_;
  request.captions = {c1_, c2_, c3_, c4_};
  request.flags = flags_;
  // The codes are not in rising order: the second button gives 5 and the last one 2.
  static constexpr int kCodes[4] = {1, 5, 6, 2};
  const int index = platform::GetUserBridge().Requester(request);
  return index >= 0 && index < 4 ? kCodes[index] : 0;
}

}  // namespace rx
