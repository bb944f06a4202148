#include "utils/files/sheet_file.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "utils/files/import_text_decoder.h"
#include "utils/money.h"

namespace orvanta {

namespace {

constexpr qint64 kMemberCap = SheetFile::kLargestFile;
constexpr qint64 kTotalCap = 128LL * 1024 * 1024;
constexpr int kMaxDepth = 64;
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;  // XFD
// Cells (and rows) a file may open up to, the cells short rows are padded with before a later
// cell included: far beyond any list of masters, and a bound of some 50 MB on what the cells
// take, however far to the right a file places them.
constexpr qint64 kMaxCells = 2'000'000;

std::optional<std::pair<qint64, qint64>>& capsOverride() {
    static std::optional<std::pair<qint64, qint64>> caps;
    return caps;
}

int& failingWriterCall() {
    static int n = 0;
    return n;
}

[[noreturn]] void notWorkbook() {
    throw SheetFormatError(SheetFile::notWorkbookText());
}
[[noreturn]] void tooLarge() {
    throw SheetFormatError(SheetFile::tooLargeText());
}

// A control character a cell does not keep: U+0000-U+001F but tab, line feed and carriage
// return (line breaks of a quoted CSV cell or a workbook's cell), and U+007F.
bool isDroppedControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
}

// Drops the control characters of every cell (trimming again what is left), and lists the
// cells that held nothing else.
void dropControls(SheetTable& table) {
    for (size_t r = 0; r < table.rows.size(); ++r) {
        QStringList& row = table.rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            QString& cell = row[c];
            if (std::none_of(cell.cbegin(), cell.cend(), isDroppedControl)) continue;
            cell.removeIf(isDroppedControl);
            cell = cell.trimmed();
            if (cell.isEmpty()) table.emptiedCells.emplace_back(int(r), int(c));
        }
    }
}

// ---- CSV ----------------------------------------------------------------------------------

// The rows of a CSV file read from its bytes (`encoding` as ImportTextDecoder found it for the
// whole file). The delimiters are ASCII, which no multi-byte UTF-8 sequence holds, so each cell
// is decoded on its own from its bytes: the file is never held as one text beside its cells.
// A quote opens or closes a quoted run anywhere in a cell; a doubled quote within one is a
// quote.
std::vector<QStringList> csvRows(QByteArrayView bytes, ImportTextDecoder::Encoding encoding,
                                 const QString& tooLarge) {
    const char* const p = bytes.data();
    const qsizetype n = bytes.size();
    std::vector<QStringList> rows;
    // A row ends at each line break (CR LF, LF or CR): their count bounds the rows.
    qsizetype breaks = std::count(bytes.begin(), bytes.end(), '\n');
    if (breaks == 0) breaks = std::count(bytes.begin(), bytes.end(), '\r');
    rows.reserve(size_t(std::min<qint64>(breaks + 1, kMaxCells)));
    QStringList row;
    qint64 cellsLeft = kMaxCells;
    qsizetype start = 0;     // where the cell's bytes begin
    bool quotedCell = false;  // a quote was met in the cell: its bytes are in `unquoted`
    bool inQuotes = false;
    QByteArray unquoted;
    // The row above's unquoted cells, by column: a cell of the same bytes shares its text (a
    // sheet of masters repeats its groups, states and units down a column).
    std::vector<QByteArrayView> above;
    const QStringList* aboveRow = nullptr;
    const auto endField = [&](qsizetype end) {
        if (--cellsLeft < 0) throw SheetFormatError(tooLarge);
        const qsizetype column = row.size();
        if (size_t(column) >= above.size()) above.resize(size_t(column) + 1);
        if (quotedCell) {
            row << ImportTextDecoder::decodePiece(unquoted, encoding).trimmed();
            above[size_t(column)] = {};
        } else {
            const QByteArrayView cell(p + start, end - start);
            if (aboveRow && column < aboveRow->size() && !cell.isEmpty() &&
                above[size_t(column)] == cell)
                row << aboveRow->at(column);
            else
                row << ImportTextDecoder::decodePiece(cell, encoding).trimmed();
            above[size_t(column)] = cell;
        }
        quotedCell = false;
        unquoted.resize(0);
    };
    const auto endRow = [&] {
        const qsizetype width = row.size();
        for (size_t c = size_t(width); c < above.size(); ++c) above[c] = {};
        rows.push_back(std::move(row));
        aboveRow = &rows.back();
        row = QStringList();
        row.reserve(width);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = p[i];
        if (inQuotes) {
            if (ch == '"') {
                if (i + 1 < n && p[i + 1] == '"') {
                    unquoted += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                unquoted += ch;
            }
            continue;
        }
        if (ch == '"') {
            if (!quotedCell) unquoted.append(p + start, i - start);
            quotedCell = true;
            inQuotes = true;
        } else if (ch == ',') {
            endField(i);
            start = i + 1;
        } else if (ch == '\r' || ch == '\n') {
            const qsizetype end = i;
            if (ch == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
            endField(end);
            endRow();
            start = i + 1;
        } else if (quotedCell) {
            unquoted += ch;
        }
    }
    const bool lastCellHolds = quotedCell ? !unquoted.isEmpty() : start < n;
    if (lastCellHolds || !row.isEmpty()) {
        endField(n);
        endRow();
    }
    return rows;
}

// ---- the archive --------------------------------------------------------------------------

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

class Archive {
  public:
    explicit Archive(const QByteArray& bytes) : bytes_(bytes) {
        const auto caps = capsOverride().value_or(std::pair{kMemberCap, kTotalCap});
        memberCap_ = caps.first;
        totalLeft_ = caps.second;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &error);
        if (!source) fail(&error);
        zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        if (!zip_) {
            zip_source_free(source);
            fail(&error);
        }
    }

    // A member's inflated bytes, handed out a chunk at a time. The size the directory states:
    // a member that states more than the caps allow is refused before a byte is inflated, and
    // one inflating past what it states is refused as soon as it does (a bomb whose directory
    // lies stops there, not at the cap).
    class Member {
      public:
        // The next bytes of the member into `chunk` (no more than its capacity); false at its
        // end. RAISES SheetFormatError past the caps or for a damaged member.
        bool next(QByteArray& chunk) {
            chunk.resize(0);
            if (done_) return false;
            // One byte more than may come, to see a member that goes on past its bound.
            const zip_uint64_t room =
                std::min<zip_uint64_t>(zip_uint64_t(kChunk), zip_uint64_t(bound_ - given_) + 1);
            chunk.resize(qsizetype(room));
            const zip_int64_t got = zip_fread(file_.get(), chunk.data(), room);
            if (got < 0) fail(zip_file_get_error(file_.get()));
            chunk.resize(qsizetype(got));
            if (given_ + got > bound_) tooLarge();
            given_ += got;
            totalLeft_ -= got;
            done_ = got == 0;
            return !done_;
        }
        qint64 statedSize() const { return stated_ ? bound_ : -1; }

      private:
        friend class Archive;
        static constexpr qint64 kChunk = 64 * 1024;
        Member(zip_file_t* file, qint64 bound, bool stated, qint64& totalLeft)
            : file_(file), bound_(bound), stated_(stated), totalLeft_(totalLeft) {}
        std::unique_ptr<zip_file_t, ZipFileCloser> file_;
        qint64 bound_;
        bool stated_;
        qint64& totalLeft_;
        qint64 given_ = 0;
        bool done_ = false;
    };

    // The member of that exact path opened for inflating, or nothing when there is none.
    // `whole`: the member is to be held whole and takes the cap a member; a member streamed
    // into its reader a chunk at a time (a worksheet) is held by nothing and takes only what
    // is left of the cap in all. RAISES SheetFormatError for a member stating more than that.
    std::optional<Member> open(const QString& path, bool whole = false) {
        const QByteArray name = path.toUtf8();
        const zip_int64_t index = zip_name_locate(zip_.get(), name.constData(), ZIP_FL_ENC_RAW);
        if (index < 0) return std::nullopt;
        qint64 bound = whole ? std::min(memberCap_, totalLeft_) : totalLeft_;
        bool stated = false;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip_.get(), zip_uint64_t(index), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE)) {
            if (stat.size > zip_uint64_t(bound)) tooLarge();
            bound = qint64(stat.size);
            stated = true;
        }
        zip_file_t* file = zip_fopen_index(zip_.get(), zip_uint64_t(index), 0);
        if (!file) fail(zip_get_error(zip_.get()));
        return Member(file, bound, stated, totalLeft_);
    }

    // The member's bytes inflated whole in memory (the small members), or nothing when there
    // is no member of that exact path. RAISES SheetFormatError as open() and Member::next do.
    std::optional<QByteArray> member(const QString& path) {
        std::optional<Member> m = open(path, true);
        if (!m) return std::nullopt;
        QByteArray out;
        if (m->statedSize() >= 0) out.reserve(qsizetype(m->statedSize()));
        QByteArray chunk;
        chunk.reserve(Member::kChunk);
        while (m->next(chunk)) out.append(chunk);
        return out;
    }

    // What is left of the cap in all, given back when a member is read again from its start.
    qint64 leftInAll() const { return totalLeft_; }
    void setLeftInAll(qint64 left) { totalLeft_ = left; }

  private:
    [[noreturn]] static void fail(zip_error_t* error) {
        const QString message = QString::fromUtf8(zip_error_strerror(error));
        zip_error_fini(error);
        throw SheetFormatError(message);
    }

    QByteArray bytes_;  // the archive reads from these while it lives
    std::unique_ptr<zip_t, ZipCloser> zip_;
    qint64 memberCap_ = kMemberCap;
    qint64 totalLeft_ = kTotalCap;
};

// ---- XML ----------------------------------------------------------------------------------

QString localName(const char* qualified) {
    const QString name = QString::fromUtf8(qualified);
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

void refuseDoctype(const QByteArray& xml) {
    if (xml.contains("<!DOCTYPE")) notWorkbook();
}

// The small members (workbook, relationships) as a tree; deeper than the limit is refused.
pugi::xml_document parsedTree(const QByteArray& xml) {
    refuseDoctype(xml);
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(xml.constData(), size_t(xml.size()),
                        pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!result) throw SheetFormatError(QString::fromUtf8(result.description()));
    std::vector<std::pair<pugi::xml_node, int>> stack{{doc, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (node.type() == pugi::node_doctype) notWorkbook();
        if (depth > kMaxDepth) notWorkbook();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            stack.emplace_back(child, depth + 1);
    }
    return doc;
}

pugi::xml_node rootOf(const pugi::xml_document& doc) {
    return doc.document_element();
}

std::vector<pugi::xml_node> kids(pugi::xml_node element, const QString& name) {
    std::vector<pugi::xml_node> out;
    if (!element) return out;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && localName(child.name()) == name)
            out.push_back(child);
    return out;
}

// Met by the plain reader below at anything outside the plain form it reads; the member is then
// read again from its start by the full XML reader, whose answer (its cells or its error) is the
// one given.
struct NotPlain {};

// The attributes of one start tag: qualified names and decoded values, namespace declarations
// left out. Views into the reader's bytes or into values kept here.
class TagAttrs {
  public:
    // The value of the attribute of that qualified name; empty when there is none.
    std::string_view value(std::string_view qualified) const {
        for (const Attr& a : list_)
            if (a.name == qualified) return a.value;
        return {};
    }
    void clear() {
        list_.clear();
        kept_.clear();
    }
    void add(std::string_view name, std::string_view value) { list_.push_back({name, value}); }
    // Bytes held here for as long as the tag's attributes are.
    std::string_view keep(QByteArray bytes) {
        kept_.push_back(std::move(bytes));
        return {kept_.back().constData(), size_t(kept_.back().size())};
    }

  private:
    struct Attr {
        std::string_view name, value;
    };
    std::vector<Attr> list_;
    std::deque<QByteArray> kept_;  // a deque: the bytes of earlier values stay where they are
};

// A handler of a pass sees every element's start with its depth (the root is 1) and local name,
// the text in UTF-8, and every element's end.
template <typename H>
concept XmlHandler = requires(H h, int depth, std::string_view s, const TagAttrs& a) {
    h.start(depth, s, a);
    h.text(s);
    h.end(depth);
};

// The full XML reader over a large member (worksheet, shared strings), fed a chunk at a time: a
// DTD, nesting past the limit or broken XML stops the pass. Only a chunk's text is decoded at a
// time, so a member is never held as one text.
class XmlPass {
  public:
    // Over the member's bytes as `next(chunk)` gives them (false at the end).
    using Source = std::function<bool(QByteArray&)>;
    explicit XmlPass(Source next) : next_(std::move(next)) {}

    // Over bytes held whole, handed to the reader a chunk at a time.
    static Source sliced(const QByteArray& xml) {
        return [&xml, at = qsizetype(0)](QByteArray& chunk) mutable {
            constexpr qsizetype kSlice = 64 * 1024;
            chunk = xml.mid(at, kSlice);
            at += chunk.size();
            return !chunk.isEmpty();
        };
    }

    template <XmlHandler H>
    void run(H& handler) {
        int depth = 0;
        QByteArray chunk;
        TagAttrs attrs;
        for (;;) {
            while (!reader_.atEnd()) {
                switch (reader_.readNext()) {
                    case QXmlStreamReader::DTD:
                    case QXmlStreamReader::EntityReference:
                        notWorkbook();
                    case QXmlStreamReader::StartElement: {
                        if (++depth > kMaxDepth) notWorkbook();
                        attrs.clear();
                        for (const QXmlStreamAttribute& a : reader_.attributes())
                            attrs.add(attrs.keep(a.qualifiedName().toUtf8()),
                                      attrs.keep(a.value().toUtf8()));
                        const QByteArray name = reader_.name().toUtf8();
                        handler.start(
                            depth, std::string_view(name.constData(), size_t(name.size())), attrs);
                        break;
                    }
                    case QXmlStreamReader::EndElement:
                        handler.end(depth);
                        --depth;
                        break;
                    case QXmlStreamReader::Characters: {
                        const QByteArray text = reader_.text().toUtf8();
                        handler.text(std::string_view(text.constData(), size_t(text.size())));
                        break;
                    }
                    default:
                        break;
                }
            }
            if (reader_.error() != QXmlStreamReader::PrematureEndOfDocumentError || !next_(chunk))
                break;
            refuseDoctypeIn(chunk);
            reader_.addData(chunk);
        }
        if (reader_.hasError()) throw SheetFormatError(reader_.errorString());
    }

  private:
    // A DOCTYPE anywhere in the bytes, across chunks too, is refused.
    void refuseDoctypeIn(const QByteArray& chunk) {
        static constexpr QByteArrayView kDoctype = "<!DOCTYPE";
        const qsizetype keep = kDoctype.size() - 1;
        if (QByteArray(carried_ + chunk.left(keep)).contains(kDoctype) ||
            chunk.contains(kDoctype))
            notWorkbook();
        carried_ = QByteArray(carried_ + chunk.right(keep)).right(keep);
    }

    Source next_;
    QByteArray carried_;  // the last bytes of the chunk before, to find a DOCTYPE across two
    QXmlStreamReader reader_;
};

// The plain reader: the same pass over the member's bytes as they come, for the XML a workbook's
// writer makes — UTF-8, an XML declaration, elements of ASCII names with their namespace
// prefixes declared, quoted attributes, text with the five named and the numeric character
// references. Anything else (a comment, CDATA, a processing instruction, a DTD, a control
// character, a tab or line break inside an attribute, broken XML) raises NotPlain before its
// handler sees the token that holds it, so that whatever the handler saw, the full reader would
// have shown it the same.
class PlainXmlPass {
  public:
    explicit PlainXmlPass(XmlPass::Source next) : next_(std::move(next)) {}

    template <XmlHandler H>
    void run(H& handler) {
        QByteArray chunk;
        qsizetype at = 0;  // the bytes of buf_ read so far
        bool last = false;
        while (!last) {
            if (next_(chunk)) {
                checkBytes(chunk);
                buf_.remove(0, at);
                at = 0;
                buf_.append(chunk);
            } else {
                last = true;
                if (utf8Left_) throw NotPlain{};
            }
            const char* begin = buf_.constData();
            at = scan(begin + at, begin + buf_.size(), last, handler) - begin;
        }
        if (at != buf_.size() || !rootDone_) throw NotPlain{};
    }

  private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isNameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    static bool isNameChar(char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // Every byte of the member: no control character but tab, line feed and carriage return,
    // no DEL, and UTF-8 of XML characters only (a sequence may run on into the next chunk).
    void checkBytes(const QByteArray& chunk) {
        const auto* s = reinterpret_cast<const unsigned char*>(chunk.constData());
        const auto* const e = s + chunk.size();
        constexpr quint64 kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
        while (s < e) {
            if (!utf8Left_) {
                // Eight bytes at a time while none is past ASCII, below a space or DEL.
                while (e - s >= 8) {
                    quint64 w;
                    std::memcpy(&w, s, 8);
                    const quint64 del = w ^ (kOnes * 0x7F);
                    if ((w | ((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del)) & kHigh) break;
                    s += 8;
                }
                if (s == e) break;
            }
            const unsigned char b = *s++;
            if (utf8Left_) {
                if (b < utf8Low_ || b > utf8High_) throw NotPlain{};
                utf8Low_ = 0x80;
                utf8High_ = 0xBF;
                code_ = (code_ << 6) | (b & 0x3F);
                if (--utf8Left_ == 0 && (code_ == 0xFFFE || code_ == 0xFFFF)) throw NotPlain{};
            } else if (b < 0x80) {
                if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
                    throw NotPlain{};
            } else if (b >= 0xC2 && b < 0xE0) {
                utf8Left_ = 1;
                code_ = b & 0x1F;
            } else if (b >= 0xE0 && b < 0xF0) {
                utf8Left_ = 2;
                code_ = b & 0x0F;
                if (b == 0xE0) utf8Low_ = 0xA0;   // no overlong form
                if (b == 0xED) utf8High_ = 0x9F;  // no surrogate
            } else if (b >= 0xF0 && b < 0xF5) {
                utf8Left_ = 3;
                code_ = b & 0x07;
                if (b == 0xF0) utf8Low_ = 0x90;
                if (b == 0xF4) utf8High_ = 0x8F;  // nothing past U+10FFFF
            } else {
                throw NotPlain{};
            }
        }
    }

    // Reads the tokens of [p, e) and gives back where the first one not whole yet begins.
    template <typename H>
    const char* scan(const char* p, const char* const e, bool last, H& handler) {
        while (p < e) {
            if (*p != '<') {
                const char* stop = static_cast<const char*>(std::memchr(p, '<', size_t(e - p)));
                if (!stop) {
                    stop = last ? e : textCut(p, e);
                    if (stop == p) return p;
                }
                text(p, stop, handler);
                atStart_ = false;
                p = stop;
                continue;
            }
            const char* gt = e - p >= 2 ? tagEnd(p + 1, e) : nullptr;
            if (!gt) {
                if (last) throw NotPlain{};
                return p;
            }
            if (p[1] == '/') {
                endTag(p + 2, gt, handler);
            } else if (p[1] == '?') {
                if (!atStart_) throw NotPlain{};
                // The declaration ends at "?>"; a '>' inside its quotes would be no declaration.
                if (gt[-1] != '?') throw NotPlain{};
                declaration(p + 2, gt - 1);
            } else if (p[1] == '!') {
                throw NotPlain{};
            } else {
                startTag(p + 1, gt, handler);
            }
            atStart_ = false;
            p = gt + 1;
        }
        return p;
    }

    // The '>' that ends the tag opening at p, outside quotes; null when it is not here yet.
    static const char* tagEnd(const char* p, const char* e) {
        char quote = 0;
        for (; p < e; ++p) {
            const char c = *p;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return p;
            }
        }
        return nullptr;
    }

    // Where a text that goes on past the bytes here may be cut: before a reference not yet
    // whole, and before a trailing carriage return or ']' (a line break or a "]]>" across two).
    static const char* textCut(const char* p, const char* e) {
        const char* cut = e;
        for (const char* q = e; q > p && e - q < 16;) {
            --q;
            if (*q == ';') break;
            if (*q == '&') {
                cut = q;
                break;
            }
        }
        while (cut > p && (cut[-1] == '\r' || cut[-1] == ']')) --cut;
        return cut;
    }

    // An ASCII name, with at most one colon between its prefix and its local part.
    static std::string_view name(const char*& p, const char* e) {
        const char* begin = p;
        if (p == e || !isNameStart(*p)) throw NotPlain{};
        bool colon = false;
        for (++p; p < e; ++p) {
            if (*p == ':' && !colon && p + 1 < e && isNameStart(p[1])) {
                colon = true;
                ++p;
            } else if (!isNameChar(*p)) {
                break;
            }
        }
        return {begin, size_t(p - begin)};
    }
    static std::string_view prefixOf(std::string_view qualified) {
        const size_t colon = qualified.find(':');
        return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
    }
    static std::string_view localOf(std::string_view qualified) {
        const size_t colon = qualified.find(':');
        return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    }
    static void skipSpace(const char*& p, const char* e) {
        while (p < e && isSpace(*p)) ++p;
    }

    // One `name="value"` (either quote); the value as written.
    static std::pair<std::string_view, std::string_view> attribute(const char*& p, const char* e) {
        const std::string_view n = name(p, e);
        skipSpace(p, e);
        if (p == e || *p != '=') throw NotPlain{};
        ++p;
        skipSpace(p, e);
        if (p == e || (*p != '"' && *p != '\'')) throw NotPlain{};
        const char* close = static_cast<const char*>(std::memchr(p + 1, *p, size_t(e - p - 1)));
        if (!close) throw NotPlain{};
        const std::string_view v(p + 1, size_t(close - p - 1));
        p = close + 1;
        return {n, v};
    }

    // "xml" followed by version 1.0, an encoding of UTF-8 if any, a standalone yes or no if any.
    void declaration(const char* p, const char* e) {
        if (e - p < 4 || std::string_view(p, 3) != "xml" || !isSpace(p[3])) throw NotPlain{};
        p += 3;
        const char* const names[] = {"version", "encoding", "standalone"};
        size_t next = 0;
        while (p < e) {
            if (!isSpace(*p)) throw NotPlain{};
            skipSpace(p, e);
            if (p == e) break;
            const auto [n, v] = attribute(p, e);
            while (next < 3 && n != names[next]) {
                if (next == 0) throw NotPlain{};  // the version comes first
                ++next;
            }
            if (next == 3) throw NotPlain{};
            const bool known = next == 0   ? v == "1.0"
                               : next == 1 ? QByteArrayView(v.data(), qsizetype(v.size()))
                                                     .compare("utf-8", Qt::CaseInsensitive) == 0
                                           : v == "yes" || v == "no";
            if (!known) throw NotPlain{};
            ++next;
        }
        if (next == 0) throw NotPlain{};
    }

    // The text of [p, e) with its references and line breaks resolved into `out`; false when
    // there are none, and the text is given as it stands.
    static bool resolve(std::string_view in, QByteArray& out, bool attribute) {
        const char* p = in.data();
        const char* const e = p + in.size();
        const char* first = p;
        while (first < e && *first != '&' && *first != '\r' && *first != ']' &&
               (!attribute || (*first != '\t' && *first != '\n' && *first != '<')))
            ++first;
        if (first == e) return false;
        out.resize(0);
        out.append(p, first - p);
        for (p = first; p < e;) {
            const char c = *p;
            if (c == '\r') {
                if (attribute) throw NotPlain{};
                out.append('\n');
                p += p + 1 < e && p[1] == '\n' ? 2 : 1;
            } else if (c == ']') {
                if (std::string_view(p, size_t(e - p)).starts_with("]]>")) throw NotPlain{};
                out.append(c);
                ++p;
            } else if (c == '&') {
                const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(e - p)));
                if (!semi) throw NotPlain{};
                appendReference(std::string_view(p + 1, size_t(semi - p - 1)), out);
                p = semi + 1;
            } else if (attribute && (c == '\t' || c == '\n' || c == '<')) {
                throw NotPlain{};
            } else {
                out.append(c);
                ++p;
            }
        }
        return true;
    }

    static void appendReference(std::string_view ref, QByteArray& out) {
        if (ref == "lt") return void(out.append('<'));
        if (ref == "gt") return void(out.append('>'));
        if (ref == "amp") return void(out.append('&'));
        if (ref == "quot") return void(out.append('"'));
        if (ref == "apos") return void(out.append('\''));
        if (ref.size() < 2 || ref[0] != '#') throw NotPlain{};
        const bool hex = ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) throw NotPlain{};
        quint32 code = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (ec != std::errc() || end != digits.data() + digits.size()) throw NotPlain{};
        const bool character =
            code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
            (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (!character || code == 0x7F) throw NotPlain{};
        const char32_t character32 = code;
        out.append(QString::fromUcs4(&character32, 1).toUtf8());
    }

    template <typename H>
    void text(const char* p, const char* e, H& handler) {
        if (depth_ == 0) {
            // Only white space before and after the root.
            for (; p < e; ++p)
                if (!isSpace(*p)) throw NotPlain{};
            return;
        }
        const std::string_view in(p, size_t(e - p));
        if (resolve(in, resolved_, false))
            handler.text(std::string_view(resolved_.constData(), size_t(resolved_.size())));
        else
            handler.text(in);
    }

    template <typename H>
    void startTag(const char* p, const char* e, H& handler) {
        const bool empty = e[-1] == '/';
        if (empty) --e;
        if (rootDone_) throw NotPlain{};
        const std::string_view qualified = name(p, e);
        const int depth = depth_ + 1;
        attrs_.clear();
        names_.clear();
        while (p < e) {
            if (!isSpace(*p)) throw NotPlain{};
            skipSpace(p, e);
            if (p == e) break;
            const auto [n, raw] = attribute(p, e);
            for (const std::string_view seen : names_)
                if (seen == n || (localOf(seen) == localOf(n) && !prefixOf(seen).empty() &&
                                  !prefixOf(n).empty()))
                    throw NotPlain{};
            names_.push_back(n);
            std::string_view v = raw;
            if (resolve(raw, resolved_, true)) v = attrs_.keep(resolved_);
            if (n == "xmlns") continue;
            if (prefixOf(n) == "xmlns") {
                const std::string_view prefix = localOf(n);
                if (v.empty() || prefix == "xml" || prefix == "xmlns") throw NotPlain{};
                prefixes_.push_back({std::string(prefix), depth});
                continue;
            }
            attrs_.add(n, v);
        }
        // Every prefix bound by this element or one around it ("xml" always is).
        if (!bound(prefixOf(qualified), false)) throw NotPlain{};
        for (const std::string_view n : names_)
            if (prefixOf(n) != "xmlns" && !bound(prefixOf(n), true)) throw NotPlain{};
        if (depth > kMaxDepth) notWorkbook();
        depth_ = depth;
        if (open_.size() <= size_t(depth)) open_.resize(size_t(depth) + 1);
        open_[size_t(depth)].assign(qualified);
        handler.start(depth, localOf(qualified), attrs_);
        if (empty) close(handler);
    }

    bool bound(std::string_view prefix, bool attribute) const {
        if (prefix.empty() || (attribute && prefix == "xml")) return true;
        for (const auto& [p, depth] : prefixes_)
            if (p == prefix) return true;
        return false;
    }

    template <typename H>
    void endTag(const char* p, const char* e, H& handler) {
        const std::string_view qualified = name(p, e);
        skipSpace(p, e);
        if (p != e || depth_ == 0 || open_[size_t(depth_)] != qualified) throw NotPlain{};
        close(handler);
    }

    template <typename H>
    void close(H& handler) {
        handler.end(depth_);
        while (!prefixes_.empty() && prefixes_.back().second >= depth_) prefixes_.pop_back();
        if (--depth_ == 0) rootDone_ = true;
    }

    XmlPass::Source next_;
    QByteArray buf_;       // the bytes not read yet, a token cut by a chunk's end among them
    QByteArray resolved_;  // a text or value with its references resolved
    TagAttrs attrs_;
    std::vector<std::string_view> names_;                // of the tag's attributes
    std::vector<std::pair<std::string, int>> prefixes_;  // bound, with the depth that binds
    std::vector<std::string> open_;                      // the open elements' names by depth
    int depth_ = 0;
    bool atStart_ = true, rootDone_ = false;
    int utf8Left_ = 0;  // continuation bytes still to come
    unsigned char utf8Low_ = 0x80, utf8High_ = 0xBF;
    char32_t code_ = 0;
};

bool& fullXmlOnly() {
    static bool full = false;
    return full;
}

// One pass of `handler` over the member: the plain reader first, and when the member is not
// plain, `restart()` (the member opened again, the handler made afresh) and the full reader.
template <XmlHandler H, typename Restart>
void readXml(XmlPass::Source next, H& handler, Restart restart) {
    if (!fullXmlOnly()) {
        try {
            PlainXmlPass(next).run(handler);
            return;
        } catch (const NotPlain&) {
        }
    }
    XmlPass(restart()).run(handler);
}

// The rich-text walk of one si or is element, fed token by token: the texts of its t elements
// (whatever they hold), phonetic runs (rPh) left out, text elsewhere ignored.
class RichText {
  public:
    void start(int depth, std::string_view name) {
        if (skipDepth_ || tDepth_) return;
        if (name == "rPh")
            skipDepth_ = depth;
        else if (name == "t")
            tDepth_ = depth;
    }
    void text(std::string_view text) {
        if (!tDepth_ || skipDepth_) return;
        out_.append(text.data(), qsizetype(text.size()));
    }
    void end(int depth) {
        if (depth == skipDepth_) skipDepth_ = 0;
        if (depth == tDepth_) tDepth_ = 0;
    }
    // The text so far, the walk begun again (the buffer kept for the next).
    QString take() {
        QString out = QString::fromUtf8(out_);
        out_.resize(0);
        skipDepth_ = tDepth_ = 0;
        return out;
    }

  private:
    QByteArray out_;
    int skipDepth_ = 0;
    int tDepth_ = 0;
};

// "_xHHHH_" stands for the character U+HHHH; "_x005F_" before such a form keeps it literal.
// The forms are taken left to right, none overlapping another.
QString decodeEscapes(const QString& text) {
    if (!text.contains(u"_x")) return text;
    const auto hexValue = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 6 < n && text[i] == u'_' && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            bool hex = true;
            for (qsizetype k = i + 2; k < i + 6 && hex; ++k) {
                const int v = hexValue(text[k]);
                hex = v >= 0;
                code = code * 16 + v;
            }
            if (hex) {
                out += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

QString textOf(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The bytes without the white space a text's trimmed() takes off (ASCII only).
std::string_view trimmedAscii(std::string_view bytes) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!bytes.empty() && space(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && space(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

// The whole number a text reads as, as QString::toLongLong reads it: a short run of ASCII
// digits at once, anything else through the text.
qlonglong wholeOf(std::string_view utf8, bool* ok) {
    if (!utf8.empty() && utf8.size() <= 18 &&
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qlonglong n = 0;
        std::from_chars(utf8.data(), utf8.data() + utf8.size(), n);
        *ok = true;
        return n;
    }
    return textOf(utf8).toLongLong(ok);
}

// The shared strings, trimmed as their cells read them; `xml` is freed once it is read.
std::vector<QString> sharedStrings(QByteArray xml) {
    struct Handler {
        std::vector<QString> out;
        RichText rich;
        bool inItem = false;

        void start(int depth, std::string_view name, const TagAttrs& attrs) {
            if (depth == 1) {
                // The count the file gives, within the cap of cells, saves growing the list.
                const qint64 count = textOf(attrs.value("uniqueCount")).toLongLong();
                out.reserve(size_t(std::clamp<qint64>(count, 0, kMaxCells)));
            } else if (depth == 2 && name == "si") {
                inItem = true;
                rich.take();
            } else if (inItem) {
                rich.start(depth, name);
            }
        }
        void text(std::string_view text) {
            if (inItem) rich.text(text);
        }
        void end(int depth) {
            if (!inItem) return;
            if (depth == 2) {
                out.push_back(decodeEscapes(rich.take()).trimmed());
                inItem = false;
            } else {
                rich.end(depth);
            }
        }
    } handler;
    readXml(XmlPass::sliced(xml), handler, [&] {
        handler = Handler();
        return XmlPass::sliced(xml);
    });
    return std::move(handler.out);
}

// "C12" -> 2 (0-based); a reference opening with no letter -> -1.
int columnOf(QStringView reference) {
    int column = 0;
    for (const QChar ch : reference) {
        const char16_t c = QChar(ch).toUpper().unicode();
        if (c < u'A' || c > u'Z') break;
        column = column * 26 + (c - u'A' + 1);
        if (column > kMaxColumn) notWorkbook();
    }
    return column - 1;
}
int columnOf(std::string_view reference) {
    if (!isAscii(reference)) return columnOf(QStringView(textOf(reference)));
    int column = 0;
    for (char ch : reference) {
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') break;
        column = column * 26 + (ch - 'A' + 1);
        if (column > kMaxColumn) notWorkbook();
    }
    return column - 1;
}

// A worksheet's rows, a shared-string cell set from the workbook's shared strings (an index out
// of their range: "").
class WorksheetReader {
  public:
    WorksheetReader(qint64& cellsLeft, const std::vector<QString>& shared)
        : cellsLeft_(&cellsLeft), shared_(&shared) {}

    // The worksheet at `path`, if there is one, inflated a chunk at a time into the XML reader;
    // read again from its start, under the same caps, when it is not plain XML.
    void read(Archive& archive, const QString& path) {
        const WorksheetReader fresh = *this;
        const qint64 cellsAtStart = *cellsLeft_;
        const qint64 inflateLeft = archive.leftInAll();
        std::optional<Archive::Member> member = archive.open(path);
        if (!member) return;
        const auto source = [&member](QByteArray& chunk) { return member->next(chunk); };
        readXml(source, *this, [&] {
            *this = fresh;
            *cellsLeft_ = cellsAtStart;
            member.reset();
            archive.setLeftInAll(inflateLeft);
            std::optional<Archive::Member> again = archive.open(path);
            member.emplace(std::move(*again));
            return XmlPass::Source(source);
        });
    }

    std::vector<QStringList> takeRows() { return std::move(rows_); }

    void start(int depth, std::string_view name, const TagAttrs& attrs) {
        if (depth == 2 && name == "dimension" && !sheetDataSeen_) {
            reserveRows(textOf(attrs.value("ref")));
        } else if (depth == 2 && name == "sheetData" && !sheetDataSeen_) {
            sheetDataSeen_ = true;
            inSheetData_ = true;
        } else if (inSheetData_ && depth == 3 && name == "row") {
            startRow(attrs);
        } else if (inRow_ && depth == 4 && name == "c") {
            inCell_ = true;
            // The column from the reference ("C12" -> 2; none: the next one; no letter: -1).
            const std::string_view ref = attrs.value("r");
            cellColumn_ = ref.empty() ? kNextColumn : columnOf(ref);
            cellType_ = typeOf(attrs.value("t"));
            haveV_ = haveIs_ = inV_ = inIs_ = false;
            v_.resize(0);
            inline_.clear();
        } else if (inCell_ && depth == 5 && name == "v" && !haveV_) {
            haveV_ = inV_ = true;
        } else if (inCell_ && depth == 5 && name == "is" && !haveIs_) {
            haveIs_ = inIs_ = true;
            rich_.take();
        } else if (inIs_) {
            rich_.start(depth, name);
        }
    }

    void text(std::string_view text) {
        if (inV_) v_.append(text.data(), qsizetype(text.size()));
        if (inIs_) rich_.text(text);
    }

    void end(int depth) {
        if (inIs_ && depth == 5) {
            inline_ = decodeEscapes(rich_.take());
            inIs_ = false;
        } else if (inIs_) {
            rich_.end(depth);
        } else if (inV_ && depth == 5) {
            inV_ = false;
        } else if (inCell_ && depth == 4) {
            endCell();
            inCell_ = false;
        } else if (inRow_ && depth == 3) {
            inRow_ = false;
            width_ = rows_.back().size();
        } else if (inSheetData_ && depth == 2) {
            inSheetData_ = false;
        }
    }

  private:
    enum class CellType { number, shared, inlineString, formulaText, boolean };

    static CellType typeOf(std::string_view t) {
        if (t == "s") return CellType::shared;
        if (t == "inlineStr") return CellType::inlineString;
        if (t == "str" || t == "e") return CellType::formulaText;
        if (t == "b") return CellType::boolean;
        return CellType::number;
    }

    void startRow(const TagAttrs& attrs) {
        bool ok = false;
        qint64 number = wholeOf(attrs.value("r"), &ok);
        if (!ok) number = 0;
        if (number > kMaxRow) notWorkbook();
        while (qint64(rows_.size()) + 1 < number) addRow();
        addRow();
        // A sheet's rows are mostly as wide as the one before: held at that size.
        rows_.back().reserve(width_);
        inRow_ = true;
    }

    // The rows the dimension ("A1:C400000") gives, within the sheet's limits and the cap of
    // cells, saves growing the list.
    void reserveRows(QStringView ref) {
        const qsizetype colon = ref.lastIndexOf(u':');
        QStringView last = ref.mid(colon + 1);
        while (!last.isEmpty() && !last.front().isDigit()) last = last.mid(1);
        const qint64 rows = last.toLongLong();
        rows_.reserve(size_t(std::clamp<qint64>(rows, 0, std::min<qint64>(kMaxRow, kMaxCells))));
    }

    // A row costs one cell of the cap while it holds none (an empty row is not free), then the
    // cells it holds, as a line of a text file does.
    void addRow() {
        if (--*cellsLeft_ < 0) tooLarge();
        rows_.emplace_back();
    }

    void endCell() {
        QStringList& row = rows_.back();
        int column = cellColumn_ == kNextColumn ? int(row.size()) : cellColumn_;
        if (column < 0) return;
        if (column >= kMaxColumn) notWorkbook();
        const qint64 grow = qint64(column) + 1 - row.size();
        // A cell of no text past the row's end (a formatted blank) leaves the row as it is: a
        // missing cell reads as "" anyway.
        if (grow > 0 && isBlank()) return;
        if (grow > 0) {
            *cellsLeft_ -= row.isEmpty() ? grow - 1 : grow;
            if (*cellsLeft_ < 0) tooLarge();
            while (row.size() <= column) row << QString();
        }
        if (cellType_ == CellType::shared) {
            bool ok = false;
            const qlonglong index = wholeOf(trimmed(), &ok);
            row[column] = ok && index >= 0 && index < qint64(shared_->size())
                              ? shared_->at(size_t(index))
                              : QString();
            return;
        }
        row[column] = cellText().trimmed();
    }

    std::string_view value() const { return {v_.constData(), size_t(v_.size())}; }
    // The value without the white space trimmed() takes off; past ASCII, through its text
    // (which may have spaces of other scripts to take off).
    std::string_view trimmed() {
        if (isAscii(value())) return trimmedAscii(value());
        trimmedValue_ = textOf(value()).trimmed().toUtf8();
        return {trimmedValue_.constData(), size_t(trimmedValue_.size())};
    }

    // A cell that reads as "" whatever it is: no value, no inline text.
    bool isBlank() {
        if (cellType_ == CellType::boolean) return false;
        if (cellType_ == CellType::inlineString) return !haveIs_ || inline_.trimmed().isEmpty();
        return trimmed().empty();
    }

    QString cellText() {
        switch (cellType_) {
            case CellType::shared:
                return {};
            case CellType::inlineString:
                return haveIs_ ? inline_ : QString();
            case CellType::formulaText:
                return decodeEscapes(textOf(value()));
            case CellType::boolean:
                return value() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            case CellType::number:
                break;
        }
        // A number's text is a few ASCII characters (a character past ASCII or a text too long
        // is no number).
        const std::string_view number = trimmed();
        if (number.empty() || number.size() > 64 || !isAscii(number)) return textOf(value());
        double v = 0;
        const char* first = number.data();
        const char* last = first + number.size();
        const auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || ptr != last || !std::isfinite(v)) return textOf(value());
        return SheetFile::numberText(v);
    }

    static constexpr int kNextColumn = -2;

    qint64* cellsLeft_;
    const std::vector<QString>* shared_;
    qsizetype width_ = 0;  // of the row before
    std::vector<QStringList> rows_;
    RichText rich_;
    bool sheetDataSeen_ = false, inSheetData_ = false, inRow_ = false, inCell_ = false;
    bool haveV_ = false, haveIs_ = false, inV_ = false, inIs_ = false;
    int cellColumn_ = kNextColumn;
    CellType cellType_ = CellType::number;
    QByteArray v_;
    QByteArray trimmedValue_;
    QString inline_;
};

void readSheets(Archive& archive, const std::vector<pugi::xml_node>& sheets,
                const QHash<QString, QString>& targets, qint64& cellsLeft,
                const std::vector<QString>& shared, std::vector<SheetTable>& out);

std::vector<SheetTable> readWorkbook(const QByteArray& bytes) {
    Archive archive(bytes);
    const std::optional<QByteArray> workbookXml = archive.member(QStringLiteral("xl/workbook.xml"));
    if (!workbookXml) notWorkbook();
    const pugi::xml_document workbook = parsedTree(*workbookXml);

    // The shared strings first, their XML let go before the worksheets' rows are made (the two
    // are the most a large workbook holds); their error, if any, is the one raised.
    std::vector<QString> shared;
    if (std::optional<QByteArray> xml = archive.member(QStringLiteral("xl/sharedStrings.xml")))
        shared = sharedStrings(*std::move(xml));

    QHash<QString, QString> targets;
    if (const auto xml = archive.member(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        const pugi::xml_document rels = parsedTree(*xml);
        for (const pugi::xml_node rel : kids(rootOf(rels), QStringLiteral("Relationship")))
            targets.insert(QString::fromUtf8(rel.attribute("Id").value()),
                           QString::fromUtf8(rel.attribute("Target").value()));
    }
    std::vector<SheetTable> out;
    qint64 cellsLeft = kMaxCells;
    const std::vector<pugi::xml_node> sheetsLists =
        kids(rootOf(workbook), QStringLiteral("sheets"));
    if (!sheetsLists.empty())
        readSheets(archive, kids(sheetsLists.front(), QStringLiteral("sheet")), targets, cellsLeft,
                   shared, out);
    return out;
}

// The sheets of the workbook in order, each read by its reader.
void readSheets(Archive& archive, const std::vector<pugi::xml_node>& sheets,
                const QHash<QString, QString>& targets, qint64& cellsLeft,
                const std::vector<QString>& shared, std::vector<SheetTable>& out) {
    for (const pugi::xml_node sheet : sheets) {
        QString relId;
        for (const pugi::xml_attribute a : sheet.attributes()) {
            const QString qualified = QString::fromUtf8(a.name());
            if (qualified.contains(u':') && localName(a.name()) == u"id")
                relId = QString::fromUtf8(a.value());
        }
        const QString target = targets.value(relId);
        if (relId.isEmpty() || target.isEmpty()) continue;
        const QString path =
            target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        SheetTable table;
        table.name = QString::fromUtf8(sheet.attribute("name").value());
        WorksheetReader reader(cellsLeft, shared);
        reader.read(archive, path);
        table.rows = reader.takeRows();
        out.push_back(std::move(table));
    }
}

// ---- writing ------------------------------------------------------------------------------

void checkSheetNames(const std::vector<SheetTable>& sheets) {
    QSet<QString> seen;
    for (const SheetTable& s : sheets) {
        const QString& name = s.name;
        const bool bad = name.isEmpty() || name.size() > 31 ||
                         name.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))) ||
                         name.startsWith(u'\'') || name.endsWith(u'\'');
        if (bad) throw DataError(QStringLiteral("A worksheet cannot be named \"%1\"").arg(name));
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            throw DataError(QStringLiteral("Two worksheets are named \"%1\"").arg(name));
        seen.insert(folded);
    }
}

// A text as the workbook holds it: a literal "_xHHHH_" kept literal, the two non-characters
// U+FFFE and U+FFFF (no reader takes them) as U+FFFD; control characters are left to the
// library, which writes them as "_xHHHH_".
QByteArray cellBytes(const QString& text) {
    QString out = text;
    if (out.contains(u"_x")) {
        static const QRegularExpression literal(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
        out.replace(literal, QStringLiteral("_x005F_\\1"));
    }
    out.replace(QChar(0xFFFE), QChar(0xFFFD)).replace(QChar(0xFFFF), QChar(0xFFFD));
    return out.toUtf8();
}

class WorkbookWriter {
  public:
    explicit WorkbookWriter(const QByteArray& path) {
        book_ = workbook_new(path.constData());
        if (!book_ || failHere()) throw DataError(QStringLiteral("The workbook could not be made"));
    }
    ~WorkbookWriter() {
        if (book_) workbook_close(book_);  // an abandoned workbook: its file is discarded
    }

    lxw_worksheet* addSheet(const QString& name) {
        lxw_worksheet* sheet = workbook_add_worksheet(book_, name.toUtf8().constData());
        if (!sheet || failHere()) fail();
        return sheet;
    }
    lxw_format* format(int numberFormat, bool bold) {
        lxw_format* f = workbook_add_format(book_);
        if (!f || failHere()) fail();
        format_set_num_format_index(f, uint8_t(numberFormat));
        if (bold) format_set_bold(f);
        return f;
    }
    void check(lxw_error result) {
        if (result != LXW_NO_ERROR || failHere()) fail();
    }
    void close() {
        lxw_workbook* book = std::exchange(book_, nullptr);
        if (workbook_close(book) != LXW_NO_ERROR || failHere())
            throw DataError(QStringLiteral("The workbook could not be written"));
    }

  private:
    bool failHere() { return ++calls_ == failingWriterCall(); }
    [[noreturn]] static void fail() {
        throw DataError(QStringLiteral("The workbook could not be written"));
    }

    lxw_workbook* book_ = nullptr;
    int calls_ = 0;
};

}  // namespace

QString SheetFile::numberText(double value) {
    if (!std::isfinite(value)) return money::shortestText(value);
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    double rounded = value;
    if (std::fabs(value) < 1e15) rounded = std::round(value * 1e6) / 1e6;
    if (rounded == 0) rounded = 0;  // no "-0.0"
    char buf[400];
    const bool exponent = std::fabs(rounded) >= 1e21;
    const auto res = exponent
                         ? std::to_chars(buf, buf + sizeof buf, rounded)
                         : std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    if (!exponent && !text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

std::vector<SheetTable> SheetFile::read(const QByteArray& bytes, const Refusals& refusals) {
    if (bytes.startsWith(QByteArray::fromHex("D0CF11E0"))) notWorkbook();
    std::vector<SheetTable> tables;
    if (bytes.size() > 3 && bytes.startsWith("PK")) {
        tables = readWorkbook(bytes);
    } else {
        if (bytes.size() > kLargestFile) throw SheetFormatError(refusals.tooLarge);
        const ImportTextDecoder::Encoding encoding = ImportTextDecoder::detect(bytes);
        if (encoding == ImportTextDecoder::Encoding::utf16)
            throw SheetFormatError(refusals.utf16);
        QByteArrayView text(bytes);
        if (encoding == ImportTextDecoder::Encoding::utf8 && text.startsWith("\xEF\xBB\xBF"))
            text = text.sliced(3);
        tables.push_back(SheetTable{QString(), csvRows(text, encoding, refusals.tooLarge)});
    }
    for (SheetTable& table : tables) dropControls(table);
    return tables;
}

QByteArray SheetFile::writeXlsx(const SheetTable& table, const std::set<int>& boldRows,
                                bool numeric) {
    return writeXlsx(std::vector<SheetTable>{table}, boldRows, numeric);
}

QByteArray SheetFile::writeXlsx(const std::vector<SheetTable>& sheets,
                                const std::set<int>& boldRows, bool numeric) {
    checkSheetNames(sheets);
    static const QRegularExpression money(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    QTemporaryDir dir;
    if (!dir.isValid()) throw DataError(QStringLiteral("No temporary folder for the workbook"));
    const QString filePath = dir.filePath(QStringLiteral("sheet.xlsx"));
    {
        WorkbookWriter book(QFile::encodeName(filePath));
        lxw_format* text = book.format(49, false);
        lxw_format* boldText = book.format(49, true);
        lxw_format* number = book.format(4, false);
        lxw_format* boldNumber = book.format(4, true);
        for (const SheetTable& table : sheets) {
            lxw_worksheet* sheet = book.addSheet(table.name);
            qsizetype columns = 1;
            for (const QStringList& row : table.rows) columns = std::max(columns, row.size());
            for (qsizetype c = 0; c < columns; ++c) {
                qsizetype width = 12;
                for (const QStringList& row : table.rows)
                    if (c < row.size()) width = std::max(width, row[c].size() + 2);
                book.check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                                double(std::min<qsizetype>(width, 60)), text));
            }
            for (int r = 0; r < int(table.rows.size()); ++r) {
                const bool bold = boldRows.count(r) > 0;
                // Every row is written, an empty one too.
                book.check(worksheet_set_row(sheet, lxw_row_t(r), LXW_DEF_ROW_HEIGHT, nullptr));
                const QStringList& row = table.rows[size_t(r)];
                for (int c = 0; c < row.size(); ++c) {
                    const QString& cell = row[c];
                    if (cell.isEmpty()) continue;
                    if (numeric && money.match(cell).hasMatch())
                        book.check(worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c),
                                                          cell.toDouble(),
                                                          bold ? boldNumber : number));
                    else
                        book.check(worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                          cellBytes(cell).constData(),
                                                          bold ? boldText : text));
                }
            }
        }
        book.close();
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("The workbook could not be read back"));
    return file.readAll();
}

void SheetFile::setInflateCapsForTests(std::optional<std::pair<qint64, qint64>> caps) {
    capsOverride() = caps;
}

void SheetFile::failWriterCallForTests(int n) {
    failingWriterCall() = n;
}

void SheetFile::readXmlInFullForTests(bool full) {
    fullXmlOnly() = full;
}

}  // namespace orvanta
