#pragma once
// Documents in the program: the current file with Save and Save as, and the file history.

#include "app/parts/AppPart.h"

#include <memory>

namespace velmora {

class DocumentFiles;
class DocumentText;
class HistoryStore;

class DocumentsPart final : public AppPart {
public:
    DocumentsPart();
    ~DocumentsPart() override;

    void create(AppContext &context) override;
    void addStartSteps(StartSteps &steps, AppContext &context) override;

    DocumentFiles &files() { return *m_files; }
    HistoryStore &history() { return *m_history; }

private:
    std::unique_ptr<HistoryStore> m_history;
    std::unique_ptr<DocumentText> m_text;
    std::unique_ptr<DocumentFiles> m_files;
};

} // namespace velmora
