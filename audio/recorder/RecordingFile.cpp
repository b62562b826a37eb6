/*
 * Turns sample blocks from the capture callback into a WAV file on disk. create() writes an empty
 * header and starts the writer thread; feed() pushes into the ring, and run() pops, writes and now
 * and then corrects the sizes in the header. finish() joins that thread before it trims, syncs and
 * closes the file. m_mutex guards the flags, the error text and the byte count, and is not held
 * during disk access, so feed() does not wait for the disk.
 */
#include "audio/recorder/RecordingFile.h"

#include "core/SystemErrorText.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

// About 12 s of sound: a disk that stalls for that long loses samples, speech and music do not.
constexpr size_t kRingBytes = 2 * 1024 * 1024;
// The most one write takes from the ring: 65536 bytes are 16384 frames, about 0.37 s of sound.
constexpr size_t kChunkBytes = 64 * 1024;
// feed() does not notify m_wake, so this timeout is how the writer comes to see new samples. In
// 100 ms about 17640 bytes arrive, far less than the ring holds.
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr auto kPatchEvery = std::chrono::milliseconds(1000);

// The RIFF size leaves out the first 8 bytes of the file, hence 36 and not 44. One second of
// sound, 176400 bytes, gives 176436 at offset 4 and 176400 at offset 40. Both fit 32 bits because
// create() caps the limit at kMaxRecordingBytes.
void header(char out[kRecordHeaderBytes], qint64 dataBytes)
{
    const auto u32 = [&](int at, quint32 v) { qToLittleEndian(v, out + at); };
    const auto u16 = [&](int at, quint16 v) { qToLittleEndian(v, out + at); };
    std::memcpy(out, "RIFF", 4);
    u32(4, quint32(36 + dataBytes));
    std::memcpy(out + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, kRecordChannels);
    u32(24, kRecordRate);
    u32(28, kRecordRate * kRecordFrameBytes);
    u16(32, kRecordFrameBytes);
    u16(34, 16);
    std::memcpy(out + 36, "data", 4);
    u32(40, quint32(dataBytes));
}

// write() may take only part of the data, so the loop goes on from where it stopped. On failure,
// written tells how much got out before the error, which run() needs to keep the whole frames.
bool writeAll(int fd, const char *data, size_t length, int *error, size_t *written = nullptr)
{
    if (written)
        *written = 0;
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        length -= size_t(n);
        if (written)
            *written += size_t(n);
    }
    return true;
}

// Shortening can only fail on a broken file system; the header still says how much counts.
bool truncateTo(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

} // namespace

std::unique_ptr<RecordingFile> RecordingFile::create(const QString &path, QString *error, qint64 maxDataBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = QStringLiteral("无法建立录音文件 %1: %2").arg(path, systemErrorText(errno));
        return nullptr;
    }
    char h[kRecordHeaderBytes];
    header(h, 0);
    int e = 0;
    if (!writeAll(fd, h, sizeof h, &e)) {
        ::close(fd);
        *error = QStringLiteral("无法写入录音文件 %1: %2").arg(path, systemErrorText(e));
        return nullptr;
    }
    // The limit is cut to whole frames, so a full file cannot end inside one: a limit of 10
    // becomes 8.
    std::unique_ptr<RecordingFile> f(
        new RecordingFile(path, fd, std::clamp<qint64>(maxDataBytes, 0, kMaxRecordingBytes) / kRecordFrameBytes * kRecordFrameBytes));
    // Started last, when the object is complete. The bare pointer stays valid because the
    // destructor calls finish(), which joins the thread.
    f->m_thread = std::thread([p = f.get()] { p->run(); });
    return f;
}

RecordingFile::RecordingFile(const QString &path, int fd, qint64 maxDataBytes)
    : m_path(path)
    , m_fd(fd)
    , m_maxDataBytes(maxDataBytes)
    , m_ring(kRingBytes)
{
}

RecordingFile::~RecordingFile() { finish(); }

bool RecordingFile::feed(const void *data, size_t length)
{
    {
        // Never waits long: the writer holds this lock only to read or set a flag.
        std::lock_guard lock(m_mutex);
        if (m_failed || m_full || m_stopping)
            return false;
    }
    // The push happens outside the lock, so callbacks must have ended before finish() is called; a
    // block arriving after the last drain would not reach the file.
    m_ring.push(data, length);
    return true;
}

bool RecordingFile::failed() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

bool RecordingFile::full() const
{
    std::lock_guard lock(m_mutex);
    return m_full;
}

QString RecordingFile::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

qint64 RecordingFile::dataBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_dataBytes;
}

void RecordingFile::fail(int error)
{
    std::lock_guard lock(m_mutex);
    // The first error is the one reported; later ones leave its text alone.
    if (m_failed)
        return;
    m_failed = true;
    m_error = error == ENOSPC || error == EFBIG || error == EDQUOT
                  ? QStringLiteral("磁盘已满，录音已停止。已录下的声音保存在 %1").arg(m_path)
                  : QStringLiteral("写入录音文件 %1 失败，录音已停止: %2")
                        .arg(m_path, systemErrorText(error));
}

bool RecordingFile::patchHeader()
{
    qint64 bytes;
    {
        std::lock_guard lock(m_mutex);
        bytes = m_dataBytes;
    }
    char h[kRecordHeaderBytes];
    // Only the two size fields change after create(). pwrite() leaves the file position alone, so
    // the next samples are still appended at the end.
    header(h, bytes);
    // A header rewritten in place needs no free space; the sync makes it last.
    const bool ok = ::pwrite(m_fd, h, 8, 0) == 8 && ::pwrite(m_fd, h + 40, 4, 40) == 4;
    ::fdatasync(m_fd);
    return ok;
}

void RecordingFile::run()
{
    std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    auto lastPatch = std::chrono::steady_clock::now();
    // Set after a failed write and at the size limit. From then on the ring is emptied without
    // writing, and the periodic header updates cease.
    bool broken = false;
    for (;;) {
        bool stopping;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kPoll, [&] { return m_stopping; });
            // Copied before the ring is drained, so one full drain follows the stop request.
            // Testing the flag only afterwards could leave the final blocks behind.
            stopping = m_stopping;
        }
        size_t n;
        while ((n = m_ring.pop(chunk.get(), kChunkBytes)) > 0) {
            if (broken)
                continue; // drained and dropped: the file keeps what was written
            // At the limit the header could not state a larger size: what fits is kept, the
            // recording ends there.
            const qint64 room = m_maxDataBytes - dataBytes();
            // With 1000 bytes of room, a pop of 1000 is the last one as well as a pop of 1200, of
            // which 1000 are kept.
            const bool last = qint64(n) >= room;
            if (last)
                n = size_t(std::max<qint64>(0, room));
            int error = 0;
            size_t written = 0;
            if (!writeAll(m_fd, chunk.get(), n, &error, &written)) {
                // What reached the disk stays, up to its last whole frame; the file ends where its
                // header says.
                const qint64 kept = qint64(written - written % kRecordFrameBytes);
                {
                    std::lock_guard lock(m_mutex);
                    m_dataBytes += kept;
                }
                truncateTo(m_fd, off_t(kRecordHeaderBytes + dataBytes()));
                fail(error);
                broken = true;
                patchHeader();
                continue;
            }
            {
                std::lock_guard lock(m_mutex);
                m_dataBytes += qint64(n);
            }
            if (last) {
                {
                    std::lock_guard lock(m_mutex);
                    m_full = true;
                    m_error = QStringLiteral("录音已达到WAV文件的最大长度（4 GB，约6小时45分钟），录音已停止。"
                                             "已录下的声音保存在 %1")
                                  .arg(m_path);
                }
                broken = true;
                patchHeader();
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // After a failure or at the limit the header already holds the final size, so it is not
        // patched again here.
        if (!broken && now - lastPatch >= kPatchEvery) {
            patchHeader();
            lastPatch = now;
        }
        if (stopping)
            break;
    }
}

bool RecordingFile::finish()
{
    {
        std::lock_guard lock(m_mutex);
        // The destructor comes here again after an explicit finish(); it gets the same verdict and
        // the descriptor is not closed twice.
        if (m_finished)
            return !m_failed;
        m_finished = true;
        m_stopping = true;
    }
    m_wake.notify_all();
    // After the join no other thread writes to the descriptor, and the ring has been drained.
    if (m_thread.joinable())
        m_thread.join();
    // Blocks come in whole frames; a ring that overflowed could end in a part of one.
    const qint64 bytes = dataBytes();
    if (bytes % kRecordFrameBytes) {
        std::lock_guard lock(m_mutex);
        m_dataBytes = bytes - bytes % kRecordFrameBytes;
    }
    // The order matters: the trimmed count sets the file's length, then the header, and the sync
    // covers both.
    truncateTo(m_fd, kRecordHeaderBytes + dataBytes());
    const bool patched = patchHeader();
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    std::lock_guard lock(m_mutex);
    // An earlier write error keeps its own, more exact message. Reaching the size limit does not
    // set m_failed, so a full recording still counts as a success.
    if (!(patched && synced && closed) && !m_failed) {
        m_failed = true;
        m_error = QStringLiteral("录音文件 %1 无法完成").arg(m_path);
    }
    return !m_failed;
}

} // namespace velmora
