#include "reading/readings/TableFile.h"

#include "core/AtomicFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::readings {

namespace {

constexpr qsizetype kAlign = 64;
// The delivered tables are a few tens of megabytes; a larger file is not one of them.
constexpr qint64 kMaxBytes = qint64(1) << 30;

// Copied to and from the file byte for byte. The fields leave no padding between them, and the
// places follow directly at byte 32.
struct Header {
    char magic[TableFile::kMagicSize];
    quint32 version;
    quint32 parts;
    quint64 size;     // of the whole file
    quint64 checksum; // over everything after the header
};
static_assert(sizeof(Header) == 32);

// Offsets count from the start of the file, and size leaves out the padding after the part.
struct Place {
    quint64 offset;
    quint64 size;
};

// Rounds up to the next multiple of 64: five parts need 32 + 5 * 16 = 112 bytes of header and
// places, so the first part starts at 128.
qsizetype aligned(qsizetype n) { return (n + kAlign - 1) / kAlign * kAlign; }

// The list of tables found whole: one identity a line, the newest last, a few kept.
constexpr qint64 kMaxCheckedList = 16 * 1024;
constexpr int kCheckedKept = 16;

QList<QByteArray> checkedIdentities(const QString &list)
{
    QFile file;
    QString ignored;
    if (list.isEmpty() || !TableFile::openRegular(file, list, kMaxCheckedList, &ignored))
        return {};
    return file.readAll().split('\n');
}

// A file's identity: what any change of it changes (the kernel sets the change time on every
// write, rename and change of its attributes). The checksum its header claims is added to it.
QByteArray identityOf(const struct stat &st)
{
    return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' '
        + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_ctim.tv_nsec));
}

// Four independent lanes of a multiply-and-rotate hash: fast enough to check a few megabytes at
// every start, and any changed, lost or moved byte changes it.
quint64 checksum(const uchar *data, qsizetype size)
{
    quint64 lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    qsizetype i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            quint64 w;
            std::memcpy(&w, data + i + 8 * k, 8);
            lane[k] = ((lane[k] ^ w) * 0x100000001B3ull);
            lane[k] = (lane[k] << 29) | (lane[k] >> 35);
        }
    }
    // The length is the seed, and the up to 31 bytes left after the last full block go in one at a
    // time before the lanes are folded in.
    quint64 h = quint64(size);
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    for (quint64 l : lane)
        h = ((h ^ l) * 0x9E3779B97F4A7C15ull) ^ (h >> 31);
    return h;
}

} // namespace

// The places must be known before the buffer can be made, so the layout is computed first and the
// bytes are copied afterwards.
QByteArray TableFile::Writer::finish(const char (&magic)[kMagicSize + 1], quint32 version) const
{
    const qsizetype headerSize = aligned(qsizetype(sizeof(Header) + sizeof(Place) * m_parts.size()));
    std::vector<Place> places;
    qsizetype at = headerSize;
    for (const QByteArray &p : m_parts) {
        places.push_back({quint64(at), quint64(p.size())});
        at = aligned(at + p.size());
    }
    // Zero filling gives the padding between parts a fixed value, which matters because the
    // checksum covers it too.
    QByteArray out(at, '\0');
    uchar *data = reinterpret_cast<uchar *>(out.data());
    std::memcpy(data + sizeof(Header), places.data(), sizeof(Place) * places.size());
    for (size_t k = 0; k < m_parts.size(); ++k)
        std::memcpy(data + places[k].offset, m_parts[k].constData(), size_t(m_parts[k].size()));
    Header header;
    std::memcpy(header.magic, magic, kMagicSize);
    header.version = version;
    header.parts = quint32(m_parts.size());
    header.size = quint64(at);
    // Taken only now that places and parts are in the buffer. The header stays outside the sum
    // because it holds the result.
    header.checksum = checksum(data + sizeof(Header), at - qsizetype(sizeof(Header)));
    std::memcpy(data, &header, sizeof(Header));
    return out;
}

// Defined here because the header only declares QFile, and destroying the unique_ptr needs the
// complete type.
TableFile::~TableFile() = default;

bool TableFile::openRegular(QFile &file, const QString &path, qint64 maxBytes, QString *error, struct stat *info)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("不是本程序的读音表文件（不是普通文件）");
        return false;
    }
    if (info)
        *info = st;
    if (st.st_size > maxBytes) {
        ::close(fd);
        *error = QStringLiteral("不是本程序的读音表文件（%1 字节，太大）").arg(qint64(st.st_size));
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    return true;
}

// The array has one char more than kMagicSize for the literal's closing zero, which is not
// compared.
bool TableFile::looksLike(QByteArrayView start, const char (&magic)[kMagicSize + 1])
{
    return start.size() >= kMagicSize && std::memcmp(start.data(), magic, kMagicSize) == 0;
}

bool TableFile::check(const char *magic, quint32 version, int parts, QString *error, const QByteArray &identity,
                      const QString &checkedList)
{
    Header header;
    if (m_size < qsizetype(sizeof(Header)) || std::memcmp(m_data, magic, kMagicSize) != 0) {
        *error = QStringLiteral("不是本程序的读音表文件");
        return false;
    }
    std::memcpy(&header, m_data, sizeof(Header));
    if (header.version != version || header.parts != quint32(parts)) {
        *error = QStringLiteral("读音表文件的版本不对（%1）").arg(header.version);
        return false;
    }
    const quint64 placesEnd = sizeof(Header) + sizeof(Place) * quint64(parts);
    if (header.size != quint64(m_size) || placesEnd > quint64(m_size)) {
        *error = QStringLiteral("读音表文件不完整（%1 字节，应为 %2 字节）").arg(m_size).arg(header.size);
        return false;
    }
    const QByteArray known = identity.isEmpty() ? QByteArray() : identity + ' ' + QByteArray::number(header.checksum, 16);
    QList<QByteArray> checked = known.isEmpty() ? QList<QByteArray>() : checkedIdentities(checkedList);
    if (known.isEmpty() || !checked.contains(known)) {
        if (checksum(m_data + sizeof(Header), m_size - qsizetype(sizeof(Header))) != header.checksum) {
            *error = QStringLiteral("读音表文件已损坏（校验和不符）");
            return false;
        }
        if (!known.isEmpty()) {
            // Remembered for the next start; a list that cannot be written only costs the
            // checksum again then.
            checked.removeAll(QByteArray());
            checked.append(known);
            while (checked.size() > kCheckedKept)
                checked.removeFirst();
            AtomicFile::writeAll(checkedList, checked.join('\n') + '\n');
        }
    }
    m_parts.clear();
    for (int k = 0; k < parts; ++k) {
        Place place;
        std::memcpy(&place, m_data + sizeof(Header) + sizeof(Place) * size_t(k), sizeof(Place));
        if (place.offset % kAlign != 0 || place.offset > quint64(m_size) || place.size > quint64(m_size) - place.offset) {
            *error = QStringLiteral("读音表文件已损坏（第 %1 部分的位置不对）").arg(k + 1);
            return false;
        }
        m_parts.emplace_back(reinterpret_cast<const char *>(m_data + place.offset), qsizetype(place.size));
    }
    return true;
}

std::shared_ptr<const TableFile> TableFile::open(const QString &path, const char (&magic)[kMagicSize + 1],
                                                 quint32 version, int parts, QString *error,
                                                 const QString &checkedList)
{
    std::shared_ptr<TableFile> file(new TableFile);
    file->m_file = std::make_unique<QFile>(path);
    struct stat st {};
    if (!openRegular(*file->m_file, path, kMaxBytes, error, &st))
        return nullptr;
    file->m_size = file->m_file->size();
    if (file->m_size > 0) {
        file->m_data = file->m_file->map(0, file->m_size);
        if (!file->m_data) { // not mappable: read it in one block instead
            file->m_bytes = file->m_file->readAll();
            file->m_data = reinterpret_cast<const uchar *>(file->m_bytes.constData());
            file->m_size = file->m_bytes.size();
        }
    }
    if (!file->m_data) {
        static const uchar none = 0;
        file->m_data = &none;
    }
    const QByteArray identity = checkedList.isEmpty() ? QByteArray() : identityOf(st);
    if (!file->check(magic, version, parts, error, identity, checkedList))
        return nullptr;
    return file;
}

std::shared_ptr<const TableFile> TableFile::fromBytes(QByteArray bytes, const char (&magic)[kMagicSize + 1],
                                                      quint32 version, int parts, QString *error)
{
    std::shared_ptr<TableFile> file(new TableFile);
    // A QByteArray's data is aligned for any of the tables' arrays (it comes from malloc).
    file->m_bytes = std::move(bytes);
    file->m_data = reinterpret_cast<const uchar *>(file->m_bytes.constData());
    file->m_size = file->m_bytes.size();
    if (!file->check(magic, version, parts, error))
        return nullptr;
    return file;
}

} // namespace velmora::readings
