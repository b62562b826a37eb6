/*
 * Fills a posix_spawn attribute object in the constructor and destroys it in the destructor, so
 * the pointer from get() is valid only while the object lives.
 */
#include "core/SpawnAttributes.h"

#include <csignal>
#include <initializer_list>

namespace velmora {

SpawnAttributes::SpawnAttributes(bool ownProcessGroup)
{
    posix_spawnattr_init(&m_attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&m_attributes, &none);
    posix_spawnattr_setsigdefault(&m_attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownProcessGroup) {
        posix_spawnattr_setpgroup(&m_attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    // The mask, the default set and the group set above take effect only through the flags named
    // here.
    posix_spawnattr_setflags(&m_attributes, flags);
}

SpawnAttributes::~SpawnAttributes()
{
    posix_spawnattr_destroy(&m_attributes);
}

} // namespace velmora
