#pragma once
// Every toolkit object comes from these two allocation routines, with a small
// tag per class (1 dialogs, 8 buttons, 11 pictures, 39 ini readers, 41 symbol
// table, ...). The tag is carried for tracing and not used otherwise.
#include <cstddef>
#include <new>

namespace rx {

// Null for size 0.
void* QVGUIAllocMemory(std::size_t size, int tag);
void QVGUIFreeMemory(void* memory, int tag);

// Base of toolkit classes without a window-framework base.
template <int Tag>
class CQVGUINoBcAllocer {
 public:
  static void* operator new(std::size_t size) {
    if (void* p = QVGUIAllocMemory(size ? size : 1, Tag)) return p;
    throw std::bad_alloc();
  }
  static void operator delete(void* p) { QVGUIFreeMemory(p, Tag); }
};

// The same for classes on a framework base (CDialog, CStatic, CBaseCtrl ...).
template <class Base, int Tag>
class CQVGUIAllocer : public Base {
 public:
  using Base::Base;
  static void* operator new(std::size_t size) { return CQVGUINoBcAllocer<Tag>::operator new(size); }
  static void operator delete(void* p) { QVGUIFreeMemory(p, Tag); }
};

}  // namespace rx
