#pragma once
// The one place that talks to the AI providers: sends one photo or PDF with two instructions to
// the user's providers, one after the other, and returns the JSON object the first one that
// succeeds answers. What the object means is the caller's affair.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/ai/ai_provider.h"
#include "utils/data_error.h"
#include "utils/json.h"

namespace orvanta {

// A failed extraction; message() is what callers show inside their own failure notice. It never
// holds an API key.
class AiExtractionException : public DataError {
  public:
    using DataError::DataError;
};

class AiProviderManager {
  public:
    static constexpr std::chrono::milliseconds kImageTimeout{45000};
    static constexpr std::chrono::milliseconds kPdfTimeout{120000};

    // The object of the first provider in `providers` (callers pass
    // AiProviderSettings::getOcrProviderOrder()) that answers one. A provider without a key is
    // passed over. RAISES AiExtractionException: with no provider that has a key, the fixed
    // no-provider message, before any request; when all fail, the fixed header line and one line
    // "<label>: <failure>" per provider in the order tried.
    static QCoro::Task<Json> extractJsonFromImage(QByteArray bytes, QString mediaType,
                                                  std::vector<AiProvider> providers,
                                                  QString systemInstruction,
                                                  QString userInstruction);

    // The fixed Hindi message when no provider has a key.
    static QString noProviderMessage();
    // The fixed Hindi header line of the all-failed message (ends with a colon).
    static QString allFailedHeader();

    // The object an answer text holds: every "```json" and then every "```" removed, blanks
    // trimmed, the rest one JSON object. RAISES DataError otherwise (also for words around it).
    static Json _parseAnswerText(const QString& text);
    // The error message of a status other than 200 (`name` "Claude", "OpenAI" or "Gemini").
    static QString _statusMessage(const QString& name, int status, const QByteArray& body);

    // Shortens the two time-outs (tests); resetForTests restores them and drops the connection
    // manager.
    static void setTimeoutsForTests(std::chrono::milliseconds image, std::chrono::milliseconds pdf);
    static void resetForTests();
};

}  // namespace orvanta
