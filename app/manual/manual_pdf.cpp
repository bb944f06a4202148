#include "manual_pdf.h"

#include "language/app_strings.h"

namespace orvanta {

QList<ManualKeyRow> ManualPdf::helpKeys(const QList<HelpKeyRow>& rows) {
    QList<ManualKeyRow> out;
    for (const HelpKeyRow& row : rows)
        out.append({row.keyLabel,
                    HelpKeyLists::oneLine(AppStrings::get(row.stringKey, AppLanguage::english))});
    return out;
}

}  // namespace orvanta
