#pragma once
// The sound-file libraries as the decoders use them, each loaded with its own codecs when a sound
// file is first decoded (the chime, a music file) rather than at the program's start. A library
// that cannot be loaded leaves its functions null: the decoder then opens nothing.

#include "core/LazyLibrary.h"

#include <mpg123.h>
#include <sndfile.h>

namespace velmora {

#define VELMORA_CODEC_FUNCTION(name) decltype(&::name) name = library.resolve<decltype(&::name)>(#name)

struct SndfileApi {
    static SndfileApi &instance();
    bool complete() const { return sf_open && sf_open_virtual && sf_close && sf_readf_short && sf_error && sf_seek; }

    LazyLibrary library{VELMORA_SNDFILE_SONAME};
    VELMORA_CODEC_FUNCTION(sf_open);
    VELMORA_CODEC_FUNCTION(sf_open_virtual);
    VELMORA_CODEC_FUNCTION(sf_close);
    VELMORA_CODEC_FUNCTION(sf_readf_short);
    VELMORA_CODEC_FUNCTION(sf_error);
    VELMORA_CODEC_FUNCTION(sf_seek);
};

struct Mpg123Api {
    static Mpg123Api &instance();
    bool complete() const
    {
        return mpg123_init && mpg123_new && mpg123_param && mpg123_format_none && mpg123_rates && mpg123_format
            && mpg123_open && mpg123_getformat && mpg123_scan && mpg123_length && mpg123_close && mpg123_delete
            && mpg123_read && mpg123_seek;
    }

    LazyLibrary library{VELMORA_MPG123_SONAME};
    VELMORA_CODEC_FUNCTION(mpg123_init);
    VELMORA_CODEC_FUNCTION(mpg123_new);
    VELMORA_CODEC_FUNCTION(mpg123_param);
    VELMORA_CODEC_FUNCTION(mpg123_format_none);
    VELMORA_CODEC_FUNCTION(mpg123_rates);
    VELMORA_CODEC_FUNCTION(mpg123_format);
    VELMORA_CODEC_FUNCTION(mpg123_open);
    VELMORA_CODEC_FUNCTION(mpg123_getformat);
    VELMORA_CODEC_FUNCTION(mpg123_scan);
    VELMORA_CODEC_FUNCTION(mpg123_length);
    VELMORA_CODEC_FUNCTION(mpg123_close);
    VELMORA_CODEC_FUNCTION(mpg123_delete);
    VELMORA_CODEC_FUNCTION(mpg123_read);
    VELMORA_CODEC_FUNCTION(mpg123_seek);
};

#undef VELMORA_CODEC_FUNCTION

} // namespace velmora
