#include "EntryText.h"

#include "IntegerText.h"

#include <string>

std::int32_t readEntry(QStringView text) {
    // Cells are read by the million in a big battle: short plain-ASCII texts, the usual case, are converted on
    // the stack instead of through a heap-allocated UTF-8 copy. Both give the same bytes.
    constexpr qsizetype kShort = 64;
    if (text.size() <= kShort) {
        char bytes[kShort];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            const char16_t c = text[i].unicode();
            ascii = c < 0x80;
            bytes[i] = static_cast<char>(c);
        }
        if (ascii) {
            return ReadIntegerEntry(std::string_view(bytes, static_cast<std::size_t>(text.size())));
        }
    }
    return ReadIntegerEntry(text.toString().toStdString());
}

QString toText(std::int32_t value) {
    const std::string digits = IntToStr(value);
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}
