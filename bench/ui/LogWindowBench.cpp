// Filling the warnings log window with the warnings of the generated documents
// of about 10,000 and 100,000 objects, on the offscreen platform. Each
// iteration is what holds the window: the three lists and captions refilled and
// the events that follow (layout and painting of the shown log); with
// LogCheckAndFill the check before them too, as a refresh of the log runs it.
//
//   talvero_ui_bench --benchmark_filter=Log
//
// .../10k, .../100k  the generated document (a few percent of its objects incomplete).
// ...Everything      every comment, response and tip stripped of its text and
//                    Character: the most entries a document of that size gives.

#include "ConversationGenerator.h"
#include "ScriptedPrompts.h"
#include "WindowTable.h"

#include "core/check/ConversationCheck.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/model/ConversationDocument.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/check/frmLog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>

using namespace talvero;

namespace {

struct GeneratedDocument {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};
};

const ConversationDocument& Generated(int target, bool stripped) {
    static std::map<std::pair<int, bool>, std::unique_ptr<GeneratedDocument>> documents;
    auto& slot = documents[{target, stripped}];
    if (slot) return slot->doc;
    slot = std::make_unique<GeneratedDocument>();
    GeneratorOptions options;
    options.targetObjects = target;
    GenerateConversation(slot->ops, options);
    if (stripped) StripTextsAndCharacters(slot->doc);
    return slot->doc;
}

// The main window with its log shown beside it, made once.
frmLog& ShownLog() {
    struct LogWindow {
        QTemporaryDir dir;
        talvero::test::ScriptedPrompts prompts;
        AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
        frmMain window{prompts, settings, dir.path() + QLatin1Char('/')};
    };
    static std::unique_ptr<LogWindow> shown;
    if (!shown) {
        shown = std::make_unique<LogWindow>();
        WindowRemovals().push_back([] { shown.reset(); });
    }
    if (!shown->window.isVisible()) {
        shown->window.show();
        shown->window.mnuViewLog_Click();
        QApplication::processEvents();
    }
    return *shown->window.Log();
}

// withCheck: the check is timed too, as the log's refresh runs it; otherwise
// only the lists and captions filled with its outcome.
void Fill(benchmark::State& state, int target, bool stripped, bool withCheck) {
    const ConversationDocument& doc = Generated(target, stripped);
    frmLog& log = ShownLog();
    const CheckResult checked = CheckConversation(doc);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        log.ShowWarnings(CheckResult{});
        QApplication::processEvents();
        const auto start = Clock::now();
        const CheckResult result = withCheck ? CheckConversation(doc) : checked;
        log.ShowWarnings(result);
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["warnings"] = result.Total();
    }
}

struct Registration {
    Registration() {
        for (const auto& [objects, label] : {std::pair{10000, "10k"}, std::pair{100000, "100k"}}) {
            const int n = objects;
            for (const bool stripped : {false, true})
                for (const bool withCheck : {true, false}) {
                    const std::string name = std::string(withCheck ? "LogCheckAndFill" : "LogFill") +
                                             (stripped ? "Everything/" : "/") + label;
                    benchmark::RegisterBenchmark(name.c_str(), [n, stripped, withCheck](benchmark::State& st) {
                        Fill(st, n, stripped, withCheck);
                    })
                        ->Unit(benchmark::kMillisecond)
                        ->UseManualTime()
                        ->Iterations(20);
                }
        }
    }
} registration;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintWindowTable();
    for (const auto& remove : WindowRemovals()) remove();
    benchmark::Shutdown();
    return 0;
}
