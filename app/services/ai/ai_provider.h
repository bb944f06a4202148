#pragma once
// The outside AI services a user can bring a key for, in the fixed order every extraction tries
// them.
#include <QtCore/QString>

#include <array>

namespace orvanta {

enum class AiProvider { anthropic, openai, gemini };

inline constexpr std::array<AiProvider, 3> kAllAiProviders = {
    AiProvider::anthropic, AiProvider::openai, AiProvider::gemini};

// "anthropic", "openai", "gemini": the part of the key's name in the secure store.
QString aiProviderValueName(AiProvider provider);
// "Claude", "ChatGPT", "Gemini": the key screen's names.
QString aiProviderScreenName(AiProvider provider);
// "ChatGPT" is openai, "Claude" anthropic, anything else gemini.
AiProvider aiProviderFromScreenName(const QString& name);
// "Claude (Anthropic)", "ChatGPT (OpenAI)", "Gemini (Google)": the labels of failure lines.
QString aiProviderFailureLabel(AiProvider provider);
// "Claude", "OpenAI", "Gemini": the names in request errors.
QString aiProviderRequestName(AiProvider provider);

}  // namespace orvanta
