#include "services/ai/single_entity_ai_scanner.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include "platform/message_channel.h"
#include "utils/data_error.h"
#include "services/ai/ai_provider_manager.h"
#include "services/ai/ai_provider_settings.h"

namespace orvanta {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The fixed frame of every system instruction around its JSON template; ends with a line feed.
QString instruction(const char* firstLine, const QStringList& templateLines,
                    const QStringList& closing) {
    QStringList lines{s(firstLine), s("सिर्फ नीचे दिए गए JSON फॉर्मेट में जवाब दें, कोई extra text नहीं:"),
                      QString()};
    lines << templateLines << QString() << closing;
    return lines.join(u'\n') + u'\n';
}

const char* kNotClear = "जो फील्ड साफ नहीं दिख रही उसे null रखें, अंदाज़ा मत लगाएं।";

template <typename Result>
QCoro::Task<Result> extract(QByteArray bytes, QString mediaType, QString system, QString user) {
    const auto order = co_await AiProviderSettings::getOcrProviderOrder();
    const Json answer = co_await AiProviderManager::extractJsonFromImage(
        std::move(bytes), std::move(mediaType), order, std::move(system), std::move(user));
    co_return Result::fromJson(answer);
}

bool startsWith(const QByteArray& bytes, qsizetype offset, const char* signature) {
    const qsizetype length = qsizetype(qstrlen(signature));
    return bytes.size() >= offset + length && bytes.mid(offset, length) == signature;
}

}  // namespace

QString SingleEntityAiScanner::partySystemInstruction() {
    return instruction(
        "आपको एक बिज़नेस कार्ड, GST सर्टिफिकेट, या विज़िटिंग कार्ड की फोटो दी जाएगी।",
        {s("{"), s("  \"name\": \"string या null\","), s("  \"gstin\": \"string या null\","),
         s("  \"address\": \"string या null\","), s("  \"city\": \"string या null\","),
         s("  \"state\": \"string या null\","), s("  \"pincode\": \"string या null\","),
         s("  \"phone\": \"string या null\""), s("}")},
        {s(kNotClear)});
}

QString SingleEntityAiScanner::itemSystemInstruction() {
    // The rates are the GST rates in force (since 22 September 2025).
    return instruction(
        "आपको किसी प्रोडक्ट की पैकेजिंग, लेबल, या price-tag की फोटो दी जाएगी।",
        {s("{"), s("  \"name\": \"string या null\","),
         s("  \"hsn_code\": \"string या null (4/6/8 अंकों का भारतीय HSN/SAC कोड, अगर दिख रहा हो)\","),
         s("  \"unit\": \"string या null (जैसे PCS, KG, LTR, BOX)\","),
         s("  \"gst_rate\": number या null (सिर्फ 0, 0.25, 3, 5, 12, 18, 28, 40 में से एक),"),
         s("  \"purchase_price\": number या null,"),
         s("  \"selling_price\": number या null (MRP दिख रही हो तो वही इस्तेमाल करें)"), s("}")},
        {s(kNotClear)});
}

QString SingleEntityAiScanner::challanSystemInstruction() {
    return instruction(
        "आपको एक डिलीवरी चालान (Delivery Challan) या जॉब वर्क चालान की फोटो दी जाएगी।",
        {s("{"), s("  \"challan_no\": \"string या null\","),
         s("  \"challan_date\": \"string या null (DD/MM/YYYY फॉर्मेट में अगर मिल सके)\","),
         s("  \"items\": ["), s("    {"), s("      \"description\": \"string या null\","),
         s("      \"quantity\": number या null,"),
         s("      \"unit\": \"string या null (जैसे PCS, KG, MTR, SET)\","),
         s("      \"rate\": number या null"), s("    }"), s("  ]"), s("}")},
        {s("अगर चालान में एक से ज़्यादा items/rows हैं तो सबको items लिस्ट में अलग-अलग"),
         s("शामिल करें। जो फील्ड साफ नहीं दिख रही उसे null रखें, अंदाज़ा मत लगाएं।")});
}

QString SingleEntityAiScanner::partyUserInstruction() {
    return s("इस फोटो से पार्टी की जानकारी निकालें।");
}
QString SingleEntityAiScanner::itemUserInstruction() {
    return s("इस फोटो से आइटम की जानकारी निकालें।");
}
QString SingleEntityAiScanner::challanUserInstruction() {
    return s("इस फोटो से चालान की जानकारी निकालें।");
}

QCoro::Task<ScannedPartyResult> SingleEntityAiScanner::extractParty(QByteArray bytes,
                                                                    QString mediaType) {
    co_return co_await extract<ScannedPartyResult>(
        std::move(bytes), std::move(mediaType), partySystemInstruction(), partyUserInstruction());
}

QCoro::Task<ScannedItemResult> SingleEntityAiScanner::extractItem(QByteArray bytes,
                                                                  QString mediaType) {
    co_return co_await extract<ScannedItemResult>(std::move(bytes), std::move(mediaType),
                                                  itemSystemInstruction(), itemUserInstruction());
}

QCoro::Task<ScannedChallanResult> SingleEntityAiScanner::extractChallan(QByteArray bytes,
                                                                        QString mediaType) {
    co_return co_await extract<ScannedChallanResult>(std::move(bytes), std::move(mediaType),
                                                     challanSystemInstruction(),
                                                     challanUserInstruction());
}

QCoro::Task<std::optional<QString>> AiScanFile::pick() {
    Json filter = Json::object();
    filter["name"] = "Image / PDF";
    filter["extensions"] = Json::array({"jpg", "jpeg", "png", "webp", "pdf"});
    Json args = Json::object();
    args["filters"] = Json::array({filter});
    const ChannelResult r = co_await MessageChannel(QStringLiteral("file_dialog"))
                                .call(QStringLiteral("chooseFileToOpen"), args);
    if (!r.ok) {
        qDebug().noquote() << QStringLiteral("AiScanFile.pick error: ") + r.errorCode +
                                  QStringLiteral(" ") + r.errorMessage;
        co_return std::nullopt;
    }
    if (!r.value.is_string() || r.value.get<std::string>().empty()) co_return std::nullopt;
    co_return QString::fromStdString(r.value.get<std::string>());
}

QCoro::Task<ScannedChallanResult> AiScanFile::readChallan(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("The file could not be read: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    co_return co_await SingleEntityAiScanner::extractChallan(bytes, mediaTypeOf(bytes));
}

QString AiScanFile::mediaTypeOf(const QByteArray& bytes) {
    if (startsWith(bytes, 0, "%PDF")) return QStringLiteral("application/pdf");
    if (startsWith(bytes, 0, "\x89PNG")) return QStringLiteral("image/png");
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

bool AiScanFile::isImageOrPdf(const QByteArray& bytes) {
    return startsWith(bytes, 0, "%PDF") || startsWith(bytes, 0, "\x89PNG") ||
           (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP")) ||
           startsWith(bytes, 0, "\xFF\xD8\xFF");
}

}  // namespace orvanta
