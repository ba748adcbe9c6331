// Removing installfeatures from a manifest, as a trim edits it: the time
// should grow with the number of installfeatures, not with ids times
// installfeatures. Usage: bench_manifest_edit [features [removed]]
// (6000 and 1500 by default); "bench_manifest_edit 6000 1500 per-id" also
// times one XPath query per id, the way it was done before.
#include "manifest/manifest_edit.h"
#include "manifest/xml_document.h"
#include "support/reference_xml.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vorlane;
using test::RemoveFirstMatch;
using test::XPathStringLiteral;
using Clock = std::chrono::steady_clock;

namespace {

// This limit is checked against the run that removes the full count of ids, not against the
// quarter and half runs. A miss changes the printed verdict and leaves the exit code at 0.
constexpr double kAimMilliseconds = 50.0;

std::string Manifest(int features)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kit><install version=\"3\">\n";
    for (int i = 0; i < features; ++i) {
        const std::string n = std::to_string(i);
        text += "  <installfeature id=\"Quillon.Feature" + n + "\" name=\"%feature" + n +
                ".name\" show=\"true\" version=\"1.0." + n + "\">\n    <requirements>\n";
        // Ten requirement lines per installfeature, numbered i * 10 + j so that no feature id
        // repeats. 6000 installfeatures therefore bring 60,000 feature elements that an edit or a
        // query may have to pass.
        for (int j = 0; j < 10; ++j)
            text += "      <feature id=\"org.quillon.part" + std::to_string(i * 10 + j) +
                    ".feature\" version=\"2.1\" size=\"100\"/>\n";
        text += "    </requirements>\n  </installfeature>\n";
    }
    return text + "</install></kit>\n";
}

// Every step-th installfeature, up to count ids, spread over the whole manifest.
std::vector<WideString> RemovedIds(int features, int count)
{
    std::vector<WideString> ids;
    // The division rounds down, so count steps fit into the manifest: 6000 features and 1500 ids
    // give step 4 and ids 0, 4, 8 and so on. With 7 and 3 the step is 2, and the size test stops
    // the loop after 0, 2, 4. Both max calls matter: one prevents a division by zero, the other a
    // step of 0 that would never advance.
    const int step = std::max(1, features / std::max(1, count));
    for (int i = 0; i < features && static_cast<int>(ids.size()) < count; i += step)
        ids.push_back(NarrowToWide("Quillon.Feature" + std::to_string(i)));
    return ids;
}

template <typename Edit>
double BestMilliseconds(const XmlDocument& original, int rounds, Edit edit)
{
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        // An edit uses up its document, so each round needs a fresh copy with every installfeature
        // still in it. The copy is made before the clock starts and destroyed after it is read, so
        // neither is measured.
        XmlDocument doc = CopyXmlDocument(original);
        const Clock::time_point start = Clock::now();
        edit(doc);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int features = argc > 1 ? std::atoi(argv[1]) : 6000;
    const int removed = argc > 2 ? std::atoi(argv[2]) : 1500;
    const bool perId = argc > 3 && std::strcmp(argv[3], "per-id") == 0;
    // atoi returns 0 for text that is not a number, so such arguments end here too. More ids than
    // installfeatures are refused because RemovedIds could not supply them.
    if (features <= 0 || removed <= 0 || removed > features) {
        std::fprintf(stderr, "usage: bench_manifest_edit [features [removed [per-id]]]\n");
        return 2;
    }
    const Result<XmlDocument> parsed = ParseXmlDocument(Manifest(features), "install.xml");
    if (!parsed) {
        std::fprintf(stderr, "%s\n", parsed.message().c_str());
        return 1;
    }

    std::printf("manifest edit, removed ids of %d installfeatures (best of 5):\n", features);
    // Growing the number of ids while the manifest stays the same shows whether they multiply the
    // time. A removed count below 4 makes the first quotient 0, which is skipped.
    for (int count : {removed / 4, removed / 2, removed}) {
        if (count == 0)
            continue;
        const std::vector<WideString> ids = RemovedIds(features, count);
        const double ms = BestMilliseconds(*parsed, 5, [&](XmlDocument& doc) {
            if (!RemoveInstallFeatures(doc, ids)) {
                std::fprintf(stderr, "the edit failed\n");
                std::exit(1);
            }
        });
        std::printf("  %5zu ids: %8.2f ms%s\n", ids.size(), ms,
                    count == removed
                        ? (ms < kAimMilliseconds ? "   aim: under 50 ms, met" : "   aim: under 50 ms, MISSED")
                        : "");
    }
    if (perId) {
        const std::vector<WideString> ids = RemovedIds(features, removed);
        // A single round, because each id starts another search of the document. The figure is one
        // sample and not the best of five, and the result of each removal is ignored.
        const double ms = BestMilliseconds(*parsed, 1, [&](XmlDocument& doc) {
            for (const WideString& id : ids)
                static_cast<void>(
                    RemoveFirstMatch(doc, u".//install/installfeature[@id = " + XPathStringLiteral(id) + u"]"));
        });
        std::printf("  one XPath query per id, %zu ids: %.0f ms\n", ids.size(), ms);
    }
    return 0;
}
