// Keywords in the bar: the button follows the text, Enter searches the keyword's engine once,
// Ctrl+Enter asks for a private window.
#include <gtest/gtest.h>

#include "core/EngineCatalog.h"
#include "core/ReplaceText.h"
#include "tests/forms/BarRig.h"

namespace quillet::test {
namespace {

const std::string Engines = "[SearchEngines]\nDuckDuckGo=https://duckduckgo.com/?q=*\n\n"
                            "[Keywords]\ndd=DuckDuckGo\nw=WikiPedia\n!y=yahoo\nnone=Nowhere\n";
const std::string Hint = " Search (Click or press F1 to change)";
const std::string WikiTokyo = "https://en.wikipedia.org/wiki/Special:Search?search=tokyo";

ShiftState Ctrl()
{
    ShiftState s;
    s.ctrl = true;
    return s;
}

// A bar whose welcome has ended, with the keywords above.
struct KeywordRig : BarRig {
    KeywordRig()
    {
        Write("engines.ini", Engines);
        Create();
        Timer1.enabled = false;
        edtSearch.SetText("");
    }
    void Retype(const std::string& text)
    {
        edtSearch.SetText("");
        Type(text);
    }
};

TEST(BarKeywords, TheButtonShowsTheKeywordsEngineWhileTheTextBeginsWithIt)
{
    KeywordRig rig;
    ASSERT_EQ(rig.btnEngine.image, engine::Google);

    struct Step {
        const char* text;
        int image;
        std::string hint;
    } steps[] = {
        {"w", engine::Google, "Google" + Hint},
        {" ", engine::Google, "Google" + Hint},      // "w ": no query yet
        {"t", engine::WikiPedia, Hint},              // the menu's WikiPedia item gives no name
        {"okyo", engine::WikiPedia, Hint},
    };
    rig.edtSearch.SetText("");
    for (const Step& step : steps) {
        rig.Type(step.text);
        EXPECT_EQ(rig.btnEngine.image, step.image) << rig.edtSearch.text;
        EXPECT_EQ(rig.btnEngine.hint, step.hint) << rig.edtSearch.text;
    }

    // Pasted or recalled texts as well as typed ones.
    rig.edtSearch.SetText("DD rust traits");
    EXPECT_EQ(rig.btnEngine.image, engine::Custom);
    EXPECT_EQ(rig.btnEngine.hint, "DuckDuckGo" + Hint);
    rig.edtSearch.SetText("!Y x");
    EXPECT_EQ(rig.btnEngine.image, engine::Yahoo);
    rig.edtSearch.SetText("none x"); // names no engine: no keyword
    EXPECT_EQ(rig.btnEngine.image, engine::Google);
    EXPECT_EQ(rig.btnEngine.hint, "Google" + Hint);
    EXPECT_EQ(rig.bar->engineIndex(), engine::Google);
}

TEST(BarKeywords, EnterSearchesTheKeywordsEngineOnceAndTheChosenEngineStays)
{
    KeywordRig rig;
    rig.ClickMenu("MSN1");
    rig.window.Show();
    rig.Retype("w tokyo");
    EXPECT_EQ(rig.btnEngine.image, engine::WikiPedia);
    rig.log.clear();

    rig.Enter();

    EXPECT_EQ(rig.log, EventLog{"open " + WikiTokyo});
    EXPECT_FALSE(rig.window.visible);
    EXPECT_EQ(rig.bar->settings().numSearches, 1);
    EXPECT_EQ(rig.bar->history().entries(), (HistoryList{"w tokyo"}));
    EXPECT_EQ(rig.Read("history.dat"), "w tokyo\r\n");
    EXPECT_EQ(rig.bar->engineIndex(), engine::MSN);
    EXPECT_EQ(rig.bar->engineHint(), "MSN" + Hint);

    // The next search without a keyword goes to the chosen engine, and the button shows it again.
    rig.window.Show();
    rig.Retype("cats");
    EXPECT_EQ(rig.btnEngine.image, engine::MSN);
    rig.log.clear();
    rig.Enter();
    EXPECT_EQ(rig.log, EventLog{"open " + ReplaceText("*", "cats", BuiltInTemplate(engine::MSN))});

    // The arrows bring the keyword search back, and with it the keyword's engine.
    rig.window.Show();
    rig.Key(vk::Down, 0);
    EXPECT_EQ(rig.edtSearch.text, "cats");
    EXPECT_EQ(rig.btnEngine.image, engine::MSN);
    rig.Key(vk::Down, 0);
    EXPECT_EQ(rig.edtSearch.text, "w tokyo");
    EXPECT_EQ(rig.btnEngine.image, engine::WikiPedia);

    // At exit the chosen engine is saved, not the one the keyword showed.
    rig.bar->FormDestroy();
    const std::string ini = rig.Read("settings.ini");
    EXPECT_NE(ini.find("SearchEngine=2\n"), std::string::npos) << ini;
}

TEST(BarKeywords, CtrlEnterSearchesInAPrivateWindow)
{
    KeywordRig rig;
    rig.window.Show();
    rig.Retype("w tokyo");
    rig.log.clear();

    // Ctrl+Enter types a line feed.
    rig.Key(vk::Return, 10, Ctrl());

    EXPECT_EQ(rig.log, EventLog{"open private " + WikiTokyo});
    EXPECT_EQ(rig.edtSearch.text, "w tokyo");
    EXPECT_FALSE(rig.window.visible);
    EXPECT_EQ(rig.bar->settings().numSearches, 1);

    rig.window.Show();
    rig.Retype("cats");
    rig.log.clear();
    rig.Key(vk::Return, 10, Ctrl());
    EXPECT_EQ(rig.log, EventLog{"open private " + ReplaceText("*", "cats", BuiltInTemplate(engine::Google))});
    EXPECT_EQ(rig.bar->history().entries(), (HistoryList{"cats", "w tokyo"}));
}

TEST(BarKeywords, OptionsOkReadsTheKeywordsAgain)
{
    KeywordRig rig;
    rig.Write("engines.ini", "[Keywords]\nwp=WikiPedia\n");
    rig.dialogs.optionsScripts.push_back([](FakeOptionsFace&, TfrmOptions& form) { form.btnOKClick(); });
    rig.ClickMenu("Options1");

    rig.edtSearch.SetText("w tokyo");
    EXPECT_EQ(rig.btnEngine.image, engine::Google);
    rig.edtSearch.SetText("wp tokyo");
    EXPECT_EQ(rig.btnEngine.image, engine::WikiPedia);
}

TEST(BarKeywords, NoKeywordsWithoutTheSection)
{
    BarRig rig;
    rig.Write("engines.ini", "[SearchEngines]\nw=https://w.example/?q=*\n");
    rig.Create();
    rig.window.Show();
    rig.edtSearch.SetText("w tokyo");
    rig.log.clear();
    rig.Enter();
    EXPECT_EQ(rig.log, EventLog{"open " + ReplaceText("*", "w%20tokyo", BuiltInTemplate(engine::Google))});
}

} // namespace
} // namespace quillet::test
