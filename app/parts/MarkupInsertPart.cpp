/*
 * Connects the editor menu's markup items to MarkupInsertCommands, which writes into the main
 * editor and shares the one rate window with the part's other users.
 */
#include "app/parts/MarkupInsertPart.h"

#include "app/ui/EditorAdapter.h"
#include "app/ui/MainWindow.h"
#include "core/CommandGuard.h"
#include "reading/ui/MarkupInsertCommands.h"
#include "reading/ui/TFinsertrate.h"

#include <QAction>

namespace velmora {

// The commands go before their window; the window is a child of the main window and goes before it.
MarkupInsertPart::~MarkupInsertPart() = default;

MarkupInsertPart::MarkupInsertPart(AppContext &context, const EditorToolsView &c)
{
    QWidget *window = context.window.widget();
    m_rateWindow = std::make_unique<TFinsertrate>(window);
    // Made after the rate window, because it takes a reference to it.
    m_inserts = std::make_unique<MarkupInsertCommands>(context.editor.widget(), *m_rateWindow);
    MarkupInsertCommands *inserts = m_inserts.get();
    QObject::connect(c.Y1, &QAction::triggered, window, guarded([inserts] { inserts->Y1Click(); }));
    // Roles count from 1 and the list from 0: the first action, at(0), inserts role 1. Each
    // handler captures its own role by value.
    for (int role = 1; role <= c.Nreader.size(); ++role) {
        QObject::connect(c.Nreader.at(role - 1), &QAction::triggered, window,
                         guarded([inserts, role] { inserts->NreaderClick(role); }));
    }
    QObject::connect(c.N46, &QAction::triggered, window, guarded([inserts] { inserts->N46Click(); }));
}

} // namespace velmora
