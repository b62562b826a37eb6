#include "reading/export/ExportPlan.h"

namespace velmora {

QString prepareForCantonese(const QString &text, const std::function<QString(const QString &)> &toTraditional)
{
    QString s = text;
    for (const char16_t mark : {u'。', u'；', u'：', u'？', u'！', u'，'})
        s.replace(QChar(mark), QStringLiteral(" ,"));
    for (const char mark : {';', ':', '?', '!'})
        s.replace(QLatin1Char(mark), QStringLiteral(","));
    return toTraditional ? toTraditional(s) : s;
}

QString languageIdFromNames(const QString &entry)
{
    struct Row {
        const char *names[2];
        const char *id;
    };
    static const Row rows[] = {
        {{"HuiHui", "Huihui"}, "804"},
        {{"HunYee", "Hunyee"}, "C04"},
        {{"HanHan", "Hanhan"}, "404"},
        {{"Mei-Ling", nullptr}, "804"},
        {{"Microsoft Lili", nullptr}, "804"},
        {{"Microsoft Simplified Chinese", nullptr}, "804"},
        {{"Ji_Full_22kHz", nullptr}, "C04"},
    };
    QString id;
    for (const Row &row : rows) {
        for (const char *name : row.names) {
            if (name && entry.contains(QLatin1String(name), Qt::CaseSensitive))
                id = QLatin1String(row.id);
        }
    }
    return id;
}

QString exportLanguageId(const VoiceInfo *voice, const QString &entry)
{
    if (voice && voice->languageId > 0)
        return QString::number(voice->languageId, 16).toUpper();
    return languageIdFromNames(entry);
}

QString languagePrefix(const QString &languageId)
{
    return QStringLiteral("<LANG LANGID=\"%1\">").arg(languageId);
}

QStringList exportPieces(const QString &text, int maxChars)
{
    static const QString ends = QStringLiteral("。！？；!?;\n");
    QStringList pieces;
    qsizetype start = 0;
    while (text.size() - start > maxChars) {
        qsizetype cut = -1;
        for (qsizetype i = start + maxChars - 1; i >= start + maxChars / 2; --i) {
            if (ends.contains(text.at(i))) {
                cut = i + 1;
                break;
            }
        }
        if (cut < 0) {
            cut = start + maxChars;
            // Never between the halves of a character or of a line break.
            if (text.at(cut - 1).isHighSurrogate() || (text.at(cut - 1) == u'\r' && text.at(cut) == u'\n'))
                ++cut;
        }
        pieces.append(text.mid(start, cut - start));
        start = cut;
    }
    pieces.append(text.mid(start));
    return pieces;
}

} // namespace velmora
