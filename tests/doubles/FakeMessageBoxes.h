#pragma once
// Answers the program's message boxes without a window and records what they said.

#include "core/FunctionUnit.h"

#include <QList>
#include <QString>

namespace velmora::test {

class FakeMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        QString kind; // "warning", "ask", "information", "error"
        QString title;
        QString text;
    };

    FakeMessageBoxes() { setMessageBoxes(this); }
    ~FakeMessageBoxes() override { setMessageBoxes(nullptr); }

    void warning(const QString &text) override { shown.append({QStringLiteral("warning"), QStringLiteral("警告"), text}); }
    bool askYesNo(const QString &text) override;
    // kind "askNo"; answers from nextAnswers like askYesNo.
    bool askYesNoDefaultNo(const QString &text) override;
    void information(const QString &text) override { shown.append({QStringLiteral("information"), QStringLiteral("提示"), text}); }
    void error(const QString &title, const QString &text) override { shown.append({QStringLiteral("error"), title, text}); }
    void message(const QString &title, const QString &text) override { shown.append({QStringLiteral("message"), title, text}); }
    // kind "ask3"; answers from nextChoices, Cancel when none is left.
    Choice askYesNoCancel(const QString &text) override;

    // Answers of the next questions, in order; false (No) when none is left.
    QList<bool> nextAnswers;
    QList<Choice> nextChoices;
    QList<Shown> shown;
};

} // namespace velmora::test
