#pragma once
// The sound layer over the PulseAudio client library (PipeWire serves the same interface).
//
// One connection serves play-back, recording and speech. Without init() (or after free()) every
// call fails softly: 0, false or -1, never a crash. After init() the layer follows the server: when
// it has gone every call fails softly, and a new stream, recording or input query connects anew,
// so that sound comes back when the server does, also one that was not running at start.
// Handles are never reused and are at least 0x80000001, so no caller mistakes one for "none".

#include "audio/AudioLibrary.h"

#include <atomic>
#include <map>

namespace velmora {

class PulseChannel;
class PulseConnection;
class PulseInputs;

class PulseAudioLibrary final : public AudioLibrary {
public:
    // server: a PulseAudio server address ("unix:/path/native"); empty for PULSE_SERVER or the
    // session's server.
    explicit PulseAudioLibrary(QByteArray server = {});
    // Starts connecting to the server in the background; init() then waits for that attempt.
    void connectAhead();
    ~PulseAudioLibrary() override;

    // device -1 only: the server's default output. The frequency is the callers' wish only: each
    // stream plays at its own rate and the server converts. False when no server answers now; the
    // layer keeps trying when streams are made, until free().
    bool init(int device, quint32 frequency) override;
    // device -1 only. Lists the inputs and selects the monitor of the default output. False when
    // no server answers now; the inputs are listed once one does, until recordFree().
    bool recordInit(int device) override;
    void recordFree() override;
    void free() override;

    AudioHandle streamCreateFile(const QString &path) override;
    AudioHandle streamCreateMemory(const QByteArray &buffer) override;
    bool channelPlay(AudioHandle handle, bool restart) override;
    bool channelStop(AudioHandle handle) override;
    bool streamFree(AudioHandle handle) override;
    // Linear amplitude, as the callers' volume arithmetic expects.
    bool channelSetVolume(AudioHandle handle, float volume) override;
    qint64 channelGetLength(AudioHandle handle) override;
    qint64 channelGetPosition(AudioHandle handle) override;
    double channelBytes2Seconds(AudioHandle handle, qint64 bytes) override;
    bool channelIsPlaying(AudioHandle handle) override;

    std::optional<QString> recordGetInputName(int input) override;
    // Levels are the mixer's percentage / 100 (the source volume), not a linear amplitude.
    qint64 recordGetInput(int input, float *volume) override;
    bool recordSetInput(int input, quint32 flags, float volume) override;
    // The callback runs on the sound layer's main loop thread and must not call into the layer.
    AudioHandle recordStart(quint32 frequency, int channels, RecordCallback callback) override;

    // May be called from any thread.
    std::unique_ptr<PcmStream> openPcmStream(quint32 sampleRate, int channels) override;

    // The server's name of input i (a source name), for diagnostics and tests.
    std::optional<QString> recordGetInputSource(int input) const;

private:
    // The inputs on a ready connection when there is one; nullptr before recordInit().
    PulseInputs *inputs();
    PulseChannel *channel(AudioHandle handle) const;
    AudioHandle add(std::unique_ptr<PulseChannel> channel, AudioHandle handle = 0);

    // openPcmStream may come from a speech thread.
    const std::shared_ptr<PulseConnection> m_connection;
    std::atomic<bool> m_output = false;
    bool m_record = false;
    std::unique_ptr<PulseInputs> m_inputs;
    // Listed by connectAhead()'s thread; read only after the connection has waited for it.
    std::unique_ptr<PulseInputs> m_aheadInputs;
    std::map<AudioHandle, std::unique_ptr<PulseChannel>> m_channels;
    AudioHandle m_nextHandle = 0x80000001u;
};

} // namespace velmora
