#pragma once
// The manual as an A4 PDF document: a cover, contents whose lines show and link to their pages,
// bookmarks for every chapter and topic, each chapter on a new page under a running header, and
// "Page N of M" at the foot. English whatever the interface language.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

#include "manual_content.h"
#include "manual/help_key_lists.h"

namespace orvanta {

struct ManualPdfResult {
    QByteArray bytes;  // the complete PDF file
};

struct ManualPdf {
    static QString documentTitle() { return QStringLiteral("Orvanta for Desktop - How to Use"); }
    // The file name the page prints and saves under.
    static QString fileName() { return QStringLiteral("Orvanta How to Use.pdf"); }

    // "m_" and the title lower-cased, every run of characters other than a-z and 0-9 made one
    // "_": "Profit & Loss" is m_profit_loss, "Import Data (Excel)" m_import_data_excel_.
    static QString anchor(const QString& title);

    // Lays the manual out twice, the first time only to learn on which page each title lands,
    // and answers the second. `logo`: the bytes of the product's logo image, or nothing (a
    // cover without its tile; bytes that are no image count as nothing).
    // RAISES DataError (when awaited) when the document cannot be laid out or finished.
    // `maker`: who the support page and the document's author name.
    static QCoro::Task<ManualPdfResult> build(std::optional<QByteArray> logo, MakerContact maker);
    // The same, at once.
    static ManualPdfResult buildNow(const std::optional<QByteArray>& logo,
                                    const MakerContact& maker);

    // Each (key label, string key) as (key label, the key's English text on one line): the
    // manual is English whatever the interface language; a key the table lacks shows itself.
    static QList<ManualKeyRow> helpKeys(const QList<HelpKeyRow>& rows);
};

}  // namespace orvanta
