#pragma once

#include "core/file/DocumentFile.h"

#include <QString>

namespace talvero {

// A quick reading of the XML the program itself writes for clipboard fragments:
// elements with attributes, whitespace between them, the five predefined entities
// and character references in attribute values. Anything else (declarations,
// comments, processing instructions, text, namespaces, literal line breaks or
// tabs in attribute values, anything not well-formed) makes it give up with
// false, and the caller reads the text with the full XML reader, whose verdict
// stands. When it succeeds, elements holds what the full reader would give.
bool ReadSimpleXmlElements(const QString& xml, FragmentElements& elements);

}  // namespace talvero
