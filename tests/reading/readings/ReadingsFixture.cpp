#include "ReadingsFixture.h"

#include "tests/doubles/TestSupport.h"

#include <QProcess>

namespace velmora::test {

QString deliveredTablePath() { return sourceDir() + QStringLiteral("/resources/readings/mandarin-words.txt"); }

std::shared_ptr<const readings::WordTable> deliveredWordTable()
{
    static const std::shared_ptr<const readings::WordTable> table = [] {
        QString error;
        auto t = readings::WordTable::load(deliveredTablePath(), &error);
        if (!t)
            qFatal("word table: %s", qPrintable(error));
        return t;
    }();
    return table;
}

std::shared_ptr<const readings::MandarinReader> deliveredReader(const QString &userList)
{
    return std::make_shared<readings::MandarinReader>(
        deliveredWordTable(), std::make_shared<readings::PronunciationList>(readings::PronunciationList::parse(userList)));
}

QList<QStringList> enginePhonemes(const QStringList &lines)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-x"), QStringLiteral("-q"),
                  QStringLiteral("--stdin")});
    if (!espeak.waitForStarted())
        return {};
    QString input;
    // Each line a sentence of its own, so that the engine's output has one line for each.
    for (const QString &line : lines)
        input += line + QStringLiteral("。\n");
    espeak.write(input.toUtf8());
    espeak.closeWriteChannel();
    if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0)
        return {};
    QList<QStringList> result;
    for (const QString &line : QString::fromUtf8(espeak.readAllStandardOutput()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            result.append(line.trimmed().split(u' ', Qt::SkipEmptyParts));
    }
    return result;
}

} // namespace velmora::test
