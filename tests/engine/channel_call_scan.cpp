/*
 * Works out from source text alone which plug-in and method names an app's code hands to
 * `.call(...)`. scanChannelCalls loads the .h and .cpp files under a folder, and codeOfSource
 * reduces each to code without comments, in which a text literal becomes a numbered placeholder.
 * Scanner then finds the calls and traces the channel and the first argument back to literals,
 * through local variables, parameters and their callers, functions that return a channel, and
 * constants. A placeholder means something only beside the literal list of its own file, so the
 * two travel together in Source. A call that can't be traced is reported with its place and the
 * reasons instead of being dropped.
 */
#include "engine/channel_call_scan.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

namespace orvanta::test {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The identifier ending just before `end` (exclusive), or empty.
QString wordBefore(const QString& code, qsizetype end, qsizetype* start = nullptr) {
    // Spaces before `end` are skipped first, so both `run(` and `run (` give `run`. When no word
    // character stands there the result is empty, and `start` is still set, to the place where the
    // search stopped.
    qsizetype i = end;
    while (i > 0 && code[i - 1].isSpace()) --i;
    const qsizetype last = i;
    while (i > 0 && isWordChar(code[i - 1])) --i;
    if (start) *start = i;
    return code.mid(i, last - i);
}

}  // namespace

// A single pass that copies code and replaces what could mislead a text search: brackets, commas,
// quotes or `.call(` inside comments and literals. Line breaks inside the parts it removes are put
// back, because lineOf counts them to report a call's line.
QString codeOfSource(const QString& s, QStringList& literals) {
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    const auto placeholder = [&](const QString& text) {
        // The number is taken before the text is appended, so it is the text's index in
        // `literals`: the first literal of a file becomes "@0", the second "@1".
        out += QStringLiteral("\"@%1\"").arg(literals.size());
        literals << text;
        // A literal that spans lines, such as a raw string with two line breaks, is followed by as
        // many line breaks, so the code after it keeps its line number.
        out += QString(text.count(QLatin1Char('\n')), QLatin1Char('\n'));
    };
    while (i < n) {
        const QChar c = s[i];
        // The loop stops at the line break without consuming it; the next round copies it like any
        // other character.
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            // A comment with no end runs to the end of the text.
            const qsizetype end = close < 0 ? n : close + 2;
            out += QString(s.mid(i, end - i).count(QLatin1Char('\n')), QLatin1Char('\n'));
            i = end;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const bool raw = i > 0 && s[i - 1] == QLatin1Char('R');
            if (raw) {
                const qsizetype open = s.indexOf(QLatin1Char('('), i);
                // The closing mark is built from the delimiter between the quote and the bracket:
                // R"x(a)x" opens with `x(`, so the search is for `)x"`, and a plain `)"` inside
                // the text does not end it.
                const QString close = QLatin1Char(')') + s.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype found = open < 0 ? -1 : s.indexOf(close, open);
                const qsizetype end = found < 0 ? n : found;
                // The R was already copied as ordinary code in the round before. Left there, it
                // would stand in front of the placeholder.
                out.chop(1);  // the R
                placeholder(s.mid(open + 1, end - open - 1));
                i = found < 0 ? n : end + close.size();
                continue;
            }
            QString text;
            ++i;
            while (i < n && s[i] != QLatin1Char('"')) {
                // A backslash takes the next character with it, so `\"` adds a quote to the text
                // and does not end the literal.
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    text += s[i + 1];
                    i += 2;
                    continue;
                }
                text += s[i++];
            }
            ++i;
            placeholder(text);
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A digit separator (4'000) or a character literal.
            qsizetype w = i;
            while (w > 0 && isWordChar(s[w - 1])) --w;
            // Walking back over word characters tells the two apart: in 4'000 the word before the
            // quote starts with the digit 4, so only the quote is dropped and 4000 remains. In
            // L'x' it starts with a letter, so the quote opens a character literal.
            if (w < i && s[w].isDigit()) {
                ++i;
                continue;
            }
            ++i;
            while (i < n && s[i] != QLatin1Char('\'')) i += s[i] == QLatin1Char('\\') ? 2 : 1;
            ++i;
            // The content is blanked because a literal such as '(' or '"' would otherwise upset
            // the bracket counts or look like the start of a text.
            out += QStringLiteral("' '");
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

// One file after codeOfSource. The numbers in `code` are indexes into `literals`, so neither may
// be changed or passed on without the other.
struct Source {
    QString path;  // relative to the app root
    QString code;
    QStringList literals;
};

const QRegularExpression kPlaceholder(QStringLiteral("\"@(\\d+)\""));

// Splits the text between a bracket at `open` and its match; `close` gets the match's position.
QStringList argumentsAt(const QString& code, qsizetype open, qsizetype* close = nullptr) {
    // Only commas at depth 1 split, so `("@0", f(a, b))` gives `"@0"` and `f(a, b)`. Empty
    // brackets give an empty list, not one empty argument, which channelBefore relies on to
    // recognise `name()`. If the bracket is not closed, the arguments completed so far are
    // returned.
    QStringList args;
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                const QString last = code.mid(from, i - from).trimmed();
                if (!last.isEmpty() || !args.isEmpty()) args << last;
                if (close) *close = i;
                return args;
            }
        }
        if (c == QLatin1Char(',') && depth == 1) {
            args << code.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    if (close) *close = code.size();
    return args;
}

// The reverse of argumentsAt: walks back from a closing bracket to its partner. The kinds of
// bracket share one counter, which relies on the code being properly nested. Gives -1 when there
// is no partner.
qsizetype openingBracket(const QString& code, qsizetype close) {
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        if (code[i] == QLatin1Char(')') || code[i] == QLatin1Char('}') || code[i] == QLatin1Char(']'))
            ++depth;
        if (code[i] == QLatin1Char('(') || code[i] == QLatin1Char('{') || code[i] == QLatin1Char('['))
            if (--depth == 0) return i;
    }
    return -1;
}

// The named function whose body holds `pos`: the outermost brace pair around it that follows a
// parameter list of a name that is not a statement keyword.
struct Function {
    QString name;
    QStringList params;  // the parameters' names
    qsizetype headerOpen = -1;  // the parameter list's "("
    qsizetype bodyOpen = -1;
};

std::optional<Function> enclosingFunction(const QString& code, qsizetype pos) {
    static const QStringList keywords = {QStringLiteral("if"), QStringLiteral("for"),
                                         QStringLiteral("while"), QStringLiteral("switch"),
                                         QStringLiteral("catch")};
    // Matches the end of a function header: the closing bracket of the parameter list, then
    // qualifiers such as const or override and perhaps a trailing return type, right up to the
    // brace.
    static const QRegularExpression trailing(
        QStringLiteral("\\)\\s*(?:const|override|noexcept|final|\\s)*(?:->\\s*[\\w:<>,\\s*&]+)?\\s*$"));
    std::optional<Function> found;
    int depth = 0;
    for (qsizetype i = pos; i >= 0; --i) {
        const QChar c = code[i];
        if (c == QLatin1Char('}')) ++depth;
        if (c != QLatin1Char('{')) continue;
        // Going backwards, a closing brace opens a block that ended before `pos`. Its opening
        // brace only cancels it; one met at depth 0 belongs to a block that still holds `pos`.
        if (depth > 0) {
            --depth;
            continue;
        }
        const QString before = code.left(i);
        const QRegularExpressionMatch m = trailing.match(before.right(200));
        if (!m.hasMatch()) continue;
        // The match position counts from the start of the last 200 characters and is turned back
        // into a position in the file: with 1000 characters before the brace and a match at 195,
        // the bracket is at 1000 - 200 + 195 = 995.
        const qsizetype close = before.size() - before.right(200).size() + m.capturedStart();
        const qsizetype open = openingBracket(code, close);
        if (open < 0) continue;
        const QString name = wordBefore(code, open);
        // A lambda's parameter list follows `]`, so it has no name and is passed over, as are the
        // blocks of `if`, `for` and the like.
        if (name.isEmpty() || keywords.contains(name)) continue;
        Function f;
        f.name = name;
        f.headerOpen = open;
        f.bodyOpen = i;
        for (QString p : argumentsAt(code, open)) {
            // The default value is cut off first, so `const QString& name = {}` gives `name`. The
            // list keeps the order of the parameters, since fromCallers uses a name's index here
            // to pick the matching argument of a call.
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq >= 0) p = p.left(eq);
            f.params << wordBefore(p, p.size());
        }
        found = f;  // keep going outwards: a lambda's body sits inside a named function's
    }
    return found;
}

// Lines count from 1. The result fits the file on disk only because codeOfSource keeps the line
// breaks.
int lineOf(const QString& code, qsizetype pos) { return int(code.left(pos).count(QLatin1Char('\n'))) + 1; }

// Resolves names by following the text backwards from where they are used. The lookups call one
// another, pass `depth` along and add to `errors`; an empty list means the value could not be
// determined, and callers treat it so.
class Scanner {
  public:
    explicit Scanner(std::vector<Source> sources) : sources_(std::move(sources)) {
        static const QRegularExpression type(QStringLiteral("\\b(?:class|struct)\\s+(\\w+)\\b"));
        for (std::size_t k = 0; k < sources_.size(); ++k) {
            const Source& s = sources_[k];
            if (!s.path.endsWith(QStringLiteral(".h"))) continue;
            // One type name may appear in several headers, for instance as a forward declaration,
            // so they are all kept and value() tries them in turn. The stored numbers index
            // `sources_`, which must therefore not be reordered after this.
            for (auto it = type.globalMatch(s.code); it.hasNext();)
                typeHeaders_.insert(it.next().captured(1), int(k));
        }
    }

    ChannelCallScan run() {
        ChannelCallScan scan;
        static const QRegularExpression call(QStringLiteral("\\.\\s*call\\s*\\("));
        for (const Source& s : sources_) {
            for (auto it = call.globalMatch(s.code); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype dot = m.capturedStart();
                const QString where = s.path + QLatin1Char(':') + QString::number(lineOf(s.code, dot));
                QStringList errors;
                // The match ends just after the bracket, so one less is the bracket itself, where
                // argumentsAt has to start.
                const QStringList args = argumentsAt(s.code, m.capturedEnd() - 1);
                const QStringList plugins = channelBefore(s, dot, 0, errors);
                const QStringList methods =
                    args.isEmpty() ? QStringList() : value(s, args.front(), dot, 0, errors);
                // Both sides must be known. The reasons gathered on the way are joined into the
                // entry; a call without arguments may leave none, hence the fallback text.
                if (plugins.isEmpty() || methods.isEmpty()) {
                    scan.unreadable << where + QStringLiteral(": ") +
                                           (errors.isEmpty() ? QStringLiteral("no literal")
                                                             : errors.join(QStringLiteral("; ")));
                    continue;
                }
                // Each side may have several values when a parameter is handed different texts by
                // different callers. They are combined in full: two plug-ins and three methods
                // give six calls, all with the same place.
                for (const QString& p : plugins)
                    for (const QString& method : methods) scan.calls.push_back({p, method, where});
            }
        }
        return scan;
    }

  private:
    // channelNamed and value give up beyond this depth. A function that calls itself with its own
    // parameter would otherwise be followed round in circles; it ends as "too deep".
    static constexpr int kDepth = 8;

    // The plug-in names of the channel expression that ends just before `end`.
    QStringList channelBefore(const Source& s, qsizetype end, int depth, QStringList& errors) {
        qsizetype i = end;
        while (i > 0 && s.code[i - 1].isSpace()) --i;
        // A closing bracket means the channel is the result of a call: either `MessageChannel(x)`
        // itself, whose argument is the plug-in name, or a function without arguments that returns
        // one. Otherwise the word before `end` is taken as a variable or parameter.
        if (i > 0 && s.code[i - 1] == QLatin1Char(')')) {
            const qsizetype open = openingBracket(s.code, i - 1);
            qsizetype nameStart = 0;
            const QString name = wordBefore(s.code, open, &nameStart);
            const QStringList args = argumentsAt(s.code, open);
            if (name == QStringLiteral("MessageChannel") && args.size() == 1)
                return value(s, args.front(), open, depth, errors);
            if (args.isEmpty() && !name.isEmpty()) return channelOfFunction(s, name, depth, errors);
            errors << QStringLiteral("a channel from %1(...)").arg(name);
            return {};
        }
        qsizetype start = 0;
        const QString name = wordBefore(s.code, i, &start);
        if (name.isEmpty()) {
            errors << QStringLiteral("no channel before .call");
            return {};
        }
        return channelNamed(s, name, start, depth, errors);
    }

    // A channel built in place, `MessageChannel(...)`, handed as an argument.
    QStringList channelExpression(const Source& s, const QString& expr, int depth,
                                  QStringList& errors) {
        // The argument is treated as a small file of its own, so that channelBefore can read it
        // from its end. It keeps the literals, for the placeholder numbers, and the path, by which
        // value() finds the matching header.
        const Source local{s.path, expr, s.literals};
        return channelBefore(local, expr.size(), depth + 1, errors);
    }

    // A function of the file that returns `MessageChannel(...)`.
    QStringList channelOfFunction(const Source& s, const QString& name, int depth, QStringList& errors) {
        // The body must begin with the return statement. The returned expression is then read
        // backwards from its semicolon, in the same way as the text before `.call`.
        const QRegularExpression def(QStringLiteral("\\bMessageChannel\\s+%1\\s*\\(\\s*\\)\\s*\\{\\s*return\\s+")
                                         .arg(QRegularExpression::escape(name)));
        const QRegularExpressionMatch m = def.match(s.code);
        if (!m.hasMatch()) {
            errors << QStringLiteral("%1() does not return a MessageChannel of this file").arg(name);
            return {};
        }
        const qsizetype semi = s.code.indexOf(QLatin1Char(';'), m.capturedEnd());
        return channelBefore(s, semi, depth + 1, errors);
    }

    // A channel variable or parameter `name` seen at `pos`.
    QStringList channelNamed(const Source& s, const QString& name, qsizetype pos, int depth,
                             QStringList& errors) {
        if (depth > kDepth) {
            errors << QStringLiteral("too deep");
            return {};
        }
        const QRegularExpression decl(
            QStringLiteral("\\bMessageChannel\\s+%1\\s*([(=])").arg(QRegularExpression::escape(name)));
        const std::optional<Function> f = enclosingFunction(s.code, pos);
        qsizetype best = -1;
        QChar kind;
        // Only the text before `pos` is searched and the last match is kept, so with two
        // declarations of the same name the nearer one above the use counts.
        for (auto it = decl.globalMatch(s.code.left(pos)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            best = m.capturedStart(1);
            kind = s.code[best];
        }
        // Inside a function the declaration must lie within its body. This keeps a variable of the
        // same name in an earlier function, or a parameter with a default value, from being taken
        // for a local one.
        if (best >= 0 && (!f || best > f->bodyOpen)) {
            if (kind == QLatin1Char('(')) {
                const QStringList args = argumentsAt(s.code, best);
                if (args.size() == 1) return value(s, args.front(), best, depth + 1, errors);
            } else {
                const qsizetype semi = s.code.indexOf(QLatin1Char(';'), best);
                return channelBefore(s, semi, depth + 1, errors);
            }
        }
        if (f && f->params.contains(name))
            return fromCallers(s, *f, int(f->params.indexOf(name)), depth, errors, true);
        errors << QStringLiteral("the channel %1 is not declared here").arg(name);
        return {};
    }

    // What the callers in the file hand a function as its parameter `index`.
    QStringList fromCallers(const Source& s, const Function& f, int index, int depth,
                            QStringList& errors, bool channel) {
        const QRegularExpression use(QStringLiteral("\\b%1\\s*\\(").arg(QRegularExpression::escape(f.name)));
        QStringList out;
        bool any = false;
        for (auto it = use.globalMatch(s.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            // The pattern also matches the function's own definition, whose parameter list is not
            // a call.
            if (open == f.headerOpen) continue;
            const QStringList args = argumentsAt(s.code, open);
            if (index >= args.size()) continue;  // another overload or a default
            any = true;
            QStringList found;
            if (channel) {
                const QString& arg = args[index];
                found = arg.startsWith(QStringLiteral("MessageChannel"))
                            ? channelExpression(s, arg, depth + 1, errors)
                            : channelNamed(s, arg, open, depth + 1, errors);
            } else {
                found = value(s, args[index], open, depth + 1, errors);
            }
            // One caller that can't be read makes the whole parameter unreadable. A partial list
            // would look complete and hide the missing call.
            if (found.isEmpty()) return {};
            out << found;
        }
        if (!any) errors << QStringLiteral("%1 has no callers in this file").arg(f.name);
        // Two callers that hand over the same text would otherwise produce the same call twice.
        out.removeDuplicates();
        return out;
    }

    // The text values `expr` (at `pos`) can have.
    QStringList value(const Source& s, QString expr, qsizetype pos, int depth, QStringList& errors) {
        if (depth > kDepth) {
            errors << QStringLiteral("too deep");
            return {};
        }
        expr = expr.trimmed();
        QStringList direct;
        // A placeholder is looked for anywhere in the expression, so `QStringLiteral("@3")` is
        // settled here without unwrapping. With two or more, as in `c ? "@3" : "@4"`, no choice is
        // made and it is an error.
        for (auto it = kPlaceholder.globalMatch(expr); it.hasNext();)
            direct << s.literals.at(it.next().captured(1).toInt());
        if (direct.size() == 1) return direct;
        if (direct.size() > 1) {
            errors << QStringLiteral("%1 joins several texts").arg(expr);
            return {};
        }
        static const QRegularExpression wrapped(QStringLiteral(
            "^(?:QString::fromLatin1|QString::fromUtf8|QString::fromStdString|QLatin1String|QString|std::string)\\s*\\((.*)\\)$"),
            QRegularExpression::DotMatchesEverythingOption);
        // By now the expression holds no literal, so a conversion around a name is peeled off:
        // `QString::fromLatin1(kName)` goes on as `kName`.
        if (const QRegularExpressionMatch m = wrapped.match(expr); m.hasMatch())
            return value(s, m.captured(1), pos, depth + 1, errors);
        static const QRegularExpression qualified(QStringLiteral("^(\\w+)::(\\w+)$"));
        if (const QRegularExpressionMatch m = qualified.match(expr); m.hasMatch()) {
            for (int k : typeHeaders_.values(m.captured(1))) {
                const QStringList v = constantIn(sources_[k], m.captured(2), sources_[k].code.size());
                if (!v.isEmpty()) return v;
            }
            errors << QStringLiteral("%1 is not a text constant of a header").arg(expr);
            return {};
        }
        static const QRegularExpression word(QStringLiteral("^\\w+$"));
        if (!word.match(expr).hasMatch()) {
            errors << QStringLiteral("%1 is not a literal").arg(expr);
            return {};
        }
        const std::optional<Function> f = enclosingFunction(s.code, pos);
        // A name defined in the function before this point, then a parameter, then the file's
        // constants, then those of the file's own header.
        const QRegularExpression def(
            QStringLiteral("\\b%1\\s*=(?!=)\\s*([^;]+);").arg(QRegularExpression::escape(expr)));
        // As with channels, the last assignment before `pos` wins; the pattern leaves out `==`.
        qsizetype at = -1;
        QString definition;
        for (auto it = def.globalMatch(s.code.left(pos)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            at = m.capturedStart(1);
            definition = m.captured(1);
        }
        // The search goes on from the start of the definition, not from the use. A name on its
        // right side is thus looked up further up, and the same assignment can't be found again.
        if (at >= 0 && f && at > f->bodyOpen) return value(s, definition, at, depth + 1, errors);
        if (f && f->params.contains(expr))
            return fromCallers(s, *f, int(f->params.indexOf(expr)), depth, errors, false);
        // Reached only when no parameter has this name, since a parameter hides a definition
        // outside the function.
        if (at >= 0) return value(s, definition, at, depth + 1, errors);
        const QString header = QFileInfo(s.path).path() + QLatin1Char('/') +
                               QFileInfo(s.path).completeBaseName() + QStringLiteral(".h");
        // For `a/b.cpp` this is `a/b.h`. Both paths are cleaned because a file directly in the
        // root gives `./b.h`, while its stored path is `b.h`.
        for (const Source& h : sources_)
            if (QDir::cleanPath(h.path) == QDir::cleanPath(header)) {
                const QStringList v = constantIn(h, expr, h.code.size());
                if (!v.isEmpty()) return v;
            }
        errors << QStringLiteral("%1 is not defined here").arg(expr);
        return {};
    }

    // Accepts only a bare literal, `name = "@5";`, and takes the first match. A literal inside
    // QStringLiteral(...) does not match and gives an empty list, on which value() tries the next
    // header or reports an error.
    QStringList constantIn(const Source& s, const QString& name, qsizetype before) {
        const QRegularExpression def(
            QStringLiteral("\\b%1\\s*=\\s*\"@(\\d+)\"\\s*;").arg(QRegularExpression::escape(name)));
        const QRegularExpressionMatch m = def.match(s.code.left(before));
        if (!m.hasMatch()) return {};
        return {s.literals.at(m.captured(1).toInt())};
    }

    std::vector<Source> sources_;
    QMultiHash<QString, int> typeHeaders_;
};

}  // namespace

// Paths are stored relative to `appRoot`, which keeps the reported places independent of where the
// app lies. A file that can't be opened is left out of the scan without an entry in the result.
ChannelCallScan scanChannelCalls(const QString& appRoot) {
    std::vector<Source> sources;
    const QDir root(appRoot);
    QDirIterator it(appRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        Source s;
        s.path = root.relativeFilePath(path);
        s.code = codeOfSource(QString::fromUtf8(file.readAll()), s.literals);
        sources.push_back(std::move(s));
    }
    // The directory iterator promises no order. Sorting by path gives the calls, and the headers
    // tried for a type, the same order on each machine, and it must come before Scanner takes its
    // indexes.
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.path < b.path; });
    return Scanner(std::move(sources)).run();
}

}  // namespace orvanta::test
