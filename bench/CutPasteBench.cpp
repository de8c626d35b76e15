// The core's share of the window's steps on the generated documents, through
// the document session (its edit history recording) over an in-memory tree:
// - CutPasteBranch: Edit > Cut and Edit > Paste of a branch of about 5,000
//   nodes. Each iteration cuts the branch, pastes it back on its parent (it
//   comes back with its identifiers) and forgets the history; cut and paste
//   are timed apart.
// - SessionOpenClose: opening the saved document and closing it, timed apart.
//
//   talvero_bench --benchmark_filter='CutPasteBranch|SessionOpenClose' --no-memory

#include "GeneratedSession.h"
#include "SizedBenchmarks.h"

#include "core/editing/Clipboard.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace talvero;

namespace {

using Clock = std::chrono::steady_clock;

GeneratedSession& Document(int target) {
    static std::map<int, std::unique_ptr<GeneratedSession>> documents;
    auto& g = documents[target];
    if (!g) g = std::make_unique<GeneratedSession>(target);
    return *g;
}

// The comment below a response, or response below a comment, whose branch is
// nearest to the wanted number of nodes; its size goes to nodes.
QString BranchNear(const MemoryTree& tree, int wanted, int& nodes) {
    struct Open {
        QString key;
        int depth, start;
    };
    std::vector<Open> open;
    int visited = 0, bestGap = -1;
    QString best;
    auto close = [&](int depth) {
        while (!open.empty() && open.back().depth >= depth) {
            const Open o = open.back();
            open.pop_back();
            const int size = visited - o.start;
            const QChar letter = GetObjectTypeFromKey(o.key);
            const QChar parent = open.empty() ? QChar() : GetObjectTypeFromKey(open.back().key);
            const bool fits = (letter == TypeLetter::Nodule && parent == TypeLetter::Alternative) ||
                              (letter == TypeLetter::Alternative && parent == TypeLetter::Nodule);
            if (fits && (bestGap < 0 || std::abs(size - wanted) < bestGap)) {
                bestGap = std::abs(size - wanted);
                best = o.key;
                nodes = size;
            }
        }
    };
    tree.Walk([&](const QString& key, int depth) {
        close(depth);
        open.push_back({key, depth, visited++});
    });
    close(0);
    return best;
}

void CutPasteBranch(benchmark::State& state, int target) {
    GeneratedSession& g = Document(target);
    int nodes = 0;
    const QString key = BranchNear(g.tree, 5000, nodes);
    const QString parent = g.tree.ParentKey(key);
    QuietPasteQuestions quiet;
    double cutSeconds = 0, pasteSeconds = 0, copySeconds = 0, readBackSeconds = 0;
    for (auto _ : state) {
        // The history copies every object's fields when the first step after a
        // reset opens; an empty step takes that copy outside the timed part.
        const auto warm = Clock::now();
        g.session.History().Begin(QStringLiteral("warm up"));
        g.session.History().End();
        const auto start = Clock::now();
        copySeconds += std::chrono::duration<double>(start - warm).count();
        g.session.Cut(key);
        const auto cutDone = Clock::now();
        // The cut's copy is made and read back while the author goes on; the
        // paste comes after that has ended, as it would for an author.
        QString text;
        g.session.SetCutReadBack([&text](const QString& made) { text = made; });
        g.session.SettleCut(true);
        g.session.SetCutReadBack(nullptr);
        const auto cut = Clock::now();
        readBackSeconds += std::chrono::duration<double>(cut - start).count();
        PasteResult pasted;
        {
            DocumentSession::EditStep step(g.session, QStringLiteral("Paste"));
            pasted = PasteObject(g.session.Ops(), text, parent, quiet);
        }
        const auto end = Clock::now();
        cutSeconds += std::chrono::duration<double>(cutDone - start).count();
        pasteSeconds += std::chrono::duration<double>(end - cut).count();
        state.SetIterationTime(std::chrono::duration<double>((cutDone - start) + (end - cut)).count());
        if (pasted.outcome != PasteOutcome::Pasted || pasted.pastedKey != key) state.SkipWithError("not pasted back");
        g.session.History().Reset();
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["nodes"] = nodes;
    state.counters["cut_ms"] = cutSeconds * 1e3 / n;
    state.counters["paste_ms"] = pasteSeconds * 1e3 / n;
    state.counters["history_copy_ms"] = copySeconds * 1e3 / n;
    // From the cut's start until its copy was read back (in the background).
    state.counters["read_back_ms"] = readBackSeconds * 1e3 / n;
}

void SessionOpenClose(benchmark::State& state, int target) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("generated%1.cvd").arg(target));
    SaveFileTo(Document(target).session.Document(), false, path);
    MemoryTree tree;
    DocumentSession session(tree);
    double openSeconds = 0, closeSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (session.Open(path) != LoadResult::Loaded) state.SkipWithError("not opened");
        const auto opened = Clock::now();
        session.Clear();
        const auto end = Clock::now();
        openSeconds += std::chrono::duration<double>(opened - start).count();
        closeSeconds += std::chrono::duration<double>(end - opened).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["open_ms"] = openSeconds * 1e3 / n;
    state.counters["close_ms"] = closeSeconds * 1e3 / n;
}

struct Registration {
    Registration() {
        using talvero::bench::BenchSize;
        for (const BenchSize& s : {BenchSize{10000, "10k", 5}, BenchSize{100000, "100k", 3}}) {
            talvero::bench::RegisterSized("CutPasteBranch", s,
                                          [n = s.objects](benchmark::State& st) { CutPasteBranch(st, n); });
            talvero::bench::RegisterSized("SessionOpenClose", s,
                                          [n = s.objects](benchmark::State& st) { SessionOpenClose(st, n); });
        }
    }
} registration;

}  // namespace
