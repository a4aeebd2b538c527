#pragma once

#include <string_view>

// text without the characters at either end for which isBlank holds. Each caller has its own idea of a blank
// (entry fields: codes 0 to 32; profile files: what Windows' profile calls skip), but trims by this one rule.
template <typename IsBlank> std::string_view trimmedBy(std::string_view text, IsBlank isBlank) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}
