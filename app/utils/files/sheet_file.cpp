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
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <memory>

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

// A streaming pass over a large member (worksheet, shared strings), fed a chunk at a time:
// the handler sees every token with the element depth (the root is 1); a DTD, nesting past the
// limit or broken XML stops the pass. Only a chunk's text is decoded at a time, so a member is
// never held as one text.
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

    template <typename OnStart, typename OnText, typename OnEnd>
    void run(OnStart onStart, OnText onText, OnEnd onEnd) {
        int depth = 0;
        QByteArray chunk;
        for (;;) {
            while (!reader_.atEnd()) {
                switch (reader_.readNext()) {
                    case QXmlStreamReader::DTD:
                    case QXmlStreamReader::EntityReference:
                        notWorkbook();
                    case QXmlStreamReader::StartElement:
                        if (++depth > kMaxDepth) notWorkbook();
                        onStart(depth, reader_.name(), reader_.attributes());
                        break;
                    case QXmlStreamReader::EndElement:
                        onEnd(depth);
                        --depth;
                        break;
                    case QXmlStreamReader::Characters:
                        onText(reader_.text());
                        break;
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

// The rich-text walk of one si or is element, fed token by token: the texts of its t elements
// (whatever they hold), phonetic runs (rPh) left out, text elsewhere ignored.
class RichText {
  public:
    void start(int depth, QStringView name) {
        if (skipDepth_ || tDepth_) return;
        if (name == u"rPh")
            skipDepth_ = depth;
        else if (name == u"t")
            tDepth_ = depth;
    }
    void text(QStringView text) {
        if (!tDepth_ || skipDepth_) return;
        // Most items are one run of text: held at its size, not at a growing buffer's.
        if (out_.isEmpty())
            out_ = text.toString();
        else
            out_ += text;
    }
    void end(int depth) {
        if (depth == skipDepth_) skipDepth_ = 0;
        if (depth == tDepth_) tDepth_ = 0;
    }
    QString take() {
        QString out = std::move(out_);
        out_.clear();
        skipDepth_ = tDepth_ = 0;
        return out;
    }

  private:
    QString out_;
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

// The shared strings, trimmed as their cells read them; `xml` is freed once it is read.
std::vector<QString> sharedStrings(QByteArray xml) {
    std::vector<QString> out;
    RichText rich;
    bool inItem = false;
    XmlPass(XmlPass::sliced(xml))
        .run(
            [&](int depth, QStringView name, const QXmlStreamAttributes& attrs) {
                if (depth == 1) {
                    // The count the file gives, within the cap of cells, saves growing the list.
                    const qint64 count = attrs.value(QLatin1String("uniqueCount")).toLongLong();
                    out.reserve(size_t(std::clamp<qint64>(count, 0, kMaxCells)));
                } else if (depth == 2 && name == u"si") {
                    inItem = true;
                    rich.take();
                } else if (inItem) {
                    rich.start(depth, name);
                }
            },
            [&](QStringView text) {
                if (inItem) rich.text(text);
            },
            [&](int depth) {
                if (!inItem) return;
                if (depth == 2) {
                    out.push_back(decodeEscapes(rich.take()).trimmed());
                    inItem = false;
                } else {
                    rich.end(depth);
                }
            });
    return out;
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

// A worksheet's rows. The shared strings are read beside the worksheet, on another thread:
// a shared-string cell read before they are ready waits for them in a list, filled in as soon
// as they are (or by fillShared() at the end); one read after is set at once.
class WorksheetReader {
  public:
    // `sharedIfReady` gives the shared strings once they are read, nothing before.
    using SharedIfReady = std::function<const std::vector<QString>*()>;
    WorksheetReader(qint64& cellsLeft, SharedIfReady sharedIfReady)
        : cellsLeft_(cellsLeft), sharedIfReady_(std::move(sharedIfReady)) {}

    // The worksheet inflated a chunk at a time into the XML reader.
    void read(Archive::Member& member) {
        XmlPass([&member](QByteArray& chunk) { return member.next(chunk); })
            .run([this](int d, QStringView n, const QXmlStreamAttributes& a) { start(d, n, a); },
                 [this](QStringView t) { text(t); }, [this](int d) { end(d); });
    }

    // The rows with every shared-string cell set from `shared` (an index out of range: "").
    std::vector<QStringList> fillShared(const std::vector<QString>& shared) {
        fillWaiting(shared);
        return std::move(rows_);
    }

  private:
    enum class CellType { number, shared, inlineString, formulaText, boolean };
    // Rows and columns are bounded by the sheet's limits; an index past any list of shared
    // strings (or none) is kNoString.
    struct SharedCell {
        quint32 row;
        quint32 column;
        size_t index;
    };
    static constexpr size_t kNoString = size_t(-1);

    void fillWaiting(const std::vector<QString>& shared) {
        for (const SharedCell& c : sharedCells_)
            if (c.index < shared.size()) rows_[c.row][c.column] = shared[c.index];
        sharedCells_ = {};
    }

    static CellType typeOf(QStringView t) {
        if (t == u"s") return CellType::shared;
        if (t == u"inlineStr") return CellType::inlineString;
        if (t == u"str" || t == u"e") return CellType::formulaText;
        if (t == u"b") return CellType::boolean;
        return CellType::number;
    }

    void start(int depth, QStringView name, const QXmlStreamAttributes& attrs) {
        if (depth == 2 && name == u"dimension" && !sheetDataSeen_) {
            reserveRows(attrs.value(QLatin1String("ref")));
        } else if (depth == 2 && name == u"sheetData" && !sheetDataSeen_) {
            sheetDataSeen_ = true;
            inSheetData_ = true;
        } else if (inSheetData_ && depth == 3 && name == u"row") {
            startRow(attrs);
        } else if (inRow_ && depth == 4 && name == u"c") {
            inCell_ = true;
            // The column from the reference ("C12" -> 2; none: the next one; no letter: -1).
            const QStringView ref = attrs.value(QLatin1String("r"));
            cellColumn_ = ref.isEmpty() ? kNextColumn : columnOf(ref);
            cellType_ = typeOf(attrs.value(QLatin1String("t")));
            haveV_ = haveIs_ = inV_ = inIs_ = false;
            v_.clear();
            inline_.clear();
        } else if (inCell_ && depth == 5 && name == u"v" && !haveV_) {
            haveV_ = inV_ = true;
        } else if (inCell_ && depth == 5 && name == u"is" && !haveIs_) {
            haveIs_ = inIs_ = true;
            rich_.take();
        } else if (inIs_) {
            rich_.start(depth, name);
        }
    }

    void text(QStringView text) {
        if (inV_) v_ += text;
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

    void startRow(const QXmlStreamAttributes& attrs) {
        bool ok = false;
        qint64 number = attrs.value(QLatin1String("r")).toLongLong(&ok);
        if (!ok) number = 0;
        if (number > kMaxRow) notWorkbook();
        while (qint64(rows_.size()) + 1 < number) addRow();
        addRow();
        // A sheet's rows are mostly as wide as the one before: held at that size.
        rows_.back().reserve(width_);
        inRow_ = true;
        if (!shared_ && ++rowsSinceLook_ % 256 == 0 && (shared_ = sharedIfReady_()))
            fillWaiting(*shared_);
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
        if (--cellsLeft_ < 0) tooLarge();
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
            cellsLeft_ -= row.isEmpty() ? grow - 1 : grow;
            if (cellsLeft_ < 0) tooLarge();
            while (row.size() <= column) row << QString();
        }
        if (cellType_ == CellType::shared) {
            bool ok = false;
            const qlonglong index = QStringView(v_).trimmed().toLongLong(&ok);
            if (shared_) {
                row[column] = ok && index >= 0 && index < qint64(shared_->size())
                                  ? shared_->at(size_t(index))
                                  : QString();
                return;
            }
            row[column] = QString();
            sharedCells_.push_back({quint32(rows_.size() - 1), quint32(column),
                                    ok && index >= 0 ? size_t(index) : kNoString});
            return;
        }
        // A later cell of the same place wins over a shared string waiting for it.
        for (auto it = sharedCells_.rbegin();
             it != sharedCells_.rend() && it->row == rows_.size() - 1;) {
            if (it->column == quint32(column))
                it = decltype(it)(sharedCells_.erase(std::next(it).base()));
            else
                ++it;
        }
        row[column] = cellText().trimmed();
    }

    // A cell that reads as "" whatever it is: no value, no inline text.
    bool isBlank() const {
        if (cellType_ == CellType::boolean) return false;
        if (cellType_ == CellType::inlineString) return !haveIs_ || inline_.trimmed().isEmpty();
        return QStringView(v_).trimmed().isEmpty();
    }

    QString cellText() const {
        switch (cellType_) {
            case CellType::shared:
                return {};
            case CellType::inlineString:
                return haveIs_ ? inline_ : QString();
            case CellType::formulaText:
                return decodeEscapes(v_);
            case CellType::boolean:
                return v_ == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            case CellType::number:
                break;
        }
        // A number's text is a few ASCII characters: read from a buffer on the stack (a
        // character past Latin-1 or a text too long is no number).
        const QStringView trimmed = QStringView(v_).trimmed();
        std::array<char, 64> latin{};
        if (trimmed.isEmpty() || trimmed.size() > qsizetype(latin.size())) return v_;
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            const char16_t u = trimmed[i].unicode();
            if (u > 0x7F) return v_;
            latin[size_t(i)] = char(u);
        }
        double value = 0;
        const char* first = latin.data();
        const char* last = first + trimmed.size();
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || !std::isfinite(value)) return v_;
        return SheetFile::numberText(value);
    }

    static constexpr int kNextColumn = -2;

    qint64& cellsLeft_;
    SharedIfReady sharedIfReady_;
    const std::vector<QString>* shared_ = nullptr;  // once ready
    qint64 rowsSinceLook_ = 0;
    qsizetype width_ = 0;  // of the row before
    std::vector<QStringList> rows_;
    // A deque: a list of a million waiting cells grows a block at a time, never held twice
    // over while it is copied into a larger one.
    std::deque<SharedCell> sharedCells_;
    RichText rich_;
    bool sheetDataSeen_ = false, inSheetData_ = false, inRow_ = false, inCell_ = false;
    bool haveV_ = false, haveIs_ = false, inV_ = false, inIs_ = false;
    int cellColumn_ = kNextColumn;
    CellType cellType_ = CellType::number;
    QString v_, inline_;
};

void readSheets(Archive& archive, const std::vector<pugi::xml_node>& sheets,
                const QHash<QString, QString>& targets, qint64& cellsLeft,
                const WorksheetReader::SharedIfReady& sharedIfReady, std::vector<SheetTable>& out,
                std::vector<WorksheetReader>& readers);

std::vector<SheetTable> readWorkbook(const QByteArray& bytes) {
    Archive archive(bytes);
    const std::optional<QByteArray> workbookXml = archive.member(QStringLiteral("xl/workbook.xml"));
    if (!workbookXml) notWorkbook();
    const pugi::xml_document workbook = parsedTree(*workbookXml);

    // The shared strings are read on a worker while the worksheets are read here: the two XML
    // passes are most of a large workbook's reading. Its error, if any, is the one raised,
    // as it would be were they read one after the other.
    std::future<std::vector<QString>> sharedReading;
    if (std::optional<QByteArray> xml = archive.member(QStringLiteral("xl/sharedStrings.xml")))
        sharedReading = std::async(std::launch::async, [xml = std::move(*xml)]() mutable {
            return sharedStrings(std::move(xml));
        });
    auto shared =
        [&sharedReading,
         read = std::optional<std::vector<QString>>()]() mutable -> const std::vector<QString>& {
        if (!read) read = sharedReading.valid() ? sharedReading.get() : std::vector<QString>();
        return *read;
    };

    const WorksheetReader::SharedIfReady sharedIfReady = [&]() -> const std::vector<QString>* {
        if (sharedReading.valid() &&
            sharedReading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        return &shared();
    };

    QHash<QString, QString> targets;
    std::vector<SheetTable> out;
    std::vector<WorksheetReader> readers;
    qint64 cellsLeft = kMaxCells;
    try {
        if (const auto xml = archive.member(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            const pugi::xml_document rels = parsedTree(*xml);
            for (const pugi::xml_node rel : kids(rootOf(rels), QStringLiteral("Relationship")))
                targets.insert(QString::fromUtf8(rel.attribute("Id").value()),
                               QString::fromUtf8(rel.attribute("Target").value()));
        }
        const std::vector<pugi::xml_node> sheetsLists =
            kids(rootOf(workbook), QStringLiteral("sheets"));
        if (!sheetsLists.empty())
            readSheets(archive, kids(sheetsLists.front(), QStringLiteral("sheet")), targets,
                       cellsLeft, sharedIfReady, out, readers);
    } catch (const SheetFormatError&) {
        shared();  // the shared strings' own error comes first
        throw;
    }
    const std::vector<QString>& strings = shared();
    for (size_t i = 0; i < out.size(); ++i) out[i].rows = readers[i].fillShared(strings);
    return out;
}

// The sheets of the workbook in order, each read by its reader (rows left to fillShared).
void readSheets(Archive& archive, const std::vector<pugi::xml_node>& sheets,
                const QHash<QString, QString>& targets, qint64& cellsLeft,
                const WorksheetReader::SharedIfReady& sharedIfReady, std::vector<SheetTable>& out,
                std::vector<WorksheetReader>& readers) {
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
        WorksheetReader reader(cellsLeft, sharedIfReady);
        if (std::optional<Archive::Member> member = archive.open(path)) reader.read(*member);
        out.push_back(std::move(table));
        readers.push_back(std::move(reader));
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

}  // namespace orvanta
