#include "services/ai/ai_provider.h"

namespace orvanta {

QString aiProviderValueName(AiProvider provider) {
    switch (provider) {
        case AiProvider::anthropic:
            return QStringLiteral("anthropic");
        case AiProvider::openai:
            return QStringLiteral("openai");
        case AiProvider::gemini:
            break;
    }
    return QStringLiteral("gemini");
}

QString aiProviderScreenName(AiProvider provider) {
    switch (provider) {
        case AiProvider::anthropic:
            return QStringLiteral("Claude");
        case AiProvider::openai:
            return QStringLiteral("ChatGPT");
        case AiProvider::gemini:
            break;
    }
    return QStringLiteral("Gemini");
}

AiProvider aiProviderFromScreenName(const QString& name) {
    if (name == QLatin1String("ChatGPT")) return AiProvider::openai;
    if (name == QLatin1String("Claude")) return AiProvider::anthropic;
    return AiProvider::gemini;
}

QString aiProviderFailureLabel(AiProvider provider) {
    switch (provider) {
        case AiProvider::anthropic:
            return QStringLiteral("Claude (Anthropic)");
        case AiProvider::openai:
            return QStringLiteral("ChatGPT (OpenAI)");
        case AiProvider::gemini:
            break;
    }
    return QStringLiteral("Gemini (Google)");
}

QString aiProviderRequestName(AiProvider provider) {
    switch (provider) {
        case AiProvider::anthropic:
            return QStringLiteral("Claude");
        case AiProvider::openai:
            return QStringLiteral("OpenAI");
        case AiProvider::gemini:
            break;
    }
    return QStringLiteral("Gemini");
}

}  // namespace orvanta
