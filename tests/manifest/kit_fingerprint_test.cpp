/*
 * Checks that a kit's fingerprint, taken when the kit is loaded, later tells whether the kit's
 * files are still the same. The two files are judged differently: the manifest by its bytes alone,
 * so a new copy with equal content passes, and the archive as a file on disk, so replacing or
 * touching it counts as a change even with equal bytes. The tests write both files, take a
 * fingerprint, alter something and compare again. Fingerprints are taken directly and also through
 * LoadManifest.
 */
#include "manifest/kit.h"
#include "manifest/kit_fingerprint.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

const std::string kManifest =
    "<?xml version=\"1.0\"?>\n<install>\n  <installfeature id=\"a\" show=\"true\"/>\n</install>\n";
const std::string kArchive = "PK\5\6 archive bytes";

// The helpers are public because the change functions below receive a FingerprintTest reference,
// and a derived test class cannot reach protected members through a reference to its base.
class FingerprintTest : public testing::Test {
public:
    FingerprintTest()
    {
        WriteFile(Archive(), kArchive);
        WriteFile(Manifest(), kManifest);
    }
    std::string Folder() const { return dir.folder(); }
    fs::path Archive() const { return dir.path() / "updateSite.zip"; }
    fs::path Manifest() const { return dir.path() / "deploy/install.xml"; }
    Status Check(const KitFingerprint& loaded) const
    {
        return CheckKitUnchanged(loaded, Manifest().string(), Archive().string());
    }

    TempDir dir;
};

// Sets a file's modification time to a given second and nanosecond.
void SetModified(const fs::path& path, long seconds, long nanoseconds)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(FingerprintTest, TellsAChangedKitFromAnUnchangedOne)
{
    struct Case {
        const char* what;
        std::function<void(const FingerprintTest&)> change;
        bool changed;
    };
    // Writing the manifest again alters its times but not the verdict. The nanosecond case moves
    // the archive from 1 to 2 nanoseconds within the same second, so comparing whole seconds would
    // miss it.
    const Case cases[] = {
        {"nothing done", [](const FingerprintTest&) {}, false},
        {"manifest written again with the same bytes",
         [](const FingerprintTest& t) { WriteFile(t.Manifest(), kManifest); }, false},
        {"manifest replaced by a copy of itself",
         [](const FingerprintTest& t) {
             // Copying and then renaming puts a different file with the same bytes at the old
             // path.
             fs::copy_file(t.Manifest(), t.Manifest().string() + ".new");
             fs::rename(t.Manifest().string() + ".new", t.Manifest());
         },
         false},
        {"one byte of the manifest",
         [](const FingerprintTest& t) {
             std::string edited = kManifest;
             // The first "a" is the one in "<install>". Swapping one letter keeps the length, so
             // only a comparison of the bytes can notice it.
             edited[edited.find('a')] = 'b';
             WriteFile(t.Manifest(), edited);
         },
         true},
        {"manifest gone", [](const FingerprintTest& t) { fs::remove(t.Manifest()); }, true},
        {"archive replaced by a copy of itself",
         [](const FingerprintTest& t) {
             fs::copy_file(t.Archive(), t.Archive().string() + ".new");
             fs::rename(t.Archive().string() + ".new", t.Archive());
         },
         true},
        {"archive touched", [](const FingerprintTest& t) { SetModified(t.Archive(), 1'000'000'000, 0); }, true},
        {"archive touched a nanosecond later",
         [](const FingerprintTest& t) { SetModified(t.Archive(), 1'500'000'000, 2); }, true},
        {"archive grown", [](const FingerprintTest& t) { WriteFile(t.Archive(), kArchive + "x"); }, true},
        {"archive gone", [](const FingerprintTest& t) { fs::remove(t.Archive()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are restored for every case, since an earlier one may have changed or removed
        // them.
        WriteFile(Archive(), kArchive);
        WriteFile(Manifest(), kManifest);
        // Set after the writing, which itself updates the time, and before the fingerprint is
        // taken, so every case starts from the same known moment.
        SetModified(Archive(), 1'500'000'000, 1);
        const Result<KitFingerprint> loaded = TakeKitFingerprint(Manifest().string(), Archive().string());
        ASSERT_TRUE(loaded.ok()) << loaded.message();
        c.change(*this);
        const Status checked = Check(*loaded);
        EXPECT_EQ(checked.ok(), !c.changed);
        if (c.changed) {
            // The message is the same whichever file changed or disappeared.
            EXPECT_EQ(checked.message(), kKitChangedMessage);
        }
    }
}

TEST_F(FingerprintTest, LoadingAKitTakesTheFingerprintOfTheBytesItParsed)
{
    const vorlane::Result<std::unique_ptr<vorlane::Kit>> load = LoadManifest(Folder());
    ASSERT_TRUE(load.ok()) << load.message();
    // The loaded kit carries the manifest's exact bytes, so a later check has the content itself
    // to compare with.
    EXPECT_EQ((*load)->Fingerprint().manifestBytes, kManifest);
    EXPECT_TRUE(Check((*load)->Fingerprint()).ok());
    WriteFile(Archive(), kArchive + "more");
    EXPECT_EQ(Check((*load)->Fingerprint()).message(), kKitChangedMessage);
}

TEST_F(FingerprintTest, AManifestThatCannotBeReadNamesTheFile)
{
    fs::remove(Manifest());
    // A directory in the manifest's place exists but cannot be read as a file, which leads to a
    // different answer than "changed": taking the fingerprint fails and names the path.
    fs::create_directories(Manifest());
    const Result<KitFingerprint> taken = TakeKitFingerprint(Manifest().string(), Archive().string());
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.message(), "cannot read " + Manifest().string() + ": not a regular file");
}

} // namespace
} // namespace vorlane::test
