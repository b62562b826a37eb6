#pragma once
// The voice guide in the program: shown once the main window is up unless the user asked not to
// see it again, and by "语音信息" at any time, each time as a new window.

#include "app/parts/AppPart.h"
#include "dialogs/ui/TFttsinstall.h"

#include <QPointer>

class QAction;

namespace velmora {

class VoiceGuidePart final : public AppPart {
public:
    // item: "语音信息".
    VoiceGuidePart(AppContext &context, QAction *item);
    void afterFirstPaint(AppContext &context) override;

    // "语音信息": a new guide, shown non-modally.
    TFttsinstall *N44Click();
    // The guide opened last, while it is open.
    TFttsinstall *lastGuide() const { return m_last; }

private:
    AppContext &m_context;
    QPointer<TFttsinstall> m_last;
};

} // namespace velmora
