#pragma once
// What the AI statement match shows and every rule it applies: a bank statement (photo or PDF)
// read into transaction lines by the AI providers, each line matched to one uncleared entry of
// the bank by direction and amount, the ticks, and the clearing of the ticked matches on their
// lines' dates. The widget (BankReconAiMatchScreen) only draws this.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "services/reports/bank_txn_row.h"
#include "utils/json.h"

namespace orvanta {

// One transaction line of a statement as the provider read it.
struct BankStatementLine {
    QString date;         // as read; empty when none
    QString description;  // as read; empty when none
    double amount = 0;    // as read; 0 when the provider gave no number
    bool isCredit = false;
    std::optional<BankTxnRow> match;
    bool selected = true;
    // The line's date as yyyy-mm-dd when it reads as a date; a line without one never matches.
    std::optional<QString> clearingIso;
};

class BankReconAiMatchState final : public QObject {
    Q_OBJECT
  public:
    enum class View { pickFile, busy, error, lines };

    // toIso: the reconciliation's Ending Date, yyyy-mm-dd.
    BankReconAiMatchState(QString companyId, QString bankCode, QString toIso,
                          QObject* parent = nullptr);

    bool busy() const { return busy_; }
    bool filePicked() const { return filePicked_; }
    const std::optional<QString>& error() const { return error_; }
    const std::vector<BankStatementLine>& lines() const { return lines_; }
    // The state shown: the file-picked flag first, then busy, then the error text.
    View view() const;
    int matchedCount() const;
    // "{matched} / {total} matched — review then Confirm" filled.
    QString summaryText() const;

    // The instructions sent with the file.
    static QString systemInstruction();
    static QString userInstruction();

    // The file dialog, then processFile(); a cancelled dialog changes nothing.
    QCoro::Task<> pickAndProcess();
    // Reads the file, refuses one that is no image or PDF (brecon_ai_file_kind) without asking
    // any provider, asks the providers, turns the answer into lines and matches them against
    // the uncleared entries up to the Ending Date. Any failure ends busy with the error text.
    QCoro::Task<> processFile(QString path);
    // The answer's "transactions" as lines, unmatched and ticked; none when it is absent.
    // RAISES DataError when it is no list or an element is no object.
    static std::vector<BankStatementLine> linesOf(const Json& answer);
    // Matches each line, in order, to the first entry of the pool of its direction whose amount
    // differs by less than 0.01 (in milli-rupees: within 9); a matched entry leaves the pool. A
    // line without a match, or whose date does not read, is unticked.
    static void matchLines(std::vector<BankStatementLine>& lines,
                           const std::vector<BankTxnRow>& pool);

    // A tick; only a matched line changes.
    void setSelected(int index, bool selected);
    // Back to the first state.
    void tryAgain();
    // Clears every ticked, matched line's entry on the line's date, all in one transaction.
    // The count of lines cleared (0 when none was ticked); none on a failure, which sets the
    // error notice (failed) and clears nothing.
    QCoro::Task<std::optional<int>> confirmAndSave();

  Q_SIGNALS:
    void changed();
    void failed(const QString& message);

  private:
    QString companyId_;
    QString bankCode_;
    QString to_;
    bool busy_ = false;
    std::optional<QString> error_;
    std::vector<BankStatementLine> lines_;
    bool filePicked_ = false;
};

}  // namespace orvanta
