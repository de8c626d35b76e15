// The main window on the generated documents of about 10,000 and 100,000
// objects, on the offscreen platform: each step as an author takes it, through
// the window's own commands, with the events that follow it (layout, painting,
// deferred deletions) counted in. Each benchmark times its step by hand, and the
// medians are printed as tables at the end, in wall-clock and main-thread CPU time.
//
//   talvero_ui_bench --benchmark_filter=Window
//
// Peak memory is only meaningful in a process of its own:
//
//   talvero_ui_bench --benchmark_filter=WindowMemory/100k

#include "ConversationGenerator.h"
#include "ScriptedPrompts.h"
#include "WindowTable.h"

#include "core/editing/ConversationTree.h"
#include "core/editing/DropRules.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"
#include "core/model/TypeLetters.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/editing/TreeWidgetAdapter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace talvero;
using talvero::test::ScriptedPrompts;

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

struct GeneratedFile {
    QString path;
    int objects = 0;
};

// The generated document of about target objects, written once as a .cvd; the
// document itself is let go so that it does not weigh on the window's memory.
const GeneratedFile& Generated(int target) {
    static std::map<int, GeneratedFile> files;
    GeneratedFile& file = files[target];
    if (!file.path.isEmpty()) return file;
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops(doc, tree);
    GeneratorOptions options;
    options.targetObjects = target;
    file.objects = GenerateConversation(ops, options).Total();
    file.path = Folder().filePath(QStringLiteral("generated%1.cvd").arg(target));
    SaveFileTo(doc, false, file.path);
    return file;
}

struct Window {
    ScriptedPrompts prompts;
    AppSettings settings{Folder().filePath(QStringLiteral("settings.ini"))};
    frmMain w{prompts, settings, Folder().path() + QLatin1Char('/')};
};

Window& TheWindow() {
    static std::unique_ptr<Window> window;
    if (!window) {
        window = std::make_unique<Window>();
        WindowRemovals().push_back([] { window.reset(); });
    }
    if (!window->w.isVisible()) {
        window->w.resize(1000, 700);
        window->w.show();
        QApplication::processEvents();
    }
    return *window;
}

void Settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// File > Close, the question about changes answered No.
void Close(Window& win) {
    win.prompts.answers.clear();
    if (win.w.Session().HasUnsavedChanges()) win.prompts.answers = {PromptAnswer::No};
    win.w.mnuFileClose_Click();
    win.prompts.answers.clear();
}

// File > Open of the file, the chosen name given by the scripted prompts.
void Open(Window& win, const QString& path) {
    win.prompts.openNames = {path};
    win.w.mnuFileOpen_Click();
}

// Settles until the items, objects and memory a close let go of have been
// freed (that goes on after the window shows the empty document).
void SettleFreeing(Window& win) {
    do Settle();
    while (win.w.Tree().FreeingItems());
    win.w.Session().WaitForFreeing();
}

// Lets the window do what it does between events after opening (the history's
// copy of the objects), as it would before an author's first edit.
void SettleIdleWork(Window& win) {
    while (!win.w.Session().NextEditPrepared()) QApplication::processEvents();
}

// A fresh copy of the document open in the window, ready to be changed.
void OpenAfresh(Window& win, int target) {
    Close(win);
    SettleFreeing(win);
    Open(win, Generated(target).path);
    SettleFreeing(win);
    SettleIdleWork(win);
    if (win.w.Tree().Count() < target / 2) {
        std::fprintf(stderr, "the generated document did not open\n");
        std::abort();
    }
}

// ---- The table ----

using SampleTable = std::map<std::string, std::map<std::string, std::vector<double>>>;

// Wall-clock milliseconds of each step, and the main thread's CPU milliseconds:
// on a shared machine the second shows the step's own work.
SampleTable& Samples() {
    static SampleTable samples;
    return samples;
}
SampleTable& CpuSamples() {
    static SampleTable samples;
    return samples;
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

const std::vector<std::string> kRows = {"open through File > Open",
                                        "after opening, between events (history's copy)",
                                        "close",
                                        "freeing after close",
                                        "drag-and-drop move",
                                        "delete",
                                        "cut",
                                        "reading back after cut",
                                        "paste",
                                        "after pasting, between events (history's copy)",
                                        "showing a Learner Response panel"};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A stopwatch of wall-clock and main-thread CPU time.
struct Stopwatch {
    QElapsedTimer timer;
    double cpuStart = ThreadCpuMs();
    Stopwatch() { timer.start(); }
    // Keeps the time since the start for the table; returns the wall-clock milliseconds.
    double Keep(const std::string& row, const std::string& label) const {
        const double ms = timer.nsecsElapsed() / 1e6;
        Samples()[row][label].push_back(ms);
        CpuSamples()[row][label].push_back(ThreadCpuMs() - cpuStart);
        return ms;
    }
};

// Times one step and keeps it for the table.
double Timed(benchmark::State& state, const std::string& row, const std::string& label,
             const std::function<void()>& step) {
    const Stopwatch watch;
    step();
    Settle();
    const double ms = watch.Keep(row, label);
    state.SetIterationTime(ms / 1000);
    return ms;
}

// ---- Nodes of a wanted size ----

int TypeOf(const QString& key) { return key.size() > 1 ? key.at(1).unicode() : 0; }

// Every node below parent, parents before children (the tree's own nodes: a
// node may have no row in the view).
std::vector<QString> NodesBelow(Window& win, const QString& parent) {
    const KeyedTree& tree = win.w.Tree();
    std::vector<QString> order;
    std::vector<QString> pending;
    for (const QString& key : tree.ChildKeys(parent)) pending.push_back(key);
    while (!pending.empty()) {
        order.push_back(pending.back());
        pending.pop_back();
        for (const QString& key : tree.ChildKeys(order.back())) pending.push_back(key);
    }
    return order;
}

// The number of nodes of each branch, the node itself included.
std::map<QString, int> AllBranchSizes(Window& win) {
    std::map<QString, int> sizes;
    const std::vector<QString> order = NodesBelow(win, QString());
    for (auto key = order.rbegin(); key != order.rend(); ++key) {
        int n = 1;
        for (const QString& child : win.w.Tree().ChildKeys(*key)) n += sizes[child];
        sizes[*key] = n;
    }
    return sizes;
}

// The node whose branch is nearest in size to wanted among those accepted.
QString BranchOfSize(Window& win, int wanted, const std::function<bool(const QString&)>& accept) {
    QString best;
    int bestDistance = 0;
    for (const auto& [key, size] : AllBranchSizes(win)) {
        if (!accept(key)) continue;
        const int distance = std::abs(size - wanted);
        if (best.isEmpty() || distance < bestDistance) {
            best = key;
            bestDistance = distance;
        }
    }
    return best;
}

int BranchSize(Window& win, const QString& key) { return 1 + static_cast<int>(NodesBelow(win, key).size()); }

void FocusTree(Window& win, const QString& key) {
    win.w.Tree().SetSelectedKey(key);
    win.w.ConversationTreeWidget()->setFocus();
}

// ---- The steps ----

void OpenStep(benchmark::State& state, int target, const std::string& label) {
    Window& win = TheWindow();
    const QString path = Generated(target).path;
    for (auto _ : state) {
        Close(win);
        SettleFreeing(win);
        Timed(state, "open through File > Open", label, [&] { Open(win, path); });
        const Stopwatch idle;
        SettleIdleWork(win);
        idle.Keep("after opening, between events (history's copy)", label);
    }
    state.counters["nodes"] = win.w.Tree().Count();
}

void CloseStep(benchmark::State& state, int target, const std::string& label) {
    Window& win = TheWindow();
    for (auto _ : state) {
        OpenAfresh(win, target);
        // Until the window shows the empty document, and until all it let go of is freed.
        const Stopwatch whole;
        Timed(state, "close", label, [&] { Close(win); });
        SettleFreeing(win);
        whole.Keep("freeing after close", label);
    }
}

// A Learner Response with a branch of about 1,000 nodes dropped on a Character
// Comment outside it and answered Yes (move); then moved back, untimed.
void MoveStep(benchmark::State& state, int target, const std::string& label) {
    Window& win = TheWindow();
    OpenAfresh(win, target);
    ConversationTree& ops = win.w.Ops();
    const QString response = BranchOfSize(win, 1000, [](const QString& k) { return TypeOf(k) == 'L'; });
    const QString home = win.w.Tree().ParentKey(response);
    QString destination;
    const std::map<QString, int> sizes = AllBranchSizes(win);
    for (const auto& [key, size] : sizes) {
        if (TypeOf(key) != 'N' || key == home || size > 50) continue;
        if (DropVerdict(ops, response, key) != DragIcon::Alternative) continue;
        if (win.w.Tree().ParentKey(key).isEmpty()) continue;
        // Outside the moved branch.
        QString up = key;
        while (!up.isEmpty() && up != response) up = win.w.Tree().ParentKey(up);
        if (!up.isEmpty()) continue;
        destination = key;
        break;
    }
    state.counters["nodes moved"] = BranchSize(win, response);
    auto drop = [&](const QString& dragged, const QString& onto) {
        const DropResult result = PerformDrop(ops, dragged, onto, [] { return Answer::Yes; });
        if (!result.performed) {
            state.SkipWithError("the drop was refused");
            return QString();
        }
        win.w.Tree().EnsureVisible(result.newKey);
        win.w.ConversationTreeWidget()->setFocus();
        win.w.Tree().SetSelectedKey(result.newKey);
        return result.newKey;
    };
    QString moved = response;
    for (auto _ : state) {
        Timed(state, "drag-and-drop move", label, [&] { moved = drop(moved, destination); });
        moved = drop(moved, home);
        Settle();
    }
}

// The Delete key on a node with a branch of about 1,000 nodes, answered OK.
void DeleteStep(benchmark::State& state, int target, const std::string& label) {
    Window& win = TheWindow();
    for (auto _ : state) {
        OpenAfresh(win, target);
        const QString key = BranchOfSize(win, 1000, [](const QString& k) { return TypeOf(k) == 'N'; });
        state.counters["nodes deleted"] = BranchSize(win, key);
        const int before = win.w.Tree().Count();
        FocusTree(win, key);
        win.prompts.answers = {PromptAnswer::Ok};
        Timed(state, "delete", label, [&] { win.w.tvConversation_KeyDown(Qt::Key_Delete); });
        if (win.w.Tree().Count() >= before) state.SkipWithError("nothing was deleted");
    }
}

// Edit > Cut of a comment below a response, or a response below a comment, with
// a branch of about 5,000 nodes, answered OK; then Edit > Paste on its parent.
void CutPasteStep(benchmark::State& state, int target, const std::string& label) {
    Window& win = TheWindow();
    for (auto _ : state) {
        OpenAfresh(win, target);
        const QString key = BranchOfSize(win, 5000, [&](const QString& k) {
            const int parent = TypeOf(win.w.Tree().ParentKey(k));
            return (TypeOf(k) == 'N' && parent == 'L') || (TypeOf(k) == 'L' && parent == 'N');
        });
        const QString parent = win.w.Tree().ParentKey(key);
        state.counters["nodes cut"] = BranchSize(win, key);
        state.counters["nodes"] = win.w.Tree().Count();
        const int before = win.w.Tree().Count();
        FocusTree(win, key);
        win.prompts.answers = {PromptAnswer::Ok};
        // The cut's copy is read back in the background while the author goes
        // on; the paste comes once that has ended, as it would for an author.
        const Stopwatch whole;
        const double cut = Timed(state, "cut", label, [&] { win.w.mnuEditCut_Click(); });
        while (win.w.Session().CutCheckPending()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        whole.Keep("reading back after cut", label);
        const int afterCut = win.w.Tree().Count();
        if (afterCut >= before) state.SkipWithError("nothing was cut");
        // The author clicks the node to paste on, which shows its panel.
        FocusTree(win, parent);
        win.w.tvConversation_MouseUp(Qt::LeftButton);
        Settle();
        win.prompts.answers = {PromptAnswer::Ok};
        const double paste = Timed(state, "paste", label, [&] { win.w.mnuEditPaste_Click(); });
        // The history's copy of the pasted objects, which the window takes in
        // parts between events once the paste shows; timed without the waits.
        const Stopwatch idle;
        while (!win.w.Session().NextEditPrepared()) win.w.Session().PrepareNextEdit(4);
        idle.Keep("after pasting, between events (history's copy)", label);
        // Branches that shortcuts outside it kept were moved, not cut, so the
        // paste may bring back fewer nodes than the cut took.
        if (win.w.Tree().Count() <= afterCut) state.SkipWithError("nothing was pasted");
        state.counters["nodes pasted"] = win.w.Tree().Count() - afterCut;
        state.SetIterationTime((cut + paste) / 1000);
    }
}

// A left click on a Learner Response node shows its panel (with its list of
// every comment); the conversation's panel is shown between the clicks.
void ResponsePanelStep(benchmark::State& state, int target, const std::string& label) {
    Window& win = TheWindow();
    OpenAfresh(win, target);
    const QString response = BranchOfSize(win, 1, [](const QString& k) { return TypeOf(k) == 'L'; });
    const QString root = TreeWidgetAdapter::KeyOf(win.w.ConversationTreeWidget()->topLevelItem(0));
    for (auto _ : state) {
        FocusTree(win, root);
        win.w.tvConversation_MouseUp(Qt::LeftButton);
        Settle();
        FocusTree(win, response);
        Timed(state, "showing a Learner Response panel", label,
              [&] { win.w.tvConversation_MouseUp(Qt::LeftButton); });
    }
    if (win.w.currentEditorName() != QStringLiteral("ctlAltEditor")) state.SkipWithError("no response panel shown");
}

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double StatusKb(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    return 0;
}

void MemoryStep(benchmark::State& state, int target, const std::string&) {
    Window& win = TheWindow();
    const GeneratedFile& file = Generated(target);
    Close(win);
    SettleFreeing(win);
    for (auto _ : state) {
        // What generating the document freed would otherwise be reused by the
        // open and not counted.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        const double rssBefore = StatusKb("VmRSS");
        Open(win, file.path);
        SettleFreeing(win);
        const double rssOpen = StatusKb("VmRSS");
        // The history's copy of every object's fields, taken between events after
        // opening, or else by the first edit.
        win.w.Session().History().Begin(QStringLiteral("first edit"));
        win.w.Session().History().End();
        const double rssEdited = StatusKb("VmRSS");
        const double peak = StatusKb("VmHWM");
        Close(win);
        SettleFreeing(win);
        const double rssClosed = StatusKb("VmRSS");
        state.SetIterationTime(1e-3);
        state.counters["rss before MB"] = rssBefore / 1024;
        state.counters["rss open MB"] = rssOpen / 1024;
        state.counters["peak MB"] = peak / 1024;
        state.counters["rss after close MB"] = rssClosed / 1024;
        const double fileKb = QFile(file.path).size() / 1024.0;
        state.counters["KB per object"] = (rssOpen - rssBefore) / file.objects;
        state.counters["KB per object beyond the file"] = (rssOpen - rssBefore - fileKb) / file.objects;
        state.counters["KB per object beyond the file after the first edit"] =
            (rssEdited - rssBefore - fileKb) / file.objects;
        state.counters["file KB"] = fileKb;
    }
}

struct Registration {
    Registration() {
        using Step = void (*)(benchmark::State&, int, const std::string&);
        const std::pair<const char*, Step> steps[] = {
            {"WindowOpen", OpenStep},       {"WindowClose", CloseStep},
            {"WindowMove", MoveStep},       {"WindowDelete", DeleteStep},
            {"WindowCutPaste", CutPasteStep}, {"WindowResponsePanel", ResponsePanelStep},
        };
        for (const auto& [objects, label] : {std::pair{10000, "10k"}, std::pair{100000, "100k"}}) {
            const int n = objects;
            const std::string size = label;
            for (const auto& [name, step] : steps) {
                const Step run = step;
                benchmark::RegisterBenchmark((std::string(name) + "/" + size).c_str(),
                                             [run, n, size](benchmark::State& st) { run(st, n, size); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(n >= 100000 ? 3 : 5);
            }
            benchmark::RegisterBenchmark(("WindowMemory/" + size).c_str(),
                                         [n, size](benchmark::State& st) { MemoryStep(st, n, size); })
                ->UseManualTime()
                ->Iterations(1);
        }
    }
} registration;

}  // namespace

namespace {
void PrintTable(const char* title, const SampleTable& samples) {
    std::printf("\nThe main window, %s:\n| operation | 10k objects | 100k objects |\n|---|---|---|\n", title);
    for (const std::string& row : kRows) {
        const auto found = samples.find(row);
        if (found == samples.end()) continue;
        std::printf("| %s |", row.c_str());
        for (const char* label : {"10k", "100k"}) {
            const auto column = found->second.find(label);
            if (column == found->second.end()) std::printf(" – |");
            else std::printf(" %.1f |", Median(column->second));
        }
        std::printf("\n");
    }
}
}  // namespace

void talvero::PrintWindowTable() {
    if (Samples().empty()) return;
    PrintTable("medians in ms, wall clock", Samples());
    PrintTable("medians in ms, main thread CPU time", CpuSamples());
    // The window outlives the application object; flush before its teardown.
    std::fflush(stdout);
}
