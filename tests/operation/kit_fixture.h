#pragma once

#include "manifest/xml_document.h"
#include "operation/trim_session.h"
#include "support/temp_dir.h"
#include "trim_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::test {

// Installfeatures with shared requirements, a hidden one, a required one, a
// case difference and an id that occurs twice.
extern const std::vector<FeatureRecipe> kFeatures;
// An update site with names without dots, dot files and folders, an unpacked
// plug-in folder, letter-case differences and links.
extern const std::vector<SiteEntry> kSite;
// What removing Opt.Editor and Opt.Tools from that kit deletes, sorted.
extern const std::vector<std::string> kExpectedDeleted;

std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& removed);

// Id and name attribute of every installfeature element, in document order.
std::vector<std::pair<std::string, std::string>> InstallFeaturesOf(const XmlDocument& document);
std::vector<std::pair<std::string, std::string>> InstallFeaturesOf(const std::filesystem::path& manifest);

// A kit built from the site entries and features, a temporary root for the
// runs, a start folder without tools and a file outside that a link names.
class KitFixture {
public:
    // The tools engine's stages are what these tests follow; a test of both
    // engines chooses its own.
    KitFixture()
    {
        session.SetEngine(EngineKind::Tools);
        Build(kFeatures, kSite);
    }

    void Build(const std::vector<FeatureRecipe>& features, std::vector<SiteEntry> site);

    // A job of the session, run, and its result taken in as a front end does.
    TrimJobResult Trim(StageObserver& runObserver);

    ::testing::AssertionResult LoadAndSelect(const std::vector<WideString>& ids);

    std::filesystem::path Kit() const { return temp.path() / "kit"; }
    std::filesystem::path Site() const { return temp.path() / "site"; }
    std::filesystem::path Archive() const { return Kit() / "updateSite.zip"; }
    std::filesystem::path Manifest() const { return Kit() / "deploy" / "install.xml"; }
    std::filesystem::path TempRoot() const { return temp.path() / "tmp"; }
    std::filesystem::path Start() const { return temp.path() / "start"; }
    std::filesystem::path Outside() const { return temp.path() / "outside" / "secret.txt"; }

    TempDir temp;
    TrimSession session;
    RecordingObserver observer;
};

} // namespace vorlane::test
