#pragma once

#include "core/editing/ConversationTree.h"
#include "core/editing/MemoryTree.h"
#include "core/file/DocumentFile.h"
#include "core/model/ConversationDocument.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace talvero::fuzz {

// Checks that meet faults whose fixes are under way. Off, the check still runs but
// forgives exactly that fault (see each flag). TALVERO_FUZZ_STRICT=1 in the
// environment turns them all on without rebuilding, a comma list of the names in
// brackets only those. Turn a flag on for good once its fix is in.
struct KnownFaultChecks {
    // Reopening keeps every identifier. Off: identifiers are compared up to a
    // consistent renumbering. [identifiers]
    bool identifiersSurviveReopen = true;
    // The conversation name reopens exactly as typed. Off: it is not compared.
    // [conversation-name]
    bool conversationNameSurvivesReopen = true;
    // Cutting a pasted object and pasting it back in the same place gives back
    // the same document. Off: not tried. [cut-paste]
    bool cutThenPasteRestores = true;
    // A name or text an author types reopens as typed. Off: the line-break token
    // words ("zVxCR", "zVxLF", "zVxCRLF") and entity texts ("&lt;", "&amp;gt;", ...)
    // are not typed: the document format's unescaping turns them into line breaks
    // and characters, and the web player reads the same format. [typed-escapes]
    bool typedEscapesSurviveReopen = false;
    // Characters XML cannot hold (C0 controls but tab, CR and LF; U+FFFE, U+FFFF)
    // are written as blanks. Off: the author types blanks in their place.
    // [control-characters]
    bool controlCharactersKept = true;
};

const KnownFaultChecks& Checks();

// The run identifier the fuzz targets use, so fragments can name this run.
inline const QString kFuzzRunId = QStringLiteral("FuzzRn");

// A document with an in-memory tree and the operations over both.
struct FuzzDocument {
    ConversationDocument doc;
    MemoryTree tree;
    ConversationTree ops{doc, tree};
};

// Prints what went wrong and aborts, so the fuzzer keeps the input.
[[noreturn]] void Violation(const char* what, const QString& detail = QString());
inline void Require(bool condition, const char* what, const QString& detail = QString()) {
    if (!condition) Violation(what, detail);
}

// The fuzzer's bytes as a text, the way the clipboard or an XML file would give it.
QString TextOf(const uint8_t* data, size_t size);

// The document's XML in document mode, with the fuzz run's identifier.
QString SavedXml(const ConversationDocument& doc);

void RequireConsistent(const FuzzDocument& d, const char* when);
void RequireEmpty(const FuzzDocument& d, const char* when);

// Opens content into a fresh document and checks the contract: it reads into a
// consistent document that saves and reopens to the same XML, or it gives the
// damaged-file error (plain XML: may also not parse) and leaves the document
// empty. Returns whether it was read.
bool OpenChecked(const QByteArray& content, bool scrambled);

// The open document, saved (as XML and as a document file) and opened again,
// gives the same XML.
void RequireReopensToSameXml(const FuzzDocument& d);

}  // namespace talvero::fuzz
