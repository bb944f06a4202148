#pragma once
// The profile screen: the interface language, the open company's security password, the
// screen saver switch, the AI provider settings and logout.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include "screens/company/profile_state.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;

class ProfileScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit ProfileScreen(const DesktopSources& sources, QWidget* parent = nullptr);
    // With the services the lead wires (screen saver, company security, the shell's close).
    ProfileScreen(ProfileServices services, QWidget* parent);

    const ProfileState& state() const { return state_; }
    AppBar* appBar() const { return bar_; }
    QPushButton* languageCard() const { return languageCard_; }
    QPushButton* securityCard() const { return securityCard_; }
    QPushButton* saverCard() const { return saverCard_; }
    QPushButton* apiCard() const { return apiCard_; }
    QPushButton* logoutButton() const { return logout_; }

    QCoro::Task<> _pickLanguage();
    QCoro::Task<> _changeSecurityPassword();
    void _toggleScreenSaver(bool on);
    QCoro::Task<> _confirmLogout();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void _loadProfileData();
    QPushButton* _buildActionCard(const char* objectName, const char* colour, const QString& glyph);
    QLabel* _buildSectionTitle();
    void retranslate();

    ProfileState state_;
    AppBar* bar_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLabel* languageHeading_ = nullptr;
    QLabel* securityHeading_ = nullptr;
    QLabel* aiHeading_ = nullptr;
    QPushButton* languageCard_ = nullptr;
    QPushButton* securityCard_ = nullptr;
    QPushButton* saverCard_ = nullptr;
    QPushButton* apiCard_ = nullptr;
    QCheckBox* saverSwitch_ = nullptr;
    QPushButton* logout_ = nullptr;
};

}  // namespace orvanta
