#pragma once
// The mark of the word being read, drawn over the editor. The chunk being read is the editor's
// selection, which the reading commands need as it is, and the editor paints its selection over
// any extra selection of its own; so the word is marked on a layer above the text: a frame and an
// underline in the colour of the selected text, which the user's colours keep readable on the
// highlight, or in the text's colour where the word lies outside the selection. The caret, the
// selection and the text stay as they are.

#include <QWidget>

class QPlainTextEdit;

namespace velmora {

class WordMarkOverlay final : public QWidget {
public:
    // Lives on the editor's viewport, as large as it.
    explicit WordMarkOverlay(QPlainTextEdit *editor);

    // The characters [position, position + length) of the document; length 0: no mark.
    void setMark(int position, int length);
    // Whether each new mark's word is told to assistive technology (a name change of this layer,
    // whose name is the word); off, the layer has no name and tells nothing.
    void setAnnounce(bool on);
    bool announces() const { return m_announce; }
    void clearMark() { setMark(0, 0); }
    int markPosition() const { return m_position; }
    int markLength() const { return m_length; }
    // The mark's rectangles in the viewport, one per display line it covers.
    QList<QRect> markRects() const;
    // The colour the mark is drawn in now.
    QColor markColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_editor;
    int m_position = 0;
    int m_length = 0;
    bool m_announce = false;
};

} // namespace velmora
