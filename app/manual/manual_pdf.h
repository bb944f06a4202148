#pragma once
// The manual as a PDF document, and the English key tables it shares with the manual page.
#include <QtCore/QList>
#include <QtCore/QString>

#include "manual_content.h"
#include "screens/desktop/help_key_lists.h"

namespace orvanta {

struct ManualPdf {
    // Each (key label, string key) as (key label, the key's English text on one line): the
    // manual is English whatever the interface language; a key the table lacks shows itself.
    static QList<ManualKeyRow> helpKeys(const QList<HelpKeyRow>& rows);
};

}  // namespace orvanta
