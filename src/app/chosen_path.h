#pragma once

#include "sys/strings.h"

#include <QString>

namespace vorlane::app {

// The file system's bytes for a path that Qt shows as text (a file dialog's
// answer, say). Qt decodes a name that is not UTF-8 with replacement
// characters, so encoding it back gives other bytes; each part of the path
// that is not there as encoded is looked for among the entries of its folder
// whose shown name is that part. Where none or several match, the encoded
// text stays, and loading says that nothing is there.
NarrowString FileSystemPathOf(const QString& shown);

// The text that shows a path of the file system.
QString ShownPath(const NarrowString& path);

} // namespace vorlane::app
