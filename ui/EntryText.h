#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// The program's integer rules (see IntegerText.h) applied to the text of a field or grid cell: the value of an
// entry, with ReadIntegerEntry's trimming and error, and decimal text for a value.
std::int32_t readEntry(QStringView text);
QString toText(std::int32_t value);
