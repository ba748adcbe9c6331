// Removal planning on manifests with many requirement ids: the time should
// grow linearly with the number of ids. Usage: bench_planning

#include "plan/planning.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

WideString Widened(const std::string& text) { return NarrowToWide(text); }

// requirementIds ids over installfeatures of ten each: eight of their own
// ("com.vendorV.productP.moduleNNNNNN.feature") and two from a shared core
// set, so that planning meets both protected and free candidates.
InstallFeatureMap MakeFeatures(std::size_t requirementIds, std::vector<WideString>& selected)
{
    InstallFeatureMap features;
    // Each installfeature takes ten ids, so 10,000 ids give 1,000 installfeatures. A remainder
    // below ten is dropped.
    const std::size_t count = requirementIds / 10;
    std::size_t module = 0;
    for (std::size_t f = 0; f < count; ++f) {
        const WideString id = Widened("Bench.Feature" + std::to_string(1000000 + f));
        InstallFeature feature(id);
        // module runs on across installfeatures, so no own id repeats. Vendor and product repeat
        // every 91 modules (7 times 13), which gives many ids the same leading parts. Starting at
        // 100000 keeps the number six digits wide, so one module name is not the beginning of
        // another.
        for (int r = 0; r < 8; ++r, ++module) {
            const std::string requirement = "com.vendor" + std::to_string(module % 7) + ".product" +
                                            std::to_string(module % 13) + ".module" + std::to_string(100000 + module) +
                                            ".feature";
            feature.AddRequirement(RequiredFeature{.id = Widened(requirement)});
        }
        // Installfeatures 25 apart get the same two core ids: 0 and 25 both take part0 and part1.
        // Of f, f + 25, f + 50 and f + 75 exactly one is selected below, so each core id is also
        // required by installfeatures that remain.
        for (int r = 0; r < 2; ++r) {
            const std::string core = "org.core.part" + std::to_string((f * 2 + r) % 50) + ".feature";
            feature.AddRequirement(RequiredFeature{.id = Widened(core)});
        }
        features.try_emplace(id, std::move(feature));
        if (f % 4 == 0)
            selected.push_back(id);
    }
    return features;
}

// The containment test as plainly stated, for contrast: every candidate
// against every remaining id.
std::vector<WideString> PlainPrefixes(const RequirementSplit& split)
{
    auto inAny = [](std::u16string_view text, const std::vector<WideString>& list) {
        return std::any_of(list.begin(), list.end(), [&](const WideString& entry) {
            return std::u16string_view(entry).find(text) != std::u16string_view::npos;
        });
    };
    std::vector<WideString> prefixes;
    for (const WideString& id : split.chosen) {
        // The first dot is passed over, so a candidate has at least two parts. For
        // com.vendor0.product0.module100000.feature the candidates are com.vendor0,
        // com.vendor0.product0 and com.vendor0.product0.module100000, shortest first. The whole id
        // is not tried, as no dot follows it.
        std::size_t dot = id.find(u'.');
        if (dot == WideString::npos)
            continue;
        while ((dot = id.find(u'.', dot + 1)) != WideString::npos) {
            const std::u16string_view candidate(id.data(), dot);
            // A hit anywhere inside a remaining id blocks the candidate, and the loop then
            // lengthens it by one part. com.vendor0.product0 is blocked by module100091, which
            // belongs to the unselected installfeature 11.
            if (inAny(candidate, split.remaining))
                continue;
            // A candidate already contained in a collected prefix is not added again. The id is
            // finished either way, since its shortest free candidate has been found.
            if (!inAny(candidate, prefixes))
                prefixes.emplace_back(candidate);
            break;
        }
    }
    return prefixes;
}

template <typename Work>
double BestSeconds(int repeats, Work work)
{
    // The least time is kept because other load on the machine can only add to a run. Nothing is
    // reset between runs, so work must be repeatable: the callers here assign their result anew or
    // fill a local vector.
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main()
{
    std::printf("%8s %10s %10s %12s %9s %11s %10s %12s\n", "ids", "plan (s)", "split (s)", "prefixes (s)", "prefixes",
                "us per id", "vs 10,000", "plain (s)");
    // Set from the first row, so the 10,000 ids print 1.0x and later rows are relative to it.
    // Linear growth would show about 3x, 10x and 30x.
    double base = 0;
    for (const std::size_t ids : {std::size_t{10000}, std::size_t{30000}, std::size_t{100000}, std::size_t{300000}}) {
        std::vector<WideString> selected;
        const InstallFeatureMap features = MakeFeatures(ids, selected);
        std::size_t found = 0;
        const double seconds = BestSeconds(5, [&] { found = PlanDeletePrefixes(features, selected).size(); });
        RequirementSplit split;
        // The split outlives its timing: the prefix collection below and the plain search both
        // take it as input, so this step has to come before them.
        const double splitSeconds = BestSeconds(5, [&] { split = SplitRequirements(features, selected); });
        const double collectSeconds = BestSeconds(5, [&] {
            std::vector<WideString> prefixes;
            CollectDeletePrefixes(split.chosen, split.remaining, prefixes);
        });
        if (base == 0)
            base = seconds;
        std::printf("%8zu %10.4f %10.4f %12.4f %9zu %11.3f %9.1fx", ids, seconds, splitSeconds, collectSeconds, found,
                    seconds / static_cast<double>(ids) * 1e6, seconds / base);
        // The plain search grows with the square of the ids; it is shown where it still ends soon.
        if (ids <= 30000) {
            // One run is enough for a contrast, as tripling the ids makes this search about nine
            // times as long. The check compares how many prefixes were found, not their text.
            std::size_t plainFound = 0;
            const double plain = BestSeconds(1, [&] { plainFound = PlainPrefixes(split).size(); });
            std::printf(" %12.4f%s", plain, plainFound == found ? "" : " (DIFFERENT RESULT)");
        }
        std::printf("\n");
    }
    return 0;
}
