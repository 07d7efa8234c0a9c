// From a query to the address handed to the browser: the placeholder replace, the percent
// encoding and the engine rules, on any text, template and registry value.
//
// ReplaceText is compared with a literal transcription of the classic position-walking
// algorithm; the encoding must be reversible and use only the kept bytes and %XX.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/AppError.h"
#include "core/EngineCatalog.h"
#include "core/QueryDispatch.h"
#include "core/RegistryReader.h"
#include "core/ReplaceText.h"
#include "core/UrlEncoding.h"
#include "tests/fuzz/InputSplitter.h"
#include "tests/fuzz/ScratchFolder.h"

namespace {

using namespace quillet;

// For each position of the source as it was at the start: a match appends the replacement and
// deletes the rest of the match from the (shrinking) source; otherwise the one character is copied.
std::string ReferenceReplace(std::string_view pattern, std::string_view replacement, std::string_view original) {
    if (pattern.empty()) return std::string(original);
    std::string source(original);
    std::string result;
    const std::size_t n = source.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= source.size()) continue;
        if (source.compare(i, pattern.size(), pattern) == 0 && source.size() - i >= pattern.size()) {
            result.append(replacement);
            source.erase(i + 1, pattern.size() - 1);
        } else {
            result.push_back(source[i]);
        }
    }
    return result;
}

bool Kept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~/:@!$'()*,;").find(static_cast<char>(c)) != std::string_view::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower-case hex is not what the encoder writes
}

void CheckEncoding(std::string_view text, const std::string& encoded) {
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '%') {
            QUILLET_FUZZ_CHECK(Kept(static_cast<unsigned char>(c)));
            decoded.push_back(c);
            continue;
        }
        QUILLET_FUZZ_CHECK(i + 2 < encoded.size());
        const int hi = HexValue(encoded[i + 1]);
        const int lo = HexValue(encoded[i + 2]);
        QUILLET_FUZZ_CHECK(hi >= 0 && lo >= 0);
        const auto byte = static_cast<unsigned char>(hi * 16 + lo);
        QUILLET_FUZZ_CHECK(!Kept(byte)); // nothing is encoded that could stay as it is
        decoded.push_back(static_cast<char>(byte));
        i += 2;
    }
    QUILLET_FUZZ_CHECK(decoded == text);
}

class OneValueRegistry final : public RegistryReader {
public:
    bool keyPresent = false;
    std::optional<RegValue> value;
    bool KeyExists(const std::string&) const override { return keyPresent; }
    std::optional<RegValue> ReadValue(const std::string&, const std::string&) const override {
        return keyPresent ? value : std::nullopt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputSplitter in(data, size);

    // The replace on its own, with any pattern.
    const std::string pattern = in.TakeString(8);
    const std::string replacement = in.TakeString(64);
    const std::string source = in.TakeString(512);
    QUILLET_FUZZ_CHECK(ReplaceText(pattern, replacement, source) == ReferenceReplace(pattern, replacement, source));

    // A whole query.
    QueryInput query;
    query.engine = static_cast<int>(in.TakeInRange(-3, 12));
    query.shiftHeld = in.TakeBool();
    query.customTemplate = in.TakeString(256);
    OneValueRegistry registry;
    registry.keyPresent = in.TakeBool();
    const int kind = static_cast<int>(in.TakeInRange(0, 4));
    if (kind < 4) {
        RegValue v;
        v.type = static_cast<RegValueType>(kind);
        v.text = in.TakeString(128);
        v.number = static_cast<std::uint32_t>(in.TakeInRange(0, UINT32_MAX));
        registry.value = v;
    }
    query.text = in.TakeRest();

    const std::string encoded = PercentEncodeQuery(query.text);
    CheckEncoding(query.text, encoded);

    std::optional<QueryTarget> target;
    bool refused = false;
    try {
        target = BuildQueryTarget(query, registry);
    } catch (const AppError&) {
        refused = true;
    }

    if (query.shiftHeld) {
        // A typed address is taken as typed, never encoded.
        QUILLET_FUZZ_CHECK(!refused);
        const bool asIs = query.text.find("www") != std::string::npos || query.text.find("http://") != std::string::npos;
        QUILLET_FUZZ_CHECK(*target == (asIs ? query.text : "http://" + query.text));
        return 0;
    }
    const bool wrongType = registry.value && registry.value->type != RegValueType::String &&
                           registry.value->type != RegValueType::ExpandString;
    if (query.engine == engine::DesktopSearch) {
        QUILLET_FUZZ_CHECK(refused == (registry.keyPresent && wrongType));
        if (!refused) {
            const std::string prefix = registry.keyPresent && registry.value ? registry.value->text : std::string();
            QUILLET_FUZZ_CHECK(*target == prefix + encoded);
        }
        return 0;
    }
    QUILLET_FUZZ_CHECK(!refused);
    const std::string templ = query.engine == engine::Custom ? query.customTemplate : BuiltInTemplate(query.engine);
    if (templ.empty()) {
        QUILLET_FUZZ_CHECK(target->empty());
        return 0;
    }
    QUILLET_FUZZ_CHECK(*target == ReferenceReplace("*", encoded, templ));
    return 0;
}
