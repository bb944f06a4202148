/*
 * Turns a JSON value into one fixed text and hashes it, so that two values can be compared by a
 * short hex string. The chain runs in of(): write() recurses through the value, canonicalJson()
 * takes the bytes, fnv1a() hashes them and hex() prints the number.
 */
#include "fy_fingerprint.h"

#include <string>

#include "utils/money.h"

namespace orvanta {

namespace {

void write(const Json& v, std::string& out) {
    switch (v.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : v.items()) {
                // The comma goes before every member but the first, so an empty object is written
                // as {} and nothing trails the last member.
                if (!first) out += ',';
                first = false;
                out += Json(key).dump();
                out += ':';
                write(member, out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : v) {
                if (!first) out += ',';
                first = false;
                write(item, out);
            }
            out += ']';
            break;
        }
        case Json::value_t::number_float:
            out += money::shortestText(v.get<double>()).toStdString();
            break;
        default:
            // Strings (escaped, UTF-8 kept), integers, booleans and null as the library writes
            // them; none of these has more than one form.
            out += v.dump();
            break;
    }
}

}  // namespace

quint32 FyFingerprint::fnv1a(const QByteArray& bytes) {
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        // The cast keeps a byte such as 0xC3 from being sign-extended where char is signed, which
        // would flip the upper bits of the hash.
        hash ^= static_cast<quint8>(c);
        hash *= 16777619u;
    }
    return hash;
}

QByteArray FyFingerprint::canonicalJson(const Json& value) {
    std::string out;
    write(value, out);
    return QByteArray::fromStdString(out);
}

QString FyFingerprint::of(const Json& value) { return hex(fnv1a(canonicalJson(value))); }

}  // namespace orvanta
