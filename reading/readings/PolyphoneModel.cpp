#include "reading/readings/PolyphoneModel.h"

#include "reading/readings/TableFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora::readings {

namespace {

constexpr int kH = PolyphoneModel::kHidden;
constexpr int kG = PolyphoneModel::kGates;
constexpr int kFeature = 2 * kH;
constexpr int kDense = PolyphoneModel::kDense;
constexpr quint16 kUnknownToken = 1;
constexpr quint16 kBeginToken = 2;
constexpr quint16 kEndToken = 3;

// e^x to a few units in the last place, written so that the compiler can run it on whole vectors.
inline float expApprox(float x)
{
    // The bounds keep the exponent built at the end within a normal float: 87 × 1.4427 = 125.5
    // rounds to 126, and 126 + 127 = 253 fits the 8 bits, while -87 gives -126 and the exponent 1.
    x = x < -87.0f ? -87.0f : x;
    x = x > 87.0f ? 87.0f : x;
    // 12582912 is 1.5 × 2^23, where neighbouring floats lie 1 apart, so the addition drops the
    // fraction. A compiler allowed to reorder float arithmetic would cancel the two constants and
    // lose the rounding.
    const float n = (x * 1.44269504088896341f + 12582912.0f) - 12582912.0f; // rounded to the nearest whole number
    // ln 2 is taken off in two parts, 0.693359375 - 0.000212194, as the first has few enough bits
    // for its product with n to be exact. For x = 1, n is 1 and r about 0.30685.
    const float r = x - n * 0.693359375f - n * -2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    // Puts n + 127 in the exponent bits to make 2^n: for x = 1, p is about 1.35914 and the factor
    // 2, together 2.71828.
    return p * std::bit_cast<float>((int(n) + 127) << 23);
}

// One step of one direction: the gates are the token's projection plus W_hh·h; input, forget and
// output gates through the sigmoid, the cell gate and the cell state through tanh.
// The clones for processors with AVX2 fuse each multiply and add into one rounding, the one for
// older processors rounds twice: their scores may differ in the last bits, and so, very rarely,
// may a reading the model only just prefers.
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"))) void
lstmStep(const float *__restrict projection, const float *__restrict recurrentT, float *__restrict h,
         float *__restrict c)
{
    // Four blocks of 32: input gate 0-31, forget gate 32-63, cell gate 64-95, output gate 96-127.
    alignas(64) float g[kG];
    for (int i = 0; i < kG; ++i)
        g[i] = projection[i];
    // Adding one h value to all 128 gates at a time suits vector loops, which is why the weights
    // come transposed. h must stay unchanged until this loop is done.
    for (int j = 0; j < kH; ++j) {
        const float hj = h[j];
        const float *w = recurrentT + j * kG;
        for (int i = 0; i < kG; ++i)
            g[i] += hj * w[i];
    }
    // sigmoid(x) = 1 / (1 + e^-x), tanh(x) = 2 sigmoid(2x) - 1
    for (int i = 0; i < 2 * kH; ++i)
        g[i] = 1.0f / (1.0f + expApprox(-g[i]));
    for (int i = 2 * kH; i < 3 * kH; ++i)
        g[i] = 2.0f / (1.0f + expApprox(-2.0f * g[i])) - 1.0f;
    for (int i = 3 * kH; i < kG; ++i)
        g[i] = 1.0f / (1.0f + expApprox(-g[i]));
    // With an old state of 0.5, forget 0.8, input 0.5 and cell gate 0.6, the new state is 0.4 +
    // 0.3 = 0.7. The next loop needs this new state, so the two cannot change places.
    for (int k = 0; k < kH; ++k)
        c[k] = g[kH + k] * c[k] + g[k] * g[2 * kH + k];
    for (int k = 0; k < kH; ++k)
        h[k] = g[3 * kH + k] * (2.0f / (1.0f + expApprox(-2.0f * c[k])) - 1.0f);
}

// The hidden dense layer: each unit's bias plus its products in the order of the inputs, the
// units summed side by side from the weights column by column. Products and sums stay two
// roundings (no fused multiply-add), as the network was always computed here, on every processor.
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), optimize("fp-contract=off"))) void
hiddenLayer(const float *__restrict columns, const float *__restrict bias, const float *__restrict features,
            float *__restrict hidden)
{
    alignas(64) float sum[kDense];
    for (int i = 0; i < kDense; ++i)
        sum[i] = bias[i];
    for (int j = 0; j < kFeature; ++j) {
        const float fj = features[j];
        for (int i = 0; i < kDense; ++i)
            sum[i] += columns[j * kDense + i] * fj;
    }
    // Negative sums become 0 (ReLU), so those units add nothing to the scores.
    for (int i = 0; i < kDense; ++i)
        hidden[i] = std::max(sum[i], 0.0f);
}

// The output layer's scores of a character's N readings: each the sum of its products in the
// order of the hidden units, the N sums side by side.
template<int N>
void readingScores(const PolyphoneModel::ReadingRow *rows, const float *hidden, float *score)
{
    // N is known at compile time, which gives the inner loops a fixed length. rows must hold N
    // rows in succession and score must have room for N values.
    float sum[N];
    for (int r = 0; r < N; ++r)
        sum[r] = rows[r].bias;
    for (int j = 0; j < kDense; ++j) {
        for (int r = 0; r < N; ++r)
            sum[r] += rows[r].weight[j] * hidden[j];
    }
    for (int r = 0; r < N; ++r)
        score[r] = sum[r];
}

struct Scratch {
    std::vector<float> features;
};

// One buffer per thread lets several threads run choose() on the same model without a lock, and
// its capacity is kept from call to call.
Scratch &scratch()
{
    thread_local Scratch s;
    return s;
}

} // namespace

// The view points into the model's data and is valid no longer than that. strnlen stops at the
// field's 12 bytes even when no zero ends it. polyphone must be a real number, not the -1 that
// polyphone() gives for other characters.
std::string_view PolyphoneModel::reading(int polyphone, int i) const
{
    const ReadingRow &row = m_readings[m_polyphones[size_t(polyphone)].firstReading + size_t(i)];
    return std::string_view(row.pinyin, strnlen(row.pinyin, sizeof row.pinyin));
}

// Compares exactly, so pinyin must already be in the stored form, lower case with v for ü.
int PolyphoneModel::findReading(int polyphone, std::string_view pinyin) const
{
    for (int i = 0; i < readingCount(polyphone); ++i) {
        if (reading(polyphone, i) == pinyin)
            return i;
    }
    return -1;
}

// out needs a place for each target. Neither pass runs further than the targets need: with 10
// characters and targets 3 and 7, the forward pass takes steps 0 to 8 and the backward one steps
// 11 down to 4. The two states at a character's step make up its 64 features, from which the dense
// layers get the scores.
void PolyphoneModel::choose(QStringView sentence, std::span<const qsizetype> targets, std::span<Choice> out) const
{
    if (targets.empty())
        return;
    const qsizetype n = sentence.size();
    const auto token = [&](qsizetype step) -> quint16 { // step 0 begins, n + 1 ends the sentence
        if (step == 0)
            return kBeginToken;
        if (step == n + 1)
            return kEndToken;
        // Index 0 means the character has no token, and an index past the last token would lead
        // outside the projection; both become the unknown token. takeFile() does not check the
        // vocabulary's entries, so this test must stay.
        const quint16 t = m_vocabIndex[sentence[step - 1].unicode()];
        return t == 0 || t >= m_tokens ? kUnknownToken : t;
    };
    std::vector<float> &features = scratch().features;
    // Old values may remain in the buffer after resize(); the two passes overwrite both halves of
    // each row before it is read.
    features.resize(targets.size() * kFeature);

    alignas(32) float h[kH];
    alignas(32) float c[kH];
    // Forward, up to the last character asked about.
    std::fill(h, h + kH, 0.0f);
    std::fill(c, c + kH, 0.0f);
    // Each step's projection is fetched while the step before it runs: a text of many different
    // characters finds few of them in the cache.
    const auto prefetch = [](const float *row) {
        for (int line = 0; line < kG; line += 16)
            __builtin_prefetch(row + line);
    };
    size_t next = 0;
    // Character i is step i + 1, after the begin token. The last target is at most n - 1, so the
    // token fetched ahead is at most step n + 1, the end token.
    for (qsizetype step = 0; step <= targets.back() + 1; ++step) {
        prefetch(m_projection.data() + size_t(token(step + 1)) * 2 * kG);
        lstmStep(m_projection.data() + size_t(token(step)) * 2 * kG, m_recurrent.data(), h, c);
        // A loop and not a single test, so that a position given twice gets its features twice.
        for (; next < targets.size() && targets[next] + 1 == step; ++next)
            std::copy(h, h + kH, features.data() + next * kFeature);
    }
    // Backward, from the end down to the first.
    std::fill(h, h + kH, 0.0f);
    std::fill(c, c + kH, 0.0f);
    size_t back = targets.size();
    for (qsizetype step = n + 1; step >= targets.front() + 1; --step) {
        // A token's forward projection comes first and its backward one 128 floats later, hence +
        // kG; likewise this direction's recurrent weights follow the forward 32 × 128. The first
        // target's step is at least 1, so step - 1 stays at 0 or above.
        prefetch(m_projection.data() + size_t(token(step - 1)) * 2 * kG + kG);
        lstmStep(m_projection.data() + size_t(token(step)) * 2 * kG + kG, m_recurrent.data() + kH * kG, h, c);
        for (; back > 0 && targets[back - 1] + 1 == step; --back)
            std::copy(h, h + kH, features.data() + (back - 1) * kFeature + kH);
    }

    // The dense layers add up their products in the order of the inputs, each output on its own;
    // the outputs are summed side by side (the first layer's weights column by column), so that
    // the sums are the same and only need not wait for one another.
    const float *b1 = m_dense.data() + kDense * kFeature;
    for (size_t k = 0; k < targets.size(); ++k) {
        const float *f = features.data() + k * kFeature;
        alignas(64) float hidden[kDense];
        hiddenLayer(m_denseColumns.data(), b1, f, hidden);
        Choice &choice = out[k];
        // Clears what the caller's slot held: scores past count are 0, and a character that is no
        // polyphone comes back with best -1 and count 0.
        choice = Choice{};
        const int p = polyphone(sentence[targets[k]].unicode());
        if (p < 0)
            continue;
        choice.count = readingCount(p);
        const ReadingRow *rows = m_readings.data() + m_polyphones[size_t(p)].firstReading;
        // Picks the version compiled for this count; the default serves 8, the largest count that
        // either way of building lets through.
        switch (choice.count) {
        case 1: readingScores<1>(rows, hidden, choice.score.data()); break;
        case 2: readingScores<2>(rows, hidden, choice.score.data()); break;
        case 3: readingScores<3>(rows, hidden, choice.score.data()); break;
        case 4: readingScores<4>(rows, hidden, choice.score.data()); break;
        case 5: readingScores<5>(rows, hidden, choice.score.data()); break;
        case 6: readingScores<6>(rows, hidden, choice.score.data()); break;
        case 7: readingScores<7>(rows, hidden, choice.score.data()); break;
        default: readingScores<kMaxReadings>(rows, hidden, choice.score.data()); break;
        }
        for (int r = 0; r < choice.count; ++r) {
            // The strict comparison keeps the earlier reading on a tie: scores 1.5, 2.0, 2.0 give
            // best = 1.
            if (choice.best < 0 || choice.score[size_t(r)] > choice.score[size_t(choice.best)])
                choice.best = r;
        }
    }
}

// Must run after m_dense is set. The weight of unit 3 for input 5 moves from 3 × 64 + 5 = 197 to 5
// × 32 + 3 = 163; the biases at the end of m_dense are not copied.
void PolyphoneModel::makeDenseColumns()
{
    m_denseColumns.resize(size_t(kDense) * kFeature);
    for (int i = 0; i < kDense; ++i) {
        for (int j = 0; j < kFeature; ++j)
            m_denseColumns[size_t(j * kDense + i)] = m_dense[size_t(i * kFeature + j)];
    }
}

// The checks come before any member is set, so a refused file leaves the model as it was.
bool PolyphoneModel::takeFile(std::shared_ptr<const TableFile> file, QString *error)
{
    if (!file)
        return false;
    const auto meta = file->array<Meta>(kMeta);
    const auto vocab = file->array<quint16>(kVocab);
    const auto projection = file->array<float>(kProjection);
    const auto recurrent = file->array<float>(kRecurrent);
    const auto dense = file->array<float>(kDenseLayer);
    const auto polyIndex = file->array<quint16>(kPolyIndex);
    const auto polyphones = file->array<Polyphone>(kPolyphones);
    const auto readings = file->array<ReadingRow>(kReadings);
    // What inference relies on: every index it follows stays inside its array.
    bool ok = meta.size() == 1 && meta[0].tokens > kEndToken && vocab.size() == 0x10000
        && projection.size() == size_t(meta[0].tokens) * 2 * kG && recurrent.size() == 2 * kH * kG
        && dense.size() == kDense * kFeature + kDense && polyIndex.size() == 0x10000;
    // Equality is allowed because the entries hold number + 1.
    for (size_t i = 0; ok && i < polyIndex.size(); ++i)
        ok = polyIndex[i] <= polyphones.size();
    // The sum is made in size_t, so a large firstReading cannot wrap round and pass. The count's
    // limits are those of the score array in Choice.
    for (size_t i = 0; ok && i < polyphones.size(); ++i) {
        ok = polyphones[i].count >= 1 && polyphones[i].count <= kMaxReadings
            && size_t(polyphones[i].firstReading) + polyphones[i].count <= readings.size()
            && polyphones[i].engine >= -1 && polyphones[i].engine < polyphones[i].count;
    }
    if (!ok) {
        *error = QStringLiteral("读音模型文件的内容不对");
        return false;
    }
    m_tokens = meta[0].tokens;
    m_vocabIndex = vocab;
    m_projection = projection;
    m_recurrent = recurrent;
    m_dense = dense;
    m_polyIndex = polyIndex;
    m_polyphones = polyphones;
    m_readings = readings;
    // The spans point into the file's data, so the model has to hold the file as long as it lives.
    m_file = std::move(file);
    makeDenseColumns();
    return true;
}

std::shared_ptr<const PolyphoneModel> PolyphoneModel::fromBinary(QByteArray bytes, QString *error)
{
    auto model = std::make_shared<PolyphoneModel>();
    if (!model->takeFile(TableFile::fromBytes(std::move(bytes), kBinaryMagic, kBinaryVersion, kPartCount, error), error))
        return nullptr;
    return model;
}

std::shared_ptr<const PolyphoneModel> PolyphoneModel::load(const QString &path, QString *error, const QString &checkedList)
{
    auto model = std::make_shared<PolyphoneModel>();
    if (!model->takeFile(TableFile::open(path, kBinaryMagic, kBinaryVersion, kPartCount, error, checkedList), error))
        return nullptr;
    return model;
}

qsizetype PolyphoneModel::memoryBytes() const
{
    return (m_file ? m_file->size() : 0) + qsizetype(m_denseColumns.size() * sizeof(float));
}

} // namespace velmora::readings
