#pragma once
// The bar's form over the Qt face, with fakes for the outside world, in a temporary folder.
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/unMain.h"
#include "platform/ClipboardReader.h"
#include "tests/forms/FakeServices.h"
#include "ui/qt/QtBarWindow.h"

namespace quillet::test {

// Another program's clipboard: its text, given at once or (silent) never; nullopt when there is no
// X display to ask. What each summon asked for is kept.
class FakeClipboardReader final : public ClipboardReader {
public:
    std::optional<std::string> text = std::string();
    bool silent = false;
    int asked = 0;
    std::vector<std::size_t> maxBytes;
    std::vector<std::chrono::milliseconds> budgets;

    void Ask(std::size_t most) override
    {
        ++asked;
        maxBytes.push_back(most);
    }
    std::optional<std::string> Text(std::chrono::milliseconds budget) override
    {
        budgets.push_back(budget);
        if (!text)
            return std::nullopt;
        return silent ? std::string() : text->substr(0, maxBytes.empty() ? 0 : maxBytes.back());
    }
};

// Records every box and answers from a queue (OK when empty), instead of a modal box.
class RecordingBoxes final : public MessageBoxes {
public:
    struct Call {
        std::string text, caption;
        BoxIcon icon;
        BoxButtons buttons;
    };
    std::vector<Call> calls;
    std::deque<BoxResult> answers;
    BoxResult Show(const std::string& text, const std::string& caption, BoxIcon icon, BoxButtons buttons) override
    {
        calls.push_back({text, caption, icon, buttons});
        if (answers.empty())
            return BoxResult::Ok;
        const BoxResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct QtBarRig {
    QTemporaryDir dir;
    EventLog log;
    RecordingLauncher launcher{log};
    FakeRegistry registry;
    FakeFileProbe files;
    FakeHotKeyBackend* backend = nullptr;
    std::unique_ptr<SysHotKey> hotkey;
    FakeClipboardReader reader;
    RecordingBoxes boxes;
    QtBarWindow window{reader};
    QtClipboardSource clipboard{reader};
    QtDialogFaces dialogs{&window};
    std::string appDir = dir.path().toStdString() + "/";
    std::unique_ptr<TfrmMain> bar;

    QtBarRig()
    {
        auto fake = std::make_unique<FakeHotKeyBackend>(log);
        backend = fake.get();
        hotkey = std::make_unique<SysHotKey>(std::move(fake));
    }
    ~QtBarRig()
    {
        window.Detach();
        bar.reset();
    }

    TfrmMain& Create()
    {
        BarServices services{launcher, registry, files, *hotkey, ShortDateFormat{}, UserFiles::In(appDir), "/opt/quillet/quillet",
                             {}};
        bar = std::make_unique<TfrmMain>(BarControls{window, *window.edtSearch, *window.btnEngine, *window.popMenu,
                                                     *window.Timer1, boxes, clipboard, dialogs},
                                         std::move(services));
        window.Attach(*bar);
        return *bar;
    }
};

} // namespace quillet::test
