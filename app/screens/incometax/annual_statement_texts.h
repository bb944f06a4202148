/*
 * Builds the sentences, titles and button captions of the statement entries as QString values.
 * Each function returns a fixed text or joins ready-made amount texts into one; no figure is
 * computed or formatted here. The texts do not pass through the app's language lookup, so they
 * read the same in every interface language.
 */
#pragma once
// The fixed texts of the Form 16, AIS/TIS and 26AS entries and their checks: Hindi sentences
// that keep the English terms a taxpayer reads on the portal and in Form 16.
#include <QtCore/QString>

namespace orvanta::statement_texts {

// The literals hold Devanagari and the rupee sign, so they must be decoded as UTF-8; a Latin-1
// conversion would garble them.
inline QString q(const char* text) {
    return QString::fromUtf8(text);
}

// Six parameters of one type stand side by side, so the compiler cannot catch two swapped amounts.
// The total is printed as given and is not checked against the five parts.
inline QString otherSourcesFound(const QString& total, const QString& dividend,
                                 const QString& savings, const QString& deposits,
                                 const QString& commission, const QString& other) {
    return q("AIS/TIS से Other Sources: ₹") + total + q(" (Dividend ₹") + dividend +
           q(", Savings Interest ₹") + savings + q(", FD/RD Interest ₹") + deposits +
           q(", Commission ₹") + commission + q(", Other Income ₹") + other + q(")");
}
inline QString noOtherSources() {
    return q("AIS/TIS में कोई Other Sources नहीं मिला।");
}
inline QString rentFound(const QString& rent) {
    return q("AIS/TIS से Rent (House Property): ₹") + rent +
           q(" — gross rent: enter the income after 30 % and interest");
}
inline QString stcgFound(const QString& gain) {
    return q("AIS/TIS से Short Term Capital Gain: ₹") + gain +
           q(" — 111A/112A: STT-paid listed equity and equity funds only");
}
inline QString ltcgFound(const QString& gain) {
    return q("AIS/TIS से Long Term Capital Gain: ₹") + gain +
           q(" — 111A/112A: STT-paid listed equity and equity funds only");
}
inline QString form16Gross(const QString& gross) {
    return q("Form 16 Gross Salary: ₹") + gross;
}

inline QString form16GrossInvalid() {
    return q("Form 16 की Gross Salary सही नहीं मिली।");
}
// Both deduction amounts are written into the sentence, so they do not follow a change of the
// figures used in the computation.
inline QString form16StdDedZero() {
    return q(
        "Form 16 में standard deduction 0 है; आम तौर पर यह 75000 (50000 in the old regime) "
        "होना चाहिए।");
}
inline QString form16PayableInvalid() {
    return q("Form 16 का Net tax payable सही नहीं मिला।");
}

inline QString tisTitle() {
    return q("AIS/TIS — Manual Entry");
}
inline QString tisInstruction() {
    return q("AIS/TIS पोर्टल या PDF देखकर नीचे असली रकम भरें:");
}
inline QString form16Title() {
    return q("Form 16 — Manual Entry");
}
inline QString form16Instruction() {
    return q("Form 16 देखकर नीचे असली रकम भरें:");
}
inline QString tdsTitle() {
    return q("TDS और Advance Tax का विवरण");
}
inline QString tdsInstruction() {
    return q("साल भर में कटा कुल TDS और भरा गया कुल advance tax भरें (ये 26AS/AIS में दिखते हैं):");
}
inline QString tdsField() {
    return q("कुल TDS कटा");
}
inline QString advanceTaxField() {
    return q("कुल Advance Tax भरा");
}

// True gives the caption for books of account, false the one for Form 16; the left source card on
// the screen switches on the same condition.
inline QString matchCaption(bool business) {
    return business ? q("App-Data (P&L/Ledger) — AIS मिलान") : q("Form 16 — AIS मिलान");
}
inline QString tdsCard() {
    return q("TDS और Advance Tax (26AS)");
}
inline QString form16Card() {
    return q("Form 16 (Manual Entry)");
}
inline QString tisCard() {
    return q("AIS / TIS (Manual Entry)");
}
inline QString linked() {
    return q("Linked");
}
inline QString tapToEnter() {
    return q("Tap to Enter");
}
// The title opens the sentence; the screen passes the same text that heads the app's column in the
// comparison table.
inline QString mismatch(const QString& appTitle) {
    return appTitle + q(" और AIS में अंतर है — दोनों सही हैं या नहीं, जाँच लें।");
}
inline QString fixAis() {
    return q("Fix (AIS)");
}
inline QString continueAnyway() {
    return q("Continue Anyway");
}

}  // namespace orvanta::statement_texts
