#include "app/parts/VoiceGuidePart.h"

#include "app/ui/MainWindow.h"
#include "app/ui/EditorAdapter.h"
#include "core/CommandGuard.h"
#include "dialogs/ui/TFttsinstall.h"
#include "reading/speech/SpeechVoice.h"

#include <QAction>
#include <QPlainTextEdit>

namespace velmora {

VoiceGuidePart::VoiceGuidePart(AppContext &context, QAction *item)
    : m_context(context)
{
    QObject::connect(item, &QAction::triggered, context.window.widget(), [this] { N44Click(); });
}

void VoiceGuidePart::afterFirstPaint(AppContext &context)
{
    // Over the main window once that is on the screen, which it would otherwise wait for.
    bool hide = false;
    // A settings file that cannot be read only costs the guide its start-up showing.
    runCommand([&] { hide = context.settings().ttsInformation(); });
    if (!hide)
        N44Click();
}

TFttsinstall *VoiceGuidePart::N44Click()
{
    AppContext &context = m_context;
    // Parented to the main window so that none outlives it; each frees itself when closed.
    auto *guide = new TFttsinstall(context.voice.voices(), context.audio, context.opener, context.settingsFile,
                                   context.window.widget());
    // Closed, it hands the keyboard back to the editor rather than to the window's first control.
    // Bound to the editor, which goes before the guide when the whole window is taken down.
    QObject::connect(guide, &QObject::destroyed, &context.editor, [w = &context.window] { w->focusEditor(); });
    guide->show();
    guide->raise();
    m_last = guide;
    return guide;
}

} // namespace velmora
