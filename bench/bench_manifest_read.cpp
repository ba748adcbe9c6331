// Measures how long reading a kit's installfeatures takes against libxml2's
// own parse and query of the same manifest, and how fast properties are read.
#include "l10n/properties_reader.h"
#include "manifest/install_feature_reader.h"
#include "manifest/xml_document.h"
#include "support/kit_builder.h"
#include "support/temp_dir.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Time of one call in milliseconds; what the call builds is freed by release,
// outside the measured time.
double TimeOnce(const std::function<void()>& work, const std::function<void()>& release)
{
    const auto start = Clock::now();
    work();
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    release();
    // Hand freed memory back now, so that the next run does not pay for
    // consolidating what this one left behind.
    malloc_trim(0);
    return elapsed;
}

// Installfeatures of ten requirements each, with every attribute a real
// manifest has, made by the kit builder the tests use.
void WriteManifest(const fs::path& file, int features)
{
    const auto recipe = [features](std::size_t index) {
        const int i = static_cast<int>(index);
        const std::string n = std::to_string(i);
        vorlane::test::FeatureRecipe feature = vorlane::test::Feature("Quillon.Feature" + n, "%feature" + n + ".name")
                                                   .Show(i % 3 == 0 ? "false" : "true")
                                                   .Required(i % 17 == 0 ? "true" : "false");
        feature.more = {{"description", "%feature" + n + ".description"}, {"version", "1.0." + n}, {"default", "true"}};
        for (int j = 0; j < 10; ++j) {
            const std::string part = "org.quillon.part" + std::to_string((i * 7 + j) % (features * 3 + 10));
            feature.requirements.push_back(
                {.id = part,
                 .size = std::to_string(100 + j * 37),
                 .version = "2.1." + std::to_string(j),
                 .action = j % 2 ? "install" : "uninstall",
                 .more = {{"url", "features/org.quillon.part" + std::to_string(j) + "_2.1.jar"},
                          {"match", "perfect"},
                          {"download-size", std::to_string(50 + j * 11)}}});
        }
        return feature;
    };
    vorlane::test::WriteManifest(file, static_cast<std::size_t>(features), recipe, {{"version", "3"}});
}

void WriteProperties(const fs::path& file, int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i % 50 == 0)
            text += "# section " + std::to_string(i) + "\n";
        else
            text += "feature" + std::to_string(i) + ".name = Feature number " + std::to_string(i) + " \\u00e9dition\n";
    }
    vorlane::test::WriteFile(file, text);
}

// libxml2 by itself: parse, then the two installfeature queries. selected
// receives how many nodes each query gave, to show that they did select.
xmlDoc* LibxmlParseAndQuery(const std::string& path, int (&selected)[2])
{
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    xmlXPathContext* context = xmlXPathNewContext(doc);
    // A new context has no context node, and ".//" from no node selects nothing.
    context->node = reinterpret_cast<xmlNode*>(doc);
    int i = 0;
    for (const char* query : {".//install/installfeature", ".//install/installfeature[@name and @show = \"true\"]"}) {
        xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query), context);
        selected[i++] = result != nullptr && result->nodesetval != nullptr ? result->nodesetval->nodeNr : 0;
        xmlXPathFreeObject(result);
    }
    xmlXPathFreeContext(context);
    return doc;
}

} // namespace

// Arguments, if any, are the installfeature counts to measure.
int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000, 100000};

    const vorlane::test::TempDir temp;
    const fs::path& folder = temp.path();

    // "copy ms": a plain copy of the two maps that the read built, the part of
    // the reading that only allocates and fills the records.
    std::printf("%10s %9s %11s %11s %7s %11s %9s\n", "features", "file MB", "Vorlane ms", "libxml2 ms", "ratio",
                "us/feature", "copy ms");
    for (const int features : counts) {
        const fs::path manifest = folder / ("install-" + std::to_string(features) + ".xml");
        WriteManifest(manifest, features);
        const std::string path = manifest.string();
        const int runs = features >= 100000 ? 5 : features >= 10000 ? 11 : 31;

        vorlane::XmlDocument doc;
        vorlane::InstallFeatureMap all;
        vorlane::InstallFeatureMap shown;
        std::size_t readCount = 0;
        auto readFeatures = [&] {
            vorlane::Result<vorlane::XmlDocument> loaded = vorlane::LoadXmlDocument(path);
            if (!loaded) {
                std::fprintf(stderr, "cannot load %s: %s\n", manifest.c_str(), loaded.message().c_str());
                std::exit(1);
            }
            doc = std::move(loaded).value();
            vorlane::Result<vorlane::KitFeatures> read = vorlane::ReadAllAndShownInstallFeatures(doc, false);
            if (!read) {
                std::fprintf(stderr, "cannot read the installfeatures of %s\n", manifest.c_str());
                std::exit(1);
            }
            all = std::move(read->all);
            shown = std::move(read->shown);
            readCount = all.size() + shown.size();
        };
        auto releaseFeatures = [&] {
            doc = vorlane::XmlDocument();
            all.clear();
            shown.clear();
        };
        xmlDoc* plain = nullptr;
        int selected[2] = {0, 0};
        auto parseAndQuery = [&] { plain = LibxmlParseAndQuery(manifest.string(), selected); };
        auto releasePlain = [&] { xmlFreeDoc(plain); };

        // Alternate the two so that a busy machine slows both alike; keep the best of each.
        double ours = 1e300;
        double libxml = 1e300;
        for (int run = 0; run < runs; ++run) {
            ours = std::min(ours, TimeOnce(readFeatures, releaseFeatures));
            libxml = std::min(libxml, TimeOnce(parseAndQuery, releasePlain));
        }
        double copy = 1e300;
        readFeatures();
        for (int run = 0; run < runs; ++run) {
            vorlane::InstallFeatureMap allCopy;
            vorlane::InstallFeatureMap shownCopy;
            copy = std::min(copy, TimeOnce(
                                      [&] {
                                          allCopy = all;
                                          shownCopy = shown;
                                      },
                                      [&] {
                                          allCopy.clear();
                                          shownCopy.clear();
                                      }));
        }
        releaseFeatures();

        std::printf("%10d %9.1f %11.1f %11.1f %7.2f %11.2f %9.1f\n", features,
                    static_cast<double>(fs::file_size(manifest)) / 1e6, ours, libxml, ours / libxml,
                    ours * 1000.0 / features, copy);
        if (readCount == 0)
            std::printf("  (nothing was read)\n");
        if (static_cast<std::size_t>(selected[0] + selected[1]) != readCount)
            std::printf("  (libxml2's queries selected %d and %d nodes, Vorlane read %zu records)\n", selected[0],
                        selected[1], readCount);
        fs::remove(manifest);
    }

    const int lines = 100000;
    const fs::path properties = folder / "install_en.properties";
    WriteProperties(properties, lines);
    const std::string propertiesPath = properties.string();
    std::size_t keys = 0;
    vorlane::TextTable table;
    double read = 1e300;
    for (int run = 0; run < 7; ++run) {
        read = std::min(read, TimeOnce(
                                  [&] {
                                      vorlane::ReadPropertiesFile(propertiesPath, table, {});
                                      keys = table.size();
                                  },
                                  [&] { table.clear(); }));
    }
    std::printf("\nproperties: %d lines (%zu keys) read in %.1f ms, %.1f ms per 100,000 lines\n", lines, keys, read,
                read * 100000.0 / lines);

    return 0;
}
