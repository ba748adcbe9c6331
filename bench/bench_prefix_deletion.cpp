// Deletion stage on an expanded update site: one walk testing every entry
// against all prefixes, against a walk of every folder for each prefix.
//
// Usage: bench_prefix_deletion [folders] [prefixes]   (default 20000 500)

#include "plan/prefix_deletion.h"
#include "support/reference_walks.h"
#include "sys/directory_ops.h"
#include "sys/temp_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vorlane;
using test::DeleteMatchingFiles;
using test::FindSubdirectories;

namespace {

// Folders of one plug-in below plugins/<id>_<version>/.
const std::vector<std::string> kPluginFolders = {
    "META-INF", "lib", "lib/native", "lib/native/x86_64", "icons", "icons/full", "schema", "about_files", "src"};
// Touch creates no folders, so the folder part of each path here has to be listed in
// kPluginFolders.
const std::vector<std::string> kPluginFiles = {
    "plugin.xml",           "META-INF/MANIFEST.MF", "lib/core.jar", "lib/native/x86_64/libcore.so",
    "icons/full/obj16.png", "about.html",           "LICENSE"};

// The running number at the end makes each id unique, while the area repeats every 37 plug-ins.
// PluginId(1) is com.acme.area1.module1 and PluginId(38) is com.acme.area1.module38.
std::string PluginId(std::size_t n) { return "com.acme.area" + std::to_string(n % 37) + ".module" + std::to_string(n); }

void Touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

// A benchmark whose work failed measures nothing: it stops.
void Require(bool done, const char* what)
{
    if (!done) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

void MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// plugins/<id>_<version>/... with a jar per plug-in beside the folders, and
// features/<id>_<version>/ with its feature.xml. Returns the folder count.
std::size_t BuildSite(const std::string& root, std::size_t plugins)
{
    // The root is not counted here; main adds it. Each plug-in brings 11 folders (its own, nine
    // below it and one under features) and 9 files (seven inside, the source jar and feature.xml).
    std::size_t folders = 0;
    const auto folder = [&](const std::string& path) {
        MakeFolder(path);
        ++folders;
    };
    folder(root + "plugins");
    folder(root + "features");
    for (std::size_t n = 0; n < plugins; ++n) {
        const std::string id = PluginId(n) + "_1." + std::to_string(n % 9) + ".0.v2024";
        const std::string plugin = root + "plugins/" + id + "/";
        MakeFolder(plugin);
        ++folders;
        // mkdir makes one level at a time, so the list has to name a parent before its children:
        // lib, then lib/native, then lib/native/x86_64.
        for (const std::string& sub : kPluginFolders)
            folder(plugin + sub);
        for (const std::string& file : kPluginFiles)
            Touch(plugin + file);
        Touch(root + "plugins/" + id + ".source.jar");
        folder(root + "features/" + id);
        Touch(root + "features/" + id + "/feature.xml");
    }
    Touch(root + "artifacts.jar");
    Touch(root + "content.jar");
    return folders;
}

// The work runs once and is not repeated for a best time, because a deletion consumes the site and
// a second run would find nothing to delete.
double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t CountFiles(const std::string& root)
{
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files += entry.is_directory() ? 0 : 1;
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t wantedFolders = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    const std::size_t prefixCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
    // Two folders per plug-in lie outside kPluginFolders: its own and the one under features. With
    // the default, 20000 / 11 gives 1818 plug-ins and 19,998 folders; plugins, features and the
    // site itself bring the total to 20,001.
    const std::size_t plugins = wantedFolders / (2 + kPluginFolders.size());

    const Result<std::string> made = MakePrivateDirectory(TempRoot(), "vorlane-bench-");
    if (!made) {
        std::fprintf(stderr, "%s\n", made.message().c_str());
        return 1;
    }
    const std::string& area = *made;
    const std::string site = area + "site/";
    const std::string& siteText = site;

    // Prefixes as the planning makes them: leading parts of feature ids,
    // spread over the site, a few of them matching nothing.
    std::vector<WideString> prefixes;
    for (std::size_t i = 0; i < prefixCount; ++i) {
        // The range reaches about 5% past the plug-ins: 1818 + 90 + 1 = 1909, and numbers from
        // 1818 up match nothing. Multiplying by 7919 scatters the picks, so i = 1 gives 283, and
        // the 500 default prefixes are all different.
        const std::size_t n = (i * 7919) % (plugins + plugins / 20 + 1);
        // The underscore ends the id, so the prefix for module1 does not also take in module10 or
        // module100.
        prefixes.push_back(NarrowToWide(PluginId(n) + "_"));
    }

    MakeFolder(siteText);
    const std::size_t folders = BuildSite(siteText, plugins) + 1;
    const std::size_t files = CountFiles(siteText);
    std::size_t oneWalkDeleted = 0;
    const double oneWalk = Seconds([&] { oneWalkDeleted = DeleteMatchingPrefixes(site, prefixes).deletedFiles; });
    const std::size_t oneWalkLeft = CountFiles(siteText);
    // The site has to be gone before the second measurement, since MakeFolder stops the program if
    // the folder already exists. BuildSite derives all names from the counter, so both methods
    // start from the same tree.
    Require(RemoveDirectoryTree(site), "removing the site");

    MakeFolder(siteText);
    BuildSite(siteText, plugins);
    const double perPrefix = Seconds([&] {
        // The folders are listed once, inside the measured time, and the list serves all prefixes.
        // With the defaults, 500 prefixes over about 20,000 folders come to some ten million
        // calls.
        std::vector<std::string> list;
        Require(FindSubdirectories(site, list), "listing the folders");
        for (const WideString& prefix : prefixes) {
            const WideString pattern = prefix + u"*.*";
            Require(DeleteMatchingFiles(site, pattern), "deleting by pattern");
            for (const std::string& folder : list)
                Require(DeleteMatchingFiles(folder, pattern), "deleting by pattern");
        }
    });
    // Both must leave the same tree: as many files, and nothing that the one
    // walk would still delete.
    const std::size_t perPrefixLeft = CountFiles(siteText);
    // This call may itself delete files, so it has to follow the count of what the per-prefix walk
    // left. Zero deletions means that walk missed nothing the one walk would take.
    const FileDeletion check = DeleteMatchingPrefixes(site, prefixes);
    Require(RemoveDirectoryTree(site), "removing the site");
    Require(RemoveDirectoryTree(area, DotFolders::Include), "removing the work area");

    std::printf("folders: %zu, files: %zu, prefixes: %zu, files deleted: %zu\n", folders, files, prefixCount,
                oneWalkDeleted);
    std::printf("one walk:        %10.3f s\n", oneWalk);
    std::printf("walk per prefix: %10.3f s\n", perPrefix);
    std::printf("ratio:           %10.1f x\n", perPrefix / oneWalk);
    // Equal leftovers alone would not show that the reported number of deletions is right, so
    // files left plus files deleted must also give the original count. A mismatch makes the exit
    // code 1.
    if (check.deletedFiles != 0 || oneWalkLeft != perPrefixLeft || oneWalkLeft + oneWalkDeleted != files) {
        std::printf("MISMATCH: one walk left %zu files, walk per prefix %zu\n", oneWalkLeft, perPrefixLeft);
        return 1;
    }
    return 0;
}
