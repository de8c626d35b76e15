// Undo and redo on the generated 100,000-object document: a move, a removal
// that keeps branches shortcuts refer to, and a paste of a branch. Only the
// undo or the redo is timed; the edit itself and the document are prepared
// once. Goal: none over 100 ms.
//
//   talvero_bench --benchmark_filter='Undo|Redo'

#include "GeneratedSession.h"

#include "core/editing/Clipboard.h"
#include "core/editing/MemoryTree.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace talvero;

namespace {

using Clock = std::chrono::steady_clock;

GeneratedSession& Document100k() {
    static GeneratedSession generated(100000);
    return generated;
}

QString ResponseKey(int id) { return BuildConversationKey(TypeLetter::Alternative, id); }
QString CommentKey(int id) { return BuildConversationKey(TypeLetter::Nodule, id); }

// A response deep in the document and a comment above it that takes responses:
// moving the response there never makes a cycle.
std::pair<QString, QString> MovePair(GeneratedSession& g) {
    ConversationDocument& doc = g.Doc();
    ConversationTree& ops = g.session.Ops();
    for (const Alternative& r : doc.alternatives) {
        const Nodule* holder = doc.nodules.Find(r.parentID);
        for (int up = 0; holder && up < 50; ++up) {
            const Alternative* above = ops.ParentAlternativeOf(*holder);
            if (!above) break;
            holder = doc.nodules.Find(above->parentID);
            if (holder && up >= 3 && holder->childType == TypeLetter::Alternative)
                return {ResponseKey(r.objectID), CommentKey(holder->objectID)};
        }
    }
    return {};
}

// The response of the root comment whose removal keeps the most branches.
QString RescuingRemoval(GeneratedSession& g) {
    ConversationDocument& doc = g.Doc();
    const Nodule& root = doc.nodules.Item(doc.RootNodeID);
    QString best;
    size_t rescued = 0;
    for (int id : root.alternatives.Ids()) {
        DocumentSession::RemovalReport report = g.session.RemoveObject(ResponseKey(id));
        g.session.Undo();
        if (report.rescued.size() > rescued) {
            rescued = report.rescued.size();
            best = ResponseKey(id);
        }
    }
    g.session.History().Reset();
    return best;
}

// Among the first comments made, the one whose removal takes the most objects
// (short of the root, which takes everything).
QString LargestRemoval(GeneratedSession& g) {
    ConversationDocument& doc = g.Doc();
    QString best;
    int most = 0;
    int tried = 0;
    for (int id : doc.nodules.Ids()) {
        if (id == doc.RootNodeID) continue;
        if (++tried > 40) break;
        const int before = CountObjects(g.session.Ops());
        g.session.RemoveObject(CommentKey(id));
        const int removed = before - CountObjects(g.session.Ops());
        g.session.Undo();
        if (removed > most) {
            most = removed;
            best = CommentKey(id);
        }
    }
    g.session.History().Reset();
    return best;
}

// Times the undo and the redo of edit, once per iteration each; the edit is
// undone again afterwards, so every iteration starts from the same document.
void UndoRedo(benchmark::State& state, const std::function<void(GeneratedSession&)>& edit, bool timeRedo) {
    GeneratedSession& g = Document100k();
    int changed = 0;
    for (auto _ : state) {
        const int before = CountObjects(g.session.Ops());
        edit(g);
        changed = std::abs(CountObjects(g.session.Ops()) - before);
        if (!g.session.CanUndo()) {
            state.SkipWithError("the edit changed nothing");
            return;
        }
        auto start = Clock::now();
        g.session.Undo();
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        g.session.Redo();
        const double redoSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        g.session.Undo();
        state.SetIterationTime(timeRedo ? redoSeconds : seconds);
        g.session.History().Reset();
    }
    state.counters["objects"] = g.objects;
    state.counters["added_or_removed"] = changed;
}

struct Registration {
    Registration() {
        auto add = [](const char* name, std::function<void(GeneratedSession&)> edit) {
            for (bool redo : {false, true})
                benchmark::RegisterBenchmark((std::string(redo ? "Redo" : "Undo") + name + "/100k").c_str(),
                                             [edit, redo](benchmark::State& st) { UndoRedo(st, edit, redo); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(5);
        };
        add("Move", [](GeneratedSession& g) {
            static const auto pair = MovePair(g);
            g.session.Ops().MoveNodeAlternative(pair.second, pair.first);
        });
        add("DeleteWithRescues", [](GeneratedSession& g) {
            static const QString key = RescuingRemoval(g);
            g.session.RemoveObject(key);
        });
        add("DeleteLargeBranch", [](GeneratedSession& g) {
            static const QString key = LargestRemoval(g);
            g.session.RemoveObject(key);
        });
        add("Paste", [](GeneratedSession& g) {
            ConversationDocument& doc = g.Doc();
            const Nodule& root = doc.nodules.Item(doc.RootNodeID);
            static const QString text = CopyObjectText(g.session.Ops(), ResponseKey(root.alternatives.Ids().front()));
            QuietPasteQuestions quiet;
            DocumentSession::EditStep step(g.session, QStringLiteral("Paste"));
            PasteObject(g.session.Ops(), text, CommentKey(doc.RootNodeID), quiet);
        });
    }
} registration;

}  // namespace
