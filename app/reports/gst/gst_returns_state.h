#pragma once
// What the GST returns screen decides, apart from its widgets: the starting and ending dates of
// its two cards (GSTR-1 and GSTR-9), each unset until picked, and the check before a summary
// opens. It computes nothing; it turns a card's dates into the summary's arguments. The dates
// live as long as the screen.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <optional>

namespace orvanta {

class GstReturnsScreenState final : public QObject {
    Q_OBJECT

  public:
    enum class Return { gstr1 = 0, gstr9 = 1 };
    // The arguments a summary screen opens with; `fyLabel` is set for GSTR-9 only.
    struct Opening {
        QString companyId;
        QString from;  // yyyy-mm-dd
        QString to;    // yyyy-mm-dd
        QString fyLabel;
    };

    explicit GstReturnsScreenState(QString companyId, QObject* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    std::optional<QDate> date(Return card, bool starting) const;
    // Stores a picked date in the one field chosen; a dismissed picker (nothing) keeps the date
    // there was.
    void choose(Return card, bool starting, const std::optional<QDate>& picked);
    // A date box's text: dd/mm/yyyy, or "DD/MM/YYYY" while unset.
    QString boxText(Return card, bool starting) const;
    static QString placeholder() { return QStringLiteral("DD/MM/YYYY"); }

    // The picker opens on today, whatever the field holds, and offers 1 January 2015 to
    // 1 January 2035.
    static QDate pickerStart();
    static QDate firstPickable() { return QDate(2015, 1, 1); }
    static QDate lastPickable() { return QDate(2035, 1, 1); }

    // The summary's arguments when both dates of the card are set; otherwise nothing, and the
    // card's notice. The period is passed on as picked (an ending before the start included).
    std::optional<Opening> open(Return card);
    // The year of `from`, "-", and the year of `to` without its first two characters
    // (2024, 2025 give "2024-25").
    static QString fyLabel(const QDate& from, const QDate& to);
    // "GSTR-1" or "GSTR-9".
    static QString title(Return card);

    const std::optional<QString>& notice() const { return notice_; }

  Q_SIGNALS:
    void changed();
    void noticed(const QString& text);

  private:
    QString companyId_;
    // GSTR-1 starting, GSTR-1 ending, GSTR-9 starting, GSTR-9 ending.
    std::array<std::optional<QDate>, 4> dates_;
    std::optional<QString> notice_;
};

}  // namespace orvanta
