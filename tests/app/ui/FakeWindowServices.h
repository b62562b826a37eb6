/*
 * Answers the window-side calls without showing anything: each call is noted in public fields and
 * answered from values a test sets beforehand. The tray double keeps its present state beside
 * running counts, so a test can tell a repeated add from a single one. The dialog double logs the
 * starting value it was handed, then returns the preset answer.
 */
#pragma once
// Doubles of the window-side services: the tray icon and the font and colour dialogs.

#include "documents/ui/FontColorDialogs.h"
#include "app/desktop/TrayIcon.h"

#include <QList>

namespace velmora::test {

class FakeTrayIcon final : public TrayIcon {
public:
    void add() override
    {
        added = true;
        ++addCount;
    }
    void remove() override
    {
        added = false;
        ++removeCount;
    }
    bool isAdded() const override { return added; }
    void leftClick()
    {
        // The handler may still be unset; a click then does nothing.
        if (onLeftClick)
            onLeftClick();
    }

    bool added = false;
    int addCount = 0;
    int removeCount = 0;
};

class FakeFontColorDialogs final : public FontColorDialogs {
public:
    std::optional<QFont> getFont(const QFont &initial, const QString &) override
    {
        fontRequests.append(initial);
        return nextFont;
    }
    std::optional<QColor> getColor(const QColor &initial, const QString &) override
    {
        colorRequests.append(initial);
        return nextColor;
    }

    std::optional<QFont> nextFont;   // nothing: the user cancels
    std::optional<QColor> nextColor;
    // Grows by one for each request, cancelled ones included.
    QList<QFont> fontRequests;
    QList<QColor> colorRequests;
};

} // namespace velmora::test
