/*
 * Converts cheque layouts to and from JSON and holds the built-in placements per bank name.
 * Reading is lenient: members go through take, which hands back a fallback where a stored value
 * can't be used. ChequeFormat::fromJson reads the bank name first, because that name picks the
 * preset whose items fill the gaps in the stored ones. Preset rows are matched to items by
 * position, so their order is tied to ChequeFieldIds::all. No state is kept between calls.
 */
#include "services/cheques/cheque_format.h"

#include <QtCore/QDebug>

#include <cmath>
#include <type_traits>

namespace orvanta {
namespace {

void wrongType(const char* member, const Json& value) {
    qDebug().noquote() << QStringLiteral("Cheque format: \"") + QString::fromLatin1(member) +
                              QStringLiteral("\" is not of its type, read as unset: ") +
                              QString::fromStdString(value.dump());
}

// The member when present and not null; nothing (with a debug line) when of another type.
template <typename T>
T take(const Json& object, const char* member, T fallback) {
    const auto it = object.find(member);
    // Null counts as absent and gives the fallback silently; only a value of another type reaches
    // the debug line below.
    if (it == object.end() || it->is_null()) return fallback;
    // The type of `fallback` selects the branch at compile time, and whatever is neither bool nor
    // double lands in the string branch. Numeric callers therefore pass 0.0 and not 0: an int
    // would pick the string branch and fail to compile.
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return it->template get<bool>();
    } else if constexpr (std::is_same_v<T, double>) {
        // Whole numbers pass too, so a stored 204 reads as 204.0. An infinity or NaN is not
        // returned but drops through to wrongType.
        if (it->is_number()) {
            const double v = it->template get<double>();
            if (std::isfinite(v)) return v;
        }
    } else {
        if (it->is_string()) return QString::fromStdString(it->template get<std::string>());
    }
    wrongType(member, *it);
    return fallback;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// One line of a preset table. Bold has no column because fromRows sets it for every item.
struct Row {
    double left, top, width, height, font;
    const char* align;
    bool visible;
};

ChequeFields fromRows(const std::array<Row, 7>& rows) {
    ChequeFields fields;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Position decides the item: row 0 is the date, row 5 acPayee, row 6 forFirm. The columns
        // are reordered here, as a row ends with `visible` while ChequeField starts with it.
        fields[ChequeFieldIds::all[i]] =
            ChequeField{r.visible, r.left, r.top, r.width,
                        r.height,  r.font, true,  QString::fromLatin1(r.align)};
    }
    return fields;
}

}  // namespace

QString ChequeFieldIds::storageKey(ChequeFieldId id) {
    // These strings are the member names in saved formats. Renaming one would make the placements
    // already stored under it fall back to the preset.
    switch (id) {
        case ChequeFieldId::date:
            return QStringLiteral("date");
        case ChequeFieldId::payee:
            return QStringLiteral("payee");
        case ChequeFieldId::words1:
            return QStringLiteral("words1");
        case ChequeFieldId::words2:
            return QStringLiteral("words2");
        case ChequeFieldId::amount:
            return QStringLiteral("amount");
        case ChequeFieldId::acPayee:
            return QStringLiteral("ac_payee");
        case ChequeFieldId::forFirm:
            return QStringLiteral("for_firm");
    }
    return {};
}

QString ChequeFieldIds::labelKey(ChequeFieldId id) {
    return QStringLiteral("chq_field_") + storageKey(id);
}

QString ChequeFieldIds::text(ChequeFieldId id) {
    static const char* const names[] = {"date",   "payee",   "words1", "words2",
                                        "amount", "acPayee", "forFirm"};
    // The enumerator's number is the index, so the table must follow the enum's order: acPayee is
    // 5 and picks the sixth name. The id has to be one of the seven.
    return QStringLiteral("ChequeFieldId.") + QString::fromLatin1(names[int(id)]);
}

Json ChequeField::toJson() const {
    return Json{
        {"visible", visible},     {"left", double(left)},     {"top", double(top)},
        {"width", double(width)}, {"height", double(height)}, {"fontSize", double(fontSize)},
        {"bold", bold},           {"align", utf8(align)}};
}

ChequeField ChequeField::fromJson(const Json& o, const ChequeField& fallback) {
    // The fallback works member by member. An HDFC payee stored as {"left": 25} comes back with
    // left 25 and keeps the preset's top 20.5, width 155 and height 6.
    ChequeField f;
    f.visible = take(o, "visible", fallback.visible);
    f.left = take(o, "left", fallback.left);
    f.top = take(o, "top", fallback.top);
    f.width = take(o, "width", fallback.width);
    f.height = take(o, "height", fallback.height);
    f.fontSize = take(o, "fontSize", fallback.fontSize);
    f.bold = take(o, "bold", fallback.bold);
    f.align = take(o, "align", fallback.align);
    return f;
}

Json ChequeFormat::toJson() const {
    Json items = Json::object();
    for (ChequeFieldId id : ChequeFieldIds::all) {
        const auto it = fields.find(id);
        // An item absent from the map is written with ChequeField's defaults, at 0/0 with no size.
        // Once stored it counts as present, so reading it back gives those zeros and not the
        // preset.
        const ChequeField f = it != fields.end() ? it->second : ChequeField{};
        items[utf8(ChequeFieldIds::storageKey(id))] = f.toJson();
    }
    return Json{{"bankName", utf8(bankName)},
                {"printer", utf8(printer)},
                {"landscape", landscape},
                {"topMargin", double(topMargin)},
                {"leftMargin", double(leftMargin)},
                {"chequeWidth", double(chequeWidth)},
                {"chequeHeight", double(chequeHeight)},
                {"imagePath", utf8(imagePath)},
                {"fields", std::move(items)}};
}

ChequeFormat ChequeFormat::fromJson(const Json& o) {
    ChequeFormat f;
    f.bankName = take(o, "bankName", QString());
    const ChequeFields preset = ChequePresets::fieldsFor(f.bankName);
    f.printer = take(o, "printer", QString());
    f.landscape = take(o, "landscape", false);
    f.topMargin = take(o, "topMargin", 0.0);
    f.leftMargin = take(o, "leftMargin", 0.0);
    // 204 and 93 repeat the member initialisers in the header. Change both together, or a new
    // format and a stored one without these members would differ in size.
    f.chequeWidth = take(o, "chequeWidth", 204.0);
    f.chequeHeight = take(o, "chequeHeight", 93.0);
    f.imagePath = take(o, "imagePath", QString());
    const auto items = o.find("fields");
    const bool haveItems = items != o.end() && items->is_object();
    // A null "fields" passes as absent without a debug line; a list or a string is logged. Either
    // way the seven items come from the preset.
    if (items != o.end() && !items->is_null() && !haveItems) wrongType("fields", *items);
    for (ChequeFieldId id : ChequeFieldIds::all) {
        const ChequeField& fallback = preset.at(id);
        const std::string key = utf8(ChequeFieldIds::storageKey(id));
        if (haveItems && items->contains(key) && (*items)[key].is_object())
            f.fields[id] = ChequeField::fromJson((*items)[key], fallback);
        else
            f.fields[id] = fallback;
    }
    return f;
}

ChequeFields ChequePresets::fieldsFor(const QString& bankName) {
    // The columns are left, top, width, height, font size, alignment, visible. The date row starts
    // at 146.1 and is 50.9 wide, so it ends at 197.0 mm, inside the default 204 mm leaf.
    if (bankName == QLatin1String("Kotak Mahindra Bank"))
        return fromRows({{{146.1, 3.8, 50.9, 6.1, 11, "C", true},
                          {23, 16.5, 138, 6, 11, "L", true},
                          {31, 25, 118, 6, 11, "L", true},
                          {8, 33.5, 122, 6, 11, "L", true},
                          {159, 33, 36, 6, 11, "L", true},
                          {111, 48, 35, 6, 11, "C", true},
                          {152, 45, 48, 5, 9, "C", true}}});
    // forFirm is hidden here and in the default layout, yet keeps a place and size, so switching
    // it on needs no new measurements.
    if (bankName == QLatin1String("HDFC Bank"))
        return fromRows({{{158.5, 12.4, 40, 5.9, 11, "C", true},
                          {20, 20.5, 155, 6, 11, "L", true},
                          {33, 29, 145, 6, 11, "L", true},
                          {11.5, 38, 122, 6, 11, "L", true},
                          {160, 41.5, 37, 6, 11, "L", true},
                          {100, 62, 35, 6, 11, "C", true},
                          {150, 55, 50, 5, 9, "C", false}}});
    return fromRows({{{142.5, 3.5, 52.2, 5.9, 11, "C", true},
                      {15, 16, 150, 6, 11, "L", true},
                      {26, 25, 120, 6, 11, "L", true},
                      {8, 34, 125, 6, 11, "L", true},
                      {159, 33.5, 38, 6, 11, "L", true},
                      {117, 47, 35, 6, 11, "C", true},
                      {150, 49, 50, 5, 9, "C", false}}});
}

ChequeFormat ChequePresets::formatFor(const QString& bankName) {
    ChequeFormat f;
    f.bankName = bankName;
    f.fields = fieldsFor(bankName);
    return f;
}

}  // namespace orvanta
