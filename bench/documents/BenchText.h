#pragma once
// Shared pieces of the document benchmarks: a large Chinese text in lines of about 200 bytes, an
// open dialog that answers with one path, and an editor for the document commands.

#include "core/DesktopServices.h"
#include "core/GbkText.h"
#include "documents/files/DocumentCommands.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace velmora::bench {

inline QString makeText(qint64 targetBytes)
{
    const QString sentences[] = {
        QStringLiteral("今天天气很好，我们一起去公园散步。"),
        QStringLiteral("他说：这本书的第12章写得最好！"),
        QStringLiteral("请在下午3点之前把报告交给王经理；谢谢。"),
        QStringLiteral("Velmora 可以朗读中文文本，也可以导出声音文件。"),
        QStringLiteral("春眠不觉晓，处处闻啼鸟，夜来风雨声，花落知多少？"),
    };
    QString text;
    text.reserve(targetBytes / 2 + 1024);
    qint64 bytes = 0;
    int i = 0;
    while (bytes < targetBytes) {
        QString line;
        while (GbkText::bytesOf(line) < 200)
            line += sentences[i++ % 5];
        bytes += GbkText::bytesOf(line) + 2;
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
}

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
