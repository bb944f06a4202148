// The installer's setup.ini beside the executable, decoded and split as the program reads it.
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

#include "fuzz_entry.h"
#include "services/setup/installer_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Stateless treats the input as complete, so a sequence cut off at its end counts as an error
    // too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (decoder.hasError()) return 0;
    // "\r\n" stands first so that a Windows line end splits once; with "\r" first it would add an
    // empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const auto choices = orvanta::InstallerChoice::_parse(text.split(lineEnd));
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        FUZZ_REQUIRE(!it.key().isEmpty());
        // Lookups can rely on lower-case keys.
        FUZZ_REQUIRE(it.key() == it.key().toLower());
    }
    return 0;
}
