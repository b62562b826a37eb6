/*
 * Keeps the current markup values behind a shared pointer to const. Every setter goes through
 * update(), which replaces the whole value, while values() hands out the pointer for a reader to
 * keep as long as it needs.
 */
#include "reading/engine/SpeechMarkup.h"

#include "reading/voices/VoiceList.h"

#include "core/IniFile.h"
#include "core/Settings.h"

namespace velmora {

// Starts with default values, so update() always has something to copy.
SpeechMarkup::SpeechMarkup()
    : m_values(std::make_shared<const MarkupValues>())
{
}

std::shared_ptr<const MarkupValues> SpeechMarkup::values() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

// The change runs under the lock and must not call values() or another setter.
template<typename Change>
void SpeechMarkup::update(Change change)
{
    // Copy, change, publish: a reader holding the old snapshot keeps a whole, unchanging value.
    std::lock_guard lock(m_mutex);
    auto next = std::make_shared<MarkupValues>(*m_values);
    change(*next);
    m_values = std::move(next);
}

void SpeechMarkup::getdelaystring(const QList<DelayRecord> &records)
{
    // Built before the lock is taken, so readers do not wait for it.
    PauseTable table = PauseTable::fromRecords(records);
    update([&](MarkupValues &v) { v.pauses = std::move(table); });
}

void SpeechMarkup::setDelaySymbolMs(int ms)
{
    update([&](MarkupValues &v) { v.delaySymbolMs = ms; });
}

void SpeechMarkup::setDateFormat(int formatNumber)
{
    update([&](MarkupValues &v) { v.dateFormat = formatNumber; });
}

void SpeechMarkup::setRoleVoice(int role, const QString &description)
{
    // Roles 1 to 6 are stored at 0 to 5.
    if (role < 1 || role > 6)
        return;
    update([&](MarkupValues &v) { v.roleVoices[role - 1] = description; });
}

QStringList SpeechMarkup::getreader(const IniFile &settings)
{
    QStringList bindings;
    for (int n = 1; n <= 6; ++n)
        bindings.append(Settings(settings).reader(n));
    return applyRoleBindings(bindings);
}

QStringList SpeechMarkup::applyRoleBindings(const QStringList &bindings)
{
    QStringList captions;
    update([&](MarkupValues &v) {
        for (int n = 1; n <= 6; ++n) {
            // A short list yields empty bindings: with two entries, roles 3 to 6 keep their voices
            // but still get captions.
            const QString binding = bindings.value(n - 1);
            captions.append(roleMenuCaption(n, binding));
            if (!binding.isEmpty())
                v.roleVoices[n - 1] = roleVoiceOf(binding);
        }
    });
    return captions;
}

} // namespace velmora
