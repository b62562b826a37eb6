#pragma once
// Shared pieces of the document benchmarks: a large Chinese text in lines of about 200 bytes, an
// open dialog that answers with one path, and an editor for the document commands.

#include "bench/common/BenchText.h"
#include "core/DesktopServices.h"
#include "core/GbkText.h"
#include "documents/files/DocumentCommands.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace velmora::bench {

class OneFileDialog final : public FileDialogs {
public:
    QString path;
    QString getOpenFileName(const QString &, const QString &, const QString &, int *) override { return path; }
    QString getSaveFileName(const QString &, const QString &, const QString &, int *, bool) override { return {}; }
    QString getExistingDirectory(const QString &, const QString &) override { return {}; }
};

class EditEditor final : public DocumentEditor {
public:
    explicit EditEditor(QPlainTextEdit *e)
        : m_e(e)
    {
    }
    QString text() const override { return m_e->toPlainText(); }
    void setModified(bool m) override { m_e->document()->setModified(m); }
    bool isModified() const override { return m_e->document()->isModified(); }
    void setText(const QString &t) override { m_e->setPlainText(t); }

private:
    QPlainTextEdit *m_e;
};

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace velmora::bench
