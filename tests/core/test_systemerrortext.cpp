// The system's reasons in Chinese: the errno table, the toolkit's English texts read back into it,
// and the sentences built around them.
#include "core/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace velmora;

TEST(SystemErrorText, CommonErrnoValuesHaveChineseReasons)
{
    const struct {
        int errnum;
        const char *reason;
    } cases[] = {
        {EACCES, "权限不够"},       {ENOSPC, "磁盘已满"},       {EROFS, "磁盘是只读的"},
        {ENOENT, "文件或文件夹不存在"}, {EISDIR, "这是一个文件夹"}, {EDQUOT, "超出磁盘配额"},
        {EFBIG, "文件太大"},        {ENAMETOOLONG, "文件名太长"}, {EPERM, "不允许这个操作"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errnum);
        EXPECT_EQ(systemErrorText(c.errnum), QString::fromUtf8(c.reason));
        // The toolkit hands the C library's text on; it reads back to the same reason.
        EXPECT_EQ(systemErrorText(QString::fromLocal8Bit(std::strerror(c.errnum))), QString::fromUtf8(c.reason));
        EXPECT_EQ(errnoOfText(QString::fromLocal8Bit(std::strerror(c.errnum))), c.errnum);
    }
}

TEST(SystemErrorText, WhatTheTableDoesNotKnowKeepsTheSystemsWordsAfterChinese)
{
    const int unusual = EKEYREJECTED;
    const QString text = systemErrorText(unusual);
    EXPECT_TRUE(text.startsWith(QStringLiteral("系统错误 %1（").arg(unusual))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(unusual)))) << text.toStdString();

    EXPECT_EQ(systemErrorText(QStringLiteral("No file to open")), QStringLiteral("系统错误：No file to open"));
    EXPECT_EQ(errnoOfText(QStringLiteral("No file to open")), 0);
    // A reason already in Chinese, or none, passes as it is.
    EXPECT_EQ(systemErrorText(QStringLiteral("磁盘已满")), QStringLiteral("磁盘已满"));
    EXPECT_EQ(systemErrorText(QString()), QString());
}

TEST(SystemErrorText, SentencesNameThePathThenTheReason)
{
    EXPECT_EQ(cannotWriteText(QStringLiteral("/home/u/文章.txt"), systemErrorText(EACCES)),
              QStringLiteral("无法写入\"/home/u/文章.txt\"：权限不够"));
    EXPECT_EQ(cannotReadText(QStringLiteral("/a"), QStringLiteral("磁盘已满")), QStringLiteral("无法读取\"/a\"：磁盘已满"));
    EXPECT_EQ(cannotCreateText(QStringLiteral("/a"), QString()), QStringLiteral("无法建立\"/a\""));
}
