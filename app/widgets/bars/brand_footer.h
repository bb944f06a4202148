#pragma once
// The maker's strip at the bottom of most screens: a divider across the full width, then the
// maker's logo at the left and the maker's phone numbers and web address at the right. The logo,
// numbers and address are deployment settings, handed to each screen that draws the strip.
#include <QtWidgets/QWidget>

class QLabel;

namespace orvanta {

struct MakerContact;

class BrandFooter final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLogoHeight = 60;

    // The contacts of `maker`.
    explicit BrandFooter(const MakerContact& maker, QWidget* parent = nullptr);

    QLabel* phoneLabel() const { return phone_; }
    QLabel* webLabel() const { return web_; }
    QLabel* logoLabel() const { return logo_; }

  private:
    QLabel* logo_;
    QLabel* phone_;
    QLabel* web_;
};

}  // namespace orvanta
