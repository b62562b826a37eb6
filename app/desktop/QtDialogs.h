#pragma once
// The real common dialogs: file, folder, font and colour, parented to the active window.

#include "core/DesktopServices.h"
#include "documents/ui/FontColorDialogs.h"

namespace velmora {

class QtFileDialogs final : public FileDialogs {
public:
    QString getOpenFileName(const QString &title, const QString &dir, const QString &filter,
                            int *filterIndex) override;
    QString getSaveFileName(const QString &title, const QString &dir, const QString &filter,
                            int *filterIndex, bool confirmOverwrite) override;
    QString getExistingDirectory(const QString &title, const QString &dir) override;
    QString getSaveFileNameWithOption(const QString &title, const QString &dir, const QString &filter,
                                      int *filterIndex, bool confirmOverwrite, const QString &optionCaption,
                                      bool *checked) override;
    QString getSaveFileNameWithOptions(const QString &title, const QString &dir, const QString &filter,
                                       int *filterIndex, bool confirmOverwrite, const QString &optionCaption,
                                       bool *checked, const QString &secondCaption, bool *secondChecked) override;
};

class QtFontColorDialogs final : public FontColorDialogs {
public:
    std::optional<QFont> getFont(const QFont &initial, const QString &title) override;
    std::optional<QColor> getColor(const QColor &initial, const QString &title) override;
};

// The 1-based position of `chosen` among the filters of `filter` ("A(*.a);;B(*.b)"); 1 when it is
// not one of them.
int filterPosition(const QString &filter, const QString &chosen);

} // namespace velmora
