#pragma once
// What the cheque format editor decides, apart from its widgets: a working copy of the format,
// the selected item, the numeric inputs with their bounds and the text they show, dragging in
// the preview, the default layout, the scan copied into the company folder, and the save.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

#include "services/cheques/cheque_format.h"

namespace orvanta {

class ChequeFormatEditorState {
  public:
    // The numeric inputs: the format's four, then the selected item's five.
    enum class Number {
        topMargin,
        leftMargin,
        chequeHeight,
        chequeWidth,
        top,
        left,
        width,
        height,
        fontSize
    };

    ChequeFormatEditorState(QString companyId, QString accountCode, QString displayName,
                            const ChequeFormat& format);

    const QString& companyId() const { return companyId_; }
    const QString& accountCode() const { return accountCode_; }
    // "Cheque Configuration - <name>".
    QString title() const;
    const ChequeFormat& format() const { return format_; }
    const ChequeField& field(ChequeFieldId id) const { return format_.fields.at(id); }
    ChequeFieldId selected() const { return selected_; }
    int revision() const { return revision_; }

    // The firm name and the printers, as they arrive.
    void setLoaded(QString firmName, QStringList printers);
    const QString& firmName() const { return firmName_; }
    const QStringList& printers() const { return printers_; }

    void setBankName(const QString& text) { format_.bankName = text.trimmed(); }
    // The printer the list shows: the stored one when installed, else "" (Ask every time).
    QString shownPrinter() const;
    // An entry chosen: its name, or "" for Ask every time.
    void choosePrinter(const QString& name) { format_.printer = name; }
    void setLandscape(bool on) { format_.landscape = on; }

    double value(Number n) const;
    // The stored value as its input shows it afresh: "500", "12.50".
    QString shownText(Number n) const;
    static QString shownText(double value);
    // The unit: "mm", or "pt" for the font size.
    static QString unit(Number n);
    static QString labelKey(Number n);
    // Text typed into an input: trimmed and read as a finite number, held within its bounds and
    // stored; false (nothing changes) when it does not read as one.
    bool setText(Number n, const QString& text);
    // Label key, the selected item's storage key and the revision: when it changes, the input
    // is made afresh from the format.
    QString identity(Number n) const;

    void select(ChequeFieldId id);
    void setVisible(ChequeFieldId id, bool on) { format_.fields[id].visible = on; }
    void setAlign(const QString& align) { format_.fields[selected_].align = align; }
    void setBold(bool on) { format_.fields[selected_].bold = on; }

    // The preview's pixels per millimetre for an available width: held within 1..6.
    double previewScale(double availableWidth) const;
    // Moves `id` by the pointer's movement in millimetres, held on the cheque (an item larger
    // than the cheque keeps that coordinate at 0). The start of a drag selects the item.
    void beginDrag(ChequeFieldId id);
    void dragBy(double dxMm, double dyMm);
    void endDrag() { ++revision_; }

    // All seven items from the built-in layout of the format name now.
    void setDefault();

    // The chosen scan copied to <company folder>/cheque_<code><.ext> (code cleaned of path
    // characters, the target kept inside the folder, through a temporary file); the image path
    // then names the copy, or on failure the chosen file itself with the debug line
    // "Cheque image copy error: ...". Answers the path taken.
    QString adoptImage(const QString& chosenPath);
    void clearImage() { format_.imagePath.clear(); }

    // The preview's text of an item ("D D M M Y Y Y Y", "SAMPLE PAYEE NAME", ...).
    QString sampleText(ChequeFieldId id) const;
    // "Drag a field ... Cheque Height: 93 mm; Cheque Width: 204 mm".
    QString previewNote() const;

    // Saves the working format and flushes the settings file. Answers the failure's message,
    // or nothing when saved.
    std::optional<QString> save() const;

  private:
    ChequeField& current() { return format_.fields[selected_]; }

    QString companyId_, accountCode_, displayName_;
    ChequeFormat format_;
    ChequeFieldId selected_ = ChequeFieldId::payee;
    int revision_ = 0;
    QString firmName_;
    QStringList printers_;
};

}  // namespace orvanta
