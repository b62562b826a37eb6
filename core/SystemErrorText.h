#pragma once
// The reasons the system gives for a failed file or system call, in Chinese, and the sentences the
// program builds from them ("无法写入"…"：磁盘已满"). Every error the user reads about a file, a
// folder or a program we start takes its reason from here.

#include <QString>

namespace velmora {

// The reason for an errno value: "权限不够", "磁盘已满", ... An errno the table does not know
// gives "系统错误 N" with the C library's own text after it, the only place English may show.
QString systemErrorText(int errnum);

// The same for a reason the toolkit gave as text (QFile::errorString(), QProcess::errorString()):
// the C library's text of a known errno becomes its Chinese reason; a text already in Chinese stays;
// anything else comes after "系统错误：".
QString systemErrorText(const QString &toolkitReason);

// The errno whose C library text this is; 0 when none is.
int errnoOfText(const QString &text);

// "无法写入"path"：reason" and its kin. An empty reason gives the sentence alone.
QString cannotWriteText(const QString &path, const QString &reason);
QString cannotReadText(const QString &path, const QString &reason);
QString cannotCreateText(const QString &path, const QString &reason);

} // namespace velmora
