#pragma once
// The body a Gemini-style provider answers with, its one text part holding `reply` as JSON text.
#include <QtCore/QByteArray>

#include "utils/json.h"

inline QByteArray geminiAnswerBody(const orvanta::Json& reply) {
    const orvanta::Json body = {
        {"candidates",
         orvanta::Json::array(
             {{{"content", {{"parts", orvanta::Json::array({{{"text", reply.dump()}}})}}}}})}};
    return QByteArray::fromStdString(body.dump());
}
