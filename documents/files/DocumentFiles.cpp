#include "documents/files/DocumentFiles.h"

#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

const QString kTextSuffix = QStringLiteral(".txt");

QByteArray digestOf(const QString &text)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
                                    QCryptographicHash::Sha256);
}

} // namespace

bool isSaveTarget(const QString &fileName) { return fileName.endsWith(kTextSuffix, Qt::CaseInsensitive); }

DocumentFiles::DocumentFiles(DocumentServices services)
    : m_services(std::move(services))
{
}

void DocumentFiles::setCurrentFileName(const QString &fileName, const FileEncoding &encoding)
{
    m_fileName = fileName;
    m_encoding = encoding;
    m_lineBreak = LineBreak::CrLf;
    m_textIsFromFile = !fileName.isEmpty();
    forgetUnreadable();
}

void DocumentFiles::setLoadedFile(const QString &fileName, const DecodedText &decoded)
{
    setCurrentFileName(fileName, decoded.encoding);
    m_lineBreak = decoded.lineBreak;
    if (decoded.unreadableBytes > 0 && !fileName.isEmpty()) {
        m_unreadable = decoded.unreadableBytes;
        m_original = decoded.original;
        m_loadedDigest = digestOf(decoded.text);
    }
}

void DocumentFiles::setNameOfUnloadedFile(const QString &fileName)
{
    m_fileName = fileName;
    m_encoding = TextFileEncoding::Gb18030;
    m_lineBreak = LineBreak::CrLf;
    m_textIsFromFile = false;
    forgetUnreadable();
}

void DocumentFiles::forgetUnreadable()
{
    m_unreadable = 0;
    m_original.clear();
    m_loadedDigest.clear();
}

bool DocumentFiles::SB_saveClick()
{
    if (m_services.requestStop)
        m_services.requestStop();
    if (hasSaveTarget())
        return m_unreadable > 0 ? saveOverUnreadable() : write(m_fileName);

    QString target = askForFile();
    if (target.isEmpty())
        return false;
    if (!isSaveTarget(target))
        target += kTextSuffix;
    if (QFileInfo::exists(target)
        && !AskYesNo(QStringLiteral("该文件: ") + target + QStringLiteral(" 已存在，要覆盖它吗？")))
        return false;
    // The document stays untitled: the next Save asks again.
    return write(target);
}

void DocumentFiles::N21Click()
{
    if (m_services.requestStop)
        m_services.requestStop();
    const QString target = askForFile();
    if (target.isEmpty())
        return;
    // The dialog is told not to ask (Save asks its own question), so Save as asks here. A folder
    // of that name is no file to replace: the write fails and says so.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir()
        && !AskYesNo(QStringLiteral("%1 已存在，要替换吗？").arg(QDir::toNativeSeparators(target))))
        return;
    write(target);
}

bool DocumentFiles::saveOverUnreadable()
{
    if (digestOf(m_services.editor.text()) == m_loadedDigest) {
        // Unchanged: the file's own bytes go back, the unreadable ones with them.
        writeFileAtomically(m_fileName, m_original);
        m_services.editor.setModified(false);
        return true;
    }
    const MessageBoxes::Choice choice = AskYesNoCancel(
        QStringLiteral("文件 \"%1\" 中有 %2 个字节无法读取，覆盖保存会把它们换成替换字符“\uFFFD”。\n"
                       "要覆盖原文件吗？选“否”另存为其他文件。")
            .arg(QDir::toNativeSeparators(m_fileName))
            .arg(m_unreadable));
    if (choice == MessageBoxes::Choice::Cancel)
        return false;
    if (choice == MessageBoxes::Choice::Yes) {
        if (!write(m_fileName))
            return false;
        forgetUnreadable(); // the file now holds what the editor shows
        return true;
    }
    const QString target = askForFile();
    return !target.isEmpty() && write(target);
}

QString DocumentFiles::askForFile() const
{
    // Beside the current file when there is one, so that a converted document is saved next to
    // its original; otherwise where the user last chose a document, as the open dialog does.
    const QString dir = m_folders.startFolder(m_fileName);
    // The overwrite question is the command's own (Save and Save as each ask theirs).
    const QString chosen = m_services.dialogs.getSaveFileName(QStringLiteral("另存为"), dir,
                                                              QStringLiteral("文本文件(*.txt)"), nullptr, false);
    m_folders.remember(chosen);
    return chosen;
}

bool DocumentFiles::write(const QString &path)
{
    const QString text = m_services.editor.text();
    if (!canEncode(text, m_encoding)) {
        // Written in its own character set the text would lose characters to "?".
        if (!AskYesNo(QStringLiteral("文中有 %1 编码无法保存的字符，要改用 UTF-8 编码保存吗？").arg(m_encoding.displayName())))
            return false;
        m_encoding = TextFileEncoding::Utf8WithBom;
    }
    writeFileAtomically(path, encodeTextFile(text, m_encoding, m_lineBreak));
    m_services.editor.setModified(false);
    return true;
}

} // namespace velmora
