#pragma once
// The text tools the markup draws on (date formatting, traditional characters), taken through a
// hook so that tests can put their own in.

#include <QDateTime>
#include <QString>

#include <functional>

namespace velmora {

struct TextTools {
    // The moment in date format number n (1..8); a null string for any other number.
    std::function<QString(const QDateTime &moment, int formatNumber)> formatDate;
    // Simplified to traditional characters, for the Cantonese voice.
    std::function<QString(const QString &text)> toTraditional;

    // The program's own tools (core/DateTimeFormat, core/ChineseConvert).
    static TextTools standard();
};

} // namespace velmora
