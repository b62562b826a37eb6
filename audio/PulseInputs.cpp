/*
 * Lists the server's recording sources once and answers later questions about them by number.
 * load() fills the list and selects the default output's monitor if it is there; volume() and
 * setVolume() turn a number into a name and ask the server afresh, so a source that has gone shows
 * up as a failure. The queries go through waitOperation() under the context's lock, with callbacks
 * writing into the caller's variables.
 */
#include "audio/PulseInputs.h"

#include <algorithm>

namespace velmora {

namespace {
// For one query, not one call: setVolume() makes two, so it can block for about 3 seconds.
constexpr int kQueryTimeoutMs = 1500;

struct SourceState {
    bool found = false;
    pa_cvolume volume{};
};

void onSourceState(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    // A nonzero eol carries no source: it marks the end of the answer or an error, such as an
    // unknown name. After an error found stays false although the operation completed.
    if (eol == 0 && info) {
        auto *s = static_cast<SourceState *>(userdata);
        s->found = true;
        s->volume = info->volume;
    }
}

// Each query is made and waited for with the lock held; the callbacks write into the waiting
// caller's variables, which the timeout's cancel keeps from outliving them.
std::optional<SourceState> querySource(PulseContext &c, const QByteArray &name)
{
    SourceState state;
    if (!c.waitOperation(pa_context_get_source_info_by_name(c.context(), name.constData(), &onSourceState, &state),
                         kQueryTimeoutMs)
        || !state.found)
        return std::nullopt;
    return state;
}
} // namespace

std::optional<PulseInputs> PulseInputs::load(std::shared_ptr<PulseContext> context)
{
    if (!context)
        return std::nullopt;
    PulseInputs inputs(context);
    PulseContext::Lock lock(*context);
    if (!context->isReady())
        return std::nullopt;
    const auto onSource = [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
        if (eol == 0 && info) {
            Source s;
            s.name = info->name;
            s.description = QString::fromUtf8(info->description && *info->description ? info->description : info->name);
            s.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
            static_cast<QList<Source> *>(userdata)->append(s);
        }
    };
    if (!context->waitOperation(pa_context_get_source_info_list(context->context(), onSource, &inputs.m_sources),
                                kQueryTimeoutMs))
        return std::nullopt;
    const QByteArray preferred = defaultMonitor(*context);
    // Without a match the selection stays -1, and recordedSource() then asks the server for the
    // default on each call.
    for (int i = 0; i < inputs.count(); ++i) {
        if (inputs.m_sources[i].name == preferred)
            inputs.m_selected = i;
    }
    return inputs;
}

// Asks for the default sink's name, then for that sink's monitor. The default source stands in
// when there is no default sink or its monitor cannot be found. The result is empty when the first
// query fails or neither is known.
QByteArray PulseInputs::defaultMonitor(PulseContext &c)
{
    struct Names {
        QByteArray sink, source, monitor;
    } names;
    const auto onServer = [](pa_context *, const pa_server_info *info, void *userdata) {
        auto *n = static_cast<Names *>(userdata);
        if (info && info->default_sink_name)
            n->sink = info->default_sink_name;
        if (info && info->default_source_name)
            n->source = info->default_source_name;
    };
    if (!c.waitOperation(pa_context_get_server_info(c.context(), onServer, &names), kQueryTimeoutMs))
        return {};
    if (!names.sink.isEmpty()) {
        const auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
            if (eol == 0 && info && info->monitor_source_name)
                static_cast<Names *>(userdata)->monitor = info->monitor_source_name;
        };
        c.waitOperation(pa_context_get_sink_info_by_name(c.context(), names.sink.constData(), onSink, &names),
                        kQueryTimeoutMs);
    }
    return names.monitor.isEmpty() ? names.source : names.monitor;
}

// select() takes numbers unchecked, so the range is tested here; -1, nothing selected, gives
// nullptr too.
const PulseInputs::Source *PulseInputs::source(int input) const
{
    return input >= 0 && input < count() ? &m_sources[input] : nullptr;
}

QByteArray PulseInputs::recordedSource() const
{
    if (const Source *s = source(m_selected))
        return s->name;
    PulseContext::Lock lock(*m_context);
    return m_context->isReady() ? defaultMonitor(*m_context) : QByteArray();
}

std::optional<float> PulseInputs::volume(int input) const
{
    const Source *s = source(input);
    if (!s)
        return std::nullopt;
    PulseContext::Lock lock(*m_context);
    const auto state = querySource(*m_context, s->name);
    if (!state)
        return std::nullopt;
    // The loudest channel counts: levels of 49152 and 32768 against the norm of 65536 give 0.75. A
    // source boosted above 100 % reads as 1.
    return std::min(1.0f, float(double(pa_cvolume_max(&state->volume)) / PA_VOLUME_NORM));
}

bool PulseInputs::setVolume(int input, float volume)
{
    const Source *s = source(input);
    if (!s)
        return false;
    PulseContext::Lock lock(*m_context);
    // The new volume must name as many channels as the source has.
    const auto state = querySource(*m_context, s->name);
    if (!state)
        return false;
    pa_cvolume cv;
    // All channels get the same level, so differences between them are lost. A volume of 0.5
    // becomes 32768; the added 0.5 rounds to the nearest step.
    pa_cvolume_set(&cv, state->volume.channels, pa_volume_t(std::clamp(volume, 0.0f, 1.0f) * PA_VOLUME_NORM + 0.5f));
    bool ok = false;
    const auto onDone = [](pa_context *, int success, void *userdata) { *static_cast<bool *>(userdata) = success != 0; };
    // Completion only means that the server answered; ok tells whether it accepted the volume.
    return m_context->waitOperation(
               pa_context_set_source_volume_by_name(m_context->context(), s->name.constData(), &cv, onDone, &ok),
               kQueryTimeoutMs)
        && ok;
}

} // namespace velmora
