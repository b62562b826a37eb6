// Where the open and save dialogs start: the current document's folder, the last folder chosen
// (kept in the settings file), the Documents folder; and Save as following the same rule.

#include "documents/files/DialogFolders.h"
#include "documents/files/DocumentFiles.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class Folders : public ::testing::Test {
protected:
    QString make(const QString &name)
    {
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    IniFile settings() const { return IniFile(root.filePath(QStringLiteral("setinfo.ini"))); }

    QTemporaryDir root;
};

class NoText final : public DocumentText {
public:
    QString text() const override { return QStringLiteral("文字"); }
    void setModified(bool) override {}
};

} // namespace

TEST_F(Folders, TheFirstFolderThatExistsWins)
{
    const QString docs = make(QStringLiteral("文档"));
    const QString work = make(QStringLiteral("work"));
    const QString last = make(QStringLiteral("last"));
    const QString gone = root.filePath(QStringLiteral("gone"));
    QFile plain(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        QString current, last, expected;
    } cases[] = {
        {work + QStringLiteral("/a.txt"), last, work},    // the document's folder before the last one
        {work + QStringLiteral("/gone.txt"), last, work}, // the file need not exist, its folder must
        {gone + QStringLiteral("/a.txt"), last, last},    // a document in a folder gone: the last one
        {QString(), last, last},
        {QString(), last + QLatin1Char('/'), last},
        {QString(), gone, docs},
        {QString(), plain.fileName(), docs}, // a file where the folder was
        {QString(), QString(), docs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.current + QStringLiteral(" | ") + c.last).toStdString());
        EXPECT_EQ(chooseStartFolder(c.current, c.last, docs), c.expected);
    }
}

TEST_F(Folders, TheLastFolderChosenIsKeptInTheSettingsFile)
{
    const QString work = make(QStringLiteral("work"));
    const QString other = make(QStringLiteral("other"));
    const DialogFolders folders(settings());
    EXPECT_EQ(folders.startFolder(QString()), documentsFolder());

    folders.remember(work + QStringLiteral("/报告.txt"));
    EXPECT_EQ(settings().readString(QStringLiteral("System"), QStringLiteral("Dialogfolder"), QString()), work);
    EXPECT_EQ(DialogFolders(settings()).startFolder(QString()), work);
    // The current document still comes first; a cancelled dialog keeps what was there.
    EXPECT_EQ(folders.startFolder(other + QStringLiteral("/x.txt")), other);
    folders.remember(QString());
    EXPECT_EQ(folders.startFolder(QString()), work);

    // A settings file that cannot be written costs only the convenience, never the command.
    const DialogFolders unwritable(IniFile(root.filePath(QStringLiteral("no/such/folder/setinfo.ini"))));
    EXPECT_NO_THROW(unwritable.remember(other + QStringLiteral("/y.txt")));
    EXPECT_EQ(unwritable.startFolder(QString()), documentsFolder());
}

TEST_F(Folders, SaveAsStartsBesideTheDocumentElseWhereTheUserLastWas)
{
    const QString work = make(QStringLiteral("work"));
    const QString last = make(QStringLiteral("last"));
    NoText text;
    test::FakeMessageBoxes boxes;
    test::FakeFileDialogs dialogs;
    DocumentFiles files(DocumentServices{text, dialogs, {}});
    files.setDialogFolders(DialogFolders(settings()));

    dialogs.nextPaths = {last + QStringLiteral("/new.txt")};
    files.N21Click(); // untitled, nothing chosen before: the Documents folder
    files.setCurrentFileName(work + QStringLiteral("/doc.txt"));
    dialogs.nextPaths = {QString()};
    files.N21Click();
    files.setCurrentFileName(QString());
    dialogs.nextPaths = {QString()};
    files.N21Click(); // untitled again: where the first Save as went

    ASSERT_EQ(dialogs.requests.size(), 3);
    EXPECT_EQ(dialogs.requests.at(0).dir, documentsFolder());
    EXPECT_EQ(dialogs.requests.at(1).dir, work);
    EXPECT_EQ(dialogs.requests.at(2).dir, last);
}
