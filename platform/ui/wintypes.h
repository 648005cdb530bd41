#pragma once
// The basic value and handle types of the window layer. The user-interface
// code of the suite is written against a window system with message
// procedures and device contexts; these are that system's plain types, defined
// here for our own layer. No Qt in this header.
#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

#ifndef TRUE
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

// Handles are opaque ids handed out by the layer (generation-counted, so a
// stale handle is simply invalid). Distinct incomplete types keep them apart.
#define RX_DECLARE_HANDLE(name) \
  struct name##__;              \
  using name = name##__*
RX_DECLARE_HANDLE(HWND);
RX_DECLARE_HANDLE(HDC);
RX_DECLARE_HANDLE(HGDIOBJ);
RX_DECLARE_HANDLE(HPEN);
RX_DECLARE_HANDLE(HBRUSH);
RX_DECLARE_HANDLE(HFONT);
RX_DECLARE_HANDLE(HBITMAP);
RX_DECLARE_HANDLE(HRGN);
RX_DECLARE_HANDLE(HPALETTE);
RX_DECLARE_HANDLE(HMENU);
RX_DECLARE_HANDLE(HICON);
RX_DECLARE_HANDLE(HINSTANCE);
RX_DECLARE_HANDLE(HACCEL);
#undef RX_DECLARE_HANDLE
using HCURSOR = HICON;
using HMODULE = HINSTANCE;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr LONG MAKELONG(int lo, int hi) {
  return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed coordinates packed into an LPARAM.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
