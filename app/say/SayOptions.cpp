/*
 * Turns the arguments of velmora-say into a checked SayOptions, finds the voice a user's words
 * mean, and formats the lines of --show. parseArguments() works in two stages: a loop checks each
 * argument by itself, then the rules on combinations run once everything is known, so options may
 * come in any order. Those rules take the book mode first, then the piece mode, and both return
 * before the rules for plain speaking and writing. The first error ends the parse and is returned
 * as text; nothing is printed here. The voice stays a string until resolveVoice() gets the
 * engine's list.
 */
#include "app/say/SayOptions.h"

namespace velmora::say {

namespace {

// The whole string must be one number once the blanks around it are gone: " 5 " gives 5, while
// "5x", "1.5", an empty string and a number too large for int give nullopt.
std::optional<int> toInt(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Leaves options unset, which is how a caller tells a failure from a success.
ParseResult fail(const QString &message) { return {std::nullopt, message}; }

} // namespace

// The limits in the text come from the constants the parser checks against. Each arg() fills the
// lowest numbered marker left, so the calls must stay in the order %1 to %4, and a percent sign
// followed by a digit anywhere in the text would count as a marker. %Date% has a letter there and
// stays as it is.
QString usage()
{
    return QStringLiteral(
        "Usage: velmora-say [--voice N|NAME] [--rate R] [--volume V] [--format IDX]\n"
        "                   [--out FILE.wav|FILE.mp3] [--jobs N] [--subtitles[=words]] [--marks] [--plain]\n"
        "                   [--show]\n"
        "                   [--list-voices] [TEXT|-]\n"
        "       velmora-say --book FILE|FOLDER --out FOLDER|FILE.mp3 [--jobs N] [--subtitles] [--plain]\n"
        "                   [--loudness LUFS|off] [--album NAME] [--artist NAME] [--voice N|NAME]\n"
        "                   [--rate R] [--volume V] [--format IDX]\n"
        "Reads TEXT aloud (standard input, UTF-8, when TEXT is - or missing).\n"
        "  --voice N|NAME  voice number or name (see --list-voices); default: the first voice\n"
        "  --rate R        speaking rate, %1 to %2 (default 0)\n"
        "  --volume V      volume, 0 to 100 (default 100)\n"
        "  --format IDX    WAV format index 0 to 35 for --out (default %3: 22 kHz 16-bit mono)\n"
        "  --out FILE      write FILE.wav, or FILE.mp3 through the lame encoder, instead of speaking\n"
        "  --jobs N        for --out: speak the text in N processes at once, 1 to %4 (default 1);\n"
        "                  the pieces are joined into one file\n"
        "  --subtitles     for --out: also write FILE.lrc and FILE.srt, a line per sentence;\n"
        "                  --subtitles=words times each word inside the LRC's lines as well\n"
        "  --marks         print a line per word read: start<TAB>end<TAB>text, in milliseconds of\n"
        "                  the file written (--out) or of the sound played\n"
        "  --show          print each segment's language and the text the engine receives; no sound\n"
        "  --list-voices   print the voices with their numbers\n"
        "  --book PATH     an audiobook: the document cut at its chapter headings (第一章, 第12回,\n"
        "                  序章, 尾声, ...), or every text of the folder as a chapter, in natural order;\n"
        "                  --out FOLDER gets one MP3 per chapter (\"001 第一章 标题.mp3\", with ID3\n"
        "                  tags), or WAV with --format; --out FILE.mp3 one file with chapter marks.\n"
        "                  Run again, it skips the chapters already made. --jobs defaults to the\n"
        "                  processors (at most 8); one process per book, for any job runner\n"
        "  --loudness L    for --book: bring every file to L LUFS (default -16), or off\n"
        "  --album NAME    for --book: the album tag (default: the document's or folder's name)\n"
        "  --artist NAME   for --book: the artist tag (default: the voice's name)\n"
        "  --plain         for --out and --book: speak the reading markup as written\n"
        "A file (--out, --book) sounds as the program's reading: the pause symbols of its draft.dat,\n"
        "the delay symbol ※, 【角色N】 and 【语速N】 and %Date% as its setinfo.ini has them; spoken to the\n"
        "sound output, the markup is read as written.\n")
        .arg(kMinRate)
        .arg(kMaxRate)
        .arg(kDefaultFormatIndex)
        .arg(kMaxJobs);
}

ParseResult parseArguments(const QStringList &args)
{
    SayOptions o;
    bool formatGiven = false;
    bool bookOnly = false;
    QStringList texts;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // A lone "-" is collected as a text and gets its meaning after the loop. Once "--" has
        // been seen, everything is text, even what looks like an option.
        if (optionsEnded || arg == u"-" || !arg.startsWith(u"--")) {
            // There are no options with a single dash, so "-5℃" is refused with a hint instead of
            // being spoken; "-- -5℃" gets through.
            if (!optionsEnded && arg.startsWith(u'-') && arg != u"-")
                return fail(QStringLiteral("unknown option \"%1\" (a text that starts with '-' goes after --)").arg(arg));
            texts << arg;
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> value;
        // Only the first '=' splits, so "--album=a=b" gives the value "a=b". "--album=" gives a
        // value that is empty but present, so the next argument is not taken for it.
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        }
        // These are only recorded. The remaining arguments are still parsed and checked, so a
        // wrong one fails the call even beside --help.
        if (name == u"--show" || name == u"--list-voices" || name == u"--help") {
            if (value)
                return fail(QStringLiteral("%1 takes no value").arg(name));
            (name == u"--show" ? o.show : name == u"--help" ? o.help : o.listVoices) = true;
            continue;
        }
        // Must come before the group below, which refuses a value for --subtitles. It sets both
        // flags, since the word times go into the subtitle files that the plain flag asks for. The
        // value has to be attached with '=': in "--subtitles words" the second word becomes a
        // TEXT.
        if (name == u"--subtitles" && value) {
            if (*value != u"words")
                return fail(QStringLiteral("--subtitles takes no value but \"words\""));
            o.subtitles = o.wordSubtitles = true;
            continue;
        }
        // The last branch of the chain below stands for --piece-last, so a name added to this
        // condition needs a branch of its own or it would set pieceLast.
        if (name == u"--subtitles" || name == u"--piece-last" || name == u"--marks" || name == u"--piece-words"
            || name == u"--plain") {
            if (value)
                return fail(QStringLiteral("%1 takes no value").arg(name));
            (name == u"--subtitles" ? o.subtitles
             : name == u"--marks"   ? o.marks
             : name == u"--plain"   ? o.plain
             : name == u"--piece-words" ? o.pieceWords
                                        : o.pieceLast) = true;
            continue;
        }
        // Each name here has a branch further down, except --out, which is what the final else
        // takes. A name added to the list without a branch would therefore overwrite the output
        // path.
        static const QStringList valued{QStringLiteral("--voice"),     QStringLiteral("--rate"),
                                        QStringLiteral("--volume"),    QStringLiteral("--format"),
                                        QStringLiteral("--out"),       QStringLiteral("--jobs"),
                                        QStringLiteral("--piece"),     QStringLiteral("--piece-wav"),
                                        QStringLiteral("--piece-mp3"), QStringLiteral("--lame"),
                                        QStringLiteral("--prefix"),    QStringLiteral("--stall"),
                                        QStringLiteral("--book"),      QStringLiteral("--album"),
                                        QStringLiteral("--artist"),    QStringLiteral("--loudness")};
        if (!valued.contains(name))
            return fail(QStringLiteral("unknown option \"%1\"").arg(name));
        // Without '=' the next argument is the value whatever it begins with, which is what lets
        // "--rate -5" work. Moving i on keeps the loop from seeing it again as an option or a
        // text.
        if (!value) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            value = args[++i];
        }
        if (name == u"--voice") {
            if (value->trimmed().isEmpty())
                return fail(QStringLiteral("--voice needs a number or a name"));
            // Kept as written, because whether it is a number or a name, and whether it fits,
            // depends on the voice list.
            o.voice = value->trimmed();
        } else if (name == u"--rate") {
            const std::optional<int> v = toInt(*value);
            if (!v || *v < kMinRate || *v > kMaxRate)
                return fail(QStringLiteral("bad rate \"%1\": give a whole number from %2 to %3")
                                .arg(*value)
                                .arg(kMinRate)
                                .arg(kMaxRate));
            o.rate = *v;
        } else if (name == u"--volume") {
            const std::optional<int> v = toInt(*value);
            if (!v || *v < 0 || *v > 100)
                return fail(QStringLiteral("bad volume \"%1\": give a whole number from 0 to 100").arg(*value));
            o.volume = *v;
        } else if (name == u"--format") {
            const std::optional<int> v = toInt(*value);
            if (!v || *v < 0 || *v > 35)
                return fail(QStringLiteral("bad format \"%1\": give an index from 0 to 35").arg(*value));
            o.formatIndex = *v;
            // The index alone cannot tell a given 18 from the default 18. The checks after the
            // loop need to know, and so does the choice of WAV for a book's folder.
            formatGiven = true;
        } else if (name == u"--jobs") {
            const std::optional<int> v = toInt(*value);
            if (!v || *v < 1 || *v > kMaxJobs)
                return fail(QStringLiteral("bad job count \"%1\": give a whole number from 1 to %2").arg(*value).arg(kMaxJobs));
            o.jobs = *v;
            // Lets the book mode tell "--jobs 1" from no --jobs at all, where it picks a default
            // of its own.
            o.jobsGiven = true;
        } else if (name == u"--book") {
            if (value->isEmpty())
                return fail(QStringLiteral("--book needs a file or a folder"));
            o.book = *value;
        } else if (name == u"--album") {
            o.album = value->trimmed();
            bookOnly = true;
        } else if (name == u"--artist") {
            o.artist = value->trimmed();
            bookOnly = true;
        } else if (name == u"--loudness") {
            // Noted for "off" and for the default value too, so that any use of --loudness outside
            // the book mode is caught.
            bookOnly = true;
            if (value->trimmed().compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) {
                o.loudness.reset();
            } else {
                // Fractions such as -16.5 are accepted, and both ends of the range belong to it.
                bool ok = false;
                const double v = value->trimmed().toDouble(&ok);
                if (!ok || v < -40 || v > -5)
                    return fail(QStringLiteral("bad loudness \"%1\": give LUFS from -40 to -5, or off").arg(*value));
                o.loudness = v;
            }
        } else if (name == u"--stall") {
            const std::optional<int> v = toInt(*value);
            if (!v || *v < 1)
                return fail(QStringLiteral("bad stall time \"%1\"").arg(*value));
            o.stallMs = *v;
        } else if (name == u"--piece") {
            o.pieceText = *value;
        } else if (name == u"--piece-wav") {
            o.pieceWav = *value;
        } else if (name == u"--piece-mp3") {
            o.pieceMp3 = *value;
        } else if (name == u"--lame") {
            o.lame = *value;
        } else if (name == u"--prefix") {
            o.prefix = *value;
        } else {
            if (value->isEmpty())
                return fail(QStringLiteral("--out needs a file name"));
            o.outPath = *value;
        }
    }
    // The ending of the name, in any case, chooses the kind of file. Only a book may have a name
    // with neither ending, which then means a folder: "--out Novel" gives MP3 chapters, "--out
    // Novel --format 18" WAV ones. With "--out Novel.mp3" the ending decides even when --format is
    // given.
    if (!o.outPath.isEmpty()) {
        const QString lower = o.outPath.toLower();
        if (lower.endsWith(u".wav"))
            o.output = Output::Wav;
        else if (lower.endsWith(u".mp3"))
            o.output = Output::Mp3;
        else if (o.isBook())
            o.output = formatGiven ? Output::Wav : Output::Mp3; // a folder of chapter files
        else
            return fail(QStringLiteral("bad output file \"%1\": the name must end in .wav or .mp3").arg(o.outPath));
    }
    // Comes before the piece check, so --book together with --piece ends in the error here. A lone
    // "-" counts as a TEXT and is refused as well.
    if (o.isBook()) {
        if (o.outPath.isEmpty())
            return fail(QStringLiteral("--book needs --out FOLDER or --out FILE.mp3"));
        if (o.isPiece() || o.show || !texts.isEmpty())
            return fail(QStringLiteral("--book goes without --piece, --show and a TEXT"));
        o.readStandardInput = false;
        return {o, {}};
    }
    // Reached only outside the book mode.
    if (bookOnly)
        return fail(QStringLiteral("--album, --artist and --loudness apply to --book only"));
    // A piece needs at least one target and may have both. output differs from Speaker only when
    // --out was given, so testing it is enough; "--jobs 1" passes, being the same as the default.
    if (o.isPiece()) {
        if (o.pieceWav.isEmpty() && o.pieceMp3.isEmpty())
            return fail(QStringLiteral("--piece needs --piece-wav or --piece-mp3"));
        if (o.output != Output::Speaker || o.show || o.subtitles || o.marks || o.jobs != 1)
            return fail(QStringLiteral("--piece goes without --out, --show, --jobs, --subtitles and --marks"));
        o.readStandardInput = false;
        return {o, {}};
    }
    // From here on there is no --piece, so what is meant for a worker is refused instead of being
    // silently ignored.
    if (!o.pieceWav.isEmpty() || !o.pieceMp3.isEmpty() || !o.prefix.isEmpty() || !o.lame.isEmpty() || o.pieceLast
        || o.pieceWords)
        return fail(QStringLiteral("--piece-wav, --piece-mp3, --piece-last, --piece-words, --prefix and --lame belong to --piece"));
    if (o.show && o.marks)
        return fail(QStringLiteral("--show only prints; leave out --marks"));
    if (o.show && o.output != Output::Speaker)
        return fail(QStringLiteral("--show only prints; leave out --out"));
    if (formatGiven && o.output == Output::Speaker)
        return fail(QStringLiteral("--format applies to --out only"));
    // Speaking aloud is one process without files, so more jobs or subtitles have nothing to act
    // on. wordSubtitles needs no test, since it is set only together with subtitles.
    if ((o.jobs != 1 || o.subtitles) && o.output == Output::Speaker)
        return fail(QStringLiteral("--jobs and --subtitles apply to --out only"));
    // Standard input is read for no TEXT or for exactly one "-", even one after "--". With more
    // arguments the dash is ordinary text: "- a" is spoken as it stands. An empty argument is a
    // TEXT too, so it does not lead to standard input.
    o.readStandardInput = texts.isEmpty() || texts == QStringList{QStringLiteral("-")};
    if (!o.readStandardInput)
        o.text = texts.join(u' ');
    return {o, {}};
}

// Tries the readings of wanted from the strictest to the loosest: nothing given, a number, an
// exact match, a part of a name. The result is an index into voices, or -1 with *error set; error
// must point to a string, and it is left alone on success.
int resolveVoice(const QList<VoiceInfo> &voices, const QString &wanted, QString *error)
{
    if (wanted.isEmpty()) {
        if (voices.isEmpty())
            *error = QStringLiteral("the speech engine offers no voice");
        return voices.isEmpty() ? -1 : 0;
    }
    // A whole number is taken as an index and never falls through to the names. With three voices,
    // "2" is the last one and "3" fails with "voices 0 to 2".
    if (const std::optional<int> index = toInt(wanted)) {
        if (*index >= 0 && *index < voices.size())
            return *index;
        *error = QStringLiteral("bad voice %1: there are voices 0 to %2 (see --list-voices)")
                     .arg(wanted)
                     .arg(voices.size() - 1);
        return -1;
    }
    // Goes voice by voice and tries all four fields of one before the next, so an earlier voice
    // whose language matches wins over a later one whose description does. Several voices of one
    // language thus give the first of them, not an error.
    for (qsizetype i = 0; i < voices.size(); ++i) {
        const VoiceInfo &v = voices[i];
        for (const QString &field : {v.description, v.name, v.language, v.identifier}) {
            if (field.compare(wanted, Qt::CaseInsensitive) == 0)
                return int(i);
        }
    }
    // Reached only when nothing matched exactly, so a full name that is also part of a longer one
    // is not ambiguous. Language and identifier are left out here. A voice is added once even if
    // both its fields contain the argument.
    QList<int> partial;
    for (qsizetype i = 0; i < voices.size(); ++i) {
        if (voices[i].description.contains(wanted, Qt::CaseInsensitive)
            || voices[i].name.contains(wanted, Qt::CaseInsensitive))
            partial << int(i);
    }
    if (partial.size() == 1)
        return partial.front();
    if (partial.isEmpty()) {
        *error = QStringLiteral("unknown voice \"%1\" (see --list-voices)").arg(wanted);
    } else {
        // Each candidate is listed with its index, which the user can pass to --voice to settle
        // the choice.
        QStringList names;
        for (int i : partial)
            names << QStringLiteral("%1 (%2)").arg(voices[i].description).arg(i);
        *error = QStringLiteral("voice \"%1\" could be any of: %2").arg(wanted, names.join(QStringLiteral(", ")));
    }
    return -1;
}

QString showLine(const QString &language, const QString &text)
{
    QString escaped;
    // Enough for a text with nothing to escape; each escape adds one character, and the string
    // grows as needed.
    escaped.reserve(text.size());
    for (QChar c : text) {
        // The backslash has to be escaped as well, or a text holding a backslash and an n would
        // look the same as a line feed: the first becomes \\n, the second \n. Other characters
        // pass unchanged, surrogate halves included, so pairs stay whole.
        switch (c.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        default: escaped += c;
        }
    }
    // The language is put in as it is; the first tab of the line ends it, since the text after it
    // no longer holds one.
    return language + u'\t' + escaped;
}

} // namespace velmora::say
