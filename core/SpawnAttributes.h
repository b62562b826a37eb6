#pragma once
// The attributes a helper process is started with (posix_spawn): no signal blocked and the
// termination signals at their defaults, whatever the caller's threads block or ignore (a program
// that waits for its termination signals on a thread of its own blocks them, and a child would
// inherit that); optionally a process group of its own, so that it can be ended with all it starts.

#include <spawn.h>

namespace velmora {

class SpawnAttributes {
public:
    explicit SpawnAttributes(bool ownProcessGroup = false);
    ~SpawnAttributes();
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;

    const posix_spawnattr_t *get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

} // namespace velmora
