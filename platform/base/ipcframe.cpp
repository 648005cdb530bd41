// The frames of the messages between programs.
#include "platform/base/ipcframe.h"

namespace rx::platform::ipc {
namespace {

void PutU(std::string& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

class Reader {
 public:
  explicit Reader(const std::string& b) : b_(b) {}
  bool U(uint64_t* v, int bytes) {
    if (pos_ + static_cast<size_t>(bytes) > b_.size()) return false;
    *v = 0;
    for (int i = 0; i < bytes; ++i) *v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[pos_ + i])) << (8 * i);
    pos_ += static_cast<size_t>(bytes);
    return true;
  }
  bool S(std::string* s, uint64_t n) {
    if (n > b_.size() - pos_) return false;
    s->assign(b_, pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return true;
  }

 private:
  const std::string& b_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeFrame(const Frame& f) {
  std::string b;
  PutU(b, f.kind, 1);
  PutU(b, f.target, 8);
  PutU(b, f.message, 4);
  PutU(b, f.name.size(), 2);
  b += f.name;
  PutU(b, f.wParam, 8);
  PutU(b, f.lParam, 8);
  PutU(b, f.bits, 1);
  PutU(b, f.text.size(), 4);
  b += f.text;
  PutU(b, static_cast<uint64_t>(f.result), 8);
  PutU(b, f.delivered, 1);
  std::string out;
  PutU(out, b.size(), 4);
  return out + b;
}

bool DecodeFrame(const std::string& b, Frame* f) {
  Reader r(b);
  uint64_t v = 0, n = 0;
  if (!r.U(&v, 1)) return false;
  f->kind = static_cast<uint8_t>(v);
  if (!r.U(&f->target, 8) || !r.U(&v, 4)) return false;
  f->message = static_cast<uint32_t>(v);
  if (!r.U(&n, 2) || !r.S(&f->name, n)) return false;
  if (!r.U(&f->wParam, 8) || !r.U(&f->lParam, 8) || !r.U(&v, 1)) return false;
  f->bits = static_cast<uint8_t>(v);
  if (!r.U(&n, 4) || !r.S(&f->text, n)) return false;
  if (!r.U(&v, 8)) return false;
  f->result = static_cast<int64_t>(v);
  if (!r.U(&v, 1)) return false;
  f->delivered = static_cast<uint8_t>(v);
  return f->kind >= kPost && f->kind <= kAnswer;
}

}  // namespace rx::platform::ipc
