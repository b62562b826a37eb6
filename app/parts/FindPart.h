#pragma once
// The main window's find-and-replace strip: its fields and buttons in the strip's body, acting on
// the main editor, and the two pictures of its title bar that open and close it.

#include "app/parts/AppPart.h"
#include "app/ui/views/FindView.h"

class QPlainTextEdit;

namespace velmora {

class EditorAdapter;

class FindStrip;

class FindPart final : public AppPart {
public:
    FindPart(const FindView &view, EditorAdapter &editor);

    FindStrip *strip() const { return m_strip; }
    // The strip opened (with the side panel) and the focus in its pattern field.
    void open();
    // The strip closed, the focus in the editor.
    void close();
    bool isOpen() const;

private:
    void wireKeys();

    FindView m_view;
    QPlainTextEdit *m_editor;
    FindStrip *m_strip = nullptr; // a child of the strip's body
};

} // namespace velmora
