// What may reach the desktop's opener, and in what form.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/OpenRule.h"

namespace quillet {
namespace {

// One text as typed and the form the opener must get; the label serves failure output and is not
// checked.
struct OpenRow {
    const char* label;
    std::string typed;
    // No value means the text is refused. That differs from an empty string, so returning an empty
    // address does not pass a refused row.
    std::optional<std::string> opened;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of OpenRow;
// without it a failure would show the struct as raw bytes.
void PrintTo(const OpenRow& r, std::ostream* os) { *os << r.label; }

class AddressToOpenTable : public ::testing::TestWithParam<OpenRow> {};

// Two empty optionals are equal and an empty one never equals a filled one, so one body serves
// accepted and refused rows.
TEST_P(AddressToOpenTable, IsWhatTheOpenerGets) { EXPECT_EQ(AddressToOpen(GetParam().typed), GetParam().opened); }

const OpenRow WebRows[] = {
    {"Https", "https://www.example.com/search?q=C%23%20x", "https://www.example.com/search?q=C%23%20x"},
    {"Http", "http://abc", "http://abc"},
    {"HttpPrefixedTwice", "http://HTTP://ABC", "http://HTTP://ABC"},
    {"UpperScheme", "HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
    {"NoScheme", "www.example.com", "http://www.example.com"},
    {"SurroundingBlanks", "  www.example.com\n", "http://www.example.com"},
    {"SurroundingControls", "\t\x1B www.example.com\r\n\x7F", "http://www.example.com"},
    {"PathNoScheme", "example.com/page", "http://example.com/page"},
    {"HostAndPort", "localhost:8080/x", "http://localhost:8080/x"},
    // A bare word or an option-like text goes to the web, never to a program.
    {"BareWord", "xterm", "http://xterm"},
    {"OptionLike", "-h", "http://-h"},
    {"InnerSpaces", "search www things", "http://search www things"},
    {"HighBytesKept", "www.example.com/caf\xC3\xA9", "http://www.example.com/caf\xC3\xA9"},
};
INSTANTIATE_TEST_SUITE_P(Web, AddressToOpenTable, ::testing::ValuesIn(WebRows));

// A control character inside never leaves the address: the opener sees one http address.
const OpenRow ControlRows[] = {
    {"LineFeedThenFile", "www.example.com\nfile:///etc/passwd", "http://www.example.com%0Afile:///etc/passwd"},
    {"CrLf", "http://a\r\nb", "http://a%0D%0Ab"},
    {"Tab", "www.a.com\tb", "http://www.a.com%09b"},
    {"VerticalTab", "www.a.com\vb", "http://www.a.com%0Bb"},
    {"Escape", "www.a.com\x1B[2Jb", "http://www.a.com%1B[2Jb"},
    {"Delete", "www.a.com\x7F" "b", "http://www.a.com%7Fb"},
    {"Nul", std::string("www.a.com\0b", 11), "http://www.a.com%00b"},
    {"ControlBeforeColon", "javascript\n:alert(1)", "http://javascript%0A:alert(1)"},
};
// Inner control bytes become a percent sign and two upper-case hex digits, so CR LF gives %0D%0A.
// The Nul row passes its length, 9 + 1 + 1 = 11, because a plain literal would end at the zero
// byte.
INSTANTIATE_TEST_SUITE_P(Controls, AddressToOpenTable, ::testing::ValuesIn(ControlRows));

// Trimming has to come before the path and scheme checks: "\n/usr/bin/xterm" would otherwise begin
// with a line feed and not be seen as a path.
const OpenRow RefusedRows[] = {
    {"Empty", "", std::nullopt},
    {"Blanks", "   ", std::nullopt},
    {"OnlyControls", "\r\n\t\x1B", std::nullopt},
    {"AbsolutePath", "/usr/bin/xterm", std::nullopt},
    {"PathAfterLineBreak", "\n/usr/bin/xterm", std::nullopt},
    {"HomePath", "~/bin/run", std::nullopt},
    {"DotPath", "./run.sh", std::nullopt},
    {"DotDotPath", "../run.sh", std::nullopt},
    {"UncBackslashes", "\\\\server\\share\\run.exe", std::nullopt},
    {"UncSlashes", "//server/share/run.exe", std::nullopt},
    {"FileScheme", "file:///usr/bin/xterm", std::nullopt},
    {"FileUpper", "FILE:/bin/sh", std::nullopt},
    {"FileAfterLineBreak", "\r\nfile:///etc/passwd", std::nullopt},
    {"Javascript", "javascript:alert(1)", std::nullopt},
    {"Data", "data:text/html,<b>x</b>", std::nullopt},
    {"Smb", "smb://server/share", std::nullopt},
    {"Ftp", "ftp://files.example.com/", std::nullopt},
    {"Mailto", "mailto:someone@example.com?attach=/etc/passwd", std::nullopt},
    {"DriveLetter", "C:\\Windows\\notepad.exe", std::nullopt},
    {"HandlerScheme", "x-scheme-handler:run", std::nullopt},
    {"EmptyAfterScheme", "calculator:", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Refused, AddressToOpenTable, ::testing::ValuesIn(RefusedRows));

} // namespace
} // namespace quillet
