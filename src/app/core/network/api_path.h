#pragma once

#include <QString>

namespace corvela {

// One record identifier as a single segment of a request path, percent-encoded as a URI
// component (letters, digits and -_.!~*'() stay as they are), so that an identifier
// from the server holding "/", "?" or "#" cannot address another resource. Identifiers
// that no encoding keeps inside their segment ("", "." and "..": the URL layer decodes
// "%2E" again) are refused with ApiError 400 before anything is sent.
QString pathId(const QString &id);

} // namespace corvela
