#pragma once
// The login form of one company for one portal, apart from its widgets: the five fields, which of
// them the company profile fills and which the user types, the checks and the save.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "models/e_service_credential.h"
#include "models/e_service_type.h"
#include "screens/eservices/e_services_state.h"
#include "utils/lifeline.h"

namespace orvanta {

class EServiceLoginFormState final : public QObject {
    Q_OBJECT
  public:
    enum class Field { userId, password, gstin, pan, mobile };
    static constexpr std::array<Field, 5> kFields = {Field::userId, Field::password, Field::gstin,
                                                     Field::pan, Field::mobile};
    // A preference's text, nothing when absent. RAISES DataError.
    using PrefReader = std::function<std::optional<QString>(const QString& key)>;

    // `companyId` as given (empty: no company, nothing prefilled; the login is kept under
    // "default"). A stored login gives the user ID, password and mobile number.
    EServiceLoginFormState(QString companyId, EServiceType type,
                           std::optional<EServiceCredential> existing, EServiceLoginStore store,
                           PrefReader prefs, QObject* parent = nullptr);
    ~EServiceLoginFormState() override;

    EServiceType type() const { return type_; }
    const QString& text(Field f) const { return texts_[index(f)]; }
    void setText(Field f, const QString& text);

    bool shown(Field f) const;     // GSTIN and PAN only for the GST portals
    bool editable(Field f) const;  // user ID only for the GST portals; password, mobile always
    QString hintKey(Field f) const;
    // The string key of the field's failed check, empty when none (checks run at save).
    const QString& errorKey(Field f) const { return errors_[index(f)]; }

    bool masked() const { return masked_; }
    void toggleMasking();

    // Save stays disabled until the company profile was read (or failed to be).
    bool loaded() const { return loaded_; }
    // Fills the GSTIN, PAN, mobile (only when empty) and, for the income-tax portals, the user
    // ID (PAN, or TAN for TDS and TRACES) from the company profile. A failure writes "Error
    // fetching company master data: " + the error to the debug output; the form stays usable.
    void loadCompanyMasterData();

    // The credential the form stands for, every field trimmed.
    EServiceCredential credential() const;
    // Runs the checks; when they pass, stores the credential. True once it is stored. A store
    // failure gives false with its code in saveFailure().
    QCoro::Task<bool> save();
    const QString& saveFailure() const { return saveFailure_; }

    void close() { closed_.end(); }

  Q_SIGNALS:
    void changed();

  private:
    static int index(Field f) { return int(f); }
    bool check();

    QString companyId_;
    EServiceType type_;
    EServiceLoginStore store_;
    PrefReader prefs_;
    std::array<QString, 5> texts_;
    std::array<QString, 5> errors_;
    bool masked_ = true;
    bool loaded_ = false;
    bool saving_ = false;
    QString saveFailure_;
    Lifeline closed_;
};

}  // namespace orvanta
