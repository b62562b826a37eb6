#pragma once
// The program's reading tables in the form made at build time: a header naming the kind of
// table and its version, the places of its parts and a checksum over them, then the parts, each
// aligned for the arrays it holds. Read by mapping the file into memory, so that start-up only
// checks it; a file that is cut short, of another kind or damaged is refused with the reason.
// The checksum runs over the whole file once: a list of the files found whole (by their device,
// inode, size, change times and checksum) spares it later starts, which check the header and the
// size, and any change of the file (which changes its change time) has it checked again.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class QFile;
struct stat;

namespace velmora::readings {

class TableFile {
public:
    static constexpr int kMagicSize = 8;

    // Collects the parts and makes the file's bytes.
    class Writer {
    public:
        void add(QByteArrayView part) { m_parts.emplace_back(part.data(), part.size()); }
        template<class T>
        void addArray(std::span<const T> items)
        {
            add(QByteArrayView(reinterpret_cast<const char *>(items.data()), qsizetype(items.size_bytes())));
        }
        QByteArray finish(const char (&magic)[kMagicSize + 1], quint32 version) const;

    private:
        std::vector<QByteArray> m_parts;
    };

    ~TableFile();

    // The file mapped, or nullptr with *error set (in the user's words). checkedList: the file that
    // remembers the tables found whole (none: the checksum runs every time).
    static std::shared_ptr<const TableFile> open(const QString &path, const char (&magic)[kMagicSize + 1],
                                                 quint32 version, int parts, QString *error,
                                                 const QString &checkedList = QString());
    // The same checks on bytes in memory (tests, and where mapping is not possible).
    static std::shared_ptr<const TableFile> fromBytes(QByteArray bytes, const char (&magic)[kMagicSize + 1],
                                                      quint32 version, int parts, QString *error);
    // Opens path for reading without waiting on it (a FIFO or a device never blocks the caller)
    // and refuses anything but a regular file of at most maxBytes; *error in the user's words.
    // info: the file's status as it was opened.
    static bool openRegular(QFile &file, const QString &path, qint64 maxBytes, QString *error,
                            struct stat *info = nullptr);
    // True when the file begins as a file of this kind, whatever its state.
    static bool looksLike(QByteArrayView start, const char (&magic)[kMagicSize + 1]);

    QByteArrayView part(int i) const { return m_parts[size_t(i)]; }
    // Part i as an array of T; empty when its size is not a whole number of T.
    template<class T>
    std::span<const T> array(int i) const
    {
        const QByteArrayView p = part(i);
        if (p.size() % qsizetype(sizeof(T)) != 0)
            return {};
        return {reinterpret_cast<const T *>(p.data()), size_t(p.size()) / sizeof(T)};
    }
    qsizetype size() const { return m_size; }

private:
    TableFile() = default;
    bool check(const char *magic, quint32 version, int parts, QString *error, const QByteArray &identity = {},
               const QString &checkedList = {});

    std::unique_ptr<QFile> m_file;
    QByteArray m_bytes;
    const uchar *m_data = nullptr;
    qsizetype m_size = 0;
    std::vector<QByteArrayView> m_parts;
};

} // namespace velmora::readings
