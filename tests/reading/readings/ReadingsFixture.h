#pragma once
// The delivered word table, read once for all the tests of a program.

#include "reading/readings/MandarinReader.h"
#include "reading/readings/WordTable.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::test {

std::shared_ptr<const readings::WordTable> deliveredWordTable();
// The path of the delivered table in the source tree.
QString deliveredTablePath();
// A reader with the delivered table and the given user list (none: an empty one).
std::shared_ptr<const readings::MandarinReader> deliveredReader(const QString &userList = QString());

// The engine's phonemes ("espeak-ng -x") of each line, read with the Mandarin voice; one list of
// syllables per line. Empty when the engine cannot be run.
QList<QStringList> enginePhonemes(const QStringList &lines);

} // namespace velmora::test
