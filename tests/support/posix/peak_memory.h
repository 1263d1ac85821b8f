#pragma once
// How far the resident memory of this process rises while a piece of code
// runs, from the kernel's own high-water mark (Linux).

#include <cstddef>
#include <functional>

namespace ludorin::test {

// Returns the rise of the peak resident size over the resident size before
// `work` started, in bytes. Freed heap is returned to the system first, so
// memory a test freed earlier does not hide what `work` needs.
std::size_t peak_memory_of(const std::function<void()>& work);

}  // namespace ludorin::test
