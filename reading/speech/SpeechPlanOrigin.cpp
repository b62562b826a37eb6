#include "reading/speech/SpeechPlanOrigin.h"

#include "reading/readings/MandarinReadings.h"
#include "reading/speech/VoiceCatalog.h"
#include "reading/speech/VoiceTables.h"

namespace velmora {

namespace {

// The Mandarin readings' text and its origin from where each syllable stands: each pinyin syllable
// comes from its character, a blank put between two syllables from nothing. The text is the one
// the readings make (withSyllables); should the two ever differ, the texts are aligned instead.
QString withTracedSyllables(const QString &text, const readings::MandarinReader &reader, TextOrigin &origin)
{
    const QList<readings::SpokenSyllable> spoken = reader.spokenSyllables(text);
    const QString result = readings::MandarinReader::withSyllables(text, spoken);
    QString rebuilt;
    std::vector<qsizetype> from; // per character of rebuilt: its character in text, -1 for none
    qsizetype pos = 0;
    qsizetype previous = -2;
    for (const readings::SpokenSyllable &s : spoken) {
        for (; pos < s.position && pos < text.size(); ++pos) {
            rebuilt += text[pos];
            from.push_back(pos);
        }
        if (s.position == previous + 1) {
            rebuilt += u' ';
            from.push_back(-1);
        }
        for (char c : s.pinyin) {
            rebuilt += QLatin1Char(c);
            from.push_back(s.position);
        }
        previous = s.position;
        pos = s.position + 1;
    }
    for (; pos < text.size(); ++pos) {
        rebuilt += text[pos];
        from.push_back(pos);
    }
    if (rebuilt != result) {
        origin = TextOrigin::aligned(text, result).through(origin);
        return result;
    }
    origin = TextOrigin::fromPositions(from, text.size()).through(origin);
    return result;
}

} // namespace

QList<TracedSegment> planTracedSegments(const QString &text, const QList<VoiceInfo> &voices, int current,
                                        const readings::MandarinReader *mandarin)
{
    const LanguagePrefix prefix = splitLanguagePrefix(text);
    const TextOrigin unprefixed = TextOrigin::aligned(text, prefix.rest);
    const int index = voiceForLanguageId(voices, current, prefix.languageId);
    const VoiceInfo voice = index >= 0 ? voices[index] : VoiceInfo{};
    const ChineseVariant variant = chineseVariantForLanguage(voice.language);
    const QList<SpeechSegment> segments = prepareSpeechText(prefix.rest, variant);
    QString joined;
    for (const SpeechSegment &s : segments)
        joined += s.text;
    const TextOrigin normalised =
        variant == ChineseVariant::None
        ? TextOrigin::identity(joined.size())
        : TextOrigin::alignedWithContext(prefix.rest, joined,
                                         [variant](const QString &piece) { return normalizeChinese(piece, variant); });
    const TextOrigin toText = normalised.through(unprefixed);

    std::shared_ptr<const readings::MandarinReader> own;
    if (variant == ChineseVariant::Mandarin && voice.language.contains(QLatin1String("pinyin"), Qt::CaseInsensitive)
        && !mandarin) {
        own = readings::MandarinReadings::shared().reader();
        mandarin = own.get();
    }
    const bool pinyin = variant == ChineseVariant::Mandarin && mandarin
        && voice.language.contains(QLatin1String("pinyin"), Qt::CaseInsensitive);

    VoiceInfo english;
    // The same English voice as the plan's (first of the list with that language, else by name).
    {
        bool found = false;
        for (const VoiceInfo &v : voices) {
            if (v.language == QLatin1String(kEnglishLanguage)) {
                english = v;
                found = true;
                break;
            }
        }
        if (!found) {
            english.language = QLatin1String(kEnglishLanguage);
            english.identifier = QLatin1String(kEnglishLanguage);
            english.languageId = 0x409;
        }
    }

    QList<TracedSegment> result;
    qsizetype offset = 0;
    for (const SpeechSegment &s : segments) {
        TextOrigin origin = toText.mid(offset, s.text.size());
        offset += s.text.size();
        QList<SpeechSegment> one{s};
        if (pinyin && s.language == SpeechSegment::Language::Voice) {
            one[0].text = withTracedSyllables(one[0].text, *mandarin, origin);
        }
        // NUL becomes a blank and blank pieces go: the length stays, so the origin does.
        const QList<EngineSegment> engine = toEngineSegments(one, voice, english);
        for (const EngineSegment &e : engine)
            result.append(TracedSegment{e, origin});
    }
    return result;
}

qsizetype indexOfEnginePosition(QStringView text, int position)
{
    qsizetype i = 0;
    for (int n = 1; n < position && i < text.size(); ++n)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
}

} // namespace velmora
