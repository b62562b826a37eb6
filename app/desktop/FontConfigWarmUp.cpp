/*
 * Runs FcInit on a thread that the static wait() finds through a shared pointer and joins.
 */
#include "app/desktop/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace velmora {

namespace {

std::mutex running;
FontConfigWarmUp *current = nullptr;

} // namespace

FontConfigWarmUp::FontConfigWarmUp()
    : m_thread([] { FcInit(); })
{
    std::lock_guard lock(running);
    current = this;
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    // Called before locking: wait() takes the same non-recursive mutex.
    wait();
    std::lock_guard lock(running);
    if (current == this)
        current = nullptr;
}

void FontConfigWarmUp::wait()
{
    // Held through the join, so a second caller blocks, then finds nothing joinable.
    std::lock_guard lock(running);
    if (current && current->m_thread.joinable())
        current->m_thread.join();
}

} // namespace velmora
