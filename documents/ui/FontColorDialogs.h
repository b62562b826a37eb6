#pragma once
// The font and colour dialogs behind an interface, so that tests answer them without a window.

#include <QColor>
#include <QFont>

#include <optional>

namespace velmora {

class FontColorDialogs {
public:
    virtual ~FontColorDialogs() = default;
    // Nothing when the user cancelled.
    virtual std::optional<QFont> getFont(const QFont &initial, const QString &title) = 0;
    virtual std::optional<QColor> getColor(const QColor &initial, const QString &title) = 0;
};

} // namespace velmora
