/*
 * Supplies the user manual as data: chapters of topics, a short table on how to read its key
 * labels, and the lines that name the maker. Small helpers turn literals into Qt strings, topic()
 * assembles one topic from them, and build() lists the chapters, which chapters() builds once and
 * then shares. Step texts mark keys with square brackets, and spans() cuts such a text into plain
 * and key pieces for display. The texts are English literals that do not go through AppStrings, so
 * the manual reads the same in each interface language.
 */
#include "manual_content.h"

#include "services/config/deployment_settings.h"

namespace orvanta {

namespace {

using Keys = QList<ManualKeyRow>;

// Decodes as UTF-8, so a literal may hold characters outside ASCII as long as this source is
// compiled as UTF-8. Used for the parts a topic has to have; the parts it may lack go through
// opt().
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A null pointer is what marks a part as absent. An empty literal would not do: opt("") returns an
// optional that holds an empty string, which a has-value test takes for a present shortcut or menu
// path.
std::optional<QString> opt(const char* text) {
    if (!text) return std::nullopt;
    return QString::fromUtf8(text);
}

// Each array element becomes one entry, in the given order. Neighbouring literals without a comma
// between them are one element to the compiler, which is how long sentences are wrapped below; a
// forgotten comma therefore joins two steps into one without any error.
QStringList list(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// The first of each pair is the key label, the second what the key does. Both are literals of the
// same type, so swapping them compiles and shows only on the page.
Keys keys(std::initializer_list<std::pair<const char*, const char*>> rows) {
    Keys out;
    for (const auto& [k, d] : rows) out.append({QString::fromUtf8(k), QString::fromUtf8(d)});
    return out;
}

// Builds one topic from arguments that are told apart by position alone. The first four are all C
// strings, so exchanging two of them compiles; only shortcut and menuPath may be nullptr. Key rows
// and notes default to empty, and a topic that has notes but no keys must pass {} for the keys, as
// "Edit Company" does, or its notes would land in the wrong parameter.
ManualTopic topic(const char* title, const char* shortcut, const char* menuPath, const char* intro,
                  QStringList steps, Keys keyRows = {}, QStringList notes = {}) {
    // The lists were taken by value, so they are moved on rather than copied once more. The order
    // of the values has to follow the order of the members of ManualTopic.
    return ManualTopic{s(title),         opt(shortcut),      opt(menuPath),   s(intro),
                       std::move(steps), std::move(keyRows), std::move(notes)};
}

// The editing keys every voucher grid shares.
Keys gridKeys() {
    // Shared by the sale, purchase and return tables. The payment family does not use it, because
    // its lines hold accounts and not items; paymentKeys() words its own rows and repeats the F7
    // one, so a change to that key has to be made in both places.
    return keys({{"F3", "Add a new party or item for the field the cursor is in"},
                 {"Alt/Ctrl + M", "Modify the party, or the item of the current line"},
                 {"F9", "Delete the current line of the item grid"},
                 {"F7 / Alt + R", "Repeat the value of the line above"}});
}

// Worded for vouchers in general and used by the purchase, return and payment tables. The sale
// bill has the same four keys but speaks of bills, so build() spells them out again for it; a
// changed key label must be changed there too.
Keys voucherNavKeys() {
    return keys({{"F5", "List of vouchers of this type"},
                 {"PgUp / PgDn", "Previous / next voucher"},
                 {"F12", "Copy this voucher"},
                 {"Alt + F12", "Fill the copied voucher into this new voucher"}});
}

// The pieces are appended in the order the reader sees them: save, edit the grid, move between
// vouchers, cancel. That gives 1 + 4 + 4 + 1 = 10 rows. Nothing removes duplicates, so a key added
// here that gridKeys() or voucherNavKeys() already lists would appear twice.
Keys purchaseKeys() {
    Keys k = keys({{"F2", "Save"}});
    k += gridKeys();
    k += voucherNavKeys();
    k += keys({{"Alt/Ctrl + X", "Cancel Voucher (opened voucher)"}});
    return k;
}

// Serves both the sale return and the purchase return. It differs from purchaseKeys() in two ways:
// F2 saves and also prints, and an opened voucher can be printed again, which makes 1 + 4 + 4 + 2
// = 11 rows.
Keys returnKeys() {
    Keys k = keys({{"F2", "Save & Print"}});
    k += gridKeys();
    k += voucherNavKeys();
    k += keys({{"Alt/Ctrl + P", "Print / Re-generate (opened voucher)"},
               {"Alt/Ctrl + X", "Cancel Voucher (opened voucher)"}});
    return k;
}

// Serves payment, receipt, journal and contra, whose lines each name an account. withPrint adds
// the print row at the end: the payment topic passes true and gets 5 + 4 + 1 + 1 = 11 rows, the
// other three pass false and get 10.
Keys paymentKeys(bool withPrint) {
    Keys k = keys({{"F2", "Save"},
                   {"F3", "Add a new account for the current line"},
                   {"Alt/Ctrl + M", "Modify the account of the current line"},
                   {"F9", "Delete the current line"},
                   {"F7 / Alt + R", "Repeat the value of the line above"}});
    k += voucherNavKeys();
    k += keys({{"Alt/Ctrl + X", "Cancel Voucher (opened voucher)"}});
    if (withPrint) k += keys({{"Alt/Ctrl + P", "Print / Re-generate (opened voucher)"}});
    return k;
}

// Lists the nine chapters in reading order; the order of the append calls is the order of the
// chapters, and the order inside each braced list is the order of its topics. Nothing here is
// derived from the program's menus or key handling. When a shortcut, menu name or rule changes,
// its wording has to be changed here by hand, often twice in one topic: as the shortcut argument
// and in brackets within a step.
QList<ManualChapter> build() {
    QList<ManualChapter> out;

    // Shows how wrapped literals count: the steps of "Add Company" are eight literals but six
    // entries, since "...type the " and "PAN." form one sentence, and so do "...Dynamic or " and
    // "Manual.". The blank at the end of the first part is needed, as the compiler joins the parts
    // with nothing between them. The menu path is free text too: "Financial Year Lock" uses it to
    // say that the lock works by itself, so a reader of this data must not expect a real menu
    // behind each one.
    out.append(
        {s("Company"),
         {
             topic(
                 "Add Company", nullptr, "Company Management > Add Company",
                 "A company holds its own books, settings and password. Start here the first time.",
                 list({"Type the GSTIN first. The PAN is taken from it; without a GSTIN type the "
                       "PAN.",
                       "Fill in the authorised signatory's name, designation and date of birth.",
                       "Type the company's name, its TAN and choose the TDS mode, Dynamic or "
                       "Manual.",
                       "Fill in the address and, when you want it on bills, the bank account.",
                       "Choose the year your books start in.",
                       "Type the company's user name and password twice, then save with [F2]."}),
                 {},
                 list({"You can add more bank accounts later; the first one is the default.",
                       "Tick the import option only to fill the company from another program's "
                       "data.",
                       "The second-series tick lets one GSTIN print bills under a second trade "
                       "name.",
                       "GST features stay hidden without a GSTIN, TDS features without a TAN.",
                       "Keep the password safe: it cannot be recovered or shown later.",
                       "Link a Google account to back the company up to your own Google Drive."})),
             topic("Open Company", nullptr, "Company Management > Select Company",
                   "Choose the company to work on.",
                   list({"Type part of the name in the search box, or move with the arrow keys.",
                         "Press [Enter] on the company.", "Choose the financial year.",
                         "Type the company's password and press [Enter]."}),
                   keys({{"Enter", "Select the highlighted company"},
                         {"PgUp / PgDn", "Move one page up / down in the list"},
                         {"Esc", "Quit the list"}})),
             topic("Open a Second Company", nullptr,
                   "Start Orvanta again (Desktop icon or Start menu)",
                   "Each window works on one company; a second window can work on another.",
                   list({"Start Orvanta again from the Desktop icon or the Start menu.",
                         "Open the other company in the new window."}),
                   {},
                   list({"At most 4 windows can be open at the same time.",
                         "A company open in one window is not listed in the others.",
                         "A voucher copied with [F12] can be filled only in the same window."})),
             topic("Switch Company", "Alt + Ctrl + U",
                   "Welcome page > Active Company > Switch company",
                   "Close the open company and choose another.",
                   list({"Press [Alt + Ctrl + U], or click Switch company on the Welcome page.",
                         "Choose the other company from the list and type its password."})),
             topic("Close Company", nullptr, "Company Management > Close company",
                   "Close the open company and return to the Welcome page.",
                   list({"Open Company Management and choose Close company."})),
             topic("Edit Company", nullptr, "Company Management > Edit Company",
                   "Change the company's details.",
                   list({"Open Company Management and choose Edit Company.",
                         "Change the fields you need and save with [F2]."}),
                   {},
                   list({"The GSTIN and PAN are locked once GST entries exist; the TAN once TDS "
                         "entries "
                         "exist."})),
             topic("Change Financial Year", "F11", nullptr,
                   "Move the open company to another financial year.",
                   list({"Press [F11].", "Choose the year and confirm."}), {},
                   list({"The next financial year is offered from 15 March."})),
             topic(
                 "Financial Year Lock", nullptr, "Works by itself, by the date",
                 "Past years lock themselves so that filed figures stay as they were.",
                 list({"Nothing to do: the lock follows the date.",
                       "A locked voucher opens for viewing only."}),
                 {},
                 list(
                     {"A financial year locks after 30 September, 23:59:59, of the following year.",
                      "Sales lock earlier, month by month, once their return month has passed."})),
             topic(
                 "Delete Company", nullptr, "Company Management > Delete Company",
                 "Delete a whole company, or only its first or last financial year.",
                 list({"Open Company Management and choose Delete Company.",
                       "Choose the company and what to delete.", "Type the password to confirm."}),
                 {},
                 list({"Deleting a single year keeps a backup copy of it first.",
                       "A deleted company cannot be brought back without a backup."})),
         }});

    // The shortcuts of "Add Account" and "Add Item" repeat labels from HelpKeyLists::general(),
    // and no code ties the two lists together, so both need the edit when a key moves. The GST
    // rates and the three interface languages are likewise fixed text: a language added to the
    // string table does not appear in the "Profile" step unless it is written there.
    out.append(
        {s("Masters and Settings"),
         {
             topic(
                 "Add Account", "Alt/Ctrl + F1", "Control Panel > Add Account",
                 "Ledger accounts hold every party, bank, expense and income.",
                 list({"Press [Alt/Ctrl + F1].", "Type the account's name and choose its group.",
                       "For a party, type its GSTIN; the state follows from it.",
                       "Type the opening balance and choose Dr or Cr.",
                       "Fill in the contact details and save with [F2]."}),
                 keys({{"Esc", "Close without saving"}}),
                 list({"Inside a voucher, [F3] adds an account and [Alt/Ctrl + M] modifies the one "
                       "under the cursor."})),
             topic("Verify GSTIN", nullptr,
                   "Verify GSTIN button beside the GSTIN field (Company Setup and Add Account)",
                   "Check a GSTIN on the GST portal's taxpayer search.",
                   list({"Type the GSTIN and click Verify GSTIN.",
                         "Type the captcha the portal shows.",
                         "Check the name and address found and accept them to fill the fields."})),
             topic("Add Item", "Alt/Ctrl + F2", "Control Panel > Add Item",
                   "Items are the goods and services you bill.",
                   list({"Press [Alt/Ctrl + F2].", "Type the item's name and its HSN or SAC code.",
                         "Choose the GST rate: 0, 0.25, 3, 5, 12, 18, 28 or 40 percent.",
                         "Choose the unit, type the prices and save with [F2]."})),
             topic("Voucher Configuration", nullptr, "Control Panel > Voucher Configuration",
                   "Numbering, printing and entry options for each voucher type.",
                   list({"Open the Control Panel and choose Voucher Configuration.",
                         "Choose the voucher type, set its options and save."})),
             topic("Bill Series", nullptr, "Company Management > Edit Company > Bill Series",
                   "Print bills under a second trade name on the same GSTIN.",
                   list({"Open Edit Company and go to Bill Series.",
                         "Type the second trade name and its details and save."})),
             topic(
                 "Profile", nullptr, "Control Panel > Profile",
                 "Your interface language, the security password and the screen saver.",
                 list(
                     {"Open the Control Panel and choose Profile.",
                      "Choose English, Hindi or Punjabi, and set the password and screen saver."})),
             topic(
                 "AI Configuration", nullptr, "Control Panel > AI Configuration",
                 "The scan features read bills and statements with an AI provider you choose.",
                 list({"Open the Control Panel and choose AI Configuration.",
                       "Choose the provider and paste your own API key.", "Save."}),
                 {},
                 list({"Only the page you scan is sent to the provider, and only when you scan it.",
                       "The key is kept in the computer's credential store."})),
         }});

    // The sale bill's own table, with "bill" where the shared rows say "voucher", hence gridKeys()
    // but not voucherNavKeys(). It comes to 1 + 4 + 7 = 12 rows. A lambda that is called at once
    // lets the list be put together in steps and still be const; topic() takes its key rows by
    // value, so passing saleKeys leaves it unchanged.
    const Keys saleKeys = [] {
        Keys k = keys({{"F2", "Save & Print"}});
        k += gridKeys();
        k += keys({{"F5", "List of sale bills"},
                   {"PgUp / PgDn", "Previous / next sale bill"},
                   {"F12", "Copy this bill"},
                   {"Alt + F12", "Fill the copied bill into this new bill"},
                   {"Alt/Ctrl + P", "Print / Re-generate (opened bill)"},
                   {"Alt/Ctrl + X", "Cancel Voucher (opened bill)"},
                   {"Esc", "Close the bill"}});
        return k;
    }();

    // The return topics follow the printed document: a sale return is a credit note on Alt/Ctrl +
    // K, a purchase return a debit note on Alt/Ctrl + D, matching the vtype_credit_note and
    // vtype_debit_note rows of HelpKeyLists::general(). It is easy to swap them by mistake.
    // "(voucher type)" in the path of "Voucher List" is meant for the reader to fill in and is not
    // a menu entry of that name.
    out.append(
        {s("Vouchers"),
         {
             topic(
                 "Sale Bill", "Alt/Ctrl + F8", "Transactions > Sale > Add",
                 "Make a tax invoice for a customer.",
                 list({"Press [Alt/Ctrl + F8].", "Choose the party; press [F3] to add a new one.",
                       "Fill the item grid: item, quantity and rate on each line.",
                       "Add extra charges such as freight below the grid.",
                       "Press [F2] to save and print."}),
                 saleKeys,
                 list({"Amounts and taxes are rounded to whole rupees.",
                       "A saved bill opens for viewing; cancel it with [Alt/Ctrl + X] to undo it.",
                       "Copy an old bill with [F12] and fill it into a new one with [Alt + F12].",
                       "The e-way bill can be made from the saved bill.",
                       "Sales of a month lock once its return month has passed."})),
             topic("Purchase", "Alt/Ctrl + F9", "Transactions > Purchase > Add",
                   "Enter a supplier's bill.",
                   list({"Press [Alt/Ctrl + F9].",
                         "Choose the supplier and type the supplier's bill number and date.",
                         "Fill the item grid and save with [F2]."}),
                   purchaseKeys(),
                   list({"A supplier's bill number is accepted once per supplier.",
                         "A bill can be scanned and read with AI (see AI Configuration)."})),
             topic("Sale Return", "Alt/Ctrl + K", "Transactions > Sale Return > Add",
                   "Goods a customer returned, printed as a credit note.",
                   list({"Press [Alt/Ctrl + K].", "Choose the customer and the items returned.",
                         "Press [F2] to save and print."}),
                   returnKeys()),
             topic("Purchase Return", "Alt/Ctrl + D", "Transactions > Purchase Return > Add",
                   "Goods sent back to a supplier, printed as a debit note.",
                   list({"Press [Alt/Ctrl + D].", "Choose the supplier and the items sent back.",
                         "Press [F2] to save and print."}),
                   returnKeys()),
             topic(
                 "Payment", "Alt/Ctrl + F5", "Transactions > Payment > Add", "Money you paid.",
                 list({"Press [Alt/Ctrl + F5].",
                       "On a D line choose the account paid; on a C line the cash or bank account.",
                       "Adjust the payment against the party's bills, bill by bill.",
                       "For a cheque or bank transfer, its number can be the voucher number.",
                       "Press [F2] to save, then print the voucher or the cheque."}),
                 paymentKeys(true),
                 list({"Net-banking payments and TDS deposits are entered here too."})),
             topic("Receipt", "Alt/Ctrl + F6", "Transactions > Receipt > Add",
                   "Money you received.",
                   list({"Press [Alt/Ctrl + F6].", "Choose the party and the cash or bank account.",
                         "Adjust the receipt against the party's bills and save with [F2]."}),
                   paymentKeys(false)),
             topic("Journal", "Alt/Ctrl + F7", "Transactions > Journal > Add",
                   "Entries without cash or bank.",
                   list({"Press [Alt/Ctrl + F7].",
                         "Enter the D and C lines; both sides must agree.", "Save with [F2]."}),
                   paymentKeys(false),
                   list({"TDS on an expense can be worked out by itself (Dynamic TDS)."})),
             topic("Contra", "Alt/Ctrl + N", "Transactions > Contra > Add",
                   "Cash deposited or withdrawn, and transfers between bank accounts.",
                   list({"Press [Alt/Ctrl + N].", "Choose the accounts and the amount.",
                         "Save with [F2]."}),
                   paymentKeys(false)),
             topic(
                 "Voucher List", "F5", "Transactions > (voucher type) > List",
                 "The list of one voucher type.",
                 list({"Inside a voucher press [F5], or choose List in the menu.",
                       "Pick a voucher with the arrow keys and [Enter] to open it.",
                       "Inside the voucher, [PgUp] and [PgDn] go to the previous and next one."})),
             topic("Cancel a Voucher", "Alt/Ctrl + X", "Open the voucher > Cancel Voucher",
                   "A saved voucher is cancelled, not deleted, so that its number stays accounted "
                   "for.",
                   list({"Open the voucher.", "Press [Alt/Ctrl + X] and type the password."}), {},
                   list({"A voucher in a locked month or year cannot be cancelled."})),
             topic("Copy a Voucher", "F12", "Open the voucher, then F12",
                   "Start a new voucher from an old one of the same type.",
                   list({"Open the old voucher and press [F12].",
                         "Open a new voucher of the same type and press [Alt + F12].",
                         "Change what differs and save."})),
         }});

    // F2 means the date range in the reconciliation, not saving as in the voucher tables, so this
    // topic has its own rows instead of a shared helper. F4, F2 and Enter also stand in
    // HelpKeyLists::bankRecon() and should agree with it; the Esc row is listed only here.
    out.append(
        {s("Bank"),
         {
             topic(
                 "Bank Reconciliation", nullptr, "Reports > Bank Reconciliation",
                 "Match your bank entries with the bank's statement.",
                 list({"Choose the bank account and the date range.",
                       "On each entry the bank has cleared, press [F4] and type its clearing date.",
                       "Clear a date again to undo it.", "Print the reconciliation statement."}),
                 keys({{"F4", "Feed Clearing Date for the entry"},
                       {"F2", "Change Date (the date range)"},
                       {"Enter", "Open the voucher of the entry"},
                       {"Esc", "Quit"}})),
             topic("Cheque Printing", nullptr, "Control Panel > Cheque Printing",
                   "Print cheques on your bank's cheque leaves.",
                   list({"Choose the bank account and set its cheque format.",
                         "Make a test print on plain paper and adjust.",
                         "After saving a payment, choose to print its cheque."})),
         }});

    // None of these topics passes keys or notes, so both lists are empty and a page has to cope
    // with that. "Profit & Loss" has no shortcut, in line with HelpKeyLists::general(), which has
    // no row for it. The "&" is stored once, as plain text: a widget that reads it as a mnemonic
    // mark needs it doubled first, the way uiButtonText() does it.
    out.append(
        {s("Reports"),
         {
             topic("Ledger", "Alt/Ctrl + L", "Reports > Ledger", "Every entry of one account.",
                   list({"Press [Alt/Ctrl + L] and choose the account.",
                         "Press [Enter] on an entry to open its voucher."})),
             topic("Outstanding", "Alt/Ctrl + O", "Reports > Outstanding",
                   "What debtors owe you and what you owe creditors.",
                   list({"Press [Alt/Ctrl + O].", "Choose debtors or creditors and the ageing.",
                         "Open a party to see its pending bills."})),
             topic("Trial Balance", "Alt/Ctrl + T", "Reports > Trial Balance",
                   "The balances of all accounts.",
                   list({"Press [Alt/Ctrl + T].",
                         "Press [Enter] on an account to open its ledger."})),
             topic(
                 "Profit & Loss", nullptr, "Reports > Profit & Loss",
                 "Income and expenses of the period.",
                 list({"Open Reports and choose Profit & Loss.", "Type the closing stock value."})),
             topic("Balance Sheet", "Alt/Ctrl + B", "Reports > Balance Sheet",
                   "What the business owns and owes.",
                   list({"Press [Alt/Ctrl + B].", "Open a group to see the accounts in it."})),
             topic("Print, PDF and Excel", nullptr, "Buttons at the top of every account report",
                   "Every account report can be printed, saved as a PDF or exported to Excel.",
                   list({"Open the report.", "Click Print, Save as PDF or Export to Excel."})),
         }});

    // "GST Returns" and "TDS" pass {} for the key rows to reach the notes parameter. The single
    // note of "TDS" is written as two literals and stays one entry. "(portal)" in the last path
    // again stands for whichever portal the reader picks.
    out.append(
        {s("GST and TDS"),
         {
             topic("GST Returns", "Alt/Ctrl + G", "Reports > GST Returns",
                   "GST returns for a date range.",
                   list({"Press [Alt/Ctrl + G].", "Choose the return and the date range.",
                         "Export to Excel, or to JSON to upload on the GST portal yourself."}),
                   {},
                   list({"Nothing is filed by the program: you upload the file on the portal."})),
             topic(
                 "TDS", nullptr, "Reports > TDS",
                 "TDS by quarter, the TDS ledger and its Excel file.",
                 list({"Open Reports and choose TDS.", "Choose the quarter.",
                       "Open the TDS ledger or export it to Excel."}),
                 {},
                 list(
                     {"Dynamic TDS works out the tax on entries by itself; Manual TDS leaves it to "
                      "you."})),
             topic("e-Services", nullptr, "e-Services > (portal) > Open Portal",
                   "Open the government portals with your saved logins.",
                   list({"Open e-Services and choose the portal.", "Click Open Portal."})),
         }});

    // All three topics pass nullptr as the shortcut, so opt() leaves it without a value and the
    // menu path is the only way in that the reader is told.
    out.append(
        {s("Fixed Assets"),
         {
             topic("Buy Asset", nullptr, "Transactions > Fixed Assets > Buy Asset",
                   "Enter the purchase of a fixed asset.",
                   list({"Choose Buy Asset.",
                         "Fill in the asset, its block and the amount, and save."})),
             topic("Sell Asset", nullptr, "Transactions > Fixed Assets > Sell Asset",
                   "Enter the sale of a fixed asset at its written-down value.",
                   list({"Choose Sell Asset.", "Choose the asset, type the sale value and save."})),
             topic("Depreciation Schedule", nullptr,
                   "Transactions > Fixed Assets > View Depreciation Schedule",
                   "Depreciation of every asset for the year.",
                   list({"Choose View Depreciation Schedule.",
                         "Print it, save it as a PDF or export it to Excel."})),
         }});

    // "Move to a New Computer" is the one topic with neither shortcut nor menu path, so a page
    // must not rely on having at least one of them. Its second and third steps are the two halves
    // of one sentence, joined by the "or" at the end of the second: they have to stay next to each
    // other and in this order.
    out.append(
        {s("Data"),
         {
             topic("Backup & Restore", nullptr, "Control Panel > Backup & Restore",
                   "Back your companies up to your own Google Drive.",
                   list({"Open the Control Panel and choose Backup & Restore.",
                         "Link your Google account and allow access.",
                         "The company is then backed up by itself."}),
                   {},
                   list({"Each company is a folder under the data root; Help > System Information "
                         "shows its Location of Data."})),
             topic(
                 "Move to a New Computer", nullptr, nullptr,
                 "Take each company's data to another computer.",
                 list({"Install Orvanta on the new computer.",
                       "Link the same Google account and restore the company, or",
                       "copy the company's folder into the new computer's data root (Help > System "
                       "Information > Location of Data)."})),
             topic("Import Data (Excel)", "Alt/Ctrl + E", "Help > Import Data (Excel)",
                   "Bring in accounts and items from a spreadsheet.",
                   list({"Press [Alt/Ctrl + E].", "Save the template and fill it in.",
                         "Choose the filled file and import it."})),
             topic("Import from Busy", nullptr,
                   "Company Management > Add Company > Import data (Busy)",
                   "Fill a new, empty company from Busy's exported data files.",
                   list({"Export the data files from Busy.",
                         "Add a company and tick Import data (Busy).",
                         "Choose the exported files and import."})),
         }});

    // The key rows of "Help Keys" are a selection of five from HelpKeyLists::general(), written
    // out as English text instead of string keys. The full list is behind F1, which the topic
    // points to, so a new shortcut does not have to be added here, but a changed label among these
    // five does.
    out.append(
        {s("Security and Help"),
         {
             topic(
                 "Security Password", nullptr, "Control Panel > Profile > Security Password",
                 "Each company has its user name and password.",
                 list({"Open Profile and choose Security Password.",
                       "Type the current password, then the new one twice."}),
                 {},
                 list({"The password is asked when the company opens, when a voucher is cancelled "
                       "and when a company or year is deleted."})),
             topic("Screen Saver", nullptr, "Control Panel > Profile > Screen Saver",
                   "The screen hides the books after 5 minutes without key or mouse.",
                   list({"Open Profile and switch the Screen Saver on or off.",
                         "To wake it, type the company's password."})),
             topic("Help Keys", "F1", "Help > Shortcut Keys",
                   "Press [F1] now for the list of every shortcut key.",
                   list({"Press [F1] for the shortcut keys.",
                         "Help > System Information shows the facts support asks for.",
                         "Help > How to Use opens this manual."}),
                   keys({{"F1", "Shortcut Keys"},
                         {"F10", "Calculator"},
                         {"Alt/Ctrl + F3", "Add Voucher (choose type)"},
                         {"Alt/Ctrl + F", "Control Panel menu"},
                         {"Esc", "Close the current screen (one step back)"}})),
         }});
    return out;
}

}  // namespace

// The static is initialised on the first call, and C++ guarantees that this happens once even when
// several threads call at the same time. Later calls return the same list without building it
// again, so callers may keep the reference but must not expect the content to change while the
// program runs.
const QList<ManualChapter>& ManualContent::chapters() {
    static const QList<ManualChapter> content = build();
    return content;
}

// Explains the notation the other tables use, so the labels are examples of each form: either
// modifier, Alt alone, a bare key, a menu path. The row that starts with "Menu:" is therefore not
// a key, and code that treats each label as a key combination would trip over it. It has a static
// of its own, so asking for it does not build the chapters.
const QList<ManualKeyRow>& ManualContent::howToRead() {
    static const QList<ManualKeyRow> rows = keys({
        {"Alt/Ctrl + F8", "Hold Alt (or Ctrl) and press F8. Either key works."},
        {"Alt + F12", "Hold Alt and press F12. Only Alt works here."},
        {"F2", "Press the F2 key alone."},
        {"Menu: Transactions > Sale > Add",
         "Click the Transactions card on the left panel, then Sale, then Add. Inside a menu you "
         "can also use the arrow keys and Enter."},
        {"Esc", "Closes the current screen and goes one step back."},
        {"Enter", "Moves to the next field. In a list it picks the highlighted line."},
    });
    return rows;
}

// Scans from left to right, collecting ordinary characters in `plain` and emitting a key span for
// each bracketed part, without its brackets. "Press [F1] now." gives "Press ", the key "F1" and "
// now.". No empty span is ever emitted, so "[A][B]" gives just two keys and an empty text gives an
// empty list. There is no escape for a bracket: whatever stands between "[" and the next "]" is
// taken as a key.
QList<ManualSpan> ManualContent::spans(const QString& text) {
    QList<ManualSpan> out;
    QString plain;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('[')) {
            // For a "[" that is never closed this is -1, and for "[]" it is i + 1; both fail the
            // test below, and the bracket is then kept as an ordinary character. Only the first
            // "]" counts, so "[[F2]" gives the key "[F2".
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            // One or more characters other than "]" between the brackets.
            if (close > i + 1) {
                // The text before the key has to go out first, or the spans would lose their
                // order. When a key opens the text or directly follows another one there is
                // nothing to emit.
                if (!plain.isEmpty()) out.append({plain, false});
                plain.clear();
                // In "Press [F1] now." the bracket is at i = 6 and close is 9, so this takes 9 - 6
                // - 1 = 2 characters from position 7, "F1". The scan then resumes at 10, behind
                // the closing bracket, which keeps that bracket out of the next plain span.
                out.append({text.mid(i + 1, close - i - 1), true});
                i = close + 1;
                continue;
            }
        }
        plain += text[i];
        ++i;
    }
    // Text after the last key is still waiting in `plain`; without this step a sentence would lose
    // its end, and a text without any key would give no span at all.
    if (!plain.isEmpty()) out.append({plain, false});
    return out;
}

// Like the two lines below, this puts a fixed English label in front of a value from the
// deployment settings, so the maker's details can change without touching the manual.
QString ManualContent::makerLine(const MakerContact& maker) {
    return QStringLiteral("Developed by ") + maker.name;
}

// Several numbers share one line, separated by a comma and a blank. With an empty list the label
// "Phone: " is still returned, so a caller that wants no line in that case has to check `phones`
// itself.
QString ManualContent::phoneLine(const MakerContact& maker) {
    return QStringLiteral("Phone: ") + maker.phones.join(QStringLiteral(", "));
}

// The address is shown exactly as configured: no scheme is added and nothing is checked, and an
// empty one leaves the bare label.
QString ManualContent::websiteLine(const MakerContact& maker) {
    return QStringLiteral("Website: ") + maker.webAddress;
}

}  // namespace orvanta
