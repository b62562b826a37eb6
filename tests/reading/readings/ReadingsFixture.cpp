/*
 * Gives the reading tests their shared inputs: the word table and polyphone model, readers built
 * on them, a phrase list, and phonemes from the espeak-ng program. The table and model are loaded
 * on first use and then shared by every reader made here. A table, model or phrase file that can't
 * be read ends the test program, while a failing engine only yields an empty list.
 */
#include "ReadingsFixture.h"

#include "tests/doubles/TestSupport.h"

#include <QFile>
#include <QProcess>

namespace velmora::test {

QString deliveredTablePath() { return sourceDir() + QStringLiteral("/resources/readings/mandarin-words.txt"); }

std::shared_ptr<const readings::WordTable> deliveredWordTable()
{
    // The static's initializer runs once, even with several threads calling, and qFatal ends the
    // program on failure, so callers never get null.
    static const std::shared_ptr<const readings::WordTable> table = [] {
        QString error;
        auto t = readings::WordTable::load(deliveredTablePath(), &error);
        if (!t)
            qFatal("word table: %s", qPrintable(error));
        return t;
    }();
    return table;
}

QString deliveredModelPath() { return buildDir() + QStringLiteral("/polyphones.bin"); }

std::shared_ptr<const readings::PolyphoneModel> deliveredModel()
{
    static const std::shared_ptr<const readings::PolyphoneModel> model = [] {
        QString error;
        auto m = readings::PolyphoneModel::load(deliveredModelPath(), &error);
        if (!m)
            qFatal("polyphone model: %s", qPrintable(error));
        return m;
    }();
    return model;
}

std::shared_ptr<const readings::MandarinReader> deliveredReader(const QString &userList, readings::ReaderRules rules)
{
    return std::make_shared<readings::MandarinReader>(
        deliveredWordTable(), std::make_shared<readings::PronunciationList>(readings::PronunciationList::parse(userList)),
        deliveredModel(), rules);
}

QList<EverydayPhrase> everydayPhrases()
{
    QFile file(sourceDir() + QStringLiteral("/tests/reading/readings/everyday-phrases.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("everyday-phrases.tsv: %s", qPrintable(file.errorString()));
    QList<EverydayPhrase> phrases;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        // A row needs exactly one tab: the empty piece after the last newline splits into one
        // field and is dropped, as is a row with two tabs.
        if (!line.startsWith('#') && fields.size() == 2)
            phrases.append({fields[0], fields[1]});
    }
    return phrases;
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
    // Ends the engine's standard input; without it the engine could wait for more text until the
    // 60-second limit below.
    espeak.closeWriteChannel();
    if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0)
        return {};
    QList<QStringList> result;
    for (const QString &line : QString::fromUtf8(espeak.readAllStandardOutput()).split(u'\n')) {
        // Blank output lines are dropped, so results are matched to input lines by order alone.
        if (!line.trimmed().isEmpty())
            result.append(line.trimmed().split(u' ', Qt::SkipEmptyParts));
    }
    return result;
}

} // namespace velmora::test
