#include "core/IniFile.h"

#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"
#include "core/GbkText.h"
#include "core/RegularFileRead.h"
#include "core/SystemErrorText.h"

#include <QFileInfo>

#include <limits>

namespace velmora {

namespace {

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlankByte(v[b]))
        ++b;
    while (e > b && isBlankByte(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

bool hasHighBytes(QByteArrayView v)
{
    for (char c : v) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// Bytes that the character starting at i takes in GB18030: trail bytes of a two-byte character
// may be ASCII letters or ']' and must not be read as such.
qsizetype charLength(QByteArrayView v, qsizetype i)
{
    const auto b = static_cast<unsigned char>(v[i]);
    if (b < 0x81 || b == 0xFF || i + 1 >= v.size())
        return 1;
    const auto b2 = static_cast<unsigned char>(v[i + 1]);
    if (b2 >= 0x30 && b2 <= 0x39)
        return i + 3 < v.size() ? 4 : v.size() - i;
    return 2;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// A name to look for, prepared once per operation so that scanning a large file stays cheap.
class NameMatcher {
public:
    explicit NameMatcher(const QString &name)
        : m_text(name.trimmed())
        , m_bytes(GbkText::encode(m_text))
        , m_highBytes(hasHighBytes(m_bytes))
    {
    }

    bool matches(QByteArrayView candidate) const
    {
        if (candidate.size() == m_bytes.size() && equalFoldingAscii(candidate))
            return true;
        // Letters outside ASCII (Greek, Cyrillic, full-width Latin) fold too; rare enough that
        // decoding the candidate is affordable.
        if (m_highBytes && hasHighBytes(candidate))
            return QString::compare(GbkText::decode(candidate.toByteArray()), m_text, Qt::CaseInsensitive) == 0;
        return false;
    }

private:
    bool equalFoldingAscii(QByteArrayView candidate) const
    {
        qsizetype i = 0;
        while (i < candidate.size()) {
            const qsizetype n = charLength(candidate, i);
            if (n == 1) {
                if (asciiLower(candidate[i]) != asciiLower(m_bytes[i]))
                    return false;
            } else if (candidate.sliced(i, n) != QByteArrayView(m_bytes).sliced(i, n)) {
                return false;
            }
            i += n;
        }
        return true;
    }

    QString m_text;
    QByteArray m_bytes;
    bool m_highBytes;
};

// Where a key and its section were found in the file's bytes.
struct Location {
    bool sectionFound = false;
    qsizetype insertAt = -1;  // just after the last non-blank line of the first matching section
    bool keyFound = false;
    qsizetype valueStart = -1; // first byte after '='
    qsizetype valueEnd = -1;   // end of the key's line, terminator excluded
};

// One pass over the file: linear in its size whatever it holds (no per-line allocations).
Location locate(QByteArrayView data, const QString &section, const QString &key)
{
    const NameMatcher sectionName(section);
    const NameMatcher keyName(key);
    Location loc;
    bool inMatchingSection = false;
    bool inFirstMatchingSection = false;

    qsizetype pos = 0;
    // A UTF-8 byte-order mark left by an editor would otherwise hide the first section.
    if (data.startsWith("\xEF\xBB\xBF"))
        pos = 3;
    const qsizetype size = data.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        // CR LF, a lone LF and a lone CR all end a line.
        qsizetype next = end;
        if (next < size && data[next] == '\r')
            ++next;
        if (next < size && data[next] == '\n')
            ++next;

        const QByteArrayView line = trimmed(data.sliced(pos, end - pos));
        if (!line.isEmpty() && line[0] == '[') {
            qsizetype close = 1;
            while (close < line.size() && line[close] != ']')
                close += charLength(line, close);
            const QByteArrayView name = trimmed(line.sliced(1, qMin(close, line.size()) - 1));
            inMatchingSection = sectionName.matches(name);
            if (inMatchingSection && !loc.sectionFound) {
                loc.sectionFound = true;
                inFirstMatchingSection = true;
                loc.insertAt = next;
            } else {
                inFirstMatchingSection = false;
            }
        } else if (inMatchingSection && !line.isEmpty()) {
            if (inFirstMatchingSection)
                loc.insertAt = next;
            // '=' is below every trail byte of GB18030, so the first one found is a real one.
            const qsizetype eq = line.indexOf('=');
            if (eq >= 0 && keyName.matches(trimmed(line.first(eq)))) {
                loc.keyFound = true;
                loc.valueStart = (line.data() - data.data()) + eq + 1;
                loc.valueEnd = end;
                return loc;
            }
        }
        pos = next;
    }
    return loc;
}

// Every value and name stays on its own line: a line break inside one would start a new key or
// section in the file.
QByteArray oneLine(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return GbkText::encode(s);
}

bool endsWithLineBreak(const QByteArray &data)
{
    return data.isEmpty() || data.endsWith('\n') || data.endsWith('\r');
}

std::optional<qint64> parseDigits(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar ch : digits) {
        int d;
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * base + d;
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    return value;
}

} // namespace

IniWriteError::IniWriteError(const QString &path, const QString &reason)
    : std::runtime_error(cannotWriteText(path, reason).toUtf8().toStdString())
{
}

IniReadError::IniReadError(const QString &path, const QString &reason)
    : std::runtime_error(cannotReadText(path, reason).toUtf8().toStdString())
{
}

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

IniFile IniFile::program() { return IniFile(AppDir() + QStringLiteral("setinfo.ini")); }

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

QString IniFile::unreadableReason() const
{
    const RegularFileRead read = readRegularFile(m_path);
    return read.status == RegularFileRead::Status::Missing ? QString() : read.reason();
}

std::optional<int> IniFile::parseInteger(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.sliced(1);
    }
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hexadecimal gives the 32-bit pattern, so "$FF000000" reads as the negative number it
        // stands for.
        const auto v = parseDigits(t.sliced(t.front() == QLatin1Char('$') ? 1 : 2), 16);
        if (!v)
            return std::nullopt;
        const auto bits = static_cast<qint32>(static_cast<quint32>(*v));
        return negative ? static_cast<int>(0u - static_cast<quint32>(bits)) : bits;
    }
    const auto v = parseDigits(t, 10);
    if (!v)
        return std::nullopt;
    const qint64 signedValue = negative ? -*v : *v;
    if (signedValue < std::numeric_limits<qint32>::min() || signedValue > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<int>(signedValue);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const RegularFileRead read = readRegularFile(m_path);
    if (!read.ok())
        return defaultValue;
    const QByteArray &data = read.bytes;
    const Location loc = locate(data, section, key);
    if (!loc.keyFound)
        return defaultValue;
    const QByteArrayView value = trimmed(QByteArrayView(data).sliced(loc.valueStart, loc.valueEnd - loc.valueStart));
    return GbkText::decode(value.toByteArray());
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    return parseInteger(text).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QByteArray data;
    RegularFileRead old = readRegularFile(m_path);
    if (old.ok())
        data = std::move(old.bytes);
    else if (old.status != RegularFileRead::Status::Missing)
        // Rewriting a file that cannot be read would throw its other keys away.
        throw IniWriteError(m_path, old.reason());

    const QByteArray valueBytes = oneLine(value);
    const Location loc = locate(data, section, key);
    if (loc.keyFound && QByteArrayView(data).sliced(loc.valueStart, loc.valueEnd - loc.valueStart) == valueBytes) {
        // The file holds the value already: it stays as it is, without the syncs of a replacement.
        // A file that could not be replaced is still reported, as a write would find it: the new
        // file beside it is made and written, then dropped.
        AtomicFile probe(m_path);
        if (!probe.open() || !probe.write(data))
            throw IniWriteError(m_path, probe.errorString());
        return;
    }
    if (loc.keyFound) {
        data.replace(loc.valueStart, loc.valueEnd - loc.valueStart, valueBytes);
    } else {
        const QByteArray keyLine = oneLine(key.trimmed()) + '=' + valueBytes + "\r\n";
        if (loc.sectionFound) {
            QByteArray insert = keyLine;
            if (loc.insertAt == data.size() && !endsWithLineBreak(data))
                insert.prepend("\r\n");
            data.insert(loc.insertAt, insert);
        } else {
            if (!endsWithLineBreak(data))
                data.append("\r\n");
            data.append('[' + oneLine(section.trimmed()) + "]\r\n" + keyLine);
        }
    }

    // A crash or a full disk leaves either the old file or the new one, never half of it.
    QString reason;
    if (!AtomicFile::writeAll(m_path, data, &reason))
        throw IniWriteError(m_path, reason);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace velmora
