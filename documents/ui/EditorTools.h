#pragma once
// The main editor's look (font, background colour, alignment) and its clipboard and selection
// commands, as the menus of the main window offer them.
//
// Failures: the font and background commands change the editor first and write [Memo] of
// "setinfo.ini" afterwards, so a settings file that cannot be written never costs the user the new
// look. The IniWriteError of such a write ("无法写入"<path>"：<reason>") is not caught here: it
// reaches the caller, which shows the application's standard error box. The keys written before the
// failing one stay written.

#include "core/Settings.h"

#include <QObject>

class QAction;
class QFont;
class QPlainTextEdit;

namespace velmora {

class FontColorDialogs;

class EditorTools final : public QObject {
    Q_OBJECT
public:
    // editor: the main editor, which must outlive this object. settingsFile: "setinfo.ini".
    EditorTools(QPlainTextEdit *editor, FontColorDialogs &dialogs, IniFile settingsFile,
                QObject *parent = nullptr);

    // The menu items "left", "centre" and "right" that the alignment commands check; any may be
    // null. The items are not connected here: the main window wires them to N27Click..N29Click.
    void setAlignmentActions(QAction *left, QAction *centre, QAction *right);

    // The font as [Memo] fontsize holds it: points, rounded; a font sized in pixels is converted at
    // the editor's screen resolution.
    static int pointSizeOf(const QFont &font, int logicalDpiY);

public Q_SLOTS:
    // Font dialog on the editor's font; confirmed, the editor takes the chosen font and a colour
    // dialog on the text colour follows (cancelled: the colour stays). Either way [Memo] fontcolor,
    // fontsize, fontname and FontStyle then describe the editor. Throws IniWriteError (see above).
    void N23Click();
    // Colour dialog on the editor's background; the dialog's colour (the one it was given when
    // cancelled) becomes the background and [Memo] memocolor. Throws IniWriteError (see above).
    void N25Click();

    // Select the whole text and align all of it left, centred or right; the matching item is
    // checked and the other two unchecked. Not stored, not an edit of the text.
    void N27Click();
    void N28Click();
    void N29Click();

    // The edit menu.
    void CCtrlC2Click(); // copy the selection
    void VCtrlV3Click(); // paste, replacing the selection
    void XCtrlX1Click(); // cut
    void ZCtrlZ1Click(); // undo the last change
    void A1Click();      // select the whole text

    // The editor's context menu; all but delete run the edit menu's command.
    void HCtrlH1Click();
    void VCtrlV1Click();
    void XCtrlX2Click();
    void DCtrlD1Click(); // delete the selection, the clipboard stays as it is
    void ZCtrlZ2Click();
    void N10Click();

private:
    void align(Qt::Alignment alignment, QAction *chosen);
    void writeFont();

    QPlainTextEdit *m_editor;
    FontColorDialogs &m_dialogs;
    Settings m_settings;
    QAction *m_left = nullptr;
    QAction *m_centre = nullptr;
    QAction *m_right = nullptr;
};

} // namespace velmora
