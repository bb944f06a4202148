/*
 * Holds the wording of the terms in two languages and builds each text on its first request.
 * DesktopTermsState::textFor picks one of the two, and DesktopTermsScreen::fillTerms turns it into
 * a document, adding the section numbers and the bullet indents. The wording does not pass through
 * AppStrings, so it is edited here. Nothing in the code compares the two texts, so a section or
 * paragraph added to one must be added by hand at the same place in the other. The stored
 * acceptance is a plain true, without a mark of which wording was read, so an edit here does not
 * by itself ask the user again.
 */
#include "screens/shell/desktop_terms_texts.h"

namespace orvanta {

namespace {

// Each outer pair of braces is one TermsSection: first the heading, then an inner list with one
// QStringLiteral per paragraph. The compiler joins the pieces of a literal broken over several
// lines with nothing between them, so each piece but the last ends in its own space. For example,
// "accounting " and "and tax-computation" give "accounting and tax-computation"; without that
// space the two words would run together. A comma between two QStringLiterals starts a new
// paragraph.
TermsText makeEnglish() {
    TermsText t;
    // The escape is the clipboard symbol, written as a code point with the eight digits that \U
    // requires. It lies above U+FFFF, so it takes two QChars in the string, which matters to code
    // that counts or cuts characters. The bullets and the Hindi text are typed directly instead,
    // so the compiler must read this source as UTF-8.
    t.title = QStringLiteral("\U0001F4CB Orvanta: Terms of Service & Privacy Policy");
    // The order here is the order on the screen and sets the numbers: "Privacy Policy" is eighth
    // and shows as "8. Privacy Policy". A section put in before it moves it to 9, and a number
    // typed into a heading would show twice. A bullet point needs both the sign and the space
    // after it, because fillTerms tests for "• "; with the sign alone the paragraph would be set
    // flush like ordinary text. A list is therefore plain paragraphs in sequence: a lead-in, the
    // bullets, then a closing paragraph without the sign.
    t.sections = {
        {QStringLiteral("Scope of Service"),
         {QStringLiteral(
              "Orvanta, made by Tavinor, is a stand-alone, offline-first invoicing, accounting "
              "and tax-computation assistant. It runs on your own computer and keeps your "
              "business data there; there is no central Tavinor server that holds your books."),
          QStringLiteral(
              "Besides bills, vouchers and reports, it has modules for taking in the figures of "
              "your Form 16 and AIS/TIS, for estimating income tax under both the old and the new "
              "regime, and for producing ITR JSON files that you upload yourself.")}},
        {QStringLiteral("Authentication, Verification & Government Portal Access"),
         {QStringLiteral(
              "Where a feature needs an account to be verified, such as the mobile number or "
              "e-mail address of the Google account you link for backup, the verification is "
              "done by that outside authentication service on its own pages. Orvanta never sees "
              "the password of that account."),
          QStringLiteral(
              "Orvanta only opens the official government portals (GST, e-way bill, income tax, "
              "TRACES) inside its built-in browser window. Signing in is decided by the "
              "government servers. Portal logins you choose to store are kept in your "
              "computer's own credential store and are filled in only when you open that "
              "portal."),
          QStringLiteral(
              "Tavinor is not affiliated with, authorised by or acting for any government body.")}},
        {QStringLiteral("Tax Computation, Data Parsing & Mismatch Disclaimer"),
         {QStringLiteral(
              "Tax computations, return summaries, warnings and mismatch hints are for your "
              "information only. They are not professional tax, legal or accounting advice."),
          QStringLiteral(
              "Figures read from imported files, photos or documents can be wrong or incomplete. "
              "You must check every figure against the original before you file or pay. Tavinor "
              "is not liable for any tax shortfall, interest, penalty or notice that follows from "
              "a return or payment made with the program's figures.")}},
        {QStringLiteral("Data Storage & Google Drive Synchronization"),
         {QStringLiteral(
              "Your companies, vouchers and settings are stored on your computer, in the folder "
              "Orvanta on the system drive. They leave your computer only where you ask for it:"),
          QStringLiteral(
              "• backup and synchronisation with your own Google Drive, when you link a Google "
              "account to a company; the files go to that account's private app storage;"),
          QStringLiteral(
              "• the photo or PDF you choose to scan, which is sent to the AI provider whose key "
              "you entered;"),
          QStringLiteral("• the government and bank websites you open from the program."),
          QStringLiteral(
              "Once a day the program asks Tavinor's server for newer versions of its reference "
              "files (such as HSN/SAC codes and state lists); that request carries none of your "
              "business records. Tavinor keeps no central copy of your records.")}},
        {QStringLiteral("QR Code, UPI Payment & Bank Account Disclaimer"),
         {QStringLiteral(
              "Payment QR codes on your bills are made from the UPI ID you enter. A payment made "
              "by scanning one happens in the payer's UPI application, between the banks "
              "involved. Tavinor never receives, holds or forwards any money and is not "
              "responsible for failed, delayed or wrong payments."),
          QStringLiteral(
              "Orvanta does not verify bank accounts with any bank. The bank account details you "
              "mark for your income-tax return are only copied into the ITR JSON file.")}},
        {QStringLiteral("User Responsibility & Data Security"),
         {QStringLiteral("You are responsible for:"),
          QStringLiteral("• keeping your computer secure, with its own login and up-to-date "
                         "protection;"),
          QStringLiteral("• protecting your Google account and income-tax portal credentials;"),
          QStringLiteral("• keeping backup access (recovery phone or e-mail) to the Google "
                         "account that holds your Drive backup;"),
          QStringLiteral("• checking all invoices, records and tax figures before you use them."),
          QStringLiteral(
              "Tavinor is not liable for data lost through a damaged or lost computer, deleted "
              "files, an inaccessible Google account or a backup that was never linked.")}},
        {QStringLiteral("Limitation of Liability"),
         {QStringLiteral(
             "Orvanta is provided \"as is\", without any warranty. To the extent the law allows, "
             "Tavinor is not liable for any indirect, incidental or consequential loss, including "
             "lost profit, lost business or lost data, arising from the use of the program.")}},
        {QStringLiteral("Privacy Policy"),
         {QStringLiteral(
              "Your data is yours. Tavinor does not sell, rent, trade or share it with anyone, "
              "and does not use it for advertising, profiling, analytics or marketing."),
          QStringLiteral("The program shows no advertisements and sends no usage statistics.")}},
        {QStringLiteral("Governing Law & Jurisdiction"),
         {QStringLiteral(
             "These terms are governed by the laws of India. Any dispute falls under the "
             "jurisdiction of the courts at the place of Tavinor's registered place of "
             "business.")}},
        {QStringLiteral("Changes to Terms"),
         {QStringLiteral(
             "Tavinor may change these terms; a new version comes with an update of the program. "
             "Continuing to use Orvanta after a change means that you accept the changed "
             "terms.")}},
    };
    // Returning the text copies no characters: QStringLiteral places them in the program's
    // read-only data, and the QStrings only refer to them.
    return t;
}

// Follows makeEnglish paragraph for paragraph: both have 25 paragraphs, 7 of them bullets, split
// over the sections in the same way. The fourth section, for instance, has five in each: a
// lead-in, three bullets and a closing paragraph. Comparing these counts after an edit is a quick
// way to find a paragraph that was added to one language only.
TermsText makeHindi() {
    TermsText t;
    // One line mixes the symbol, Latin letters and Devanagari, which is why fillTerms names a font
    // family for each of the three in the title's format.
    t.title = QStringLiteral("\U0001F4CB Orvanta: सेवा की शर्तें और गोपनीयता नीति");
    // The English heading in parentheses is typed again here, not taken from makeEnglish, so a
    // renamed English section has to be renamed in this list too. Bullets use the same "• " as the
    // English text, because the test in fillTerms does not depend on the language. A long heading
    // broken over two lines needs the space at the break just as a paragraph does.
    t.sections = {
        {QStringLiteral("सेवा का दायरा (Scope of Service)"),
         {QStringLiteral("Orvanta, जिसे Tavinor ने बनाया है, एक स्वतंत्र, ऑफ़लाइन-प्रथम बिलिंग, लेखा और "
                         "टैक्स-गणना सहायक है। यह आपके अपने कंप्यूटर पर चलता है और आपका व्यावसायिक डेटा वहीं "
                         "रखता है; Tavinor का कोई केंद्रीय सर्वर आपकी बहियाँ नहीं रखता।"),
          QStringLiteral("बिल, वाउचर और रिपोर्ट के साथ इसमें Form 16 और AIS/TIS के आँकड़े लेने, पुरानी और "
                         "नई दोनों कर व्यवस्थाओं में आयकर का अनुमान लगाने और ITR JSON फ़ाइल बनाने के मॉड्यूल "
                         "हैं, जिसे आप स्वयं अपलोड करते हैं।")}},
        {QStringLiteral("प्रमाणीकरण, सत्यापन और सरकारी पोर्टल उपयोग (Authentication, "
                        "Verification & Government Portal Access)"),
         {QStringLiteral(
              "जहाँ किसी सुविधा के लिए खाते का सत्यापन ज़रूरी है, जैसे बैकअप के लिए जोड़े गए Google "
              "खाते का मोबाइल नंबर या ई-मेल पता, वहाँ सत्यापन वही बाहरी प्रमाणीकरण सेवा अपने पेजों "
              "पर करती है। Orvanta उस खाते का पासवर्ड कभी नहीं देखता।"),
          QStringLiteral(
              "Orvanta केवल आधिकारिक सरकारी पोर्टल (GST, ई-वे बिल, आयकर, TRACES) अपनी भीतरी "
              "ब्राउज़र विंडो में खोलता है। साइन-इन का निर्णय सरकारी सर्वर करते हैं। जो पोर्टल लॉगिन "
              "आप सहेजना चुनते हैं, वे आपके कंप्यूटर के अपने क्रेडेंशियल स्टोर में रखे जाते हैं और "
              "केवल उसी पोर्टल को खोलने पर भरे जाते हैं।"),
          QStringLiteral("Tavinor का किसी भी सरकारी संस्था से कोई संबंध नहीं है, न वह उसकी ओर से अधिकृत है "
                         "और न उसकी ओर से काम करता है।")}},
        {QStringLiteral("टैक्स गणना, डेटा पढ़ने और अंतर संबंधी अस्वीकरण (Tax Computation, Data "
                        "Parsing & Mismatch Disclaimer)"),
         {QStringLiteral("टैक्स गणनाएँ, रिटर्न सारांश, चेतावनियाँ और अंतर के संकेत केवल आपकी जानकारी के लिए हैं। "
                         "ये पेशेवर टैक्स, क़ानूनी या लेखा सलाह नहीं हैं।"),
          QStringLiteral("आयात की गई फ़ाइलों, फ़ोटो या दस्तावेज़ों से पढ़े गए आँकड़े गलत या अधूरे हो सकते हैं। "
                         "रिटर्न भरने या भुगतान करने से पहले हर आँकड़े को मूल से मिलाना आपकी ज़िम्मेदारी है। "
                         "प्रोग्राम के आँकड़ों से भरे रिटर्न या भुगतान से होने वाली किसी कर-कमी, ब्याज, जुर्माने "
                         "या नोटिस के लिए Tavinor उत्तरदायी नहीं है।")}},
        {QStringLiteral("डेटा भंडारण और Google Drive सिंक (Data Storage & Google Drive "
                        "Synchronization)"),
         {QStringLiteral("आपकी कंपनियाँ, वाउचर और सेटिंग्स आपके कंप्यूटर पर, सिस्टम ड्राइव के Orvanta फ़ोल्डर में "
                         "रखी जाती हैं। ये आपके कंप्यूटर से केवल वहीं बाहर जाती हैं जहाँ आप चाहते हैं:"),
          QStringLiteral("• आपके अपने Google Drive के साथ बैकअप और सिंक, जब आप किसी कंपनी से Google खाता "
                         "जोड़ते हैं; फ़ाइलें उस खाते के निजी ऐप-स्टोरेज में जाती हैं;"),
          QStringLiteral("• स्कैन के लिए चुनी गई फ़ोटो या PDF, जो उस AI प्रदाता को भेजी जाती है जिसकी कुंजी "
                         "आपने डाली है;"),
          QStringLiteral("• वे सरकारी और बैंक वेबसाइटें जिन्हें आप प्रोग्राम से खोलते हैं।"),
          QStringLiteral(
              "दिन में एक बार प्रोग्राम Tavinor के सर्वर से अपनी संदर्भ फ़ाइलों (जैसे HSN/SAC कोड "
              "और राज्य सूची) के नए संस्करण माँगता है; उस अनुरोध में आपका कोई व्यावसायिक रिकॉर्ड नहीं "
              "जाता। Tavinor आपके रिकॉर्ड की कोई केंद्रीय प्रति नहीं रखता।")}},
        {QStringLiteral("QR कोड, UPI भुगतान और बैंक खाता अस्वीकरण (QR Code, UPI Payment & Bank "
                        "Account Disclaimer)"),
         {QStringLiteral("आपके बिलों पर भुगतान QR कोड आपकी डाली गई UPI ID से बनते हैं। इन्हें स्कैन करके किया "
                         "गया भुगतान भुगतानकर्ता के UPI ऐप में, संबंधित बैंकों के बीच होता है। Tavinor कभी कोई "
                         "राशि न लेता है, न रखता है, न आगे भेजता है, और असफल, देर से हुए या गलत भुगतानों के "
                         "लिए ज़िम्मेदार नहीं है।"),
          QStringLiteral("Orvanta किसी बैंक से बैंक खातों का सत्यापन नहीं करता। आयकर रिटर्न के लिए चिह्नित "
                         "बैंक खाते का विवरण केवल ITR JSON फ़ाइल में भरा जाता है।")}},
        {QStringLiteral("उपयोगकर्ता की ज़िम्मेदारी और डेटा सुरक्षा (User Responsibility & Data "
                        "Security)"),
         {QStringLiteral("आपकी ज़िम्मेदारी है:"),
          QStringLiteral("• अपने कंप्यूटर को उसके अपने लॉगिन और अद्यतन सुरक्षा के साथ सुरक्षित "
                         "रखना;"),
          QStringLiteral("• अपने Google खाते और आयकर पोर्टल के क्रेडेंशियल की रक्षा करना;"),
          QStringLiteral("• जिस Google खाते में Drive बैकअप है, उसकी रिकवरी (फ़ोन या ई-मेल) "
                         "की पहुँच बनाए रखना;"),
          QStringLiteral("• सभी बिल, रिकॉर्ड और टैक्स आँकड़ों को उपयोग से पहले जाँचना।"),
          QStringLiteral("खराब या खोए हुए कंप्यूटर, मिटाई गई फ़ाइलों, न खुल सकने वाले Google खाते या कभी न "
                         "जोड़े गए बैकअप से हुई डेटा हानि के लिए Tavinor उत्तरदायी नहीं है।")}},
        {QStringLiteral("दायित्व की सीमा (Limitation of Liability)"),
         {QStringLiteral("Orvanta \"जैसा है\" के आधार पर, बिना किसी वारंटी के दिया जाता है। क़ानून जहाँ तक "
                         "अनुमति देता है, प्रोग्राम के उपयोग से होने वाली किसी अप्रत्यक्ष, आकस्मिक या "
                         "परिणामी हानि, जिसमें लाभ, व्यवसाय या डेटा की हानि शामिल है, के लिए Tavinor "
                         "उत्तरदायी नहीं है।")}},
        {QStringLiteral("गोपनीयता नीति (Privacy Policy)"),
         {QStringLiteral("आपका डेटा आपका है। Tavinor इसे न बेचता है, न किराए पर देता है, न इसका व्यापार "
                         "करता है और न किसी से साझा करता है, और इसका उपयोग विज्ञापन, प्रोफ़ाइलिंग, विश्लेषण "
                         "या मार्केटिंग के लिए नहीं करता।"),
          QStringLiteral("प्रोग्राम कोई विज्ञापन नहीं दिखाता और उपयोग के आँकड़े नहीं भेजता।")}},
        {QStringLiteral("लागू क़ानून और क्षेत्राधिकार (Governing Law & Jurisdiction)"),
         {QStringLiteral("ये शर्तें भारत के क़ानूनों के अधीन हैं। कोई भी विवाद Tavinor के पंजीकृत व्यावसायिक "
                         "स्थान की अदालतों के क्षेत्राधिकार में आएगा।")}},
        {QStringLiteral("शर्तों में बदलाव (Changes to Terms)"),
         {QStringLiteral("Tavinor इन शर्तों को बदल सकता है; नया संस्करण प्रोग्राम के अपडेट के साथ आता है। "
                         "बदलाव के बाद Orvanta का उपयोग जारी रखने का अर्थ है कि आप बदली हुई शर्तें स्वीकार "
                         "करते हैं।")}},
    };
    return t;
}

}  // namespace

// The text is a static inside the function, so it is made on the first call and not at program
// start; code that runs during static initialisation can call this without depending on the order
// of source files. Since C++11 the language also lets only one thread build it while others wait.
const TermsText& DesktopTermsTexts::english() {
    static const TermsText text = makeEnglish();
    // Callers share this one object by reference. It is const and lasts until the statics are
    // destroyed at exit, so a caller may keep the reference and must not try to free it.
    return text;
}

// Works as english() does, with a static of its own, so asking for one language does not build the
// other.
const TermsText& DesktopTermsTexts::hindi() {
    // makeHindi runs once however often the language changes: going from Hindi to English and back
    // finds the same object again, and only the document made from it in fillTerms is new.
    static const TermsText text = makeHindi();
    return text;
}

}  // namespace orvanta
