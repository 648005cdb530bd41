#include "guikit/framework/allocator.h"

#include <cstdlib>

namespace rx {

void* QVGUIAllocMemory(std::size_t size, int /*tag*/) { return size ? std::malloc(size) : nullptr; }

void QVGUIFreeMemory(void* memory, int /*tag*/) { std::free(memory); }

}  // namespace rx
