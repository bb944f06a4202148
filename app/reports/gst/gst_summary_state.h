#pragma once
// What the two GST return summaries (GSTR-1 and GSTR-9) share apart from their widgets: the
// company and period they show, the letterhead read from the company profile, the loading,
// exporting and JSON flags, the notices and the way files are saved. A load or an action is a
// unit of work on the company; an ending that arrives after the state is gone is dropped.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "reports/gst/gst_file_save.h"
#include "reports/report_sources.h"
#include "utils/files/document_saver.h"

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

class GstSummaryState : public QObject {
    Q_OBJECT

  public:
    // The letterhead lines of a company's profile (its "_name", "_gstin" as stored, and the
    // address: ReportAddress::block's lines joined by ", ", "" when it has none).
    // RAISES DataError when the preferences cannot be read.
    struct Letterhead {
        QString companyName;
        QString addressLine;
        QString gstin;
    };
    static Letterhead readLetterhead(PreferenceStore& prefs, const QString& companyId);

    const ReportSources& sources() const { return sources_; }
    const QString& companyId() const { return companyId_; }
    const QString& from() const { return from_; }  // yyyy-mm-dd
    const QString& to() const { return to_; }      // yyyy-mm-dd
    bool loading() const { return loading_; }
    bool exporting() const { return exporting_; }
    bool generating() const { return generating_; }
    const QString& companyName() const { return head_.companyName; }
    const QString& addressLine() const { return head_.addressLine; }
    const QString& gstin() const { return head_.gstin; }
    // "GSTIN : " and the GSTIN as stored; "" when none is stored (a GSTIN of blanks shows).
    QString gstinLine() const;
    // Why the load failed, nothing when it did not (or has not ended).
    const std::optional<QString>& loadError() const { return loadError_; }
    // The latest notice shown, nothing before the first.
    const std::optional<QString>& notice() const { return notice_; }

    // The file saver of the two actions (DocumentSaver::saveBytes when never set).
    void setSaver(GstFileSave save) { saver_ = std::move(save); }
    // The question asked before an action's file replaces one of the same name in the
    // downloads folder; never set, such a file is kept and nothing is saved.
    void setReplaceQuestion(DocumentSaver::ReplaceQuestion ask) { ask_ = std::move(ask); }

    // An amount as the summaries show it: "-" when it rounds to no paisa (of either sign),
    // else ReportFormat::formatIndianAmount (-1180 gives "-1,180.00").
    static QString _fmt(double amount);
    // yyyy-mm-dd as dd-mm-yyyy (ReportFormat::_displayDate).
    static QString _display(const QString& iso);

  Q_SIGNALS:
    void changed();
    // A notice to show in the page's plain notice bar (after changed()).
    void noticed(const QString& text);

  protected:
    // Reads the books and the letterhead `sources` hands it.
    GstSummaryState(ReportSources sources, QString companyId, QString from, QString to,
                    QObject* parent);

    // What a read on the company's database hands back: the step that keeps its result in the
    // state, run only while the state lives.
    using Keep = std::function<void()>;
    // Reads the period's summary from the company's database (companyId_, from_, to_).
    using Read = std::function<Keep(SqliteDatabase& db, const QString& companyId,
                                    const QString& from, const QString& to)>;
    // Builds the period's portal JSON file (its UTF-8 bytes) on the company's database for the
    // GSTIN.
    using BuildJson =
        std::function<QByteArray(SqliteDatabase& db, const QString& companyId, const QString& from,
                                 const QString& to, const QString& gstin)>;
    // Saves a copy of the loaded summary with the saver given, answering the path saved.
    using SaveCopy = std::function<QCoro::Task<std::optional<QString>>(GstFileSave save)>;

    // The load of either summary: reads the letterhead, then runs `read`; once it ends (the
    // state still there) keeps what it read, or runs `forget` after a failure, and ends the load.
    QCoro::Task<> loadSummary(Read read, Keep forget);
    // The JSON action of either summary: refused without a GSTIN, else builds the text and saves
    // it as <GSTIN>_<form>_<mmyyyy>.json (the month of to_), asking first when a file of that
    // name is there; `recordSaved`, when given, runs with the company and the month once saved.
    QCoro::Task<> generateJsonFile(BuildJson build, QString form,
                                   std::function<void(const QString&, const QString&)> recordSaved);
    // The copy action of either summary: runs `save` unless a copy is being saved already; its
    // failure is logged after `logPrefix` (the copy is not saved, nothing more is shown).
    QCoro::Task<> exportCopy(SaveCopy save, QString logPrefix);

    // Ends the load: the letterhead (also after a failure, when it was read), the error if any.
    void finishLoad(Letterhead head, const std::optional<QString>& error);
    // Ends a JSON action: `error` (the build or save raised), else kept (the user kept the file
    // already there: "gst_file_kept"), else saved or not.
    void finishJson(const std::optional<QString>& saved, const std::optional<QString>& error,
                    bool kept);
    void finishExport(const std::optional<QString>& saved, bool kept);
    // The saver of an action: saver_ behind the replace question, setting `kept`.
    GstFileSave askingSaver(const std::shared_ptr<bool>& kept) const {
        return gstAskingSaver(saver_, ask_, kept);
    }
    void notify(const QString& text);
    // The trimmed GSTIN the portal file is made for; nothing (and the notice shown) when the
    // company has none.
    std::optional<QString> jsonGstin();

    ReportSources sources_;
    QString companyId_;
    QString from_;
    QString to_;
    bool loading_ = true;
    bool exporting_ = false;
    bool generating_ = false;
    Letterhead head_;
    std::optional<QString> loadError_;
    std::optional<QString> notice_;
    GstFileSave saver_;
    DocumentSaver::ReplaceQuestion ask_;
};

}  // namespace orvanta
