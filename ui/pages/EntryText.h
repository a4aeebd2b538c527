#pragma once

#include "platform/IntegerText.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

// The program's integer rules (see platform/IntegerText.h) for the text of a field or grid cell, and decimal text
// for a value.
inline std::int32_t ReadIntegerEntry(QStringView text) {
    return ReadIntegerEntry(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

// Qt 6.7 made QString convert to std::u16string_view as well as to QStringView; this exact match keeps a call
// with a QString unambiguous there.
inline std::int32_t ReadIntegerEntry(const QString& text) {
    return ReadIntegerEntry(QStringView(text));
}

inline QString toText(std::int32_t value) {
    return QString::number(value);
}
