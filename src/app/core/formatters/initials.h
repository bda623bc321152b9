#pragma once

#include <QString>

namespace corvela {

// A person's initials for both interfaces: "?" for a blank name; the first character of
// the first word and, with two or more words, of the last word, upper-cased.
QString personInitials(const QString &name);

} // namespace corvela
