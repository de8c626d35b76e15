// The conversation check and object search over the generated documents of
// about 10,000 and 100,000 objects (the ones the open benchmark reads), opened
// from their files once; only the check or the search itself is timed.
//
//   talvero_bench --no-memory --benchmark_filter='^Open/|Check|Search'
//
// Check             the generated document as it opens (a few percent of its
//                   objects are incomplete).
// CheckEverything   the same document with every comment, response and tip
//                   stripped of its text and Character: the most entries a
//                   document of that size can give.
// SearchName        a name piece found in about one object in six.
// SearchTextNone    a text piece found nowhere: every text is read in full.
// SearchBoth        name and text pieces found in most objects: the longest
//                   result list.

#include "ConversationGenerator.h"

#include "core/check/ConversationCheck.h"
#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"
#include "core/search/ObjectSearch.h"

#include <benchmark/benchmark.h>

#include "SizedBenchmarks.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace talvero;

namespace {

struct OpenedDocument {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};
};

// The generated document of about `target` objects, saved and opened again.
OpenedDocument& Opened(int target, bool stripped) {
    static std::map<std::pair<int, bool>, std::unique_ptr<OpenedDocument>> documents;
    auto& slot = documents[{target, stripped}];
    if (slot) return *slot;
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/talvero-check-bench-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("conversation-%1.cvd").arg(target));
    {
        OpenedDocument generated;
        GeneratorOptions options;
        options.targetObjects = target;
        GenerateConversation(generated.ops, options);
        SaveFileTo(generated.doc, false, file);
    }
    slot = std::make_unique<OpenedDocument>();
    LoadFile(slot->ops, file);
    if (stripped) StripTextsAndCharacters(slot->doc);
    return *slot;
}

using Clock = std::chrono::steady_clock;

template <class Run>
void Timed(benchmark::State& state, Run run) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const int found = run();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["found"] = found;
    }
}

void Check(benchmark::State& state, int target, bool stripped) {
    const ConversationDocument& doc = Opened(target, stripped).doc;
    state.counters["objects"] = CountObjects(Opened(target, stripped).ops);
    Timed(state, [&] { return CheckConversation(doc).Total(); });
}

void Search(benchmark::State& state, int target, const SearchCriteria& criteria) {
    const ConversationDocument& doc = Opened(target, false).doc;
    state.counters["objects"] = CountObjects(Opened(target, false).ops);
    Timed(state, [&] { return int(SearchObjects(doc, criteria).size()); });
}

SearchCriteria Criteria(const char* name, const char* text) {
    SearchCriteria c;
    c.name = QString::fromUtf8(name);
    c.text = QString::fromUtf8(text);
    return c;
}

using talvero::bench::BenchSize;
using talvero::bench::RegisterSized;

struct Registration {
    Registration() {
        for (const BenchSize& s : {BenchSize{10000, "10k", 200}, BenchSize{100000, "100k", 20}}) {
            const int n = s.objects;
            auto add = [&](const char* name, std::function<void(benchmark::State&)> fn) { RegisterSized(name, s, std::move(fn)); };
            add("Check", [n](benchmark::State& st) { Check(st, n, false); });
            add("CheckEverything", [n](benchmark::State& st) { Check(st, n, true); });
            add("SearchName", [n](benchmark::State& st) { Search(st, n, Criteria("Step", "")); });
            add("SearchTextNone", [n](benchmark::State& st) { Search(st, n, Criteria("", "no such text anywhere")); });
            add("SearchBoth", [n](benchmark::State& st) { Search(st, n, Criteria("e", "e")); });
        }
    }
} registration;

}  // namespace
