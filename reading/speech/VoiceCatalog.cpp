/*
 * Turns the engine's voice listing into the list the program offers, and looks on disk for what an
 * mbrola voice needs. arrangeVoices reaches the installed check only through its callback, so the
 * ordering itself touches no file. Neither function keeps state between calls.
 */
#include "reading/speech/VoiceCatalog.h"

#include "reading/speech/VoiceTables.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

namespace {

VoiceInfo toVoiceInfo(const EngineVoiceEntry &entry)
{
    VoiceInfo info;
    info.name = entry.name;
    info.description = QString(entry.name).replace(QLatin1Char('_'), QLatin1Char(' '));
    info.identifier = entry.identifier;
    info.language = entry.language;
    info.languageId = languageIdForLanguage(entry.language);
    return info;
}

// The first match wins and case is ignored; -1 means no such voice, which the caller's later index
// comparison can then never hit.
qsizetype firstWithLanguage(const QList<EngineVoiceEntry> &voices, const char *language)
{
    for (qsizetype i = 0; i < voices.size(); ++i) {
        if (voices[i].language.compare(QLatin1String(language), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QList<VoiceInfo> arrangeVoices(const QList<EngineVoiceEntry> &engineVoices,
                               const std::function<bool(const QString &identifier)> &mbrolaInstalled)
{
    const qsizetype mandarin = firstWithLanguage(engineVoices, kMandarinLanguage);
    const qsizetype cantonese = firstWithLanguage(engineVoices, kCantoneseLanguage);

    QList<VoiceInfo> result;
    if (mandarin >= 0)
        result.append(toVoiceInfo(engineVoices[mandarin]));
    if (cantonese >= 0)
        result.append(toVoiceInfo(engineVoices[cantonese]));
    for (qsizetype i = 0; i < engineVoices.size(); ++i) {
        const EngineVoiceEntry &entry = engineVoices[i];
        // Compared by index, not by language: a second "yue" voice is still listed here, in its
        // engine position.
        if (i == mandarin || i == cantonese)
            continue;
        // The plain Mandarin voice reads tone digits as English words.
        if (entry.language.compare(QLatin1String("cmn"), Qt::CaseInsensitive) == 0)
            continue;
        // An empty callback counts as "not installed", so it drops all "mb/" voices.
        if (entry.identifier.startsWith(QLatin1String("mb/"))
            && !(mbrolaInstalled && mbrolaInstalled(entry.identifier)))
            continue;
        result.append(toVoiceInfo(entry));
    }
    return result;
}

bool mbrolaVoiceInstalled(const QString &identifier, const QString &dataPath)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mbrola")).isEmpty())
        return false;
    QFile voiceFile(dataPath + QStringLiteral("/voices/") + identifier);
    if (!voiceFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString database;
    // The first line with "mbrola" and a second word decides: "mbrola en1 x" gives "en1".
    // trimmed() matters when the name ends the line and still carries the newline.
    while (!voiceFile.atEnd()) {
        const QStringList words =
            QString::fromUtf8(voiceFile.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 2 && words[0] == QLatin1String("mbrola")) {
            database = words[1].trimmed();
            break;
        }
    }
    if (database.isEmpty() || database.contains(QLatin1Char('/')))
        return false;
    // The places the engine itself looks for a database.
    const QString root = QStringLiteral("/usr/share/mbrola/");
    // For "en1" these are mbrola/en1, mbrola/en1/en1 and mbrola/voices/en1. isFile() keeps the
    // folder of the second layout from passing as the first.
    for (const QString &candidate :
         {root + database, root + database + QLatin1Char('/') + database, root + QStringLiteral("voices/") + database}) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return true;
    }
    return false;
}

} // namespace velmora
