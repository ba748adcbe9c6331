// The window's plan of a selection: each installfeature alone (the list's
// size column, computed once per load) and a selection as it changes (the
// plan pane), on a kit of 300 installfeatures and 12,000 archive entries.
// Usage: bench_selection_plan

#include "operation/selection_plan.h"
#include "operation/trim_session.h"
#include "support/kit_builder.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kFeatures = 300;
constexpr std::size_t kEntriesPerFeature = 40;
constexpr std::size_t kEntryBytes = 1000;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each installfeature requires an update-site feature of its own, with 40
// plug-in jars, and one of 20 core features that 15 of them share; written
// by the kit builder the tests use. The ids in their order.
std::vector<WideString> WriteBenchKit(const test::TempDir& folder)
{
    std::vector<WideString> ids;
    std::vector<test::FeatureRecipe> features;
    test::ArchiveEntries entries;
    for (std::size_t f = 0; f < kFeatures; ++f) {
        const std::string name = "com.vendor.product.module" + std::to_string(1000 + f);
        const std::string id = "Bench.Feature" + std::to_string(1000 + f);
        ids.push_back(NarrowToWide(id));
        features.push_back(test::Feature(id, "Feature " + std::to_string(f))
                               .Requires(name + ".feature")
                               .Requires("org.core.part" + std::to_string(f % 20) + ".feature"));
        for (std::size_t e = 0; e < kEntriesPerFeature; ++e)
            entries["plugins/" + name + "_1.0." + std::to_string(e) + ".jar"] = std::string(kEntryBytes, 'j');
    }
    test::WriteKit(folder.path(), test::ManifestXml(features), entries);
    return ids;
}

} // namespace

int main()
{
    const test::TempDir folder;
    const std::vector<WideString> ids = WriteBenchKit(folder);
    TrimSession session;
    if (const Status loaded = session.LoadKit(folder.folder()); !loaded) {
        std::fprintf(stderr, "bench_selection_plan: %s\n", loaded.message().c_str());
        return 1;
    }
    const Result<KitPlanner> planner = session.MakePlanner();
    if (!planner) {
        std::fprintf(stderr, "bench_selection_plan: %s\n", planner.message().c_str());
        return 1;
    }

    Clock::time_point start = Clock::now();
    std::uint64_t total = 0;
    for (const WideString& id : ids)
        total += planner->BytesLeavingAlone(id);
    const double alone = MillisecondsSince(start);

    std::printf("%zu installfeatures, %zu entries: each alone %.1f ms in all (%llu bytes)\n", ids.size(),
                kFeatures * kEntriesPerFeature, alone, static_cast<unsigned long long>(total));
    // A quarter, half, and Select All: what the plan pane follows.
    for (const std::size_t chosen : {kFeatures / 4, kFeatures / 2, kFeatures}) {
        const std::vector<WideString> selection(ids.begin(), ids.begin() + static_cast<long>(chosen));
        constexpr int kPlans = 20;
        start = Clock::now();
        std::size_t entries = 0;
        for (int i = 0; i < kPlans; ++i)
            entries += planner->Plan(selection).removal.entries.size();
        std::printf("  a plan of %3zu chosen: %6.2f ms (%zu entries) (aim <= 50 ms)\n", chosen,
                    MillisecondsSince(start) / kPlans, entries / kPlans);
    }
    return 0;
}
