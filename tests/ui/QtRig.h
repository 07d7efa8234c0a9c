#pragma once
// The bar's form over the Qt face, with fakes for the outside world, in a temporary folder.
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "forms/unMain.h"
#include "platform/ClipboardProbe.h"
#include "tests/forms/FakeServices.h"
#include "ui/qt/QtBarWindow.h"

namespace quillet::test {

// A clipboard owner that answers at once, or (silent) never: the budget each summon waited is kept.
class FakeClipboardProbe final : public ClipboardProbe {
public:
    bool silent = false;
    int asked = 0;
    std::vector<std::chrono::milliseconds> budgets;

    void Ask() override { ++asked; }
    bool Answered(std::chrono::milliseconds budget) override
    {
        budgets.push_back(budget);
        return !silent;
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
    FakeClipboardProbe probe;
    RecordingBoxes boxes;
    QtBarWindow window{probe};
    QtClipboardSource clipboard{probe};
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
        BarServices services{launcher, registry, files, *hotkey, ShortDateFormat{}, appDir, "/opt/quillet/quillet",
                             {}};
        bar = std::make_unique<TfrmMain>(BarControls{window, *window.edtSearch, *window.btnEngine, *window.popMenu,
                                                     *window.Timer1, boxes, clipboard, dialogs},
                                         std::move(services));
        window.Attach(*bar);
        return *bar;
    }
};

} // namespace quillet::test
