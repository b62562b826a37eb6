/*
 * Carries a line's markup from the text to the voice as a list of steps. exportScript() runs each
 * chunk through the reading's own preparation, with actions that record rate and role changes as
 * steps; the steps are packed into one string per line, unpacked again by the speaker, and played
 * as speech, silence or voice changes. scriptLineWords() then turns the places the voice reported
 * into places in the line's readable text. Encoder, speaker and word mapping share the step mark
 * and the rule that a voice step ends the language element's use, so they must change together.
 */
#include "reading/export/ExportScript.h"

#include "core/GbkText.h"
#include "reading/engine/ChunkCut.h"
#include "reading/export/ExportPlan.h"
#include "reading/voices/VoiceList.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// Opens an encoded line and parts its steps; no text of the user's holds it (it is taken out).
constexpr char16_t kStepMark = u'\x01';

// The markup's effects, written down instead of done to the voice.
class ScriptActions final : public MarkupActions {
public:
    // The rate and voice are exportScript()'s own running variables, held by reference: an object
    // lives for one chunk, yet what it sets stays in force for the chunks and lines that follow.
    ScriptActions(const ExportMarkup &markup, ScriptLine &steps, int &rate, int &voice)
        : m_markup(markup), m_steps(steps), m_rate(rate), m_voice(voice)
    {
    }
    bool setRate(int rate) override
    {
        m_rate = rate;
        m_steps.append({ScriptStep::Rate, {}, rate});
        return true;
    }
    bool switchVoice(const QString &description, QString &voiceName) override
    {
        const int index = m_markup.indexOf ? m_markup.indexOf(description) : -1;
        if (index < 0)
            return true;
        m_voice = index;
        voiceName = description;
        m_steps.append({ScriptStep::Voice, {}, index});
        return true;
    }

private:
    const ExportMarkup &m_markup;
    ScriptLine &m_steps;
    int &m_rate;
    int &m_voice;
};

} // namespace

ExportScript exportScript(const QStringList &lines, const ExportMarkup &markup)
{
    ExportScript script;
    int rate = markup.rate, voice = markup.voiceIndex;
    QString voiceName = markup.voiceName;
    // The traditional characters come with the export's own preparation for the Cantonese voice.
    TextTools tools = markup.tools;
    tools.toTraditional = {};
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        line.remove(kStepMark);
        ScriptLine steps;
        // Once both are back at their starting values, lines need no lead again. With a start of
        // rate 0 and voice 0, a line that sets rate 3 makes the next begin with rate 3, voice 0.
        if (rate != markup.rate || voice != markup.voiceIndex)
            steps << ScriptStep{ScriptStep::Rate, {}, rate} << ScriptStep{ScriptStep::Voice, {}, voice};
        qsizetype at = 0;
        while (at < line.size()) {
            const QStringView window = readWindowOf(line, at);
            if (window.isEmpty())
                break;
            const Chunk chunk = cutChunk(window, markup.values.pauses);
            at += chunk.text.size();
            ScriptActions actions(markup, steps, rate, voice);
            QString unusable;
            std::optional<QString> prepared =
                prepareChunk(chunk.text, voiceName, markup.values, tools, markup.now, actions, &unusable);
            if (!prepared && !unusable.isEmpty())
                script.notes << unusableTagMessage(int(n), unusable).replace(QStringLiteral("朗读到此停止"),
                                                                             QStringLiteral("按原文读出"));
            QString text = prepared ? *prepared : chunk.text;
            // One silence goes ahead of the chunk's text, however many delay symbols it holds.
            if (text.contains(Markup::kDelaySymbol)) {
                steps.append({ScriptStep::Silence, {}, markup.values.delaySymbolMs});
                text.remove(Markup::kDelaySymbol);
            }
            // voiceName follows the role tags, so one line can hold both prepared and unprepared
            // text, chunk by chunk.
            if (isCantoneseVoice(voiceName) && markup.tools.toTraditional)
                text = prepareForCantonese(text, markup.tools.toTraditional);
            if (!GbkText::isBlank(text)) {
                if (!steps.isEmpty() && steps.last().kind == ScriptStep::Text)
                    steps.last().text += text;
                else
                    steps.append({ScriptStep::Text, text, 0});
            }
            if (chunk.pauseAfterChunk > 0)
                steps.append({ScriptStep::Silence, {}, chunk.pauseAfterChunk});
        }
        // A line that comes to nothing is kept as an empty one, so that line n here is still line
        // n of the input.
        script.lines.append(steps);
    }
    return script;
}

QString encodeScriptLine(const ScriptLine &line)
{
    // With | standing for the mark, a silence of 500 ms before “好” gives |S500|T好, while “好” alone
    // is written bare.
    if (line.size() == 1 && line.front().kind == ScriptStep::Text)
        return QString(line.front().text).remove(kStepMark);
    QString encoded;
    for (const ScriptStep &step : line) {
        encoded += kStepMark;
        switch (step.kind) {
        case ScriptStep::Text: encoded += u'T' + QString(step.text).remove(kStepMark); break;
        case ScriptStep::Silence: encoded += u'S' + QString::number(step.value); break;
        case ScriptStep::Rate: encoded += u'R' + QString::number(step.value); break;
        case ScriptStep::Voice: encoded += u'V' + QString::number(step.value); break;
        }
    }
    // A line of nothing at all still is one.
    return encoded.isEmpty() ? QString(kStepMark) : encoded;
}

ScriptLine decodeScriptLine(const QString &encoded)
{
    if (!encoded.startsWith(kStepMark))
        return encoded.isEmpty() ? ScriptLine() : ScriptLine{{ScriptStep::Text, encoded, 0}};
    ScriptLine line;
    // Skipping empty parts guarantees that each field has a first character to read its kind from.
    for (const QString &field : encoded.mid(1).split(kStepMark, Qt::SkipEmptyParts)) {
        const QChar kind = field.front();
        if (kind == u'T') {
            line.append({ScriptStep::Text, field.mid(1), 0});
            continue;
        }
        const std::optional<int> value = parseDecimalInt(QStringView(field).mid(1));
        if (!value)
            continue; // a step this program does not know is not spoken as text either
        if (kind == u'S' && *value >= 0)
            line.append({ScriptStep::Silence, {}, *value});
        else if (kind == u'R')
            line.append({ScriptStep::Rate, {}, *value});
        else if (kind == u'V' && *value >= 0)
            line.append({ScriptStep::Voice, {}, *value});
    }
    return line;
}

QStringList encodedScript(const ExportScript &script)
{
    QStringList lines;
    lines.reserve(script.lines.size());
    for (const ScriptLine &line : script.lines)
        lines.append(encodeScriptLine(line));
    return lines;
}

QString scriptLineText(const QString &encoded)
{
    QString text;
    for (const ScriptStep &step : decodeScriptLine(encoded)) {
        if (step.kind == ScriptStep::Text)
            text += step.text;
    }
    return text;
}

bool speakScriptLine(SpeechVoice &voice, const QString &prefix, const QString &encoded, int flags)
{
    if (!encoded.startsWith(kStepMark))
        return voice.speak(prefix + encoded, flags);
    const ScriptLine steps = decodeScriptLine(encoded);
    // The last sound must be known ahead, since it alone takes the caller's choice of waiting. For
    // a text, a silence and a text, called without SpeakAsync, the first two are queued with the
    // flag and the last is spoken without it.
    qsizetype lastSound = -1;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == ScriptStep::Text || steps[i].kind == ScriptStep::Silence)
            lastSound = i;
    }
    // The language element chooses among the voices by language; a role's voice is chosen itself.
    QString lead = prefix;
    int stepFlags = flags | SpeakAsync;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const ScriptStep &step = steps[i];
        if (i == lastSound)
            stepFlags = (stepFlags & ~SpeakAsync) | (flags & SpeakAsync);
        switch (step.kind) {
        case ScriptStep::Rate:
            // A rate already in force costs no wait, which matters because lines after a change
            // repeat it at their start.
            if (voice.rate() != step.value) {
                voice.waitUntilDone();
                if (!voice.setRate(step.value))
                    return false;
            }
            break;
        case ScriptStep::Voice:
            if (voice.voiceIndex() != step.value && !voice.setVoice(step.value))
                return false;
            // Cleared even if the voice was selected already; scriptLineWords() counts on this to
            // place the words after a voice step.
            lead.clear();
            break;
        case ScriptStep::Text:
            if (!voice.speak(lead + step.text, stepFlags))
                return false;
            // Each line marks one start, because scriptLineWords() pairs starts with lines by
            // index.
            stepFlags &= ~SpeakMarkStart;
            break;
        case ScriptStep::Silence:
            if (!voice.speakSilence(step.value, stepFlags))
                return false;
            stepFlags &= ~SpeakMarkStart;
            break;
        }
    }
    if (lastSound < 0)
        return voice.speak(lead, flags);
    return true;
}

QList<SubtitleWord> scriptLineWords(const QStringList &encoded, qsizetype prefixLength, const QList<qint64> &starts,
                                    const QList<SubtitleWord> &words)
{
    struct Step {
        qsizetype lead, offset, length;
    };
    // Per line: each text step's lead as spoken (the language element until a role's voice) and
    // its place in the line's text.
    std::vector<std::vector<Step>> steps(size_t(encoded.size()));
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        qsizetype lead = prefixLength, offset = 0;
        for (const ScriptStep &s : decodeScriptLine(encoded[i])) {
            if (s.kind == ScriptStep::Voice && encoded[i].startsWith(kStepMark))
                lead = 0;
            if (s.kind != ScriptStep::Text)
                continue;
            steps[size_t(i)].push_back({lead, offset, s.text.size()});
            offset += s.text.size();
        }
    }
    QList<SubtitleWord> out;
    const qsizetype n = std::min(encoded.size(), starts.size());
    qsizetype line = -1, step = 0, lastBegin = -1, lastEnd = -1;
    for (SubtitleWord w : words) {
        // starts must ascend. With starts 0, 1000 and 2500, a word at sample 1000 goes to the
        // second line, and one before the first start is dropped.
        const auto after = std::upper_bound(starts.begin(), starts.begin() + n, w.sample);
        const qsizetype at = qsizetype(after - starts.begin()) - 1;
        if (at < 0)
            continue;
        if (at != line) {
            line = at;
            step = 0;
            lastBegin = lastEnd = -1;
        }
        const std::vector<Step> &ofLine = steps[size_t(line)];
        // Back to an earlier place, or the very word again: the next step has begun.
        const bool again = w.begin < lastBegin || (w.begin == lastBegin && w.end == lastEnd);
        if (again && step + 1 < qsizetype(ofLine.size()))
            ++step;
        lastBegin = w.begin;
        lastEnd = w.end;
        if (ofLine.empty())
            continue;
        const Step &s = ofLine[size_t(step)];
        // Takes off the step's lead as spoken, then adds the text before the step and the usual
        // prefix. With a prefix of 20 and a step at offset 2, a word at 20 to 22 behind the
        // language element becomes 22 to 24; after a voice step the same word is reported at 0 to
        // 2 and also becomes 22 to 24.
        const qsizetype shift = prefixLength + s.offset - s.lead;
        // A word that reaches into the language element or past the step is trimmed; one wholly
        // outside ends up empty and is dropped below.
        w.begin = std::max(w.begin, s.lead) + shift;
        w.end = std::min(w.end, s.lead + s.length) + shift;
        if (w.end > w.begin)
            out.append(w);
    }
    return out;
}

} // namespace velmora
