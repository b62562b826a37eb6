/*
 * Lists the voices the guide describes, marks which of them are installed and plays a sample of
 * each from the program's resources. A row number is an index into guideVoices(), and
 * installedMarks() keeps the same order. SamplePlayer holds one stream at a time in m_stream,
 * where 0 stands for none.
 */
#include "dialogs/VoiceGuide.h"

#include "core/FunctionUnit.h"

#include <QFile>

// The samples travel inside the program; a static library's resources must be named to be kept.
static void initVoiceSamples() { Q_INIT_RESOURCE(voices); }

namespace velmora {

QList<GuideVoice> guideVoices()
{
    return {
        {"普通话（拼音）cmn-latn-pinyin", "sit/cmn-Latn-pinyin", ":/voices/pinyin.ogg"},
        {"普通话 cmn", "sit/cmn", ":/voices/cmn.ogg", "不用（普通话由拼音语音朗读）"},
        {"粤语 yue", "sit/yue", ":/voices/yue.ogg"},
        {"粤语（粤拼）yue-latn-jyutping", "sit/yue-Latn-jyutping", ":/voices/jyutping.ogg"},
        {"客家话 hak", "sit/hak", ":/voices/hak.ogg"},
        {"英语 en-us（中英文混读）", "gmw/en-US", ":/voices/english.ogg"},
    };
}

bool voiceOffered(const QList<VoiceInfo> &offered, const QString &identifier)
{
    for (const VoiceInfo &v : offered) {
        if (v.identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList installedMarks(const QList<VoiceInfo> &offered)
{
    QStringList marks;
    for (const GuideVoice &v : guideVoices()) {
        // An offered voice gets "是" even if it has a notUsed text; that text only takes the place
        // of "否".
        if (voiceOffered(offered, QString::fromLatin1(v.identifier)))
            marks.append(QStringLiteral("是"));
        else
            marks.append(v.notUsed ? QString::fromUtf8(v.notUsed) : QStringLiteral("否"));
    }
    return marks;
}

QString voiceDocsAddress() { return QStringLiteral("https://github.com/espeak-ng/espeak-ng/blob/master/docs/languages.md"); }

QUrl projectPage() { return QUrl::fromLocalFile(deliveredFile(QStringLiteral("velmora.html"))); }

QByteArray SamplePlayer::sampleImage(int row)
{
    // This must come before the file is opened, since a ":/voices" path is found only once the
    // resource is registered.
    initVoiceSamples();
    const QList<GuideVoice> voices = guideVoices();
    if (row < 0 || row >= voices.size())
        return {};
    QFile file(QString::fromLatin1(voices.at(row).sample));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool SamplePlayer::play(int row) { return playImage(sampleImage(row)); }

bool SamplePlayer::playImage(const QByteArray &image)
{
    // The old sample is stopped before the image is checked, so a row without a sample also ends
    // the one playing.
    stop();
    if (image.isEmpty())
        return false;
    m_stream = m_audio.streamCreateMemory(image);
    if (!m_stream)
        return false;
    m_audio.channelSetVolume(m_stream, 0.8f);
    return m_audio.channelPlay(m_stream, true);
}

void SamplePlayer::stop()
{
    if (!m_stream)
        return;
    m_audio.channelStop(m_stream);
    m_audio.streamFree(m_stream);
    // Clearing the handle lets a second stop() return at once instead of freeing the same stream
    // twice.
    m_stream = 0;
}

} // namespace velmora
