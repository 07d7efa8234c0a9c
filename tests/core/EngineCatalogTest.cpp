/*
 * Pins the fixed table of search engines: the name and address template that belong to each index.
 * The index is the only key, so moving an entry would give its number another engine. Unknown
 * indexes yield empty strings, not errors.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "core/EngineCatalog.h"

namespace quillet {
namespace {

struct EngineRow {
    EngineIndex index;
    const char* name;
    const char* templ;
};

// Short, stable names in test listings.
void PrintTo(const EngineRow& r, std::ostream* os) { *os << r.index; }

// Name and template are independent: 7 and 8 have a template but no name, 9 has a name but no
// template, 6 and 10 have neither. The rows at -2 and 1000 lie far outside the table.
const EngineRow Engines[] = {
    {-2, "", ""},
    {-1, "", ""},
    {0, "Google", "https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=*&btnG=Google+Search"},
    {1, "Yahoo!", "https://search.yahoo.com/search?p=*&sm=Yahoo%21+Search&fr=FP-tab-web-t&toggle=1"},
    {2, "MSN", "https://search.msn.com/results.asp?RS=CHECKED&FORM=MSNH&v=1&q=*"},
    {3, "AltaVista", "https://www.altavista.com/web/results?q=*&kgs=0&kls=1&avkw=aapt"},
    {4, "AOL",
     "https://search.aol.com/aolcom/search?invocationType=topsearchbox.%2Faolcom%2Findex.jsp&query=*&x=0&y=0"},
    {5, "Mamma", "https://www.mamma.com/Mamma?qtype=0&query=*&Submit=%A0%A0Search%A0%A0"},
    {6, "", ""},
    {7, "", "https://en.wikipedia.org/wiki/Special:Search?search=*"},
    {8, "", "https://www.dictionary.com/search?q=*"},
    {9, "Google Desktop", ""},
    {10, "", ""},
    {1000, "", ""},
};

class EngineCatalogTest : public ::testing::TestWithParam<EngineRow> {};

TEST_P(EngineCatalogTest, NameAndTemplate) {
    const EngineRow& row = GetParam();
    EXPECT_EQ(EngineName(row.index), row.name);
    EXPECT_EQ(BuiltInTemplate(row.index), row.templ);
}

INSTANTIATE_TEST_SUITE_P(AllIndexes, EngineCatalogTest, ::testing::ValuesIn(Engines),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -2 is listed as
                             // "minus2".
                             const int i = info.param.index;
                             return i < 0 ? "minus" + std::to_string(-i) : std::to_string(i);
                         });

// The typed text takes the place of the star, so a template needs exactly one. rfind with position
// 0 matches only at the start.
TEST(EngineCatalog, EveryBuiltInTemplateIsHttpsWithOnePlaceholder) {
    for (const EngineIndex i : {0, 1, 2, 3, 4, 5, 7, 8}) {
        const std::string t = BuiltInTemplate(i);
        EXPECT_EQ(t.rfind("https://", 0), 0u) << i;
        EXPECT_EQ(std::count(t.begin(), t.end(), '*'), 1) << i;
    }
}

} // namespace
} // namespace quillet
