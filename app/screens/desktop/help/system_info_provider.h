#pragma once
// Where the system information page reads the computer's facts. The Linux form reads the files
// of /proc and /etc under a root folder (a test gives a fixture folder) and the environment
// through a lookup a test replaces.
#include <QtCore/QString>

#include <functional>
#include <memory>

#include "screens/desktop/help/system_info_format.h"

namespace orvanta {

class SystemInfoProvider {
  public:
    virtual ~SystemInfoProvider() = default;

    virtual QString computerName() const = 0;
    // The product name ("Debian GNU/Linux"), its display version ("12 (bookworm)") and build
    // (the kernel release here; the numeric build on the other system).
    virtual QString productName() const = 0;
    virtual QString displayVersion() const = 0;
    virtual QString buildNumber() const = 0;
    virtual QString processor() const = 0;
    // Nothing when it cannot be read.
    virtual std::optional<int> cores() const = 0;
    virtual std::optional<qint64> memoryMegabytes() const = 0;
    virtual QString machineId() const = 0;
    virtual QString locale() const = 0;
    virtual QString userName() const = 0;
    virtual QList<NetworkAddress> addresses() const = 0;
    // The folder of the running executable, links resolved.
    virtual QString executableFolder() const = 0;

    // The provider of this computer.
    static std::shared_ptr<SystemInfoProvider> forThisComputer();
};

class LinuxSystemInfoProvider : public SystemInfoProvider {
  public:
    using Environment = std::function<QString(const char* name)>;
    // `root` stands for "/"; `environment` answers an environment variable (blank when unset).
    explicit LinuxSystemInfoProvider(QString root = QStringLiteral("/"),
                                     Environment environment = {});

    QString computerName() const override;
    QString productName() const override;
    QString displayVersion() const override;
    QString buildNumber() const override;
    QString processor() const override;
    std::optional<int> cores() const override;
    std::optional<qint64> memoryMegabytes() const override;
    QString machineId() const override;
    QString locale() const override;
    QString userName() const override;
    QList<NetworkAddress> addresses() const override;
    QString executableFolder() const override;

  private:
    QString file(const QString& relative) const;
    QString osRelease(const QString& field) const;
    QString env(const char* name) const;

    QString root_;
    Environment environment_;
};

}  // namespace orvanta
