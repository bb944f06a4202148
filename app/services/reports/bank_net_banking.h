#pragma once
// The web address of a bank's net-banking site: proposed from a bank account's IFSC, or taken
// from what a user typed. Pure functions; the hosts come from the deployment settings, the
// paths are fixed per bank.
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace orvanta {

class BankNetBanking {
  public:
    // The https address of the net-banking entry page of the bank whose four-letter code opens
    // `ifsc` (trimmed, upper-cased; the branch part is not examined); nothing for fewer than four
    // characters, a code the bank table lacks, or a bank without a configured host.
    static std::optional<QString> urlForIfsc(const QString& ifsc);
    // The address typed, trimmed, with "https://" put in front when it holds no "://"; nothing
    // when it is empty, does not parse, has no host, or its scheme is neither https nor http.
    static std::optional<QUrl> parse(const QString& text);
};

}  // namespace orvanta
