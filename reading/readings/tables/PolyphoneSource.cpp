/*
 * Reads four source files from a folder, checks the network's tensors and lays their weights out
 * anew as the arrays of one table file. Tensors are found by name through the JSON list and stay
 * pointers into the weights' bytes, so those bytes must outlive the building of the arrays. The
 * reading list comes after the tensors, because each reading copies its own row of the output
 * layer. Helpers return false with *error set, and the first failure ends the work with an empty
 * result. Only then are the arrays written, in a fixed order.
 */
#include "reading/readings/tables/PolyphoneSource.h"

#include "reading/readings/PolyphoneModel.h"
#include "reading/readings/TableFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace velmora::readings {

namespace {

constexpr int kH = PolyphoneModel::kHidden;
constexpr int kG = PolyphoneModel::kGates;
constexpr int kDense = PolyphoneModel::kDense;
// The forward and the reverse state side by side: the input width that the first dense layer must
// have.
constexpr int kFeature = 2 * kH;

struct Sources {
    QByteArray json, weights, vocab, readings;
};

bool readAll(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool readSources(const QString &folder, Sources *s, QString *error)
{
    return readAll(folder + QStringLiteral("/polyphone-weights.json"), &s->json, error)
        && readAll(folder + QStringLiteral("/polyphone-weights.f32"), &s->weights, error)
        && readAll(folder + QStringLiteral("/polyphone-vocab.txt"), &s->vocab, error)
        && readAll(folder + QStringLiteral("/polyphone-readings.txt"), &s->readings, error);
}

// Rows lie one after the other, so element (r, c) is data[r * cols + c].
struct Tensor {
    const float *data = nullptr; // null when missing or not inside the weights
    qsizetype rows = 0, cols = 0;
};

// The published network's tensors, as they lie in the weights file.
struct Network {
    Tensor embedding;
    Tensor ih[2], hh[2], bih[2], bhh[2]; // per direction: forward, then reverse
    Tensor dense1, dense1Bias, dense2, dense2Bias;
};

bool findTensors(const Sources &s, Network *n, QString *error)
{
    static_assert(std::endian::native == std::endian::little, "the weights are little-endian floats");
    // Whole floats only: up to three bytes left over at the end are not counted.
    const qsizetype floatCount = s.weights.size() / 4;
    const auto *all = reinterpret_cast<const float *>(s.weights.constData());
    const QJsonArray tensors = QJsonDocument::fromJson(s.json).object().value(QStringLiteral("tensors")).toArray();
    // The first entry of that name wins. An unknown name and a range outside the weights both come
    // back with null data, so the checks below need one test for the two cases.
    const auto tensor = [&](const QString &name) {
        for (const QJsonValue &t : tensors) {
            const QJsonObject o = t.toObject();
            if (o.value(QStringLiteral("name")).toString() != name)
                continue;
            const QJsonArray shape = o.value(QStringLiteral("shape")).toArray();
            Tensor result;
            result.rows = shape.at(0).toInteger();
            // A shape of one dimension, as a bias has, counts as a single column.
            result.cols = shape.size() > 1 ? shape.at(1).toInteger() : 1;
            // Counted in floats, not bytes: offset 10 with shape 4 by 3 takes floats 10 to 21, so
            // the file must hold at least 22.
            const qsizetype offset = o.value(QStringLiteral("offset_floats")).toInteger();
            if (offset >= 0 && result.rows > 0 && result.cols > 0 && offset + result.rows * result.cols <= floatCount)
                result.data = all + offset;
            return result;
        }
        return Tensor{};
    };
    n->embedding = tensor(QStringLiteral("embedding.weight"));
    n->dense1 = tensor(QStringLiteral("logit_layer.0.weight"));
    n->dense1Bias = tensor(QStringLiteral("logit_layer.0.bias"));
    n->dense2 = tensor(QStringLiteral("logit_layer.2.weight"));
    n->dense2Bias = tensor(QStringLiteral("logit_layer.2.bias"));
    for (int d = 0; d < 2; ++d) {
        const QString suffix = d ? QStringLiteral("_reverse") : QString();
        n->ih[d] = tensor(QStringLiteral("lstm.weight_ih_l0") + suffix);
        n->hh[d] = tensor(QStringLiteral("lstm.weight_hh_l0") + suffix);
        n->bih[d] = tensor(QStringLiteral("lstm.bias_ih_l0") + suffix);
        n->bhh[d] = tensor(QStringLiteral("lstm.bias_hh_l0") + suffix);
        // projection() and recurrent() index these tensors without checks of their own, so a shape
        // that differs must be refused here. The input weights need one column per embedding
        // value, since each of their rows is multiplied with a token's embedding row.
        if (!n->ih[d].data || n->ih[d].rows != kG || n->ih[d].cols != n->embedding.cols || !n->hh[d].data
            || n->hh[d].rows != kG || n->hh[d].cols != kH || !n->bih[d].data || n->bih[d].rows != kG
            || !n->bhh[d].data || n->bhh[d].rows != kG) {
            *error = QStringLiteral("polyphone-weights: the LSTM's tensors are missing or of another shape");
            return false;
        }
    }
    // The row count of dense2 is not fixed: it is the number of output classes, against which
    // readingTable() checks each class. Its bias must have as many rows.
    if (!n->embedding.data || !n->dense1.data || n->dense1.rows != kDense || n->dense1.cols != kFeature
        || !n->dense1Bias.data || n->dense1Bias.rows != kDense || !n->dense2.data || n->dense2.cols != kDense
        || !n->dense2Bias.data || n->dense2Bias.rows != n->dense2.rows) {
        *error = QStringLiteral("polyphone-weights: the tensors are missing or of another shape");
        return false;
    }
    return true;
}

// Per token, both directions' W_ih·x + b_ih + b_hh: the embedding and the input weights folded
// into one row per token, summed in double so that the fold adds no rounding of its own.
std::vector<float> projection(const Network &n)
{
    const Tensor &e = n.embedding;
    std::vector<float> out(size_t(e.rows) * 2 * kG);
    for (qsizetype v = 0; v < e.rows; ++v) {
        const float *x = e.data + v * e.cols;
        for (int d = 0; d < 2; ++d) {
            for (int g = 0; g < kG; ++g) {
                double sum = double(n.bih[d].data[g]) + double(n.bhh[d].data[g]);
                for (qsizetype k = 0; k < e.cols; ++k)
                    sum += double(n.ih[d].data[g * e.cols + k]) * double(x[k]);
                // Ordered by token, then direction, then gate row: the reverse row of token 3
                // starts at (3 * 2 + 1) * kG, which is 7 * kG.
                out[(size_t(v) * 2 + size_t(d)) * kG + size_t(g)] = float(sum);
            }
        }
    }
    return out;
}

// Per direction, W_hh transposed: a step adds one column per unit of the state.
std::vector<float> recurrent(const Network &n)
{
    // The kG weights that one state unit contributes lie together: those of unit 2 in the reverse
    // direction start at (kH + 2) * kG.
    std::vector<float> out(2 * kH * kG);
    for (int d = 0; d < 2; ++d) {
        for (int g = 0; g < kG; ++g) {
            for (int j = 0; j < kH; ++j)
                out[size_t(d * kH * kG + j * kG + g)] = n.hh[d].data[g * kH + j];
        }
    }
    return out;
}

// Per UTF-16 unit, its input token; lines that name no single character of the basic plane or no
// token of the embedding are left out.
std::vector<quint16> vocabularyIndex(const QByteArray &vocab, qsizetype tokens)
{
    // 0 marks a unit without a token, which is why a line giving index 0 is not taken.
    std::vector<quint16> out(0x10000, 0);
    for (const QByteArray &line : vocab.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (line.startsWith('#') || tab < 1)
            continue;
        const QString ch = QString::fromUtf8(line.mid(tab + 1));
        // Text that is no number gives 0 and so drops the line. A carriage return at the line's
        // end would make ch two units long and drop it too.
        const int index = line.left(tab).toInt();
        if (ch.size() == 1 && index > 0 && index < tokens)
            out[ch[0].unicode()] = quint16(index);
    }
    return out;
}

// polyIndex holds a polyphone's position + 1, with 0 for none; each polyphone in turn names its
// first entry in rows, and its other readings follow directly.
struct Readings {
    std::vector<quint16> polyIndex = std::vector<quint16>(0x10000, 0);
    std::vector<PolyphoneModel::Polyphone> polyphones;
    std::vector<PolyphoneModel::ReadingRow> rows;
};

// The characters with several readings, each with the output layer's rows of its own readings
// and which of them the engine says.
bool readingTable(const QByteArray &readings, const Network &n, Readings *out, QString *error)
{
    for (const QByteArray &line : readings.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (line.startsWith('#') || fields.size() != 3)
            continue;
        const QString ch = QString::fromUtf8(fields[0]);
        const QList<QByteArray> options = fields[1].split(' ');
        // Such lines are passed over, not reported. The last limit keeps position + 1 within the
        // 16 bits of polyIndex.
        if (ch.size() != 1 || options.size() < 2 || options.size() > PolyphoneModel::kMaxReadings
            || out->polyphones.size() >= 0xFFFE)
            continue;
        // Taken before this character's rows are added, so the row count is the place of its first
        // one. The engine's reading stays -1 when no option equals the third field.
        PolyphoneModel::Polyphone p{quint32(out->rows.size()), quint8(options.size()), -1, 0};
        for (const QByteArray &option : options) {
            // "12:hang2" gives class 12 and pinyin "hang2". Without a colon this is -1 and the
            // option is refused below; two spaces in a row make an empty option, which fails the
            // whole table in the same way.
            const qsizetype colon = option.indexOf(':');
            const int cls = option.left(colon).toInt();
            const QByteArray pinyin = option.mid(colon + 1);
            if (colon < 1 || cls < 0 || cls >= n.dense2.rows || pinyin.isEmpty() || pinyin.size() >= 12) {
                *error = QStringLiteral("polyphone-readings: bad reading %1").arg(QString::fromUtf8(option));
                return false;
            }
            // Zeroed first, so the bytes of the pinyin field after the copied ones are 0.
            PolyphoneModel::ReadingRow row{};
            std::copy(n.dense2.data + cls * kDense, n.dense2.data + (cls + 1) * kDense, row.weight);
            row.bias = n.dense2Bias.data[cls];
            std::memcpy(row.pinyin, pinyin.constData(), size_t(pinyin.size()));
            // Must come before the push: with firstReading 40 and two rows already added, the
            // third option gives 42 - 40 = 2, its place among the character's own readings.
            if (pinyin == fields[2])
                p.engine = qint8(out->rows.size() - p.firstReading);
            out->rows.push_back(row);
        }
        out->polyphones.push_back(p);
        // The size after the push is the position + 1. A character listed twice keeps its later
        // line.
        out->polyIndex[ch[0].unicode()] = quint16(out->polyphones.size());
    }
    return true;
}

template<class T>
void addArray(TableFile::Writer &out, const std::vector<T> &items)
{
    out.addArray(std::span<const T>(items));
}

} // namespace

QByteArray polyphoneModelFromSource(const QString &folder, QString *error)
{
    Sources sources;
    Network network;
    Readings readings;
    // The order matters: findTensors() needs the bytes read, and readingTable() copies from the
    // tensors it has found and checked.
    if (!readSources(folder, &sources, error) || !findTensors(sources, &network, error)
        || !readingTable(sources.readings, network, &readings, error))
        return {};
    // One array for the first dense layer: kDense rows of kFeature weights, then the kDense
    // biases.
    std::vector<float> dense(network.dense1.data, network.dense1.data + kDense * kFeature);
    dense.insert(dense.end(), network.dense1Bias.data, network.dense1Bias.data + kDense);

    // The parts in the order of PolyphoneModel::Part.
    const PolyphoneModel::Meta meta{quint32(network.embedding.rows), {0, 0, 0}};
    TableFile::Writer out;
    out.add(QByteArrayView(reinterpret_cast<const char *>(&meta), sizeof meta));
    addArray(out, vocabularyIndex(sources.vocab, network.embedding.rows));
    addArray(out, projection(network));
    addArray(out, recurrent(network));
    addArray(out, dense);
    addArray(out, readings.polyIndex);
    addArray(out, readings.polyphones);
    // The output layer goes out only as these rows, so classes that no listed reading names are
    // left behind.
    addArray(out, readings.rows);
    return out.finish(PolyphoneModel::kBinaryMagic, PolyphoneModel::kBinaryVersion);
}

} // namespace velmora::readings
