/*
 * Holds the shortcut keys as fixed tables, one per area of the program. rows() converts a literal
 * table into Qt strings, and each accessor keeps its result in a function-local static, built on
 * the first call and returned by reference from then on. A row carries a string key instead of a
 * text, so the lists stay right when the interface language changes; the text has to be looked up
 * when it is displayed.
 */
#include "manual/help_key_lists.h"

namespace orvanta {

namespace {

QList<HelpKeyRow> rows(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<HelpKeyRow> out;
    for (const auto& [label, key] : list)
        out.append({QString::fromUtf8(label), QString::fromUtf8(key)});
    return out;
}

}  // namespace

const QList<HelpKeyRow>& HelpKeyLists::general() {
    static const QList<HelpKeyRow> list = rows({
        {"F1", "dsk_nav_help"},
        {"Alt/Ctrl + F1", "welcome_add_account"},
        {"Alt/Ctrl + F2", "welcome_add_item"},
        {"Alt/Ctrl + F3", "dsk_help_add_voucher"},
        {"Alt/Ctrl + F5", "vtype_payment"},
        {"Alt/Ctrl + F6", "vtype_receipt"},
        {"Alt/Ctrl + F7", "vtype_journal"},
        {"Alt/Ctrl + F8", "vtype_sale"},
        {"Alt/Ctrl + F9", "vtype_purchase"},
        {"Alt/Ctrl + N", "vtype_contra"},
        {"Alt/Ctrl + D", "vtype_debit_note"},
        {"Alt/Ctrl + K", "vtype_credit_note"},
        {"F10", "dsk_help_calculator"},
        {"F11", "dsk_help_change_fy"},
        {"Alt/Ctrl + B", "rpt_balance_sheet_title"},
        {"Alt/Ctrl + T", "rpt_trial_balance_title"},
        {"Alt/Ctrl + L", "rpt_ledger_title"},
        {"Alt/Ctrl + O", "rpt_outstanding_title"},
        {"Alt/Ctrl + G", "rpt_gst_returns_title"},
        {"Alt/Ctrl + E", "dsk_help_import_data"},
        {"Alt/Ctrl + F", "dsk_nav_control"},
        {"Alt + Ctrl + U", "dsk_switch_company"},
        {"Esc", "dsk_help_esc"},
    });
    return list;
}

// Bare F2 saves here, while Alt/Ctrl + F2 adds an item as in general(); only the modifier in the
// label tells the two apart.
const QList<HelpKeyRow>& HelpKeyLists::voucher() {
    static const QList<HelpKeyRow> list = rows({
        {"F2", "dsk_help_save"},
        {"F3", "dsk_help_add_master"},
        {"Alt/Ctrl + F1", "welcome_add_account"},
        {"Alt/Ctrl + F2", "welcome_add_item"},
        {"Alt/Ctrl + P", "dsk_help_print"},
        {"F5", "dsk_help_voucher_list"},
        {"PgUp / PgDn", "dsk_help_prev_next_voucher"},
        {"Alt/Ctrl + X", "dsk_help_cancel_voucher"},
        {"F12", "dsk_help_copy_voucher"},
        {"Alt + F12", "dsk_help_paste_voucher"},
        {"F7 / Alt + R", "dsk_help_repeat_value"},
        {"F9", "dsk_help_delete_row"},
        {"Alt/Ctrl + M", "dsk_help_modify_master"},
    });
    return list;
}

// F2 changes the date range here instead of saving as in voucher(), so the lists cannot be merged
// by key label.
const QList<HelpKeyRow>& HelpKeyLists::bankRecon() {
    static const QList<HelpKeyRow> list = rows({
        {"F4", "brecon_feed_clearing_date"},
        {"F2", "brecon_change_date_range"},
        {"Enter", "dsk_help_open_voucher"},
    });
    return list;
}

// CR LF pairs go first, so that "a\r\nb" becomes "a b"; with LF replaced first, the CR would stay
// in front of the blank.
QString HelpKeyLists::oneLine(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace orvanta
