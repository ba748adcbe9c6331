/*
 * Maps between language codes and the properties files in a kit's deploy folder, in both
 * directions. LanguageCandidates only builds paths, without looking whether the files exist;
 * KitLanguages reads the folder and keeps the codes that IsLanguageCode accepts. Both get the
 * folder from DeployFolder, so they agree on where it lies.
 */
#include "l10n/kit_languages.h"

#include "sys/file_ops.h"
#include "sys/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace vorlane {

namespace {

constexpr std::string_view kStem = "install_";
constexpr std::string_view kSuffix = ".properties";
constexpr std::string_view kDeployFolder = "deploy/";

NarrowString DeployFolder(NarrowString kitFolder)
{
    AddTrailingSeparator(kitFolder);
    return kitFolder + NarrowString(kDeployFolder);
}

} // namespace

bool IsLanguageCode(std::string_view code)
{
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    };
    return !code.empty() && std::all_of(code.begin(), code.end(), allowed);
}

std::vector<NarrowString> LanguageCandidates(const NarrowString& kitFolder, std::string_view language)
{
    const NarrowString stem = DeployFolder(kitFolder) + NarrowString(kStem);
    std::vector<NarrowString> codes{NarrowString(language)};
    // "pt_BR" gives pt_BR, pt, en; "en" gives en twice, and the search below keeps the first.
    if (language.size() > 2)
        codes.emplace_back(language.substr(0, 2));
    codes.emplace_back(kDefaultLanguage);
    std::vector<NarrowString> candidates;
    for (const NarrowString& code : codes) {
        NarrowString candidate = stem + code + NarrowString(kSuffix);
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<NarrowString> KitLanguages(const NarrowString& kitFolder)
{
    std::vector<NarrowString> languages;
    UniqueFd folder(::open(DeployFolder(kitFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!folder.valid())
        return languages;
    const DirPtr dir(::fdopendir(folder.get()));
    if (!dir)
        return languages;
    // A successful fdopendir takes over the descriptor; without the release it would be closed
    // twice. On failure the UniqueFd still closes it.
    folder.release(); // the folder stream owns it now
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // The length test drops "install_.properties", 19 characters that leave no code;
        // "install_de.properties" has 21 and leaves two.
        if (!name.starts_with(kStem) || !name.ends_with(kSuffix) || name.size() <= kStem.size() + kSuffix.size())
            continue;
        const std::string_view code = name.substr(kStem.size(), name.size() - kStem.size() - kSuffix.size());
        struct stat info {};
        // Asking relative to the open folder checks the entry just listed, even if the folder's
        // path has changed meanwhile.
        if (!IsLanguageCode(code) || ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        languages.emplace_back(code);
    }
    // readdir promises no order.
    std::sort(languages.begin(), languages.end());
    return languages;
}

} // namespace vorlane
