/*
 * Labels voice descriptions with gender and language words from a name table, and leads a stored
 * selection or a role binding back to a voice index. friendlyEntry puts the label in front of a
 * description, roleVoiceOf takes it off again, and indexOfVoice looks for what is left in the raw
 * list. The two share the label's width in bytes, so a change to one needs the same change in the
 * other.
 */
#include "reading/voices/VoiceList.h"

#include "core/GbkText.h"

namespace velmora {

namespace {

// For "女声 国语  =" this is 4 + 1 + 4 bytes and one of the two blanks. With "- " behind it the label
// takes 12 bytes, the length that roleVoiceOf cuts off.
constexpr int kLabelBytes = 10;

// The name a table line looks for; empty for a line without one, which then matches nothing.
QString nameOfLine(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    return line.mid(eq + 1).trimmed();
}

} // namespace

const QStringList &friendlyNameTable()
{
    // friendlyEntry takes the first line that matches, so order counts. A name may be a mere
    // beginning: "Chinese (Mandarin" also matches "Chinese (Mandarin, latin as Pinyin)".
    static const QStringList table{
        QStringLiteral("女声 国语  =VW Lily"),
        QStringLiteral("女声 国语  =Mei-Ling"),
        QStringLiteral("女声 微软  =HuiHui"),
        QStringLiteral("女声 国语  =VW Hui"),
        QStringLiteral("女声 国语  =KiaoKun"),
        QStringLiteral("女声 粤语  =Sin-Ji_Full_22kHz"),
        QStringLiteral("女声 粤语  =HunYee"),
        QStringLiteral("女声 台语  =HanHan"),
        QStringLiteral("男声 国语  =Liang"),
        QStringLiteral("男声 国语  =Wang"),
        QStringLiteral("女声 美英  =VW Kate"),
        QStringLiteral("女声 美英  =Microsoft Anna"),
        QStringLiteral("女声 美英  =Microsoft Mary"),
        QStringLiteral("女声 美英  =Julie"),
        QStringLiteral("女声 美英  =Kimberly"),
        QStringLiteral("女声 美英  =Kendra"),
        QStringLiteral("女声 美英  =Jennifer"),
        QStringLiteral("女声 英国  =Amy"),
        QStringLiteral("女声 英国  =Emma"),
        QStringLiteral("男声 美英  =Paul"),
        QStringLiteral("男声 美英  =Eric"),
        QStringLiteral("男声 美英  =Joey"),
        QStringLiteral("男声 美英  =Brian"),
        QStringLiteral("男声 韩语  =Junwoo"),
        QStringLiteral("男声 日语  =Show"),
        QStringLiteral("女声 日语  =Misaki"),
        QStringLiteral("女声 日语  =Kyoko"),
        // The espeak-ng voices of this platform.
        QStringLiteral("男声 国语  =Chinese (Mandarin"),
        QStringLiteral("男声 粤语  =Chinese (Cantonese"),
    };
    return table;
}

QString friendlyEntry(const QString &description, const QStringList &table)
{
    for (const QString &line : table) {
        const QString name = nameOfLine(line);
        // contains() finds an empty string in every description, so a line without a name has to
        // be skipped here.
        if (name.isEmpty() || !description.contains(name, Qt::CaseSensitive))
            continue;
        return line.left(GbkText::unitsWithinBytes(line, kLabelBytes)) + QStringLiteral("- ") + description;
    }
    return description;
}

VoiceLists buildVoiceLists(const QStringList &descriptions, const QStringList &table)
{
    VoiceLists lists;
    lists.raw.reserve(descriptions.size());
    lists.shown.reserve(descriptions.size());
    for (const QString &d : descriptions) {
        lists.raw.append(d);
        lists.shown.append(friendlyEntry(d, table));
    }
    return lists;
}

int selectedVoiceIndex(int stored, int voiceCount)
{
    if (voiceCount <= 0)
        return -1;
    return (stored >= 0 && stored < voiceCount) ? stored : 0;
}

QString roleVoiceOf(const QString &binding)
{
    const QByteArray bytes = GbkText::encode(binding);
    // Tested on the encoded bytes, as the ten label bytes are only six characters. The size comes
    // first because at() must stay inside the array.
    if (bytes.size() >= 12 && bytes.at(10) == '-' && bytes.at(11) == ' ')
        return GbkText::decode(bytes.mid(12)).trimmed();
    return binding.trimmed();
}

int indexOfVoice(const QStringList &raw, const QString &roleVoice)
{
    return int(raw.indexOf(roleVoice));
}

bool isCantoneseVoice(const QString &voiceName)
{
    return voiceName.contains(QLatin1String("Sin-Ji_Full_22kHz"))
        || voiceName.contains(QLatin1String("Chinese (Cantonese"));
}

} // namespace velmora
