#pragma once
// The delivered word table, read once for all the tests of a program.

#include "reading/readings/MandarinReader.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/readings/WordTable.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::test {

std::shared_ptr<const readings::WordTable> deliveredWordTable();
// The path of the delivered table in the source tree.
QString deliveredTablePath();
// The polyphone model the build made from the delivered resource (polyphones.bin in the build).
std::shared_ptr<const readings::PolyphoneModel> deliveredModel();
QString deliveredModelPath();
// A reader with the delivered table and model and the given user list (none: an empty one).
std::shared_ptr<const readings::MandarinReader> deliveredReader(const QString &userList = QString(),
                                                                readings::ReaderRules rules = {});

// The everyday phrases (everyday-phrases.tsv): each phrase with its pinyin.
struct EverydayPhrase {
    QString text;
    QString pinyin;
};
QList<EverydayPhrase> everydayPhrases();

// The engine's phonemes ("espeak-ng -x") of each line, read with the Mandarin voice; one list of
// syllables per line. Empty when the engine cannot be run.
QList<QStringList> enginePhonemes(const QStringList &lines);

} // namespace velmora::test
