#pragma once
// The recording inputs: the server's sources in the order it lists them, taken once when recording
// starts up so that an input's number stays the same for the run. One input is the selected one
// (the one recordStart records); at first that is the monitor of the default output, "what the
// computer plays".

#include "audio/PulseContext.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

class PulseInputs {
public:
    struct Source {
        QByteArray name;     // the server's name, e.g. "alsa_output.pci.analog-stereo.monitor"
        QString description; // what a person reads, e.g. "Monitor of Built-in Audio"
        bool monitor = false;
    };

    // Lists the sources; nullopt when the server does not answer.
    static std::optional<PulseInputs> load(std::shared_ptr<PulseContext> context);

    int count() const { return int(m_sources.size()); }
    const Source *source(int input) const;
    int selected() const { return m_selected; }
    void select(int input) { m_selected = input; }
    // What to record when no input is selected: the monitor of the output in use now.
    QByteArray recordedSource() const;

    // The source's level 0..1 (100 % of the mixer is 1); nullopt when it is gone.
    std::optional<float> volume(int input) const;
    bool setVolume(int input, float volume);

    // After the server came back: the same inputs, asked for by name on the new connection.
    void setContext(std::shared_ptr<PulseContext> context) { m_context = std::move(context); }
    const std::shared_ptr<PulseContext> &context() const { return m_context; }

private:
    explicit PulseInputs(std::shared_ptr<PulseContext> context)
        : m_context(std::move(context))
    {
    }
    static QByteArray defaultMonitor(PulseContext &context); // lock held

    std::shared_ptr<PulseContext> m_context;
    QList<Source> m_sources;
    int m_selected = -1;
};

} // namespace velmora
