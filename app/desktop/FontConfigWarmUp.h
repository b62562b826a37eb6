#pragma once
// Reading the system's font configuration is the largest single piece of building the main
// window. The program starts it on a thread of its own as its first act, so that it runs while
// the application object, the database and the sound layer are made; the window waits for it
// (a second reader of the configuration would only do the same work again).

#include <thread>

namespace velmora {

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    // Waits for the reading, so that it never outlives the program's objects.
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Until the configuration has been read; at once when no warm-up runs (tests).
    static void wait();

private:
    std::thread m_thread;
};

} // namespace velmora
