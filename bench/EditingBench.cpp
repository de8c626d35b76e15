// Editing operations on shapes that once took seconds: removing the top of a
// deep branch whose comments shortcuts refer to, clearing a deep chain,
// opening a document whose identifiers collide, and pasting many response
// shortcuts from another running copy. Each at about 10,000 and 100,000
// objects; only the operation itself is timed.
//
//   talvero_bench --benchmark_filter='Remove|Clear|Collision|Paste' --no-memory

#include "ConversationGenerator.h"
#include "GeneratedSession.h"
#include "ConversationShapes.h"

#include "core/editing/Clipboard.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"

#include <benchmark/benchmark.h>

#include "SizedBenchmarks.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

using namespace talvero;

namespace {

struct Workspace {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};
};

using Clock = std::chrono::steady_clock;

QString ConversationRootKey() { return BuildConversationKey(TypeLetter::Conversation, 0); }

// Runs prepare (untimed), then the timed operation, once per iteration.
void Timed(benchmark::State& state, const std::function<void(Workspace&)>& prepare,
           const std::function<void(Workspace&)>& operation, const std::function<bool(Workspace&)>& check) {
    for (auto _ : state) {
        auto w = std::make_unique<Workspace>();
        prepare(*w);
        const auto start = Clock::now();
        operation(*w);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!check(*w)) state.SkipWithError("unexpected result");
    }
}

void Removal(benchmark::State& state, QString (*build)(ConversationTree&, int), int units, int expectedLeft) {
    QString top;
    Timed(
        state, [&](Workspace& w) { top = build(w.ops, units); },
        [&](Workspace& w) { w.ops.RemoveNodeNodule(top); },
        [&](Workspace& w) { return CountObjects(w.ops) == expectedLeft; });
}

void ClearDeepChain(benchmark::State& state, int depth) {
    QByteArray file;
    {
        Workspace w;
        BuildDeepChain(w.ops, depth);
        file = DocumentFileContent(w.doc, false, QString());
    }
    // Opening the same chain, for comparison.
    double openSeconds = 0;
    Timed(
        state,
        [&](Workspace& w) {
            const auto start = Clock::now();
            LoadFromBytes(w.ops, file, true);
            openSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        },
        [](Workspace& w) { w.ops.ClearConversation(); },
        [](Workspace& w) { return CountObjects(w.ops) == 0 && w.tree.Count() == 0; });
    state.counters["open_ms"] = openSeconds * 1e3 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void OpenCollisions(benchmark::State& state, int objects) {
    const QByteArray file = IdentifierCollisionDocument(objects);
    Timed(
        state, [](Workspace&) {}, [&](Workspace& w) { LoadFromBytes(w.ops, file, true); },
        [&](Workspace& w) { return CountObjects(w.ops) == objects; });
}

void PasteForeignShortcuts(benchmark::State& state, int shortcuts) {
    const QString text = ForeignResponseShortcutFragment(shortcuts);
    QuietPasteQuestions quiet;
    PasteOutcome outcome = PasteOutcome::NotApplicable;
    Timed(
        state, [](Workspace& w) { w.ops.BuildConversation(); },
        [&](Workspace& w) { outcome = PasteObject(w.ops, text, ConversationRootKey(), quiet).outcome; },
        [&](Workspace& w) {
            return outcome == PasteOutcome::Pasted && w.doc.alternativeShorts.Count() == shortcuts;
        });
}

using talvero::bench::BenchSize;
using talvero::bench::RegisterSized;

struct Registration {
    Registration() {
        for (const BenchSize& s : {BenchSize{10000, "10k", 5}, BenchSize{100000, "100k", 2}}) {
            const int n = s.objects;
            auto add = [&](const char* name, std::function<void(benchmark::State&)> fn) { RegisterSized(name, s, std::move(fn)); };
            // What stays after each removal: the root comment and its first response,
            // and for the wide rescue every rescued branch with the chain it went to.
            const int levels = n / kObjectsPerLoopLevel, branches = n / kObjectsPerRescueBranch;
            add("RemoveTryAgainLoop", [levels](benchmark::State& st) { Removal(st, BuildTryAgainLoop, levels, 2); });
            add("RemoveBackToFirst", [levels](benchmark::State& st) { Removal(st, BuildBackToFirst, levels, 2); });
            add("RemoveWideRescue", [branches](benchmark::State& st) {
                Removal(st, BuildWideRescue, branches, 3 + 4 * branches);
            });
            add("ClearDeepChain", [n](benchmark::State& st) { ClearDeepChain(st, n); });
            add("OpenIdCollisions", [n](benchmark::State& st) { OpenCollisions(st, n); });
            add("PasteForeignResponseShortcuts", [n](benchmark::State& st) { PasteForeignShortcuts(st, n / 2); });
        }
    }
} registration;

}  // namespace
