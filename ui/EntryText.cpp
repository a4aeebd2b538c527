#include "ui/EntryText.h"

#include "platform/IntegerText.h"

#include <string>

std::int32_t readEntry(QStringView text) {
    // Cells are read by the million in a big battle, and nearly all of them hold a few plain digits. Up to nine
    // of them always make a valid value below 2^31, so the general rules would give just this number.
    if (text.size() > 0 && text.size() <= 9) {
        std::int32_t value = 0;
        bool digits = true;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            digits = digits && u >= u'0' && u <= u'9';
            value = value * 10 + (u - u'0');
        }
        if (digits) {
            return value;
        }
    }
    // Other short plain-ASCII texts are converted on the stack instead of through a heap-allocated UTF-8 copy.
    // Both give the same bytes.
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
