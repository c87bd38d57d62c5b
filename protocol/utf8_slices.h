// ICU takes text lengths as 32-bit numbers; longer UTF-8 text is handed to it a slice at a time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Consecutive slices of `text`, each at most `most` bytes and each cut before a byte that starts
// a character, so that no slice splits one. Nothing for the empty text.
inline std::vector<std::string_view> utf8Slices(std::string_view text,
                                                std::size_t most = std::size_t{1} << 30) {
    std::vector<std::string_view> slices;
    while (!text.empty()) {
        std::size_t n = text.size() <= most ? text.size() : most;
        // Back up over at most three continuation bytes; more than that is not UTF-8 anyway.
        for (int i = 0; i < 3 && n < text.size() && n > 1 &&
                        (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
             ++i) {
            --n;
        }
        slices.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return slices;
}
