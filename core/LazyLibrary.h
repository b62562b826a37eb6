#pragma once
// A shared library loaded on its first use rather than at the program's start: the conversion to
// traditional characters, the text-encoding detector and the sound-file library are needed by few
// commands, and with their dependencies they cost the start-up a good part of its time. The first
// call loads the library (thread-safe); a library or a symbol that is missing makes resolve()
// return nullptr, and the caller does without, as with any other failure of that library.

#include <QLibrary>

#include <mutex>

namespace velmora {

class LazyLibrary {
public:
    // soname: the file name the linker would have recorded, e.g. "libopencc.so.1.1".
    explicit LazyLibrary(const char *soname);

    bool isLoaded() const { return m_loaded; }

    // The function of that name, with the type of the header's declaration.
    template <class F>
    F resolve(const char *symbol)
    {
        load();
        return m_loaded ? reinterpret_cast<F>(m_library.resolve(symbol)) : nullptr;
    }

private:
    void load();

    QLibrary m_library;
    std::once_flag m_once;
    bool m_loaded = false;
};

} // namespace velmora
