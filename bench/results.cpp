/*
 * Reduces samples to nearest-rank quantiles and prints finished rows as a Markdown table. Sorting
 * works on a copy, so a caller's samples keep their order. Values pass through one formatter with
 * four significant digits, and a missing goal or reference becomes a dash or "none".
 */
#include "bench/results.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

double quantile(std::vector<double> samples, double q) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Ten samples at q = 0.5 give rank 5, the lower middle value and not an average; q = 0 gives
    // rank 0, which the clamp raises to 1.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

double median(const std::vector<double>& samples) {
    return quantile(samples, 0.5);
}

namespace {

std::string number(double value, const std::string& unit) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4g %s", value, unit.c_str());
    return text;
}

// measured / reference, shown as a factor when the reference is bigger.
std::string ratio(const Row& row) {
    if (row.reference.empty() || row.reference_value == 0)
        return "-";
    char text[48];
    const double r = row.measured / row.reference_value;
    // 2 against 8 prints as 1/4; a ratio of zero stays in the plain form, as it has no inverse.
    if (r > 0 && r < 1)
        std::snprintf(text, sizeof text, "1/%.3g", 1 / r);
    else
        std::snprintf(text, sizeof text, "%.3g", r);
    return text;
}

}  // namespace

void table_print(const std::vector<Row>& rows) {
    std::printf("\n| figure | goal | measured (median) | met | reference in the same run | reference | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        const char* met = row.goal.empty() ? "-" : row.met ? "yes" : "NO";
        const std::string reference =
            row.reference.empty() ? "-"
                                : number(row.reference_value,
                                         row.reference_unit.empty() ? row.unit : row.reference_unit);
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(),
                    row.goal.empty() ? "-" : row.goal.c_str(), number(row.measured, row.unit).c_str(), met,
                    row.reference.empty() ? "none" : row.reference.c_str(), reference.c_str(),
                    ratio(row).c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
