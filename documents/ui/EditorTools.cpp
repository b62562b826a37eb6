#include "documents/ui/EditorTools.h"

#include "documents/ui/FontColorDialogs.h"

#include <QAction>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

FontStyles stylesOf(const QFont &font)
{
    FontStyles styles;
    styles.setFlag(FontStyle::Bold, font.bold());
    styles.setFlag(FontStyle::Italic, font.italic());
    styles.setFlag(FontStyle::Underline, font.underline());
    styles.setFlag(FontStyle::StrikeOut, font.strikeOut());
    return styles;
}

quint32 colorValue(const QColor &color) { return colorFromRgb(color.red(), color.green(), color.blue()); }

} // namespace

EditorTools::EditorTools(QPlainTextEdit *editor, FontColorDialogs &dialogs, IniFile settingsFile, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_dialogs(dialogs)
    , m_settings(std::move(settingsFile))
{
}

void EditorTools::setAlignmentActions(QAction *left, QAction *centre, QAction *right)
{
    m_left = left;
    m_centre = centre;
    m_right = right;
}

int EditorTools::pointSizeOf(const QFont &font, int logicalDpiY)
{
    if (font.pointSizeF() > 0)
        return std::max(1, qRound(font.pointSizeF()));
    if (font.pixelSize() > 0 && logicalDpiY > 0)
        return std::max(1, qRound(font.pixelSize() * 72.0 / logicalDpiY));
    return 1;
}

void EditorTools::N23Click()
{
    const int dpi = m_editor->logicalDpiY();
    // The dialog and the settings speak points, while the designed editor font is sized in pixels.
    QFont initial = m_editor->font();
    initial.setPointSize(pointSizeOf(initial, dpi));

    if (std::optional<QFont> chosen = m_dialogs.getFont(initial, QStringLiteral("字体"))) {
        // Whole points only, as fontsize stores them, so that the next start shows the same font.
        chosen->setPointSize(pointSizeOf(*chosen, dpi));
        m_editor->setFont(*chosen);
        // The toolkit's font dialog has no colour, so the text colour is the font step's second
        // question; cancelling it keeps the colour the text has.
        const QColor current = m_editor->palette().color(QPalette::Text);
        if (std::optional<QColor> colour = m_dialogs.getColor(current, QStringLiteral("文字颜色"))) {
            QPalette palette = m_editor->palette();
            palette.setColor(QPalette::Text, *colour);
            m_editor->setPalette(palette);
        }
    }
    // Written also when cancelled, so that [Memo] describes the whole of what the editor shows.
    writeFont();
}

void EditorTools::writeFont()
{
    const QFont font = m_editor->font();
    m_settings.setFontColor(colorValue(m_editor->palette().color(QPalette::Text)));
    m_settings.setFontSize(pointSizeOf(font, m_editor->logicalDpiY()));
    m_settings.setFontName(font.family());
    m_settings.setFontStyle(stylesOf(font));
}

void EditorTools::N25Click()
{
    const QColor current = m_editor->palette().color(QPalette::Base);
    const QColor chosen = m_dialogs.getColor(current, QStringLiteral("颜色")).value_or(current);

    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, chosen);
    m_editor->setPalette(palette);
    m_settings.setMemoColor(colorValue(chosen));
}

void EditorTools::N27Click() { align(Qt::AlignLeft, m_left); }
void EditorTools::N28Click() { align(Qt::AlignHCenter, m_centre); }
void EditorTools::N29Click() { align(Qt::AlignRight, m_right); }

void EditorTools::align(Qt::Alignment alignment, QAction *chosen)
{
    m_editor->selectAll();
    // The plain-text layout draws every block with the document's text option and ignores the
    // alignment of block formats. The option also costs nothing on a large text, is no edit (the
    // text stays unmodified and out of the undo history) and holds for a text opened later, as the
    // checked menu item says.
    QTextDocument *document = m_editor->document();
    QTextOption option = document->defaultTextOption();
    option.setAlignment(alignment);
    document->setDefaultTextOption(option);

    for (QAction *action : {m_left, m_centre, m_right}) {
        if (action)
            action->setChecked(action == chosen);
    }
}

void EditorTools::CCtrlC2Click() { m_editor->copy(); }
void EditorTools::VCtrlV3Click() { m_editor->paste(); }
void EditorTools::XCtrlX1Click() { m_editor->cut(); }
void EditorTools::ZCtrlZ1Click() { m_editor->undo(); }
void EditorTools::A1Click() { m_editor->selectAll(); }

void EditorTools::HCtrlH1Click() { CCtrlC2Click(); }
void EditorTools::VCtrlV1Click() { VCtrlV3Click(); }
void EditorTools::XCtrlX2Click() { XCtrlX1Click(); }
void EditorTools::ZCtrlZ2Click() { ZCtrlZ1Click(); }
void EditorTools::N10Click() { A1Click(); }

void EditorTools::DCtrlD1Click()
{
    // A read-only editor already refuses cut and paste; deleting must not get round that.
    if (m_editor->isReadOnly())
        return;
    QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.removeSelectedText();
    m_editor->setTextCursor(cursor);
}

} // namespace velmora
