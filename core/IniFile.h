#pragma once
// The settings file "setinfo.ini": sections of KEY=value lines in GB18030, names matched without
// regard to case. Nothing is cached: every read opens the file, every write reaches the file at
// once and atomically (a new file renamed over the old one). Only a regular file of at most
// kOwnFileMaxBytes is read (see RegularFileRead).

#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace velmora {

// Raised by a write that cannot reach the file; what() names the path and the system's reason
// ("无法写入"…/setinfo.ini"：磁盘已满").
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString &path, const QString &reason = QString());
    QString message() const { return QString::fromUtf8(what()); }
};

// Raised where the file must be read and what lies at its name cannot be ("无法读取"…/setinfo.ini"：
// 不是普通文件（而是管道、设备或套接字）").
class IniReadError : public std::runtime_error {
public:
    IniReadError(const QString &path, const QString &reason);
};

class IniFile {
public:
    explicit IniFile(QString path);
    // AppDir() + "setinfo.ini".
    static IniFile program();

    QString path() const { return m_path; }
    bool exists() const;
    // Why the file cannot be read ("文件太大（超过 4 MB）"); empty when it can, or when there is
    // none. The reads below then give their defaults, and the writes refuse to replace it.
    QString unreadableReason() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal with optional sign, or "$"/"0x" hexadecimal; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer: not 0 is true; missing or not a number gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // The number rule of readInteger: blanks around it ignored, optional sign, decimal within the
    // signed 32-bit range, or "$"/"0x" hexadecimal up to FFFFFFFF taken as a 32-bit pattern.
    static std::optional<int> parseInteger(QStringView text);

private:
    QString m_path;
};

} // namespace velmora
