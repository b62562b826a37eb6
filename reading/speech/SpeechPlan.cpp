/*
 * Turns a text into the ordered list of voice and text pairs the engine receives.
 * planEngineSegments() drives the steps: the leading language element is split off, its id picks a
 * voice, the remaining text is prepared for that voice's Chinese variant, pinyin readings are
 * applied where they suit, and each segment is bound to a speaker. The voice must be chosen before
 * the text is prepared, because its language decides the variant. No state is kept between calls.
 */
#include "reading/speech/SpeechPlan.h"

#include "reading/speech/VoiceCatalog.h"
#include "reading/speech/VoiceTables.h"
#include "reading/readings/MandarinReadings.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <QRegularExpression>

namespace velmora {

namespace {

// The low ten bits of a Windows language id are the primary language, the bits above them the
// region: 0x804 and 0xC04 both give 0x004, 0x409 gives 0x009.
constexpr int kPrimaryLanguageMask = 0x3FF;

VoiceInfo englishVoice(const QList<VoiceInfo> &voices)
{
    for (const VoiceInfo &v : voices) {
        if (v.language == QLatin1String(kEnglishLanguage))
            return v;
    }
    // The engine resolves a language name as well as a voice file.
    VoiceInfo fallback;
    fallback.language = QLatin1String(kEnglishLanguage);
    fallback.identifier = QLatin1String(kEnglishLanguage);
    fallback.languageId = 0x409;
    return fallback;
}

} // namespace

LanguagePrefix splitLanguagePrefix(const QString &text)
{
    static const QRegularExpression opening(
        QStringLiteral(R"re(^\s*<\s*LANG\s+LANGID\s*=\s*(?:"([^"]*)"|'([^']*)')\s*/?\s*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression closing(QStringLiteral(R"re(<\s*/\s*LANG\s*>\s*$)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    LanguagePrefix result;
    const QRegularExpressionMatch m = opening.match(text);
    if (!m.hasMatch()) {
        result.rest = text;
        return result;
    }
    result.present = true;
    // Only one of the two quote alternatives takes part in a match; the other group is null.
    QString id = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
    id = id.trimmed();
    // "804;409" lists alternatives; the first one counts.
    const qsizetype separator = id.indexOf(QLatin1Char(';'));
    if (separator >= 0)
        id.truncate(separator);
    bool ok = false;
    const int value = id.trimmed().toInt(&ok, 16);
    // An empty, unreadable or non-positive id becomes 0, which leaves the voice unchanged, yet the
    // element is still removed. "804;409" is cut to "804" and gives 0x804.
    result.languageId = ok && value > 0 ? value : 0;
    result.rest = text.mid(m.capturedEnd());
    // Reached only after an opening element, so a lone closing tag stays in the text.
    const QRegularExpressionMatch end = closing.match(result.rest);
    if (end.hasMatch())
        result.rest.truncate(end.capturedStart());
    return result;
}

int voiceForLanguageId(const QList<VoiceInfo> &voices, int current, int languageId)
{
    // From here current is either a valid index or -1, and -1 only when the list is empty.
    if (current < 0 || current >= voices.size())
        current = voices.isEmpty() ? -1 : 0;
    if (languageId <= 0 || current < 0)
        return current;
    const int primary = languageId & kPrimaryLanguageMask;
    const VoiceInfo &now = voices[current];
    if (now.languageId == languageId)
        return current;
    for (int i = 0; i < voices.size(); ++i) {
        if (voices[i].languageId == languageId)
            return i;
    }
    // The current voice wins over others of its primary language, but only after the exact search:
    // with 0xC04 current and 0x804 wanted, a 0x804 voice is taken if listed, otherwise the current
    // one stays. The test for 0 keeps voices without an id from matching an id such as 0x400,
    // whose primary part is also 0.
    if (now.languageId != 0 && (now.languageId & kPrimaryLanguageMask) == primary)
        return current;
    for (int i = 0; i < voices.size(); ++i) {
        if (voices[i].languageId != 0 && (voices[i].languageId & kPrimaryLanguageMask) == primary)
            return i;
    }
    return current;
}

QList<EngineSegment> toEngineSegments(const QList<SpeechSegment> &segments, const VoiceInfo &voice,
                                      const VoiceInfo &english)
{
    QList<EngineSegment> result;
    result.reserve(segments.size());
    for (const SpeechSegment &segment : segments) {
        QString text = segment.text;
        // The engine takes a NUL-terminated string; an embedded NUL would silently end the text.
        text.replace(QChar(0), QLatin1Char(' '));
        // Tested after the replacement, so a segment of nothing but NULs is dropped too.
        if (text.trimmed().isEmpty())
            continue;
        const VoiceInfo &speaker = segment.language == SpeechSegment::Language::English ? english : voice;
        result.append(EngineSegment{speaker.language, speaker.identifier, text});
    }
    return result;
}

void applyMandarinReadings(QList<SpeechSegment> &segments, const readings::MandarinReader &reader)
{
    const auto apply = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (segments[i].language == SpeechSegment::Language::Voice)
                segments[i].text = reader.engineText(segments[i].text);
        }
    };
    // A whole document (an export) is shared out among a few threads, in runs of whole segments;
    // a reading chunk is read where it is.
    constexpr qsizetype kPerThread = 32 * 1024;
    qsizetype total = 0;
    for (const SpeechSegment &segment : segments)
        total += segment.text.size();
    // The processors are counted only for such a document: the count is read from a file each time.
    const qsizetype threads = total < 2 * kPerThread || segments.size() < 2
        ? 1
        : std::min<qsizetype>({8, qsizetype(std::max(1u, std::thread::hardware_concurrency())), total / kPerThread,
                               segments.size()});
    // The count includes the calling thread: 100000 UTF-16 units allow 100000 / 32768 = 3, given
    // enough processors and segments.
    if (threads <= 1 || !reader.model()) {
        apply(0, segments.size());
        return;
    }
    segments.detach(); // the threads write to distinct elements of one unshared list
    std::vector<std::jthread> workers;
    // Neighbouring runs share their bounds, so no segment is skipped or read twice: 10 segments on
    // 3 threads give 0-3, 3-6 and 6-10, end excluded. The workers share one reader, so
    // engineText() must stay callable concurrently.
    for (qsizetype k = 1; k < threads; ++k)
        workers.emplace_back(apply, segments.size() * k / threads, segments.size() * (k + 1) / threads);
    // The calling thread takes the first run; the jthread destructors then join the workers before
    // the function returns.
    apply(0, segments.size() / threads);
}

QList<EngineSegment> planEngineSegments(const QString &text, const QList<VoiceInfo> &voices, int current,
                                        const readings::MandarinReader *mandarin)
{
    const LanguagePrefix prefix = splitLanguagePrefix(text);
    const int index = voiceForLanguageId(voices, current, prefix.languageId);
    const VoiceInfo voice = index >= 0 ? voices[index] : VoiceInfo{};
    const ChineseVariant variant = chineseVariantForLanguage(voice.language);
    QList<SpeechSegment> segments = prepareSpeechText(prefix.rest, variant);
    // Only a voice that reads Latin as pinyin can be given pinyin ("cmn" alone reads it as English).
    if (variant == ChineseVariant::Mandarin && voice.language.contains(QLatin1String("pinyin"), Qt::CaseInsensitive)) {
        // Keeps the shared reader alive while the raw pointer to it is in use.
        std::shared_ptr<const readings::MandarinReader> own;
        if (!mandarin) {
            own = readings::MandarinReadings::shared().reader();
            mandarin = own.get();
        }
        applyMandarinReadings(segments, *mandarin);
    }
    return toEngineSegments(segments, voice, englishVoice(voices));
}

} // namespace velmora
