#include "app/chosen_path.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

namespace vorlane::app {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool SomethingAt(const NarrowString& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The one entry of folder that Qt shows as name, if there is exactly one.
std::optional<NarrowString> EntryShownAs(const NarrowString& folder, const QString& name)
{
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return std::nullopt;
    std::optional<NarrowString> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (QFile::decodeName(entry->d_name) != name)
            continue;
        if (found)
            return std::nullopt; // two names look alike: neither is taken for the other
        found = entry->d_name;
    }
    return found;
}

} // namespace

NarrowString FileSystemPathOf(const QString& shown)
{
    const NarrowString encoded = QFile::encodeName(shown).toStdString();
    if (encoded.empty() || SomethingAt(encoded))
        return encoded;

    // Part by part; a part that is there as encoded is taken as it is.
    NarrowString path;
    const QStringList parts = shown.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        const QString& part = parts[i];
        const NarrowString bytes = QFile::encodeName(part).toStdString();
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || SomethingAt(path + bytes)) {
            path += bytes;
            continue;
        }
        const std::optional<NarrowString> entry = EntryShownAs(path, part);
        if (!entry)
            return encoded;
        path += *entry;
    }
    return path;
}

QString ShownPath(const NarrowString& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

} // namespace vorlane::app
