#pragma once
// The 36 uncompressed PCM formats a spoken text can be exported in, chosen by index. The export,
// the settings dialog and the speech layer's file stream all use this one table.

#include <QString>

#include <span>

namespace velmora {

struct AudioFormat {
    int index;
    const char *name;  // the format's stored name, e.g. "SAFT32kHz8BitMono"
    const char *label; // the settings dialog's label, with its blanks as shown to users
    int sampleRate;    // Hz
    int bitsPerSample; // 8 (unsigned) or 16 (signed)
    int channels;      // 1 or 2

    int bytesPerFrame() const { return bitsPerSample / 8 * channels; }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
};

constexpr int kAudioFormatCount = 36;
constexpr int kDefaultAudioFormatIndex = 24;

// Every format, in index order.
std::span<const AudioFormat> audioFormats();
// The format of an index; nullptr when the index is out of range.
const AudioFormat *audioFormat(int index);
// The index of a format name ("SAFT32kHz8BitMono"), -1 when there is none.
int audioFormatIndex(const QString &name);

} // namespace velmora
