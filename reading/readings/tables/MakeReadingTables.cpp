// Makes the build-time forms of the reading tables from their delivered sources:
//   velmora-reading-tables words mandarin-words.txt mandarin-words.bin
//   velmora-reading-tables model resources/polyphones polyphones.bin

#include "reading/readings/tables/PolyphoneSource.h"

#include "core/AtomicFile.h"
#include "reading/readings/PolyphoneModel.h"
#include "reading/readings/WordTable.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 || (args[1] != u"words" && args[1] != u"model")) {
        std::fprintf(stderr, "usage: velmora-reading-tables words|model SOURCE OUTPUT\n");
        return 2;
    }
    QString error;
    QByteArray bytes;
    if (args[1] == u"words") {
        QFile source(args[2]);
        if (!source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[2]), qPrintable(source.errorString()));
            return 1;
        }
        const auto table = readings::WordTable::fromText(source.readAll());
        if (table->wordCount() == 0) {
            std::fprintf(stderr, "%s: no words\n", qPrintable(args[2]));
            return 1;
        }
        bytes = table->toBinary();
    } else {
        bytes = readings::polyphoneModelFromSource(args[2], &error);
        // The program's own checks, so that the build never delivers a file the program refuses.
        if (bytes.isEmpty() || !readings::PolyphoneModel::fromBinary(bytes, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    if (!AtomicFile::writeAll(args[3], bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[3]), qPrintable(error));
        return 1;
    }
    return 0;
}
