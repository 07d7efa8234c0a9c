/*
 * Replaces each occurrence of a pattern in one pass over the source, building a new string.
 * One-character patterns take a plain loop, and longer ones use a failure table.
 */
#include "core/ReplaceText.h"

#include <vector>

namespace quillet {

std::string ReplaceText(std::string_view pattern, std::string_view replacement, std::string_view source) {
    if (pattern.empty() || source.size() < pattern.size()) return std::string(source);

    std::string result;
    result.reserve(source.size());

    if (pattern.size() == 1) {
        const char c = pattern.front();
        for (const char s : source) {
            if (s == c) {
                result.append(replacement);
            } else {
                result.push_back(s);
            }
        }
        return result;
    }

    // Knuth-Morris-Pratt keeps the scan linear whatever the pattern; after a match the state
    // restarts so matches never overlap.
    const std::size_t p = pattern.size();
    // fail[i] is the length of the longest proper prefix of the pattern that also ends at i: "aab"
    // gives 0, 1, 0.
    std::vector<std::size_t> fail(p, 0);
    for (std::size_t i = 1, k = 0; i < p; ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = fail[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        fail[i] = k;
    }

    std::size_t copied = 0; // source[copied, i - matched) is still to be copied
    std::size_t matched = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        while (matched > 0 && source[i] != pattern[matched]) matched = fail[matched - 1];
        if (source[i] == pattern[matched]) ++matched;
        if (matched == p) {
            const std::size_t start = i + 1 - p;
            // Pattern "ab" in "xabab": the first match ends at i = 2, so start = 1 and "x" is
            // copied. The second has start = copied = 3 and copies nothing before its replacement.
            result.append(source.substr(copied, start - copied));
            result.append(replacement);
            copied = i + 1;
            matched = 0;
        }
    }
    result.append(source.substr(copied));
    return result;
}

} // namespace quillet
