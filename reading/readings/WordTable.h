#pragma once
// The Mandarin word-reading table (resources/readings/mandarin-words.txt): words with their
// tone-digit pinyin, or only their tones where the engine already reads them right, and single
// characters with their own tone (or, where the engine says a character of one reading otherwise
// when it stands alone, its pinyin: 框 kuang4, 朵 duo3). The program reads it in the form made at build time
// (mandarin-words.bin, mapped into memory); the text form is parsed where no other is given.
// Immutable once built, so any thread may read it.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::readings {

// True for the characters that are read syllable by syllable: the unified ideographs of the basic
// plane (with extension A and the compatibility block) and 〇.
inline bool isHan(char16_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || c == 0x3007;
}

class TableFile;

class WordTable {
public:
    struct Entry {
        float cost = 0;           // -ln(probability) of the word in running text
        quint32 record = 0;       // where its key's characters, then its reading field, are kept
        quint16 fieldLength = 0;  // bytes of the reading field; 0 for the beginning of words
        quint8 length = 0;        // characters
        bool word = false;        // false: only the beginning of longer words
        bool engineReads = false; // the engine says this word right from its characters
        bool counted = false;     // its cost comes from a frequency, not from its characters
        quint8 spare = 0;
    };
    static constexpr char kBinaryMagic[] = "VMWORDS\x1a";
    static constexpr quint32 kBinaryVersion = 2;

    // Parses the table's text. Lines that cannot be read are skipped; none at all gives an empty table.
    static std::shared_ptr<const WordTable> fromText(QByteArray text);
    // Reads the file, in either form; nullptr with *error set when it cannot be read or is refused.
    // checkedList: see TableFile::open.
    static std::shared_ptr<const WordTable> load(const QString &path, QString *error, const QString &checkedList = QString());
    // The form made at build time, and back; fromBinary refuses a cut or damaged file.
    QByteArray toBinary() const;
    static std::shared_ptr<const WordTable> fromBinary(QByteArray bytes, QString *error);

    // Incremental lookup: hash the characters of a candidate one at a time with extend(), then
    // find() the entry. A returned entry with word == false means only longer words begin so.
    static quint64 startHash() { return 1469598103934665603ull; }
    static quint64 extend(quint64 hash, char16_t c) { return (hash ^ c) * 1099511628211ull; }
    const Entry *find(QStringView key, quint64 hash) const;
    const Entry *find(QStringView key) const;

    // Tone digit ('1'..'5') of syllable i of a word or character entry; '5' when unknown.
    char tone(const Entry &entry, int i) const;
    // The pinyin of syllable i ("hang2"); empty for entries the engine reads right (a character's
    // entry has it only where the engine misreads the character alone).
    std::string_view syllable(const Entry &entry, int i) const;

    // The cost of a character the table does not know.
    float unknownCost() const { return m_unknownCost; }
    qsizetype wordCount() const { return m_wordCount; }
    // Bytes held by the table, for the memory budget.
    qsizetype memoryBytes() const;

private:
    // A slot of the open-addressing index: 0 when free, else the entry's index + 1 in the low 24
    // bits and the high bits of the key's hash in the top 8, so that most misses need no key
    // comparison.
    using Slot = quint32;
    static constexpr int kIndexBits = 24;
    static constexpr quint32 kIndexMask = (1u << kIndexBits) - 1;
    static constexpr size_t kMaxEntries = kIndexMask - 1;
    static Slot slotOf(size_t index, quint64 hash) { return quint32(hash >> 56) << kIndexBits | quint32(index + 1); }
    static quint32 tagOf(quint64 hash) { return quint32(hash >> 56); }

    void insert(QStringView key, const Entry &entry);
    void useOwnArrays();
    bool takeFile(std::shared_ptr<const TableFile> file, QString *error);
    bool sameKey(const Entry &entry, QStringView key) const
    {
        // Keys are a few characters long: compared in place, without a call.
        const char *stored = m_records.data() + entry.record;
        for (qsizetype k = 0; k < key.size(); ++k) {
            char16_t c;
            std::memcpy(&c, stored + 2 * k, 2);
            if (c != key[k].unicode())
                return false;
        }
        return true;
    }
    std::string_view field(const Entry &entry) const
    {
        const size_t at = size_t(entry.record) + 2 * size_t(entry.length);
        if (at + entry.fieldLength > m_records.size())
            return {};
        return m_records.substr(at, entry.fieldLength);
    }
    static quint64 hashOf(QStringView key)
    {
        quint64 hash = startHash();
        for (QChar c : key)
            hash = extend(hash, c.unicode());
        return hash;
    }
    static quint64 mix(quint64 hash)
    {
        hash ^= hash >> 31;
        hash *= 0x9E3779B97F4A7C15ull;
        return hash ^ (hash >> 29);
    }

    // What a lookup reads: the arrays built here from the text, or those of the mapped file.
    // A record is a key's UTF-16 characters followed by its reading field; the beginning of a
    // word shares the record of a word it begins.
    std::string_view m_records;
    std::span<const Entry> m_entries;
    std::span<const Slot> m_slots; // a power of two of them, never all taken
    // Per UTF-16 unit, the index + 1 of its one-character entry (0: none): every position of a
    // text asks for its character, so that lookup goes straight to the entry.
    std::span<const quint32> m_characters;

    std::vector<char> m_ownRecords;
    std::vector<Entry> m_ownEntries;
    std::vector<Slot> m_ownSlots;
    std::vector<quint32> m_ownCharacters;
    std::shared_ptr<const TableFile> m_file;
    float m_unknownCost = 20;
    qsizetype m_wordCount = 0;
};

} // namespace velmora::readings
