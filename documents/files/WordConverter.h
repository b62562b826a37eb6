#pragma once
// Word-processor documents (.doc, .docx, .odt, ...) as plain text: LibreOffice converts them
// headless; antiword reads a ".doc" where LibreOffice is missing or failed. Every conversion works
// in a private folder of its own (a copy of the document, the office profile, the output), which
// is removed afterwards whatever happened, and ends every process it started. Blocking: run it off
// the user-interface thread. Several conversions may run at once.

#include <QString>

#include <atomic>
#include <stdexcept>

namespace velmora {

// The document could not be converted; what() says why (for a log or a test, not for the user:
// the program shows name + " 可能已打开").
class ConversionError : public std::runtime_error {
public:
    enum class Kind {
        Failed,    // no converter, or it gave no text
        TimedOut,  // the converter did not end within the time and was ended
        Cancelled, // the caller asked to stop
    };
    explicit ConversionError(const QString &reason, Kind kind = Kind::Failed);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct WordConverterOptions {
    // Programs; empty: looked up on PATH ("soffice", then "libreoffice"; "antiword"). A path that
    // does not exist means the program is missing.
    QString office;
    QString antiword;
    // Empty: TempDir(). Each conversion makes and removes one folder inside.
    QString workRoot;
    // A conversion that takes longer is ended and fails.
    int timeoutMs = 120'000;
};

class WordConverter {
public:
    explicit WordConverter(WordConverterOptions options = {});

    // The document's text, line breaks as '\n'; throws ConversionError. Setting *cancel (from any
    // thread) ends the converter within a fraction of a second.
    QString convert(const QString &path, const std::atomic<bool> *cancel = nullptr) const;
    int timeoutMs() const { return m_timeoutMs; }

    bool hasOffice() const { return !m_office.isEmpty(); }
    bool hasAntiword() const { return !m_antiword.isEmpty(); }

private:
    QString withOffice(const QString &copy, const QString &folder, const std::atomic<bool> *cancel) const;
    QString withAntiword(const QString &copy, const std::atomic<bool> *cancel) const;

    QString m_office;
    QString m_antiword;
    QString m_workRoot;
    int m_timeoutMs;
};

} // namespace velmora
