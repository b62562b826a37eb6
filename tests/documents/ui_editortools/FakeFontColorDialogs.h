#pragma once
// Answers the font and colour dialogs without a window and remembers what they were loaded with.

#include "documents/ui/FontColorDialogs.h"

namespace velmora::test {

class FakeFontColorDialogs final : public FontColorDialogs {
public:
    // The answers of the next dialogs; nothing means the user cancels.
    std::optional<QFont> nextFont;
    std::optional<QColor> nextColor;

    std::optional<QFont> shownFont;
    std::optional<QColor> shownColor;

    std::optional<QFont> getFont(const QFont &initial, const QString &) override
    {
        shownFont = initial;
        return nextFont;
    }
    std::optional<QColor> getColor(const QColor &initial, const QString &) override
    {
        shownColor = initial;
        return nextColor;
    }
};

} // namespace velmora::test
