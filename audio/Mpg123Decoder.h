#pragma once
// MP3 decoding through libmpg123, with the output format fixed to signed 16-bit at the file's rate.

#include "audio/AudioDecoder.h"

struct mpg123_handle_struct;

namespace velmora {

class Mpg123Decoder final : public AudioDecoder {
public:
    static std::unique_ptr<Mpg123Decoder> openFile(const QString &path);
    ~Mpg123Decoder() override;

    quint32 sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    qint64 frames() const override { return m_frames; }
    qint64 read(qint16 *out, qint64 maxFrames) override;
    bool seek(qint64 frame) override;

private:
    Mpg123Decoder() = default;

    mpg123_handle_struct *m_handle = nullptr;
    quint32 m_rate = 0;
    int m_channels = 0;
    qint64 m_frames = 0;
};

} // namespace velmora
