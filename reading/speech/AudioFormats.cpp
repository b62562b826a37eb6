/*
 * Looks up export formats in one constant table, by position or by stored name. The table has
 * static storage and is never changed, so the spans and pointers handed out stay valid while the
 * program runs, need no freeing and can be read from several threads without a lock. Each entry's
 * index must equal its position: the name search returns the stored index, and audioFormat() uses
 * such a number as a position. For example, "SAFT16kHz16BitMono" gives 14, and entry 14 is 16000
 * Hz, 16 bits, one channel.
 */
#include "reading/speech/AudioFormats.h"

#include <array>

namespace velmora {

namespace {

// Index i has the enumeration value i + 4 of the original format type; the labels keep the uneven
// inner blanks users are used to seeing.
constexpr std::array<AudioFormat, kAudioFormatCount> kFormats{{
    {0, "SAFT8kHz8BitMono", "8kHz 8Bit Mono", 8000, 8, 1},
    {1, "SAFT8kHz8BitStereo", "8kHz 8Bit Stereo", 8000, 8, 2},
    {2, "SAFT8kHz16BitMono", "8kHz 16Bit Mono", 8000, 16, 1},
    {3, "SAFT8kHz16BitStereo", "8kHz 16Bit Stereo", 8000, 16, 2},
    {4, "SAFT11kHz8BitMono", "11kHz 8Bit Mono", 11025, 8, 1},
    {5, "SAFT11kHz8BitStereo", "11kHz 8Bit   Stereo", 11025, 8, 2},
    {6, "SAFT11kHz16BitMono", "11kHz 16Bit Mono", 11025, 16, 1},
    {7, "SAFT11kHz16BitStereo", "11kHz 16Bit Stereo", 11025, 16, 2},
    {8, "SAFT12kHz8BitMono", "12kHz 8Bit   Mono", 12000, 8, 1},
    {9, "SAFT12kHz8BitStereo", "12kHz 8Bit   Stereo", 12000, 8, 2},
    {10, "SAFT12kHz16BitMono", "12kHz 16Bit Mono", 12000, 16, 1},
    {11, "SAFT12kHz16BitStereo", "12kHz 16Bit Stereo", 12000, 16, 2},
    {12, "SAFT16kHz8BitMono", "16kHz 8Bit   Mono", 16000, 8, 1},
    {13, "SAFT16kHz8BitStereo", "16kHz 8Bit   Stereo", 16000, 8, 2},
    {14, "SAFT16kHz16BitMono", "16kHz 16Bit Mono", 16000, 16, 1},
    {15, "SAFT16kHz16BitStereo", "16kHz 16Bit Stereo", 16000, 16, 2},
    {16, "SAFT22kHz8BitMono", "22kHz 8Bit   Mono", 22050, 8, 1},
    {17, "SAFT22kHz8BitStereo", "22kHz 8Bit   Stereo", 22050, 8, 2},
    {18, "SAFT22kHz16BitMono", "22kHz 16Bit Mono", 22050, 16, 1},
    {19, "SAFT22kHz16BitStereo", "22kHz 16Bit Stereo", 22050, 16, 2},
    {20, "SAFT24kHz8BitMono", "24kHz 8Bit   Mono", 24000, 8, 1},
    {21, "SAFT24kHz8BitStereo", "24kHz 8Bit   Stereo", 24000, 8, 2},
    {22, "SAFT24kHz16BitMono", "24kHz 16Bit Mono", 24000, 16, 1},
    {23, "SAFT24kHz16BitStereo", "24kHz 16Bit Stereo", 24000, 16, 2},
    {24, "SAFT32kHz8BitMono", "32kHz 8Bit   Mono", 32000, 8, 1},
    {25, "SAFT32kHz8BitStereo", "32kHz 8Bit   Stereo", 32000, 8, 2},
    {26, "SAFT32kHz16BitMono", "32kHz 16Bit Mono", 32000, 16, 1},
    {27, "SAFT32kHz16BitStereo", "32kHz 16Bit Stereo", 32000, 16, 2},
    {28, "SAFT44kHz8BitMono", "44kHz 8Bit   Mono", 44100, 8, 1},
    {29, "SAFT44kHz8BitStereo", "44kHz 8Bit   Stereo", 44100, 8, 2},
    {30, "SAFT44kHz16BitMono", "44kHz 16Bit Mono", 44100, 16, 1},
    {31, "SAFT44kHz16BitStereo", "44kHz 16Bit Stereo", 44100, 16, 2},
    {32, "SAFT48kHz8BitMono", "48kHz 8Bit   Mono", 48000, 8, 1},
    {33, "SAFT48kHz8BitStereo", "48kHz 8Bit   Stereo", 48000, 8, 2},
    {34, "SAFT48kHz16BitMono", "48kHz 16Bit  Mono", 48000, 16, 1},
    {35, "SAFT48kHz16BitStereo", "48kHz 16Bit  Stereo", 48000, 16, 2},
}};

} // namespace

std::span<const AudioFormat> audioFormats() { return kFormats; }

const AudioFormat *audioFormat(int index)
{
    // Valid indexes run from 0 to 35. The test precedes the conversion to size_t, where -1 would
    // become a huge position. EspeakVoice::openFileStream() relies on the nullptr to refuse a bad
    // index.
    if (index < 0 || index >= kAudioFormatCount)
        return nullptr;
    return &kFormats[size_t(index)];
}

// Compares the whole stored name, case included, and not the label: "8kHz 8Bit Mono" finds
// nothing.
int audioFormatIndex(const QString &name)
{
    for (const AudioFormat &f : kFormats) {
        if (name == QLatin1String(f.name))
            return f.index;
    }
    // audioFormat() answers -1 with nullptr, so a caller may pass this result straight on and test
    // only the pointer.
    return -1;
}

} // namespace velmora
