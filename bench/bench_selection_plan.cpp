// The window's plan of a selection: each installfeature alone (the list's
// size column, computed once per load) and a selection as it changes (the
// plan pane), on a kit of 300 installfeatures and 12,000 archive entries.
// Usage: bench_selection_plan

#include "operation/selection_plan.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kFeatures = 300;
// 300 installfeatures with 40 entries each give the 12,000 archive entries.
constexpr std::size_t kEntriesPerFeature = 40;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main()
{
    InstallFeatureMap features;
    ArchiveListing listing;
    std::vector<WideString> ids;
    for (std::size_t f = 0; f < kFeatures; ++f) {
        const std::string name = "com.vendor.product.module" + std::to_string(1000 + f);
        const WideString id = NarrowToWide("Bench.Feature" + std::to_string(1000 + f));
        InstallFeature feature(id);
        feature.AddRequirement(RequiredFeature{.id = NarrowToWide(name + ".feature")});
        // Twenty core ids are spread over 300 installfeatures, so 15 share each one. The plans
        // thus meet requirements that others still need, besides the one that belongs to a single
        // installfeature.
        feature.AddRequirement(
            RequiredFeature{.id = NarrowToWide("org.core.part" + std::to_string(f % 20) + ".feature")});
        features.try_emplace(id, std::move(feature));
        ids.push_back(id);
        for (std::size_t e = 0; e < kEntriesPerFeature; ++e) {
            // The entry name starts with the installfeature's own id without .feature, so its 40
            // entries can be tied to that one requirement. No entry is made for the core ids.
            listing.files.push_back({"plugins/" + name + "_1.0." + std::to_string(e) + ".jar", 40000, 20100});
        }
    }
    // This is the sum of the last number of all entries: 300 * 40 * 20100 = 241,200,000.
    listing.archiveBytes = kFeatures * kEntriesPerFeature * 20100;
    // The two paths name no real files; the kit is described by the features and the listing built
    // above.
    const KitPlanner planner("/nonexistent/updateSite.zip", "/nonexistent/deploy/install.xml", features, listing);

    Clock::time_point start = Clock::now();
    std::uint64_t total = 0;
    for (const WideString& id : ids)
        total += planner.BytesLeavingAlone(id);
    const double alone = MillisecondsSince(start);

    std::printf("%zu installfeatures, %zu entries: each alone %.1f ms in all (%llu bytes)\n", kFeatures,
                listing.files.size(), alone, static_cast<unsigned long long>(total));
    // A quarter, half, and Select All: what the plan pane follows.
    for (const std::size_t chosen : {kFeatures / 4, kFeatures / 2, kFeatures}) {
        // The selection is the first 75, 150 or all 300 ids in the order they were made.
        const std::vector<WideString> selection(ids.begin(), ids.begin() + static_cast<long>(chosen));
        constexpr int kPlans = 20;
        start = Clock::now();
        std::size_t entries = 0;
        // Entries add up over the 20 plans and are divided by 20 when printed, like the time.
        // Using each result also keeps the planning from being dropped as unused work.
        for (int i = 0; i < kPlans; ++i)
            entries += planner.Plan(selection).removal.entries.size();
        std::printf("  a plan of %3zu chosen: %6.2f ms (%zu entries) (aim <= 50 ms)\n", chosen,
                    MillisecondsSince(start) / kPlans, entries / kPlans);
    }
    return 0;
}
