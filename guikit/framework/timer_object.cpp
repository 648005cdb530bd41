/*
 * Keeps the timer object single through one file-wide instance count, and frees the timer map when
 * that one instance is destroyed.
 */
#include "guikit/framework/timer_object.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>

namespace rx {
namespace {

int g_instances = 0;
// Key to thread timer id, shared by all instances, made by the first.
std::unique_ptr<std::map<uint32_t, uint32_t>> g_registry;

}  // namespace

CQVTextException::CQVTextException(const char* format, ...) {
  char buffer[512] = {};
  va_list args;
  va_start(args, format);
  if (format != nullptr) std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  text_ = buffer;
}

CQVTimerObject::CQVTimerObject() {
  // A constructor that throws gets no destructor call, so the count is taken back here. Otherwise
  // it would never return to 0, and later instances would be refused too.
  if (g_instances++ != 0) {
    --g_instances;
    throw CQVTextException("CQVTimerObject::CQVTimerObject (): More than one instance requested. \n");
  }
  if (!g_registry) g_registry = std::make_unique<std::map<uint32_t, uint32_t>>();
}

CQVTimerObject::~CQVTimerObject() {
  if (--g_instances != 0 || !g_registry) return;
  g_registry.reset();
}

size_t CQVTimerObject::RegisteredTimers() { return g_registry ? g_registry->size() : 0; }

}  // namespace rx
