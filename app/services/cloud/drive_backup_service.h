#pragma once
// The drive sync service that talks to the company's cloud drive: linking a company to its
// drive account through the browser sign-in, rebuilding a company from its backup, telling
// whether it is linked, and deleting its backup.
#include <QtCore/QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_sync_service.h"

namespace orvanta {

class DriveClient;

class DriveBackupService : public DriveSyncService {
  public:
    QCoro::Task<DriveSyncStatus> getStatus(QString companyId) override;
    // Signs in, then, for a company that already has its row, refuses an account whose backup
    // names another company; on success writes the address into the company's row (a row that
    // does not exist is not made; the change is not logged for sync).
    QCoro::Task<std::optional<QString>> linkAccountForCompany(QString companyId) override;
    // Everything is fetched and checked before the first write, and written in one
    // transaction. A listed batch that is missing or does not decode ends the list there: what
    // came before it is written and the answer is failed. Rows or deletions refused as not the
    // company's also answer failed (the rest is written).
    QCoro::Task<RestoreResult> restoreFromDrive(QString companyId, QString accountEmail) override;
    // Reads the manifest first: a backup that names another company answers shared.
    QCoro::Task<DriveDeleteResult> deleteCompanyBackup(QString companyId) override;

    // Whether the company may use its drive account now: the stored sign-in's address equals
    // `linkedEmail` (or the company's recorded address); interactive, a browser sign-in is
    // tried when it does not.
    static QCoro::Task<bool> _ensureAccountForCompany(QString companyId, bool interactive,
                                                      std::optional<QString> linkedEmail);
    // The drive's files for the company, or nothing when it may not use its account.
    static QCoro::Task<std::unique_ptr<DriveClient>> _driveApiForCompany(
        QString companyId, bool interactive, std::optional<QString> linkedEmail);
    // Whether another company folder here records the same drive address.
    static QCoro::Task<bool> _accountUsedByOtherCompany(QString companyId, QString email);
};

}  // namespace orvanta
