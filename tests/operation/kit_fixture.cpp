/*
 * Builds the kit that the removal tests work on, and drives a session over it. Build writes a site
 * tree, zips it into the kit's archive and writes a manifest from the feature recipes;
 * LoadAndSelect then loads that kit and picks features, and Trim runs the job. The feature list,
 * the site and the expected deletions belong together: a change to one of them usually means a
 * change to the others.
 */
#include "kit_fixture.h"

#include <algorithm>
#include <optional>

namespace fs = std::filesystem;

namespace vorlane::test {

// Opt.Editor and Keep.Core share the core feature, so removing Opt.Editor leaves the core jar. The
// hidden entry's x.org.sample.viewer.y likewise keeps the viewer jar that Opt.Tools asks for.
const std::vector<FeatureRecipe> kFeatures = {
    Feature("Keep.Core", "Core").Required("true").Requires("org.sample.core.feature"),
    Feature("Opt.Editor", "Editor")
        .Requires("org.sample.editor.feature")
        .Requires("org.sample.core.feature")
        .Requires("LICENSE"),
    Feature("Opt.Tools", "Tools").Requires("com.tools.plugin.x").Requires("org.sample.viewer.feature"),
    // Never listed, still kept: protects what it shares; a case difference protects nothing.
    Feature("Hidden.Thing", "Hidden")
        .Show("false")
        .Requires("x.org.sample.viewer.y")
        .Requires("Org.Sample.Editor.feature"),
    Feature("Opt.Editor", "Editor again").Requires("org.sample.editor.feature"),
    Feature("Opt.Other", "Other").Requires("com.tools.keep.feature"),
};

// The third field is a link's target. The link that leads out of the site is added in Build,
// because its target lies in the fixture's own temporary folder.
const std::vector<SiteEntry> kSite = {
    {"LICENSE", "license text\n", ""},
    {"dir.x/in", "no dot in this name\n", ""},
    {".hidden", "dot file\n", ""},
    {".cache/org.sample.editor_1.jar", "below a dot folder\n", ""},
    {"site.xml", "<site/>\n", ""},
    {"empty/", "", ""},
    {"org.sample.editor.readme", "root file of the editor\n", ""},
    {"features/org.sample.editor.feature_1.0.jar", "editor feature\n", ""},
    {"features/ORG.SAMPLE.EDITOR.extra.jar", "other case\n", ""},
    {"features/org.sample.editorial.jar", "longer name, same beginning\n", ""},
    {"features/org.sample.core.feature_1.0.jar", "core feature\n", ""},
    {"plugins/org.sample.editor_1.0/plugin.xml", "<plugin/>\n", ""},
    {"plugins/org.sample.editor_1.0/lib/deep.jar", "deep\n", ""},
    {"plugins/org.sample.editor_1.0/.inner", "dot file in a selected folder\n", ""},
    {"plugins/org.sample.editor_1.0/.meta/x", "dot folder in a selected folder\n", ""},
    {"plugins/org.sample.viewer_1.jar", "viewer\n", ""},
    {"plugins/com.tools.plugin.x_2.jar", "tools plug-in\n", ""},
    {"plugins/com.tools.keep_1.jar", "kept tools\n", ""},
    {"keep.link", "", "LICENSE"},
};

// Sorted by bytes, so capitals come before small letters and '.' before '_'. The file .inner goes
// with its plug-in folder, but .meta/x in the same folder stays and is therefore not listed.
const std::vector<std::string> kExpectedDeleted = {
    "features/ORG.SAMPLE.EDITOR.extra.jar",     "features/org.sample.editor.feature_1.0.jar",
    "features/org.sample.editorial.jar",        "org.sample.editor.readme",
    "plugins/com.tools.plugin.x_2.jar",         "plugins/org.sample.editor.link",
    "plugins/org.sample.editor_1.0/.inner",     "plugins/org.sample.editor_1.0/lib/deep.jar",
    "plugins/org.sample.editor_1.0/plugin.xml",
};

std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& removed)
{
    // The order of the remaining names is kept, so a sorted list stays sorted; a removed name that
    // does not occur has no effect.
    std::erase_if(names, [&](const std::string& name) {
        return std::find(removed.begin(), removed.end(), name) != removed.end();
    });
    return names;
}

std::vector<std::pair<std::string, std::string>> InstallFeaturesOf(const XmlDocument& document)
{
    std::vector<std::pair<std::string, std::string>> found;
    const std::optional<std::vector<xmlNode*>> nodes = SelectNodeList(document, nullptr, u"//installfeature");
    if (!nodes)
        return found;
    // A missing attribute becomes an empty string, so the element still counts. The values are
    // copied out, and the result does not depend on the document's lifetime.
    for (xmlNode* node : *nodes)
        found.emplace_back(WideToNarrow(ReadAttribute(node, u"id").value_or(u"")),
                           WideToNarrow(ReadAttribute(node, u"name").value_or(u"")));
    return found;
}

std::vector<std::pair<std::string, std::string>> InstallFeaturesOf(const fs::path& manifest)
{
    // A manifest that cannot be loaded is replaced by an empty document here, so the load error
    // itself is not reported.
    return InstallFeaturesOf(LoadXmlDocument(manifest.string()).value_or(XmlDocument()));
}

void KitFixture::Build(const std::vector<FeatureRecipe>& features, std::vector<SiteEntry> site)
{
    // The constructor has already built a kit once, so a test that calls Build again must not find
    // files of the first one. Removing the site deletes the link in it, not the file it names.
    fs::remove_all(Kit());
    fs::remove_all(Site());
    WriteFile(Outside(), "never touched\n");
    site.push_back({"plugins/org.sample.editor.link", "", Outside().string()});
    WriteSite(Site(), site);
    // Creates the kit folder along with deploy; the archive and the manifest are written into them
    // next.
    fs::create_directories(Kit() / "deploy");
    ZipWithTool(Site(), Archive());
    WriteFile(Manifest(), ManifestXml(features));
    fs::create_directories(TempRoot());
    fs::create_directories(Start());
    session.DiscoverTools();
    session.SetTempRoot(TempRoot().string());
}

TrimJobResult KitFixture::Trim(StageObserver& runObserver)
{
    Result<TrimJob> job = session.MakeJob();
    // Without a job there is nothing to adopt: the reason is handed back in outcome and the
    // session is left alone.
    if (!job) {
        TrimJobResult refused;
        refused.outcome = job.status();
        return refused;
    }
    TrimJobResult result = std::move(job).value().Run(runObserver);
    session.Adopt(result);
    return result;
}

::testing::AssertionResult KitFixture::LoadAndSelect(const std::vector<WideString>& ids)
{
    const Status loaded = session.LoadKit(Kit().string() + "/");
    if (!loaded)
        return ::testing::AssertionFailure() << loaded.message();
    // The ids are looked up in the kit just loaded, so the load has to come first.
    const Status selected = session.SelectFeatures(ids);
    if (!selected)
        return ::testing::AssertionFailure() << selected.message();
    return ::testing::AssertionSuccess();
}

} // namespace vorlane::test
