#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>

namespace quill::bench {

void figure(const QString &name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

double best(const QList<double> &runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace quill::bench
