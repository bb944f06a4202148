#pragma once
// The stand-in page for a screen that is not built yet: it shows the screen's title, "Not built
// yet" and the arguments it was built with. Esc closes it (its navigator decides). The screen's
// own class derives from it under the screen's real name, keeps its constructor arguments
// readable and is replaced wholesale when the real screen is built.
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>
#include <optional>

class QLabel;

namespace orvanta {

class AppBar;

class PlaceholderScreen : public QWidget {
    Q_OBJECT
  public:
    // `titleKey` is looked up in the string table (a key the table lacks shows as written);
    // `arguments` are shown one a line as "name: value".
    PlaceholderScreen(QString titleKey, QStringList arguments, QWidget* parent = nullptr);

    QString title() const;
    // The bar at its top: the title, a back arrow (not inside the home shell) and the
    // navigation control.
    AppBar* appBar() const { return bar_; }
    const QStringList& arguments() const { return arguments_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // "name: value" with an absent value shown as "none".
    static QString arg(const char* name, const QString& value);
    static QString arg(const char* name, const std::optional<int>& value);

  private:
    void retranslate();

    QString titleKey_;
    QStringList arguments_;
    AppBar* bar_;
    QLabel* body_;
};

}  // namespace orvanta
