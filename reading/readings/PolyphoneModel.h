#pragma once
// The small trained network that picks the reading of a character with several readings from the
// sentence around it: an embedding, one bidirectional LSTM layer of 32 units each way and two
// dense layers, choosing only among the character's own readings. The program reads it in the
// form made at build time (polyphones.bin, mapped into memory), in which the embedding and the
// input weights are folded into one projection per input token. Immutable once built, so any
// thread may use it.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::readings {

class TableFile;

class PolyphoneModel {
public:
    static constexpr int kHidden = 32;
    static constexpr int kGates = 4 * kHidden;
    static constexpr int kDense = 32; // units of the hidden dense layer
    static constexpr int kMaxReadings = 8;
    static constexpr char kBinaryMagic[] = "VMPOLY\x1a\x01";
    static constexpr quint32 kBinaryVersion = 1;
    static constexpr const char *kFileName = "polyphones.bin";

    // The network's pick for one character: its score for each of the character's readings.
    struct Choice {
        int best = -1; // index among the character's readings
        int count = 0;
        std::array<float, kMaxReadings> score{};
    };

    // The build-time form (made by the build from resources/polyphones/); a cut, damaged or
    // foreign file is refused with the reason.
    static std::shared_ptr<const PolyphoneModel> fromBinary(QByteArray bytes, QString *error);
    // checkedList: see TableFile::open.
    static std::shared_ptr<const PolyphoneModel> load(const QString &path, QString *error, const QString &checkedList = QString());

    // The number of c among the characters with several readings, -1 for the others.
    int polyphone(char16_t c) const { return m_polyIndex.empty() ? -1 : int(m_polyIndex[c]) - 1; }
    int readingCount(int polyphone) const { return m_polyphones[size_t(polyphone)].count; }
    // Tone-digit pinyin ("hang2", "lv4").
    std::string_view reading(int polyphone, int i) const;
    // The index of pinyin among the character's readings, -1 when it has no such reading.
    int findReading(int polyphone, std::string_view pinyin) const;
    // What the engine says for the character on its own, -1 when none of its readings.
    int engineReading(int polyphone) const { return m_polyphones[size_t(polyphone)].engine; }
    int polyphoneCount() const { return int(m_polyphones.size()); }

    // Runs the network over the sentence (a begin token, each UTF-16 unit one step, an end token)
    // and picks a reading for each of the characters at targets (ascending positions, each a
    // character with several readings).
    void choose(QStringView sentence, std::span<const qsizetype> targets, std::span<Choice> out) const;

    qsizetype memoryBytes() const;

    // The layout of the build-time form, public for the build that makes it and the file's checks
    // only: its parts in this order.
    enum Part { kMeta, kVocab, kProjection, kRecurrent, kDenseLayer, kPolyIndex, kPolyphones, kReadings, kPartCount };
    struct Meta {
        quint32 tokens;
        quint32 spare[3];
    };
    struct Polyphone {
        quint32 firstReading;
        quint8 count;
        qint8 engine;
        quint16 spare;
    };
    struct ReadingRow {
        float weight[kHidden];
        float bias;
        char pinyin[12];
    };

private:
    bool takeFile(std::shared_ptr<const TableFile> file, QString *error);
    void makeDenseColumns();

    std::span<const quint16> m_vocabIndex;  // per UTF-16 unit, its input token (0: not in the vocabulary)
    std::span<const float> m_projection;    // per token, both directions' W_ih·x + b_ih + b_hh
    std::span<const float> m_recurrent;     // per direction, W_hh transposed: 32 columns of 128
    std::span<const float> m_dense;         // 32 × 64 weights, then 32 biases
    std::vector<float> m_denseColumns;      // the same weights, 64 columns of 32
    std::span<const quint16> m_polyIndex;   // per UTF-16 unit, its polyphone number + 1 (0: none)
    std::span<const Polyphone> m_polyphones;
    std::span<const ReadingRow> m_readings; // the output layer's rows for the polyphones' readings
    qsizetype m_tokens = 0;

    std::shared_ptr<const TableFile> m_file;
};

} // namespace velmora::readings
