/*
 * Implements the code page interface for UTF-8 as plain byte copies, unvalidated, through one
 * shared instance created on first use.
 */
#include "settings/CodePage.h"

namespace quillet {
namespace {

class Utf8 final : public CodePage {
public:
    std::string ToUtf8(std::string_view text) const override { return std::string(text); }
    std::string FromUtf8(std::string_view utf8) const override { return std::string(utf8); }
};

} // namespace

const CodePage& Utf8CodePage() {
    static const Utf8 page;
    return page;
}

} // namespace quillet
