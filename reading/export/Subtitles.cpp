#include "reading/export/Subtitles.h"

#include "core/AtomicFile.h"

namespace velmora {

namespace {

QString shownText(const QString &line)
{
    QString text = line;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

bool worthShowing(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

QString clock(qint64 ms, QChar separator, bool hours)
{
    const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60;
    if (!hours) {
        // LRC: minutes may pass 59; hundredths.
        return QStringLiteral("%1:%2.%3")
            .arg(ms / 60000, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'))
            .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

QList<SubtitleLine> subtitleLines(const QStringList &lines, const QList<qint64> &starts, qint64 totalSamples,
                                  int sampleRate)
{
    QList<SubtitleLine> out;
    const auto ms = [sampleRate](qint64 samples) { return samples * 1000 / std::max(1, sampleRate); };
    const qsizetype n = std::min(lines.size(), starts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString text = shownText(lines[i]);
        if (!worthShowing(text))
            continue;
        if (!out.isEmpty())
            out.last().endMs = ms(starts[i]);
        out.append({ms(starts[i]), ms(totalSamples), text});
    }
    return out;
}

QString lrcText(const QList<SubtitleLine> &lines)
{
    QString out;
    for (const SubtitleLine &l : lines)
        out += QLatin1Char('[') + clock(l.startMs, u'.', false) + QLatin1Char(']') + l.text + QLatin1Char('\n');
    return out;
}

QString srtText(const QList<SubtitleLine> &lines)
{
    QString out;
    int number = 0;
    for (const SubtitleLine &l : lines) {
        out += QString::number(++number) + QLatin1Char('\n') + clock(l.startMs, u',', true)
               + QStringLiteral(" --> ") + clock(std::max(l.endMs, l.startMs), u',', true) + QLatin1Char('\n')
               + l.text + QStringLiteral("\n\n");
    }
    return out;
}

std::vector<std::unique_ptr<AtomicFile>> newSubtitleFiles(const QString &stem, const QList<SubtitleLine> &lines,
                                                          QString *error)
{
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const auto &[ending, text] : {std::pair{QStringLiteral(".lrc"), lrcText(lines)},
                                       std::pair{QStringLiteral(".srt"), srtText(lines)}}) {
        auto file = std::make_unique<AtomicFile>(stem + ending);
        // Synced here too: a full disk shows by now, while every old file is still in its place.
        if (!file->open() || !file->write(text.toUtf8()) || !file->sync()) {
            *error = QStringLiteral("字幕文件 %1 没有写成: %2").arg(stem + ending, file->errorString());
            return {};
        }
        files.push_back(std::move(file));
    }
    return files;
}

bool writeSubtitles(const QString &stem, const QList<SubtitleLine> &lines, QString *error)
{
    std::vector<std::unique_ptr<AtomicFile>> files = newSubtitleFiles(stem, lines, error);
    if (files.empty())
        return false;
    if (AtomicFile *failed = AtomicFile::commitAll({files[0].get(), files[1].get()})) {
        *error = QStringLiteral("字幕文件 %1 没有写成: %2").arg(failed->targetPath(), failed->errorString());
        return false;
    }
    return true;
}

} // namespace velmora
