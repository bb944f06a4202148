#pragma once
// The page that sets up one bank account's cheque format: a scaled preview of the leaf, over
// its scan, on which each item is dragged into place, and a side panel with the format's
// settings, the items with their visibility, the selected item's exact values, the default
// layout, a test print and the save.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <vector>

#include "screens/cheques/cheque_format_editor_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class PreferenceStore;

class ChequePreview;

class ChequeFormatEditor final : public QWidget {
    Q_OBJECT
  public:
    // The firm name shown on the preview is read from `prefs`.
    ChequeFormatEditor(std::function<PreferenceStore&()> prefs, QString companyId,
                       QString accountCode, QString displayName, const ChequeFormat& format,
                       QWidget* parent = nullptr);

    ChequeFormatEditorState& state() { return state_; }
    QLineEdit* numberInput(ChequeFormatEditorState::Number n) const { return numbers_.at(n); }
    ChequePreview* preview() const { return preview_; }
    QComboBox* printerList() const { return printer_; }

    QCoro::Task<> _loadExtras();
    QCoro::Task<> _pickImage();
    QCoro::Task<> _testPrint();
    void _save();
    void _setDefault();
    // Redraws the panel from the state: inputs whose identity changed are made afresh.
    void refresh();

  private:
    QWidget* _sidePanel();
    // Keeps a started action alive until it ends.
    void keep(QCoro::Task<> task);
    std::vector<QCoro::Task<>> running_;
    QLineEdit* _numRow(QVBoxLayout* card, ChequeFormatEditorState::Number n);

    std::function<PreferenceStore&()> prefs_;
    ChequeFormatEditorState state_;
    ChequePreview* preview_ = nullptr;
    QLabel* previewNote_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* printer_ = nullptr;
    QComboBox* mode_ = nullptr;
    QToolButton* removeImage_ = nullptr;
    std::map<ChequeFormatEditorState::Number, QLineEdit*> numbers_;
    std::map<ChequeFormatEditorState::Number, QString> shownIdentity_;
    std::map<ChequeFieldId, QCheckBox*> visible_;
    std::map<ChequeFieldId, QPushButton*> rows_;
    QLabel* itemHeading_ = nullptr;
    QComboBox* align_ = nullptr;
    QComboBox* style_ = nullptr;
};

// The leaf drawn at the editor's scale, its items draggable.
class ChequePreview final : public QWidget {
    Q_OBJECT
  public:
    explicit ChequePreview(ChequeFormatEditorState& state, QWidget* parent = nullptr);
    double scale() const;
    // Forgets the cached scan, so that a new file under the same name shows.
    void dropImage();
    // The item at a point of the widget, the top-most visible one.
    std::optional<ChequeFieldId> itemAt(QPointF point) const;
    QSize sizeHint() const override;

  Q_SIGNALS:
    void changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRectF boxOf(const ChequeField& f) const;

    ChequeFormatEditorState& state_;
    QString imagePath_;
    QImage image_;
    std::optional<ChequeFieldId> dragging_;
    QPointF last_;
    bool moved_ = false;
};

}  // namespace orvanta
