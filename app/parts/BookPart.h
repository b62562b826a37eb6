#pragma once
// Audiobooks in the program: the file menu's 导出有声书… opens the book dialog for the current
// document (or one the user picks), with the voice, rate and volume of the reading. The book is
// spoken by worker processes, not by the program's voice, so reading goes on meanwhile.

#include "app/parts/AppPart.h"
#include "app/ui/views/BookView.h"

namespace velmora {

class BookDialog;
class DocumentFiles;
class ReadingService;

class BookPart final : public AppPart {
public:
    BookPart(AppContext &context, const BookView &view, ReadingService &reading, DocumentFiles &documents);
    ~BookPart() override;

    void shutdown() override;
    // The exit command waits for no book: a running one is cancelled, its finished chapters stay.
    bool canExit() override;

    // Book1: the dialog, made on first use, set to the voice of the moment.
    void Book1Click();
    BookDialog *dialog() { return m_dialog; }

private:
    AppContext &m_context;
    BookView m_view;
    ReadingService &m_reading;
    DocumentFiles &m_documents;
    BookDialog *m_dialog = nullptr; // owned by the window
};

} // namespace velmora
