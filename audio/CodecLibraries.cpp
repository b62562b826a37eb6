/*
 * Builds each codec library's function table once, on its first use.
 */
#include "audio/CodecLibraries.h"

namespace velmora {

SndfileApi &SndfileApi::instance()
{
    static SndfileApi api;
    return api;
}

Mpg123Api &Mpg123Api::instance()
{
    static Mpg123Api api;
    return api;
}

} // namespace velmora
