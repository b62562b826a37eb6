#pragma once
// The speech markup as text: preparing a chunk before it is spoken, the role bindings, and the
// insertion of tags at the caret. Pure functions; what the markup does to the voice goes through
// MarkupActions.

#include "reading/engine/PauseTable.h"
#include "reading/engine/TextTools.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velmora {

namespace Markup {
inline constexpr char16_t kDelaySymbol = u'※';
inline const QString kDatePlaceholder = QStringLiteral("%Date%");
inline const QString kRateTagStart = QStringLiteral("【语速");
inline const QString kRoleTagStart = QStringLiteral("【角色");
inline const QString kTagEnd = QStringLiteral("】");
} // namespace Markup

// The values the markup draws on, read whole by the reading thread (see SpeechMarkup).
struct MarkupValues {
    PauseTable pauses;
    int delaySymbolMs = 800;
    std::array<QString, 6> roleVoices; // descriptions as in the raw voice list; empty: unbound
    int dateFormat = 1;
};

// What a chunk's tags do to the shared voice.
class MarkupActions {
public:
    virtual ~MarkupActions() = default;
    // False when the engine refuses the rate.
    virtual bool setRate(int rate) = 0;
    // Makes the voice whose raw voice-list entry equals description (ignoring case) the voice and
    // sets voiceName to description; a description that is not in the list changes nothing.
    // False on an error of the engine.
    virtual bool switchVoice(const QString &description, QString &voiceName) = 0;
};

// A decimal integer with an optional sign and blanks around it, within the signed 32-bit range.
std::optional<int> parseDecimalInt(QStringView text);

// The chunk as it is to be spoken: date placeholder, rate tag, role tag, traditional characters,
// in that order. voiceName is the current voice and follows a role switch. Nothing (std::nullopt)
// when a tag cannot be applied; the reading then ends at this chunk. unusableTag (may be null)
// then receives the tag as written in the chunk when the tag itself is at fault (not a number,
// not closed, a rate the engine refuses, another bracket before a role tag), else stays empty.
std::optional<QString> prepareChunk(const QString &chunk, QString &voiceName, const MarkupValues &values,
                                    const TextTools &tools, const QDateTime &now, MarkupActions &actions,
                                    QString *unusableTag = nullptr);

// "第3行的标记“【语速abc】”无法使用，朗读到此停止。": what the reading says when a tag ended it.
// line is 0-based.
QString unusableTagMessage(int line, const QString &tag);

// The caption of the menu item of role n (1..6): "[角色&n]" followed by the binding.
QString roleMenuCaption(int role, const QString &binding);

// The text with insertion put in at byte offset caretBytes (a byte inside a character counts as
// that character's start; clamped to the text). Nothing of the text is replaced.
QString insertpos(const QString &text, qint64 caretBytes, const QString &insertion);

// The pieces the editor's insert commands put in.
QString delayTag();
QString roleTag(int role);
QString rateTag(int rate);

} // namespace velmora
