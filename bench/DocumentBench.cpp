// Opening and saving conversation documents of about 10,000 and 100,000
// objects, each against a bare baseline, plus the peak memory of an open
// measured in a fresh process.
//
//   talvero_bench                  all timings, a summary with the ratios, then
//                                  the memory probe in a child process
//   talvero_bench --no-memory      timings and summary only
//   talvero_bench --memory [file]  memory probe only (generates the 100k file
//                                  when none is given)
//   talvero_bench --generate N file    writes the generated document of about
//                                      N objects, for profiling
//   talvero_bench --open-save file out opens the file once and saves it once
//                                      (run under callgrind with
//                                      --toggle-collect=talvero::LoadFile* or
//                                      --toggle-collect=talvero::SaveFileTo*)
//
// Google Benchmark flags (--benchmark_filter=... and so on) pass through.
//
// Open             LoadFile into a fresh document, in-memory tree and tree
//                  operations (closing it again is reported as close_ms).
// OpenBase         read the file, unwrap it to UTF-8 XML, and a bare
//                  QXmlStreamReader pass that touches the attributes of every
//                  start element.
// OpenChunked      reference: the open baseline done piece by piece, without
//                  any buffer of the whole document.
// Save             SaveFileTo a temporary file.
// SaveBase         a bare QXmlStreamWriter pass writing the same elements and
//                  attribute strings, WrapDocumentBody, and a plain file write.
// SaveBaseDurable  the same, written the way the document save writes
//                  (temporary file, flushed to disk, renamed).
// SaveChunked      reference: the save baseline done piece by piece, the XML
//                  writer feeding the scrambling and the file directly.
//
// Times are per iteration; the summary uses the median of all iterations, wall
// clock and thread CPU time, so that a stray slow iteration on a busy machine
// does not skew the ratios. Repetitions (--benchmark_repetitions=N) pool into
// the same medians.

#include "ConversationGenerator.h"

#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/model/ConversationDocument.h"
#include "core/model/ConversationId.h"
#include "core/file/DocumentFile.h"
#include "core/model/TextEncoding.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <time.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace talvero;

namespace {

constexpr std::uint32_t kSeed = 20240611;
const QString kConversationId = QStringLiteral("B3nch7");

// ---------------------------------------------------------------------------
// Documents under test

// A document with its tree, as an open document is held.
struct OpenDocument {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};
};

// One element of a saved document, as the XML writer is fed it.
struct XmlEvent {
    bool start;  // start element (with its attributes) or end element
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
};

struct Corpus {
    int target = 0;
    const char* label = "";
    QString file;         // the document, written once
    qint64 fileSize = 0;
    qint64 savedSize = 0;  // what saving the opened document writes
    int objects = 0;
    GeneratedCounts counts;
    std::unique_ptr<OpenDocument> loaded;  // the file opened once, for the save benchmarks
    std::vector<XmlEvent> events;          // its elements, for the save baseline
    int elements = 0;
    int attributes = 0;
};

QTemporaryDir& TempDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/talvero-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        std::exit(2);
    }
    return dir;
}

QString TempPath(const QString& name) { return TempDir().filePath(name); }

// Generates the document of about `target` objects and writes it to a file.
GeneratedCounts WriteCorpusFile(int target, const QString& path) {
    OpenDocument generated;
    GeneratorOptions options;
    options.targetObjects = target;
    options.seed = kSeed;
    const GeneratedCounts counts = GenerateConversation(generated.ops, options);
    SaveFileTo(generated.doc, false, path);
    return counts;
}

std::vector<XmlEvent> ElementsOf(const QByteArray& xmlUtf8, int& elements, int& attributes) {
    std::vector<XmlEvent> events;
    QXmlStreamReader xml(xmlUtf8);
    elements = attributes = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            XmlEvent e{true, xml.name().toString(), {}};
            for (const QXmlStreamAttribute& a : xml.attributes())
                e.attributes.emplace_back(a.name().toString(), a.value().toString());
            ++elements;
            attributes += int(e.attributes.size());
            events.push_back(std::move(e));
        } else if (token == QXmlStreamReader::EndElement) {
            events.push_back({false, QString(), {}});
        }
    }
    if (xml.hasError()) {
        std::fprintf(stderr, "saved document does not parse: %s\n", qPrintable(xml.errorString()));
        std::exit(2);
    }
    return events;
}

QString BaselineXml(const std::vector<XmlEvent>& events) {
    QString text;
    QXmlStreamWriter xml(&text);
    for (const XmlEvent& e : events) {
        if (e.start) {
            xml.writeStartElement(e.name);
            for (const auto& [name, value] : e.attributes) xml.writeAttribute(name, value);
        } else {
            xml.writeEndElement();
        }
    }
    return text;
}

std::map<int, Corpus>& Corpora() {
    static std::map<int, Corpus> corpora;
    return corpora;
}

const Corpus* FindCorpus(int target) {
    auto it = Corpora().find(target);
    return it == Corpora().end() ? nullptr : &it->second;
}

Corpus& GetCorpus(int target) {
    auto& corpora = Corpora();
    auto it = corpora.find(target);
    if (it != corpora.end()) return it->second;
    Corpus& c = corpora[target];
    c.target = target;
    c.label = target >= 100000 ? "100k" : "10k";
    c.file = TempPath(QStringLiteral("conversation-%1.cvd").arg(target));
    c.counts = WriteCorpusFile(target, c.file);
    c.fileSize = QFileInfo(c.file).size();

    c.loaded = std::make_unique<OpenDocument>();
    LoadFile(c.loaded->ops, c.file);
    c.objects = CountObjects(c.loaded->ops);
    if (c.objects != c.counts.Total()) {
        std::fprintf(stderr, "opened %d objects, generated %d\n", c.objects, c.counts.Total());
        std::exit(2);
    }
    // Opening marks comments that comment shortcuts lead to and that have
    // nothing below them as end points, so saving the opened document may
    // differ slightly from the generated file.
    const QString xml = DocumentXml(c.loaded->doc, false, ConversationID());
    c.savedSize = WrapDocumentBody(xml).size();
    c.events = ElementsOf(xml.toUtf8(), c.elements, c.attributes);
    if (BaselineXml(c.events) != xml) std::fprintf(stderr, "note: baseline XML differs from the document XML\n");

    const GeneratedCounts& n = c.counts;
    std::fprintf(stderr,
                 "[%s] %d objects (%d characters, %d comments, %d responses, %d comment shortcuts, "
                 "%d response shortcuts, %d tips, %d tip shortcuts), %d long texts, %d non-Latin texts, "
                 "%d Windows-1252 texts, longest chain %d; %d elements, %d attributes; file %lld bytes\n",
                 c.label, c.objects, n.agents, n.nodules, n.alternatives, n.noduleShorts, n.alternativeShorts,
                 n.asides, n.asideShorts, n.longTexts, n.nonLatinTexts, n.cp1252Texts, n.maxChain, c.elements,
                 c.attributes, static_cast<long long>(c.fileSize));
    return c;
}

// ---------------------------------------------------------------------------
// Per-iteration measurements, for the summary

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Samples {
    std::vector<double> wall, cpu;
};

std::map<std::string, Samples>& AllSamples() {
    static std::map<std::string, Samples> samples;
    return samples;
}

// Times the measured part of one iteration: wall clock (reported to the
// library as manual time), thread CPU time, and minor page faults, which show
// memory newly mapped (and zeroed by the kernel) in every iteration.
class IterationTimer {
public:
    IterationTimer(benchmark::State& state, std::string key) : m_state(state), m_key(std::move(key)) {}
    void Start() {
        m_faultsAt = MinorFaults();
        m_cpuAt = ThreadCpuSeconds();
        m_wallAt = Clock::now();
    }
    void Stop() {
        const double wall = Seconds(m_wallAt, Clock::now());
        const double cpu = ThreadCpuSeconds() - m_cpuAt;
        m_faults += MinorFaults() - m_faultsAt;
        m_state.SetIterationTime(wall);
        Samples& s = AllSamples()[m_key];
        s.wall.push_back(wall);
        s.cpu.push_back(cpu);
    }
    long Faults() const { return m_faults; }

private:
    benchmark::State& m_state;
    std::string m_key;
    Clock::time_point m_wallAt;
    double m_cpuAt = 0;
    long m_faultsAt = 0;
    long m_faults = 0;
};

void SetCounters(benchmark::State& state, const Corpus& c, const IterationTimer& timer) {
    const double iterations = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["objects"] = c.objects;
    state.counters["file_MB"] = double(c.fileSize) / 1e6;
    state.counters["faults"] = double(timer.Faults()) / iterations;
}

std::string Key(const char* op, const Corpus& c) { return std::string(op) + "/" + c.label; }

// ---------------------------------------------------------------------------
// Benchmarks

void BM_Open(benchmark::State& state, int target) {
    Corpus& c = GetCorpus(target);
    IterationTimer timer(state, Key("Open", c));
    double teardown = 0;
    for (auto _ : state) {
        timer.Start();
        auto open = std::make_unique<OpenDocument>();
        LoadFile(open->ops, c.file);
        timer.Stop();
        if (CountObjects(open->ops) != c.objects) state.SkipWithError("wrong object count");
        // Closing is not part of opening; it is reported on its own.
        const auto t = Clock::now();
        open.reset();
        teardown += Seconds(t, Clock::now());
    }
    SetCounters(state, c, timer);
    state.counters["close_ms"] = teardown * 1e3 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_OpenBaseline(benchmark::State& state, int target) {
    Corpus& c = GetCorpus(target);
    IterationTimer timer(state, Key("OpenBase", c));
    for (auto _ : state) {
        timer.Start();
        QFile file(c.file);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
        const QByteArray xmlUtf8 = UnwrapDocumentToUtf8(file.readAll());
        QXmlStreamReader xml(xmlUtf8);
        qsizetype touched = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement) touched += xml.attributes().size();
        benchmark::DoNotOptimize(touched);
        timer.Stop();
        if (touched != c.attributes || xml.hasError()) state.SkipWithError("baseline read went wrong");
    }
    SetCounters(state, c, timer);
}

// Reference for a streamed read: the same work as the open baseline, but the
// file goes through in pieces (unwrap a piece, hand it to the XML reader), so
// no buffer ever holds the whole document. A first pass over the pieces makes
// the UTF-8 or Windows-1252 decision that the whole-buffer unwrap makes.
constexpr qsizetype kPiece = 256 * 1024;  // a multiple of 4 characters

// Body pieces of a document file, unwrapped: calls piece(bytes) for each.
template <class Piece>
bool ForEachUnwrappedPiece(const QString& path, Piece piece) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    qint64 left = file.size() - 16;
    file.seek(8);
    QByteArray raw(kPiece, Qt::Uninitialized);
    while (left > 0) {
        const qint64 want = std::min<qint64>(left, kPiece);
        if (file.read(raw.data(), want) != want) return false;
        left -= want;
        piece(DecodeBase64Bytes(raw.constData(), want));
    }
    return true;
}

// Windows-1252 bytes 0x80 to 0x9F (the five undefined ones as C1 controls).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QByteArray Cp1252ToUtf8(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return text.toUtf8();
}

// Whether the unwrapped body reads as UTF-8 (valid, with a multi-byte
// sequence); pieces are checked with the incomplete sequence at their end
// carried over to the next.
bool BodyIsUtf8(const QString& path) {
    bool valid = true, multiByte = false;
    QByteArray carry;
    ForEachUnwrappedPiece(path, [&](const QByteArray& piece) {
        if (!valid) return;
        QByteArray bytes = carry + piece;
        qsizetype cut = bytes.size();
        for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const unsigned char b = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((b & 0xC0) == 0x80) continue;  // continuation byte
            if (b >= 0xC0) cut = bytes.size() - back;  // lead byte of a sequence that may be cut
            break;
        }
        carry = bytes.mid(cut);
        bytes.truncate(cut);
        if (!QByteArrayView(bytes).isValidUtf8()) valid = false;
        for (char ch : std::as_const(bytes))
            if (static_cast<unsigned char>(ch) >= 0x80) {
                multiByte = true;
                break;
            }
    });
    return valid && carry.isEmpty() && multiByte;
}

void BM_OpenChunked(benchmark::State& state, int target) {
    Corpus& c = GetCorpus(target);
    IterationTimer timer(state, Key("OpenChunked", c));
    for (auto _ : state) {
        timer.Start();
        const bool utf8 = BodyIsUtf8(c.file);
        QXmlStreamReader xml;
        qsizetype touched = 0;
        bool ended = false, failed = false;
        ForEachUnwrappedPiece(c.file, [&](const QByteArray& piece) {
            xml.addData(utf8 ? piece : Cp1252ToUtf8(piece));
            while (!ended && !failed) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) touched += xml.attributes().size();
                else if (token == QXmlStreamReader::EndDocument) ended = true;
                else if (token == QXmlStreamReader::Invalid) {
                    if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) failed = true;
                    break;
                }
            }
        });
        benchmark::DoNotOptimize(touched);
        timer.Stop();
        if (touched != c.attributes || failed) state.SkipWithError("chunked read went wrong");
    }
    SetCounters(state, c, timer);
}

void BM_Save(benchmark::State& state, int target) {
    Corpus& c = GetCorpus(target);
    IterationTimer timer(state, Key("Save", c));
    const QString out = TempPath(QStringLiteral("save-%1.cvd").arg(target));
    for (auto _ : state) {
        timer.Start();
        SaveFileTo(c.loaded->doc, false, out);
        timer.Stop();
    }
    if (QFileInfo(out).size() != c.savedSize) state.SkipWithError("saved file has an unexpected size");
    SetCounters(state, c, timer);
}

// The bare save: the same elements and attribute strings through a
// QXmlStreamWriter, the file wrapping, and a plain write of the bytes. The
// durable variant writes like the document save does (temporary file, flushed
// to disk, renamed over the old one), to show what that part costs.
void BM_SaveBaseline(benchmark::State& state, int target, bool durable) {
    Corpus& c = GetCorpus(target);
    IterationTimer timer(state, Key(durable ? "SaveBaseDurable" : "SaveBase", c));
    const QString out = TempPath(QStringLiteral("baseline-%1.cvd").arg(target));
    for (auto _ : state) {
        timer.Start();
        const QByteArray content = WrapDocumentBody(BaselineXml(c.events));
        bool written = false;
        if (durable) {
            QSaveFile file(out);
            written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
        } else {
            QFile file(out);
            written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
            file.close();
        }
        timer.Stop();
        if (!written) state.SkipWithError("cannot write");
    }
    if (QFileInfo(out).size() != c.savedSize) state.SkipWithError("baseline file has an unexpected size");
    SetCounters(state, c, timer);
}

// Reference for a streamed save: the XML writer writes straight into a device
// that turns each piece into the scrambled base64 and appends it to the file,
// so no buffer holds the whole document (as text, bytes or base64). A first
// pass over the attribute texts decides the byte form, as the whole-text
// encoder does: UTF-8 as soon as one character has no Windows-1252 byte.
class ScrambledFileDevice : public QIODevice {
public:
    explicit ScrambledFileDevice(QFile& file) : m_file(file) { open(QIODevice::WriteOnly); }
    bool Finish() {
        Flush(true);
        return m_ok && m_file.write("eof=true", 8) == 8;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        m_pending.append(data, length);
        if (m_pending.size() >= kPiece) Flush(false);
        return length;
    }

private:
    void Flush(bool all) {
        // Whole groups of three bytes encode the same alone as in the whole text.
        const qsizetype take = all ? m_pending.size() : m_pending.size() / 3 * 3;
        const QByteArray body = EncodeBase64Bytes(m_pending.left(take));
        if (m_file.write(body) != body.size()) m_ok = false;
        m_pending.remove(0, take);
    }
    static constexpr qsizetype kPiece = 192 * 1024;
    QFile& m_file;
    QByteArray m_pending;
    bool m_ok = true;
};

// Whether some text has a character that Windows-1252 cannot hold.
bool NeedsUtf8(const std::vector<XmlEvent>& events) {
    for (const XmlEvent& e : events)
        for (const auto& attribute : e.attributes)
            for (QChar ch : attribute.second) {
                const char16_t u = ch.unicode();
                if (u < 0x80 || (u >= 0xA0 && u < 0x100)) continue;
                bool mapped = false;
                for (char16_t h : kCp1252High) mapped = mapped || h == u;
                if (!mapped) return true;
            }
    return false;
}

void BM_SaveChunked(benchmark::State& state, int target) {
    Corpus& c = GetCorpus(target);
    IterationTimer timer(state, Key("SaveChunked", c));
    const QString out = TempPath(QStringLiteral("chunked-%1.cvd").arg(target));
    for (auto _ : state) {
        timer.Start();
        const bool utf8 = NeedsUtf8(c.events);
        QFile file(out);
        bool written = false;
        if (utf8 && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("xmlText=", 8) == 8) {
            ScrambledFileDevice device(file);
            QXmlStreamWriter xml(&device);
            for (const XmlEvent& e : c.events) {
                if (e.start) {
                    xml.writeStartElement(e.name);
                    for (const auto& [name, value] : e.attributes) xml.writeAttribute(name, value);
                } else {
                    xml.writeEndElement();
                }
            }
            written = !xml.hasError() && device.Finish();
        }
        file.close();
        timer.Stop();
        // The reference covers documents written as UTF-8 only (the generated ones are).
        if (!utf8) state.SkipWithError("document would be written as Windows-1252");
        else if (!written) state.SkipWithError("cannot write");
    }
    QFile written(out);
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != WrapDocumentBody(BaselineXml(c.events)))
        state.SkipWithError("chunked file differs from the whole-buffer one");
    SetCounters(state, c, timer);
}

void RegisterAll() {
    struct Size {
        int target;
        const char* label;
        int iterations;
    };
    const Size sizes[] = {{10000, "10k", 40}, {100000, "100k", 9}};
    for (const Size& s : sizes) {
        const int t = s.target;
        auto add = [&](const char* op, auto fn) {
            benchmark::RegisterBenchmark((std::string(op) + "/" + s.label).c_str(), fn)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(s.iterations);
        };
        add("Open", [t](benchmark::State& st) { BM_Open(st, t); });
        add("OpenBase", [t](benchmark::State& st) { BM_OpenBaseline(st, t); });
        add("OpenChunked", [t](benchmark::State& st) { BM_OpenChunked(st, t); });
        add("Save", [t](benchmark::State& st) { BM_Save(st, t); });
        add("SaveBase", [t](benchmark::State& st) { BM_SaveBaseline(st, t, false); });
        add("SaveBaseDurable", [t](benchmark::State& st) { BM_SaveBaseline(st, t, true); });
        add("SaveChunked", [t](benchmark::State& st) { BM_SaveChunked(st, t); });
    }
}

// ---------------------------------------------------------------------------
// Summary

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median of the wall (or CPU) times of one benchmark, in milliseconds; -1 when it did not run.
double MedianMs(const std::string& key, bool cpu) {
    auto it = AllSamples().find(key);
    if (it == AllSamples().end()) return -1;
    return Median(cpu ? it->second.cpu : it->second.wall) * 1e3;
}

std::string Fmt(double v, const char* format) {
    if (v < 0) return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string Ratio(double a, double b) { return a < 0 || b <= 0 ? "n/a" : Fmt(a / b, "%.2f"); }

void PrintTable(bool cpu) {
    std::printf("\n%s, median iteration, ms. Goals: open <= 2x its baseline, save <= 2x its baseline, "
                "time(100k)/time(10k) <= 11.\n\n",
                cpu ? "Thread CPU time" : "Wall clock");
    std::printf("| size | open | open baseline | ratio | save | save baseline | ratio | scaling open | scaling save "
                "| save baseline, durable write | ratio | open, chunked reference | save, chunked reference |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const char* l : {"10k", "100k"}) {
        const std::string s = l;
        auto ms = [&](const char* op) { return MedianMs(std::string(op) + "/" + s, cpu); };
        const double open = ms("Open"), openBase = ms("OpenBase"), save = ms("Save"), saveBase = ms("SaveBase");
        const double durable = ms("SaveBaseDurable"), chunked = ms("OpenChunked"), saveChunked = ms("SaveChunked");
        std::string openScaling = "-", saveScaling = "-";
        if (s == "100k") {
            openScaling = Ratio(open, MedianMs("Open/10k", cpu));
            saveScaling = Ratio(save, MedianMs("Save/10k", cpu));
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", l, Fmt(open, "%.1f").c_str(),
                    Fmt(openBase, "%.1f").c_str(), Ratio(open, openBase).c_str(), Fmt(save, "%.1f").c_str(),
                    Fmt(saveBase, "%.1f").c_str(), Ratio(save, saveBase).c_str(), openScaling.c_str(),
                    saveScaling.c_str(), Fmt(durable, "%.1f").c_str(), Ratio(save, durable).c_str(),
                    Fmt(chunked, "%.1f").c_str(), Fmt(saveChunked, "%.1f").c_str());
    }
}

void PrintSummary() {
    PrintTable(false);
    PrintTable(true);
    std::printf("\nPer-iteration wall-clock spread (ms):\n");
    for (const auto& [key, v] : AllSamples()) {
        if (v.wall.empty()) continue;
        const auto [lo, hi] = std::minmax_element(v.wall.begin(), v.wall.end());
        std::printf("  %-22s %8.1f .. %8.1f  (%zu iterations)\n", key.c_str(), *lo * 1e3, *hi * 1e3, v.wall.size());
    }
    const Corpus* small = FindCorpus(10000);
    const Corpus* large = FindCorpus(100000);
    if (small && large)
        std::printf("\nscaling = time(100k) / time(10k); the 100k document holds %s times the objects of the 10k one\n",
                    Ratio(large->objects, small->objects).c_str());
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Memory

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
    return -1;
}

// Runs in a fresh process: opens the file once and reports the peak growth of
// the resident set beyond the size of the file, per object.
int MemoryProbe(const QString& path) {
    const qint64 fileSize = QFileInfo(path).size();
    const long before = StatusKb("VmRSS");
    auto open = std::make_unique<OpenDocument>();
    LoadFile(open->ops, path);
    const long peak = StatusKb("VmHWM");
    const long after = StatusKb("VmRSS");
    const int objects = CountObjects(open->ops);
    const double beyond = double(peak - before) * 1024.0 - double(fileSize);
    std::printf("memory probe: %d objects, file %lld bytes, RSS before open %ld KiB, peak %ld KiB, "
                "after open %ld KiB\n",
                objects, static_cast<long long>(fileSize), before, peak, after);
    std::printf("memory: %.0f bytes per object beyond the file (peak; goal <= 1024)\n", beyond / objects);
    std::printf("memory: %.0f bytes per object held once open (RSS after open - RSS before, file not subtracted)\n",
                double(after - before) * 1024.0 / objects);
    // The texts themselves (names and texts as UTF-16, with their allocation
    // headers): what any in-memory model of QStrings has to hold.
    double texts = 0;
    auto add = [&](const QString& t) {
        if (!t.isEmpty()) texts += double(t.capacity()) * 2 + 32;
    };
    const ConversationDocument& d = open->doc;
    for (const Agent& a : d.Agents) add(a.txtName);
    for (const Nodule& c : d.nodules) add(c.txtName), add(c.txtText);
    for (const Alternative& r : d.alternatives) add(r.txtName), add(r.txtText);
    for (const aside& t : d.Asides) add(t.txtName), add(t.txtText);
    std::printf("memory: of which %.0f bytes per object are the names and texts (UTF-16 with headers)\n",
                texts / objects);
    std::printf("memory: transient peak during the open %.0f bytes per object (peak - RSS after open)\n",
                double(peak - after) * 1024.0 / objects);
    std::fflush(stdout);
    return 0;
}

// Runs the probe in a child process, so nothing this process did counts.
int RunProbeChild(const QString& path) {
    std::fflush(stdout);
    std::fflush(stderr);
    const QByteArray file = path.toLocal8Bit();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        char self[] = "/proc/self/exe";
        char flag[] = "--memory-probe";
        char* argv[] = {self, flag, const_cast<char*>(file.constData()), nullptr};
        execv(self, argv);
        std::perror("execv");
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

QString MemoryFile() {
    const QString path = TempPath(QStringLiteral("conversation-100000.cvd"));
    if (!QFileInfo::exists(path)) WriteCorpusFile(100000, path);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    SetConversationID(kConversationId);
    if (argc >= 3 && std::strcmp(argv[1], "--memory-probe") == 0) return MemoryProbe(QString::fromLocal8Bit(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "--generate") == 0) {
        const GeneratedCounts counts = WriteCorpusFile(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
        std::printf("%d objects written\n", counts.Total());
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--open-save") == 0) {
        OpenDocument open;
        const auto t0 = Clock::now();
        LoadFile(open.ops, QString::fromLocal8Bit(argv[2]));
        const auto t1 = Clock::now();
        SaveFileTo(open.doc, false, QString::fromLocal8Bit(argv[3]));
        const auto t2 = Clock::now();
        std::printf("%d objects; open %.1f ms, save %.1f ms\n", CountObjects(open.ops), Seconds(t0, t1) * 1e3,
                    Seconds(t1, t2) * 1e3);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
        return RunProbeChild(argc >= 3 ? QString::fromLocal8Bit(argv[2]) : MemoryFile());

    bool memory = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-memory") == 0) memory = false;
        else args.push_back(argv[i]);
    }
    int n = int(args.size());
    args.push_back(nullptr);
    RegisterAll();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    const auto started = Clock::now();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!AllSamples().empty()) PrintSummary();
    int rc = 0;
    if (memory) {
        std::printf("\n");
        rc = RunProbeChild(MemoryFile());
    }
    std::printf("\nwhole run: %.1f s\n", Seconds(started, Clock::now()));
    return rc;
}
