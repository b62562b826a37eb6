/*
 * Every use funnels through one guarded load, whose outcome, failure included, stays.
 */
#include "core/LazyLibrary.h"

namespace velmora {

LazyLibrary::LazyLibrary(const char *soname)
    : m_library(QString::fromLatin1(soname))
{
}

void LazyLibrary::load()
{
    std::call_once(m_once, [this] { m_loaded = m_library.load(); });
}

} // namespace velmora
