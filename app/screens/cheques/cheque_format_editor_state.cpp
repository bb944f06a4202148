/*
 * Keeps a working copy of one account's cheque format and changes it as inputs, drags and buttons
 * ask. Typed text is parsed, bounded and stored by setText, and comes back through value and
 * shownText; the item numbers act on whichever field is selected at that moment. The revision
 * counter is part of every input's identity, so raising it is how a change made elsewhere reaches
 * the inputs. The format goes to the store only in save, while adoptImage writes the scan's copy
 * to disk at once.
 */
#include "screens/cheques/cheque_format_editor_state.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <cmath>

#include "documents/cheque_pdf.h"
#include "language/app_strings.h"
#include "services/cheques/cheque_format_store.h"
#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/text/typed_figure.h"

namespace orvanta {
namespace {

using Number = ChequeFormatEditorState::Number;

struct Bounds {
    double low, high;
};

// Nothing is answered for the margins and an item's top and left, so setText stores those without
// limits.
std::optional<Bounds> boundsOf(Number n) {
    switch (n) {
        case Number::chequeHeight:
            return Bounds{40, 200};
        case Number::chequeWidth:
            return Bounds{100, 300};
        case Number::width:
            return Bounds{5, 300};
        case Number::height:
            return Bounds{3, 60};
        case Number::fontSize:
            return Bounds{5, 30};
        default:
            return std::nullopt;
    }
}

// As the document saver cleans names: no separators, ":" or control characters.
QString cleanedForFileName(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return out;
}

// Answers the target's path, or throws DataError with the reason. QSaveFile writes to a temporary
// file that takes the target's name only at commit, so a failure on the way leaves an earlier copy
// as it was.
QString copyInto(const QString& folder, const QString& target, const QString& source) {
    if (QFileInfo(target).absolutePath() != QFileInfo(folder).absoluteFilePath())
        throw DataError(QStringLiteral("the file would lie outside the folder ") + folder);
    // The copy already in place may be chosen again. canonicalFilePath is empty for a missing
    // file, so two missing files would compare equal; the exists test rules that out.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
        QFileInfo::exists(target))
        return target;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) throw DataError(in.errorString());
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) throw DataError(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw DataError(reason);
    }
    if (!out.commit()) throw DataError(out.errorString());
    return target;
}

}  // namespace

ChequeFormatEditorState::ChequeFormatEditorState(QString companyId, QString accountCode,
                                                 QString displayName, const ChequeFormat& format)
    : companyId_(std::move(companyId)),
      accountCode_(std::move(accountCode)),
      displayName_(std::move(displayName)),
      // A copy through the stored form: the caller's format stays as it was until a save.
      format_(ChequeFormat::fromJson(format.toJson())) {}

QString ChequeFormatEditorState::title() const {
    return AppStrings::template_(QStringLiteral("chq_editor_title_template"),
                                 {{QStringLiteral("name"), displayName_}});
}

void ChequeFormatEditorState::setLoaded(QString firmName, QStringList printers) {
    firmName_ = std::move(firmName);
    printers_ = std::move(printers);
}

// Only the answer falls back to empty: format_.printer keeps its name. Before setLoaded the list
// is empty, so no stored printer shows yet.
QString ChequeFormatEditorState::shownPrinter() const {
    return printers_.contains(format_.printer) ? format_.printer : QString();
}

double ChequeFormatEditorState::value(Number n) const {
    const ChequeField& f = field(selected_);
    switch (n) {
        case Number::topMargin:
            return format_.topMargin;
        case Number::leftMargin:
            return format_.leftMargin;
        case Number::chequeHeight:
            return format_.chequeHeight;
        case Number::chequeWidth:
            return format_.chequeWidth;
        case Number::top:
            return f.top;
        case Number::left:
            return f.left;
        case Number::width:
            return f.width;
        case Number::height:
            return f.height;
        case Number::fontSize:
            return f.fontSize;
    }
    return 0;
}

QString ChequeFormatEditorState::shownText(double value) {
    // Whole values lose their decimals: 500.0 gives "500", while 12.5 gives "12.50". Infinity
    // equals its own trunc, hence the finite test, and the 1e15 limit keeps the cast well inside
    // qint64.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QString ChequeFormatEditorState::shownText(Number n) const {
    return shownText(value(n));
}

QString ChequeFormatEditorState::unit(Number n) {
    return n == Number::fontSize ? QStringLiteral("pt") : QStringLiteral("mm");
}

QString ChequeFormatEditorState::labelKey(Number n) {
    // The keys stand in the order of the enum and are picked by its integer value, so a new Number
    // needs its key at the same position.
    static const char* const keys[] = {"chq_top_margin",   "chq_left_margin", "chq_cheque_height",
                                       "chq_cheque_width", "chq_prop_top",    "chq_prop_left",
                                       "chq_prop_width",   "chq_prop_height", "chq_prop_font_size"};
    return QString::fromLatin1(keys[int(n)]);
}

// A figure outside the bounds is held to the nearer end and still answers true: for the cheque
// height, 2 stores 40 and 250 stores 200. The revision stays as it is, so the input keeps its
// identity while someone types.
bool ChequeFormatEditorState::setText(Number n, const QString& text) {
    const std::optional<double> typed = readTypedFigure(text);
    if (!typed) return false;
    double v = *typed;
    if (const auto b = boundsOf(n)) v = std::clamp(v, b->low, b->high);
    ChequeField& f = current();
    switch (n) {
        case Number::topMargin:
            format_.topMargin = v;
            break;
        case Number::leftMargin:
            format_.leftMargin = v;
            break;
        case Number::chequeHeight:
            format_.chequeHeight = v;
            break;
        case Number::chequeWidth:
            format_.chequeWidth = v;
            break;
        case Number::top:
            f.top = v;
            break;
        case Number::left:
            f.left = v;
            break;
        case Number::width:
            f.width = v;
            break;
        case Number::height:
            f.height = v;
            break;
        case Number::fontSize:
            f.fontSize = v;
            break;
    }
    return true;
}

QString ChequeFormatEditorState::identity(Number n) const {
    return labelKey(n) + QLatin1Char('|') + ChequeFieldIds::storageKey(selected_) +
           QLatin1Char('|') + QString::number(revision_);
}

void ChequeFormatEditorState::select(ChequeFieldId id) {
    selected_ = id;
    ++revision_;
}

// For a cheque 200 mm wide, 800 pixels give 4, 150 pixels give 0.75 raised to 1, and 1600 pixels
// give 8 lowered to 6.
double ChequeFormatEditorState::previewScale(double availableWidth) const {
    return std::clamp(availableWidth / format_.chequeWidth, 1.0, 6.0);
}

// dragBy moves whichever item is selected, so this comes first. The revision waits for endDrag,
// which lets the inputs show where the item was dropped.
void ChequeFormatEditorState::beginDrag(ChequeFieldId id) {
    selected_ = id;
}

void ChequeFormatEditorState::dragBy(double dxMm, double dyMm) {
    ChequeField& f = current();
    // std::clamp must not get an upper end below its lower one, so an item larger than the cheque
    // goes to 0. On a 200 mm cheque a 60 mm item has 140 mm of room: from 130, a move of 25 stops
    // at 140. An item placed off the cheque by typing is pulled back by its first drag step.
    const auto hold = [](double v, double room) {
        return room < 0 ? 0.0 : std::clamp(v, 0.0, room);
    };
    f.left = hold(f.left + dxMm, format_.chequeWidth - f.width);
    f.top = hold(f.top + dyMm, format_.chequeHeight - f.height);
}

// Replaces the whole set of items, so positions, sizes and styles set by hand are gone, while
// margins, cheque size, printer and image stay.
void ChequeFormatEditorState::setDefault() {
    format_.fields = ChequePresets::fieldsFor(format_.bankName);
    ++revision_;
}

QString ChequeFormatEditorState::adoptImage(const QString& chosenPath) {
    try {
        const QString folder = CompanyDataStore::folderPath(companyId_);
        if (!QDir().mkpath(folder)) throw DataError(QStringLiteral("cannot create ") + folder);
        const QString suffix = QFileInfo(chosenPath).suffix().toLower();
        // Account "1001" with "Scan.PNG" gives "cheque_1001.png". A newer scan with the same
        // extension therefore replaces the older copy under an unchanged path.
        const QString name = QStringLiteral("cheque_") + cleanedForFileName(accountCode_) +
                             (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
        format_.imagePath = copyInto(folder, QDir(folder).filePath(name), chosenPath);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Cheque image copy error: ") + messageOf(e);
        // A failed copy does not stop the caller: the scan is used from where it lies, and the
        // format then depends on that file staying there.
        format_.imagePath = chosenPath;
    }
    return format_.imagePath;
}

QString ChequeFormatEditorState::sampleText(ChequeFieldId id) const {
    const ChequePrintData sample = ChequePrintData::sample(firmName_);
    const auto words = ChequePdf::splitWords(ChequePdf::amountInWords(sample.amount),
                                             field(ChequeFieldId::words1));
    switch (id) {
        case ChequeFieldId::date:
            return QStringLiteral("D D M M Y Y Y Y");
        case ChequeFieldId::payee:
            return sample.payeeName;
        case ChequeFieldId::words1:
            return words.first;
        case ChequeFieldId::words2:
            // A placeholder gives the item something to show when the sample amount leaves nothing
            // for the second line.
            return words.second.isEmpty() ? QStringLiteral("(line 2)") : words.second;
        case ChequeFieldId::amount:
            return QStringLiteral("**") + ChequePdf::formatAmount(sample.amount) +
                   QStringLiteral("**");
        case ChequeFieldId::acPayee:
            return QStringLiteral("A/c Payee");
        case ChequeFieldId::forFirm:
            return QStringLiteral("For ") +
                   (firmName_.isEmpty() ? QStringLiteral("Firm Name") : firmName_);
    }
    return {};
}

QString ChequeFormatEditorState::previewNote() const {
    return AppStrings::template_(
        QStringLiteral("chq_preview_note_template"),
        {{QStringLiteral("h"), QString::number(std::llround(format_.chequeHeight))},
         {QStringLiteral("w"), QString::number(std::llround(format_.chequeWidth))}});
}

std::optional<QString> ChequeFormatEditorState::save() const {
    try {
        ChequeFormatStore::save(companyId_, accountCode_, format_);
    } catch (const DataError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Reached only when the store took the format, so a failed save flushes nothing.
    CompanyDataStore::flush(companyId_);
    return std::nullopt;
}

}  // namespace orvanta
