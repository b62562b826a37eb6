/*
 * Wires the editor menu's actions to the EditorTools commands and the time button to the date
 * window. The constructor makes the objects and then the connections, whose handlers hold raw
 * pointers to what this part owns. Text picked in the date window goes into the main editor, while
 * its format number goes through an adapter into the speech markup.
 */
#include "app/parts/EditorToolsPart.h"

#include "app/ui/EditorAdapter.h"
#include "app/ui/MainWindow.h"
#include "core/Clock.h"
#include "core/CommandGuard.h"
#include "documents/texttools/DateFormatHolder.h"
#include "documents/ui/EditorInsert.h"
#include "documents/ui/EditorTools.h"
#include "documents/ui/Tfdateformat.h"
#include "reading/engine/SpeechMarkup.h"

#include <QAction>
#include <QToolButton>

namespace velmora {

namespace {

// The date window writes the format number here; the reading thread reads it with the markup.
class MarkupDateFormat final : public DateFormatHolder {
public:
    explicit MarkupDateFormat(SpeechMarkup &markup)
        : m_markup(markup)
    {
    }
    // Read from the markup's current values each time, so this adapter keeps no number of its own
    // that could fall out of step.
    int dateFormat() const override { return m_markup.values()->dateFormat; }
    void setDateFormat(int number) override { m_markup.setDateFormat(number); }

private:
    SpeechMarkup &m_markup;
};

} // namespace

// Defaulted here, where the held types are complete; the header only declares them. Members go in
// reverse order, so the date window goes before the format holder it was given.
EditorToolsPart::~EditorToolsPart() = default;

EditorToolsPart::EditorToolsPart(AppContext &context, const EditorToolsView &c)
{
    QWidget *window = context.window.widget();
    m_tools = std::make_unique<EditorTools>(context.editor.widget(), context.fontColorDialogs, context.settingsFile);
    m_tools->setAlignmentActions(c.N27, c.N28, c.N29);
    EditorTools *tools = m_tools.get();
    // Takes the command as a member pointer, so that each line below is one pairing of an action
    // with its method. The main window is the context object: its destruction ends the
    // connections.
    const auto wire = [window, tools](QAction *item, void (EditorTools::*command)()) {
        QObject::connect(item, &QAction::triggered, window, guarded([tools, command] { (tools->*command)(); }));
    };
    wire(c.N23, &EditorTools::N23Click);
    wire(c.N25, &EditorTools::N25Click);
    wire(c.N27, &EditorTools::N27Click);
    wire(c.N28, &EditorTools::N28Click);
    wire(c.N29, &EditorTools::N29Click);
    wire(c.CCtrlC2, &EditorTools::CCtrlC2Click);
    wire(c.VCtrlV3, &EditorTools::VCtrlV3Click);
    wire(c.XCtrlX1, &EditorTools::XCtrlX1Click);
    wire(c.ZCtrlZ1, &EditorTools::ZCtrlZ1Click);
    wire(c.A1, &EditorTools::A1Click);
    wire(c.HCtrlH1, &EditorTools::HCtrlH1Click);
    wire(c.VCtrlV1, &EditorTools::VCtrlV1Click);
    wire(c.XCtrlX2, &EditorTools::XCtrlX2Click);
    wire(c.DCtrlD1, &EditorTools::DCtrlD1Click);
    wire(c.ZCtrlZ2, &EditorTools::ZCtrlZ2Click);
    wire(c.N10, &EditorTools::N10Click);

    QPlainTextEdit *memo = context.editor.widget();
    QToolButton *timeButton = c.SB_time;
    m_dateFormat = std::make_unique<MarkupDateFormat>(context.markup);
    // The window is handed functions for inserting and placing instead of the editor and button
    // themselves; the position is worked out from the button when asked for, not here.
    m_dateWindow = std::make_unique<Tfdateformat>(
        *m_dateFormat, context.settingsFile, [memo](const QString &text) { inserttime(memo, text); }, context.clock,
        [timeButton] { return Tfdateformat::placeBelowToolBar(timeButton); });
    Tfdateformat *dateWindow = m_dateWindow.get();
    QObject::connect(c.SB_time, &QToolButton::clicked, window, guarded([dateWindow] { dateWindow->open(); }));
}

} // namespace velmora
