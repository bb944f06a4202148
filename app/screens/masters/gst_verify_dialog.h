#pragma once
// The GSTIN check on the GST portal: the dialog that holds the portal's search page, the result
// dialog, and the GSTIN field with its Verify button that the account master and company
// set-up place in their forms.
#include <qcoro/qcorotask.h>
#include <QtCore/QUrl>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "services/gst_lookup/gst_taxpayer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace orvanta {

class GstVerifyDialogState;

class GstVerifyDialog final : public QDialog {
    Q_OBJECT
  public:
    // Opens the dialog modally over `context` for `gstin` (trimmed and upper-cased) on the
    // portal's search page `portal` (the deployment names it). Resolves to the taxpayer of the
    // portal's first answer for that GSTIN, or nullopt when the user closed the dialog. A click
    // outside does not close it. REQUIRES: the caller checked the GSTIN's form.
    static QCoro::Task<std::optional<GstTaxpayer>> show(QWidget* context, QString gstin,
                                                        QUrl portal);
    using QWidget::show;

    // The fill script of the portal page for `gstin` (see GstPortalScripts::fillScript).
    static QString fillScript(const QString& gstin);

    GstVerifyDialog(const QString& gstin, const QUrl& portal, QWidget* parent);
    ~GstVerifyDialog() override;

    GstVerifyDialogState& state() { return *state_; }
    // The taxpayer accepted so far.
    const std::optional<GstTaxpayer>& taxpayer() const { return taxpayer_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void refresh();
    void openViewWhenReady();

    GstVerifyDialogState* state_ = nullptr;  // child
    std::optional<GstTaxpayer> taxpayer_;
    QLabel* strip_ = nullptr;
    QWidget* body_ = nullptr;
    QStackedLayout* bodyStack_ = nullptr;
    QToolButton* close_ = nullptr;
    bool viewAsked_ = false;
};

// Shows what the portal answered for `taxpayer` (green "verified" when active, red otherwise);
// resolves when the user closes it.
QCoro::Task<> showGstVerifyResult(QWidget* context, GstTaxpayer taxpayer);

// The result dialog itself, for callers and tests that show it without waiting.
class GstVerifyResultDialog final : public QDialog {
    Q_OBJECT
  public:
    GstVerifyResultDialog(const GstTaxpayer& taxpayer, QWidget* parent);
};

// The GSTIN field, with the outlined "Verify GSTIN" button beside it while `showButton` holds
// (the GSTIN is of valid form). The row does not own the field's text or the check.
class GstinVerifyRow final : public QWidget {
    Q_OBJECT
  public:
    // Takes `field` into the row (reparented).
    GstinVerifyRow(QLineEdit* field, bool showButton, std::function<void()> onVerify,
                   QWidget* parent = nullptr);

    void setShowButton(bool show);
    bool showsButton() const;
    QLineEdit* field() const { return field_; }
    QPushButton* button() const { return button_; }

  private:
    QLineEdit* field_;
    QWidget* buttonBox_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace orvanta
