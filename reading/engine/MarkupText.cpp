/*
 * Turns a chunk of text into what the voice is to speak, carrying out its tags on the way, and
 * builds the tags, captions and messages that belong to the markup. prepareChunk works on a copy
 * and passes it through the steps one by one; the first step that fails ends the work, but what
 * earlier steps did to the voice stays done. The tag steps return false on failure and leave a
 * text in unusable only when the tag itself is at fault.
 */
#include "reading/engine/MarkupText.h"

#include "core/GbkText.h"
#include "reading/voices/VoiceList.h"

#include <limits>

namespace velmora {

std::optional<int> parseDecimalInt(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        // Blanks were trimmed before the sign, so "- 5" fails at the blank, and a sign alone fails
        // as empty.
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value stays far below the qint64 limit however long the
        // digits run.
        if (value > limit)
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

namespace {

// The tag that opens at start as the user wrote it: up to its "】", or a few characters when it
// is not closed.
QString tagAt(const QString &chunk, qsizetype start)
{
    constexpr qsizetype kUnclosedShown = 8;
    const qsizetype end = chunk.indexOf(Markup::kTagEnd, start);
    if (end < 0)
        return chunk.mid(start, kUnclosedShown).trimmed() + QStringLiteral("…");
    return chunk.mid(start, end + Markup::kTagEnd.size() - start);
}

// Handles the first rate tag only. In "【语速-3】" the number starts at index 3 and the end bracket is
// at 5, which gives -3.
bool applyRateTag(QString &chunk, MarkupActions &actions, QString &unusable)
{
    const qsizetype start = chunk.indexOf(Markup::kRateTagStart);
    if (start < 0)
        return true;
    const qsizetype numberStart = start + Markup::kRateTagStart.size();
    const qsizetype end = chunk.indexOf(Markup::kTagEnd, numberStart);
    // Noted before the tag is removed from the chunk, since a refusal by the engine comes after
    // that; cleared again on success.
    unusable = tagAt(chunk, start);
    if (end < 0)
        return false;
    const auto rate = parseDecimalInt(QStringView(chunk).mid(numberStart, end - numberStart));
    if (!rate)
        return false;
    chunk.remove(start, end + Markup::kTagEnd.size() - start);
    if (!actions.setRate(*rate))
        return false;
    unusable.clear();
    return true;
}

bool applyRoleTag(QString &chunk, QString &voiceName, const MarkupValues &values, MarkupActions &actions,
                  QString &unusable)
{
    if (!chunk.contains(Markup::kRoleTagStart))
        return true;
    // The role digit is the byte 6 bytes after the first "【": the digit when that bracket opens
    // the role tag, anything else otherwise.
    const qsizetype bracket = chunk.indexOf(u'【');
    // "【", "角" and "色" take two bytes each, which puts the digit at index 6. Seven characters
    // encode to at least seven bytes unless the chunk ends sooner, hence the size check.
    const QByteArray bytes = GbkText::encode(QStringView(chunk).mid(bracket, 7));
    if (bytes.size() <= 6 || bytes.at(6) < '0' || bytes.at(6) > '9') {
        unusable = tagAt(chunk, bracket);
        return false;
    }
    const int role = bytes.at(6) - '0';
    if (role < 1 || role > 6)
        return true; // spoken as written
    // Removes every occurrence of this role's tag, and does so before the binding is looked at, so
    // that the tag of an unbound role is not spoken either.
    chunk.remove(roleTag(role));
    const QString &voice = values.roleVoices[role - 1];
    if (voice.isEmpty())
        return true;
    // A failure here is the engine's, so unusable stays empty.
    return actions.switchVoice(voice, voiceName);
}

} // namespace

std::optional<QString> prepareChunk(const QString &chunk, QString &voiceName, const MarkupValues &values,
                                    const TextTools &tools, const QDateTime &now, MarkupActions &actions,
                                    QString *unusableTag)
{
    QString unusable;
    const auto refused = [&] {
        if (unusableTag)
            *unusableTag = unusable;
        return std::nullopt;
    };
    QString text = chunk;
    // Only the exact spelling starts the replacement, which then also takes other spellings such
    // as "%DATE%". A null date leaves the placeholder in the text.
    if (text.contains(Markup::kDatePlaceholder, Qt::CaseSensitive) && tools.formatDate) {
        const QString date = tools.formatDate(now, values.dateFormat);
        if (!date.isNull())
            text.replace(Markup::kDatePlaceholder, date, Qt::CaseInsensitive);
    }
    if (!applyRateTag(text, actions, unusable))
        return refused();
    if (!applyRoleTag(text, voiceName, values, actions, unusable))
        return refused();
    // Tested after the role tag, which may just have changed voiceName for this very chunk.
    if (isCantoneseVoice(voiceName) && tools.toTraditional)
        text = tools.toTraditional(text);
    return text;
}

QString unusableTagMessage(int line, const QString &tag)
{
    return QStringLiteral("第%1行的标记“%2”无法使用，朗读到此停止。").arg(line + 1).arg(tag);
}

QString roleMenuCaption(int role, const QString &binding)
{
    return QStringLiteral("[角色&%1]").arg(role) + binding;
}

QString insertpos(const QString &text, qint64 caretBytes, const QString &insertion)
{
    // A negative caret counts as 0. Caret byte 2 in "你好" is index 1, so the insertion goes between
    // the two characters.
    const qsizetype at = GbkText::indexOfByte(text, std::max<qint64>(0, caretBytes));
    return text.left(at) + insertion + text.mid(at);
}

QString delayTag() { return QString(Markup::kDelaySymbol); }
// applyRoleTag removes the tag by this same text, so both must keep one form.
QString roleTag(int role) { return Markup::kRoleTagStart + QString::number(role) + Markup::kTagEnd; }
QString rateTag(int rate) { return Markup::kRateTagStart + QString::number(rate) + Markup::kTagEnd; }

} // namespace velmora
