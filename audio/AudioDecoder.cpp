#include "audio/AudioDecoder.h"

#include "audio/Mpg123Decoder.h"
#include "audio/SndfileDecoder.h"

namespace velmora {

std::unique_ptr<AudioDecoder> openAudioFile(const QString &path)
{
    // Chosen by name, not by sniffing: MP3 has no reliable signature, and libmpg123 would find frame
    // syncs in arbitrary data and play it as noise.
    if (path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return Mpg123Decoder::openFile(path);
    return SndfileDecoder::openFile(path);
}

std::unique_ptr<AudioDecoder> openAudioMemory(const QByteArray &image)
{
    if (image.isEmpty())
        return nullptr;
    return SndfileDecoder::openMemory(image);
}

} // namespace velmora
